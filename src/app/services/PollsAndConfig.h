#pragma once

#include "app/services/ServiceConcern.h"

#include "shared/api/PollScheduler.h"
#include "shared/api/TradingEvent.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

namespace ondel::app {

class OrderTicketViewModel;

// The books a trading occurrence can make out of date.
struct Refetch {
    enum : int {
        None = 0,
        Positions = 1,
        Orders = 2,
        Account = 4,
        History = 8,
        Transactions = 16,
        AllOrders = 32,
        Audit = 64,
        HistoryCloses = 128,
    };
    static constexpr int FillTabs = AllOrders;                   // what a fill makes stale
    static constexpr int CloseTabs = Transactions | AllOrders;   // what a close makes stale
};

// The clock, the named polls, refetch scheduling and server configuration re-reads.
class PollsAndConfig : public ServiceConcern {
public:
    static constexpr qint64 RefetchDebounceMs = 150;
    static constexpr qint64 ConfigDebounceMs = 250;
    static constexpr qint64 ConfigRetryMs = 5000;   // after a re-read that could not read the terms
    static constexpr qint64 HeartbeatMs = 1000;
    static constexpr std::chrono::seconds PositionsPollStreaming{30};
    static constexpr std::chrono::seconds PositionsPollOffline{5};

    PollsAndConfig(ServiceState& state, MarketDataService& service);
    ~PollsAndConfig() override;

    // Once a second, signed in or not (the facade's clock timer).
    void TickClock();

    // -- polls
    // Registers the four polls of a live session and starts the heartbeat; the first runs come a full period later.
    void StartPolls();
    // Leaving the live state: no heartbeat, no polls.
    void StopPolls();
    static void RegisterPolls(api::PollScheduler& polls, std::function<void()> positionsAndOrders,
                              std::function<void()> pricesAndAccount, std::function<void()> calendar,
                              std::function<void()> dayLevels, std::function<bool()> isLive,
                              std::function<bool()> pollingEnabled);
    bool HeartbeatRunning() const;

    // -- configuration changes
    void OnConfigChanged(const api::TradingEvent& event);
    // Adds the scope and restarts the 250 ms gathering.
    void QueueConfigReread(const QString& scope);
    // The reset that ends a signed-in state: the gathering stops and the queued scopes are dropped.
    void ClearConfigQueue();
    QStringList PendingConfigScopes() const;
    QCoro::Task<void> ApplyConfigChangeAsync(std::stop_token ct = {});
    // Copies a listed symbol's terms into a ticket.
    void ApplySymbolTerms(OrderTicketViewModel& ticket, const QString& symbol);
    // Reloads every symbol's terms, then prices and positions; false when the terms could not be read.
    QCoro::Task<bool> RefreshTermsAsync(std::stop_token ct = {});

    // -- refetch scheduling (Refetch flags)
    // Requests within 150 ms share one run that starts each needed fetch once.
    void RequestRefetch(int flags);
    // Requests the part of the tabs on screen now; remembers the rest until its tab is shown.
    void MarkStale(int tabs);
    void OnDockTabChanged();
    static int TabFlag(const QString& tab);
    int StaleTabs() const;
    // The trading stream is connected again after having been connected before.
    void OnEventsReconnected();

private:
    QCoro::Task<void> RunRefetchAsync();
    void StartRefetches(int flags);
    void Heartbeat();
    void ArmConfigReread(qint64 delayMs);
    // Puts the scopes of a failed re-read back, so that the next one lists them again.
    void RequeueScopes(const QStringList& scopes);

    // Gone with this object: a run or re-read that wakes after the window was taken down stops.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
