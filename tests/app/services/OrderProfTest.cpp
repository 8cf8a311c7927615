// The order-send profiler: off it records nothing; on it sums stages, keeps a timeline of the longer ones and
// never keeps more than its cap of events. A stepped counter stands in for the clock.
#include "TradeFixture.h"

#include "app/services/OrderProf.h"

#include <gtest/gtest.h>

using ondel::app::OrderProf;

namespace {

// Nanoseconds, shared by every test here; Stage sets it outright, so the clock may also step
// backwards.
qint64 nowNs = 0;
qint64 Stepped() { return nowNs; }
constexpr qint64 Ms = 1'000'000;

class OrderProfTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrderProf::Reset();
        OrderProf::SetCounter(&Stepped);
        OrderProf::Switch(true);
        // Must not be 0: Begin returns 0 while the profiler is off, and End ignores a start of 0.
        nowNs = 1000 * Ms;
    }
    // The profiler's state is static, so whatever stays set here would carry over into the next
    // test of the same process.
    void TearDown() override {
        OrderProf::Switch(false);
        OrderProf::SetCounter(nullptr);
        OrderProf::Reset();
    }
    // A stage that starts at `at` ms and lasts `ms`.
    static void Stage(const char* name, double at, double ms) {
        nowNs = qint64(at * Ms);
        const qint64 start = OrderProf::Begin();
        nowNs += qint64(ms * Ms);
        OrderProf::End(QString::fromLatin1(name), start);
    }
};

TEST_F(OrderProfTest, OffRecordsNothingAndAZeroStartIsIgnored) {
    OrderProf::Switch(false);
    EXPECT_EQ(OrderProf::Begin(), 0);
    Stage("send gate wait", 1000, 5);
    OrderProf::Switch(true);
    // A stage begun while off and ended after switching on looks like this. Were 0 taken as a real
    // start, it would count as 1005 ms, the clock's reading after the Stage call above.
    OrderProf::End(QStringLiteral("Journal"), 0);
    EXPECT_EQ(OrderProf::Dump(), QString());
    EXPECT_EQ(OrderProf::EventCount(), 0);
}

TEST_F(OrderProfTest, DumpSumsEachStageLargestTotalFirst) {
    Stage("Journal", 1000, 2.0);
    Stage("Journal", 1010, 4.0);
    Stage("MarkStale", 1020, 10.25);
    // Total and max print with one decimal, mean with two, so 10.25 shows as 10.3 and 10.25.
    // Journal adds 2.0 and 4.0 to 6.0 over two runs, mean 3.00.
    EXPECT_EQ(OrderProf::Dump(),
              "  MarkStale                    n=   1 total=    10.3 ms  mean=  10.25  max=   10.3\r\n"
              "  Journal                      n=   2 total=     6.0 ms  mean=   3.00  max=    4.0\r\n");
    OrderProf::Reset();
    EXPECT_EQ(OrderProf::Dump(), QString());
}

TEST_F(OrderProfTest, TimelineShowsStagesOfAtLeastOneMillisecondInTheWindowByStart) {
    Stage("FinishFillAsync", 1005, 3.0);
    Stage("send gate wait", 1001, 1.5);
    Stage("Journal", 1002, 0.5);          // under 1 ms
    Stage("MarkStale", 990, 5.0);         // ends before the window
    Stage("PlayTradeSound", 1030, 2.0);   // starts after it
    Stage("BindDockPositions", 998, 4.0); // overlaps its start
    // Offsets count from the window's start: 998 ms against 1000 gives -2.0. Recording order does
    // not matter; FinishFillAsync came first and prints last.
    EXPECT_EQ(OrderProf::Timeline(1000 * Ms, 1020 * Ms),
              "    +   -2.0 ms  BindDockPositions            4.0 ms\r\n"
              "    +    1.0 ms  send gate wait               1.5 ms\r\n"
              "    +    5.0 ms  FinishFillAsync              3.0 ms\r\n");
}

TEST_F(OrderProfTest, TheEventQueueIsCappedOldestFirst) {
    // Ten more than the cap, so exactly the ten "early" stages are pushed out. Each lasts 1 ms,
    // just long enough for the timeline.
    for (int i = 0; i < OrderProf::MaxEvents + 10; ++i)
        Stage(i < 10 ? "early" : "late", 1000 + i * 2, 1.0);
    EXPECT_EQ(OrderProf::EventCount(), OrderProf::MaxEvents);
    // The early stages start at 1000 to 1018 ms, inside this window, so only their removal
    // explains the missing name.
    EXPECT_FALSE(OrderProf::Timeline(0, 1'000'000 * Ms).contains(u"early"));
    // The statistics still count every stage.
    EXPECT_TRUE(OrderProf::Dump().contains(QStringLiteral("early").leftJustified(28) + QStringLiteral(" n=  10")));
}

class OrderProfSendTest : public ondel::test::TradeFixture {
protected:
    void TearDown() override {
        // Off before the fixture is torn down, so nothing that ends there is recorded.
        OrderProf::Switch(false);
        OrderProf::Reset();
        TradeFixture::TearDown();
    }
};

TEST_F(OrderProfSendTest, AMarketOrderRecordsItsSendStages) {
    OrderProf::Reset();
    OrderProf::Switch(true);
    const auto out = Drive(Send().PlaceTicketOrderAsync(Market()));
    ASSERT_TRUE(out.second) << out.first.toStdString();
    // The sums are checked, not the timeline, because a stage here may take under 1 ms.
    const QString dump = OrderProf::Dump();
    for (const char* stage : {"send gate wait", "resume -> FinishFill", "FinishFillAsync", "MarkStale", "Journal",
                              "PositionsToUi(total)", "BindDockPositions"})
        EXPECT_TRUE(dump.contains(QString::fromLatin1(stage) + u' ')) << stage << "\n" << dump.toStdString();
}

}  // namespace
