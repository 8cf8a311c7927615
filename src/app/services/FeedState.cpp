/*
 * Turns the price stream's state and silence into connection texts, stale marks, the disconnect
 * sound and log lines. Stream facts enter through ApplyStreamFacts, which settles the text and
 * passes the result to UpdateFeedStale; that asks the shared Staleness whether anything changed
 * and lets ApplyFeedStale redraw the views. TickArrived takes a shorter way to the same redraw.
 * StaleShown in the shared state holds the label last drawn, which keeps the repeated calls from
 * redrawing without need.
 */
#include "app/services/FeedState.h"

#include "app/services/MarketDataService.h"
#include "app/services/ChartFeed.h"
#include "app/services/ServiceState.h"
#include "app/services/ShellCapture.h"
#include "app/viewmodels/MarketWatchViewModel.h"
#include "app/viewmodels/TapeItemViewModel.h"
#include "app/services/TradingJournal.h"
#include "app/viewmodels/ChartGridCellViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "shared/audio/SoundService.h"
#include "shared/client/LinkMonitor.h"
#include "shared/core/DisplayTime.h"
#include "shared/diagnostics/PerfLog.h"
#include "shared/settings/TerminalSettings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace ondel::app {

using api::StreamState;

// The policy formats its times through DisplayTime, so journal lines follow the display zone
// chosen in the settings.
FeedState::FeedState(ServiceState& state, MarketDataService& service)
    : ServiceConcern(state, service),
      _policy([](const QDateTime& at) { return core::DisplayTime::Format(at, QStringLiteral("HH:mm")); }) {}

FeedState::~FeedState() = default;

// Opened on first use, beside the settings file: settings saved as /data/settings.json put the log
// at /data/terminal-stream.log. The path is settled once; a later change of SavePath does not move
// it.
std::shared_ptr<api::StreamLogFile> FeedState::StreamLogFile() {
    if (!_log) {
        const QString saved = _s.Settings.SavePath.isEmpty() ? settings::TerminalSettings::PathFor() : _s.Settings.SavePath;
        _log = api::StreamLogFile::Shared(QDir(QFileInfo(saved).absolutePath()).filePath(QStringLiteral("terminal-stream.log")));
    }
    return _log;
}

void FeedState::StreamLog(const QString& line) { StreamLogFile()->Append(line); }

// Does not open the log: before the first use the list is simply empty.
QStringList FeedState::RecentStreamLog() const { return _log ? _log->Recent() : QStringList(); }

void FeedState::OnVisibleState(StreamState state) {
    ApplyStreamVisual(state);
    // The policy decides whether the change deserves a journal line; the visuals above are updated
    // either way.
    if (const auto line = _policy.OnVisibleState(state, _s.Ui->Time().UtcNow()))
        _service.Journal().Add(QStringLiteral("local"), *line);
}

void FeedState::OnDropped(const QString& reason) { StreamLog(QStringLiteral("dropped: ") + reason); }

void FeedState::OnReconnectScheduled(int attempt, int delayMs, const QString& reason, qint64 livedMs) {
    StreamLog(QStringLiteral("reconnect #%1 in %2 ms; the last connection lived %3 ms: ").arg(attempt).arg(delayMs).arg(livedMs) +
              reason);
    // The performance log gets the reason's category, while the stream log above keeps its full
    // text.
    diagnostics::PerfLog::Stream(client::StreamBackoff::Category(reason), attempt, delayMs, livedMs);
}

void FeedState::OnRestored(qint64 outageMs, bool visible) {
    StreamLog(QStringLiteral("back after %1 ms (").arg(outageMs) +
              (visible ? QStringLiteral("visible") : QStringLiteral("silent")) + QLatin1Char(')'));
    if (const auto line = api::StreamJournalPolicy::OnRestored(outageMs, visible))
        _service.Journal().Add(QStringLiteral("local"), *line);
}

QString FeedState::DescribeState(StreamState state) const {
    switch (state) {
    case StreamState::Connecting: return QStringLiteral("CONNECTING…");
    case StreamState::Connected:
        return _s.BrokerDisplayName.isEmpty() ? QStringLiteral("CONNECTED") : _s.BrokerDisplayName.toUpper();
    case StreamState::Reconnecting: return QStringLiteral("RECONNECTING…");
    default: return QStringLiteral("OFFLINE");
    }
}

void FeedState::ApplyStreamVisual(StreamState visible) {
    ApplyStreamFacts(visible, _s.Stream->IsRunning(), _s.Stream->State(), _s.Stream->LastRxAgeMs());
}

void FeedState::ApplyStreamFacts(StreamState visible, bool running, StreamState actual, qint64 lastRxAgeMs) {
    const QDateTime now = _s.Ui->Time().UtcNow();
    // Judged by the actual state, not the visible one, so the sound's rule also sees the drops the
    // display hides. Silence of exactly 15000 ms still counts as flowing.
    const bool flowing = actual == StreamState::Connected && lastRxAgeMs <= SilentAfterMs;
    // Outside these conditions the sound's rule is not fed at all, so being signed out or having a
    // lost session is not taken for an outage.
    if (running && _s.IsLive.load() && _s.ShellActive && !_s.SessionIsLost.load()) {
        if (_s.ConnectionSound.Update(flowing, now)) {
            ++_s.DisconnectSounds;
            audio::SoundService::Instance().Play(audio::Sound::Disconnected);
        }
    }
    // The visible state already hides a short drop; a stream that says connected but stays silent is not live.
    StreamState state = visible;
    bool connected = visible == StreamState::Connected;
    // With the visible state at Connected and the last message 16000 ms old, the text becomes
    // RECONNECTING… and the feed counts as not connected, which is also what the staleness check
    // below receives.
    if (connected && lastRxAgeMs > SilentAfterMs) {
        state = StreamState::Reconnecting;
        connected = false;
    }
    MainViewModel& vm = *_s.Vm;
    // A lost session or a required update keeps its own connection text.
    if (!_s.SessionIsLost.load() && !_s.UpdateIsRequired.load())
        vm.SetConnectionState(DescribeState(state));
    vm.SetIsStreamConnected(connected);
    switch (state) {
    case StreamState::Connecting: _s.FeedStateText = QStringLiteral("FEED CONNECTING"); break;
    case StreamState::Connected: _s.FeedStateText = QStringLiteral("FEED LIVE"); break;
    case StreamState::Reconnecting: _s.FeedStateText = QStringLiteral("FEED RECONNECTING"); break;
    default: _s.FeedStateText = QStringLiteral("FEED OFFLINE"); break;
    }
    vm.MarketWatch()->SetFeedLive(connected);
    vm.MarketWatch()->SetFeedState(_s.FeedStateText);
    UpdateFeedStale(connected, running);
}

// While the feed stays stale, the label is compared with the one last drawn, and the views are
// redrawn only when its text has moved on. When the stream is not running, or the session is not
// live or is lost, a stale mark is removed instead.
void FeedState::UpdateFeedStale(bool connected, bool running) {
    if (running && _s.IsLive.load() && !_s.SessionIsLost.load()) {
        const bool changed = _s.Staleness.Update(connected, _s.Ui->Time().UtcNow(), NewestDataAt());
        if (!changed && !_s.Staleness.Stale)
            return;
        if (!changed && _s.StaleShown == _s.Staleness.SinceText())
            return;
        ApplyFeedStale();
    } else if (_s.Staleness.Stale) {
        ResetFeedStale();
    }
}

void FeedState::ResetFeedStale() {
    // Read before the reset, which would wipe it. A label still on show is reason enough to
    // redraw, even if the state was no longer stale.
    const bool was = _s.Staleness.Stale;
    _s.Staleness.Reset();
    if (was || !_s.StaleShown.isEmpty())
        ApplyFeedStale();
}

// A tick is itself proof of a live feed, so this does not wait for the next look at the stream.
// The views are touched only when the state really flips, which keeps the call cheap for the ticks
// that follow.
void FeedState::TickArrived() {
    if (_s.Staleness.Update(true, _s.Ui->Time().UtcNow()))
        ApplyFeedStale();
}

void FeedState::ApplyFeedStale() {
    const bool stale = _s.Staleness.Stale;
    const QString label = _s.Staleness.SinceText();
    // Must be kept in step with what is drawn here, since UpdateFeedStale compares against it to
    // skip needless redraws.
    _s.StaleShown = label;
    MainViewModel& vm = *_s.Vm;
    vm.SetFeedStale(stale);
    vm.SetFeedStaleText(label);
    // Should the start of the outage be unknown, the notice counts from now.
    const QString notice =
        stale ? client::FeedStaleness::TradingPausedText(_s.Staleness.Since.value_or(_s.Ui->Time().UtcNow())) : QString();
    vm.Dock()->SetPricesStaleText(stale ? QStringLiteral("  ·  ") + label : QString());
    vm.Dock()->SetPricesStale(stale);
    vm.AccountPanel()->SetStale(stale, label);
    // The last-known picture before sign-in keeps its own mark.
    if (!_service.Shell().ShowsLastKnown())
        vm.MarketWatch()->SetIsStale(stale);
    for (int i = 0; i < vm.LiveTape().Count(); ++i)
        vm.LiveTape().Raw(i)->SetIsStale(stale);
    // Kept in the shared state as well as in the tickets, and empty while the feed is live.
    _s.StaleNotice = notice;
    // Every ticket shows that trading is paused, and since when.
    const QString ticketLabel = stale ? label : QString();
    const auto apply = [&](OrderTicketViewModel& ticket) {
        ticket.SetStaleLabel(ticketLabel);
        ticket.SetStaleNotice(notice);
    };
    apply(*vm.Ticket());
    // Walks a copy, so a ticket bound or released while the setters run cannot upset the loop. The
    // pointers turn null when their ticket is destroyed, hence the check.
    for (const QPointer<OrderTicketViewModel>& ticket : QList(_s.BoundTickets))
        if (ticket)
            apply(*ticket);
    // Grid cells show their price as live only while the feed is.
    for (ChartFeed::ChartSlot* slot : _service.Charts().AllSlots())
        if (slot->Cell && !slot->Cell->PriceText().isEmpty())
            slot->Cell->SetPriceLive(!stale);
}

// The latest tick time over all symbols, so one quiet symbol does not make the feed look old:
// ticks at 1000 and 4000 give 4000. Before the first tick the time of the seeded data stands in.
std::optional<QDateTime> FeedState::NewestDataAt() const {
    qint64 newest = 0;
    for (auto it = _s.TickAppliedAt.cbegin(); it != _s.TickAppliedAt.cend(); ++it)
        newest = std::max(newest, it.value());
    if (newest > 0)
        return QDateTime::fromMSecsSinceEpoch(newest, Qt::UTC);
    return _s.SeedDataAt;
}

}  // namespace ondel::app
