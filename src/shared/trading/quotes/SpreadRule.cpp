#include "shared/trading/quotes/SpreadRule.h"

#include "shared/api/records/JsonExt.h"

#include <cmath>
#include <limits>

namespace ondel::trading {

const SpreadRule SpreadRule::Raw = SpreadRule::Markup(0);

SpreadRule SpreadRule::FromPriceRow(const io::JsonElement& row) {
    using api::JsonExt;
    SpreadRule rule;
    const double ask = JsonExt::GetDoubleOr(row, u"askMarkup", 0);
    rule.AskMarkup = std::isfinite(ask) ? ask : 0;
    const double bid = JsonExt::GetDoubleOr(row, u"bidMarkup", 0);
    rule.BidMarkup = std::isfinite(bid) && bid >= 0 ? bid : 0;
    if (row.IsObject()) {
        const auto digits = row.Get(u"digits").Int64();
        if (digits && *digits >= std::numeric_limits<int>::min() && *digits <= std::numeric_limits<int>::max())
            rule.Digits = static_cast<int>(*digits);
    }
    const QString kind = row.IsObject() ? row.Get(u"spreadRule").String().trimmed() : QString();
    if (kind.compare(u"target", Qt::CaseInsensitive) == 0) {
        const double target = JsonExt::GetDoubleOr(row, u"targetSpread", std::numeric_limits<double>::quiet_NaN());
        if (std::isfinite(target) && target >= 0) {
            rule.Kind = SpreadRuleKind::Target;
            rule.TargetSpread = target;
        }
    }
    return rule;
}

std::optional<SpreadRule> SpreadRule::FromOptionalRow(const io::JsonElement& row) {
    if (!row.IsObject())
        return std::nullopt;
    const io::JsonElement ask = row.Get(u"askMarkup");
    if (!ask.IsNumber() && !ask.IsString())
        return std::nullopt;
    return FromPriceRow(row);
}

}  // namespace ondel::trading
