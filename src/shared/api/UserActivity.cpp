/*
 * Measures idleness as the current clock time minus an atomic timestamp that each touch replaces;
 * the replaceable clock is guarded by a mutex.
 */
#include "shared/api/UserActivity.h"

#include <QDateTime>

#include <atomic>
#include <mutex>

namespace ondel::api {

namespace {

std::mutex clockGate;
std::function<qint64()> clock;

qint64 NowMs() {
    std::lock_guard lock(clockGate);
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

// Set from the clock on first use, so a session without any touch starts as active.
std::atomic<qint64>& Last() {
    static std::atomic<qint64> last{NowMs()};
    return last;
}

}  // namespace

void UserActivity::Touch() { Last().exchange(NowMs()); }

bool UserActivity::IsIdle() { return NowMs() - Last().load() > IdleAfterMs; }

void UserActivity::SetClock(std::function<qint64()> nowMs) {
    std::lock_guard lock(clockGate);
    clock = std::move(nowMs);
}

}  // namespace ondel::api
