/*
 * Cleans typed leverage text and checks it as a whole number. MaxBody turns the broker's maximum
 * into a request body, while Check compares a typed leverage with the broker and group caps. Both
 * go through Clean, AllDigits and Significant, but they treat blank text differently: MaxBody
 * rejects it and Check lets it pass.
 */
#include "shared/backoffice/accounts/LeverageCap.h"

#include "shared/trading/numbers/NumberText.h"

#include <limits>

namespace ondel::backoffice {

namespace {

// Accepts only the digits 0 to 9, not those of other scripts. Empty text also passes, so callers
// test for it separately.
bool AllDigits(const QString& text) {
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The digits without leading zeros.
QString Significant(const QString& digits) {
    // "0500" becomes "500" and "000" becomes empty, which is how callers recognise a zero.
    qsizetype i = 0;
    while (i < digits.size() && digits[i] == u'0')
        ++i;
    return digits.mid(i);
}

}  // namespace

QString LeverageCap::Clean(const QString& text, bool again) {
    QString t = trading::NumberText::NormalizeGrouping(text).trimmed();
    if (t.size() >= 2 && t.startsWith(QStringLiteral("1:"))) {
        t = t.mid(2).trimmed();
        if (again)
            t = trading::NumberText::NormalizeGrouping(t).trimmed();
    }
    return t;
}

std::optional<int> LeverageCap::BrokerMax(std::optional<int> max) {
    return max && *max > 0 ? max : std::nullopt;
}

QString LeverageCap::Hint(std::optional<int> max) {
    const auto m = BrokerMax(max);
    return m ? QStringLiteral("broker max 1:") + QString::number(*m) : QString();
}

LeverageCap::Body LeverageCap::MaxBody(const QString& text) {
    const QString t = Clean(text, false);
    const QString digits = Significant(t);
    // Nine digits are at most 999999999, which fits an int, so toInt below cannot overflow.
    if (t.isEmpty() || !AllDigits(t) || digits.isEmpty() || digits.size() > 9)
        return {std::nullopt, Garbage};
    return {api::JsonBody::Object{{QStringLiteral("maxLeverage"), digits.toInt()}}, {}};
}

std::optional<QString> LeverageCap::Check(const QString& text, std::optional<int> brokerMax, std::optional<int> groupMax) {
    const QString t = Clean(text, true);
    if (t.isEmpty())
        return std::nullopt;
    if (!AllDigits(t))
        return Garbage;
    const QString digits = Significant(t);
    if (digits.isEmpty())
        return Garbage;
    // More than nine digits exceed any cap an int can hold.
    const qint64 n = digits.size() > 9 ? std::numeric_limits<qint64>::max() : digits.toLongLong();
    // The broker cap is tested first, so its message wins when both are exceeded. A missing, zero
    // or negative cap does not restrict.
    if (brokerMax && *brokerMax > 0 && n > *brokerMax)
        return QStringLiteral("Exceeds broker max 1:") + QString::number(*brokerMax);
    if (groupMax && *groupMax > 0 && n > *groupMax)
        return QStringLiteral("Exceeds group max 1:") + QString::number(*groupMax);
    return std::nullopt;
}

}  // namespace ondel::backoffice
