/*
 * Runs a toast's countdown on the UI thread: a repeating timer measures real time and feeds it to
 * the TransientTimer, which decides when the toast expires. Show starts a countdown, Cancel ends
 * it without the expiry callback, and hover events become a hold and its release. ToastStrip::Wire
 * joins this to a view, so a changed text restarts the timer and a press on the close mark ends
 * it.
 */
#include "shared_ui/ToastTimer.h"

#include "shared_ui/DropdownDismiss.h"

#include <QElapsedTimer>
#include <QMetaProperty>

#include <chrono>

namespace ondel::ui {
namespace {

qint64 SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QQuickItem* FindNamed(QQuickItem* item, const QString& name) {
    // Unnamed items have an empty objectName, so an empty name would match the first of them.
    if (!item || name.isEmpty())
        return nullptr;
    if (item->objectName() == name)
        return item;
    // Depth first in child order: with duplicate names the first one met wins.
    for (auto* child : item->childItems())
        if (auto* found = FindNamed(child, name))
            return found;
    return nullptr;
}

// Presses on a close mark cancel the toast and clear its text.
class CloseMark : public QObject {
public:
    CloseMark(QQuickItem* mark, std::function<void()> action) : QObject(mark), _action(std::move(action)) {
        // A QQuickItem accepts no mouse buttons by default, so without this the press would not be
        // delivered to the mark.
        mark->setAcceptedMouseButtons(Qt::AllButtons);
        mark->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        event->accept();
        _action();
        return true;
    }

private:
    std::function<void()> _action;
};

}  // namespace

ToastTimer::ToastTimer(std::function<void()> expired, std::optional<TransientTimer::Ms> timeout, QObject* parent)
    : QObject(parent),
      _clock(
          [this, expired = std::move(expired)] {
              // Stopped before the callback, so that a Show made inside it leaves the tick
              // running.
              _tick.stop();
              if (expired)
                  expired();
          },
          timeout),
      _now(SteadyMs) {
    _tick.setInterval(TickMs);
    connect(&_tick, &QTimer::timeout, this, &ToastTimer::Tick);
}

void ToastTimer::Show() {
    _clock.Show();
    // Readings count from here, and a Show during a countdown starts the full timeout again.
    _start = _now();
    _last = 0;
    _tick.start();
}

void ToastTimer::Tick() {
    // Passes on the measured gap, not a nominal 200 ms, so late ticks don't stretch the toast.
    // Ticks go on during a hold: _last moves while the clock ignores the time.
    const qint64 now = Reading();
    _clock.Advance(TransientTimer::Ms(now - _last));
    _last = now;
    if (!_clock.Active())
        _tick.stop();
}

void ToastTimer::Cancel() {
    _clock.Cancel();
    _tick.stop();
}

bool ToastTimer::Hold(const QString& key) { return _clock.Hold(key); }

void ToastTimer::Release(const QString& key) {
    _clock.Release(key);
    // Drops the held part of the current tick. With the last tick at 1000, a hold at 1050 and a
    // release at 1150, the tick at 1200 counts 50 ms, not 200.
    _last = Reading();
}

void ToastTimer::AttachHover(QQuickItem* control) {
    if (!control)
        return;
    control->setAcceptHoverEvents(true);
    control->installEventFilter(this);
}

bool ToastTimer::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::HoverEnter)
        Hold(QStringLiteral("hover"));
    else if (event->type() == QEvent::HoverLeave)
        Release(QStringLiteral("hover"));
    // Only observed: the control still gets its hover events.
    return false;
}

ToastTimer* ToastStrip::Wire(QQuickItem* root, const QString& stripName, QObject* source,
                             const QString& propertyName, std::function<QString()> text,
                             std::function<void()> clear, const QString& closeName) {
    auto* timer = new ToastTimer(clear, std::nullopt, root);
    if (auto* strip = FindNamed(root, stripName))
        timer->AttachHover(strip);
    if (auto* mark = FindNamed(root, closeName))
        new CloseMark(mark, [timer, clear] {
            timer->Cancel();
            if (clear)
                clear();
        });
    if (source) {
        const QMetaObject* mo = source->metaObject();
        const int index = mo->indexOfProperty(propertyName.toLatin1().constData());
        // Without a notify signal later changes go unseen, and only the text present now can show
        // the toast.
        if (index >= 0 && mo->property(index).hasNotifySignal()) {
            const QByteArray signature = mo->property(index).notifySignal().methodSignature();
            SignalRelay::Connect(source, signature.constData(), timer, [timer, text] {
                // Cancelled first, so that a text which became empty leaves the timer stopped.
                timer->Cancel();
                if (text && !text().isEmpty())
                    timer->Show();
            });
        }
    }
    // A text set before the wiring sends no signal, so it is shown here.
    if (text && !text().isEmpty())
        timer->Show();
    return timer;
}

}  // namespace ondel::ui
