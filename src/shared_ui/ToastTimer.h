#pragma once

#include "shared_ui/TransientTimer.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

#include <functional>

namespace ondel::ui {

// Drives a TransientTimer from a 200 ms UI timer and a monotonic clock, so held time never counts.
class ToastTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int TickMs = 200;

    ToastTimer(std::function<void()> expired, std::optional<TransientTimer::Ms> timeout = std::nullopt,
               QObject* parent = nullptr);

    void Show();
    void Cancel();
    bool Hold(const QString& key);
    void Release(const QString& key);
    // Pointer over the control holds the toast ("hover").
    void AttachHover(QQuickItem* control);

    bool Active() const { return _clock.Active(); }
    bool Held() const { return _clock.Held(); }
    bool Ticking() const { return _tick.isActive(); }

    // One tick of the UI timer; tests drive it with their own clock.
    void Tick();
    // Milliseconds of a monotonic clock; by default the process's steady clock.
    void SetClock(std::function<qint64()> clock) { _now = std::move(clock); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 Reading() const { return _now() - _start; }

    TransientTimer _clock;
    QTimer _tick;
    std::function<qint64()> _now;
    qint64 _start = 0;
    qint64 _last = 0;
};

// Ties a status strip of a view to a toast timer: shown when the text is set, held while hovered,
// closed by its close mark.
class ToastStrip {
public:
    static ToastTimer* Wire(QQuickItem* root, const QString& stripName, QObject* source, const QString& propertyName,
                            std::function<QString()> text, std::function<void()> clear, const QString& closeName);
};

}  // namespace ondel::ui
