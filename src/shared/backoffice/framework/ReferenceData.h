#pragma once

#include "shared/api/ApiResult.h"
#include "shared/api/TradingEvent.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <utility>
#include <vector>

namespace ondel::backoffice {

// The server-owned lists that back-office screens share.
enum class RefTable { Groups = 0, Symbols = 1, AccountTypes = 2, Staff = 3, Lps = 4 };

// What the scope word of a configuration change touches.
class ReferenceScopes {
public:
    // Whether the trading terminal re-reads its server configuration for the change.
    static bool TerminalMatters(const QString& scope);
    // The reference lists the change touches; an empty scope touches all of them.
    static QList<RefTable> For(const QString& scope);
};

namespace detail {

// One refresh run that every caller of the moment joins; its end resumes them all with its result.
struct RefreshFlight {
    bool Done = false;
    bool Changed = false;
    std::exception_ptr Error;
    std::vector<std::coroutine_handle<>> Waiters;

    void Complete(bool changed, std::exception_ptr error) {
        Done = true;
        Changed = changed;
        Error = std::move(error);
        const auto waiters = std::exchange(Waiters, {});
        for (const auto h : waiters)
            h.resume();
    }
    struct Awaiter {
        std::shared_ptr<RefreshFlight> F;
        bool await_ready() const noexcept { return F->Done; }
        void await_suspend(std::coroutine_handle<> h) { F->Waiters.push_back(h); }
        bool await_resume() const {
            if (F->Error)
                std::rethrow_exception(F->Error);
            return F->Changed;
        }
    };
};

}  // namespace detail

// One cached server list: loaded on first use, refreshed with at most one fetch in flight (callers of the
// moment join it), fetched once more when declared stale during a fetch, and announced to subscribers only
// when its rows really changed. A failed fetch keeps the list. Used on the thread that owns it (the client's
// calls resume there); it lives for one staff session.
template <typename T>
class ReferenceSource {
public:
    using Fetch = std::function<QCoro::Task<api::ApiResult<QList<T>>>(std::stop_token)>;

    explicit ReferenceSource(Fetch fetch) : _fetch(std::move(fetch)) {}
    virtual ~ReferenceSource() { *_alive = false; }
    ReferenceSource(const ReferenceSource&) = delete;
    ReferenceSource& operator=(const ReferenceSource&) = delete;

    QList<T> Current() const { return _current; }
    bool Loaded() const { return _loaded; }
    int Requests() const { return _requests.load(); }

    // The list a screen shows when it opens: the cached one at once when loaded (refreshed behind it), else
    // the first fetch's (empty when it failed).
    QCoro::Task<QList<T>> OpenAsync() {
        const bool loaded = _loaded;
        auto alive = _alive;
        auto refresh = RefreshAsync();
        if (!loaded)
            co_await refresh;
        if (!*alive)
            co_return QList<T>();
        co_return QList<T>(_current);
    }

    // Starts a refresh or joins the one in flight; true when the list changed.
    QCoro::Task<bool> RefreshAsync() {
        std::shared_ptr<detail::RefreshFlight> flight = _inflight;
        if (!flight) {
            flight = std::make_shared<detail::RefreshFlight>();
            _inflight = flight;
            (void)RunAsync(flight);   // runs on by itself (it may even end here); the flight carries its end
        }
        return JoinAsync(flight);
    }

    // Declares the list stale: a running fetch is followed by a fresh one; an idle source starts one.
    void Invalidate() {
        if (_inflight) {
            _dirty = true;
            return;
        }
        (void)RefreshAsync();
    }

    // A change announced now is never answered by a fetch that may predate it: declare the list stale and
    // join the fetch that follows.
    QCoro::Task<bool> InvalidateAndJoinAsync() {
        Invalidate();
        return RefreshAsync();
    }

    // Forgets the list; a fetch in flight still publishes its answer.
    void Reset() {
        _current = QList<T>();
        _loaded = false;
        _dirty = false;
    }

    // Called after each change; returns false to be removed.
    void Subscribe(std::function<bool()> onChanged) { _subs.append(std::move(onChanged)); }

private:
    static QCoro::Task<bool> JoinAsync(std::shared_ptr<detail::RefreshFlight> flight) {
        co_return co_await detail::RefreshFlight::Awaiter{flight};
    }

    QCoro::Task<void> RunAsync(std::shared_ptr<detail::RefreshFlight> flight) {
        auto alive = _alive;
        bool changed = false;
        for (;;) {
            _requests.fetch_add(1);
            std::optional<api::ApiResult<QList<T>>> r;
            try {
                r = co_await _fetch(std::stop_token());
            } catch (...) {
                r.reset();   // a thrown failure is a failed fetch
            }
            if (!*alive) {
                flight->Complete(false, nullptr);
                co_return;
            }
            const bool stale = std::exchange(_dirty, false);
            if (stale)
                continue;    // the answer may predate the change: fetch again
            if (r && r->Ok()) {
                const QList<T>& rows = r->Value();
                if (!_loaded || rows != _current) {
                    _current = rows;
                    changed = true;
                }
                _loaded = true;
            }
            break;
        }
        _inflight.reset();
        std::exception_ptr error;
        if (changed) {
            try {
                Notify();
            } catch (...) {
                error = std::current_exception();
            }
        }
        flight->Complete(changed, error);
    }

    void Notify() {
        const QList<std::function<bool()>> subs = _subs;
        QList<qsizetype> drop;
        for (qsizetype i = 0; i < subs.size(); ++i)
            if (!subs[i]())
                drop.append(i);
        // Subscribers added meanwhile sit after the copied ones, so the indexes still hold.
        for (qsizetype k = drop.size() - 1; k >= 0; --k)
            _subs.removeAt(drop[k]);
    }

    Fetch _fetch;
    QList<T> _current;
    bool _loaded = false;
    bool _dirty = false;
    std::shared_ptr<detail::RefreshFlight> _inflight;
    QList<std::function<bool()>> _subs;
    std::atomic<int> _requests{0};
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Refreshes the registered lists when the server announces a configuration change, and all of them after a
// reconnect. Called from one thread; it must not outlive the sources registered with it.
class ReferenceHub {
public:
    using Refresh = std::function<QCoro::Task<bool>()>;

    QString BrokerId() const { return _brokerId; }
    void SetBrokerId(const QString& id) { _brokerId = id; }

    // A refresh function per list; registering a list again replaces it and keeps its count.
    void Register(RefTable table, Refresh refresh);
    // A source registers its invalidate-then-join refresh: a change announced during a fetch costs exactly one
    // more fetch, never a lost change.
    template <typename T>
    void Register(RefTable table, ReferenceSource<T>& source) {
        Register(table, [&source] { return source.InvalidateAndJoinAsync(); });
    }
    int Refreshes(RefTable table) const { return _count.value(table, 0); }

    // The registered lists the change touches, each refreshed; nothing for another broker's change.
    QList<RefTable> OnConfigChanged(const QString& eventBrokerId, const QString& scope);
    void OnReconnect();
    // A staff-stream event: "ConfigChanged" goes to OnConfigChanged with its "brokerId" and "scope".
    QList<RefTable> OnStaffEvent(const api::AdminEvent& event);

private:
    void Run(RefTable table);
    static QCoro::Task<void> SafeAsync(Refresh refresh);

    QList<std::pair<RefTable, Refresh>> _tables;   // in registration order
    QHash<RefTable, int> _count;
    QString _brokerId;
};

}  // namespace ondel::backoffice
