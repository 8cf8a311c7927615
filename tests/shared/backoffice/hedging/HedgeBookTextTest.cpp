/*
 * The wording of the hedge screens is pinned down: lots, signed money, tones, outcome lines,
 * slippage and menus. Inputs are literals or small records, and the outcome lines start from JSON,
 * so the answer readers and the text built on them are checked together. Amounts often arrive as
 * text and are shown without inventing a sign, a currency or a success the data does not carry.
 */
#include "shared/backoffice/hedging/HedgeBookText.h"
#include "shared/backoffice/hedging/LpRules.h"

#include <gtest/gtest.h>

namespace ondel::test {
namespace {

using namespace backoffice;

// The typographic minus, U+2212, not the ASCII hyphen. Net and the money texts use it, while Lots
// and Slippage keep the hyphen, so the two must not be swapped in an expected string.
const QString M = QStringLiteral("\u2212");

TEST(HedgeBookText, LotsNetAndSignedMoneyWithTheirTones) {
    EXPECT_EQ(HedgeBookText::Net(-0.3), M + "0.30 SELL");
    EXPECT_EQ(HedgeBookText::Net(2), QStringLiteral("+2.00 BUY"));
    // 0.00000005 lots is rounding dust: it counts as flat and gets no sign, no side and no tone.
    EXPECT_EQ(HedgeBookText::Net(0.00000005), QStringLiteral("0.00"));
    EXPECT_EQ(HedgeBookText::NetTone(0.00000005), QString());
    EXPECT_EQ(HedgeBookText::NetTone(-1.5), QStringLiteral("dn"));
    // As a double, 1.005 lies slightly below its decimal value, and plain two-digit formatting
    // would print 1.00. The expected 1.01 needs rounding that allows for this.
    EXPECT_EQ(HedgeBookText::Lots(-1.005), QStringLiteral("-1.01"));

    struct Case {
        std::optional<QString> In;
        const char* Signed;
        const char* Tone;
    };
    // A leading plus is dropped and either kind of minus comes out as U+2212. Zero loses its sign
    // and has no tone, a blank reads like a missing value, and text that is no number passes
    // through untouched without a tone.
    const std::vector<Case> cases = {
        {"+0.00", "0.00", ""},   {"+12.50", "12.50", "up"}, {"-3.10", "\u22123.10", "dn"}, {"-0.00", "0.00", ""},
        {"\u22120.00", "0.00", ""}, {"\u22124", "\u22124", "dn"}, {"  ", "", ""}, {std::nullopt, "", ""}, {"n/a", "n/a", ""},
        {"\u0661\u0662", "\u0661\u0662", "up"},   // digits of another script count
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HedgeBookText::Signed(c.In), QString::fromUtf8(c.Signed)) << c.In.value_or("none").toStdString();
        EXPECT_EQ(HedgeBookText::Tone(c.In), QString::fromUtf8(c.Tone)) << c.In.value_or("none").toStdString();
    }

    // USD is the unnamed currency; the others carry their code after the amount.
    EXPECT_EQ(HedgeBookText::BookPl({{"USD", "-5.00"}}), M + "5.00");
    EXPECT_EQ(HedgeBookText::BookPl({{"EUR", "5.00"}}), QStringLiteral("5.00 EUR"));
    EXPECT_EQ(HedgeBookText::BookPl({{"EUR", "5.00"}, {"GBP", "-1.00"}}), "5.00 EUR \u00B7 " + M + "1.00 GBP");
    // A gain in EUR and a loss in GBP cannot be added without a rate, so the pair has no tone.
    EXPECT_EQ(HedgeBookText::BookPlTone({{"EUR", "5.00"}, {"GBP", "-1.00"}}), QString());
    EXPECT_EQ(HedgeBookText::BookPlTone({{"EUR", "-5.00"}}), QStringLiteral("dn"));
}

TEST(HedgeBookText, LabelsCoverageAndClosedCounts) {
    EXPECT_EQ(HedgeBookText::HedgeAllLabel(1), QStringLiteral("HEDGE ALL \u00B7 1 SYMBOL"));
    EXPECT_EQ(HedgeBookText::HedgeAllLabel(0), QStringLiteral("HEDGE ALL \u00B7 0 SYMBOLS"));
    // A shortfall of 0.0000001 lots still counts as covered, 0.1 does not. The first amount is the
    // covered part, and its sign is ignored: -2 covers 2.
    EXPECT_TRUE(HedgeBookText::FullyCovered(1.9999999, 2));
    EXPECT_FALSE(HedgeBookText::FullyCovered(1.9, 2));
    EXPECT_TRUE(HedgeBookText::FullyCovered(-2, 2));
    EXPECT_EQ(HedgeBookText::Covers(-0.5, 1), QStringLiteral("0.50 of 1.00"));
    BookSymbol s;
    // A remainder below zero means more was hedged than needed, and that counts as fully hedged.
    // Taking the absolute value here would report 0.50 lots as open.
    s.UnhedgedLots = -0.5;
    EXPECT_TRUE(HedgeBookText::FullyHedged(s));
    EXPECT_EQ(HedgeBookText::ScopeChip(1, 3), QStringLiteral("Scope \u00B7 1 group \u00B7 3 accounts"));
    // The figures are shown as given, total first: 2.00 plus -3.00 is -1.00. The plus of "+2.00"
    // is dropped.
    EXPECT_EQ(HedgeBookText::PlRelation({"USD", "-1.00", "+2.00", "-3.00", 0}), M + "1.00 = book 2.00 + hedge " + M + "3.00");

    EXPECT_EQ(HedgeBookText::ClosedCount({}), QStringLiteral("0"));
    DealerPnlCcy usd{"USD"};
    usd.ClosedClientTrades = 1;
    DealerPnlCcy eur{"EUR"};
    eur.ClosedClientTrades = 1;
    // One currency needs no code and takes the singular for 1 trade. With two, each count carries
    // its code and the noun is plural, though each count is 1. The range 1D reads as "today",
    // others by their key.
    EXPECT_EQ(HedgeBookText::ClosedWord({usd}, "1D"), QStringLiteral("Closed today: 1 client trade"));
    EXPECT_EQ(HedgeBookText::ClosedWord({usd, eur}, "7D"), QStringLiteral("Closed in 7D: 1 USD \u00B7 1 EUR client trades"));
}

TEST(HedgeBookText, OutcomeLinesNeverHideAFailureTheServerCounted) {
    // Both helpers run the real reader before the text, so a change in how an answer is parsed
    // shows up in these lines too.
    const auto hedge = [](const char* json) { return HedgeBookText::HedgeLine(HedgeSymbolsAnswer::FromJson(io::ParseJson(json))); };
    const auto close = [](const char* json) { return HedgeBookText::CloseLine(CloseLegsAnswer::FromJson(io::ParseJson(json))); };
    struct Case {
        OutcomeLine Got;
        const char* Line;
        bool Ok;
    };
    // Failures are the larger of what was counted and what was listed. In the sixth case 2
    // requested less 1 closed leaves 1, but two listed legs were not closed, so it says 2 failed.
    // A leg without an error reads "not closed", ticket 0 is left out of its line, and an empty
    // symbol means all hedges.
    const std::vector<Case> cases = {
        {hedge(R"({"legsCreated":1,"failed":1,"results":[{"symbol":"EURUSD","side":"SELL","legTicket":1001},
                   {"symbol":"XAUUSD","side":"BUY","error":"NO_LP"}]})"),
         "Hedge: 1 done \u00B7 1 failed\n1 \u00D7 XAUUSD BUY: NO_LP", false},
        {hedge(R"({"legsCreated":4,"failed":0,"results":[]})"), "Hedge: 4 done", true},
        // The list names one hedged symbol, the count says two failed.
        {hedge(R"({"legsCreated":1,"failed":2,"results":[{"symbol":"EURUSD","legTicket":1}]})"), "Hedge: 1 done \u00B7 2 failed", false},
        {close(R"({"symbol":"EURUSD","requested":3,"successful":1,"failed":2,
                   "legs":[{"symbol":"EURUSD","ticket":7,"closed":true,"closePrice":1.08512}]})"),
         "Close EURUSD hedges: 1 closed \u00B7 2 failed", false},
        // Requested 3, listed 1 closed and no failure count: the two missing legs are not a success.
        {close(R"({"requested":3,"legs":[{"symbol":"EURUSD","ticket":7,"closed":true}]})"), "Close all hedges: 1 closed \u00B7 2 failed", false},
        {close(R"({"symbol":"EURUSD","requested":2,"legs":[{"symbol":"EURUSD","ticket":7,"closed":true},{"symbol":"EURUSD","ticket":8},
                   {"symbol":"GBPUSD","ticket":0,"error":"MARKET_CLOSED"}]})"),
         "Close EURUSD hedges: 1 closed \u00B7 2 failed\n1 \u00D7 EURUSD #8: not closed\n1 \u00D7 GBPUSD : MARKET_CLOSED", false},
        {close(R"({"symbol":"","requested":2,"successful":2})"), "Close all hedges: 2 closed", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Got.Line, QString::fromUtf8(c.Line));
        // Ok must be false as soon as a failure is counted, even when no row explains it.
        EXPECT_EQ(c.Got.Ok, c.Ok) << c.Line;
    }
    const auto answer = CloseLegsAnswer::FromJson(io::ParseJson(R"({"legs":[{"closed":true,"closePrice":1.08512}]})"));
    EXPECT_EQ(answer.Legs[0].ClosePrice, QStringLiteral("1.08512"));
}

TEST(LpHedgeText, OutcomesSidesSlippageAndTotals) {
    struct Outcome {
        std::optional<QString> Code;
        const char* Word;
        const char* Kind;
    };
    // Codes match by exact case: "hedged" is unknown and gets the same empty word and neutral kind
    // "b" as a missing code.
    for (const Outcome& o : std::vector<Outcome>{{"WAITING", "Waiting", "wait"},
                                                 {"HEDGED", "Hedged", "ok"},
                                                 {"PART_HEDGED", "Part hedged", "wait"},
                                                 {"NOT_HEDGED", "Not hedged", "bad"},
                                                 {"NEEDS_ATTENTION", "Needs attention", "wait"},
                                                 {"hedged", "", "b"},
                                                 {std::nullopt, "", "b"}}) {
        EXPECT_EQ(LpHedgeText::Outcome(o.Code), QString::fromUtf8(o.Word));
        EXPECT_EQ(LpHedgeText::OutcomeKind(o.Code), QString::fromUtf8(o.Kind));
    }
    EXPECT_EQ(LpHedgeText::SideText(QStringLiteral("SELL"), QStringLiteral("CLOSE")), QStringLiteral("Sell \u00B7 closed"));
    // A side in lower case is not translated but shown as it came; the state after it is still put
    // into words.
    EXPECT_EQ(LpHedgeText::SideText(QStringLiteral("buy"), QStringLiteral("VOID")), QStringLiteral("buy \u00B7 voided"));

    struct Slip {
        const char* S;
        const char* Client;
        const char* Lp;
        const char* Text;
        const char* Tip;
    };
    // The two prices only lend their digits: the longer one sets the decimals, with two as the
    // minimum. 1.10 and 1.1025 give four, so 0.25 shows as +0.2500. 0.000001 at five decimals
    // rounds to 0.00000 and loses its plus, yet the tip still says better because it goes by the
    // unrounded value. Text that is no number gives neither.
    for (const Slip& s : std::vector<Slip>{{"0.25", "1.10", "1.1025", "+0.2500", "Better than the client price by 0.2500"},
                                          {"-0.00012", "1.08512", "1.0851", "-0.00012", "Worse than the client price by 0.00012"},
                                          {"0.000001", "1.08512", "1.0851", "0.00000", "Better than the client price by 0.00000"},
                                          {"0.5", "1.1", "1.12", "+0.50", "Better than the client price by 0.50"},
                                          {"abc", "1.1", "1.1", "", ""},
                                          {"0", "1.1", "1.1", "0.00", ""}}) {
        EXPECT_EQ(LpHedgeText::Slippage(s.S, s.Client, s.Lp), QString::fromUtf8(s.Text)) << s.S;
        EXPECT_EQ(LpHedgeText::SlippageTip(s.S, s.Client, s.Lp), QString::fromUtf8(s.Tip)) << s.S;
    }
    EXPECT_EQ(LpHedgeText::UnhedgedBadge(1234.5), QStringLiteral("UNHEDGED EXPOSURE \u00B7 1,234.50 LOTS"));
    QList<ManageGroup> groups(5);
    for (int i = 0; i < 5; ++i)
        groups[i].Name = QStringLiteral("g%1").arg(i);
    // Two names are written out and the rest counted: 5 groups less 2 is +3. With exactly two, no
    // "+0" is added.
    EXPECT_EQ(LpHedgeText::NoRuleNote(groups), QStringLiteral("No routing rule: g0, g1 +3"));
    EXPECT_EQ(LpHedgeText::NoRuleNote(groups.mid(0, 2)), QStringLiteral("No routing rule: g0, g1"));

    HedgeTotals t;
    // Halves round up: 5 of 8 is 62.5, shown as 63%, and 1 of 8 is 12.5, shown as 13%, where
    // rounding to even would give 12%. With nothing finished the text is empty, which also avoids
    // dividing by zero.
    for (const auto& [in, fin, pct] : std::vector<std::tuple<int, int, const char*>>{{5, 8, "63%"}, {2, 3, "67%"}, {1, 8, "13%"}, {0, 0, ""}}) {
        t.InFull = in;
        t.Finished = fin;
        EXPECT_EQ(t.InFullPct(), QString::fromUtf8(pct));
    }
}

TEST(LpHedgeMenu, NavigationAndRuleMenusGateByMenuAndRole) {
    HedgeRow row;
    row.Symbol = QStringLiteral("EURUSD");
    row.PositionTicket = QStringLiteral("501");
    // The callback grants every code but EXP, so the exposure item stays visible, disabled and
    // with its reason, while opening the account works.
    const auto m = LpHedgeMenu::Build(row, [](const QString& code) { return code != u"EXP"; });
    EXPECT_EQ(m.Header, QStringLiteral("EURUSD \u00B7 501"));
    EXPECT_EQ(m.Items[0], (EntityMenuItem{"open", "Open account", MenuSection::Top, true, "", "Enter", false, true}));
    EXPECT_EQ(m.Items[1], (EntityMenuItem{"exposure", "Live exposure for this symbol", MenuSection::Top, false, "not in your menu"}));

    LpRoutingRule rule;
    // The rule has an id but no group name, and the header falls back to the word "Group" instead
    // of showing "g1".
    rule.GroupId = QStringLiteral("g1");
    // The first row is both read-only and not admin, and the read-only reason wins. Item 0 stays
    // open to each role; item 1 is enabled exactly when there is no reason against it.
    for (const auto& [readOnly, admin, reason] :
         std::vector<std::tuple<bool, bool, const char*>>{{true, false, "read-only role"}, {false, false, "admin only"}, {false, true, ""}}) {
        const auto r = LpHedgeMenu::Rule(rule, readOnly, admin);
        EXPECT_EQ(r.Header, QStringLiteral("Group \u00B7 All"));
        EXPECT_TRUE(r.Items[0].Enabled);
        EXPECT_EQ(r.Items[1].Reason, QString::fromUtf8(reason));
        EXPECT_EQ(r.Items[1].Enabled, QString::fromUtf8(reason).isEmpty());
    }
}

}  // namespace
}  // namespace ondel::test
