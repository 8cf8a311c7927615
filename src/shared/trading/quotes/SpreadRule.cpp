/*
 * Reads a symbol's spread rule from a JSON row, either by looking its members up or from members
 * the caller has already found. Both ways end in RuleOf, so the same data gives the same rule.
 * Unusable values don't fail the row: they fall back to a zero markup, unknown digits or the
 * markup kind.
 */
#include "shared/trading/quotes/SpreadRule.h"

#include "shared/api/records/JsonExt.h"
#include "shared/api/records/RecordFields.h"

#include <cmath>
#include <limits>

namespace ondel::trading {

// A class is incomplete inside its own body, so a static member of its own type can only be
// declared there and is defined here.
const SpreadRule SpreadRule::Raw = SpreadRule::Markup(0);

namespace {

// The rule kind's word, trimmed, against "target" without case; plain ASCII is compared on the document's bytes.
bool NamesTarget(const io::JsonValue& kind) {
    if (!kind.IsString())
        return false;
    if (const auto plain = kind.PlainString()) {
        std::string_view text = *plain;
        bool ascii = true;
        for (const char c : text)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        // One byte outside ASCII sends the text to the QString route below, where trimming and
        // case follow Unicode.
        if (ascii) {
            // The ASCII blanks that QString::trimmed() removes.
            const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
            while (!text.empty() && blank(text.front()))
                text.remove_prefix(1);
            while (!text.empty() && blank(text.back()))
                text.remove_suffix(1);
            return api::fields::AsciiIsWithoutCase(text, "target");
        }
    }
    return kind.String().trimmed().compare(u"target", Qt::CaseInsensitive) == 0;
}

// The rule of a row's members; undefined ones (a row that is no object) read as missing.
SpreadRule RuleOf(const io::JsonValue& askMarkup, const io::JsonValue& bidMarkup, const io::JsonValue& digitsValue,
                  const io::JsonValue& spreadRule, const io::JsonValue& targetSpread) {
    using api::JsonExt;
    SpreadRule rule;
    const double ask = JsonExt::DoubleOr(askMarkup, 0);
    rule.AskMarkup = std::isfinite(ask) ? ask : 0;
    const double bid = JsonExt::DoubleOr(bidMarkup, 0);
    // A negative bid markup becomes 0, while a negative ask markup is kept: -2 on both sides gives
    // AskMarkup -2 and BidMarkup 0.
    rule.BidMarkup = std::isfinite(bid) && bid >= 0 ? bid : 0;
    const auto digits = digitsValue.Int64();
    // Checked before narrowing, so a digit count that doesn't fit an int leaves Digits at -1.
    if (digits && *digits >= std::numeric_limits<int>::min() && *digits <= std::numeric_limits<int>::max())
        rule.Digits = static_cast<int>(*digits);
    if (NamesTarget(spreadRule)) {
        // The not-a-number default makes a missing target fail the check below, and the row stays
        // a markup rule. A default of 0 would pass as a real target of zero.
        const double target = JsonExt::DoubleOr(targetSpread, std::numeric_limits<double>::quiet_NaN());
        if (std::isfinite(target) && target >= 0) {
            rule.Kind = SpreadRuleKind::Target;
            rule.TargetSpread = target;
        }
    }
    return rule;
}

}  // namespace

SpreadRule SpreadRule::FromPriceRow(const io::JsonElement& row) {
    // Each look-up of a row that is no object gives an undefined member.
    const io::JsonElement ask = row.Get(u"askMarkup");
    const io::JsonElement bid = row.Get(u"bidMarkup");
    const io::JsonElement digits = row.Get(u"digits");
    const io::JsonElement kind = row.Get(u"spreadRule");
    const io::JsonElement target = row.Get(u"targetSpread");
    return RuleOf(ask.View(), bid.View(), digits.View(), kind.View(), target.View());
}

std::optional<SpreadRule> SpreadRule::FromOptionalRow(const io::JsonElement& row) {
    if (!row.IsObject())
        return std::nullopt;
    const io::JsonElement ask = row.Get(u"askMarkup");
    // FromPriceRow reads a missing markup as 0; this test lets the caller tell a row without a
    // rule from one with a zero markup.
    if (!ask.IsNumber() && !ask.IsString())
        return std::nullopt;
    return FromPriceRow(row);
}

std::optional<SpreadRule> SpreadRule::FromOptionalMembers(const io::JsonValue& askMarkup, const io::JsonValue& bidMarkup,
                                                          const io::JsonValue& digits, const io::JsonValue& spreadRule,
                                                          const io::JsonValue& targetSpread) {
    if (!askMarkup.IsNumber() && !askMarkup.IsString())
        return std::nullopt;
    return RuleOf(askMarkup, bidMarkup, digits, spreadRule, targetSpread);
}

}  // namespace ondel::trading
