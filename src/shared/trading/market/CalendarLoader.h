#pragma once
#include "shared/api/ApiResult.h"
#include "shared/api/records/CalendarEvent.h"
#include "shared/trading/market/CalendarView.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

namespace ondel::trading {

// Loads the calendar through a caller-supplied fetch with a time-out, keeps the last good list when a
// later load fails, and tells the state of the data.
class CalendarLoader : public QObject {
    Q_OBJECT
public:
    using Events = QList<api::CalendarEvent>;
    using Fetch = std::function<QCoro::Task<api::ApiResult<Events>>(std::stop_token)>;

    static constexpr std::chrono::milliseconds DefaultTimeout{25'000};

    explicit CalendarLoader(Fetch fetch, std::optional<std::chrono::milliseconds> timeout = std::nullopt,
                            QObject* parent = nullptr);

    QCoro::Task<CalendarLoadState> LoadAsync(std::stop_token signedOut);
    QString StatusLine(const std::function<QString(const QString&)>& word = {}) const;

    CalendarLoadState State() const { return _state; }
    const Events& EventList() const { return _events; }
    std::optional<QDateTime> OkAt() const { return _okAt; }
    const QString& Error() const { return _error; }
    int Failures() const { return _failures; }
    bool HasData() const { return _okAt.has_value(); }
    bool IsStale() const { return HasData() && !_error.isEmpty(); }

private:
    Fetch _fetch;
    std::chrono::milliseconds _timeout;
    CalendarLoadState _state = CalendarLoadState::Loading;
    Events _events;
    std::optional<QDateTime> _okAt;
    QString _error;
    int _failures = 0;
};

// Carries one fetch's outcome to the load that waits for it; outlives an abandoned load.
class CalendarFetchRace : public QObject {
    Q_OBJECT
public:
    bool Done = false;
    std::optional<api::ApiResult<CalendarLoader::Events>> Result;
    QString Exception;
signals:
    void Settled();
};

}  // namespace ondel::trading
