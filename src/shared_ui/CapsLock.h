#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace ondel::ui {

// The keyboard's Caps Lock state. Override wins (tests); else the X keyboard indicator when running
// on X11; else the state followed from Caps Lock key presses seen by the password box.
class CapsLock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static CapsLock* create(QQmlEngine*, QJSEngine*);

    static void SetOverride(std::optional<bool> value);
    static std::optional<bool> Override();
    static bool IsOn();
    // A key press seen by a field; Caps Lock presses flip the followed state.
    static void Observe(int key);

    Q_INVOKABLE bool isOn() const { return IsOn(); }
    Q_INVOKABLE void observe(int key) const { Observe(key); }
};

}  // namespace ondel::ui
