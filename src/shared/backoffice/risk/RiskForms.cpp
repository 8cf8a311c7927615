#include "shared/backoffice/risk/RiskForms.h"

#include "shared/core/ExactDecimal.h"

#include <QStringList>

namespace ondel::backoffice {

using api::JsonBody;

namespace {
const QString LotsError = QStringLiteral("max open volume must be 0 (no limit) or a positive number of lots");
const QString PositionsError = QStringLiteral("max positions per account must be 0 (no limit) or a whole number");
}  // namespace

std::optional<double> RiskForms::NonNegative(const QString& text) {
    const auto n = core::ExactDecimal::Parse(text);
    if (!n || n->IsNegative())
        return std::nullopt;
    return n->ToDouble();
}

std::optional<int> RiskForms::WholeNonNegative(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 0)
        return std::nullopt;
    return n;
}

RiskBody RiskForms::Slippage(const QString& accept, const QString& reject) {
    const QString a = accept.trimmed(), r = reject.trimmed();
    if (a.isEmpty() && r.isEmpty())
        return RiskBody::Of({{"smartDealerAcceptPct", nullptr}, {"smartDealerRejectPct", nullptr}});
    const auto av = NonNegative(a);
    if (!av)
        return RiskBody::Refused(QStringLiteral("accept must be a number, 0 or more"));
    const auto rv = NonNegative(r);
    if (!rv)
        return RiskBody::Refused(QStringLiteral("reject must be a number, 0 or more"));
    if (*rv < *av)
        return RiskBody::Refused(QStringLiteral("reject must be at least accept"));
    return RiskBody::Of({{"smartDealerAcceptPct", a}, {"smartDealerRejectPct", r}});
}

QString RiskForms::SlippagePreview(const QString& accept, const QString& reject) {
    const RiskBody b = Slippage(accept, reject);
    if (!b.Ok())
        return b.Error;
    if (accept.trimmed().isEmpty() && reject.trimmed().isEmpty())
        return QStringLiteral("No slippage rules: every dealer order waits for a dealer.");
    return QStringLiteral("Slippage up to ") + accept.trimmed() + QStringLiteral(" % fills automatically; over ") + reject.trimmed() +
           QStringLiteral(" % is rejected; in between waits for a dealer.");
}

RiskBody RiskForms::Limits(const QString& lots, const QString& positions) {
    const QString l = lots.trimmed(), p = positions.trimmed();
    JsonBody::Value lotsValue, positionsValue;
    if (!l.isEmpty()) {
        const auto n = NonNegative(l);
        if (!n)
            return RiskBody::Refused(LotsError);
        if (*n > 0)
            lotsValue = l;
    }
    if (!p.isEmpty()) {
        const auto n = WholeNonNegative(p);
        if (!n)
            return RiskBody::Refused(PositionsError);
        if (*n > 0)
            positionsValue = *n;
    }
    return RiskBody::Of({{"totalExposureLimit", lotsValue}, {"maxOpenPositionsPerAccount", positionsValue}});
}

RiskBody RiskLimitsInput::Parse(const QString& text) {
    const QStringList pieces = text.split(u' ', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return RiskBody::Of({{"totalExposureLimit", nullptr}, {"maxOpenPositionsPerAccount", nullptr}});
    if (pieces.size() >= 3)
        return RiskBody::Refused(QStringLiteral("type at most two numbers: lots, then positions"));
    const auto lots = RiskForms::NonNegative(pieces[0]);
    if (!lots)
        return RiskBody::Refused(QStringLiteral("total open lots must be 0 (no limit) or a positive number"));
    JsonBody::Object body{{"totalExposureLimit", *lots > 0 ? JsonBody::Value(pieces[0]) : JsonBody::Value()}};
    if (pieces.size() == 1)
        return RiskBody::Of(std::move(body));
    const auto positions = RiskForms::WholeNonNegative(pieces[1]);
    if (!positions)
        return RiskBody::Refused(PositionsError);
    body.emplace_back(QStringLiteral("maxOpenPositionsPerAccount"), *positions > 0 ? JsonBody::Value(*positions) : JsonBody::Value());
    return RiskBody::Of(std::move(body));
}

std::optional<QString> SlippageInput::Validate(const QString& text) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const auto n = core::ExactDecimal::Parse(text);
    if (n && !n->IsNegative() && !n->IsZero())
        return std::nullopt;
    return Rule;
}

}  // namespace ondel::backoffice
