/*
 * Checks account statements, their totals over accounts, and the realized day and week figures.
 * Money stays as the text sent, so no digits are lost through a double, and PeriodSummary::D turns
 * such text into a number when one is needed. Missing parts of a statement get defaults, while the
 * day and week figures are refused as a whole unless both can be read.
 */
#include "shared/api/records/PeriodSummary.h"

#include "RecordTestSupport.h"

using namespace ondel::api;
using ondel::api::fixture::Json;

namespace {
// Nearly every amount is different, so a swapped member shows up in the comparison. Reconciliation
// ok is false because true is the default and would prove nothing.
const char* kFullSummary = R"({"accountId":"acc-1","accountNumber":"1001","currency":"USD","from":"2024-03-01","to":"2024-03-31",
  "openingBalance":"1000.50","closingBalance":"1200.00",
  "trades":{"count":10,"wins":"7","losses":2.5,"winRate":"70.00","volumeLots":"3.10","grossPnl":"210.00",
            "commission":"-7.00","swap":"-1.50","netPnl":"201.50"},
  "voided":{"count":1,"volumeLots":"0.10","grossPnl":"5.00","commission":"0.00","reversal":"-5.00","net":"0.00"},
  "funds":{"deposits":"100.00","withdrawals":"-50.00","creditIn":"1","creditOut":"2","creditUsed":"3","adjustments":"4",
           "transfersIn":"5","transfersOut":"6","nbp":"7","ibCommission":"8","deletedTrades":"9"},
  "net":"199.50","reconciliation":{"computedClosing":"1200.00","difference":"0.00","ok":false}})";
}

TEST(PeriodSummary, ReadsTheFullAnswerWithMoneyAsTheTextSent) {
    const auto s = PeriodSummary::FromJson(Json(kFullSummary));
    EXPECT_EQ(s.AccountId, "acc-1");
    EXPECT_EQ(s.OpeningBalance, "1000.50");
    EXPECT_EQ(s.ClosingBalance, "1200.00");
    // Counts accept numeric text and are rounded to whole numbers: "7" gives 7 and 2.5 gives 2.
    EXPECT_EQ(s.Trades, (SummaryTrades{10, 7, 2, "70.00", "3.10", "210.00", "-7.00", "-1.50", "201.50"}));
    EXPECT_EQ(s.Voided, (SummaryVoided{1, "0.10", "5.00", "0.00", "-5.00", "0.00"}));
    EXPECT_EQ(s.Funds, (SummaryFunds{"100.00", "-50.00", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(s.Net, "199.50");
    EXPECT_EQ(s.Reconciliation, (SummaryReconciliation{"1200.00", "0.00", false}));

    const auto minimal = PeriodSummary::FromJson(Json("{}"));
    EXPECT_EQ(minimal, PeriodSummary{});
    EXPECT_EQ(minimal.OpeningBalance, "0.00");
    EXPECT_EQ(minimal.Reconciliation, (SummaryReconciliation{"", "0.00", true}));
}

TEST(PeriodSummary, EachMemberOfTheWrongKindFallsBackAlone) {
    // Money sent as a number is not accepted: 1000 gives "0.00". A nested object of the wrong kind
    // is reset whole. In the last entry the text "false" is not a boolean, so ok returns to true,
    // and the members left out take their defaults.
    fixture::ExpectWrongKindsFallBack<PeriodSummary>(kFullSummary, PeriodSummary::FromJson, {
        {"accountNumber", "1001", [](PeriodSummary& s) { s.AccountNumber = ""; }},
        {"openingBalance", "1000", [](PeriodSummary& s) { s.OpeningBalance = "0.00"; }},
        {"trades", "[]", [](PeriodSummary& s) { s.Trades = {}; }},
        {"voided", "\"none\"", [](PeriodSummary& s) { s.Voided = {}; }},
        {"funds", "null", [](PeriodSummary& s) { s.Funds = {}; }},
        {"net", "true", [](PeriodSummary& s) { s.Net = "0.00"; }},
        {"reconciliation", "false", [](PeriodSummary& s) { s.Reconciliation = {"", "0.00", true}; }},
        {"reconciliation", R"({"ok":"false"})", [](PeriodSummary& s) { s.Reconciliation = {"", "0.00", true}; }},
    });
}

TEST(PeriodSummary, DReadsOnlyInvariantNumberTexts) {
    // Grouped digits and values beyond a double give 0, as do empty and null strings; surrounding
    // spaces are dropped.
    const std::pair<QString, double> cases[] = {
        {"1e3", 1000}, {"1,000.00", 0}, {"", 0}, {QString(), 0}, {" -12.50 ", -12.5}, {"abc", 0}, {"1e400", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(PeriodSummary::D(text), value) << text.toStdString();
}

TEST(SummaryTotal, ReadsTotalsWithReconciledTrueUnlessFalse) {
    // The number 5 under net is refused and reads as "0.00", while the account count accepts the
    // text "3".
    const auto t = SummaryTotal::FromJson(Json(R"({"currency":"EUR","accounts":"3","openingBalance":"1.00","net":5,"reconciled":false})"));
    EXPECT_EQ(t.Currency, "EUR");
    EXPECT_EQ(t.Accounts, 3);
    EXPECT_EQ(t.OpeningBalance, "1.00");
    EXPECT_EQ(t.Net, "0.00");
    EXPECT_FALSE(t.Reconciled);
    EXPECT_EQ(SummaryTotal::FromJson(Json("[]")), SummaryTotal{});
    EXPECT_TRUE(SummaryTotal::FromJson(Json(R"({"reconciled":"no"})")).Reconciled);
}

struct PeriodsCase { const char* json; std::optional<TradePeriods> expected; };

TEST(TradePeriods, NeedsBothRealizedFigures) {
    // Zero is a valid figure, so 0 and 0 give a record, whereas null, a boolean, an object or
    // 1e400 in either place gives none. The time labels are optional: an asOf of 5 becomes empty
    // text without refusing the rest.
    const PeriodsCase cases[] = {
        {R"({"dayRealizedPnl":-12.5,"weekRealizedPnl":"40","asOf":"a","dayStart":"d","weekStart":"w"})",
         TradePeriods{"a", "d", "w", -12.5, 40}},
        {R"({"dayRealizedPnl":1,"weekRealizedPnl":null})", std::nullopt},
        {R"({"dayRealizedPnl":1})", std::nullopt},
        {R"({"dayRealizedPnl":true,"weekRealizedPnl":1})", std::nullopt},
        {R"({"dayRealizedPnl":{},"weekRealizedPnl":1})", std::nullopt},
        {R"({"dayRealizedPnl":"x","weekRealizedPnl":1})", std::nullopt},
        {R"({"dayRealizedPnl":1e400,"weekRealizedPnl":1})", std::nullopt},
        {R"({"dayRealizedPnl":0,"weekRealizedPnl":0,"asOf":5})", TradePeriods{"", "", "", 0, 0}},
        {"[]", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(TradePeriods::Parse(Json(c.json)), c.expected);
    }
}
