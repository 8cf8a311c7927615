/*
 * Opens menus and flyouts below their anchor and makes a second press on the anchor close them.
 * For each kind, a relay listens for the popup's closed signal and a watch closes it on outside
 * presses. The closed handler notes the anchor and the time, which Guarded checks before the next
 * opening.
 */
#include "shared_ui/MenuHost.h"

#include <QElapsedTimer>
#include <QQmlEngine>

namespace ondel::ui {

namespace {

// A watch may be the caller (its filter closed the menu): stop it now, free it later.
void Retire(std::unique_ptr<DropdownWatch>& watch) {
    if (!watch)
        return;
    watch->Dispose();
    // Released first, so that the pointer does not delete the watch as well.
    watch.release()->deleteLater();
}

}  // namespace

MenuHost& MenuHost::Instance() {
    static MenuHost* instance = new MenuHost();
    return *instance;
}

MenuHost* MenuHost::create(QQmlEngine*, QJSEngine*) {
    // Without this the QML engine could take the shared instance as its own and delete it.
    QQmlEngine::setObjectOwnership(&Instance(), QQmlEngine::CppOwnership);
    return &Instance();
}

void MenuHost::SetClock(std::function<qint64()> clock) { Instance()._clock = std::move(clock); }

qint64 MenuHost::Now() const {
    if (_clock)
        return _clock();
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

bool MenuHost::IsOpen(QObject* popup) { return popup && popup->property("visible").toBool(); }

void MenuHost::OpenAt(QObject* popup, QQuickItem* anchor) {
    // Coordinates are relative to the parent, so the popup starts at the anchor's left edge, just
    // below it.
    popup->setProperty("parent", QVariant::fromValue(anchor));
    popup->setProperty("x", 0);
    popup->setProperty("y", anchor->height());
    QMetaObject::invokeMethod(popup, "open");
}

bool MenuHost::Guarded(QQuickItem* anchor) {
    // The press that closed a popup may also reach its anchor and would open it again at once. The
    // note is used up here, so the following press opens normally.
    if (anchor && anchor == _lastAnchor && Now() - _lastClosedAt < ReopenGuardMs) {
        _lastAnchor = nullptr;
        return true;
    }
    return false;
}

bool MenuHost::show(QObject* menu, QQuickItem* anchor) {
    if (!menu || !anchor)
        return false;
    if (anchor == _openAnchor && IsOpen(_open)) {
        close();
        return false;
    }
    if (Guarded(anchor))
        return false;
    close();
    _open = menu;
    _openAnchor = anchor;
    QPointer<QQuickItem> anchorRef(anchor);
    QPointer<QObject> menuRef(menu);
    // A late closed signal from the previous menu would otherwise retire the new menu's watch.
    delete _menuClosed.data();
    _menuClosed = SignalRelay::Connect(menu, "closed()", this, [this, anchorRef, menuRef] {
        if (_open == menuRef && menuRef) {
            _open = nullptr;
            _lastAnchor = anchorRef;
            _openAnchor = nullptr;
            _lastClosedAt = Now();
        }
        // This runs inside the relay's own Fire(), so the relay may only be deleted later.
        if (_menuClosed)
            _menuClosed->deleteLater();
        Retire(_menuWatch);
    });
    OpenAt(menu, anchor);
    Retire(_menuWatch);
    _menuWatch = DropdownDismiss::Watch(
        anchor, [menuRef] { return IsOpen(menuRef); },
        [menuRef] {
            // Closes the menu directly, not through MenuHost::close, so _open is still set and the
            // closed handler notes the anchor.
            if (menuRef)
                QMetaObject::invokeMethod(menuRef, "close");
        });
    return true;
}

void MenuHost::close() {
    QPointer<QObject> menu = _open;
    // Cleared before the menu closes, so its closed handler finds no match and a close from here
    // sets no reopen guard.
    _open = nullptr;
    _openAnchor = nullptr;
    if (IsOpen(menu))
        QMetaObject::invokeMethod(menu, "close");
}

void MenuHost::toggleFlyout(QQuickItem* anchor, QObject* flyout) {
    if (!flyout || !anchor)
        return;
    if (IsOpen(flyout)) {
        QMetaObject::invokeMethod(flyout, "close");
        return;
    }
    if (Guarded(anchor))
        return;
    // Only menus are tracked in _open, so this closes an open menu but no other flyout.
    close();
    QPointer<QQuickItem> anchorRef(anchor);
    QPointer<QObject> flyoutRef(flyout);
    // Exactly one close handler of ours per flyout.
    delete _flyoutClosed.data();
    _flyoutClosed = SignalRelay::Connect(flyout, "closed()", this, [this, anchorRef] {
        _lastAnchor = anchorRef;
        _lastClosedAt = Now();
        if (_flyoutClosed)
            _flyoutClosed->deleteLater();
        Retire(_flyoutWatch);
    });
    OpenAt(flyout, anchor);
    Retire(_flyoutWatch);
    _flyoutWatch = DropdownDismiss::Watch(
        anchor, [flyoutRef] { return IsOpen(flyoutRef); },
        [flyoutRef] {
            if (flyoutRef)
                QMetaObject::invokeMethod(flyoutRef, "close");
        });
}

}  // namespace ondel::ui
