#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace ondel::diagnostics {

// Named timing scopes around UI-thread work, and the UI-stall watchdog.
// Scope names must be string literals (or otherwise live as long as the process): the watchdog thread
// reads the innermost name without a lock.
class UiOps {
public:
    static constexpr int StallMs = 50;
    static constexpr int Max = 48;

    using LineWriter = std::function<void(const QString&)>;
    using ScopeObserver = std::function<void(const char* name, std::int64_t start, std::int64_t end)>;
    using AllocObserver = std::function<void(const char* name, std::int64_t bytes)>;
    using Post = std::function<void(std::function<void()>)>;

    // Records the calling thread as the UI thread.
    static void Init();
    // Opens a scope on the UI thread and returns its start; 0 (nothing tracked) on any other thread.
    static std::int64_t Begin(const char* name);
    static void End(const char* name, std::int64_t start);
    // Starts the "ui-watchdog" thread once per process; post runs an action on the UI thread.
    static void StartWatchdog(Post post);
    // Ends and joins it (at the end of the process); it does not start again.
    static void StopWatchdog();
    // A post that runs the action on the application object's thread.
    static Post PostToApplication();

    static void SetStallLog(LineWriter writer);
    static void SetSink(ScopeObserver sink);
    // Bytes allocated so far by the UI thread are read through AllocatedBytes while an alloc observer is set.
    static void SetAllocSink(AllocObserver sink, std::function<std::int64_t()> allocatedBytes);
    static int Stalls();

    // High-resolution timestamps in nanoseconds; 0 is never returned.
    static std::int64_t Now();
    // Replaces the clock (nanoseconds); the steady clock again with nullptr.
    static void SetClock(std::int64_t (*now)());
    static double Ms(std::int64_t ticks) { return double(ticks) / 1e6; }
};

// Runs a scope for the lifetime of the object (closes also when the work throws).
class UiScope {
public:
    explicit UiScope(const char* name) : _name(name), _start(UiOps::Begin(name)) {}
    ~UiScope() { UiOps::End(_name, _start); }
    UiScope(const UiScope&) = delete;
    UiScope& operator=(const UiScope&) = delete;

private:
    const char* _name;
    std::int64_t _start;
};

}  // namespace ondel::diagnostics
