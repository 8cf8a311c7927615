#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ondel::ui {

// One of the library's SVG icons (icons/<name>.svg), drawn in a colour: the files paint with
// "currentColor", so a glyph never depends on which font happens to have it.
class SvgIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ Name WRITE SetName NOTIFY NameChanged FINAL)
    Q_PROPERTY(QColor color READ Color WRITE SetColor NOTIFY ColorChanged FINAL)
public:
    explicit SvgIcon(QQuickItem* parent = nullptr);

    QString Name() const { return _name; }
    void SetName(const QString& name);
    QColor Color() const { return _color; }
    void SetColor(const QColor& color);

    // The icon's SVG text in a colour; empty for an unknown name.
    static QByteArray Source(const QString& name, const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void NameChanged();
    void ColorChanged();

private:
    QString _name;
    QColor _color = Qt::black;
};

}  // namespace ondel::ui
