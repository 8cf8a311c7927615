#include "ChartTestSupport.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/CorrelationPick.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace ondel::charting;
using ondel::api::CandleRow;

namespace {
constexpr qint64 Day = 86'400'000;

QList<CandleRow> Daily(const std::function<double(int)>& close, int days) {
    QList<CandleRow> rows;
    for (int i = 0; i < days; ++i)
        rows << CandleRow{i * Day, 1, 1, 1, close(i), 0, 1};
    return rows;
}
double Wave(int i) { return 1.1 + 0.01 * std::sin(i * 1.3) + 0.001 * i; }

void Write(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST(CorrelationPick, PicksTheStrongestPositivePartner) {
    const auto twice = [](int i) { return 2 * Wave(i); };
    const auto opposite = [](int i) { return 1.0 / Wave(i); };
    const auto noisy = [](int i) { return Wave(i) + 0.004 * std::cos(i * 2.1); };
    const auto flat = [](int) { return 1.5; };
    CorrelationPick::DailyCandles d1{{"EURUSD", Daily(Wave, 21)}, {"usdchf", Daily(opposite, 21)},
                                     {"GBPUSD", Daily(noisy, 21)}, {"EURGBP", Daily(twice, 21)},
                                     {"FLAT", Daily(flat, 21)},    {"eurusd", Daily(twice, 21)},
                                     {"EURJPY", Daily(twice, 21)}};
    const auto pick = CorrelationPick::Best("EURUSD", d1, 60, 20);
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->Symbol, "EURGBP");   // r = 1, met before EURJPY; the chart symbol in other case is skipped
    EXPECT_NEAR(pick->R, 1, 1e-9);
    EXPECT_EQ(pick->Days, 20);
    EXPECT_EQ(CorrelationPick::Text(*pick), "EURGBP");

    const auto r = CorrelationPick::R(CorrelationPick::ByDay(Daily(Wave, 21)), CorrelationPick::ByDay(Daily(opposite, 21)), 60);
    EXPECT_NEAR(r->first, -1, 1e-9);
    EXPECT_FALSE(CorrelationPick::R(CorrelationPick::ByDay(Daily(Wave, 21)), CorrelationPick::ByDay(Daily(flat, 21)), 60));
    EXPECT_FALSE(CorrelationPick::Best("EURUSD", {{"EURUSD", Daily(Wave, 20)}, {"EURGBP", Daily(twice, 21)}}, 60, 20));
    EXPECT_FALSE(CorrelationPick::Best("EURUSD", {{"EURUSD", Daily(Wave, 21)}, {"EURGBP", Daily(twice, 20)}}, 60, 20));

    // A zero close skips the returns next to it instead of failing.
    auto gap = Daily(twice, 25);
    gap[10].Close = 0;
    const auto withGap = CorrelationPick::R(CorrelationPick::ByDay(Daily(Wave, 25)), CorrelationPick::ByDay(gap), 60);
    EXPECT_EQ(withGap->second, 22);
    EXPECT_NEAR(withGap->first, 1, 1e-9);
    EXPECT_EQ(CorrelationPick::R(CorrelationPick::ByDay(Daily(Wave, 100)), CorrelationPick::ByDay(Daily(twice, 100)), 60)->second, 60);
}

TEST(GridDefaults, CellsKeepChoicesThenDefaultsThenFreeCandidates) {
    const QStringList four{"EURUSD", "GBPUSD", "USDJPY", "XAUUSD"};
    EXPECT_EQ(GridDefaults::Reconcile(four, {}, {}, 4), four);
    EXPECT_EQ(GridDefaults::Reconcile(four, QStringList(4, "EURUSD"), {}, 4), QStringList(4, "EURUSD"));
    EXPECT_EQ(GridDefaults::Reconcile(four, {"gbpusd", "EURUSD", "DELISTED", "USDJPY"}, {"", "", "GBPUSD", ""}, 4),
              QStringList({"gbpusd", "EURUSD", "USDJPY", "USDJPY"}));   // cell 3 keeps its own choice
    EXPECT_EQ(GridDefaults::Reconcile({"EURUSD", "GBPUSD"}, {}, {}, 4), QStringList({"EURUSD", "GBPUSD", "EURUSD", "GBPUSD"}));
    const QStringList none = GridDefaults::Reconcile({}, {"A"}, {}, 2);
    EXPECT_EQ(none.first(), "A");
    EXPECT_TRUE(none.last().isNull());
}

TEST(ChartAccountScope, KeysAndPaths) {
    ChartAccountScope scope("/data");
    QSignalSpy changed(&scope, &ChartAccountScope::Changed);
    EXPECT_TRUE(scope.PathFor("drawings.json").isNull());
    scope.Use("  Live-2 ", " 12345 ");
    EXPECT_EQ(scope.Key(), "live-2_12345");
    EXPECT_EQ(scope.Account(), "12345");
    scope.Use("Live-2", "12345");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(scope.PathFor("drawings.json"), "/data/drawings@live-2_12345.json");
    EXPECT_EQ(scope.PathFor("layout"), "/data/layout@live-2_12345");
    scope.Use("trade.example:8443", "");
    EXPECT_EQ(scope.Key(), "trade.example-8443_-");
    scope.Clear();
    scope.Clear();
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(scope.Key().isNull());
    EXPECT_EQ(ChartAccountScope::Safe("a_b/ü"), "a-b-ü");
}

// A scope without a folder names no file (a bare name would land in the working folder); the shared one takes the
// application's folder even when it was first used before the folder was set.
TEST(ChartAccountScope, NoFolderNoFileAndTheSharedScopeFollowsTheDefault) {
    ChartAccountScope bare{QString()};
    bare.Use("live", "1");
    EXPECT_TRUE(bare.PathFor("drawings.json").isNull());
    EXPECT_TRUE(bare.ResolveAdopting("drawings.json").isNull());

    const QString before = ChartAccountScope::DefaultDirectory();
    ChartAccountScope::Terminal();
    ChartAccountScope::SetDefaultDirectory("/data/ondel");
    EXPECT_EQ(ChartAccountScope::Terminal().Directory(), "/data/ondel");
    ChartAccountScope::SetDefaultDirectory(before);
}

TEST(ChartAccountScope, LegacyFileIsAdoptedOnceAndOnlyWhenItCanBeMarked) {
    QTemporaryDir dir;
    ChartAccountScope first(dir.path()), second(dir.path());
    const QString legacy = dir.filePath("indicators.json");
    Write(legacy, "old");
    first.Use("live", "12345");
    const QString scoped = first.ResolveAdopting("indicators.json");
    EXPECT_EQ(ReadAll(scoped), "old");
    EXPECT_FALSE(QFile::exists(legacy));
    EXPECT_TRUE(QFile::exists(legacy + ".adopted-12345"));
    second.Use("live", "777");
    EXPECT_FALSE(QFile::exists(second.ResolveAdopting("indicators.json")));   // later accounts start empty

    // Both present: neither is touched.
    Write(legacy, "newer legacy");
    EXPECT_EQ(ReadAll(first.ResolveAdopting("indicators.json")), "old");
    EXPECT_EQ(ReadAll(legacy), "newer legacy");

    // The mark cannot be made (its name is taken): the legacy file stays and is not adopted.
    ChartAccountScope third(dir.path());
    third.Use("live", "555");
    Write(legacy + ".adopted-555", "in the way");
    const QString thirdPath = third.ResolveAdopting("indicators.json");
    EXPECT_FALSE(QFile::exists(thirdPath));
    EXPECT_EQ(ReadAll(legacy), "newer legacy");
}

TEST(ToolbarPlacement, PlacesAwayFromARegionAndKeepsItsOffset) {
    using R = ToolbarPlacement::Rect;
    EXPECT_EQ(ToolbarPlacement::Place(800, 400, 300, 30, {}, std::nullopt), std::make_pair(250.0, 6.0));
    EXPECT_EQ(ToolbarPlacement::Place(800, 400, 300, 30, {1000, -50}, std::nullopt), std::make_pair(498.0, 2.0));
    EXPECT_EQ(ToolbarPlacement::Place(800, 400, 300, 30, {}, R{300, 0, 400, 30}), std::make_pair(250.0, 364.0));
    EXPECT_EQ(ToolbarPlacement::Place(800, 400, 300, 30, {}, R{0, 0, 800, 400}), std::make_pair(250.0, 364.0));
    EXPECT_FALSE((R{0, 0, 10, 10}).Intersects(R{10, 0, 20, 10}));
    const auto off = ToolbarPlacement::OffsetFor(800, 300, 260, 10);
    EXPECT_EQ(off, (ToolbarPlacement::Offset{10, 4}));
    EXPECT_EQ(ToolbarPlacement::ToJson({12.34, -3.05}), "[12.3,-3]");
    EXPECT_EQ(ToolbarPlacement::FromJson("[12.5,-3]"), (ToolbarPlacement::Offset{12.5, -3}));
    for (const QByteArray& bad : {QByteArray("[1,2,3]"), QByteArray("nope"), QByteArray(""), QByteArray("[1,\"2\"]")})
        EXPECT_EQ(ToolbarPlacement::FromJson(bad), ToolbarPlacement::Offset{});
}
