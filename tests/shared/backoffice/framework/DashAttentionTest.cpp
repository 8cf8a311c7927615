/*
 * Checks which accounts the dashboard lists as needing attention, why, and in what order.
 * DashAttention::Build joins accounts with margin rows, risk flags and large positions, drops
 * those outside the scope, and sorts the rest by urgency, then exposure, then account number. The
 * rows then supply the tags, chips and counts. An optional tracker carries margin flags from one
 * build to the next, so with it the order of calls matters.
 */
#include "shared/backoffice/framework/DashAttention.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// The id doubles as the account number, which is what ties are sorted by.
ManageAccount Acc(const char* id, const char* mode = "LIVE") {
    ManageAccount a;
    a.Id = QString::fromLatin1(id);
    a.AccountNumber = QString::fromLatin1(id);
    a.AccountMode = QString::fromLatin1(mode);
    return a;
}

// The call level is 100 and the stop-out level 50 throughout, so the level passed in decides the
// flag.
MarginRow Margin(double level, double exposure) {
    MarginRow m;
    m.MarginLevel = level;
    m.MarginCallLevel = 100;
    m.StopOutLevel = 50;
    m.Exposure = exposure;
    return m;
}

// A fixed time lets the seven-day limit be tested to the second.
const QDateTime AttNow(QDate(2026, 12, 18), QTime(8, 0), Qt::UTC);

TEST(DashAttentionTest, ScopeWords) {
    EXPECT_EQ(DashScope::Parse(QStringLiteral(" demo ")), QStringLiteral("DEMO"));
    EXPECT_EQ(DashScope::Parse(QStringLiteral("aLL")), QStringLiteral("ALL"));
    EXPECT_EQ(DashScope::Parse(QString()), QStringLiteral("LIVE"));
    // An account without a mode is outside the LIVE scope, but money without a mode is counted in
    // it.
    EXPECT_FALSE(DashScope::IncludesAccount(QStringLiteral("LIVE"), QString()));
    EXPECT_TRUE(DashScope::IncludesMoney(QStringLiteral("LIVE"), QString()));
    EXPECT_EQ(DashScope::Header(1, QStringLiteral("LIVE")), QStringLiteral("1 ACCOUNT \u00B7 LIVE"));
    EXPECT_EQ(DashScope::Header(0, QStringLiteral("ALL")), QStringLiteral("0 ACCOUNTS \u00B7 ALL"));
    EXPECT_EQ(DashScope::NewClientsText({5, 3, 2}), QStringLiteral("5 \u00B7 3 live / 2 demo"));
    // Both parts are trimmed or lowered in case, so one user gets the same key however the names
    // are typed.
    EXPECT_EQ(DashScope::Key(QStringLiteral(" Broker "), QStringLiteral("ANN@x")), QStringLiteral("dash-scope|broker|ann@x"));
}

TEST(DashAttentionTest, ReasonsOrderAndChips) {
    ManageAccount hedge = Acc("h");
    hedge.IsCoverage = true;
    ManageAccount internal = Acc("i");
    internal.IsInternal = true;
    ManageAccount kyc = Acc("k");
    kyc.KycStatus = QStringLiteral("PENDING");
    ManageAccount fresh = Acc("n");
    fresh.CreatedAt = AttNow.addDays(-7).toString(Qt::ISODate);
    ManageAccount old = Acc("o");
    // One second more than seven days is too old, while exactly seven days, as for "n", still
    // counts as new.
    old.CreatedAt = AttNow.addDays(-7).addSecs(-1).toString(Qt::ISODate);
    ManageAccount mixed = Acc("m");
    mixed.KycStatus = QStringLiteral("PENDING");
    // Levels equal to a limit count as reached. Account "z" has level 0 and is not flagged,
    // although 0 is below both limits.
    const QHash<QString, MarginRow> margins{{"h", Margin(10, 9)}, {"i", Margin(10, 9)}, {"s1", Margin(50, 1)}, {"s2", Margin(40, 5)},
                                            {"m", Margin(100, 2)}, {"z", Margin(0, 3)}};
    RiskRadarRow scalp;
    scalp.AccountId = QStringLiteral("m");
    scalp.ScalpFlag = true;
    // The scalping row is passed twice to show that its reason is listed once.
    const auto rows = DashAttention::Build({hedge, internal, Acc("s1"), Acc("s2"), kyc, fresh, old, mixed, Acc("z"), Acc("d", "DEMO")}, margins,
                                           QList<RiskRadarRow>{scalp, scalp}, AttNow, DashScope::Live, nullptr, std::nullopt);
    QStringList ids;
    for (const auto& r : rows)
        ids << r.Account.Id;
    // Both stop-outs come first, s2 ahead with exposure 5 against 1. s1 at exactly 50 precedes m
    // despite its smaller exposure, so urgency outweighs exposure. Hedge, internal, demo, "o" and
    // "z" are missing.
    EXPECT_EQ(ids, (QStringList{"s2", "s1", "m", "k", "n"}));
    const AttentionRow& m = rows[2];
    EXPECT_EQ(m.Reasons, (QStringList{"MARGIN CALL", "SCALPING", "KYC PENDING"}));
    // The tag names the most urgent reason and counts the others: 3 reasons give "+2 more".
    EXPECT_EQ(m.Tag(), QStringLiteral("Margin call +2 more"));
    EXPECT_EQ(m.AllReasons(), QStringLiteral("Flags: Margin call \u00B7 Scalping \u00B7 Documents waiting"));
    EXPECT_EQ(m.TagKind(), QStringLiteral("bad"));
    for (const char* chip : {"MARGIN", "RISK FLAGS", "KYC"})
        EXPECT_TRUE(DashAttention::Matches(m, QString::fromLatin1(chip))) << chip;
    EXPECT_FALSE(DashAttention::Matches(m, QStringLiteral("NEW 7D")));
    EXPECT_EQ(rows[3].TagKind(), QStringLiteral("wait"));
    EXPECT_EQ(rows[4].TagKind(), QStringLiteral("a"));
    EXPECT_EQ(DashAttention::Count(rows, QStringLiteral("MARGIN")), 3);
    // The three largest exposures are 5, 3 and 2. "z" is included although it has no flag, the
    // hedge account is left out despite its 9, and "x" has no margin row.
    EXPECT_EQ(DashAttention::LargestIds({hedge, Acc("s1"), Acc("s2"), mixed, Acc("z"), Acc("x")}, margins, DashScope::Live),
              (QSet<QString>{"s2", "z", "m"}));
}

// Equal urgency and exposure fall back to the account number; a large position (matched by id or by number) comes last.
TEST(DashAttentionTest, TiesAndLargePositions) {
    ManageAccount byNumber = Acc("L");
    byNumber.AccountNumber = QStringLiteral("700");
    DashLargePositions large;
    // The first entry fits account L by its number 700, since the id "x" matches nothing; the
    // second fits b by id.
    large.Rows = {{QString(), QStringLiteral("x"), QStringLiteral("700"), QString(), QStringLiteral("1.50"), 2, QStringLiteral("20")},
                  {QString(), QStringLiteral("b"), QString(), QString(), QStringLiteral("3"), 1, QStringLiteral("40")}};
    const auto rows = DashAttention::Build({Acc("c"), byNumber, Acc("b"), Acc("a")},
                                           {{"c", Margin(45, 2)}, {"b", Margin(45, 2)}, {"a", Margin(45, 2)}}, std::nullopt, AttNow,
                                           DashScope::Live, nullptr, large);
    QStringList ids;
    for (const auto& r : rows)
        ids << r.Account.Id;
    // a, b and c are equal at level 45 and exposure 2, so the number decides. The extra
    // large-position reason does not move b ahead of a.
    EXPECT_EQ(ids, (QStringList{"a", "b", "c", "L"}));
    EXPECT_EQ(rows[1].Reasons, (QStringList{"STOP-OUT", "LARGE POSITION"}));
    EXPECT_EQ(rows[1].AllReasons(), QStringLiteral("Flags: At stop-out \u00B7 3 lot \u00B7 40% of book"));
    // A large position is described by its figures in place of a fixed label, with the volume text
    // kept as given, so 1.50 keeps its zero.
    EXPECT_EQ(rows[3].Tag(), QStringLiteral("1.50 lot \u00B7 20% of book"));
    EXPECT_EQ(rows[3].TagKind(), QStringLiteral("a"));
    EXPECT_EQ(DashAttention::Count(rows, DashAttention::LargePosition), 2);
    EXPECT_EQ(DashAttention::LargeText(QStringLiteral("2"), QStringLiteral("5")), QStringLiteral("2 lot \u00B7 5% of book"));
}

TEST(DashAttentionTest, ATrackerHoldsFlagsBetweenBuilds) {
    MarginFlagTracker tracker;
    // The tracker is captured by reference, so the builds below form one sequence and must stay in
    // this order.
    const auto build = [&tracker](double level, int seconds) {
        return DashAttention::Build({Acc("a")}, {{"a", Margin(level, 1)}}, std::nullopt, AttNow.addSecs(seconds), DashScope::Live, &tracker,
                                    std::nullopt);
    };
    // value(0) gives a default row when the list is empty, so a lost flag fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(build(95, 0).value(0).Primary(), QStringLiteral("MARGIN CALL"));
    // 108 is above the call level of 100, yet the flag raised at 95 is held. It is gone at 110
    // just one second later, so here the level and not the elapsed time releases it.
    EXPECT_EQ(build(108, 70).value(0).Primary(), QStringLiteral("MARGIN CALL"));
    EXPECT_TRUE(build(110, 71).isEmpty());
}

}  // namespace
}  // namespace ondel::backoffice
