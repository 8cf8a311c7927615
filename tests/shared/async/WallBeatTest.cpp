#include "shared/async/WallBeat.h"

#include <gtest/gtest.h>

using namespace ondel::async;

// Beats fall at whole periods since the epoch plus the lead; each timer form lands on one, from any phase.
TEST(WallBeat, EveryFormLandsOnABeatFromAnyPhase) {
    constexpr qint64 L = WallBeatLeadMs;
    struct Case {
        qint64 Now;
        qint64 Period;
        qint64 Next;     // the first beat after now
        qint64 After;    // the first beat at least a period on
        qint64 Nearest;  // the beat nearest a period on
    };
    const Case cases[] = {
        {10'000 + L, 1000, 1000, 1000, 1000},        // on the beat
        {10'000 + L - 1, 1000, 1, 1001, 1001},       // a hair early: the due beat is next, the one a period on nearest
        {10'000 + L + 1, 1000, 999, 1999, 999},      // a hair late: the nearest keeps the beat
        {10'300, 500, 202, 702, 702},                // a key mid-period: lit to the beat after a full half
        {10'000, 1000, L, 1000 + L, 1000 + L},
        {-1, 1000, L + 1, 1000 + L + 1, 1000 + L + 1},  // before the epoch too
        {1'767'225'600'499, 500, 3, 503, 503},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Now << " / " << c.Period);
        EXPECT_EQ(MsToNextWallBeat(c.Now, c.Period), c.Next);
        EXPECT_EQ(MsToWallBeatAfter(c.Now, c.Period, c.Period), c.After);
        EXPECT_EQ(MsToBeatAPeriodOn(c.Now, c.Period), c.Nearest);
        for (const qint64 to : {c.Next, c.After, c.Nearest})
            EXPECT_EQ(((c.Now + to - L) % c.Period + c.Period) % c.Period, 0) << "on a beat";
    }
}
