#pragma once

#include <QtGlobal>

namespace ondel::async {

// Timers that change what a window shows wake on the wall clock's beats: whole periods since the epoch, a little
// after, so that a text box's caret blink and the window clock's second change the screen in one frame, not two.
// The lead keeps a timer that fires a hair early (the wall clock slewed against the timers' monotonic one) past its
// beat.
inline constexpr qint64 WallBeatLeadMs = 2;

// The beat of the period at or before nowMs.
constexpr qint64 WallBeatAtOrBefore(qint64 nowMs, qint64 periodMs) {
    const qint64 since = nowMs - WallBeatLeadMs;
    const qint64 into = ((since % periodMs) + periodMs) % periodMs;
    return nowMs - into;
}

// Milliseconds from nowMs to the first beat after it: (0, period].
constexpr qint64 MsToNextWallBeat(qint64 nowMs, qint64 periodMs) {
    return WallBeatAtOrBefore(nowMs, periodMs) + periodMs - nowMs;
}

// Milliseconds from nowMs to the first beat at least minMs on.
constexpr qint64 MsToWallBeatAfter(qint64 nowMs, qint64 minMs, qint64 periodMs) {
    const qint64 at = nowMs + minMs;
    const qint64 before = WallBeatAtOrBefore(at, periodMs);
    return (before == at ? at : before + periodMs) - nowMs;
}

// Milliseconds from nowMs to the beat nearest one period on: a timer that fired a little early or late keeps its
// beats and never fires twice for one.
constexpr qint64 MsToBeatAPeriodOn(qint64 nowMs, qint64 periodMs) {
    const qint64 at = nowMs + periodMs;
    const qint64 before = WallBeatAtOrBefore(at, periodMs);
    return (at - before <= periodMs / 2 ? before : before + periodMs) - nowMs;
}

}  // namespace ondel::async
