#pragma once

#include <QMetaType>
#include <QString>

namespace ondel::app {

// The outcome of a modify-all change for one position.
struct ModifyAllResultRow {
    Q_GADGET
    Q_PROPERTY(QString position MEMBER Position FINAL)
    Q_PROPERTY(bool ok MEMBER Ok FINAL)
    Q_PROPERTY(QString text MEMBER Text FINAL)
public:
    QString Position;
    bool Ok = false;
    QString Text;

    bool operator==(const ModifyAllResultRow&) const = default;
};

}  // namespace ondel::app

Q_DECLARE_METATYPE(ondel::app::ModifyAllResultRow)
