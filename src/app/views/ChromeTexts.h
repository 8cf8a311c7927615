#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// Texts of the terminal chrome that are worded in C++ and shown by the views.
class ChromeTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The user menu's account line: "Live" or "Demo", then " · " and the account number when there is one.
    Q_INVOKABLE static QString accountLine(const QString& mode, const QString& account);
};

}  // namespace ondel::app
