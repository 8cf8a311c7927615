#pragma once

#include "app/services/ServiceConcern.h"
#include "shared/api/records/CalendarEvent.h"
#include "shared/async/Clock.h"
#include "shared/trading/market/CalendarView.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stop_token>

namespace ondel::trading {
class CalendarLoader;
}

namespace ondel::app {

// The economic calendar: loads through the calendar loader, keeps the last good list when a reload fails,
// retries after 30 s, 120 s and then every 300 s, renders the panel rows and keeps the countdown current.
class CalendarFeed : public ServiceConcern {
public:
    CalendarFeed(ServiceState& state, MarketDataService& service);
    ~CalendarFeed() override;

    QCoro::Task<void> RefreshCalendarAsync(std::stop_token ct = {});
    // The panel's retry: the pending retry is dropped and a load starts at once.
    QCoro::Task<void> RetryCalendar();
    trading::CalendarFilter Filter() const;
    // The distinct countries of the events, offered by the panel's country menu.
    QStringList CalendarCountries() const;
    // Stores the filter (codes upper-cased, once each), saves the settings and renders again; nothing is reloaded.
    void SetCalendarFilter(const QStringList& countries, const QString& impact);
    void RenderCalendar();
    void UpdateCalendarCountdown(const QDateTime& nowUtc);
    // The clock's second: at second 5 the rows are rendered again, at the others the countdown moves.
    void OnClockSecond(const QDateTime& nowUtc);

    const QList<api::CalendarEvent>& Calendar() const { return _calendar; }
    // The signed-out shell: the saved events, as last loaded when they were saved.
    void ShowLastKnown(const QList<api::CalendarEvent>& events, const QDateTime& savedAt);
    // Going live: the saved events go; the live load brings the calendar back.
    void ForgetLastKnown();
    // Monotonic time at which the pending retry runs; 0 when none is pending.
    qint64 RetryDueMs() const { return _retryDueMs; }

private:
    void ScheduleRetry(int failures);

    QList<api::CalendarEvent> _calendar;
    // Shared with a load in flight, which may outlive the window.
    std::shared_ptr<trading::CalendarLoader> _loader;
    async::TimerHandle _retry;
    qint64 _retryDueMs = 0;
    std::optional<QDateTime> _okAt;
    bool _error = false;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
