#include "shared/api/TickPump.h"

#include "shared/diagnostics/UiOps.h"

#include <mutex>

namespace ondel::api {

namespace {

std::mutex sinkLock;
std::function<void(std::exception_ptr)>& Sink() {
    static std::function<void(std::exception_ptr)> sink;
    return sink;
}

void Report(std::exception_ptr error) {
    std::function<void(std::exception_ptr)> sink;
    {
        std::lock_guard lock(sinkLock);
        sink = Sink();
    }
    if (sink)
        sink(error);
}

}  // namespace

void TickPump::SetErrorSink(std::function<void(std::exception_ptr)> sink) {
    std::lock_guard lock(sinkLock);
    Sink() = std::move(sink);
}

TickPump::TickPump(TickBuffer& buffer, Consumer onTick, std::function<void()> afterFlush, QObject* parent)
    : QObject(parent), _buffer(buffer), _onTick(std::move(onTick)), _afterFlush(std::move(afterFlush)) {
    _timer.setInterval(FlushMs);
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, &TickPump::Flush);
}

void TickPump::Start() { _timer.start(); }

void TickPump::Stop() { _timer.stop(); }

void TickPump::Flush() {
    diagnostics::UiScope scope("FlushTicks");
    _buffer.Retire(_batch);
    _buffer.TakePending(_batch);
    size_t next = 0;
    _inFlush = true;
    try {
        for (; next < _batch.size(); ++next)
            _onTick(_batch[next]);
        _inFlush = false;
        if (_afterFlush)
            _afterFlush();
    } catch (...) {
        _inFlush = false;
        // The tick that threw is not retried (its queued candle ticks wait for its symbol's next tick); the
        // rest wait for the next flush.
        if (next < _batch.size())
            _buffer.KeepCandleTicks(_batch[next].Symbol);
        _buffer.PutBack(_batch, next + 1);
        Report(std::current_exception());
    }
}

}  // namespace ondel::api
