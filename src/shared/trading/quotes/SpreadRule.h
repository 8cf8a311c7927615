#pragma once
#include "shared/io/Json.h"

#include <optional>

namespace ondel::trading {

enum class SpreadRuleKind { Markup = 0, Target = 1 };

// A symbol's spread rule from the prices answer: fixed markups on ask and bid, or a target spread
// that the raw spread is widened to.
struct SpreadRule {
    SpreadRuleKind Kind = SpreadRuleKind::Markup;
    double AskMarkup = 0;
    double TargetSpread = 0;
    double BidMarkup = 0;
    int Digits = -1;  // -1 when unknown

    bool operator==(const SpreadRule&) const = default;

    static SpreadRule Markup(double askMarkup) { return {SpreadRuleKind::Markup, askMarkup, 0, 0, -1}; }
    static SpreadRule Target(double spread) { return {SpreadRuleKind::Target, 0, spread, 0, -1}; }
    static const SpreadRule Raw;

    static SpreadRule FromPriceRow(const io::JsonElement& row);
    // A rule only when the row carries "askMarkup" as a number or a text.
    static std::optional<SpreadRule> FromOptionalRow(const io::JsonElement& row);
    // FromOptionalRow of an object's members met in a walk over it (the last of a repeated name, undefined when
    // missing), so that a reader of the row looks none of them up by name.
    static std::optional<SpreadRule> FromOptionalMembers(const io::JsonValue& askMarkup, const io::JsonValue& bidMarkup,
                                                         const io::JsonValue& digits, const io::JsonValue& spreadRule,
                                                         const io::JsonValue& targetSpread);
};

}  // namespace ondel::trading
