/*
 * Reads a balance movement from a server row and words its type for the user. The type is kept as
 * sent, and case is ignored only when the label is made.
 */
#include "shared/api/records/TransactionRow.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::api {

QString TransactionRow::Label() const {
    const QString type = Type.toUpper();
    if (type.isEmpty())
        return QString();
    if (type == u"DEPOSIT")
        return QStringLiteral("Deposit");
    if (type == u"WITHDRAWAL")
        return QStringLiteral("Withdrawal");
    if (type == u"CREDIT")
        return QStringLiteral("Credit used");
    if (type == u"CREDIT_IN")
        return QStringLiteral("Credit added");
    if (type == u"CREDIT_OUT")
        return QStringLiteral("Credit removed");
    // The one type whose wording depends on the sign: -5 gives "Debit", while 5 and 0 give
    // "Credit".
    if (type == u"ADJUSTMENT")
        return Amount < 0 ? QStringLiteral("Debit") : QStringLiteral("Credit");
    if (type == u"NEGATIVE_BALANCE_PROTECTION")
        return QStringLiteral("Neg-bal protect");
    // An unlisted type is still made readable: "SWAP_FEE" becomes "Swap fee".
    QString rest = Type.mid(1).toLower();
    rest.replace(u'_', u' ');
    return Type.left(1).toUpper() + rest;
}

TransactionRow TransactionRow::FromJson(const io::JsonElement& row) {
    using namespace fields;
    TransactionRow t;
    t.Id = Text(row, u"id");
    t.Type = Text(row, u"type");
    t.Amount = NumberFromTextOnly(row, u"amount").value_or(0);
    t.Note = Text(row, u"note");
    t.Status = Text(row, u"status");
    t.CreatedAt = Text(row, u"createdAt");
    return t;
}

}  // namespace ondel::api
