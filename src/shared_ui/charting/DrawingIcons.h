#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ondel::chartui {

// The line icons of the drawing tools, the toolbar, the style bar and the object list: path data in a 20 by 20
// box, keyed by name (a drawing kind's icon by the kind's name). QML shows one with DrawingIcon.
class DrawingIcons : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static const QHash<QString, QString>& Data();
    // The path of the icon; the arrow ("cursor") for a key that names none. Keys are case-sensitive.
    Q_INVOKABLE static QString path(const QString& key);
};

}  // namespace ondel::chartui
