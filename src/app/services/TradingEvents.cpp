/*
 * Turns trading events into journal lines, sounds, patched positions and refetches. An event goes
 * first to the handlers of its own type, then to the rejection of an order already known here, and
 * the rest to the general handler, which tries to patch the position straight from the payload
 * before it falls back on refetching. An own trade can be reported twice, by its answer and by its
 * event, so the shared ledger in the service state decides which of the two applies the change and
 * makes the sound. Labels are built before a patch, because a patch may remove the position they
 * look up. The close row notes and the last order line, also kept in the shared state, let other
 * code find or suppress a line already written.
 */
#include "app/services/TradingEvents.h"

#include "app/services/Books.h"
#include "app/services/MarketDataService.h"
#include "app/services/OrderProf.h"
#include "app/services/OrderChanges.h"
#include "app/services/OrderSend.h"
#include "app/services/PollsAndConfig.h"
#include "app/services/PositionCloses.h"
#include "app/services/PriceAlerts.h"
#include "app/services/ServiceState.h"
#include "app/services/TradingJournal.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/api/ClientInstance.h"
#include "shared/api/records/Tickets.h"
#include "shared/audio/SoundService.h"
#include "shared/charting/SoundRules.h"
#include "shared/core/PriceRounding.h"
#include "shared/diagnostics/UiOps.h"
#include "shared/trading/history/HistoryReasons.h"
#include "shared/trading/history/HistorySummary.h"
#include "shared/trading/journal/TradeLog.h"
#include "shared/trading/ticket/AmountSupport.h"
#include "shared/trading/ticket/ClientRefusal.h"
#include "shared/trading/ticket/PreTradeGate.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ondel::app {

using api::TradingEvent;
using audio::Sound;
using trading::ClientRefusal;

// -- fields ---------------------------------------------------------------------------------------------------

bool TradingEvents::EventIsMine(const TradingEvent& e) { return api::ClientInstance::IsMine(e.Text(u"origin_client_id")); }

// Asked separately from EventIsMine because the code below does not treat it as the plain
// opposite: OwnCloseInFlight still looks for an own close when an event is neither mine nor
// another client's.
bool TradingEvents::EventIsOther(const TradingEvent& e) { return api::ClientInstance::IsOther(e.Text(u"origin_client_id")); }

// Text of a string or number field. Anything else, such as a missing field, null, a boolean or an
// object, gives an empty string, so callers can't tell absent from unusable. A number comes back
// as its raw text, not through a double, which matters because the close keys are built from these
// texts.
QString TradingEvents::Field(const io::JsonElement& element, QStringView name) {
    if (!element.IsObject())
        return {};
    const io::JsonElement v = element.Get(name);
    if (v.IsString())
        return v.String();
    if (v.IsNumber())
        return v.RawNumber();
    return {};
}

// None for a missing, empty, unparsable or non-finite value. Zero is a real value and comes back
// as 0, so callers must test the optional and not its number.
std::optional<double> TradingEvents::FieldNum(const io::JsonElement& element, QStringView name) {
    const QString text = Field(element, name);
    if (text.isEmpty())
        return std::nullopt;
    const auto v = io::ParseInvariantDouble(text.trimmed());
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

void TradingEvents::Journal(const QString& text) { _service.Journal().Journal(text, QStringLiteral("event")); }

// -- dispatch -------------------------------------------------------------------------------------------------

void TradingEvents::OnTradingEvent(const TradingEvent& e) {
    diagnostics::UiScope scope("OnTradingEvent");
    OnTradingEventCore(e);
}

void TradingEvents::OnTradingEventCore(const TradingEvent& e) {
    // The order of these checks matters: each specific handler returns, and whatever reaches the
    // end gets the general label, sound and refetch.
    const QString type = e.Type;
    if (type == u"ConfigChanged") {
        _service.Config().OnConfigChanged(e);
        return;
    }
    if (type == u"MarginCall") {
        OnMarginCall(e);
        return;
    }
    // The reason is kept before the close is handled further, because several paths below return
    // early and would otherwise lose it. Events without a position id or a reason leave the map
    // alone.
    const QString positionId = e.Text(u"position_id");
    if (type == u"PositionClosed" && !positionId.isEmpty() && !e.Text(u"reason").isEmpty())
        _s.CloseReasons.insert(positionId, e.Text(u"reason"));
    // A rejection of an order not known here goes on to the general handler, which words it as
    // "Order rejected" with the symbol and ticket it can find.
    if (type == u"OrderRejected" && HandleKnownRejection(e))
        return;
    if (type == u"AlertTriggered") {
        PriceAlerts& alerts = _service.Alerts();
        const QString text = alerts.AlertToastText(e);
        // The notice and the journal word the same alert differently: "ALERT · X" in the notice
        // becomes "Alert triggered · X" in the journal.
        QString line = text;
        line.replace(QStringLiteral("ALERT · "), QStringLiteral("Alert triggered · "));
        Journal(line);
        emit alerts.AlertNotice(text);
        PlayTradeSound(Sound::AlertTriggered);
        alerts.AddAlertMarker(e);
        // Started without being awaited, so the event handler doesn't wait for the answer. The
        // pointer is passed as a parameter and not captured: parameters are copied into the
        // coroutine's frame, while captures would die with the temporary lambda at the first
        // suspension. A failed reload is swallowed.
        [](PriceAlerts* a) -> QCoro::Task<void> {
            try {
                co_await a->RefreshAlertsAsync();
            } catch (...) {
            }
        }(&alerts);
        return;
    }
    // The journal line comes from the event's own fields, so it is written at once, while the
    // balance is read again in the background.
    if (type == u"FundsRequestResolved") {
        const auto notice = trading::FundsNotice::From(e.Text(u"kind"), e.Text(u"outcome"), Field(e.Payload, u"amount"),
                                                       e.Text(u"review_note"), e.Text(u"message"));
        Journal(notice.Text);
        [](Books* books) -> QCoro::Task<void> {
            try {
                co_await books->RefreshBalanceAsync();
            } catch (...) {
            }
        }(&_service.Book());
        return;
    }
    HandleGenerally(e);
}

// True when the order was known, as a pending id or as a row of the order list, and the rejection
// is dealt with here, even if it was reported before. False leaves the event to the general
// handler.
bool TradingEvents::HandleKnownRejection(const TradingEvent& e) {
    const QString orderId = e.Text(u"order_id");
    if (orderId.isEmpty())
        return false;
    const QList<api::OrderInfo>& orders = _service.Book().Orders();
    const api::OrderInfo* order = nullptr;
    for (const auto& o : orders)
        if (o.Id == orderId) {
            order = &o;
            break;
        }
    if (!_s.KnownPendingIds.contains(orderId) && !order)
        return false;

    // Filled for an order that was waiting for the dealer, or for a market order in the list that
    // does not close a position. It decides both the wording and whether the order's row is
    // removed below. The dealer entry is taken out of the map here, so it serves one rejection.
    std::optional<ServiceState::DealerQueuedOrder> queued;
    if (const auto it = _s.DealerQueued.constFind(orderId); it != _s.DealerQueued.constEnd()) {
        queued = it.value();
        _s.DealerQueued.erase(it);
    } else if (order && order->Type.compare(u"MARKET", Qt::CaseInsensitive) == 0 && order->ClosesPositionId.isEmpty()) {
        queued = ServiceState::DealerQueuedOrder{order->IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL"), order->Volume,
                                                 order->Symbol, core::PriceRounding::Format(order->Price, order->Digits)};
    }

    // Makes spellings comparable: " insufficient margin" and "INSUFFICIENT_MARGIN" both end as
    // "INSUFFICIENT_MARGIN" and get the margin sound.
    QString reasonKey = e.Text(u"reason").trimmed().toUpper();
    reasonKey.replace(u' ', u'_');
    const Sound sound = reasonKey == u"INSUFFICIENT_MARGIN" || reasonKey == u"INSUFFICIENT_BALANCE" ? Sound::MarginReject
                                                                                                  : Sound::OrderRejected;
    // Reported once per order id: a repeated rejection writes no line and plays no sound, but
    // still asks for the refetch below.
    const bool first = !_s.PendingRejectReported.contains(orderId);
    if (first) {
        _s.PendingRejectReported.insert(orderId);
        if (queued) {
            // What the journal line needs was copied into queued beforehand. The order pointer
            // leads into the list read above, so don't use it in this branch after the removal.
            _service.Book().RemoveOrder(orderId);
            const QString reason = e.Text(u"reason"), clientReason = e.Text(u"clientReason");
            QString code;
            // With no reason of either kind the plain rejected code is used. A client reason with
            // a known text wins over the server's reason, which goes through the fallback mapping
            // together with the event's code.
            if (reason.isEmpty() && clientReason.isEmpty())
                code = ClientRefusal::RejectedCode;
            else if (ClientRefusal::TextOf(clientReason))
                code = clientReason.trimmed().toUpper();
            else
                code = ClientRefusal::Fallback(reason, reason, e.Text(u"code"), false);
            Journal(trading::ServerRefusalLine::Format(queued->Side, queued->Lots, queued->Symbol, QStringLiteral("MARKET"),
                                                        queued->PriceText, code,
                                                        ClientRefusal::Messages().value(code, ClientRefusal::Rejected)));
        } else {
            // The event's symbol comes first and the listed order's is the substitute. An order
            // known just by its pending id has no description, so its line starts with "Pending
            // order".
            QString symbol = e.Text(u"symbol");
            if (symbol.isEmpty() && order)
                symbol = order->Symbol;
            std::optional<QString> description;
            if (order)
                description = (order->IsBuy ? QStringLiteral("BUY ") : QStringLiteral("SELL ")) + order->Type;
            // Without any reason the message stays empty and the line ends after "rejected by the
            // server" instead of repeating a generic refusal.
            const QString message = !e.Text(u"reason").isEmpty() || !e.Text(u"clientReason").isEmpty()
                                        ? EventRefusalMessage(e) : QString();
            const QString line = PendingRejectLine(description, symbol, message);
            // Margin refusals go through NoteRefusal, which adds the "REJECTED · " prefix and can
            // hold back a repeated line. Others are journaled as they are.
            if (trading::PreTradeGate::IsMarginRefusal(line))
                NoteRefusal(line, QStringLiteral("event"));
            else
                Journal(line);
        }
        PlayTradeSound(sound);
    }
    _service.Config().RequestRefetch(Refetch::Orders | Refetch::Account | Refetch::AllOrders | Refetch::Audit);
    return true;
}

// Handles what the specific handlers left over. There are three outcomes: a close belonging to a
// bulk close is taken silently, a payload with a usable position is patched in, and anything else
// is labelled and leads to a wider refetch.
void TradingEvents::HandleGenerally(const TradingEvent& e) {
    const QString type = e.Type;
    const QString positionId = e.Text(u"position_id");
    const QString orderId = e.Text(u"order_id");
    const bool mine = EventIsMine(e);
    // Played before the early returns below, and only for this client's own orders.
    if (type == u"OrderRequoted" && mine)
        PlayTradeSound(Sound::RequoteReceived);
    else if (type == u"OrderCancelled" && mine)
        PlayTradeSound(Sound::OrderCancelled);

    // Must come before the patching, which would journal and sound this close singly.
    // TakeBulkClosed claims the id, and the lists are brought up to date by the refetch alone.
    if (type == u"PositionClosed" && !positionId.isEmpty() && _service.Closes().TakeBulkClosed(positionId)) {
        _service.Config().RequestRefetch(Refetch::Positions | Refetch::Orders | Refetch::Account | Refetch::History
                                         | Refetch::AllOrders | Refetch::Audit);
        return;
    }
    // The patch has already changed the position list, so only the audit needs reading at once.
    // Tabs that depend on the change were marked stale by ApplyArrival.
    if (TryApplyEventPosition(e)) {
        _service.Config().RequestRefetch(Refetch::Audit);
        return;
    }

    // From here the event had no position that could be applied. The ledger is asked after the
    // ownership tests in each condition, so a fill or close that isn't ours does not mark its keys
    // as seen.
    const qint64 now = _service.Send().NowMs();
    bool sound = false;
    if (type == u"OrderFilled")
        sound = mine && _s.Ledger.MarkFirst(now, trading::PositionPatch::FillKeys(orderId, positionId));
    else if (type == u"PositionClosed")
        sound = (mine || OwnCloseInFlight(e, now)) && CloseEventFirst(e, now);
    else if (type == u"PositionsClosed")
        sound = mine;

    // The position list has not been changed on this path, so a closed position can still supply
    // its symbol and ticket.
    const QString label = FriendlyEventLabel(e, _service.Book().Positions());
    // A close with a position id takes the journal's close path, with its volume and remainder, so
    // that it can be matched with other lines about the same close.
    if (type == u"PositionClosed" && !positionId.isEmpty()) {
        _service.Journal().JournalEventClose(CloseIdOf(e), label);
    } else {
        Journal(label);
    }
    if (sound) {
        if (type == u"PositionClosed")
            PlayCloseSound(charting::SoundRules::ForClose(e.Text(u"reason")), positionId, CloseKeyOf(e));
        else if (type == u"OrderFilled")
            PlayTradeSound(FillSound(orderId));
        else
            PlayTradeSound(Sound::TradeClosed);
    }
    // A balance change, or a close of a position the history already holds, schedules a full
    // reload of the history in addition to the refetch below.
    const bool balance = type == u"BalanceChanged" || type == u"BalanceAdjusted";
    if ((type == u"PositionClosed" && !positionId.isEmpty() && _service.Book().HistoryHolds(positionId)) || balance)
        _service.Book().ScheduleFullHistoryReload();

    // Positions, orders, account and audit are read again for any type that gets here, unknown
    // ones included. Closes and fills add the history, and the types listed below add the list of
    // all orders.
    int flags = Refetch::Positions | Refetch::Orders | Refetch::Account | Refetch::Audit;
    if (type == u"PositionClosed" || type == u"PositionsClosed" || type == u"OrderFilled")
        flags |= Refetch::History;
    static const QStringList allOrders = {
        QStringLiteral("OrderFilled"),   QStringLiteral("DealingQueued"),  QStringLiteral("OrderAccepted"),
        QStringLiteral("OrderModified"), QStringLiteral("OrderRejected"),  QStringLiteral("OrderRequoted"),
        QStringLiteral("OrderCancelled"), QStringLiteral("PositionClosed"), QStringLiteral("PositionsClosed")};
    if (allOrders.contains(type))
        flags |= Refetch::AllOrders;
    _service.Config().RequestRefetch(flags);
    if (balance)
        [](Books* books) -> QCoro::Task<void> {
            try {
                co_await books->RefreshBalanceAsync();
            } catch (...) {
            }
        }(&_service.Book());
    if (type == u"AccountUpdated")
        [](PollsAndConfig* config) -> QCoro::Task<void> {
            try {
                co_await config->RefreshTermsAsync();
            } catch (...) {
            }
        }(&_service.Config());
}

// -- patching positions ---------------------------------------------------------------------------------------

bool TradingEvents::TryApplyEventPosition(const TradingEvent& e) {
    // True means the event is fully handled, even when it turned out to be a repeat and changed
    // nothing. False means nothing was changed and the caller must take the general path.
    const bool fill = e.Type == u"OrderFilled", close = e.Type == u"PositionClosed", modify = e.Type == u"PositionModified";
    if (!fill && !close && !modify)
        return false;
    const auto position = trading::PositionPatch::TryGetPosition(e.Payload);
    if (!position)
        return false;
    const QString id = Field(*position, u"id");
    if (id.isEmpty())
        return false;
    // An incomplete record can update a position that is already held, or close one, but it lacks
    // what a new row needs. For an unknown open position the general path refetches instead.
    if (!trading::PositionPatch::IsClosed(*position) && !trading::PositionPatch::IsFullDto(*position)
        && !_service.Changes().FindPosition(id))
        return false;
    const qint64 now = _service.Send().NowMs();
    const auto balance = trading::PositionPatch::ReadBalance(e.Payload);
    // Built before ApplyArrival, which may remove the position whose symbol and ticket the label
    // looks up.
    const QString label = FriendlyEventLabel(e, _service.Book().Positions());
    auto& ledger = _s.Ledger;
    if (fill) {
        const QString orderId = e.Text(u"order_id");
        if (!ledger.MarkFirst(now, trading::PositionPatch::FillKeys(orderId, id)))
            return true;   // the answer was applied first
        const api::PositionInfo info = api::PositionInfo::FromJson(*position);
        // An own fill is recognised by symbol, side and volume, which another client's order can
        // share. The event's origin therefore overrules the match, and without a match the fill
        // gets its own journal line below.
        auto own = ledger.MatchFill(info.Symbol, info.IsBuy, info.Volume, now);
        if (own && EventIsOther(e))
            own.reset();
        // The result is not needed here: MarkFirst above has already settled that this event is
        // the first report of the fill.
        if (own)
            ledger.EventArrived(own, now);
        ApplyArrival(*position, balance, Refetch::FillTabs);
        // It may be an order held after "No response": only a read of the orders tells it by its key.
        _service.Send().SettleHeldByReadLater();
        if (own || EventIsMine(e))
            PlayTradeSound(FillSound(orderId));
        if (!own)
            Journal(trading::TradeLog::FillLine(info.IsBuy, info.Volume, info.Symbol,
                                                core::PriceRounding::Format(info.OpenPrice, info.Digits), info.Ticket,
                                                std::nullopt));
        return true;
    }
    if (close) {
        // Volume and profit are part of the key because one position can close in several parts.
        // Two partial closes of the same id would otherwise look like one event.
        const QString key = trading::PositionPatch::CloseEventKey(id, Field(e.Payload, u"close_volume"),
                                                                  Field(e.Payload, u"realized_pnl"));
        auto own = ledger.MatchClose(id, FieldNum(e.Payload, u"close_volume"), now);
        // No own action matches, or the event names another client: the key alone decides, and a
        // repeat is swallowed without a second history row, line or sound.
        if (!own || EventIsOther(e)) {
            if (ledger.MarkFirst(now, {key})) {
                ApplyArrival(*position, balance, Refetch::CloseTabs);
                if (EventIsMine(e))
                    PlayCloseSound(charting::SoundRules::ForClose(e.Text(u"reason")), id, key);
                // An own close whose action the ledger no longer holds was journaled by its answer.
                _service.Journal().JournalEventClose(CloseIdOf(e), label);
            }
            return true;
        }
        // The key is remembered even for a matched close, so that the same event arriving again
        // after the ledger has dropped the action is recognised by MarkFirst. EventArrived then
        // tells whether the event, and not the answer, has to apply the change.
        ledger.Remember(now, {key});
        if (ledger.EventArrived(own, now)) {
            ApplyArrival(*position, balance, Refetch::CloseTabs);
            PlayCloseSound(Sound::TradeClosed, id, key);
        }
        return true;
    }
    // An own change is recognised by position and both prices, where a missing price counts as
    // none. A matched change writes no journal line here, and an unmatched one is applied and
    // journaled.
    const auto sl = FieldNum(*position, u"slPrice"), tp = FieldNum(*position, u"tpPrice");
    if (auto own = ledger.MatchModify(id, sl, tp, now)) {
        if (ledger.EventArrived(own, now))
            ApplyArrival(*position, balance, Refetch::None);
        return true;
    }
    ApplyArrival(*position, balance, Refetch::None);
    Journal(label);
    return true;
}

// Puts one position record into the book and carries out what follows from it: history, balance
// and stale tabs. Callers must have settled that the event is not a repeat, since nothing here
// checks for one.
trading::PatchResult TradingEvents::ApplyArrival(const io::JsonElement& position, std::optional<double> balance, int tabs) {
    const QString id = Field(position, u"id");
    // Read before Apply overwrites it, as the old volume is the only sign of a partial close.
    std::optional<double> heldVolume;
    for (const auto& p : _service.Book().Positions())
        if (p.Id == id) {
            heldVolume = p.Volume;
            break;
        }
    const trading::PatchResult result = trading::PositionPatch::Apply(_service.Book().Positions(), position);
    const bool closed = trading::PositionPatch::IsClosed(position);
    if (!closed && heldVolume) {
        const auto volume = FieldNum(position, u"volume");
        // Held 1.00 and arriving 0.40 is a partial close, as 0.40 < 1.00 - 1e-9. An equal volume
        // is not, and the small margin keeps floating-point noise from counting as one.
        if (volume && *volume > 0 && *volume < *heldVolume - 1e-9)
            _service.Closes().NotePartialClose({});
    }
    if (result == trading::PatchResult::Added || result == trading::PatchResult::Updated
        || result == trading::PatchResult::Removed)
        _service.Book().PositionsApplied();
    if (closed)
        _service.Book().AddClosedToHistory(position);
    if (balance)
        _service.Book().SetBalance(*balance);
    // The record could not be used, so the positions are read from the server instead of leaving
    // the list as it was.
    if (result == trading::PatchResult::Unusable)
        _service.Config().RequestRefetch(Refetch::Positions);
    if (tabs != Refetch::None)
        _service.Config().MarkStale(tabs);
    return result;
}

// Covers a close event that doesn't say who caused it, while this client has a matching close
// under way. It only looks for the action and leaves marking its arrival to CloseEventFirst.
bool TradingEvents::OwnCloseInFlight(const TradingEvent& e, qint64 nowMs) {
    const QString id = e.Text(u"position_id");
    if (EventIsOther(e) || id.isEmpty())
        return false;
    return _s.Ledger.MatchClose(id, FieldNum(e.Payload, u"close_volume"), nowMs) != nullptr;
}

// Whether this event is the first report of its close. Asking also records the arrival, so call it
// once per event: a second call could answer differently.
bool TradingEvents::CloseEventFirst(const TradingEvent& e, qint64 nowMs) {
    const QString id = e.Text(u"position_id");
    if (!id.isEmpty())
        if (auto own = _s.Ledger.MatchClose(id, FieldNum(e.Payload, u"close_volume"), nowMs))
            return _s.Ledger.EventArrived(own, nowMs);
    const QString volume = Field(e.Payload, u"close_volume"), pnl = Field(e.Payload, u"realized_pnl");
    // Without an id, or without both volume and profit, no key can tell two closes apart. Such an
    // event counts as first, since a repeated sound is preferred to a missing one.
    if (id.isEmpty() || (volume.isEmpty() && pnl.isEmpty()))
        return true;
    return _s.Ledger.MarkFirst(nowMs, {trading::PositionPatch::CloseEventKey(id, volume, pnl)});
}

CloseId TradingEvents::CloseIdOf(const TradingEvent& e) {
    CloseId close{e.Text(u"position_id"), FieldNum(e.Payload, u"close_volume"), std::nullopt};
    if (const auto position = trading::PositionPatch::TryGetPosition(e.Payload)) {
        if (close.PositionId.isEmpty())
            close.PositionId = Field(*position, u"id");
        // What is left of the position helps tell partial closes apart: closing 0.3 of 1.0 gives
        // 0.7, a full close gives 0, and an event without a position record gives none.
        close.Remaining = trading::PositionPatch::IsClosed(*position) ? std::optional<double>(0) : FieldNum(*position, u"volume");
    }
    return close;
}

// True for any remembered line about the same close, own or from an event, that is younger than
// the memory time.
bool TradingEvents::CloseRowSeen(const CloseId& close) const {
    const QDateTime now = _s.Ui->Time().UtcNow();
    const auto it = _s.CloseRows.constFind(close.PositionId);
    if (it == _s.CloseRows.constEnd())
        return false;
    return std::any_of(it->cbegin(), it->cend(), [&](const ServiceState::CloseRowNote& n) {
        return n.NotedAt.secsTo(now) < CloseRowMemorySecs && n.Close.SameClose(close);
    });
}

// Hands out the time and text of the newest event line about this close and forgets it, so one
// line can't be claimed twice. Own lines are skipped.
std::optional<std::pair<QString, QString>> TradingEvents::TakeEventCloseRow(const CloseId& close) {
    const QDateTime now = _s.Ui->Time().UtcNow();
    const auto it = _s.CloseRows.find(close.PositionId);
    if (it == _s.CloseRows.end())
        return std::nullopt;
    for (qsizetype i = it->size() - 1; i >= 0; --i) {
        const ServiceState::CloseRowNote& n = it->at(i);
        if (!n.Own && n.NotedAt.secsTo(now) < CloseRowMemorySecs && n.Close.SameClose(close)) {
            // Copied before the removal, because n refers to the element that removeAt destroys.
            std::pair<QString, QString> row{n.Time, n.Message};
            it->removeAt(i);
            return row;
        }
    }
    return std::nullopt;
}

// Remembers the log's first row as the line of this close, so it must be called while that line is
// still on top, before anything else is journaled.
void TradingEvents::NoteCloseRow(const CloseId& close, bool own) {
    const auto& rows = _s.Vm->Dock()->Log().Items();
    if (rows.isEmpty())
        return;
    const QDateTime now = _s.Ui->Time().UtcNow();
    _s.CloseRows[close.PositionId].append({close, rows.first().Time, rows.first().Message, own, now});
    // Old notes are cleared out only when the total over all positions passes the threshold. The
    // age test is the exact opposite of the one in the lookups, so no note they could still find
    // is dropped.
    qsizetype notes = 0;
    for (const auto& list : std::as_const(_s.CloseRows))
        notes += list.size();
    if (notes > CloseRowPruneThreshold) {
        for (auto& list : _s.CloseRows)
            list.removeIf([&](const ServiceState::CloseRowNote& n) { return n.NotedAt.secsTo(now) >= CloseRowMemorySecs; });
        _s.CloseRows.removeIf([](const auto& it) { return it.value().isEmpty(); });
    }
}

// -- labels and refusal wording -------------------------------------------------------------------------------

qint64 TradingEvents::EventTicket(const TradingEvent& e, const QList<api::PositionInfo>& positions) const {
    // Sources in order of trust: the payload's position, the held position, then the held order.
    // Tickets of 0 or less are passed over, and 0 is returned when nothing has one.
    const io::JsonElement position = e.Payload.Get(u"position");
    if (position.IsObject())
        if (const qint64 t = api::Tickets::Read(position); t > 0)
            return t;
    const QString positionId = e.Text(u"position_id");
    if (!positionId.isEmpty())
        for (const auto& p : positions)
            if (p.Id == positionId && p.Ticket > 0)
                return p.Ticket;
    const QString orderId = e.Text(u"order_id");
    if (!orderId.isEmpty())
        for (const auto& o : _service.Book().Orders())
            if (o.Id == orderId && o.Ticket > 0)
                return o.Ticket;
    return 0;
}

QString TradingEvents::FriendlyEventLabel(const TradingEvent& e, const QList<api::PositionInfo>& positions) const {
    QString symbol = e.Text(u"symbol");
    const QString positionId = e.Text(u"position_id");
    if (symbol.isEmpty() && !positionId.isEmpty())
        for (const auto& p : positions)
            if (p.Id == positionId) {
                symbol = p.Symbol;
                break;
            }
    // The parentheses hold whatever is known: with EURUSD and no ticket the label is "Order filled
    // (EURUSD)", and with neither it is just "Order filled".
    QStringList ref;
    if (!symbol.isEmpty())
        ref << symbol;
    if (const qint64 ticket = EventTicket(e, positions); ticket > 0)
        ref << api::Tickets::Label(ticket);
    const QString tail = ref.isEmpty() ? QString() : QStringLiteral(" (") + ref.join(u' ') + u')';
    const QString& t = e.Type;
    if (t == u"OrderFilled")
        return QStringLiteral("Order filled") + tail;
    if (t == u"OrderAccepted")
        return QStringLiteral("Order accepted") + tail;
    if (t == u"OrderModified")
        return QStringLiteral("Order modified") + tail;
    if (t == u"DealingQueued")
        return QStringLiteral("Order queued for dealer review") + tail;
    if (t == u"OrderRejected")
        return QStringLiteral("Order rejected") + tail + EventRefusalSuffix(e);
    if (t == u"OrderRequoted") {
        // With an offered price of 1.0850 this reads "Dealer requoted (EURUSD): offered 1.0850,
        // accept or reject in PENDING". Without one the offer is left out.
        const QString price = Field(e.Payload, u"requoted_price");
        return QStringLiteral("Dealer requoted") + tail
               + (price.isEmpty() ? QStringLiteral(": accept or reject in PENDING")
                                  : QStringLiteral(": offered ") + price + QStringLiteral(", accept or reject in PENDING"));
    }
    if (t == u"OrderCancelled") {
        // "CLIENT" is the trader's own cancel: nothing went wrong, so nothing is worded as a failure.
        const QString reason = e.Text(u"reason").trimmed();
        const bool own = reason.isEmpty() || reason.compare(u"CLIENT", Qt::CaseInsensitive) == 0;
        return QStringLiteral("Order cancelled") + tail + (own ? QString() : QStringLiteral(": ") + OrderSend::Friendly(reason));
    }
    if (t == u"PositionModified")
        return QStringLiteral("Position modified") + tail;
    if (t == u"PositionClosed") {
        // Only stop loss, take profit and stop-out are named. For other reasons the label stays
        // "Position closed" with its reference.
        const auto kind = trading::HistoryReasons::FromEvent(e.Text(u"reason"));
        const bool named = kind == trading::HistoryReasonKind::StopLoss || kind == trading::HistoryReasonKind::TakeProfit
                           || kind == trading::HistoryReasonKind::StopOut;
        return QStringLiteral("Position closed") + tail
               + (named ? QStringLiteral(" · ") + trading::HistoryReasons::Text(kind, 0) : QString());
    }
    if (t == u"PositionsClosed")
        return QStringLiteral("Positions closed");
    if (t == u"BalanceChanged" || t == u"BalanceAdjusted")
        return QStringLiteral("Balance updated");
    if (t == u"AccountUpdated")
        return QStringLiteral("Account settings updated by the broker");
    if (t == u"AlertTriggered")
        return QStringLiteral("Alert triggered, ") + symbol + QStringLiteral(" reached ") + Field(e.Payload, u"triggered_price");
    if (t == u"FundsRequestResolved")
        return trading::FundsNotice::From(e.Text(u"kind"), e.Text(u"outcome"), Field(e.Payload, u"amount"),
                                          e.Text(u"review_note"), e.Text(u"message"))
            .Text;
    // A type with no wording here is journaled under its own name, so it still leaves a trace.
    return t;
}

// The client reason counts only if it has a known text. An unknown one is ignored, and the
// server's reason and code go through the fallback mapping.
QString TradingEvents::EventRefusalCode(const TradingEvent& e) {
    const QString clientReason = e.Text(u"clientReason");
    if (!clientReason.isEmpty() && ClientRefusal::TextOf(clientReason))
        return clientReason.trimmed().toUpper();
    const QString reason = e.Text(u"reason");
    return ClientRefusal::Fallback(reason, reason, e.Text(u"code"), false);
}

QString TradingEvents::EventRefusalMessage(const TradingEvent& e) {
    const QString code = EventRefusalCode(e);
    return ClientRefusal::Messages().value(code, ClientRefusal::Rejected);
}

QString TradingEvents::EventRefusalSuffix(const TradingEvent& e) {
    if (e.Text(u"reason").isEmpty() && e.Text(u"clientReason").isEmpty())
        return {};
    // The generic message would only repeat the "Order rejected" it is appended to, so it is
    // dropped.
    const QString message = EventRefusalMessage(e);
    return message == ClientRefusal::Rejected ? QString() : QStringLiteral(": ") + message;
}

QString TradingEvents::PendingRejectLine(const std::optional<QString>& description, const QString& symbol,
                                         const QString& message) {
    // With "BUY LIMIT", EURUSD and a message M this gives "Pending BUY LIMIT EURUSD rejected by
    // the server: M". With nothing known it is "Pending order rejected by the server".
    QString line = description ? QStringLiteral("Pending ") + *description : QStringLiteral("Pending order");
    if (!symbol.isEmpty())
        line += u' ' + symbol;
    line += QStringLiteral(" rejected by the server");
    if (!message.isEmpty())
        line += QStringLiteral(": ") + message;
    return line;
}

// Journals a refusal text unless it is the trade timeout, already has an order line, or is held
// back as a repeat. The order-line checks apply only to the source "order", so a margin refusal
// from an event gets through.
void TradingEvents::NoteRefusal(const QString& text, const QString& source) {
    if (text == OrderSend::TradeTimeoutText)
        return;
    if (source == u"order") {
        // LogRefusedOrder or LogServerRefusal has just written a fuller line with this same text.
        // It is suppressed once and the memory cleared, so a later refusal with the same words is
        // not swallowed by this check.
        if (text == _s.OrderLineFor && _service.Send().NowMs() - _s.OrderLineAtMs < OrderLineRepeatMs) {
            _s.OrderLineFor.clear();
            return;
        }
        if (trading::PreTradeGate::IsMarginRefusal(text)
            || text == ClientRefusal::Messages().value(ClientRefusal::NotEnoughMargin))
            return;
    }
    const QString line = QStringLiteral("REJECTED · ") + text;
    if (_s.Refusals.ShouldLog(line, _s.Ui->Time().UtcNow()))
        _service.Journal().Journal(line, source);
}

void TradingEvents::LogRefusedOrder(const QString& side, double lots, const QString& symbol, const QString& reason) {
    // Remembered for NoteRefusal, so the bare reason arriving shortly afterwards doesn't add a
    // second line about the same order.
    _s.OrderLineFor = reason;
    _s.OrderLineAtMs = _service.Send().NowMs();
    _service.Journal().Journal(trading::PreTradeGate::RefusedLine(side, lots, symbol, reason), QStringLiteral("order"));
}

void TradingEvents::LogServerRefusal(const QString& side, double lots, const QString& symbol, const QString& type,
                                     const QString& priceText, const QString& code, const QString& message) {
    // The message, not the code, is kept, because NoteRefusal compares the text shown to the user.
    _s.OrderLineFor = message;
    _s.OrderLineAtMs = _service.Send().NowMs();
    _service.Journal().Journal(trading::ServerRefusalLine::Format(side, lots, symbol, type, priceText, code, message),
                               QStringLiteral("order"));
}

// -- sounds ---------------------------------------------------------------------------------------------------

void TradingEvents::PlayTradeSound(Sound sound) {
    diagnostics::UiScope scope("PlayTradeSound");
    OrderProf::Scope stage("PlayTradeSound");
    audio::SoundService::Instance().Play(sound);
}

// A fill of an order known as pending sounds as a triggered order. Any other, including one
// without an order id, sounds as a newly opened trade.
Sound TradingEvents::FillSound(const QString& orderId) const {
    return !orderId.isEmpty() && _s.KnownPendingIds.contains(orderId) ? Sound::PendingTriggered : Sound::TradeOpened;
}

void TradingEvents::PlayCloseSound(Sound sound, const QString& positionId, const QString& key) {
    // Made on the first close and kept in the shared state. Its callbacks hold this object, so it
    // must not play after this object is gone.
    if (!_s.CloseSounds)
        _s.CloseSounds = std::make_unique<audio::CloseSounds>([this](Sound s) { PlayTradeSound(s); },
                                                               [this] { return _service.Send().NowMs(); });
    _s.CloseSounds->Play(sound, positionId, key);
}

// Built from the same raw texts as the key in TryApplyEventPosition, so both paths name a close
// alike. Empty when neither volume nor profit is there to tell it from another close of the
// position.
QString TradingEvents::CloseKeyOf(const TradingEvent& e) {
    const QString volume = Field(e.Payload, u"close_volume"), pnl = Field(e.Payload, u"realized_pnl");
    if (volume.isEmpty() && pnl.isEmpty())
        return {};
    return trading::PositionPatch::CloseEventKey(e.Text(u"position_id"), volume, pnl);
}

// -- account matters ------------------------------------------------------------------------------------------

void TradingEvents::OnMarginCall(const TradingEvent& e) {
    const QString state = e.Text(u"state").toLower();
    const auto level = FieldNum(e.Payload, u"level");
    // Two decimals at most, without trailing zeros: 79.456 becomes 79.46, 85.50 becomes 85.5 and
    // 100.00 becomes 100. The optional dot in the pattern goes together with the zeros after it.
    // Without a level the parentheses are left out.
    const QString levelText = level ? QStringLiteral(" (Margin level ") + QString::number(std::round(*level * 100) / 100, 'f', 2)
                                                                              .remove(QRegularExpression(QStringLiteral("\\.?0+$")))
                                          + QStringLiteral("%)")
                                    : QString();
    if (state == u"stop_out")
        Journal(QStringLiteral("Stop-out level reached") + levelText + QStringLiteral(": positions are closed automatically"));
    else if (state == u"cleared")
        Journal(QStringLiteral("Margin level back above the Margin call level") + levelText);
    else
        Journal(QStringLiteral("Margin call level reached") + levelText);
    // The margin call sounds whatever the event's origin, the stop-out only when the event is this
    // client's own. A state that is neither of these nor "cleared" gets the margin call line but
    // no sound.
    if (state == u"margin_call")
        PlayTradeSound(Sound::MarginCall);
    else if (state == u"stop_out" && EventIsMine(e))
        PlayTradeSound(Sound::StopOut);
    Books* books = &_service.Book();
    // The window may close between the two reads: the second runs only while the service lives.
    [](Books* b, std::weak_ptr<int> life) -> QCoro::Task<void> {
        try {
            co_await b->RefreshAsync(life, {}, BookPart::Account, BookPart::Positions);
        } catch (...) {
        }
    }(books, _life);
}

void TradingEvents::ApplyTradingState(trading::TradingState state) {
    OrderTicketViewModel* ticket = _s.Vm->Ticket();
    // Read before the ticket is set, since the ticket is the only place the old state is kept
    // here.
    const trading::TradingState previous = ticket->TradingState();
    ticket->SetTradingState(state);
    // The ticket follows the state in any case, but a line is written only for a change while the
    // service is live. The first state read during start-up or a repeated one therefore stays out
    // of the journal.
    if (state == previous || !_service.IsLive())
        return;
    switch (state) {
    case trading::TradingState::Open: Journal(QStringLiteral("Trading open again")); break;
    case trading::TradingState::CloseOnly:
        Journal(QStringLiteral("Close-only set by the broker: you can close positions but not open new ones"));
        break;
    case trading::TradingState::Halted: Journal(QStringLiteral("Trading halted by the broker: no new trades")); break;
    case trading::TradingState::ReadOnly: Journal(QStringLiteral("Your account was set to read-only: trading is disabled")); break;
    }
}

}  // namespace ondel::app
