#pragma once

#include "shared/async/Clock.h"
#include "shared/api/ApiClient.h"
#include "shared/api/StreamState.h"
#include "shared/settings/TerminalSettings.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace ondel::charting {
class ChartAccountScope;
}

namespace ondel::app {

class MainViewModel;
struct ServiceState;
class SessionFlow;
class TickPipeline;
class FeedState;
class PollsAndConfig;
class TradingJournal;
class OrderSend;
class PositionCloses;
class OrderChanges;
class TradingEvents;
class Books;
class SmartRulesEngine;
class ChartFeed;
class MarketSide;
class PriceAlerts;
class AccountSwitch;
class WindowClock;
class ShellCapture;
class ServicePerfSource;

enum class SignInKind {
    Success = 0,
    TwoFactorRequired = 1,
    WrongCredentials = 2,
    Unreachable = 3,
    Failed = 4,
    ChallengeExpired = 5,
    WrongServer = 6,
    AccountInactive = 7,
};

struct SignInResult {
    SignInKind Kind = SignInKind::Failed;
    QString Message;       // for the user; on success e.g. "signed in as 1001"
    QString PendingToken;  // the two-factor challenge token when Kind is TwoFactorRequired
    QString ActualKind;    // "LIVE" or "DEMO" when Kind is WrongServer

    bool operator==(const SignInResult&) const = default;
};

// What a window or a test may choose; everything unset takes the production default.
struct MarketDataServiceOptions {
    async::Dispatcher* Ui = nullptr;                        // the Qt event loop when none
    std::optional<settings::TerminalSettings> Settings;     // TerminalSettings::Load() when none
    api::ApiClient::Options Api;
    charting::ChartAccountScope* ChartScope = nullptr;      // the terminal's scope when none
};

// The terminal's per-window service: one per main window, created with its view model. A facade over one
// object per concern; the concerns share the window's state (ServiceState) rather than each other.
class MarketDataService : public QObject {
    Q_OBJECT
public:
    using Options = MarketDataServiceOptions;
    static constexpr qint64 ConnectChimeMinGapMs = 30000;

    explicit MarketDataService(MainViewModel& vm, Options options = {}, QObject* parent = nullptr);
    ~MarketDataService() override;

    ServiceState& State() { return *_state; }
    const ServiceState& State() const { return *_state; }
    MainViewModel& Vm();

    SessionFlow& Session() { return *_session; }
    AccountSwitch& Switch() { return *_switch; }
    TickPipeline& Ticks() { return *_ticks; }
    FeedState& Feed() { return *_feed; }
    PollsAndConfig& Config() { return *_config; }
    TradingJournal& Journal() { return *_journal; }
    OrderSend& Send() { return *_send; }
    PositionCloses& Closes() { return *_closes; }
    OrderChanges& Changes() { return *_changes; }
    TradingEvents& TradeEvents() { return *_tradeEvents; }
    Books& Book() { return *_books; }
    SmartRulesEngine& Rules() { return *_rules; }
    ChartFeed& Charts() { return *_charts; }
    MarketSide& Market() { return *_market; }
    PriceAlerts& Alerts() { return *_alerts; }
    WindowClock& Clock() { return *_clock; }
    ShellCapture& Shell() { return *_shell; }

    bool IsLive() const;
    // The window came back from being minimised or away: pending ticks at once, the stream must show traffic.
    void OnWindowBack();
    // Sets the live flag and tells the window when it changed.
    void SetLive(bool live);
    // Stops timers, polls and both streams and cancels the server client's requests. Idempotent.
    void Dispose();
    // Back to the signed-out state without any server call.
    void ResetLocal(bool releaseChartScope);
    // Empties the account's lists and the dock's tables (not the log).
    // Drops what belongs to the signed-in account and keeps the market: before another account goes live here.
    void ResetAccountScope();
    void ClearAccountCollections();
    // Switches the chart files to the account (none of either: no account) and rebinds the main chart's drawings.
    void UseChartAccount(const QString& host, const QString& account);
    void SoundSessionOn();
    // Only the owner of the sound session may switch it off.
    void SoundSessionOff();
    bool OwnsSoundSession() const;
    // Milliseconds since the sign-in started; -1 when none did.
    double SinceSignIn() const;
    bool ClockRunning() const { return _clockTimer.isActive(); }

signals:
    void SessionLost(const QString& text);
    void IsLiveChanged(bool live);
    void UpdateRequiredNeeded(const QString& details);
    void LoginAccepted();
    void FreshSymbolsApplied();
    void ChartAccountChanged();
    // Raised at the end of every repricing.
    void RatesChanged();
    // The signed-in account's snapshot or balance was replaced.
    void AccountChanged();
    // A tick was applied: the prices where a buy (sell) and a sell (buy) position of the symbol close now.
    void PositionTick(const QString& symbol, double sell, double buy);
    // A line for the chart panel's action line, as a success or a failure.
    void Notice(const QString& text, bool ok);
    // The broker's name, once its branding answered: the window's title.
    void BrandResolved(const QString& title);

private:
    void WireStreams();
    void PlayConnectChime();
    void OnEventsState(api::StreamState state);

    std::unique_ptr<ServiceState> _state;
    std::unique_ptr<SessionFlow> _session;
    std::unique_ptr<AccountSwitch> _switch;
    std::unique_ptr<TickPipeline> _ticks;
    std::unique_ptr<FeedState> _feed;
    std::unique_ptr<PollsAndConfig> _config;
    std::unique_ptr<TradingJournal> _journal;
    std::unique_ptr<OrderSend> _send;
    std::unique_ptr<PositionCloses> _closes;
    std::unique_ptr<OrderChanges> _changes;
    std::unique_ptr<TradingEvents> _tradeEvents;
    std::unique_ptr<Books> _books;
    std::unique_ptr<SmartRulesEngine> _rules;
    std::unique_ptr<ChartFeed> _charts;
    std::unique_ptr<MarketSide> _market;
    std::unique_ptr<PriceAlerts> _alerts;
    std::unique_ptr<WindowClock> _clock;
    std::unique_ptr<ShellCapture> _shell;
    std::unique_ptr<ServicePerfSource> _perf;
    QTimer _clockTimer;
    bool _disposed = false;
};

}  // namespace ondel::app
