#include "app/viewmodels/TicketFormSupport.h"

#include "shared_ui/ToastTimer.h"

#include <QKeySequence>

namespace ondel::app {

void TicketFormSupport::wireStrip(QQuickItem* root, QObject* source, const QString& property, const QString& stripName,
                                  const QString& closeName) {
    if (!root || !source || _wired.contains({root, source}))
        return;
    _wired.insert({root, source});
    connect(root, &QObject::destroyed, this, [this, root, source] { _wired.remove({root, source}); });
    const QPointer<QObject> from(source);
    const QByteArray name = property.toLatin1();
    ui::ToastStrip::Wire(
        root, stripName, source, property, [from, name] { return from ? from->property(name.constData()).toString() : QString(); },
        [from, name] {
            if (from)
                from->setProperty(name.constData(), QString());
        },
        closeName);
}

int TicketFormSupport::KeyOf(int key, quint32 scanCode) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key;
    // X11 key codes 10 to 19 are the top-row keys 1 to 9 and 0, whatever the layout prints on them.
    if (scanCode >= 10 && scanCode <= 19)
        return scanCode == 19 ? Qt::Key_0 : Qt::Key_1 + int(scanCode - 10);
    // Without a scan code, the shifted digits of the common layout.
    static const int shifted[] = {Qt::Key_ParenRight, Qt::Key_Exclam, Qt::Key_At, Qt::Key_NumberSign, Qt::Key_Dollar,
                                  Qt::Key_Percent, Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk, Qt::Key_ParenLeft};
    if (scanCode == 0)
        for (int digit = 0; digit < 10; ++digit)
            if (shifted[digit] == key)
                return Qt::Key_0 + digit;
    return key;
}

QString TicketFormSupport::GestureText(int key, int modifiers) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_AltGr:
    case Qt::Key_unknown:
        return {};
    default:
        break;
    }
    QStringList parts;
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("Ctrl");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("Shift");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("Alt");
    // Keypad digits arrive as the same key codes as the top row, so both read as the bare digit.
    parts << QKeySequence(key).toString(QKeySequence::PortableText);
    return parts.join(u'+');
}

}  // namespace ondel::app
