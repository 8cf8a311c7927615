/*
 * Keeps the economic calendar panel filled from a list of events held here. RefreshCalendarAsync
 * replaces that list when a load succeeds and renders it; a failed load leaves the list alone,
 * puts the reason on the status line and schedules the next try. Filter changes and the clock work
 * from the held list without a new request. While the error flag is set, rendering still rebuilds
 * the rows but leaves the header and status texts of the failed load standing.
 */
#include "app/services/CalendarFeed.h"

#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/api/Friendly.h"
#include "shared/trading/market/CalendarLoader.h"

#include <QSet>

#include <chrono>

namespace ondel::app {

using trading::CalendarLoader;
using trading::CalendarLoadState;
using trading::CalendarRowState;
using trading::CalendarView;

CalendarFeed::CalendarFeed(ServiceState& state, MarketDataService& service) : ServiceConcern(state, service) {}

CalendarFeed::~CalendarFeed() = default;

trading::CalendarFilter CalendarFeed::Filter() const {
    return trading::CalendarFilter{_s.Settings.EcoCountries, _s.Settings.EcoMinImpact};
}

QStringList CalendarFeed::CalendarCountries() const { return CalendarView::Countries(_calendar); }

QCoro::Task<void> CalendarFeed::RefreshCalendarAsync(std::stop_token ct) {
    if (!_s.IsLive.load())
        co_return;
    // _life goes with this object and the load may finish after that, so the resumed coroutine
    // checks this weak copy before it touches a member.
    const std::weak_ptr<int> life = _life;
    if (!_loader) {
        api::ApiClient* api = _s.Api.get();
        _loader = std::make_shared<CalendarLoader>(
            [api](std::stop_token token) { return api->FetchCalendarAsync(token); });
    }
    MainViewModel& vm = *_s.Vm;
    if (!_loader->HasData()) {
        vm.SetEcoHeaderRight(QStringLiteral("LOADING\u2026"));
        vm.SetEcoFailed(false);
        vm.SetEcoStatus(QStringLiteral("Loading the calendar\u2026"));
    }
    // The local copy keeps the loader alive across the suspension even if this feed is destroyed
    // meanwhile.
    const std::shared_ptr<CalendarLoader> loader = _loader;
    const CalendarLoadState state = co_await loader->LoadAsync(ct);
    if (life.expired() || !_s.IsLive.load() || ct.stop_requested())
        co_return;
    // With failures counted but a state other than Failed, only the status line changes here;
    // header and countdown stay as they were.
    if (_loader->Failures() > 0) {
        vm.SetEcoStatus(_loader->StatusLine([](const QString& error) { return api::Friendly(error); }));
        vm.SetEcoFailed(true);
        if (state == CalendarLoadState::Failed) {
            vm.SetEcoHeaderRight(QStringLiteral("UNAVAILABLE"));
            vm.SetEcoNext(QString());
        }
        _error = true;
        ScheduleRetry(_loader->Failures());
        co_return;
    }
    _retry.Cancel();
    _retryDueMs = 0;
    _calendar = _loader->EventList();
    _okAt = _loader->OkAt();
    _error = false;
    vm.SetEcoFailed(false);
    RenderCalendar();
}

void CalendarFeed::ShowLastKnown(const QList<api::CalendarEvent>& events, const QDateTime& savedAt) {
    _calendar = events;
    _okAt = savedAt;
    // Cleared before rendering, since RenderCalendar returns ahead of the header and status texts
    // while an error stands.
    _error = false;
    _s.Vm->SetEcoFailed(false);
    RenderCalendar();
}

void CalendarFeed::ForgetLastKnown() {
    _calendar.clear();
    _okAt.reset();
}

// One retry is pending at most, so the old timer goes first. The count starts at 1 and RetryDelay
// at 0: the first failure takes RetryDelay(0), the third RetryDelay(2).
void CalendarFeed::ScheduleRetry(int failures) {
    _retry.Cancel();
    const qint64 delayMs = std::chrono::duration_cast<std::chrono::milliseconds>(CalendarView::RetryDelay(failures - 1)).count();
    _retryDueMs = _s.Ui->Time().MonotonicMs() + delayMs;
    const std::weak_ptr<int> life = _life;
    _retry = _s.Ui->Schedule(delayMs, [this, life] {
        if (life.expired())
            return;
        _retryDueMs = 0;
        RefreshCalendarAsync();
    });
}

// Cancelling first keeps the pending timer from starting another load behind this one.
QCoro::Task<void> CalendarFeed::RetryCalendar() {
    _retry.Cancel();
    _retryDueMs = 0;
    return RefreshCalendarAsync();
}

void CalendarFeed::SetCalendarFilter(const QStringList& countries, const QString& impact) {
    QStringList codes;
    QSet<QString> seen;
    // For example " us", "US", "" and "de" are stored as US, DE: the first occurrence sets the
    // order.
    for (const QString& c : countries) {
        const QString code = c.trimmed().toUpper();
        if (code.isEmpty() || seen.contains(code))
            continue;
        seen.insert(code);
        codes.append(code);
    }
    _s.Settings.EcoCountries = codes;
    _s.Settings.EcoMinImpact = impact;
    _s.Settings.Save();
    RenderCalendar();
}

void CalendarFeed::RenderCalendar() {
    MainViewModel& vm = *_s.Vm;
    const QDateTime now = _s.Ui->Time().UtcNow();
    const CalendarView::Built built = CalendarView::Build(_calendar, now, Filter());
    // Rows the trader opened stay open across renders.
    QSet<QString> expanded;
    // The row objects are replaced below, so open rows are remembered by time and event text; two
    // rows alike in both open together.
    ObjectList<EcoRow>& rows = vm.LiveEcoRows();
    for (int i = 0; i < rows.Count(); ++i)
        if (rows.Raw(i)->IsExpanded())
            expanded.insert(rows.Raw(i)->Time() + u'|' + rows.Raw(i)->Event());
    rows.Clear();
    for (const trading::CalendarRow& r : built.Rows) {
        auto row = std::make_shared<EcoRow>(r.Time, r.Event, r.Impact, r.Detail, r.Country, r.Values, r.State, r.At);
        row->SetIsExpanded(expanded.contains(r.Time + u'|' + r.Event));
        rows.Append(row);
    }
    UpdateCalendarCountdown(now);
    if (_error)
        return;
    vm.SetEcoHeaderRight(CalendarView::Header(int(built.Rows.size()), built.Total, built.High));
    vm.SetEcoStatus(!built.Rows.isEmpty()      ? QString()
                    : !_calendar.isEmpty() ? QStringLiteral("no events match the filter")
                                           : QStringLiteral("no calendar events in the next days"));
}

void CalendarFeed::UpdateCalendarCountdown(const QDateTime& nowUtc) {
    MainViewModel& vm = *_s.Vm;
    const QString text = _calendar.isEmpty() ? QString() : CalendarView::Countdown(_calendar, nowUtc, Filter());
    // This runs on clock seconds, so the text is set only when it differs.
    if (text != vm.EcoNext())
        vm.SetEcoNext(text);
    const ObjectList<EcoRow>& rows = vm.LiveEcoRows();
    for (int i = 0; i < rows.Count(); ++i)
        if (rows.Raw(i)->IsNext() && rows.Raw(i)->At() <= nowUtc) {
            // The next event has come: it turns past and the following one becomes next.
            RenderCalendar();
            // RenderCalendar has replaced the rows this loop walks and updated the countdown
            // itself, so the loop must not go on.
            return;
        }
}

void CalendarFeed::OnClockSecond(const QDateTime& nowUtc) {
    if (_calendar.isEmpty())
        return;
    if (nowUtc.time().second() == 5)
        RenderCalendar();
    else
        UpdateCalendarCountdown(nowUtc);
}

}  // namespace ondel::app
