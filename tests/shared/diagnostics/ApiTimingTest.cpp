/*
 * Takes one API timing from Begin to Finish on a fake clock and reads its record back from the log
 * file, so the expected milliseconds are exact. The log has to be started before Begin, which
 * gives null while it is off.
 */
#include "shared/diagnostics/ApiTiming.h"
#include "shared/diagnostics/PerfLog.h"
#include "shared/diagnostics/UiOps.h"

#include "shared/io/Json.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using namespace ondel::diagnostics;

namespace {

std::atomic<std::int64_t> fakeNs{1000000000};
std::int64_t FakeNow() { return fakeNs.load(); }
void Advance(double ms) { fakeNs += std::int64_t(ms * 1e6); }

// Gives an empty element unless the folder holds exactly one log file, whose whole text is parsed
// as a single record.
ondel::io::JsonElement OnlyRecord(const QString& dir) {
    const QStringList files = QDir(dir).entryList({"perf-*.jsonl"});
    if (files.size() != 1)
        return {};
    QFile f(QDir(dir).filePath(files[0]));
    f.open(QIODevice::ReadOnly);
    return ondel::io::ParseJson(f.readAll().trimmed());
}

}  // namespace

TEST(ApiTimingRecord, TimesNothingWhileTheLogIsOffAndKeepsTheFirstHeadersMark) {
    EXPECT_EQ(ApiTiming::Begin("GET", "/api/trade/me"), nullptr);

    QTemporaryDir dir;
    ASSERT_TRUE(PerfLog::Start(dir.path()));
    UiOps::SetClock(&FakeNow);
    const auto timing = ApiTiming::Begin("GET", "/api/trade/orders/42?x=1");
    ASSERT_NE(timing, nullptr);
    Advance(12.5);
    timing->MarkHeaders();
    Advance(10);
    timing->MarkHeaders();
    // The -1 marks a phase that was not measured, so connectMs is left out.
    timing->MarkPhases(1.5, -1, 3);
    Advance(5);
    timing->Finish(200);
    UiOps::SetClock(nullptr);
    PerfLog::Reset();

    const auto record = OnlyRecord(dir.path());
    EXPECT_EQ(record["route"].String(), "/api/trade/orders/{id}");
    EXPECT_EQ(record["ttfbMs"].Double(), 12.5);
    // 12.5 + 10 + 5 = 27.5; the second MarkHeaders did not move ttfbMs.
    EXPECT_EQ(record["totalMs"].Double(), 27.5);
    EXPECT_EQ(record["dnsMs"].Double(), 1.5);
    EXPECT_FALSE(record.Has(u"connectMs"));
    EXPECT_EQ(record["tlsMs"].Double(), 3);
}
