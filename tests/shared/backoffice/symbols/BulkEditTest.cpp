/*
 * Pins a bulk change of symbols from input to result message. Check validates the chosen settings,
 * Calls turns them and the ticked symbols into as few request bodies as the markup allows, and
 * BulkOutcome collects what became of each symbol. Symbols without an id cannot be sent, so they
 * bypass the calls and enter the outcome through AddUnsaved.
 */
#include "shared/backoffice/symbols/BulkEdit.h"
#include "shared/api/PlainError.h"

#include <gtest/gtest.h>

namespace ondel::test {
namespace {

using backoffice::BrokerSymbol;
using backoffice::BulkOutcome;
using backoffice::BulkPlan;
using backoffice::BulkSet;

// A body that cannot be serialized becomes an empty string, which then fails the comparison with
// the expected JSON.
QString BulkBody(const api::JsonBody::Object& set) { return api::JsonBody::Serialize(api::JsonBody::Value(set)).value_or(QString()); }

// Digits matter here because they decide how many points make a pip when the markup is converted.
BrokerSymbol BulkSymbol(const char* id, int digits) {
    BrokerSymbol s;
    s.BrokerSymbolId = QString::fromUtf8(id);
    s.SymbolName = QString::fromUtf8(id).toUpper();
    s.Digits = digits;
    return s;
}

TEST(BulkPlanCheck, RefusesTheFirstBadSetting) {
    struct Case {
        BulkSet set;
        bool ticked;
        const char* error;
    };
    // A setting left out means "do not change", whereas an empty text is a value and is refused.
    // Missing ticks are reported before bad settings, and of two bad swaps the long one comes
    // first.
    const Case cases[] = {
        {{.Enabled = true}, false, "Tick the symbols first"},
        {{}, true, "Choose at least one setting to change"},
        {{.MarkupPoints = "1,5"}, true, "Markup: a number of points"},
        {{.SwapLong = "x", .SwapShort = "y"}, true, "Swap long: a number"},
        {{.SwapShort = ""}, true, "Swap short: a number"},
        {{.MaxLot = "0"}, true, "Max volume: a number above 0"},
        {{.MaxLot = "-2"}, true, "Max volume: a number above 0"},
        {{.MaxLot = " 5 "}, true, ""},
        {{.MarkupPoints = "-1e1", .SwapLong = "-2.5"}, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BulkPlan::Check(c.set, c.ticked), QString::fromUtf8(c.error)) << c.error;
}

TEST(BulkPlanCalls, SplitsTheMarkupByPipValueAndSendsNoEmptyId) {
    const QList<BrokerSymbol> ticked{BulkSymbol("bs-eur", 5), BulkSymbol("", 5), BulkSymbol("bs-jpy", 3), BulkSymbol("bs-idx", 0)};
    const auto calls = BulkPlan::Calls(ticked, {.Enabled = false, .MarkupPoints = "15", .MaxLot = " 5 "});
    // 15 points are 1.5 pips at 5 or 3 digits, where a pip is ten points, but 15 at 0 digits.
    // Symbols with the same resulting markup share a call, hence two calls for three saved
    // symbols.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].Ids, (QStringList{"bs-eur", "bs-jpy"}));
    EXPECT_EQ(BulkBody(calls[0].Set), QStringLiteral(R"({"enabled":false,"maxLot":" 5 ","spreadMarkup":"1.5"})"));
    EXPECT_EQ(calls[1].Ids, QStringList{"bs-idx"});
    EXPECT_EQ(BulkBody(calls[1].Set), QStringLiteral(R"({"enabled":false,"maxLot":" 5 ","spreadMarkup":"15"})"));
    EXPECT_EQ(BulkPlan::Unsaved(ticked).size(), 1);
    // Only unsaved symbols ticked: nothing to send at all.
    EXPECT_TRUE(BulkPlan::Calls({BulkSymbol("", 5)}, {.Enabled = false}).isEmpty());
    const auto sessions = BulkPlan::Calls({BulkSymbol("bs-eur", 5)}, {.Sessions = QList<backoffice::SymbolSession>{{"TRADE", 1, "00:00", "24:00"}}});
    EXPECT_EQ(BulkBody(sessions.value(0).Set),
              QStringLiteral(R"({"sessions":[{"kind":"TRADE","dayOfWeek":1,"openTime":"00:00","closeTime":"24:00"}]})"));
}

TEST(BulkOutcomeRows, GathersAnswersRefusalsAndMissingIdsIntoTheToast) {
    const QHash<QString, QString> names{{"a", "EURUSD"}, {"b", "GBPUSD"}, {"c", "USDJPY"}};
    BulkOutcome out;
    // The answer omits "c", which gets a row with NoAnswer so that no requested symbol goes
    // unreported. "b" failed without a reason and gets a general one.
    out.AddCall({"a", "b", "c"}, io::ParseJson(R"({"results":[{"id":"a","ok":true},{"id":"b","ok":false}]})"), names);
    EXPECT_EQ(out.Rows.value(1).Error, api::PlainError::Map(QStringLiteral("not changed"), false, std::nullopt));
    EXPECT_EQ(out.Rows.value(2), (backoffice::BulkRowResult{"c", "USDJPY", false, BulkOutcome::NoAnswer}));
    out.AddRefused({"d", "e"}, QStringLiteral("Refused"), names);
    out.AddUnsaved({BulkSymbol("", 2)});
    // Only "a" changed; b, c, d, e and the unsaved symbol make five.
    EXPECT_EQ(out.Summary(), QStringLiteral("1 changed · 5 not changed"));
    // Three failures are spelled out and the rest counted. "d" has no known name, so its id is
    // shown.
    EXPECT_EQ(out.Toast(), QStringLiteral("1 changed · 5 not changed: GBPUSD ") + out.Rows[1].Error +
                               QStringLiteral(" · USDJPY The server gave no answer for this symbol · d Refused · 2 more"));
    // The reasons differ, so there is no common one to show.
    EXPECT_EQ(out.SameReason(), QString());

    BulkOutcome one;
    one.AddCall({"a"}, io::ParseJson(R"({"results":[{"id":"a","ok":true}]})"), names);
    EXPECT_EQ(one.Toast(), QStringLiteral("1 symbol changed"));
    EXPECT_EQ(BulkOutcome().Summary(), QStringLiteral("0 symbols changed"));
    BulkOutcome same;
    same.AddRefused({"a", "b"}, QStringLiteral("Locked"), names);
    EXPECT_EQ(same.SameReason(), QStringLiteral("Locked"));
}

}  // namespace
}  // namespace ondel::test
