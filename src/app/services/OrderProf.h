#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>

namespace ondel::app {

// Process-wide profiler of the stages of an order send and of the UI work that follows a fill. Off unless
// ONDEL_ORDERPROF is exactly "1" when first used; off, a stage costs one flag test. Time stamps are counter
// values in nanoseconds; 0 stands for no measurement.
class OrderProf {
public:
    // The stage events kept for the timeline; the oldest go first, so a long run cannot grow without bound.
    static constexpr int MaxEvents = 50'000;
    static constexpr qint64 Frequency = 1'000'000'000;

    static bool On();
    static qint64 Begin();
    static void End(const QString& stage, qint64 start);
    static void Reset();
    // One line per stage, the largest total first.
    static QString Dump();
    // The stages of at least 1 ms that overlap [fromTs, toTs], by start.
    static QString Timeline(qint64 fromTs, qint64 toTs);
    static int EventCount();

    // Times one stage from construction to destruction.
    class Scope {
    public:
        explicit Scope(const char* stage) : _stage(stage), _start(Begin()) {}
        ~Scope() {
            if (_start != 0)
                End(QString::fromLatin1(_stage), _start);
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const char* _stage;
        qint64 _start;
    };

    // For tests and benchmarks: switch the profiler and replace the counter (nullptr: the steady clock).
    using Counter = qint64 (*)();
    static void Switch(bool on);
    static void SetCounter(Counter counter);
    static qint64 Now();
};

}  // namespace ondel::app
