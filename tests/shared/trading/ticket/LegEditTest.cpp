/*
 * Checks how text typed for a stop loss or take profit becomes the change to send, along with the
 * helpers around that edit. A table of cases runs through LegEdit::Resolve, where the result
 * carries an error, a change or neither. The other tests cover typed text that meets fresh values,
 * the gate that holds back repeated edits, and the editor's width. The gate test is one sequence
 * on a shared gate, so its calls depend on their order.
 */
#include "shared/trading/ticket/LegEdit.h"

#include <gtest/gtest.h>

using namespace ondel::trading;
using ondel::api::SlTpChange;

namespace {
struct LegCase {
    const char* what;
    bool isSl;
    SlTpUnit unit;
    QString text;
    QString amountUnavailable;
    std::optional<QString> currentAmount;
    std::optional<double> currentPrice;
    bool isBuy;
    double reference;
    LegResult expected;
};

// Change, Price and Part stay at their defaults, so a case using this also demands that a refused
// text yields nothing to send.
LegResult Err(const QString& e) {
    LegResult r;
    r.Error = e;
    return r;
}

// A price box still reports its level when nothing changes, as when 1.12346 is typed over 1.12346.
LegResult Unchanged(std::optional<double> price = std::nullopt) {
    LegResult r;
    r.Price = price;
    return r;
}
}  // namespace

TEST(LegEdit, ResolvesEachUnitIntoTheChangeToSend) {
    const QString usd = "USD";
    // Empty text in Price or Amount removes a level that exists, while in Pips it leaves the level
    // alone. When amounts are unavailable a new value is refused, yet over a current 25 the text
    // "25.0" counts as unchanged and an empty box still removes. At 5 digits a pip is 0.0001, so
    // 20 pips below 1.1 give 1.098.
    const LegCase cases[] = {
        {"price adjusted to tick", true, SlTpUnit::Price, "1.123456", "", {}, {}, true, 1.2,
         {{}, SlTpChange::Set(1.12346), 1.12346, "SL 1.12346  (adjusted to tick size)"}},
        {"price on the tick", false, SlTpUnit::Price, " 1.2 ", "", {}, {}, true, 1.1,
         {{}, SlTpChange::Set(1.2), 1.2, "TP 1.20000"}},
        {"price unchanged", true, SlTpUnit::Price, "1.12346", "", {}, 1.12346, true, 1.2, Unchanged(1.12346)},
        {"price with comma", true, SlTpUnit::Price, "1,1234", "", {}, {}, true, 1.2, Err("'1,1234' is not a price")},
        {"price typed untrimmed in error", true, SlTpUnit::Price, " abc ", "", {}, {}, true, 1.2,
         Err("' abc ' is not a price")},
        {"price emptied on a leg with a level", false, SlTpUnit::Price, "", "", {}, 1.3, true, 1.2,
         {{}, SlTpChange::Clear, {}, "TP removed"}},
        {"price emptied on a leg without", false, SlTpUnit::Price, "  ", "", {}, {}, true, 1.2, Unchanged()},
        {"pips buy SL", true, SlTpUnit::Pips, "20", "", {}, {}, true, 1.1,
         {{}, SlTpChange::Set(1.098), 1.098, "SL 1.09800  (20 pips)"}},
        {"pips sell TP", false, SlTpUnit::Pips, "15", "", {}, {}, false, 1.1,
         {{}, SlTpChange::Set(1.0985), 1.0985, "TP 1.09850  (15 pips)"}},
        {"pips without reference", true, SlTpUnit::Pips, "20", "", {}, {}, true, 0,
         Err("SL: no price to count the pips from")},
        {"pips empty never removes", true, SlTpUnit::Pips, "", "", {}, 1.09, true, 1.1, Unchanged()},
        {"amount unchanged", true, SlTpUnit::Amount, "25", "", QString("25.00"), {}, true, 1.1, Unchanged()},
        {"amount new", true, SlTpUnit::Amount, "30", "", QString("25.00"), {}, true, 1.1,
         {{}, SlTpChange::SetAmount("30.00"), {}, "SL 30.00 USD"}},
        {"amount unavailable", true, SlTpUnit::Amount, "30", "Amounts are off", QString("25.00"), {}, true, 1.1,
         Err("Amounts are off")},
        {"amount unavailable but unchanged", true, SlTpUnit::Amount, "25.0", "Amounts are off", QString("25"), {},
         true, 1.1, Unchanged()},
        {"amount unavailable, box emptied", true, SlTpUnit::Amount, "", "Amounts are off", QString("25"), {}, true,
         1.1, {{}, SlTpChange::RemoveAmount, {}, "SL removed"}},
        {"amount empty without one", false, SlTpUnit::Amount, "", "", {}, {}, true, 1.1, Unchanged()},
        {"amount invalid", false, SlTpUnit::Amount, "-5", "", {}, {}, true, 1.1, Err("TP: enter an amount above 0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LegResult r = LegEdit::Resolve(c.isSl, c.unit, c.text, c.amountUnavailable, c.currentAmount,
                                             c.currentPrice, c.isBuy, c.reference, 5, usd);
        EXPECT_EQ(r.Error, c.expected.Error);
        EXPECT_EQ(r.Change, c.expected.Change);
        // Prices are compared exactly, so the pip arithmetic has to end on the very double that
        // 1.098 stands for.
        EXPECT_EQ(r.Price, c.expected.Price);
        EXPECT_EQ(r.Part, c.expected.Part);
    }
}

// Sync takes the box text, the value it was last filled with and the fresh value. Untouched text
// follows the fresh value, an edit such as 1.2000 stays, and 1.105 becomes 1.1050 because both are
// the same number.
TEST(EditableField, KeepsTheTradersEditAcrossRefreshes) {
    EXPECT_TRUE(EditableField::Same("1.10", "1.1000"));
    EXPECT_FALSE(EditableField::Same("1.1", "1.1000001"));
    EXPECT_TRUE(EditableField::Same(" abc", "abc "));
    EXPECT_FALSE(EditableField::Same("abc", "ABC"));
    EXPECT_TRUE(EditableField::IsDirty("1.2", "1.1"));
    EXPECT_EQ(EditableField::Sync("1.1000", "1.1000", "1.1050"), "1.1050");
    EXPECT_EQ(EditableField::Sync("1.2000", "1.1000", "1.1050"), "1.2000");
    EXPECT_EQ(EditableField::Sync("1.105", "1.1000", "1.1050"), "1.1050");
}

// From TryBegin, nullopt means there is nothing to start, an empty string lets the edit go, and
// other text is the reason for refusing it.
TEST(InlineLegGate, LetsOneEditPerLegThroughUntilItIsDone) {
    InlineLegGate gate;
    EXPECT_EQ(gate.TryBegin("p1", "sl", " 1.1 ", "1.1", false), std::nullopt);
    EXPECT_EQ(gate.TryBegin("p1", "sl", QString::fromUtf8("\u2014"), "", false), std::nullopt);
    EXPECT_EQ(gate.TryBegin("p1", "sl", "1.2", "1.1", true), "close awaiting dealer");
    EXPECT_FALSE(gate.InFlight("p1", "sl"));

    EXPECT_EQ(gate.TryBegin("p1", "sl", "1.2", "1.1", false), QString());
    EXPECT_TRUE(gate.InFlight("p1", "sl"));
    EXPECT_EQ(gate.TryBegin("p1", "sl", "1.2", "1.1", false), std::nullopt);  // already on its way
    EXPECT_EQ(gate.TryBegin("p1", "tp", "1.2", "1.3", false), QString());    // the other leg is free
    EXPECT_EQ(gate.TryBegin("p1", "sl", "1.25", "1.1", false), QString());   // a different text goes
    // Two texts were let through for this leg, yet a single Done frees it.
    EXPECT_TRUE(gate.Done("p1", "sl"));
    EXPECT_FALSE(gate.Done("p1", "sl"));
    EXPECT_FALSE(gate.InFlight("p1", "sl"));
    EXPECT_EQ(gate.TryBegin("p1", "sl", "1.25", "1.1", false), QString());
}

// The integer part counts at least one digit, so 0.5 gives 1, and a minus sign is left out. The
// last case is 9 characters at 7.5 each plus 12, or 79.5.
TEST(EditorWidth, SizesTheEditorForTheLongestPrice) {
    EXPECT_EQ(EditorWidth::Characters(1, 5), 9);
    EXPECT_EQ(EditorWidth::Characters(0, 0), 3);
    EXPECT_EQ(EditorWidth::IntegerDigits(0.5), 1);
    EXPECT_EQ(EditorWidth::IntegerDigits(123.4), 3);
    EXPECT_EQ(EditorWidth::IntegerDigits(-45.6), 2);
    EXPECT_EQ(EditorWidth::IntegerDigits(100000), 6);
    EXPECT_DOUBLE_EQ(EditorWidth::Width(4, 2, 7.5, 12), 9 * 7.5 + 12);
}
