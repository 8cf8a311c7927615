/*
 * Times nested scopes on the UI thread and reports work that blocks it, from two sides that share
 * one state object. Begin pushes a name on a fixed-size stack; End pops it, tells the observers
 * and logs a stall when the outermost scope took 50 ms or more. The watchdog thread posts Probe to
 * the UI thread and samples the open scope's name while the answer is overdue, so Probe can report
 * delays that no scope explains. Until Init has run on the UI thread, Begin tracks nothing.
 */
#include "shared/diagnostics/UiOps.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>

namespace ondel::diagnostics {

namespace {

// Never destroyed: the watchdog thread may outlive static destruction at exit.
struct OpsState {
    std::atomic<Qt::HANDLE> uiThread{nullptr};
    // From depth to allocAt only the UI thread reads or writes, so nothing here is locked or
    // atomic.
    int depth = 0;
    const char* names[UiOps::Max] = {};
    // Slot d + 1 holds the slowest direct child of the scope at depth d, hence one slot more than
    // names.
    std::int64_t childTicks[UiOps::Max + 1] = {};
    const char* childName[UiOps::Max + 1] = {};
    std::int64_t allocAt[UiOps::Max + 1] = {};
    std::atomic<const char*> top{nullptr};
    std::atomic<int> stalls{0};
    std::atomic<std::int64_t> lastScopeStallTs{0};
    std::atomic<std::int64_t> pingAt{0};
    std::atomic<bool> pingOut{false};
    std::mutex sampledGate;
    std::vector<const char*> sampled;
    std::atomic<bool> watchdogStarted{false};
    UiOps::Post post;
    std::thread watchdog;
    std::mutex watchdogGate;
    std::condition_variable watchdogWake;
    bool watchdogStop = false;     // under watchdogGate

    std::mutex hooksGate;
    UiOps::LineWriter stallLog;
    // Begin and End read the sinks without hooksGate, so they are to be set on the UI thread or
    // before any scope runs.
    UiOps::ScopeObserver sink;
    UiOps::AllocObserver allocSink;
    std::function<std::int64_t()> allocatedBytes;
};

OpsState& Ops() {
    static OpsState* state = new OpsState;
    return *state;
}

QString MsText(std::int64_t ticks) { return QString::number(std::llround(UiOps::Ms(ticks))); }

// The writer is copied under the lock and called outside it, so it may itself call SetStallLog
// without a deadlock. Its exceptions stop here because End runs inside the destructor of UiScope,
// where a throw would end the process.
void WriteStall(const QString& line) {
    UiOps::LineWriter writer;
    {
        std::lock_guard lock(Ops().hooksGate);
        writer = Ops().stallLog;
    }
    if (!writer)
        return;
    try {
        writer(line);
    } catch (...) {
    }
}

void Probe() {
    OpsState& s = Ops();
    const std::int64_t now = UiOps::Now();
    // Read before pingOut is cleared, after which the watchdog may overwrite pingAt for its next
    // probe.
    const std::int64_t pingAt = s.pingAt.load();
    const std::int64_t late = now - pingAt;
    s.pingOut.store(false);
    const std::int64_t threshold = std::int64_t(UiOps::StallMs) * 1000000;
    // A probe posted at 1000 ms that runs at 1070 ms is 70 ms late and goes on; at 1049 ms it
    // returns here.
    if (late < threshold)
        return;
    // A scope stall that ended after this probe was posted already explains the delay.
    if (s.lastScopeStallTs.load() >= pingAt)
        return;
    s.stalls.fetch_add(1);
    QString running;
    {
        std::lock_guard lock(s.sampledGate);
        QStringList names;
        for (const char* n : s.sampled)
            names << QString::fromUtf8(n);
        running = names.isEmpty() ? QStringLiteral("no scope (unscoped job or layout / render)") : names.join(u", ");
    }
    WriteStall(QStringLiteral("ui stall ") + MsText(late) + QStringLiteral(" ms (event loop late); running: ") + running);
}

void WatchdogLoop() {
    OpsState& s = Ops();
    const std::int64_t threshold = std::int64_t(UiOps::StallMs) * 1000000;
    for (;;) {
        {
            std::unique_lock lock(s.watchdogGate);
            if (s.watchdogWake.wait_for(lock, std::chrono::milliseconds(25), [&] { return s.watchdogStop; }))
                return;
        }
        try {
            if (!s.pingOut.load()) {
                {
                    std::lock_guard lock(s.sampledGate);
                    s.sampled.clear();
                }
                // Both are stored before the post, since Probe may run on the UI thread at once,
                // where it reads pingAt and clears pingOut.
                s.pingAt.store(UiOps::Now());
                s.pingOut.store(true);
                s.post(&Probe);
            } else if (UiOps::Now() - s.pingAt.load() > threshold / 2) {
                // Reached once the probe is more than 25 ms overdue, half of StallMs, so names are
                // already collected when the delay becomes a stall.
                if (const char* top = s.top.load()) {
                    std::lock_guard lock(s.sampledGate);
                    bool seen = false;
                    for (const char* n : s.sampled)
                        seen = seen || qstrcmp(n, top) == 0;
                    if (!seen && s.sampled.size() < 6)
                        s.sampled.push_back(top);
                }
            }
        } catch (...) {
        }
    }
}

}  // namespace

namespace {
std::atomic<std::int64_t (*)()> clockOverride{nullptr};
}

void UiOps::SetClock(std::int64_t (*now)()) { clockOverride.store(now); }

std::int64_t UiOps::Now() {
    if (auto now = clockOverride.load())
        return now();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    // Begin returns 0 for an untracked scope, so a real start must not be 0.
    return ns == 0 ? 1 : std::int64_t(ns);
}

void UiOps::Init() {
    OpsState& s = Ops();
    s.uiThread.store(QThread::currentThreadId());
    s.depth = 0;
    s.top.store(nullptr);
}

std::int64_t UiOps::Begin(const char* name) {
    OpsState& s = Ops();
    if (s.uiThread.load() != QThread::currentThreadId())
        return 0;
    const int d = s.depth;
    if (d >= 0 && d < Max) {
        s.names[d] = name;
        s.childTicks[d + 1] = 0;
        s.childName[d + 1] = nullptr;
        if (s.allocSink && s.allocatedBytes)
            s.allocAt[d] = s.allocatedBytes();
    }
    // Scopes deeper than Max are still counted, though not recorded, so that each End finds its
    // own level.
    s.depth = d + 1;
    s.top.store(name);
    return Now();
}

void UiOps::End(const char* name, std::int64_t start) {
    if (start == 0)
        return;
    OpsState& s = Ops();
    const std::int64_t now = Now();
    const int d = s.depth - 1;
    if (d < 0) {
        s.depth = 0;
        return;
    }
    s.depth = d;
    s.top.store(d >= 1 && d <= Max ? s.names[d - 1] : nullptr);
    const std::int64_t elapsed = now - start;
    if (s.sink)
        s.sink(name, start, now);
    if (s.allocSink && s.allocatedBytes && d < Max)
        s.allocSink(name, s.allocatedBytes() - s.allocAt[d]);
    const char* child = d + 1 <= Max ? s.childName[d + 1] : nullptr;
    const std::int64_t childTicks = d + 1 <= Max ? s.childTicks[d + 1] : 0;
    // A slower child replaces the one noted for the parent; Begin cleared the slot when the parent
    // opened.
    if (d < Max && s.childTicks[d] < elapsed) {
        s.childTicks[d] = elapsed;
        s.childName[d] = name;
    }
    // Only the outermost scope logs, so nested scopes give one line: 80 ms in A, with B at 60 ms
    // and C at 15 ms inside, gives "ui stall 80 ms in A, slowest inside: B 60 ms".
    if (d == 0 && Ms(elapsed) >= StallMs) {
        s.stalls.fetch_add(1);
        s.lastScopeStallTs.store(now);
        QString line = QStringLiteral("ui stall ") + MsText(elapsed) + QStringLiteral(" ms in ") + QString::fromUtf8(name);
        if (child && qstrcmp(child, name) != 0)
            line += QStringLiteral(", slowest inside: ") + QString::fromUtf8(child) + u' ' + MsText(childTicks) + QStringLiteral(" ms");
        WriteStall(line);
    }
}

void UiOps::StartWatchdog(Post post) {
    OpsState& s = Ops();
    if (s.watchdogStarted.exchange(true))
        return;
    // Stored before the thread starts, which then reads it without a lock.
    s.post = std::move(post);
    s.watchdog = std::thread(&WatchdogLoop);
    pthread_setname_np(s.watchdog.native_handle(), "ui-watchdog");
    // Above-normal priority needs privileges that a desktop session lacks; the default stays.
}

void UiOps::StopWatchdog() {
    OpsState& s = Ops();
    {
        std::lock_guard lock(s.watchdogGate);
        // Set under the gate so that it cannot fall between the loop's check of the flag and its
        // wait, where the wake-up would be lost.
        s.watchdogStop = true;
    }
    s.watchdogWake.notify_all();
    if (s.watchdog.joinable())
        s.watchdog.join();
}

UiOps::Post UiOps::PostToApplication() {
    return [](std::function<void()> action) {
        // Queued even when called on the application's thread, so the action waits for the event
        // loop, and that wait is what Probe measures.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(action), Qt::QueuedConnection);
    };
}

void UiOps::SetStallLog(LineWriter writer) {
    std::lock_guard lock(Ops().hooksGate);
    Ops().stallLog = std::move(writer);
}

void UiOps::SetSink(ScopeObserver sink) { Ops().sink = std::move(sink); }

void UiOps::SetAllocSink(AllocObserver sink, std::function<std::int64_t()> allocatedBytes) {
    Ops().allocSink = std::move(sink);
    Ops().allocatedBytes = std::move(allocatedBytes);
}

int UiOps::Stalls() { return Ops().stalls.load(); }

}  // namespace ondel::diagnostics
