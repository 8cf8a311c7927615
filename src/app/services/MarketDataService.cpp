#include "app/services/MarketDataService.h"
#include "app/app/PerfMonitor.h"

#include "app/services/Books.h"
#include "app/services/ChartFeed.h"
#include "shared/charting/ChartCanvasOptions.h"
#include "shared/io/Json.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/services/FeedState.h"
#include "app/services/MarketSide.h"
#include "app/services/OrderChanges.h"
#include "app/services/OrderSend.h"
#include "app/services/AccountSwitch.h"
#include "app/services/PollsAndConfig.h"
#include "app/services/PositionCloses.h"
#include "app/services/PriceAlerts.h"
#include "app/services/ServiceState.h"
#include "app/services/ShellCapture.h"
#include "app/services/WindowClock.h"
#include "shared/async/WallBeat.h"
#include "app/services/SessionFlow.h"
#include "app/services/SmartRulesEngine.h"
#include "app/services/StatusProbes.h"
#include "app/services/TickPipeline.h"
#include "app/services/TradingEvents.h"
#include "app/services/TradingJournal.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/ChartControl.h"
#include "shared/charting/SoundRules.h"
#include "shared/api/StreamLogFile.h"
#include "shared/client/UpdateRequired.h"
#include "shared/audio/SoundService.h"
#include "shared/core/DisplayTime.h"

#include <QPointer>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace ondel::app {

namespace {

// The service that owns the sound session, if any: one per process, so that a window being replaced
// cannot switch off the sounds of its successor. UI thread only.
MarketDataService* soundOwner = nullptr;
// The newest window's service: its chart settings decide which sounds play while no session owns them.
MarketDataService* gateOwner = nullptr;

qint64 SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// What the performance probes read of this service once a second.
class ServicePerfSource final : public PerfSource {
public:
    explicit ServicePerfSource(const ServiceState& s) : _s(s) {}
    std::pair<qint64, qint64> TickCounters() const override { return {_s.TicksIn.load(), _s.TicksApplied.load()}; }
    qint64 PanelRecomputes() const override { return _s.PanelRecomputes; }
    int PendingTickCount() const override { return _s.Ticks.PendingCount(); }
    qint64 TickRepaints() const override { return charting::ChartControl::AllTickRepaints.load(std::memory_order_relaxed); }

private:
    const ServiceState& _s;
};

MarketDataService::MarketDataService(MainViewModel& vm, Options options, QObject* parent)
    : QObject(parent), _state(std::make_unique<ServiceState>()) {
    ServiceState& s = *_state;
    s.Vm = &vm;
    s.Ui = options.Ui ? options.Ui : &async::QtDispatcher::Instance();
    s.HiResNowNs = SteadyNowNs;
    // Once the server asked for a newer version, changes are refused locally; reads and signing out still go out.
    if (!options.Api.UpdateGate) {
        options.Api.UpdateGate = [](const QString& method, const QString& path) -> std::optional<api::GateRefusal> {
            const client::UpdateGate::Refusal refusal = client::UpdateGate::Refuse(method, path);
            if (!refusal.Refused)
                return std::nullopt;
            return api::GateRefusal{refusal.Error, refusal.Body, refusal.Status};
        };
    }
    s.ApiOptions = options.Api;
    s.Api = std::make_unique<api::ApiClient>(std::move(options.Api));
    s.Polls = std::make_unique<api::PollScheduler>();
    s.Settings = options.Settings ? std::move(*options.Settings) : settings::TerminalSettings::Load();
    // The canvas is written with all its members; members this terminal does not know stay as they were read.
    s.Settings.Canvas = io::ParseJson(charting::ChartCanvasOptions::FromJson(s.Settings.Canvas).ToJsonKeeping(s.Settings.Canvas));
    // The launch switch or the saved diagnostics setting starts the performance log; its probes read this service.
    _perf = std::make_unique<ServicePerfSource>(s);
    PerfMonitor::Configure(s.Settings);
    PerfMonitor::Attach(*_perf);

    _session = std::make_unique<SessionFlow>(s, *this);
    _switch = std::make_unique<AccountSwitch>(s, *this);
    _ticks = std::make_unique<TickPipeline>(s, *this);
    _feed = std::make_unique<FeedState>(s, *this);
    _config = std::make_unique<PollsAndConfig>(s, *this);
    _journal = std::make_unique<TradingJournal>(s, *this);
    _send = std::make_unique<OrderSend>(s, *this);
    _closes = std::make_unique<PositionCloses>(s, *this);
    _changes = std::make_unique<OrderChanges>(s, *this);
    _tradeEvents = std::make_unique<TradingEvents>(s, *this);
    _books = std::make_unique<Books>(s, *this);
    _rules = std::make_unique<SmartRulesEngine>(s, *this);
    s.ChartScope = options.ChartScope ? options.ChartScope : &charting::ChartAccountScope::Terminal();
    _charts = std::make_unique<ChartFeed>(s, *this);
    _market = std::make_unique<MarketSide>(s, *this);
    _alerts = std::make_unique<PriceAlerts>(s, *this);
    _clock = std::make_unique<WindowClock>(s, *this);
    _shell = std::make_unique<ShellCapture>(s, *this);
    // The chart panel's crosshair-sync switch is a setting: it starts from it and is kept in it.
    if (ChartPanelViewModel* panel = vm.ChartPanel()) {
        panel->SetCrosshairSync(s.Settings.CrosshairSync);
        connect(panel, &ChartPanelViewModel::CrosshairSyncChanged, this, [this, panel] {
            settings::TerminalSettings& kept = _state->Settings;
            if (panel->CrosshairSync() != kept.CrosshairSync) {
                kept.CrosshairSync = panel->CrosshairSync();
                kept.Save();
            }
        });
    }
    // The charts follow the books: positions and orders as overlays, closed trades as markers.
    connect(_books.get(), &Books::PositionsChanged, _charts.get(), [this] { _charts->BindPositions(); });
    connect(_books.get(), &Books::OrdersChanged, _charts.get(), [this] {
        for (ChartFeed::ChartSlot* slot : _charts->AllSlots())
            _charts->PushPendingOverlay(slot);
    });
    // A triggered alert's marker reaches every chart.
    connect(_alerts.get(), &PriceAlerts::AlertMarkersChanged, _charts.get(),
            [this] { _charts->SetAlertMarkers(_alerts->AlertMarkers()); });
    connect(_books.get(), &Books::HistoryChanged, _charts.get(), [this] {
        QPointer<MarketDataService> self(this);
        _state->Ui->Post([self] {
            if (self && !self->_disposed)
                self->Charts().PushTradeHistoryAll();
        });
    });

    s.Stream = std::make_unique<api::PriceStreamClient>(s.Api.get());

    // The display zone is the settings' one; a change of it redraws every time display at once.
    core::DisplayTime::SetMode(s.Settings.TimeZone);
    s.Vm->SetSessionsHeader(WindowClock::SessionsHeaderText(s.Ui->Time().UtcNow()));
    connect(core::DisplayTime::Instance(), &core::DisplayTime::Changed, this, [this] {
        QPointer<MarketDataService> self(this);
        _state->Ui->Post([self] {
            if (self && !self->_disposed)
                self->Clock().RefreshTimeDisplays();
        });
    });

    // The clock ticks on the wall clock's second, a little after it: its texts turn with the second they show, in
    // the frame a text box's caret blinks in (both on the wall clock's beats), rather than in one of their own.
    _clockTimer.setTimerType(Qt::PreciseTimer);
    _clockTimer.setSingleShot(true);
    const auto armClock = [this] {
        _clockTimer.start(int(async::MsToNextWallBeat(QDateTime::currentMSecsSinceEpoch(), 1000)));
    };
    connect(&_clockTimer, &QTimer::timeout, this, [this, armClock] {
        armClock();
        _clock->TickClock();
    });
    armClock();

    // The tick intake is built for the stream's own thread.
    s.Stream->SetTickSink(
        [this](api::PriceTickEvent&& t, api::TickBuffer::Place& place) { _ticks->EnqueueTick(std::move(t), place); });

    _charts->SetStreamLog([this](const QString& line) { _feed->StreamLog(line); });

    // Sounds play only as the chart settings' switches allow; what the sound service logs goes to the stream log.
    gateOwner = this;
    audio::SoundService::Instance().SetGate([](audio::Sound sound) {
        const MarketDataService* m = soundOwner ? soundOwner : gateOwner;
        return !m || charting::SoundRules::Allowed(sound, m->_charts->Visual());
    });
    audio::SoundService::Instance().SetLog([log = std::weak_ptr<api::StreamLogFile>(_feed->StreamLogFile())](const QString& line) {
        if (const auto held = log.lock())
            held->Append(line);
    });

    // The ticket's live gates are the ones an order send checks, and what it refuses is journalled.
    OrderTicketViewModel& ticket = *s.Vm->Ticket();
    // The ticket may outlive this service.
    // Amounts in the ticket are in the account currency: without a known rate it sizes nothing rather than guess 1.
    ticket.RateSource = [self = QPointer<MarketDataService>(this)](const QString& symbol) -> std::optional<double> {
        if (!self || self->_disposed)
            return std::nullopt;
        return self->_ticks->RateFor(symbol);
    };
    ticket.OpenGate = [self = QPointer<MarketDataService>(this)](const QString& symbol, bool isBuy, double lots, double price) {
        return self && !self->_disposed ? self->_send->OpenGateFor(symbol, isBuy, lots, price) : QString();
    };
    ticket.MarginPreview = [self = QPointer<MarketDataService>(this)](const QString& symbol, bool isBuy, double lots,
                                                                      double price) -> std::optional<trading::PreTradeGate::Result> {
        if (!self || self->_disposed)
            return std::nullopt;
        return self->_send->MarginGateFor(symbol, isBuy, lots, price);
    };
    connect(&ticket, &OrderTicketViewModel::OrderRefused, this,
            [this](const QString& side, double lots, const QString& symbol, const QString& message) {
                _tradeEvents->LogRefusedOrder(side, lots, symbol, message);
                _send->SettleAfterRefusedPress(side, symbol);
            });

    s.Events = std::make_unique<api::TradingEventStreamClient>(s.Api.get());

    // A 401 or 426 may come from any thread; the session decides there and posts the rest.
    connect(s.Api.get(), &api::ApiClient::RequestFailed, this,
            [this](const api::ApiFailure& failure) { _session->OnApiFailure(failure); }, Qt::DirectConnection);
    WireStreams();
}

void MarketDataService::WireStreams() {
    ServiceState& s = *_state;
    QPointer<MarketDataService> self(this);
    auto post = [self, ui = s.Ui](std::function<void(MarketDataService&)> action) {
        ui->Post([self, action = std::move(action)] {
            if (self && !self->_disposed)
                action(*self);
        });
    };
    connect(s.Stream.get(), &api::PriceStreamClient::VisibleStateChanged, this,
            [post](api::StreamState state) { post([state](MarketDataService& m) { m.Feed().OnVisibleState(state); }); },
            Qt::DirectConnection);
    connect(s.Stream.get(), &api::PriceStreamClient::Dropped, this,
            [post](const QString& reason) { post([reason](MarketDataService& m) { m.Feed().OnDropped(reason); }); },
            Qt::DirectConnection);
    connect(s.Stream.get(), &api::PriceStreamClient::ReconnectScheduled, this,
            [post](int attempt, int delayMs, const QString& reason, qint64 livedMs) {
                post([=](MarketDataService& m) { m.Feed().OnReconnectScheduled(attempt, delayMs, reason, livedMs); });
            },
            Qt::DirectConnection);
    connect(s.Stream.get(), &api::PriceStreamClient::Restored, this,
            [post](qint64 outageMs, bool shown) { post([=](MarketDataService& m) { m.Feed().OnRestored(outageMs, shown); }); },
            Qt::DirectConnection);
    // Every (re)connect of the price stream brings the charts' newest candles in line with the server's.
    connect(s.Stream.get(), &api::PriceStreamClient::StateChanged, this,
            [post](api::StreamState state) {
                if (state == api::StreamState::Connected)
                    post([](MarketDataService& m) { m.Charts().ReconcileAfterReconnect(); });
            },
            Qt::DirectConnection);
    connect(s.Stream.get(), &api::PriceStreamClient::Live, this,
            [post] { post([](MarketDataService& m) { m.PlayConnectChime(); }); }, Qt::DirectConnection);
    connect(s.Events.get(), &api::TradingEventStreamClient::StateChanged, this,
            [post](api::StreamState state) { post([state](MarketDataService& m) { m.OnEventsState(state); }); },
            Qt::DirectConnection);
    // Events are handled one at a time, in arrival order, on the UI thread.
    connect(s.Events.get(), &api::TradingEventStreamClient::EventReceived, this,
            [post, scope = &s.AccountScope](const api::TradingEvent& e) {
                post([e, at = scope->load()](MarketDataService& m) {
                    if (m.State().AccountScope.load() == at)
                        m.TradeEvents().OnTradingEvent(e);
                });
            },
            Qt::DirectConnection);
}

void MarketDataService::PlayConnectChime() {
    ServiceState& s = *_state;
    const qint64 now = s.Ui->Time().MonotonicMs();
    if (!s.ShellActive || now - s.LastConnectChimeMs < ConnectChimeMinGapMs)
        return;
    s.LastConnectChimeMs = now;
    ++s.ConnectChimes;
    audio::SoundService::Instance().Play(audio::Sound::Connected);
}

void MarketDataService::OnEventsState(api::StreamState state) {
    ServiceState& s = *_state;
    const bool connected = state == api::StreamState::Connected;
    DockViewModel& dock = *s.Vm->Dock();
    dock.SetEventsConnected(connected);
    s.Polls->StreamConnected = connected;
    switch (state) {
    case api::StreamState::Connecting: dock.SetEventsState(QStringLiteral("STREAM CONNECTING")); break;
    case api::StreamState::Connected: dock.SetEventsState(QString()); break;
    case api::StreamState::Reconnecting: dock.SetEventsState(QStringLiteral("STREAM RECONNECTING")); break;
    default: dock.SetEventsState(QStringLiteral("STREAM OFFLINE")); break;
    }
    static const char* names[] = {"stopped", "connecting", "connected", "reconnecting"};
    _journal->Add(QStringLiteral("local"), connected ? QStringLiteral("Account updates connected")
                                                     : QStringLiteral("Account updates ") +
                                                           QString::fromLatin1(names[std::clamp(int(state), 0, 3)]));
    if (connected) {
        // Back after having been connected: what was missed meanwhile is fetched again.
        if (s.EventsEverConnected && s.IsLive.load())
            _config->OnEventsReconnected();
        s.EventsEverConnected = true;
    }
}

MarketDataService::~MarketDataService() {
    Dispose();
    PerfMonitor::Release(*_perf, _state->Settings);
    // A sign-in that ended after the dispose may have taken the sound session: the gate must not keep this.
    SoundSessionOff();
    if (gateOwner == this)
        gateOwner = nullptr;
    // Requests cancelled by the client's destruction must not reach concerns that are already gone.
    disconnect(_state->Api.get(), nullptr, this, nullptr);
    disconnect(_state->Stream.get(), nullptr, this, nullptr);
    disconnect(_state->Events.get(), nullptr, this, nullptr);
    // The tick intake runs on the stream's thread until the client is gone: join both stream threads while the
    // concerns live.
    _state->Events.reset();
    _state->Stream.reset();
    // The concerns go before the state they refer to.
    _shell.reset();
    _clock.reset();
    _alerts.reset();
    _market.reset();
    _charts.reset();
    _rules.reset();
    _books.reset();
    _tradeEvents.reset();
    _changes.reset();
    _closes.reset();
    _send.reset();
    _journal.reset();
    _config.reset();
    _feed.reset();
    _ticks.reset();
    _switch.reset();
    _session.reset();
    _state->SwitchProbe.reset();
    _state->Api.reset();
}

MainViewModel& MarketDataService::Vm() { return *_state->Vm; }

void MarketDataService::OnWindowBack() {
    if (!IsLive())
        return;
    _ticks->FlushTicks();
    _state->Stream->Nudge(1000);
    // The window may have been throttled while away: the clock, the header and every chart catch up at once.
    _clock->TickClock();
    _charts->RefreshChartHeader();
    _ticks->RefreshTicket();
    _books->RecomputeAccountPanel();
    for (ChartFeed::ChartSlot* slot : _charts->AllSlots())
        if (slot->Series && slot->Chart)
            slot->Chart->MarkDirty();
}

void MarketDataService::SetLive(bool live) {
    if (_state->IsLive.exchange(live) == live)
        return;
    // Ticks come only while signed in: signed out, the 16 ms flush would wake the UI thread for nothing.
    if (live && !_disposed)
        _ticks->StartFlush();
    else if (!live)
        _ticks->StopFlush();
    emit IsLiveChanged(live);
}

bool MarketDataService::IsLive() const { return _state->IsLive.load(); }

void MarketDataService::Dispose() {
    if (_disposed)
        return;
    _disposed = true;
    _clockTimer.stop();
    _ticks->StopFlush();
    _config->StopPolls();
    _config->ClearConfigQueue();
    _state->Events->Stop();
    _state->Stream->Stop();
    if (soundOwner == this)
        SoundSessionOff();
}

void MarketDataService::ResetLocal(bool releaseChartScope) {
    // The order of the steps matters.
    ServiceState& s = *_state;
    ++s.GoLiveGen;
    s.SignInStartedTs = 0;
    s.SymbolsRetry.Cancel();
    if (s.Stream->IsRunning())
        _feed->StreamLog(QStringLiteral("stream stopped (sign-out)"));
    SoundSessionOff();
    s.Stream->Stop();
    s.Events->Stop();
    _config->ClearConfigQueue();
    _config->StopPolls();
    _charts->ChartSync().Reset();
    _charts->CancelPending();
    SetLive(false);
    ClearAccountCollections();
    _send->ForgetHolds();
    _tradeEvents->ApplyTradingState(trading::TradingState::Open);
    s.Fx.ClearLive();
    s.Vm->SetConnectionState(QStringLiteral("SIGNED OUT"));
    s.Vm->SetIsStreamConnected(false);
    if (releaseChartScope)
        UseChartAccount({}, {});
}

void MarketDataService::UseChartAccount(const QString& host, const QString& account) {
    _charts->UseChartAccount(host, account);
    emit ChartAccountChanged();
}

void MarketDataService::ResetAccountScope() {
    // Streams, polls, quotes, symbols and charts stay; everything of the account goes, in this order.
    ServiceState& s = *_state;
    _config->ClearConfigQueue();
    _charts->ChartSync().Reset();
    _charts->CancelPending();
    ClearAccountCollections();
    s.KnownPendingIds.clear();
    s.PendingRejectReported.clear();
    s.DealerQueued.clear();
    _books->ResetHistory();
    s.CloseReasons.clear();
    s.CloseRows.clear();
    s.BulkClosed.clear();
    _alerts->ResetAccount();
    _journal->ResetAccount();
    _send->ForgetHolds();
    s.EventsEverConnected = false;
    s.Account.reset();
    s.LastSummary.reset();
    _market->Probes().ForgetAvatar();
    // Neutral trading state, quietly: the next account's own state follows with its snapshot.
    s.Vm->Ticket()->SetTradingState(trading::TradingState::Open);
    _charts->BindPositions();
    _books->BindDockPositions();
}

void MarketDataService::ClearAccountCollections() {
    ServiceState& s = *_state;
    // Answers still on their way for the books being emptied are outdated.
    s.Positions = {};
    s.Orders = {};
    s.PositionsApplied = s.PositionsSeq + 1;
    s.OrdersApplied = s.OrdersSeq + 1;
    s.AllOrdersApplied = s.AllOrdersSeq + 1;
    s.BalanceApplied = s.BalanceSeq + 1;
    s.AccountApplied = s.AccountSeq + 1;
    // Trading events of the account queued before now are not applied to what comes next.
    s.AccountScope.fetch_add(1);
    s.Ticks.ClearPending();
    _feed->ResetFeedStale();
    DockViewModel& dock = *s.Vm->Dock();
    for (ObjectListModel* list : {dock.PositionsModel(), dock.GroupsModel(), dock.PendingModel(),
                                  dock.AllOrdersModel(), dock.HistoryModel(), dock.HistoryLinesModel(),
                                  dock.BalanceModel()})
        list->Clear();
}

void MarketDataService::SoundSessionOn() {
    // A window closed while it was signing in plays nothing more.
    if (_disposed)
        return;
    soundOwner = this;
    _state->ConnectionSound.Reset();
    audio::SoundService::Instance().SessionActive = true;
}

void MarketDataService::SoundSessionOff() {
    if (soundOwner != this)
        return;
    soundOwner = nullptr;
    audio::SoundService::Instance().SessionActive = false;
}

bool MarketDataService::OwnsSoundSession() const { return soundOwner == this; }

double MarketDataService::SinceSignIn() const {
    const qint64 started = _state->SignInStartedTs;
    if (started == 0)
        return -1;
    return double(_state->HiResNowNs() - started) / 1e6;
}

}  // namespace ondel::app
