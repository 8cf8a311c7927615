#pragma once

#include "shared_ui/LiveBrushes.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <limits>

namespace ondel::ui {

// On a text that shows a live price: the text flashes in the up or down colour for 150 ms when the
// number changes, or, with an arrow attached, the arrow shows the direction and brightens.
// QML: Text { PriceFlash.enabled: true; PriceFlash.stale: vm.stale; PriceFlash.arrowTarget: arrow }
class PriceFlash : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("attached only")
    QML_ATTACHED(PriceFlash)
    Q_PROPERTY(bool enabled READ Enabled WRITE SetEnabled NOTIFY EnabledChanged FINAL)
    Q_PROPERTY(bool stale READ Stale WRITE SetStale NOTIFY StaleChanged FINAL)
    Q_PROPERTY(QQuickItem* arrowTarget READ ArrowTarget WRITE SetArrowTarget NOTIFY ArrowTargetChanged FINAL)
public:
    static constexpr int FlashMs = 150;
    static constexpr double ArrowRestOpacity = 0.6;

    explicit PriceFlash(QObject* target);
    static PriceFlash* qmlAttachedProperties(QObject* target) { return new PriceFlash(target); }

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool Stale() const { return _stale; }
    void SetStale(bool stale);
    QQuickItem* ArrowTarget() const { return _arrow; }
    void SetArrowTarget(QQuickItem* arrow);
    bool Flashing() const { return _timer.isActive(); }

signals:
    void EnabledChanged();
    void StaleChanged();
    void ArrowTargetChanged();

private:
    void Update();
    void UpdateArrow();
    void Rest();
    void SetForeground(const char* key);

    QPointer<QObject> _text;
    QPointer<QQuickItem> _arrow;
    bool _enabled = false;
    bool _stale = false;
    bool _watching = false;
    double _last = std::numeric_limits<double>::quiet_NaN();
    QTimer _timer;
    QPointer<LiveBrush> _foreground;
    QMetaObject::Connection _foregroundSync;
};

}  // namespace ondel::ui
