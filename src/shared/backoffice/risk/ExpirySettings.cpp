#include "shared/backoffice/risk/ExpirySettings.h"

#include "shared/core/Decimal.h"
#include "shared/trading/numbers/NumberText.h"

namespace ondel::backoffice {

QString ExpirySettings::Hint(bool requote) {
    return QStringLiteral("Whole seconds, %1 to %2 (default %3)").arg(Min).arg(Max).arg(requote ? RequoteDefault : OfferDefault);
}

QString ExpirySettings::Value(std::optional<int> seconds) {
    return seconds ? core::Decimal::Format(double(*seconds), u"#,##0") + QStringLiteral(" s") : QString();
}

ExpirySettings::Parsed ExpirySettings::Parse(const QString& text) {
    const QString t = trading::NumberText::NormalizeGrouping(text).trimmed();
    const Parsed refused{false, 0, Garbage};
    if (t.isEmpty())
        return refused;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return refused;
    qsizetype first = 0;
    while (first < t.size() - 1 && t[first] == u'0')
        ++first;
    if (t.size() - first >= 10)
        return refused;
    const int seconds = t.mid(first).toInt();
    if (seconds < Min || seconds > Max)
        return refused;
    return {true, seconds, {}};
}

RiskBody ExpirySettings::Body(bool requote, const QString& text) {
    const Parsed p = Parse(text);
    if (!p.Ok)
        return RiskBody::Refused(p.Error);
    return RiskBody::Of({{requote ? QStringLiteral("requoteExpirySeconds") : QStringLiteral("offerExpirySeconds"), p.Seconds}});
}

QString ExpirySettings::Reason(const std::optional<QString>& role, bool readOnly, bool supported) {
    if (!supported)
        return Coming;
    if (!role || role->compare(QLatin1String("BROKER_ADMIN"), Qt::CaseInsensitive) != 0)
        return NotAdminReason;
    if (readOnly)
        return ReadOnlyReason;
    return {};
}

}  // namespace ondel::backoffice
