/*
 * Closes an open dropdown on a press outside it, on Escape or when its window loses activation,
 * and ties C++ actions to signals found by name. DropdownDismiss::Watch builds a DropdownWatch
 * that filters the window's events, works out where a press landed and lets DropdownRule decide
 * whether to call the close action. The caller's isOpen is asked at each such event, so a watch
 * can outlast one closing without acting again.
 */
#include "shared_ui/DropdownDismiss.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace ondel::ui {

// Returns null when there is no sender or no matching signal. The relay belongs to the owner but
// also goes when the sender is destroyed, so callers should hold it in a guarded pointer.
SignalRelay* SignalRelay::Connect(QObject* sender, const char* signature, QObject* owner,
                                  std::function<void()> action) {
    if (!sender)
        return nullptr;
    const QMetaObject* mo = sender->metaObject();
    int index = mo->indexOfSignal(signature);
    if (index < 0) {
        // Known by name only: take the signal of that name whatever its arguments.
        const QByteArray name = QByteArray(signature).left(QByteArray(signature).indexOf('('));
        // Methods of derived classes come last, so searching backwards prefers the most derived
        // signal. "closed()" is cut to "closed" and would also match a closed signal that has
        // arguments.
        for (int i = mo->methodCount() - 1; i >= 0 && index < 0; --i)
            if (mo->method(i).methodType() == QMetaMethod::Signal && mo->method(i).name() == name)
                index = i;
    }
    if (index < 0)
        return nullptr;
    auto* relay = new SignalRelay(owner);
    relay->_action = std::move(action);
    // Fire() takes no arguments, which lets it receive a signal with any argument list.
    QObject::connect(sender, sender->metaObject()->method(index), relay,
                     relay->metaObject()->method(relay->metaObject()->indexOfSlot("Fire()")));
    QObject::connect(sender, &QObject::destroyed, relay, &QObject::deleteLater);
    return relay;
}

DropdownWatch::DropdownWatch(QQuickWindow* window, std::function<bool()> isOpen, std::function<void()> close,
                             QList<QPointer<QQuickItem>> inside, QList<QPointer<QQuickItem>> exempt)
    : _window(window),
      _isOpen(std::move(isOpen)),
      _close(std::move(close)),
      _inside(std::move(inside)),
      _exempt(std::move(exempt)) {
    // Without a window nothing is installed and IsWatching stays false.
    if (!_window)
        return;
    _window->installEventFilter(this);
    _activeConnection = connect(_window, &QWindow::activeChanged, this, [this] {
        if (_window && !_window->isActive() && DropdownRule::ShouldClose(_isOpen(), false, false, false, false, true))
            _close();
    });
}

DropdownWatch::~DropdownWatch() { Dispose(); }

void DropdownWatch::Dispose() {
    if (!_window)
        return;
    _window->removeEventFilter(this);
    disconnect(_activeConnection);
    // The null window marks the watch as stopped, for IsWatching, for the event filter and for a
    // repeated Dispose.
    _window = nullptr;
}

bool DropdownWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _window)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        const QPointF pos = static_cast<QMouseEvent*>(event)->scenePosition();
        // Popups of the window count as inside, so a press in a submenu does not close the menu it
        // came from.
        bool inPopup = DropdownDismiss::InPopup(_window, pos);
        for (const auto& c : _inside)
            inPopup = inPopup || DropdownDismiss::Contains(c, _window, pos);
        bool onExempt = false;
        for (const auto& c : _exempt)
            onExempt = onExempt || DropdownDismiss::Contains(c, _window, pos);
        // The flags after isOpen are, in order: pressed, inPopup, onExempt, escape, deactivated.
        if (DropdownRule::ShouldClose(_isOpen(), true, inPopup, onExempt, false, false))
            _close();
        return false;  // the press goes on to its target
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (DropdownRule::ShouldClose(_isOpen(), false, false, false, true, false)) {
            _close();
            // Escape is swallowed only when it closed the dropdown; otherwise it goes on to the
            // window's own handling.
            return true;
        }
    }
    return false;
}

std::unique_ptr<DropdownWatch> DropdownDismiss::Watch(QQuickItem* anchor, std::function<bool()> isOpen,
                                                      std::function<void()> close, const QList<QQuickItem*>& inside,
                                                      const QList<QQuickItem*>& exempt) {
    QQuickWindow* window = anchor ? anchor->window() : nullptr;
    QList<QPointer<QQuickItem>> in(inside.begin(), inside.end());
    QList<QPointer<QQuickItem>> ex(exempt.begin(), exempt.end());
    // The anchor is exempt so that a press on it is left to its own handler, which can toggle the
    // dropdown.
    ex.append(anchor);
    return std::make_unique<DropdownWatch>(window, std::move(isOpen), std::move(close), in, ex);
}

bool DropdownDismiss::Contains(QQuickItem* control, QQuickWindow* window, QPointF position) {
    if (!control || control->window() != window || !control->isVisible())
        return false;
    const QPointF topLeft = control->mapToScene(QPointF(0, 0));
    // An item at (100, 50) sized 80 by 20 contains (180, 70) but not (181, 70).
    return position.x() >= topLeft.x() && position.x() <= topLeft.x() + control->width() &&
           position.y() >= topLeft.y() && position.y() <= topLeft.y() + control->height();
}

bool DropdownDismiss::InPopup(QQuickWindow* window, QPointF position) {
    if (!window)
        return false;
    for (auto* layer : window->contentItem()->childItems()) {
        // The overlay and popup item classes are private to Qt Quick Controls, so they are
        // recognised by class name.
        if (!layer->inherits("QQuickOverlay"))
            continue;
        for (auto* popup : layer->childItems())
            if (popup->inherits("QQuickPopupItem") && Contains(popup, window, position))
                return true;
    }
    return false;
}

}  // namespace ondel::ui
