/*
 * Loads calendar events through a supplied fetch, with a time limit and a stop on sign-out.
 * LoadAsync starts RunFetch, waits for the shared race object to settle, then updates the state
 * from whatever it holds. A failed load leaves the earlier events in place and records the error,
 * which StatusLine uses to mark the data as stale.
 */
#include "shared/trading/market/CalendarLoader.h"

#include <QCoro/QCoroSignal>
#include <QMetaObject>
#include <exception>
#include <memory>

namespace ondel::trading {

namespace {

// Runs the fetch on its own, so that a load that gave up on it can return while it still runs;
// its late outcome lands in the race object and is dropped.
QCoro::Task<> RunFetch(std::shared_ptr<CalendarFetchRace> race, CalendarLoader::Fetch fetch, std::stop_token token) {
    // Every exception becomes text, so Done is set and the waiting load is woken even when the
    // fetch throws.
    try {
        race->Result = co_await fetch(token);
    } catch (const std::exception& e) {
        race->Exception = QString::fromUtf8(e.what());
    } catch (...) {
        race->Exception = QStringLiteral("unknown error");
    }
    race->Done = true;
    emit race->Settled();
}

}  // namespace

CalendarLoader::CalendarLoader(Fetch fetch, std::optional<std::chrono::milliseconds> timeout, QObject* parent)
    : QObject(parent), _fetch(std::move(fetch)), _timeout(timeout.value_or(DefaultTimeout)) {}

QCoro::Task<CalendarLoadState> CalendarLoader::LoadAsync(std::stop_token signedOut) {
    if (!HasData())
        _state = CalendarLoadState::Loading;

    std::stop_source linked;
    auto race = std::make_shared<CalendarFetchRace>();
    {
        // Signing out cancels the fetch and wakes the wait.
        std::stop_callback onSignOut(signedOut, [&linked, race] {
            linked.request_stop();
            // Queued, because the callback can run on the thread that requests the stop, or at
            // once inside its constructor before anything waits. The captured pointer keeps the
            // race object alive until delivery.
            QMetaObject::invokeMethod(race.get(), [race] { emit race->Settled(); }, Qt::QueuedConnection);
        });
        RunFetch(race, _fetch, linked.get_token());
        // A fetch that finishes without suspending has already emitted Settled; waiting then would
        // last until the timeout.
        if (!race->Done && !signedOut.stop_requested())
            co_await qCoro(race.get(), &CalendarFetchRace::Settled, _timeout);
    }

    // Sign-out is checked before the result, so it neither counts as a failure nor stores events
    // that arrived meanwhile.
    if (signedOut.stop_requested()) {
        linked.request_stop();
        co_return _state;
    }

    QString error;
    bool ok = false;
    // Still not done after the wait means the time ran out, so the fetch is asked to stop.
    if (!race->Done) {
        linked.request_stop();
        error = QStringLiteral("timed out");
    } else if (!race->Result) {
        error = race->Exception;
    } else if (race->Result->Ok()) {
        ok = true;
    } else {
        error = race->Result->Error();
    }

    if (ok) {
        _events = race->Result->Value();
        _okAt = QDateTime::currentDateTimeUtc();
        _error.clear();
        _failures = 0;
        _state = CalendarLoadState::Loaded;
        co_return _state;
    }
    ++_failures;
    _error = error.isEmpty() ? QStringLiteral("no answer") : error;
    // With earlier data the state is left alone; only the error and the failure count tell of the
    // failed refresh.
    if (!HasData())
        _state = CalendarLoadState::Failed;
    co_return _state;
}

QString CalendarLoader::StatusLine(const std::function<QString(const QString&)>& word) const {
    if (_state == CalendarLoadState::Failed)
        return QStringLiteral("Calendar unavailable");
    if (!IsStale())
        return {};
    return CalendarView::Stale(*_okAt, word ? word(_error) : _error);
}

}  // namespace ondel::trading
