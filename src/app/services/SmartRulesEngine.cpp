/*
 * Marker states loaded from a file per account are paired with rule settings that are held in
 * memory, and incoming prices are checked against both. Going live selects the account's file, a
 * positions refresh trims and reconciles the entries, and a tick turns the armed rules into
 * actions. Those actions run in a coroutine that sends them one after another and saves the
 * markers around the requests. An entry's Busy flag keeps a second run off the same position,
 * while a generation counter and a life token tell a resumed coroutine whether its entry is still
 * the one it started with.
 */
#include "app/services/SmartRulesEngine.h"

#include "app/services/MarketDataService.h"
#include "app/services/OrderChanges.h"
#include "app/services/PositionCloses.h"
#include "app/services/ServiceState.h"
#include "app/services/TradingJournal.h"
#include "shared/api/ApiClient.h"
#include "shared/api/PlainError.h"
#include "shared/api/records/HistoryRow.h"
#include "shared/api/records/Tickets.h"
#include "shared/core/PriceRounding.h"
#include "shared/settings/TerminalSettings.h"
#include "shared/trading/smartrules/SmartRulesFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace ondel::app {

using trading::SmartRules;

SmartRulesEngine::SmartRulesEngine(ServiceState& state, MarketDataService& service)
    : QObject(nullptr), ServiceConcern(state, service) {}

void SmartRulesEngine::Journal(const QString& source, const QString& message) {
    _service.Journal().Add(source, message);
}

// Calling it again with the same file path, compared without regard to case, changes nothing, so
// the rules armed in memory survive a reconnect to the same account.
void SmartRulesEngine::UseAccount(const QString& server, const QString& account) {
    const QString folder = _s.Settings.SavePath.isEmpty() ? settings::TerminalSettings::Dir()
                                                          : QFileInfo(_s.Settings.SavePath).absolutePath();
    const QString path = trading::SmartRulesFiles::PathFor(folder, server, account);
    if (path.compare(_path, Qt::CaseInsensitive) == 0)
        return;
    _entries.clear();
    // Coroutines waiting on a request compare this number after they resume; a changed value tells
    // them that an entry found under the same id is not theirs.
    ++_entriesGen;
    _noneKnown = false;
    // Set to the account's own file even when the markers come from the legacy one, so the next
    // save writes to the account's file.
    _path = path;
    const QString legacy = QDir(folder).filePath(trading::SmartRulesFiles::LegacyFileName);
    // The account's file counts as there while its backup is.
    const bool own = QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral(".bak"));
    if (trading::SmartRulesFiles::ShouldMigrate(own, QFileInfo::exists(legacy)))
        LoadMarkers(folder, true);
    else
        LoadMarkers(path, false);
    emit Changed();
}

// Only the state is restored here. The Config of each loaded entry stays at its default, so rules
// have to be armed again after a restart, while what already fired is remembered.
void SmartRulesEngine::LoadMarkers(const QString& path, bool legacy) {
    // The main file, or its backup copy when a crash left the main file damaged; failing both, the markers that
    // read, position by position.
    trading::SmartRulesFiles::Markers loaded;
    if (legacy) {
        if (auto states = trading::SmartRulesFiles::LoadLegacy(path))
            loaded.Read = std::move(*states);
    } else {
        loaded = trading::SmartRulesFiles::LoadEach(path);
        if (!loaded.Problem.isEmpty())
            if (auto log = api::PlainError::RawLog())
                log(QStringLiteral("smart rules load: ") + loaded.Problem);
    }
    for (auto it = loaded.Read.cbegin(); it != loaded.Read.cend(); ++it) {
        Entry e;
        e.State = it.value();
        _entries.insert(it.key(), e);
    }
    // Such an entry is created all the same, so that OnTick finds the flag and reads the history
    // before it acts.
    for (const QString& id : std::as_const(loaded.Unread)) {
        Entry e;
        e.MarkersUnread = true;
        _entries.insert(id, e);
    }
    // Which positions are open is not known at this point, so the flag waits for the next
    // OnPositionsRefreshed, which uses it once.
    _noneKnown = loaded.NoneKnown;
}

// Rewrites the whole file from the held entries; before an account is chosen there is no path and
// nothing is written.
void SmartRulesEngine::SaveMarkers() {
    if (_path.isEmpty())
        return;
    // Markers that could not be read stay unreadable in the file until the history has settled them, so that a
    // restart before that reads the history too.
    trading::SmartRulesFiles::StateMap states;
    QStringList unread;
    for (auto it = _entries.cbegin(); it != _entries.cend(); ++it)
        if (it->MarkersUnread)
            unread.append(it.key());
        else
            states.insert(it.key(), it->State);
    // The folder has to exist before the file can be written, and mkpath does nothing when it is
    // already there.
    QDir().mkpath(QFileInfo(_path).absolutePath());
    const auto saved = trading::SmartRulesFiles::Save(_path, states, unread);
    if (!saved.Ok) {
        if (auto log = api::PlainError::RawLog())
            log(QStringLiteral("smart rules save: ") + saved.Error);
        Journal(QStringLiteral("rule!"), QStringLiteral("Smart rules state not saved"));
        // Told once per run of failures: the next saves of the same streak stay in the journal.
        if (_lastSaveError.isEmpty())
            emit _service.Notice(QStringLiteral("Smart rules state not saved: after a restart a rule that already fired could fire again"),
                                 false);
    }
    // Set only after the check above, which needs the result of the previous save. A success
    // empties it, so the next failure counts as a new run and is told again.
    _lastSaveError = saved.Ok ? QString() : saved.Error;
}

std::optional<SmartRulesEngine::Entry> SmartRulesEngine::Get(const QString& positionId) const {
    const auto it = _entries.constFind(positionId);
    if (it == _entries.constEnd())
        return std::nullopt;
    return *it;
}

// Works only while the position is in the state's list; after it has left, the general word is
// returned.
QString SmartRulesEngine::ShortName(const QString& positionId) const {
    for (const auto& p : std::as_const(_s.Positions))
        if (p.Id == positionId)
            return p.Ticket > 0 ? api::Tickets::Label(p.Ticket)
                                : p.Describe(core::PriceRounding::Format(p.OpenPrice, p.Digits));
    return QStringLiteral("position");
}

// The prices are passed in instead of looked up, so a tick is judged on its own bid and ask.
// Without symbol data, both the smallest lot and the lot step are taken as 0.01.
SmartRules::Snapshot SmartRulesEngine::SnapshotOf(const api::PositionInfo& p, double bid, double ask) const {
    SmartRules::Snapshot s;
    s.IsBuy = p.IsBuy;
    s.OpenPrice = p.OpenPrice;
    s.Volume = p.Volume;
    s.SlPrice = p.SlPrice;
    s.Bid = bid;
    s.Ask = ask;
    s.Digits = p.Digits;
    const auto info = _s.Symbols.constFind(p.Symbol.toUpper());
    s.MinLot = info != _s.Symbols.constEnd() ? info->SymbolMinLot() : 0.01;
    s.LotStep = info != _s.Symbols.constEnd() ? info->SymbolLotStep() : 0.01;
    return s;
}

// Uses the last quote held for the symbol, or 0 for both prices when there is none yet. Only the
// entry passed in is changed.
void SmartRulesEngine::Reconcile(const api::PositionInfo& position, Entry& entry) const {
    const auto q = _s.Quotes.constFind(position.Symbol.toUpper());
    const double bid = q != _s.Quotes.constEnd() ? q->Bid : 0;
    const double ask = q != _s.Quotes.constEnd() ? q->Ask : 0;
    SmartRules::Reconcile(SnapshotOf(position, bid, ask), entry.Config, entry.State);
}

void SmartRulesEngine::Arm(const api::PositionInfo& position, const SmartRules::Config& config) {
    Entry& entry = _entries[position.Id];
    entry.Config = config;
    // Arming again is what lifts a stop after repeated failures, as the notice to the trader says.
    _backoff.Clear(position.Id);
    // The first armed volume is kept. A position armed at 1.00 lots and cut to 0.60 by a partial
    // close still has 1.00 here when it is armed again.
    if (entry.State.ArmedVolume <= 0)
        entry.State.ArmedVolume = position.Volume;
    entry.ArmedAtMs = _s.Ui->Time().UtcNow().toMSecsSinceEpoch();
    Reconcile(position, entry);
    const QString name = ShortName(position.Id);
    Journal(QStringLiteral("local"), config.AnyOn() ? QStringLiteral("Smart rules armed on ") + name + QStringLiteral(": ") +
                                                          Describe(config, position.Digits)
                                                    : QStringLiteral("Smart rules disarmed on ") + name);
    SaveMarkers();
    emit Changed();
}

void SmartRulesEngine::Disarm(const QString& positionId) {
    const auto it = _entries.find(positionId);
    if (it == _entries.end())
        return;
    // Only the settings are reset. The entry keeps its state, so arming the position again does
    // not forget a partial close that was already done.
    it->Config = SmartRules::Config();
    Journal(QStringLiteral("local"), QStringLiteral("Smart rules disarmed on ") + ShortName(positionId));
    emit Changed();
}

QString SmartRulesEngine::Describe(const SmartRules::Config& c, int digits) {
    const QLocale locale;
    // Drops a zero decimal using the locale's own decimal sign: 10.0 becomes 10 while 12.5 stays
    // as it is.
    const auto oneDecimal = [&](double v) {
        QString t = locale.toString(v, 'f', 1);
        const QString zero = locale.decimalPoint() + QStringLiteral("0");
        return t.endsWith(zero) ? t.chopped(zero.size()) : t;
    };
    QStringList parts;
    if (c.BreakEvenOn) {
        QString t = QStringLiteral("BE @ +") + oneDecimal(c.BreakEvenTriggerPips) + QStringLiteral(" pips");
        if (c.BreakEvenOffsetPips != 0)
            t += QStringLiteral(" (lock ") + oneDecimal(c.BreakEvenOffsetPips) + QStringLiteral(")");
        parts << t;
    }
    if (c.PartialOn)
        parts << QStringLiteral("partial ") + locale.toString(c.PartialPct, 'f', 0) + QStringLiteral("% @ ") +
                     core::PriceRounding::Format(c.Tp1Price, digits);
    if (c.TrailOn)
        parts << QStringLiteral("trail ") + oneDecimal(c.TrailDistancePips) + QStringLiteral("/") +
                     oneDecimal(c.TrailStepPips) + QStringLiteral(" pips");
    return parts.isEmpty() ? QStringLiteral("off") : parts.join(QStringLiteral(", "));
}

void SmartRulesEngine::SetStmEnabled(bool enabled) {
    // _paused holds the opposite of enabled and starts as true, so no rule fires until this has
    // been called with true.
    if (_paused == !enabled)
        return;
    _paused = !enabled;
    const QString line = trading::SmartTradeManagerGate::RulesSwitchJournal(enabled, ArmedRules());
    if (!line.isEmpty())
        Journal(QStringLiteral("local"), line);
    emit Changed();
}

// Counts single rules, not positions: one position with break-even and trailing on adds 2 here and
// 1 in ArmedPositions.
int SmartRulesEngine::ArmedRules() const {
    int n = 0;
    for (const auto& e : _entries)
        n += int(e.Config.BreakEvenOn) + int(e.Config.PartialOn) + int(e.Config.TrailOn);
    return n;
}

int SmartRulesEngine::ArmedPositions() const {
    int n = 0;
    for (const auto& e : _entries)
        n += e.Config.AnyOn() ? 1 : 0;
    return n;
}

void SmartRulesEngine::OnPositionsRefreshed(const QList<api::PositionInfo>& positions) {
    QSet<QString> open;
    for (const auto& p : positions)
        open.insert(p.Id);
    // A busy entry outlives its closed position, because the coroutine working on it still writes
    // into it; a later refresh removes it once Busy is cleared.
    for (auto it = _entries.begin(); it != _entries.end();)
        it = open.contains(it.key()) || it->Busy ? std::next(it) : _entries.erase(it);
    // A file that could not be read at all may have held markers of any position open now.
    if (std::exchange(_noneKnown, false)) {
        // Positions that already have an entry are left alone; the new ones are saved as unread at
        // once, so a restart before their history is read does not lose the flag.
        for (const auto& p : positions)
            if (!_entries.contains(p.Id))
                _entries[p.Id].MarkersUnread = true;
        SaveMarkers();
    }
    for (const auto& p : positions)
        if (const auto it = _entries.find(p.Id); it != _entries.end())
            Reconcile(p, *it);
    emit Changed();
}

void SmartRulesEngine::OnTick(const QString& symbol, double bid, double ask) {
    if (!_s.IsLive.load() || !trading::SmartTradeManagerGate::RulesMayFire(!_paused))
        return;
    const QDateTime now = _s.Ui->Time().UtcNow();
    // The ids are copied and each entry is looked up afresh, since the coroutines started below
    // run up to their first suspension inside this loop and may change the entries.
    const auto ids = _entries.keys();
    for (const QString& id : ids) {
        const auto it = _entries.find(id);
        if (it == _entries.end() || !it->Config.AnyOn() || it->Busy)
            continue;
        const api::PositionInfo* position = nullptr;
        for (const auto& p : std::as_const(_s.Positions))
            if (p.Id == id) {
                position = &p;
                break;
            }
        if (!position || position->Symbol.compare(symbol, Qt::CaseInsensitive) != 0)
            continue;
        // The rules are evaluated on a copy. The held state changes only when ExecuteAsync really
        // sends an action, so one held back by the backoff leaves no trace.
        SmartRules::State trial = it->State;
        const auto decided = SmartRules::Evaluate(SnapshotOf(*position, bid, ask), it->Config, trial);
        QList<SmartRules::Action> allowed;
        // The backoff is kept per position and rule, so a failing trailing stop does not hold up a
        // partial close of the same position.
        for (const auto& a : decided)
            if (_backoff.MaySend(id, a.Rule, now))
                allowed.append(a);
        if (allowed.isEmpty())
            continue;
        // Checked only once a rule wants to act, so the history is not requested for positions
        // where nothing is due.
        if (it->MarkersUnread) {
            const qint64 nowMs = now.toMSecsSinceEpoch();
            // Zero means never tried. After a try at 10,000 ms, a tick at 14,999 is passed over
            // and one at 15,000 asks again.
            if (it->HistoryTriedAtMs == 0 || nowMs - it->HistoryTriedAtMs >= HistoryRetryMs) {
                it->HistoryTriedAtMs = nowMs;
                ReadHistoryFirstAsync(id);
            }
            continue;
        }
        ExecuteAsync(id, allowed);
    }
}

// A position whose markers could not be read: what its history shows decides what already fired. A close of any
// part of it counts as the partial close done, and it was armed with its lots before the first close; the stop
// loss tells break-even as it does for every position. The rules act from the next tick on.
QCoro::Task<void> SmartRulesEngine::ReadHistoryFirstAsync(QString id) {
    const std::weak_ptr<int> life = _life;
    const quint32 gen = _entriesGen;
    // The life token has to be tested first: once the engine is destroyed, reading the other
    // members would be invalid, and the short circuit prevents it.
    const auto gone = [&] { return life.expired() || _entriesGen != gen || !_entries.contains(id); };
    std::optional<QString> since;
    for (const auto& p : std::as_const(_s.Positions))
        if (p.Id == id && !p.OpenedAt.isEmpty())
            since = p.OpenedAt;
    // Keeps OnTick from starting a second read and a refresh from erasing the entry while the
    // answer is awaited.
    _entries[id].Busy = true;
    auto task = _s.Api->FetchHistoryAsync(since, std::nullopt, std::nullopt);
    const auto answer = co_await std::move(task);
    if (gone())
        co_return;
    Entry& entry = _entries[id];
    entry.Busy = false;
    // MarkersUnread stays set on a failure, so the rules remain held back and a later tick tries
    // again.
    if (!answer.Ok()) {
        if (auto log = api::PlainError::RawLog())
            log(QStringLiteral("smart rules: the history of a position whose markers could not be read: ") + answer.Error());
        co_return;
    }
    double closed = 0;
    bool anyClose = false;
    for (const api::HistoryRow& row : answer.Value())
        if (row.Id == id) {
            anyClose = anyClose || !row.Closes.isEmpty() || row.ClosedVolume.value_or(0) > 0;
            double lots = row.ClosedVolume.value_or(0);
            // When the row gives no closed volume, its single closes are added up: 0.10 and 0.20
            // make 0.30.
            if (lots <= 0)
                for (const api::HistoryClose& c : row.Closes)
                    lots += c.Volume;
            // Several rows with the same id are not summed; the largest total counts.
            closed = std::max(closed, lots);
        }
    entry.MarkersUnread = false;
    if (anyClose)
        entry.State.PartialDone = true;
    for (const auto& p : std::as_const(_s.Positions))
        if (p.Id == id) {
            // With 0.60 lots open and 0.40 closed this gives 1.00, even if arming had already
            // stored 0.60. A larger stored value is kept.
            entry.State.ArmedVolume = std::max(entry.State.ArmedVolume, p.Volume + closed);
            Reconcile(p, entry);
        }
    SaveMarkers();
    emit Changed();
}

QCoro::Task<void> SmartRulesEngine::ExecuteAsync(QString id, QList<SmartRules::Action> actions) {
    const std::weak_ptr<int> life = _life;
    if (!_entries.contains(id))
        co_return;
    // After an await the entries may belong to another account: nothing of this run is written into them.
    const quint32 gen = _entriesGen;
    const auto gone = [&] { return life.expired() || _entriesGen != gen || !_entries.contains(id); };
    // Stays set over the whole list of actions, so ticks arriving between two requests cannot
    // decide the same action again.
    _entries[id].Busy = true;
    for (const auto& action : actions) {
        // Needed on each round as well, since slots connected to the signals of the previous
        // action may have replaced the entries.
        if (gone())
            co_return;
        // Read before the request, because a position that is closed in full may be missing from
        // the list afterwards.
        const QString name = ShortName(id);
        TradeOutcome outcome;
        if (action.Kind == SmartRules::ActionKind::PartialClose) {
            const api::PositionInfo* position = nullptr;
            for (const auto& p : std::as_const(_s.Positions))
                if (p.Id == id)
                    position = &p;
            // The small tolerance absorbs floating-point error: 0.2999999999 lots of a 0.30
            // position counts as all of it. No volume is then passed, and neither is one when the
            // position is no longer listed.
            const bool full = !position || action.Lots >= position->Volume - 1e-9;
            // Marked done and saved before the request: a crash while it is under way must never send it twice.
            _entries[id].State.PartialDone = true;
            SaveMarkers();
            outcome = co_await _service.Closes().ClosePositionByIdAsync(id, full ? std::nullopt : std::optional(action.Lots));
            if (gone())
                co_return;
            // A refused close takes the mark back so the rule can try again; the save at the end
            // of this round puts that into the file.
            if (!outcome.second)
                _entries[id].State.PartialDone = false;
        } else {
            // Noted before the request goes out and left in place whether or not it succeeds.
            _entries[id].State.LastRequestedSl = action.Price;
            outcome = co_await _service.Changes().ModifyPositionAsync(id, api::SlTpChange::Set(action.Price),
                                                                      api::SlTpChange::Keep);
            if (gone())
                co_return;
            // Trailing moves the stop loss through this same branch, so the rule is checked before
            // break-even is marked as done.
            if (outcome.second && action.Rule == SmartRules::BreakEvenRule)
                _entries[id].State.BreakEvenDone = true;
        }
        const auto& [message, ok] = outcome;
        // Looked up again after the await, since a reference taken earlier could dangle if the
        // hash had changed meanwhile.
        Entry& entry = _entries[id];
        // Counts attempts, failed ones included.
        ++entry.Fired;
        entry.LastAction = action.Rule + QStringLiteral(": ") + (ok ? QStringLiteral("OK") : QStringLiteral("FAILED")) +
                           QStringLiteral(" \u00B7 ") + message;
        Journal(ok ? QStringLiteral("rule") : QStringLiteral("rule!"),
                QStringLiteral("Smart rule ") + action.Rule + QStringLiteral(" on ") + name + QStringLiteral(": ") +
                    action.Reason + QStringLiteral(" \u2192 ") + (ok ? QStringLiteral("OK") : QStringLiteral("FAILED")) +
                    QLatin1Char(' ') + message);
        if (ok) {
            _backoff.RecordSuccess(id, action.Rule);
        } else {
            const QDateTime now = _s.Ui->Time().UtcNow();
            const auto failure = _backoff.RecordFailure(id, action.Rule, now);
            const QString retry =
                failure.Stopped ? QStringLiteral("stopped after 3 failed attempts: re-arm the rule to try again")
                                : QStringLiteral("retrying in %1 s")
                                      .arg(failure.RetryAt ? std::max<qint64>(0, now.secsTo(*failure.RetryAt)) : 0);
            Journal(QStringLiteral("rule!"), QStringLiteral("Smart rule ") + action.Rule + QStringLiteral(" on ") + name +
                                                 QStringLiteral(" failed (attempt %1): ").arg(failure.Attempt) + retry);
            if (failure.Stopped)
                entry.LastAction = action.Rule + QStringLiteral(": STOPPED after 3 failures \u00B7 ") + message;
            // The trader is told at the first failure and when the rule stops; the attempts
            // between them appear only in the journal.
            if (failure.FirstOfStreak || failure.Stopped)
                emit _service.Notice(QStringLiteral("Smart rule ") + action.Rule + QStringLiteral(" on ") + name +
                                         QStringLiteral(" failed: ") + message + QStringLiteral(" (") + retry + u')',
                                     false);
        }
        emit ActionExecuted(id, action.Rule, action.Reason, ok, message);
        // Saved after each action, so a crash during the next one does not lose this result.
        SaveMarkers();
    }
    // The last action's signals may have removed the entry, and indexing the hash with its id
    // would then create an empty one.
    if (gone())
        co_return;
    _entries[id].Busy = false;
    emit Changed();
}

}  // namespace ondel::app
