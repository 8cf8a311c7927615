#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// What the ticket form and the order cards need from C++: result strips on the theme's toast timer,
// hotkey texts of key presses.
class TicketFormSupport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // Ties the strip named stripName (close mark closeName) under root to a text property of source:
    // shown when the text is set, held while hovered, cleared at expiry or by the mark. Once per pair.
    Q_INVOKABLE void wireStrip(QQuickItem* root, QObject* source, const QString& property, const QString& stripName,
                               const QString& closeName);
    // The hotkey text of a key press in a key box ("Ctrl+Shift+B", "7", "F5"); empty for a key the box
    // leaves alone (a modifier on its own, the Windows keys).
    Q_INVOKABLE QString gestureText(int key, int modifiers, quint32 scanCode = 0) const {
        return GestureText(KeyOf(key, scanCode), modifiers);
    }
    static QString GestureText(int key, int modifiers);
    // The key itself, not the symbol the layout gives it: a top-row digit held with Shift stays that digit.
    static int KeyOf(int key, quint32 scanCode);

private:
    QSet<QPair<QObject*, QObject*>> _wired;
};

}  // namespace ondel::app
