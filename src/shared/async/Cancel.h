#pragma once

#include "shared/async/Clock.h"

#include <optional>
#include <stop_token>

namespace ondel::async {

// Why an awaited operation ended: finished, cancelled by its caller, or cancelled by its own time limit.
enum class Ending { Done, Cancelled, TimedOut };

// A cancellation source linked to a caller's token and, when given a time span, cancelling itself after it.
// The two causes stay apart: Ended() says which one fired first.
class CancelScope {
public:
    explicit CancelScope(std::stop_token caller = {});
    CancelScope(Dispatcher& dispatcher, qint64 timeoutMs, std::stop_token caller = {});
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;
    ~CancelScope();

    std::stop_token Token() const { return _source.get_token(); }
    bool IsCancelled() const { return _source.stop_requested(); }
    // Done while nothing fired; else the cause that fired first.
    Ending Ended() const;
    void Cancel();

private:
    void Fire(Ending why);

    std::stop_source _source;
    std::atomic<int> _why{int(Ending::Done)};
    std::optional<std::stop_callback<std::function<void()>>> _link;
    TimerHandle _timer;
};

}  // namespace ondel::async
