/*
 * Joins a caller's stop token and a time limit into one stop source; the first cause to reach Fire
 * is recorded, and later ones change nothing.
 */
#include "shared/async/Cancel.h"

namespace ondel::async {

CancelScope::CancelScope(std::stop_token caller) {
    if (caller.stop_possible())
        _link.emplace(caller, std::function<void()>([this] { Fire(Ending::Cancelled); }));
}

CancelScope::CancelScope(Dispatcher& dispatcher, qint64 timeoutMs, std::stop_token caller) : CancelScope(caller) {
    if (!IsCancelled())
        _timer = dispatcher.Schedule(timeoutMs, [this] { Fire(Ending::TimedOut); });
}

CancelScope::~CancelScope() {
    // Destroying the callback waits for a Fire still running on another thread, so no late cancel
    // touches a dying scope.
    _link.reset();
    _timer.Cancel();
}

Ending CancelScope::Ended() const { return Ending(_why.load()); }

void CancelScope::Cancel() { Fire(Ending::Cancelled); }

void CancelScope::Fire(Ending why) {
    int expected = int(Ending::Done);
    // The cause is stored before the stop is requested, so stop callbacks already find it in
    // Ended().
    if (_why.compare_exchange_strong(expected, int(why)))
        _source.request_stop();
}

}  // namespace ondel::async
