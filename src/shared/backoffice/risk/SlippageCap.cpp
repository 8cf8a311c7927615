#include "shared/backoffice/risk/SlippageCap.h"

#include "shared/core/Decimal.h"
#include "shared/core/ExactDecimal.h"
#include "shared/trading/numbers/NumberText.h"

namespace ondel::backoffice {

using core::ExactDecimal;

namespace {
QString SlippageEight(const ExactDecimal& n) { return n.Format(u"0.########"); }
}  // namespace

std::optional<QString> SlippageCap::Norm(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const auto n = ExactDecimal::Parse(*text);
    return n ? SlippageEight(*n) : *text;
}

QString SlippageCap::Points(const RiskSettings& settings) {
    const QString points = settings.DefaultMaxSlippagePoints.trimmed();
    if (!points.isEmpty())
        return *Norm(points);
    if (const auto pips = ExactDecimal::Parse(settings.DefaultMaxSlippagePips.trimmed()))
        return SlippageEight(*pips * ExactDecimal(10));
    return {};
}

QString SlippageCap::Text(const RiskSettings& settings) {
    const QString p = Points(settings);
    return p.isEmpty() ? Unlimited : p;
}

RiskSettings SlippageCap::After(const RiskSettings& settings, const QString& points) {
    RiskSettings next = settings;
    next.DefaultMaxSlippagePoints = points;
    const auto n = points.isEmpty() ? std::nullopt : ExactDecimal::Parse(points);
    next.DefaultMaxSlippagePips = n ? SlippageEight(*n / ExactDecimal(10)) : QString();
    return next;
}

QString SlippageCap::Saved(const QString& points) {
    return points.isEmpty() ? QStringLiteral("max slippage · unlimited") : QStringLiteral("max slippage · ") + points + QStringLiteral(" points");
}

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
