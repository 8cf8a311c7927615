/*
 * Builds the label and value rows of an account card and the short labels made from account texts.
 * Missing or unusable values become empty strings first, and one filter at the end removes their
 * rows, so the individual readers need no special handling for absent data.
 */
#include "shared/api/records/AccountDetails.h"

#include "shared/api/records/RecordFields.h"

#include <cmath>

namespace ondel::api {

QList<AccountDetails::Row> AccountDetails::Rows(const io::JsonElement& account, const QString& accountNumber,
                                                 const QString& server) {
    const int leverage = JsonExt::GetIntOr(account, u"leverage", 0);
    // The list order is the display order. A given account number wins over the one in the answer,
    // and a leverage of 100 reads "1:100" while 0 or less leaves the row out.
    const QList<Row> all = {
        {QStringLiteral("Account"), accountNumber.isEmpty() ? Str(account, u"accountNumber") : accountNumber},
        {QStringLiteral("Name"), Str(account, u"fullName")},
        {QStringLiteral("Account plan"), AccountPlan(account)},
        {QStringLiteral("Leverage"), leverage > 0 ? QStringLiteral("1:") + QString::number(leverage) : QString()},
        {QStringLiteral("Currency"), Str(account, u"currency")},
        {QStringLiteral("Margin call"), MarginLevelText(MarginLevel(account, u"marginCallLevel"))},
        {QStringLiteral("Stop-out"), MarginLevelText(MarginLevel(account, u"stopOutLevel"))},
        {QStringLiteral("Server"), server},
    };
    QList<Row> rows;
    for (const Row& row : all)
        if (!row.Value.isEmpty())
            rows.append(row);
    return rows;
}

QString AccountDetails::AccountPlan(const io::JsonElement& account) {
    const io::JsonElement plan = account.Get(u"accountPlan");
    // The plan comes either as an object with a name or as plain text, so the kind is checked
    // before reading.
    if (plan.IsObject())
        return Str(plan, u"name");
    return Str(account, u"accountPlan");
}

QString AccountDetails::PickerLabel(const QString& first, const QString& second, const QString& third) {
    return HeaderLines(first, second, third).join(QStringLiteral(" \u00B7 "));
}

QStringList AccountDetails::HeaderLines(const QString& first, const QString& second, const QString& third) {
    return Parts({first, second, third});
}

QStringList AccountDetails::Parts(const QStringList& values) {
    QStringList out;
    for (const QString& v : values)
        if (const QString t = v.trimmed(); !t.isEmpty())
            out.append(t);
    return out;
}

QString AccountDetails::Str(const io::JsonElement& element, QStringView key) {
    return fields::Text(element, key).trimmed();
}

double AccountDetails::MarginLevel(const io::JsonElement& account, QStringView key) {
    const double v = JsonExt::GetDoubleOr(account, key, 0);
    // Infinite, NaN, zero and negative levels all collapse to 0, which the text form treats as no
    // level.
    return std::isfinite(v) && v > 0 ? v : 0;
}

QString AccountDetails::MarginLevelText(double level) {
    // Written as a negated comparison so that NaN also ends here.
    if (!(level > 0))
        return QString();
    QString text = QString::number(JsonExt::RoundHalfAway(level, 2), 'f', 2);
    // Two decimals are always present, so trimming stops at the point at the latest: "62.50"
    // becomes "62.5", and "100.00" becomes "100." and then "100", keeping its whole zeros. A level
    // of 0.001 reads "0%".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text + u'%';
}

}  // namespace ondel::api
