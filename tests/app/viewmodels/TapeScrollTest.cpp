/*
 * Checks the tape's offset, which runs left at 38 pixels a second and jumps right by one copy's
 * width when a whole copy has passed. Advance takes elapsed seconds; step takes a clock reading in
 * milliseconds and measures from the last reading, so resetClock has to come first.
 */
#include "app/viewmodels/TapeScroll.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ondel::app;

TEST(TapeScroll, WrapsByOneCopyWidthOnWholePixels) {
    TapeScroll tape;
    tape.SetLive(true);
    tape.SetCopyWidth(400);
    tape.SetOffset(-399.9);
    // 0.033 s moves 1.254 px, from -399.9 to -401.154; adding the copy width of 400 gives -1.154,
    // which Shift rounds to -1.
    tape.Advance(0.033);
    EXPECT_NEAR(tape.Offset(), -1.154, 1e-9);
    EXPECT_EQ(tape.Shift(), -1);
}

TEST(TapeScroll, PositionIsAFunctionOfTimeWithNoJumpAtTheWrap) {
    TapeScroll tape;
    tape.SetLive(true);
    tape.SetCopyWidth(300);
    double now = 1000;
    tape.resetClock(now);
    for (int i = 1; i <= 2000; ++i) {
        const double before = tape.Offset();
        now += 33;
        tape.step(now);
        // Seen modulo one copy, every step moves left by 33 ms at 38 px/s: the wrap is invisible.
        const double moved = std::fmod(before - tape.Offset() + 300, 300);
        ASSERT_NEAR(moved, 0.033 * 38, 1e-6) << i;
        ASSERT_GT(tape.Offset(), -300);
        ASSERT_NEAR(std::fmod(-tape.Offset(), 300), std::fmod(0.033 * 38 * i, 300), 1e-6);
    }
}

TEST(TapeScroll, StandsStillWhilePausedNotLiveOrWithoutWidthAndCapsLateTicks) {
    struct Case {
        const char* name;
        bool live, paused;
        double width;
        double stepMs;
        double expected;
    };
    // The late tick of 5000 ms counts as 0.25 s, hence 38 * 0.25 = 9.5 px, so the strip doesn't
    // leap after a stall.
    const Case cases[] = {
        {"not live", false, false, 400, 33, 0},
        {"paused", true, true, 400, 33, 0},
        {"one pixel copy", true, false, 1, 33, 0},
        {"blocked UI thread moves 9.5 px", true, false, 400, 5000, -9.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TapeScroll tape;
        tape.SetLive(c.live);
        tape.SetPaused(c.paused);
        tape.SetCopyWidth(c.width);
        tape.resetClock(0);
        tape.step(c.stepMs);
        EXPECT_NEAR(tape.Offset(), c.expected, 1e-9);
    }
}
