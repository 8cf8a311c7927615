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
