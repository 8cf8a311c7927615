/*
 * Refreshes the time-dependent parts of the main window and the command bar, reading shared
 * service state and writing texts into the view models. The clock tick sets the clock and session
 * texts in any state, and while an account is live it also drives the ping, shell cache, stream
 * status, calendar and chart checks. A separate path redraws everything that shows a time in the
 * display zone and ends with a tick. The command bar is rebuilt from the account and its last
 * summary, with formatted texts cached between calls. Two small methods save the settings and pass
 * them on.
 */
#include "app/services/WindowClock.h"
#include "app/viewmodels/ChartPanelViewModel.h"

#include "app/services/Books.h"
#include "app/services/CalendarFeed.h"
#include "shared/charting/CandleChartControl.h"
#include "app/services/ChartFeed.h"
#include "app/services/FeedState.h"
#include "app/services/MarketSide.h"
#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/services/ShellCapture.h"
#include "app/services/StatusProbes.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "shared/audio/SoundService.h"
#include "shared/core/DisplayTime.h"
#include "shared/core/NumberFormat.h"
#include "shared/diagnostics/UiOps.h"
#include "shared/trading/account/AccountPanelText.h"
#include "shared/trading/schedule/MarketSchedule.h"
#include "shared/charting/CandleReconcile.h"


namespace ondel::app {

using core::DisplayTime;

// The time goes down to minutes, so repeated ticks within a minute give the same text unless the
// display zone changes.
QString WindowClock::SessionsHeaderText(const QDateTime& nowUtc) {
    return QStringLiteral("SESSIONS \u00B7 ") + DisplayTime::Format(nowUtc, QStringLiteral("HH:mm")) + QLatin1Char(' ') +
           DisplayTime::Abbrev(DisplayTime::Mode(), nowUtc);
}

void WindowClock::TickClock() {
    diagnostics::UiScope scope("TickClock");
    TickClockCore();
}

void WindowClock::TickClockCore() {
    MainViewModel& vm = *_s.Vm;
    // One reading of the clock serves the whole tick, so the texts, the session rows and the
    // checks on the second agree with each other.
    const QDateTime now = _s.Ui->Time().UtcNow();
    const QString mode = DisplayTime::Mode();
    const bool live = _s.IsLive.load();
    const QString clock = DisplayTime::Format(now, QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + DisplayTime::Abbrev(mode, now);
    vm.MarketWatch()->SetClock(clock);
    vm.SetUtcClock(clock);
    // The top bar's time and date are blank while no account is live; the other clocks keep
    // running.
    vm.SetTopTime(live ? clock : QString());
    vm.SetTopDate(live ? DisplayTime::Format(now, QStringLiteral("ddd dd MMM")).toUpper() : QString());
    vm.SetClockTip(DisplayTime::Explain(mode, now));
    vm.SetSessionsHeader(SessionsHeaderText(now));
    const QStringList open = trading::SessionClock::OpenShortNames(now);
    vm.SetSessionsText(open.isEmpty() ? QStringLiteral("NO SESSION") : open.join(QStringLiteral(" \u00B7 ")));
    if (live) {
        StatusProbes& probes = _service.Market().Probes();
        // Pings go out at seconds 0, 5, 10 and so on. While there is no positive result yet, each
        // tick asks again instead of waiting for the next multiple of five.
        if (now.time().second() % 5 == 0 || probes.PingMs() <= 0)
            probes.ProbePingAsync();
        _service.Shell().MaybeSaveShellCache(now);
        // The feed's age is judged once a second too: a silent stream raises no state change of its own.
        _service.Feed().ApplyStreamVisual(_s.Stream->VisibleState());
        _service.Market().EcoCalendar().OnClockSecond(now);
        // Each chart knows whether its market is closed; once a minute a ticking chart is checked against the server.
        ChartFeed& charts = _service.Charts();
        // The check against the server depends on a tick landing in this second, so a chart is
        // considered for it about once a minute.
        const bool reconcileSecond = now.time().second() == 37;
        for (ChartFeed::ChartSlot* slot : charts.AllSlots()) {
            // A slot may exist before its series or chart does; both are used below.
            if (!slot->Series || !slot->Chart)
                continue;
            // Written before the chart is marked, so the closed state is already current when the
            // chart is next drawn.
            slot->Chart->MarketClosed = _service.Ticks().IsMarketClosed(slot->Symbol);
            slot->Chart->MarkTickOnly();
            // A slot that already has a reconcile is left alone, which keeps a slow one from being
            // joined by another a minute later. Series that aren't ticking are skipped as well.
            if (reconcileSecond && !slot->Reconcile &&
                charting::CandleReconcile::IsTicking(slot->Series.get(), now.toMSecsSinceEpoch()))
                charts.ScheduleReconcile(slot, 0, 3);
        }
    } else if (!vm.PingText().isEmpty()) {
        // Runs when the account is no longer live but a ping text is still shown, so that an old
        // value doesn't stay on screen.
        _service.Market().Probes().ClearPing();
    }
    // Outside the live branch, because session rows depend on the time alone.
    PatchSessionRows(now);
}

// Rows are patched in place: an unchanged row causes no view update, and a changed one keeps its item, so that it is
// drawn in the clock's own frame rather than laid out again in a frame after it.
void WindowClock::PatchSessionRows(const QDateTime& nowUtc) {
    ValueList<KeyRow>& rows = _s.Vm->SessionRows();
    const QList<KeyRow> fresh = MainViewModel::SessionRowsAt(nowUtc);
    // Rows are matched by position, not by label. With four rows shown and three fresh ones, rows
    // 0 to 2 are compared and the loop at the end removes row 3.
    for (int i = 0; i < fresh.size(); ++i) {
        if (i >= rows.Count()) {
            rows.Append(fresh[i]);
            continue;
        }
        // This refers to the row inside the list, so it must not be read after the replacement
        // below.
        const KeyRow& shown = rows.At(i);
        if (shown.Label == fresh[i].Label && shown.Value == fresh[i].Value)
            continue;
        rows.Replace(i, fresh[i]);
    }
    while (rows.Count() > fresh.size())
        rows.RemoveAt(rows.Count() - 1);
}

// Meant for a change of the display zone. The underlying times stay as they are; only what is
// derived from them for display is produced again.
void WindowClock::RefreshTimeDisplays() {
    _service.Market().EcoCalendar().RenderCalendar();
    DockViewModel& dock = *_s.Vm->Dock();
    // Day boundaries of the history range follow the zone; open times and order times are drawn again.
    if (_s.HistoryLoaded)
        _service.Book().ApplyHistoryRange(dock.HistoryRange());
    ObjectList<PositionRowViewModel>& positions = dock.Positions();
    for (int i = 0; i < positions.Count(); ++i)
        positions.Raw(i)->NotifyTimes();
    _service.Book().BindDockOrders();
    // Journal lines render their time in the display zone: re-adding them redraws it.
    ValueList<LogRowViewModel>& log = dock.Log();
    // A copy of the list, which has to outlive the Clear that follows.
    const QList<LogRowViewModel> lines = log.Items();
    log.Clear();
    for (const LogRowViewModel& line : lines)
        log.Append(line);
    // The charts' time axes follow the zone.
    for (ChartFeed::ChartSlot* slot : _service.Charts().AllSlots())
        if (slot->Chart)
            slot->Chart->MarkDirty();
    // Brings the clock texts and session rows into the new zone at once instead of at the next
    // tick.
    TickClock();
    _s.Vm->SetSessionsHeader(SessionsHeaderText(_s.Ui->Time().UtcNow()));
}

// Works with what has arrived so far: without an account nothing changes, and without a summary
// just the mode, name and avatar are handled while the equity and margin texts stay as they were.
void WindowClock::RefreshCommandBar() {
    if (!_s.Account)
        return;
    MainViewModel& vm = *_s.Vm;
    const api::AccountInfo& account = *_s.Account;
    // The texts taken from the raw JSON are reused until the account record or the live account
    // changes. The live account is compared too because it can stand in for a missing account
    // number in the name.
    if (!_barTexts || _barTexts->Live != _s.LiveAccount || !(_barTexts->For == account)) {
        const io::JsonElement mode = account.Raw.IsObject() ? account.Raw.Get(u"accountMode") : io::JsonElement();
        // A missing member, or one that isn't a string, reads as empty, so the display name is
        // built without it.
        const auto text = [&account](const char16_t* key) {
            const io::JsonElement e = account.Raw.IsObject() ? account.Raw.Get(key) : io::JsonElement();
            return e.IsString() ? e.String() : QString();
        };
        const QString fallback = account.AccountNumber.isEmpty() ? _s.LiveAccount : account.AccountNumber;
        _barTexts = BarTexts{account, _s.LiveAccount, mode.IsString() ? mode.String() : QString(),
                             trading::AccountDisplayName::Of(text(u"nickname"), text(u"fullName"), fallback).toUpper()};
    }
    vm.SetAccountMode(_barTexts->Mode);
    vm.SetUserName(_barTexts->User);
    _service.Market().Probes().RequestAvatar();
    if (!_s.LastSummary)
        return;
    const QString currency = _service.Ticks().AccountCurrency();
    // The label depends on the currency alone and is rebuilt when that changes, or on the first
    // pass while it is still empty.
    if (_barEquityLabel.isEmpty() || currency != _barCurrency) {
        _barCurrency = currency;
        _barEquityLabel = trading::AccountPanelText::EquityLabel(currency);
    }
    vm.SetEquityText(vm.AccountPanel()->EquityText(_s.LastSummary->Equity));
    vm.SetEquityLabel(_barEquityLabel);
    static const QString levelPattern = QStringLiteral("#,##0");
    // The level shows to the whole percent: one that shows alike keeps its text.
    const trading::AccountSummary& summary = *_s.LastSummary;
    if (!summary.HasMarginLevel) {
        // Clearing the text also forces the next known level to be formatted afresh, whatever the
        // last stored level was.
        _barLevelText.clear();
    } else if (const QString panel = vm.AccountPanel()->LevelPercentText(summary.MarginLevel); !panel.isNull()) {
        // The panel's gauge has just written it.
        _barLevel = summary.MarginLevel;
        // The number is stored together with its text, so that a later call without a panel text
        // compares against what is really shown.
        _barLevelText = panel;
    } else if (_barLevelText.isEmpty() || !trading::AccountPanelText::SameWholePercent(_barLevel, summary.MarginLevel)) {
        // The stored level moves only when the text does. Small steps are thus measured from the
        // shown value and can't add up unnoticed. A level of 1500 gives "1,500%".
        _barLevel = summary.MarginLevel;
        _barLevelText = core::NumberFormat::Pattern(summary.MarginLevel, levelPattern) + QLatin1Char('%');
    }
    vm.SetMarginLevelText(_barLevelText);
}

// Saving comes first, then the crosshair setting is handed to the chart panel if there is one.
// Other settings need their own call to take effect, as the volume does below.
void WindowClock::SaveSettings() {
    _s.Settings.Save();
    if (ChartPanelViewModel* panel = _s.Vm->ChartPanel())
        panel->SetCrosshairSync(_s.Settings.CrosshairSync);
}

void WindowClock::ApplySoundVolume() { audio::SoundService::Instance().SetVolumePercent(_s.Settings.SoundVolume); }

}  // namespace ondel::app
