#pragma once

#include "shared/api/TickBuffer.h"

#include <QObject>
#include <QTimer>

#include <exception>
#include <functional>

namespace ondel::api {

// Drains a tick buffer on the UI thread every 16 ms: one call per symbol with its newest tick, then the
// after-flush step. A consumer that throws ends the flush; the ticks it did not reach wait for the next one,
// and the error goes to the sink (the crash guard's non-fatal path).
class TickPump : public QObject {
    Q_OBJECT
public:
    static constexpr int FlushMs = 16;
    using Consumer = std::function<void(const PriceTickEvent&)>;

    TickPump(TickBuffer& buffer, Consumer onTick, std::function<void()> afterFlush = {}, QObject* parent = nullptr);
    void Start();
    void Stop();
    // One flush now (the timer calls it; tests and benchmarks may too).
    void Flush();
    bool InFlush() const { return _inFlush; }
    bool IsRunning() const { return _timer.isActive(); }

    static void SetErrorSink(std::function<void(std::exception_ptr)> sink);

private:
    TickBuffer& _buffer;
    Consumer _onTick;
    std::function<void()> _afterFlush;
    QTimer _timer;
    std::vector<PriceTickEvent> _batch;
    bool _inFlush = false;
};

}  // namespace ondel::api
