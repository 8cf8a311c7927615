#pragma once

#include "shared_ui/DropdownDismiss.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace ondel::ui {

// Context menus and flyouts (QML popups): one context menu at a time, a second press on the anchor
// closes it, and the press that closed a menu does not open it again.
class MenuHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr qint64 ReopenGuardMs = 350;

    static MenuHost& Instance();
    static MenuHost* create(QQmlEngine*, QJSEngine*);

    // False when the call only closed or ignored.
    Q_INVOKABLE bool show(QObject* menu, QQuickItem* anchor);
    Q_INVOKABLE void toggleFlyout(QQuickItem* anchor, QObject* flyout);
    Q_INVOKABLE void close();
    QObject* Current() const { return _open; }

    // Milliseconds of a monotonic clock; tests replace it.
    static void SetClock(std::function<qint64()> clock);

private:
    MenuHost() = default;
    static bool IsOpen(QObject* popup);
    static void OpenAt(QObject* popup, QQuickItem* anchor);
    qint64 Now() const;
    bool Guarded(QQuickItem* anchor);

    QPointer<QObject> _open;
    QPointer<QQuickItem> _openAnchor;
    QPointer<QQuickItem> _lastAnchor;
    qint64 _lastClosedAt = 0;
    std::unique_ptr<DropdownWatch> _menuWatch;
    std::unique_ptr<DropdownWatch> _flyoutWatch;
    QPointer<SignalRelay> _menuClosed;
    QPointer<SignalRelay> _flyoutClosed;
    std::function<qint64()> _clock;
};

}  // namespace ondel::ui
