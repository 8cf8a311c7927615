#include "shared/client/ShellCache.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

using namespace ondel::client;
using ondel::api::CandleRow;

namespace {

ShellSnapshot Sample(int charts = 1, int rows = 3, int events = 2) {
    ShellSnapshot s;
    s.Host = " Demo.Example-1.com:443 ";
    s.SavedAt = QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56, 123), Qt::UTC);
    s.Watch << CachedQuote{"EURUSD", "1", "Forex", 5, 1.08501, 1.08512, 0.25, 1.09, 1.08, 1.085, 1.0851}
            << CachedQuote{"XAUUSD", "7", "Metals", 2, 2350.1, 2350.4, std::nullopt, 0, 0, 2350.0, 0};
    s.Collapsed << "Crypto";
    s.ChartSymbol = "EURUSD";
    s.ChartTf = "H1";
    for (int c = 0; c < charts; ++c) {
        CachedChart chart{QStringLiteral("SYM%1").arg(c), "H1", 5, {}};
        for (int r = 0; r < rows; ++r)
            chart.Rows << CandleRow{1700000000000 + r * 3600000LL, 1.1, 1.2, 1.0, 1.15, 0, r};
        s.Charts << chart;
    }
    for (int e = 0; e < events; ++e)
        s.Calendar << ondel::api::CalendarEvent{"2024-05-01T12:30:00Z", "US", QStringLiteral("Event %1").arg(e), "high", "", "1.0", "0.9"};
    return s;
}

}  // namespace

TEST(ShellCache, WritesTheExactCompactLayoutAndReadsItBack) {
    QTemporaryDir dir;
    const ShellSnapshot s = Sample();
    ASSERT_TRUE(ShellCache::Save(dir.path(), s));
    const QString path = ShellCache::PathFor(dir.path(), s.Host);
    EXPECT_TRUE(path.endsWith("shell-cache/demo.example-1.com_443.json"));
    // Like every folder of the data folder, the owner's only.
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith(R"({"v":1,"host":"demo.example-1.com:443","savedAt":"2024-05-01T12:34:56.1230000+00:00","watch":[{"s":"EURUSD","id":"1","cat":"Forex","d":5,"bid":1.08501,"ask":1.08512,"chg":0.25,"rb":1.085,"ra":1.0851,"hi":1.09,"lo":1.08},{"s":"XAUUSD","id":"7","cat":"Metals","d":2,"bid":2350.1,"ask":2350.4}],"collapsed":["Crypto"],"chartSymbol":"EURUSD","chartTf":"H1","charts":[{"s":"SYM0","tf":"H1","d":5,"rows":[[1700000000000,1.1,1.2,1,1.15,0],)"))
        << text.toStdString();
    const auto back = ShellCache::TryLoad(dir.path(), "demo.example-1.com:443 ");
    ASSERT_TRUE(back);
    ShellSnapshot expected = s;
    expected.Host = "demo.example-1.com:443";
    expected.Watch[1].RawBid = 0;  // kept only with both raw sides
    EXPECT_EQ(*back, expected);
    EXPECT_TRUE(back->ChartFor("sym0", "H1"));
    EXPECT_FALSE(back->ChartFor("SYM0", "h1"));
}

TEST(ShellCache, CutsChartsThenCalendarToFitTheCapAndNeverTheWatchList) {
    const ShellSnapshot big = Sample(3, 600, 40);
    const auto full = ShellCache::Serialize(big, ShellCache::MaxBytes);
    ASSERT_TRUE(full);
    EXPECT_EQ(ShellCache::Parse(*full, big.Host)->Charts[0].Rows.size(), 500);

    const qint64 noCharts = ShellCache::Write([&] { auto s = big; s.Charts.clear(); return s; }()).size();
    const auto cut = ShellCache::Serialize(big, noCharts);  // every chart has to go, the calendar stays whole
    ASSERT_TRUE(cut);
    const auto parsed = ShellCache::Parse(*cut, big.Host);
    EXPECT_TRUE(parsed->Charts.isEmpty());
    EXPECT_EQ(parsed->Calendar.size(), 40);

    const auto halved = ShellCache::Serialize(big, noCharts - 1);
    EXPECT_EQ(ShellCache::Parse(*halved, big.Host)->Calendar.size(), 20);
    EXPECT_FALSE(ShellCache::Serialize(big, 100));  // the watch list alone is over the cap

    auto blank = Sample();
    blank.Host = "  ";
    QTemporaryDir dir;
    EXPECT_FALSE(ShellCache::Save(dir.path(), blank));
    auto infinite = Sample();
    infinite.Watch[0].Bid = INFINITY;
    EXPECT_FALSE(ShellCache::Save(dir.path(), infinite));
}

TEST(ShellCache, RefusesFilesOfAnotherVersionHostOrShape) {
    const QByteArray base = R"({"v":1,"host":"Demo.Example.com","savedAt":"2024-05-01T12:00:00","watch":[{"s":""},{"s":"X","d":"2.5"}],"charts":[%1]})";
    struct Case { QByteArray text; const char* host; bool ok; };
    const Case cases[] = {
        {QByteArray(base).replace("%1", ""), "demo.example.com ", true},
        {QByteArray(base).replace("%1", "").replace("\"v\":1", "\"v\":2"), "demo.example.com", false},
        {QByteArray(base).replace("%1", "").replace("\"v\":1", "\"v\":1.5"), "demo.example.com", false},
        {QByteArray(base).replace("%1", ""), "other.example.com", false},
        {QByteArray(base).replace("%1", R"({"s":"A","tf":"H1","rows":[[1,1,1,1]]})"), "demo.example.com", false},
        {QByteArray(base).replace("%1", R"({"s":"A","tf":"","rows":[[1,1,1,1,1]]})"), "demo.example.com", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto s = ShellCache::Parse(c.text, c.host);
        EXPECT_EQ(s.has_value(), c.ok);
        if (s) {
            ASSERT_EQ(s->Watch.size(), 1);
            EXPECT_EQ(s->Watch[0].Digits, 2);  // halves to even
            EXPECT_TRUE(s->Charts.isEmpty());
            EXPECT_EQ(s->SavedAt, QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
        }
    }
    const auto fiveElements = ShellCache::Parse(QByteArray(base).replace("%1", R"({"s":"A","tf":"H1","rows":[[1,1,1,1,1]]})"), "demo.example.com");
    ASSERT_TRUE(fiveElements);
    EXPECT_EQ(fiveElements->Charts[0].Rows[0].Volume, 0);
}

TEST(ShellCache, ReadsAFileOfExactlyTwentyMebibytesAndRefusesOneByteMore) {
    QTemporaryDir dir;
    const QString path = ShellCache::PathFor(dir.path(), "h.example");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QByteArray text = R"({"v":1,"host":"h.example","savedAt":"2024-05-01T12:00:00Z","collapsed":[]})";
    text.append(QByteArray(ShellCache::MaxReadBytes - text.size(), ' '));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    EXPECT_TRUE(ShellCache::TryLoad(dir.path(), "h.example"));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(" ");
    f.close();
    EXPECT_FALSE(ShellCache::TryLoad(dir.path(), "h.example"));
}

TEST(ShellCache, FolderAndFileAreTheOwnersOnlyEvenWhenTheFolderWasOpen) {
    QTemporaryDir dir;
    const ShellSnapshot s = Sample();
    const auto folderMode = [&] { return QFileInfo(dir.filePath("shell-cache")).permissions() & 0x0777; };
    const auto fileMode = [&] { return QFileInfo(ShellCache::PathFor(dir.path(), s.Host)).permissions() & 0x0777; };
    const auto owner = QFile::ReadUser | QFile::WriteUser;
    ASSERT_TRUE(ShellCache::Save(dir.path(), s));
    EXPECT_EQ(folderMode(), owner | QFile::ExeUser);
    EXPECT_EQ(fileMode(), owner);
    // A folder an older version made readable by all is closed on the next save.
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("shell-cache"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                     QFile::ReadOther | QFile::ExeOther));
    ASSERT_TRUE(ShellCache::Save(dir.path(), s));
    EXPECT_EQ(folderMode(), owner | QFile::ExeUser);
}
