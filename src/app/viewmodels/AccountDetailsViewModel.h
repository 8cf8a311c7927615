#pragma once

#include "app/viewmodels/ValueListModel.h"
#include "shared/io/Json.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// One label and value of the account details card.
struct AccountDetailRow {
    Q_GADGET
    QML_VALUE_TYPE(accountDetailRow)
    Q_PROPERTY(QString label MEMBER Label FINAL)
    Q_PROPERTY(QString value MEMBER Value FINAL)
public:
    QString Label;
    QString Value;
    bool operator==(const AccountDetailRow&) const = default;
};

// The rows of the account details card, refilled whenever the account answer is read again.
class AccountDetailsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(ondel::app::ValueListModel* rows READ RowsModel CONSTANT FINAL)
public:
    using QObject::QObject;

    void Set(const io::JsonElement& profile, const QString& accountNumber, const QString& server);
    ValueList<AccountDetailRow>& Rows() { return _rows; }
    ValueListModel* RowsModel() { return &_rows; }

private:
    ValueList<AccountDetailRow> _rows;
};

}  // namespace ondel::app

Q_DECLARE_METATYPE(ondel::app::AccountDetailRow)
