#pragma once

#include "shared_ui/ThemeTokens.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace ondel::ui {

// A brush handed out by a converter; it keeps following the theme after it was handed out.
class LiveBrush : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("live brushes come from the converters")
    Q_PROPERTY(QColor color READ Color NOTIFY ColorChanged FINAL)
public:
    explicit LiveBrush(QColor color, QObject* parent = nullptr) : QObject(parent), _color(color) {}
    QColor Color() const { return _color; }
    void SetColor(const QColor& color) {
        if (_color == color)
            return;
        _color = color;
        emit ColorChanged();
    }

signals:
    void ColorChanged();

private:
    QColor _color;
};

// The cache of live brushes, one per key, re-coloured on every theme switch.
class LiveBrushes {
public:
    // Solid brushes are cached and kept in sync; a gradient is handed out as its theme brush;
    // a missing key gives the fallback, else grey #FF808080, neither cached.
    static QObject* Get(const QString& key, QObject* fallback = nullptr);
    static void Sync();
    static void Hook();
    static QVariant Resolve(const QString& key);
    // The shared fully transparent brush and the shared grey.
    static LiveBrush* Transparent();
    static LiveBrush* Grey();
};

}  // namespace ondel::ui
