#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// One function-key item of the status bar.
struct FKeyItem {
    Q_GADGET
    QML_VALUE_TYPE(fKeyItem)
    Q_PROPERTY(QString key MEMBER Key FINAL)
    Q_PROPERTY(QString label MEMBER Label FINAL)
public:
    QString Key;
    QString Label;

    bool operator==(const FKeyItem&) const = default;
};

}  // namespace ondel::app

Q_DECLARE_METATYPE(ondel::app::FKeyItem)
