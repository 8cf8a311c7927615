#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>
#include <memory>

namespace ondel::ui {

// Runs an action when a signal that is known only by name (a QML signal) fires.
class SignalRelay : public QObject {
    Q_OBJECT
public:
    static SignalRelay* Connect(QObject* sender, const char* signature, QObject* owner, std::function<void()> action);

public slots:
    void Fire() {
        if (_action)
            _action();
    }

private:
    explicit SignalRelay(QObject* owner) : QObject(owner) {}
    std::function<void()> _action;
};

// When an open dropdown closes.
class DropdownRule {
public:
    static bool ShouldClose(bool isOpen, bool pressed, bool inPopup, bool onExempt, bool escape, bool deactivated) {
        if (!isOpen)
            return false;
        if (escape || deactivated)
            return true;
        return pressed && !inPopup && !onExempt;
    }
};

// One watch over a window: presses outside, Escape and leaving the window close the dropdown.
class DropdownWatch : public QObject {
    Q_OBJECT
public:
    DropdownWatch(QQuickWindow* window, std::function<bool()> isOpen, std::function<void()> close,
                  QList<QPointer<QQuickItem>> inside, QList<QPointer<QQuickItem>> exempt);
    ~DropdownWatch() override;
    // Removes the handlers; a second call does nothing.
    void Dispose();
    bool IsWatching() const { return _window != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QQuickWindow> _window;
    std::function<bool()> _isOpen;
    std::function<void()> _close;
    QList<QPointer<QQuickItem>> _inside;
    QList<QPointer<QQuickItem>> _exempt;
    QMetaObject::Connection _activeConnection;
};

class DropdownDismiss {
public:
    // An anchor outside any window gets a watch that does nothing.
    static std::unique_ptr<DropdownWatch> Watch(QQuickItem* anchor, std::function<bool()> isOpen,
                                                std::function<void()> close,
                                                const QList<QQuickItem*>& inside = {},
                                                const QList<QQuickItem*>& exempt = {});
    // Whether a window position lies in a control of that window, edges included.
    static bool Contains(QQuickItem* control, QQuickWindow* window, QPointF position);
    // Whether a window position lies in an open popup (menu, submenu, flyout).
    static bool InPopup(QQuickWindow* window, QPointF position);
};

}  // namespace ondel::ui
