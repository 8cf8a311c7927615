#include "shared/backoffice/hedging/LpStats.h"
#include "shared/backoffice/hedging/LpText.h"

#include <gtest/gtest.h>

namespace ondel::test {
namespace {

using namespace backoffice;

HedgeRow StatRow(const char* at, const char* outcome, const char* filled, QStringList providers) {
    HedgeRow r;
    r.CreatedAt = QString::fromLatin1(at);
    r.Outcome = QString::fromLatin1(outcome);
    r.FilledVolume = QString::fromLatin1(filled);
    r.Providers = providers;
    return r;
}

TEST(LpStats, DaysWindowsTotalsAndTiles) {
    const QDateTime now = QDateTime::fromString("2026-03-02T00:00:30Z", Qt::ISODate);
    const HedgeRow late = StatRow("2026-03-01T23:59:59Z", "HEDGED", "1", {"Prime"});
    EXPECT_EQ(LpStats::Last24h({late}, now).size(), 1);
    EXPECT_TRUE(LpStats::Today({late}, now).isEmpty());
    for (const auto& [at, in24] : std::vector<std::pair<const char*, bool>>{
             {"2026-03-02T00:01:00Z", true}, {"2026-03-02T00:02:31Z", false}, {"2026-03-01T00:00:30Z", false}, {"2026-03-01T02:00:31+02:00", true}})
        EXPECT_EQ(LpStats::Last24h({StatRow(at, "", "", {})}, now).size(), in24 ? 1 : 0) << at;
    EXPECT_EQ(LpStats::Utc("2026-03-01T23:59:59.5+01:30"), QDateTime::fromString("2026-03-01T22:29:59.500Z", Qt::ISODateWithMs));
    EXPECT_EQ(LpStats::Utc("2026-02-30T00:00:00Z"), std::nullopt);
    EXPECT_EQ(LpStats::Utc("2026-03-01 10:00:00"), QDateTime::fromString("2026-03-01T10:00:00Z", Qt::ISODate));

    HedgeBook book;
    book.Hedges = {StatRow("2026-03-02T00:00:10Z", "HEDGED", "1.5", {"Prime"}), StatRow("2026-03-02T00:00:20Z", "WAITING", "", {"prime", "Deep"}),
                   StatRow("2026-03-02T00:00:25Z", "PART_HEDGED", "0.25", {"Deep"}), StatRow("junk", "NOT_HEDGED", "2", {"Other"}), late};
    book.Exposure = {{"EURUSD", "0", "0", "1.5"}, {"GBPUSD", "0", "0", "-2"}};
    book.NeedsAttention = 1;
    book.Waiting = 2;
    const HedgeTotals all = LpStats::Totals(book.Hedges);
    EXPECT_EQ(all.Count, 5);
    EXPECT_EQ(all.Finished, 4);
    EXPECT_EQ(all.NotOrPart, 2);
    EXPECT_DOUBLE_EQ(all.LotsHedged, 4.75);
    EXPECT_EQ(all.Last, QDateTime::fromString("2026-03-02T00:00:25Z", Qt::ISODate));
    EXPECT_EQ(LpStats::Tiles(book, 4, now, 2),
              (LpStats::Kpis{"3", "50%", "1.75", "3", "3.50", "2 / 4", "2 waiting", true, true}));
    EXPECT_EQ(LpStats::Tiles({}, 4, now, 0), (LpStats::Kpis{"0", "", "0.00", "0", "0.00", "0 / 4", "", false, false}));
    EXPECT_EQ(LpStats::ForProviderStat(book, "PRIME", now), (LpStats::ProviderStat{"2 Mar 00:00:20", 3, "100%", 2, "1 of 1", 0}));
}

TEST(LpFigures, FiguresLeaveOutEmptyValuesAndTheExportIsGuarded) {
    LiquidityProvider p;
    p.Name = QStringLiteral("=Prime");
    p.Status = QStringLiteral("connected");
    p.Notes = QStringLiteral(" =ok");
    p.CreatedAt = QStringLiteral("+2026");
    QStringList labels;
    for (const auto& f : LpFigures::For(p, QStringLiteral("1 Mar 2026"), LpStats::ProviderStat{}, 0))
        labels << f.Label;
    EXPECT_EQ(labels, (QStringList{"Status", "Hedges today", "Not hedged / part", "Hedges \u00B7 24h", "Routing rules", "Notes", "Added (UTC)"}));
    p.RoutingRuleCount = 2;
    EXPECT_EQ(LpFigures::For(p, QString())[1], (Figure{"Routing rules", "2 saved \u00B7 not used", "mu", ""}));
    EXPECT_EQ(LpCsv::Build({p}).split(u'\n')[1], QStringLiteral("'=Prime,,ENABLED,2,,,,'+2026"));
}

TEST(LpText, StatusWordsMenusAndPreview) {
    EXPECT_EQ(LpText::StatusText(QStringLiteral("connected")), QStringLiteral("ENABLED"));
    EXPECT_EQ(LpText::StatusKind(QStringLiteral("connected")), QStringLiteral("ok"));
    EXPECT_EQ(LpText::StatusKind(QStringLiteral("contracted")), QStringLiteral("b"));
    EXPECT_EQ(LpText::Stat(1), QStringLiteral("1 PROVIDER"));
    EXPECT_EQ(LpText::Desk(std::nullopt), QStringLiteral("UNKNOWN"));

    LiquidityProvider p;
    p.Name = QStringLiteral("Prime");
    p.Status = QStringLiteral("connected");
    const auto live = LpMenu::Build(p, false, false);
    EXPECT_EQ(live.Item("status:CONNECTED")->Reason, LpMenu::CurrentReason);
    EXPECT_EQ(live.Item("connect")->Reason, QStringLiteral("admin only"));
    p.Status = QStringLiteral("CONTRACTED");
    const auto contracted = LpMenu::Build(p, false, true);
    EXPECT_FALSE(contracted.Item("status:CONNECTED").has_value());
    EXPECT_FALSE(contracted.Item("status:CONTRACTED")->Enabled);
    EXPECT_TRUE(contracted.Item("delete")->Enabled);
    for (const auto& item : LpMenu::Build(p, true, true).Items) {
        EXPECT_FALSE(item.Enabled) << item.Id.toStdString();
        EXPECT_EQ(item.Reason, QStringLiteral("read-only role"));
    }
    EXPECT_EQ(LpMenu::CopyItems(p).Items[1].Reason, QStringLiteral("no e-mail"));
    EXPECT_EQ(LpMenu::CopyValue(p, std::nullopt), QStringLiteral("Prime"));
    EXPECT_EQ(LpImpact::Status(p, "Negotiating", true)[3].Value, QStringLiteral("unchanged: a status is your record only; routing rules decide the hedging"));
}

}  // namespace
}  // namespace ondel::test
