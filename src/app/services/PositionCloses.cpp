/*
 * Closes positions at the trading server: whole or in part, singly, many side by side, by one bulk
 * request, against each other, or with an opposite order to follow. A single close is priced,
 * entered in the trade ledger and sent once; a usable answer is applied straight to the books, and
 * otherwise the books are read again. When an answer does not tell what happened, a fresh read is
 * compared with the copy of the position taken before sending. If that read fails too, a single
 * close is held in the shared state and has to be settled before another is sent for the same
 * position. Coroutines work on copies and test _life after waiting, because the window may close
 * or the books change meanwhile.
 */
#include "app/services/PositionCloses.h"

#include "app/services/Books.h"
#include "app/services/MarketDataService.h"
#include "app/services/OrderChanges.h"
#include "app/services/PollsAndConfig.h"
#include "app/services/ServiceState.h"
#include "app/services/ServiceTexts.h"
#include "app/services/TickPipeline.h"
#include "app/services/TradingEvents.h"
#include "app/services/TradingJournal.h"
#include "shared/api/records/Tickets.h"
#include "shared/audio/SoundService.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/journal/TradeLog.h"
#include "shared/trading/positions/PositionPatch.h"
#include "shared/trading/ticket/ClientRefusal.h"
#include "shared/trading/positions/CloseBy.h"
#include "shared/trading/positions/BulkCloseResult.h"
#include "shared/trading/ticket/TradeError.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "shared/trading/positions/ResultLine.h"
#include "shared/api/PlainError.h"
#include "shared/async/Await.h"
#include "shared/diagnostics/PerfLog.h"

#include <cmath>
#include <QSet>

#include <limits>

namespace ondel::app {

using api::ApiResult;
using io::JsonElement;
using trading::OwnTradeActionPtr;

namespace {

// The history and balance after a close; nothing waits on it, and a failed refresh leaves the
// next poll to bring them.
void RefreshAfterCloseLater(Books& books) {
    // The pointer is passed as a parameter, not captured: a coroutine copies its parameters into
    // its own frame, while captures would vanish with this temporary lambda at the first
    // suspension.
    [](Books* b) -> QCoro::Task<void> {
        try {
            co_await b->RefreshHistoryThenBalanceAsync();
        } catch (...) {
        }
    }(&books);
}

QString Side(const api::PositionInfo& p) { return p.IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL"); }
// An empty volumeText means a whole close, here and in the methods below; any other text is the
// part to close and is shown against the full volume.
QString What(const api::PositionInfo& p, const QString& volumeText) {
    return volumeText.isEmpty() ? LotsText(p.Volume) : volumeText + QStringLiteral(" of ") + LotsText(p.Volume);
}
// The words "awaiting dealer" are more than display text: ReversePositionAsync looks for them to
// tell a queued close from a finished one.
QString Queued(const QString& what, const api::PositionInfo& p) {
    return QStringLiteral("close ") + what + u' ' + p.Symbol + QStringLiteral(" submitted, awaiting dealer review");
}
// The close an answer reports, as the journal tells it from the position's other closes: the lots closed and
// the lots left, read from the answer's position when it carries one.
CloseId ClosedPart(const api::PositionInfo& p, const QString& volumeText, const JsonElement& answer) {
    // Worked out from the request first: 0.40 of 1.00 gives 0.40 closed and 0.60 left, a whole
    // close leaves 0.
    const double lots = volumeText.isEmpty() ? p.Volume : volumeText.toDouble();
    CloseId close{p.Id, lots, volumeText.isEmpty() ? 0.0 : p.Volume - lots};
    // The server's own figure for what is left replaces the computed one. If its position is
    // neither closed nor carries a volume, the computed value stays.
    if (const auto position = trading::PositionPatch::TryGetPosition(answer)) {
        if (trading::PositionPatch::IsClosed(*position))
            close.Remaining = 0.0;
        else if (const auto left = TradingEvents::FieldNum(*position, u"volume"))
            close.Remaining = *left;
    }
    return close;
}

}  // namespace

// Returns null for an unknown id. Do not keep the pointer across a co_await, as a refresh may
// replace the list; copy the position first, as the callers do.
const api::PositionInfo* PositionCloses::Find(const QString& id) { return _service.Changes().FindPosition(id); }

// Only a JSON true counts; a missing field, a text or an answer that is no object means not
// queued. A queued close still waits for the dealer, so the position is open for now.
bool PositionCloses::IsQueued(const JsonElement& answer) {
    return answer.IsObject() && answer.Get(u"queued").Kind() == io::JsonKind::True;
}

QString PositionCloses::ShortPosition(const api::PositionInfo& p) { return p.Symbol + u' ' + LotsText(p.Volume); }

QString PositionCloses::DescribeClose(const QString& id) {
    const api::PositionInfo* p = Find(id);
    return p ? QStringLiteral("Close ") + ShortPosition(*p) + u'?' : QStringLiteral("Close this position?");
}

QString PositionCloses::DescribePosition(const QString& id) {
    const api::PositionInfo* p = Find(id);
    if (!p)
        return QStringLiteral("This position");
    const QString label = api::Tickets::Label(p->Ticket);
    return (label.isEmpty() ? QString() : label + u' ') + p->Describe(core::PriceRounding::Format(p->OpenPrice, p->Digits));
}

// Wraps the core method to measure the time from press to outcome, including any look-up and
// refresh the core waits for.
QCoro::Task<TradeOutcome> PositionCloses::ClosePositionByIdAsync(QString id, std::optional<double> volume, std::stop_token ct) {
    const auto clock = diagnostics::ActionClock::Begin();
    const TradeOutcome outcome = co_await ClosePositionByIdCoreAsync(std::move(id), volume, ct);
    clock.Done(QStringLiteral("close"), outcome.second);
    co_return outcome;
}

QCoro::Task<TradeOutcome> PositionCloses::ClosePositionByIdCoreAsync(QString id, std::optional<double> volume,
                                                                     std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    // Read before the first co_await: if the account changes while the request is out, an
    // unsettled close must still go to the file of the account it was sent under.
    const QString holdsFile = _s.HoldsFile;
    // An earlier close of this position with unknown fate is cleared up first. If there was one,
    // its outcome is the answer to this press and nothing is sent, which keeps a close from going
    // out twice.
    if (auto earlier = co_await SettleEarlierCloseAsync(id))
        co_return *earlier;
    const api::PositionInfo* held = Find(id);
    if (!held)
        co_return TradeOutcome{QStringLiteral("position no longer open"), false};
    // Copied, because the pointer may not survive the waits below and the look-up needs the volume
    // as it was before sending.
    const api::PositionInfo p = *held;
    // The id becomes part of the request path, so it has to be a single path segment.
    if (!OrderSend::IsPathSafeId(p.Id))
        co_return TradeOutcome{OrderSend::UnsafeIdText, false};
    // A buy closes at the sell price, a sell at the buy price.
    const double live = _service.Send().SidePrice(p.Symbol, !p.IsBuy);
    // Written as a negated comparison so that NaN is refused along with zero and negative prices.
    if (!(live > 0))
        co_return TradeOutcome{_service.Ticks().PriceProblem(p.Symbol), false};
    const double price = core::PriceRounding::RoundToTick(live, p.Digits);
    // Asking for the full volume or more becomes a whole close. With 1.00 open, 0.40 is sent as a
    // part, while 1.00 and 1.50 leave the text empty; 1e-9 absorbs floating-point noise.
    const QString volumeText = volume && *volume < p.Volume - 1e-9 ? LotsText(*volume) : QString();
    if (p.ClosePending())
        co_return TradeOutcome{trading::ClientRefusal::Messages().value(QStringLiteral("CLOSE_PENDING"),
                                                                        QStringLiteral("Close already with the dealer")),
                               false};
    // Parsed back from the text, so that later comparisons use the lots really sent, after any
    // rounding by the formatting.
    const double closeLots = volumeText.isEmpty() ? p.Volume : volumeText.toDouble();
    // Opened after the local refusals, which can therefore return without an action to end.
    OwnTradeActionPtr action = _s.Ledger.BeginClose(p.Id, closeLots, _service.Send().NowMs());

    api::ApiClient* api = _s.Api.get();
    const QString priceText = core::PriceRounding::Format(price, p.Digits);
    const std::optional<QString> sentVolume = volumeText.isEmpty() ? std::nullopt : std::optional<QString>(volumeText);
    ApiResult<JsonElement> result;
    try {
        // Captures by value, so the request owns its texts and the position's id however long it
        // runs.
        OrderSend::Call call = [=](std::stop_token t) { return api->ClosePositionAsync(p.Id, priceText, sentVolume, std::nullopt, t); };
        auto task = _service.Send().TradeCall<JsonElement>(std::move(call), ct);
        result = co_await std::move(task);
    } catch (...) {
        // A cancelled or failed call must not leave its action open in the ledger. The state is
        // touched only while the window exists; the exception goes on to the caller either way.
        if (!life.expired())
            _s.Ledger.End(action);
        throw;
    }
    if (life.expired())
        co_return WindowClosedOutcome();
    if (OrderSend::NoAnswer(result, OrderSend::Answer::Close) || !LeavesWhatThisCloseLeaves(p, closeLots, result))
        co_return co_await ResolveNoAnswerCloseAsync(action, p, volumeText, closeLots, holdsFile);
    co_return co_await FinishCloseAsync(action, p, volumeText, price, result, ct);
}

// Takes an answer that is known to belong to this close and sorts it into queued, closed or
// refused. It ends with one outcome for the trader and one for the journal, which are worded
// apart.
QCoro::Task<TradeOutcome> PositionCloses::FinishCloseAsync(OwnTradeActionPtr action, api::PositionInfo p, QString volumeText,
                                                           double price, ApiResult<JsonElement> r, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    const QString what = What(p, volumeText);
    Books& books = _service.Book();
    // Tested before the answer is applied, because being queued is a success without a closed
    // position. Positions and orders are read again so the waiting close shows up.
    if (r.Ok() && IsQueued(r.Value())) {
        _s.Ledger.End(action);
        _service.Journal().Journal(QStringLiteral("Close ") + what + u' ' + Side(p) + u' ' + p.Symbol +
                                       QStringLiteral(" submitted · awaiting dealer review"),
                                   QStringLiteral("order"));
        if (!co_await books.RefreshAsync(life, ct, BookPart::Positions, BookPart::Orders))
            co_return WindowClosedOutcome();
        co_return TradeOutcome{Queued(what, p), true};
    }
    QString closePriceText;
    // The quick way: the answer carries a usable position, so the books are already up to date and
    // no refresh is waited for.
    if (r.Ok() && ApplyCloseResponse(action, p, volumeText, price, r, closePriceText)) {
        _service.Journal().JournalOwnClose(
            ClosedPart(p, volumeText, r.Value()),
            trading::TradeLog::CloseLine(p.IsBuy, what, p.Symbol, closePriceText, p.Ticket, action->DoneInMs()));
        co_return TradeOutcome{QStringLiteral("closed ") + what + u' ' + p.Symbol + QStringLiteral(" @ ") + closePriceText, true};
    }
    _s.Ledger.End(action);
    // Without a usable position the real closing price is unknown, so the price that was sent is
    // shown in its place.
    const QString sentText = core::PriceRounding::Format(price, p.Digits);
    if (r.Ok())
        _service.Journal().JournalOwnClose(ClosedPart(p, volumeText, r.Value()),
                                           trading::TradeLog::CloseLine(p.IsBuy, what, p.Symbol, sentText, p.Ticket, std::nullopt));
    else
        _service.Journal().Journal(QStringLiteral("Close failed: ") + OrderSend::TradeFailForLog(r), QStringLiteral("local"));
    // A whole close that was accepted leaves the list at once, without waiting for the read below.
    // A part close keeps its row, whose new volume comes with that read.
    if (r.Ok() && volumeText.isEmpty())
        books.DropClosedLocally(p.Id);
    // Absence from the list proves something only if the list was read after the refusal. The
    // counter shows whether such a read took place.
    const quint32 reads = _s.PositionsReads;
    if (!co_await books.RefreshAsync(life, ct, BookPart::Positions, BookPart::History, BookPart::Balance, BookPart::Account))
        co_return WindowClosedOutcome();
    if (r.Ok())
        co_return TradeOutcome{QStringLiteral("closed ") + what + u' ' + p.Symbol + QStringLiteral(" @ ") + sentText, true};
    // Refused because it was closed elsewhere: the server says so, or the books read now no longer hold it.
    if (ClosedElsewhere(r) || (_s.PositionsReads != reads && !Find(p.Id))) {
        _service.Journal().Journal(QStringLiteral("Close ") + what + u' ' + Side(p) + u' ' + p.Symbol + QStringLiteral(" · ")
                                       + NoLongerOpenText,
                                   QStringLiteral("local"));
        co_return TradeOutcome{NoLongerOpenText, false};
    }
    co_return TradeOutcome{OrderSend::TradeFail(r), false};
}

// An unknown outcome does not count, even with a matching text: only a definite refusal shows that
// the position was already gone. The code may stand in the error itself or in the answer's body.
bool PositionCloses::ClosedElsewhere(const ApiResult<JsonElement>& r) {
    return !r.Ok() && !r.OutcomeUnknown()
           && (r.Error() == u"POSITION_NOT_FOUND" || trading::TradeError::BodyCode(r.ErrorBody()) == u"POSITION_NOT_FOUND");
}

// The same question for one row of a bulk answer, which may name the code under either of two
// fields.
bool PositionCloses::ClosedElsewhere(const JsonElement& row) {
    for (const char16_t* name : {u"error", u"code"})
        if (const JsonElement e = row.Get(name); e.IsString() && e.String() == u"POSITION_NOT_FOUND")
            return true;
    return false;
}

// Puts a close answer into the books, the ledger, the sound and the history. False means that
// nothing was applied and the caller has to end the action and refresh; closePriceText is then
// empty.
bool PositionCloses::ApplyCloseResponse(const OwnTradeActionPtr& action, const api::PositionInfo& p,
                                        const QString& volumeText, double price, const ApiResult<JsonElement>& r,
                                        QString& closePriceText) {
    closePriceText.clear();
    const auto position = trading::PositionPatch::TryGetPosition(r.Value());
    if (!position)
        return false;
    const bool closed = trading::PositionPatch::IsClosed(*position);
    // An open position sent with only some of its fields is usable only while the books still hold
    // its row; a closed one or a full one can stand alone.
    if (!closed && !trading::PositionPatch::IsFullDto(*position) && !Find(p.Id))
        return false;
    const qint64 now = _service.Send().NowMs();
    const JsonElement deal = r.Value().Get(u"transaction").IsObject() ? r.Value().Get(u"transaction") : JsonElement();
    // Ids and amounts may come as text or as number; a number is taken in its raw form, so no
    // digits are lost by way of a double.
    auto text = [](const JsonElement& e) { return e.IsString() ? e.String() : e.RawNumber(); };
    const QString key = trading::PositionPatch::CloseEventKey(p.Id, volumeText.isEmpty() ? LotsText(p.Volume) : volumeText,
                                                              text(deal.Get(u"amount")));
    // Remembered before the arrival is applied, under two keys: one made from the deal's id, the
    // other from the position, the lots and the amount.
    _s.Ledger.Remember(now, {trading::PositionPatch::CloseResponseKey(p.Id, text(deal.Get(u"id"))), key});
    const auto balance = trading::PositionPatch::ReadBalance(r.Value());
    // False when this close was already taken in by another way; the books and the sound then stay
    // as they are, but the method still reports success so that the close is journaled.
    if (_s.Ledger.ResponseArrived(action, now)) {
        _service.TradeEvents().ApplyArrival(*position, balance, Refetch::CloseTabs);
        _service.TradeEvents().PlayCloseSound(audio::Sound::TradeClosed, p.Id, key);
    }
    // Without a balance in the answer the account is read in the background. The pointer is a
    // parameter for the same reason as in RefreshAfterCloseLater.
    if (!balance)
        [](Books* books) -> QCoro::Task<void> {
            try {
                co_await books->RefreshAccountAsync();
            } catch (...) {
            }
        }(&_service.Book());
    const auto closePrice = position->Get(u"closePrice").Double();
    // The server's price counts only for a closed position and only when positive; a closePrice of
    // 0 falls back to the price that was sent.
    closePriceText = core::PriceRounding::Format(closed && closePrice && *closePrice > 0 ? *closePrice : price, p.Digits);
    // After a part close the position lives on under its id, so the closed part is entered in the
    // history here.
    if (!closed)
        _service.Book().AddPartialToHistory(p, *position, deal);
    return true;
}

// Finds out by one read of the books what became of a close whose answer did not say. Nothing is
// sent again: the first request may have been carried out, and a second could close more than was
// asked.
QCoro::Task<TradeOutcome> PositionCloses::ResolveNoAnswerCloseAsync(OwnTradeActionPtr action, api::PositionInfo p,
                                                                    QString volumeText, double closeLots, QString holdsFile) {
    const std::weak_ptr<int> life = _life;
    const QString what = What(p, volumeText);
    const QString side = Side(p);
    _service.Journal().Journal(QStringLiteral("Close ") + what + u' ' + side + u' ' + p.Symbol +
                                   QStringLiteral(" · no response · checking the position"),
                               QStringLiteral("order"));
    // One fresh read of the books; the key is not what is looked for.
    const OrderSend::BookRead read = co_await _service.Send().ReadBooksAfterNoAnswerAsync();
    if (life.expired())
        co_return WindowClosedOutcome();
    // Without a fresh list nothing can be concluded. The close is held with the position as it was
    // before sending, so that the next press on it, or a later read, can settle it.
    if (!read.Positions) {
        _s.Ledger.End(action);
        _service.Send().HoldClose(holdsFile, {p, volumeText, closeLots, {}});
        _service.Journal().Journal(QStringLiteral("Close ") + what + u' ' + side + u' ' + p.Symbol + OrderSend::UnreadBookLine,
                                   QStringLiteral("order"));
        co_return TradeOutcome{OrderSend::TradeTimeoutText, false};
    }
    // Compares the list just read with the copy from before the send. Each branch ends the ledger
    // action, without which it would stay open after the outcome was told.
    switch (SeenAfterRead(p, volumeText, closeLots)) {
    case CloseSeen::Queued:
        _s.Ledger.End(action);
        _service.Journal().Journal(QStringLiteral("Close ") + what + u' ' + side + u' ' + p.Symbol +
                                       QStringLiteral(" submitted · awaiting dealer review"),
                                   QStringLiteral("order"));
        co_return TradeOutcome{Queued(what, p), true};
    case CloseSeen::GoneUnderPart:
        // A part asked and the whole position gone: something else closed it too, so no part close is told.
        _s.Ledger.End(action);
        _service.Journal().Journal(QStringLiteral("Close ") + what + u' ' + side + u' ' + p.Symbol + QStringLiteral(" · ") + NoLongerOpenText,
                                   QStringLiteral("order"));
        RefreshAfterCloseLater(_service.Book());
        co_return TradeOutcome{NoLongerOpenText, false};
    case CloseSeen::Closed: {
        // The trading stream may have reported the close while the books were being read. Only the
        // first arrival plays the sound.
        const bool first = _s.Ledger.ResponseArrived(action, _service.Send().NowMs());
        _s.Ledger.End(action);
        if (first)
            _service.TradeEvents().PlayCloseSound(audio::Sound::TradeClosed, p.Id, QString());
        _service.Journal().Journal(QStringLiteral("Closed ") + what + u' ' + side + u' ' + p.Symbol +
                                       QStringLiteral(" · confirmed after no response"),
                                   QStringLiteral("order"));
        RefreshAfterCloseLater(_service.Book());
        co_return TradeOutcome{QStringLiteral("closed ") + what + u' ' + p.Symbol, true};
    }
    case CloseSeen::Unchanged: break;
    }
    // The list was read and shows the old volume, so there is nothing to hold. The trader still
    // gets the no-response text and may press again.
    _s.Ledger.End(action);
    _service.Journal().Journal(QStringLiteral("Close ") + p.Symbol +
                                   QStringLiteral(" · no response · the position is unchanged, check Positions"),
                               QStringLiteral("order"));
    co_return TradeOutcome{OrderSend::TradeTimeoutText, false};
}

bool PositionCloses::LeavesWhatThisCloseLeaves(const api::PositionInfo& p, double closeLots, const ApiResult<JsonElement>& r) {
    // A refusal, a queued close or an answer without position or volume offers no lots to compare,
    // so it passes and is handled by its own rules.
    if (!r.Ok() || IsQueued(r.Value()))
        return true;
    const auto position = trading::PositionPatch::TryGetPosition(r.Value());
    if (!position)
        return true;
    // Lots only drop: a close made now leaves less open than any close of this position before it.
    const std::optional<double> left =
        trading::PositionPatch::IsClosed(*position) ? std::optional<double>(0) : TradingEvents::FieldNum(*position, u"volume");
    return !left || std::abs(*left - (p.Volume - closeLots)) <= 1e-6;
}

// Valid only right after a successful read of the positions, since it takes the list as the truth.
PositionCloses::CloseSeen PositionCloses::SeenAfterRead(const api::PositionInfo& p, const QString& volumeText, double closeLots) {
    const api::PositionInfo* current = Find(p.Id);
    // Comes first: a position waiting for the dealer still has its old volume and would otherwise
    // pass for unchanged.
    if (current && current->ClosePending())
        return CloseSeen::Queued;
    if (!current && !volumeText.isEmpty())
        return CloseSeen::GoneUnderPart;
    // A whole close needs the position gone; a part needs the volume down by at least the lots
    // asked. From 1.00 with 0.40 asked, 0.60 counts as closed and 0.80 does not. The 1e-6 allows
    // for rounding.
    if (!current || (!volumeText.isEmpty() && current->Volume <= p.Volume - closeLots + 1e-6))
        return CloseSeen::Closed;
    return CloseSeen::Unchanged;
}

// An empty result means that nothing stands in the way and the caller may send. Any other result
// is the final answer to the press, including a success that belongs to the earlier close.
QCoro::Task<std::optional<TradeOutcome>> PositionCloses::SettleEarlierCloseAsync(QString id) {
    const std::weak_ptr<int> life = _life;
    if (auto unread = co_await _service.Send().ReadFirstWhileHoldsUnreadableAsync())
        co_return unread;
    const auto held = _s.UnsettledCloses.constFind(id);
    if (held == _s.UnsettledCloses.constEnd())
        co_return std::nullopt;
    const QString file = _s.HoldsFile;
    // Copied out of the map, because another read may settle and remove the entry during the
    // co_await below.
    const ServiceState::UnsettledClose e = *held;
    const api::PositionInfo& p = e.Before;
    const QString what = What(p, e.VolumeText);
    const QString head = what + u' ' + Side(p) + u' ' + p.Symbol;
    _service.Journal().Journal(QStringLiteral("Close ") + head + QStringLiteral(" · earlier close unknown · checking the position before sending again"),
                               QStringLiteral("order"));
    const OrderSend::BookRead read = co_await _service.Send().ReadBooksAfterNoAnswerAsync();
    if (life.expired())
        co_return WindowClosedOutcome();
    // Unread, or read under another account's session: still unknown, and its account's file keeps it.
    if (!read.Positions || _s.HoldsFile != file) {
        _service.Journal().Journal(QStringLiteral("Close ") + head + QStringLiteral(" · earlier close still unknown · nothing sent, check Positions"),
                                   QStringLiteral("order"));
        co_return TradeOutcome{OrderSend::TradeTimeoutText + QStringLiteral(" · earlier close of ") + head + QStringLiteral(" still unknown"), false};
    }
    // Settled meanwhile by the read after going live, which journaled it.
    const bool journal = _s.UnsettledCloses.remove(id) > 0;
    // The file is rewritten only when this call removed the entry; otherwise the reader that got
    // there first has changed the map.
    if (journal)
        _service.Send().SaveHolds();
    // Keeps the journal to one line for each settled close: if another read removed the entry,
    // that read has told it already, and only the trader's text is still needed.
    const auto note = [&](const QString& line) {
        if (journal)
            _service.Journal().Journal(line, QStringLiteral("order"));
    };
    const QString nothingSent = QStringLiteral(" · nothing new sent");
    // The verdict is about the earlier close, with its own lots and its own copy of the position,
    // not about the volume asked for on this press.
    switch (SeenAfterRead(p, e.VolumeText, e.Lots)) {
    case CloseSeen::Queued:
        note(QStringLiteral("Close ") + head + QStringLiteral(" · earlier close awaiting dealer review"));
        co_return TradeOutcome{Queued(what, p) + QStringLiteral(" (earlier close)") + nothingSent, true};
    case CloseSeen::GoneUnderPart:
        note(QStringLiteral("Close ") + head + QStringLiteral(" · ") + NoLongerOpenText);
        co_return TradeOutcome{NoLongerOpenText, false};
    case CloseSeen::Closed:
        note(QStringLiteral("Closed ") + head + QStringLiteral(" · earlier close confirmed"));
        RefreshAfterCloseLater(_service.Book());
        co_return TradeOutcome{QStringLiteral("closed ") + what + u' ' + p.Symbol + QStringLiteral(" (earlier close)") + nothingSent, true};
    case CloseSeen::Unchanged: break;
    }
    // The entry is already removed, so the next press finds nothing held and sends. This one does
    // not, as the trader should first learn that the earlier close failed.
    note(QStringLiteral("Close ") + head + QStringLiteral(" · earlier close not carried out"));
    co_return TradeOutcome{QStringLiteral("Earlier close of ") + head + QStringLiteral(" not carried out") + nothingSent
                               + QStringLiteral(", press again to send"),
                           false};
}

// Settles held closes in one pass against a positions list that has just been read. Returns
// whether the map changed, so the caller knows if there is anything to save.
bool PositionCloses::SettleHeldClosesAfterRead() {
    bool changed = false;
    for (auto it = _s.UnsettledCloses.begin(); it != _s.UnsettledCloses.end();) {
        const ServiceState::UnsettledClose& e = *it;
        // An empty Since marks a close that did not come back from an earlier session; it is left
        // for the next press on its position.
        if (e.Since.isEmpty()) {
            ++it;
            continue;
        }
        const QString head = QStringLiteral("Earlier close of ") + What(e.Before, e.VolumeText) + u' ' + Side(e.Before) + u' '
                             + e.Before.Symbol;
        QString what;
        // Each verdict is final here, even an unchanged position: it is journaled and the entry
        // goes.
        switch (SeenAfterRead(e.Before, e.VolumeText, e.Lots)) {
        case CloseSeen::Queued: what = QStringLiteral(" awaiting dealer review"); break;
        case CloseSeen::GoneUnderPart: what = QStringLiteral(" · ") + NoLongerOpenText; break;
        case CloseSeen::Closed: what = QStringLiteral(" carried out"); break;
        case CloseSeen::Unchanged: what = QStringLiteral(" not carried out"); break;
        }
        _service.Journal().Journal(head + what + QStringLiteral(" · confirmed ") + e.Since, QStringLiteral("order"));
        // erase returns the next entry, which is why the loop advances by hand; using the old
        // iterator afterwards would be undefined.
        it = _s.UnsettledCloses.erase(it);
        changed = true;
    }
    return changed;
}

// What the legs of one run share. Each leg holds it through a shared_ptr, so the gate and the
// counts last until the last leg ends, even if the run itself was left early.
struct PositionCloses::ManyRun {
    explicit ManyRun(async::Dispatcher& d) : Gate(d, CloseParallelism) {}
    // Lets at most CloseParallelism requests be out at the same time; the other legs wait for
    // their turn.
    async::AsyncSemaphore Gate;
    CloseCounts Counts;
    // Set by a leg whose answer could not be applied to the books, which then have to be read when
    // all legs are done.
    bool NeedRefetch = false;
    // Points to the caller's list and may be null. Legs write to it only while the window lives,
    // as the caller is then still waiting for the run.
    QStringList* Reasons = nullptr;
    std::optional<QString> Source;
    std::stop_token Cancel;
    QString HoldsFile;   // the account's the run was pressed under
};

QCoro::Task<void> PositionCloses::CloseLegAsync(std::shared_ptr<ManyRun> run, api::PositionInfo p, QString priceText,
                                                QString volumeText, double price, OwnTradeActionPtr action) {
    const std::weak_ptr<int> life = _life;
    // The limit of 86,400,000 ms is 24 hours, so in practice a leg waits until its turn comes or
    // the run is cancelled.
    const async::Ending turn = co_await run->Gate.WaitAsync(86'400'000, run->Cancel);
    // The run outlives the window; a turn that comes after it closed sends nothing.
    if (life.expired()) {
        // A turn that was granted has to be given back even though nothing is sent, or the legs
        // behind this one would wait in vain.
        if (turn == async::Ending::Done)
            run->Gate.Release();
        co_return;
    }
    // Without a turn there is nothing to release; only the ledger action has to be ended.
    if (turn != async::Ending::Done) {
        _s.Ledger.End(action);
        co_return;
    }
    ApiResult<JsonElement> result;
    try {
        const std::optional<QString> volume = volumeText.isEmpty() ? std::nullopt : std::optional<QString>(volumeText);
        result = co_await _s.Api->ClosePositionAsync(p.Id, priceText, volume, run->Source, run->Cancel);
    } catch (...) {
        // The turn is released on the failing way as well. A slot lost here would leave fewer for
        // the rest of the run, and in the end none.
        run->Gate.Release();
        if (!life.expired()) {
            // A leg that threw did not close: it counts as failed, and the books are read again.
            _s.Ledger.End(action);
            ++run->Counts.Failed;
            if (run->Reasons)
                run->Reasons->append(QStringLiteral("no answer"));
            run->NeedRefetch = true;
        }
        co_return;
    }
    // Freed as soon as the answer is in, so that a look-up or the bookkeeping below does not keep
    // other legs from sending.
    run->Gate.Release();
    if (life.expired())
        co_return;
    const double lots = volumeText.isEmpty() ? p.Volume : volumeText.toDouble();
    // The same double test as for a single close: either no usable answer, or one whose remaining
    // lots do not fit this leg.
    if (OrderSend::NoAnswer(result, OrderSend::Answer::Close) || !LeavesWhatThisCloseLeaves(p, lots, result)) {
        // Never sent again: the book read tells whether this leg closed.
        const TradeOutcome found = co_await ResolveNoAnswerCloseAsync(action, p, volumeText, lots, run->HoldsFile);
        if (life.expired())
            co_return;
        // A close found waiting for the dealer comes back as a success too, and is counted among
        // the closed.
        if (found.second) {
            ++run->Counts.Closed;
        } else {
            ++run->Counts.Failed;
            if (run->Reasons)
                run->Reasons->append(found.first);
        }
        run->NeedRefetch = true;
        co_return;
    }
    // A queued leg is counted as closed below but kept away from ApplyCloseResponse, since its
    // position is still open.
    const bool queued = result.Ok() && IsQueued(result.Value());
    if (result.Ok())
        ++run->Counts.Closed;
    else {
        ++run->Counts.Failed;
        if (run->Reasons)
            run->Reasons->append(ClosedElsewhere(result) ? NoLongerOpenText : OrderSend::TradeFail(result));
    }
    const QString amount = volumeText.isEmpty() ? LotsText(p.Volume) : volumeText + QStringLiteral(" of ") + LotsText(p.Volume);
    QString closePriceText;
    // When the answer is applied the leg leaves NeedRefetch alone: its row, sound and journal line
    // are already done.
    if (result.Ok() && !queued && ApplyCloseResponse(action, p, volumeText, price, result, closePriceText)) {
        _service.Journal().JournalOwnClose(
            ClosedPart(p, volumeText, result.Value()),
            trading::TradeLog::CloseLine(p.IsBuy, amount, p.Symbol, closePriceText, p.Ticket, action->DoneInMs()));
        co_return;
    }
    _s.Ledger.End(action);
    run->NeedRefetch = true;
    // Four cases in an order that matters: queued is a kind of success and must be asked first,
    // and closed elsewhere is a kind of refusal and must come before the general failure.
    _service.Journal().Journal(
        queued        ? QStringLiteral("Close ") + amount + u' ' + Side(p) + u' ' + p.Symbol +
                            QStringLiteral(" submitted · awaiting dealer review")
        : result.Ok() ? QStringLiteral("Closed ") + amount + u' ' + Side(p) + u' ' + p.Symbol + QStringLiteral(" @ ") + priceText
        : ClosedElsewhere(result)
            ? QStringLiteral("Close ") + amount + u' ' + Side(p) + u' ' + p.Symbol + QStringLiteral(" · ") + NoLongerOpenText
            : QStringLiteral("Close failed ") + p.Symbol + QStringLiteral(": ") + OrderSend::TradeFail(result),
        QStringLiteral("local"));
}

// Prepares all legs first and then waits for them together. The counts are the result; the text
// for each leg that failed or was skipped goes into reasons, if the caller passed a list.
QCoro::Task<PositionCloses::CloseCounts> PositionCloses::CloseManyAsync(QList<CloseLeg> legs, QString what, std::stop_token ct,
                                                                        std::optional<QString> source, QStringList* reasons) {
    const std::weak_ptr<int> life = _life;
    // Allocated on its own, not kept in this frame, because legs may still be running when this
    // coroutine returns.
    auto run = std::make_shared<ManyRun>(*_s.Ui);
    run->Reasons = reasons;
    run->Source = source;
    run->Cancel = ct;
    run->HoldsFile = _s.HoldsFile;
    std::vector<QCoro::Task<void>> tasks;
    if (!legs.isEmpty()) {
        // While the held closes cannot be read, any leg might repeat a close of unknown fate. The
        // whole run is therefore turned down, with one failure and one reason for each leg.
        if (const auto unread = co_await _service.Send().ReadFirstWhileHoldsUnreadableAsync()) {
            if (life.expired())
                co_return run->Counts;
            run->Counts.Failed = int(legs.size());
            if (reasons)
                for (qsizetype i = 0; i < legs.size(); ++i)
                    reasons->append(unread->first);
            co_return run->Counts;
        }
    }
    for (const CloseLeg& leg : legs) {
        // A leg with an unsettled earlier close is settled instead of sent, one after the other.
        // What became of the earlier close counts as this leg's result.
        if (_s.UnsettledCloses.contains(leg.Id)) {
            const std::optional<TradeOutcome> earlier = co_await SettleEarlierCloseAsync(leg.Id);
            if (life.expired())
                co_return run->Counts;
            if (earlier->second) {
                ++run->Counts.Closed;
            } else {
                ++run->Counts.Failed;
                if (reasons)
                    reasons->append(earlier->first);
            }
            run->NeedRefetch = true;
            continue;
        }
        // Looked up again for each leg, since settling another leg may have refreshed the books. A
        // position that is gone by now enters none of the counts.
        const api::PositionInfo* held = Find(leg.Id);
        if (!held)
            continue;
        const api::PositionInfo p = *held;
        const double live = _service.Send().SidePrice(p.Symbol, !p.IsBuy);
        // Nothing has been started for this leg yet, so skipping it leaves no ledger action
        // behind.
        if (!(live > 0) || !OrderSend::IsPathSafeId(p.Id)) {
            ++run->Counts.Skipped;
            if (reasons)
                reasons->append(live > 0 ? OrderSend::UnsafeIdText : QStringLiteral("no live price"));
            continue;
        }
        // The same rule as for a single close: lots that reach the full volume leave the text
        // empty and close the position whole.
        const QString volumeText = leg.Lots && *leg.Lots < p.Volume - 1e-9 ? LotsText(*leg.Lots) : QString();
        const double price = core::PriceRounding::RoundToTick(live, p.Digits);
        const QString priceText = core::PriceRounding::Format(price, p.Digits);
        auto action = _s.Ledger.BeginClose(p.Id, volumeText.isEmpty() ? p.Volume : volumeText.toDouble(), _service.Send().NowMs());
        // The leg starts running inside this call and stops at the gate if no turn is free, so
        // requests may be out before the loop has finished.
        tasks.push_back(CloseLegAsync(run, p, priceText, volumeText, price, action));
    }
    const int started = int(tasks.size());
    // Waits for every leg, also the failed ones; legs catch the exceptions of their requests and
    // record them in the counts.
    co_await async::WhenAll(std::move(tasks));
    if (life.expired()) {
        // Legs cut off by the closed window count as not closed.
        CloseCounts cut = run->Counts;
        // With 5 legs started and 2 closed, 3 are reported as failed, whether or not their
        // requests went out.
        cut.Failed = started - cut.Closed;
        co_return cut;
    }
    const CloseCounts counts = run->Counts;
    QString line = what + QStringLiteral(" · ") + QString::number(counts.Closed) + QStringLiteral(" closed");
    if (counts.Failed > 0)
        line += QStringLiteral(" · ") + QString::number(counts.Failed) + QStringLiteral(" failed");
    if (counts.Skipped > 0)
        line += QStringLiteral(" · ") + QString::number(counts.Skipped) + QStringLiteral(" no price");
    _service.Journal().Journal(line, QStringLiteral("local"));
    // A single leg whose answer was applied has already brought the books up to date. Several
    // legs, or one that could not be applied, end with a full read.
    if (run->NeedRefetch || started > 1) {
        Books& books = _service.Book();
        // Read one after the other, with a stop between two reads if the window closes; the counts
        // are returned in either case.
        for (auto refresh : {&Books::RefreshPositionsAsync, &Books::RefreshHistoryAsync, &Books::RefreshBalanceAsync,
                             &Books::RefreshAccountAsync}) {
            co_await (books.*refresh)(ct);
            if (life.expired())
                break;
        }
    }
    co_return counts;
}

// Closes each listed position whole. An id that occurs twice is used once, as every leg sends a
// request of its own and the second would meet a position already closing.
QCoro::Task<TradeOutcome> PositionCloses::CloseIdsAsync(QStringList ids, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    QList<CloseLeg> legs;
    QSet<QString> seen;
    for (const QString& id : ids) {
        if (seen.contains(id) || !Find(id))
            continue;
        seen.insert(id);
        legs.append({id, std::nullopt});
    }
    if (legs.isEmpty())
        co_return TradeOutcome{QStringLiteral("position no longer open"), false};
    QStringList reasons;
    const QString what = QStringLiteral("Close ") + QString::number(legs.size()) + QStringLiteral(" positions (chart)");
    const CloseCounts counts = co_await CloseManyAsync(legs, what, ct, std::nullopt, &reasons);
    if (life.expired())
        co_return WindowClosedOutcome();
    // Skipped legs count against success as well, so the trader is not told that all went well
    // while a position stayed open without a price.
    co_return TradeOutcome{CountsLine(QStringLiteral("Close all"), counts, reasons), counts.Failed + counts.Skipped == 0};
}

// Takes a fraction, not a percentage: 0.25 becomes 25 for PartialLots, which works within the
// symbol's smallest lot and lot step.
QCoro::Task<TradeOutcome> PositionCloses::PartialCloseAsync(QStringList ids, double fraction, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    const auto terms = PartialLotTerms();
    QList<CloseLeg> legs;
    for (const QString& id : ids) {
        const api::PositionInfo* p = Find(id);
        if (!p)
            continue;
        const auto [minLot, step] = terms(p->Symbol);
        const double lots = trading::SmartRules::PartialLots(p->Volume, fraction * 100, minLot, step);
        // When the computed part reaches the whole volume, the leg becomes a whole close.
        legs.append({p->Id, lots >= p->Volume - 1e-9 ? std::nullopt : std::optional(lots)});
    }
    QStringList reasons;
    const QString what = QStringLiteral("Partial close ") + QString::number(std::round(fraction * 100), 'f', 0) + u'%';
    const CloseCounts counts = co_await CloseManyAsync(legs, what, ct, std::nullopt, &reasons);
    if (life.expired())
        co_return WindowClosedOutcome();
    co_return TradeOutcome{CountsLine(what, counts, reasons), counts.Failed + counts.Skipped == 0};
}

// Carries out a plan made beforehand, such as the one PlanPartialClose returns. Full legs go
// without lots, so they close whatever is open at that time and not the volume noted in the plan.
QCoro::Task<TradeOutcome> PositionCloses::ExecutePartialPlanAsync(QList<trading::SmartRules::PartialLeg> plan, double percentage,
                                                                  std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    int full = 0;
    double total = 0;
    QList<CloseLeg> legs;
    for (const auto& leg : plan) {
        full += leg.Full ? 1 : 0;
        total += leg.Lots;
        legs.append({leg.Id, leg.Full ? std::nullopt : std::optional(leg.Lots)});
    }
    const QString pct = QString::number(std::round(percentage), 'f', 0);
    // The first arg call fills %1 and %2 together, the next two fill %3 and %4. Legs of 0.50 in
    // full and 0.20 and 0.10 reduced read "0.80 lots: 1 in full, 2 reduced".
    const QString what = QStringLiteral("Partial close %1% of total (%2 lots: %3 in full, %4 reduced)")
                             .arg(pct, QString::number(total, 'f', 2))
                             .arg(full)
                             .arg(plan.size() - full);
    QStringList reasons;
    const CloseCounts counts = co_await CloseManyAsync(legs, what, ct, QStringLiteral("stm_bulk"), &reasons);
    if (life.expired())
        co_return WindowClosedOutcome();
    co_return TradeOutcome{CountsLine(QStringLiteral("Partial close ") + pct + u'%', counts, reasons),
                           counts.Failed == 0 && counts.Skipped == 0};
}

// Settles a bulk close without a usable answer by looking for each id that was open before it. The
// ids are the caller's own list, so this works even when they were not sent along.
QCoro::Task<TradeOutcome> PositionCloses::ResolveNoAnswerBulkAsync(QString label, QString what, QStringList ids, QString scope) {
    const std::weak_ptr<int> life = _life;
    _service.Journal().Journal(what + QStringLiteral(" · no response · checking the positions"), QStringLiteral("order"));
    const OrderSend::BookRead read = co_await _service.Send().ReadBooksAfterNoAnswerAsync();
    if (life.expired())
        co_return WindowClosedOutcome();
    // Nothing can be said of any position, so all ids are reported as not closed and no id is
    // noted as closed in bulk.
    if (!read.Positions) {
        _service.Journal().Journal(what + OrderSend::UnreadBookLine, QStringLiteral("order"));
        co_return TradeOutcome{trading::ResultLine::Pack(trading::ResultLine::Closed(label, 0, int(ids.size())),
                                                         OrderSend::TradeTimeoutText),
                               false};
    }
    int closed = 0, open = 0;
    QSet<QString> gone;
    for (const QString& id : ids) {
        if (Find(id)) {
            ++open;
        } else {
            ++closed;
            gone.insert(id);
        }
    }
    if (!gone.isEmpty()) {
        NoteBulkClosed(gone);
        // A fresh random key stands for the whole batch, so it gets one sound and not one for each
        // position.
        const QString key = QStringLiteral("bulk:") + OrderSend::NewIdempotencyKey();
        _service.TradeEvents().PlayCloseSound(audio::Sound::TradeClosed, key, key);
        RefreshAfterCloseLater(_service.Book());
    }
    // Only the whole book, or one symbol's, must be gone; a profit or loss filter closes some of it.
    const bool whole = scope == u"ALL" || scope == u"SYMBOL";
    // For ALL with 5 ids, 4 gone and 1 open is not done. For PROFIT the same result is done, as
    // the open one may simply not have been in profit.
    const bool done = closed > 0 && (!whole || open == 0);
    _service.Journal().Journal(what + QStringLiteral(" · ") + QString::number(closed) + QStringLiteral(" of ") + QString::number(ids.size())
                                   + QStringLiteral(" closed · ")
                                   + (done ? QStringLiteral("confirmed after no response")
                                           : QStringLiteral("no response, check Positions")),
                               QStringLiteral("order"));
    // Follows the same split: the whole book reports each position still open, here 1, while a
    // filter reports 0 once something closed and 1 if nothing did.
    const int failed = whole ? open : (closed > 0 ? 0 : 1);
    const QString line = trading::ResultLine::Closed(label, closed, failed);
    co_return TradeOutcome{done ? line : trading::ResultLine::Pack(line, OrderSend::TradeTimeoutText), done};
}

// Skipped legs are shown as failed, because the trader's line knows only two groups; the reasons
// follow on a second line.
QString PositionCloses::CountsLine(const QString& label, const CloseCounts& counts, const QStringList& reasons) {
    QString line = trading::ResultLine::Counts(label, counts.Closed, QStringLiteral("closed"), counts.Failed + counts.Skipped,
                                               QStringLiteral("failed"));
    if (const QString why = trading::ResultLine::Why(reasons); !why.isEmpty())
        line += u'\n' + why;
    return line;
}

// Closes two positions against each other with one request. This is not entered in the ledger;
// after a plain answer the books are read again instead of being patched.
QCoro::Task<TradeOutcome> PositionCloses::CloseByAsync(QString id, QString againstId, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    const api::PositionInfo* heldA = Find(id);
    const api::PositionInfo* heldB = Find(againstId);
    if (!heldA || !heldB)
        co_return TradeOutcome{QStringLiteral("position no longer open"), false};
    // Both are copied before the request: the look-up compares their old volumes with the new
    // ones, and a refresh may replace the list behind the pointers.
    const api::PositionInfo a = *heldA, b = *heldB;
    if (a.ClosePending() || b.ClosePending())
        co_return TradeOutcome{QStringLiteral("close already awaiting the dealer"), false};
    if (!OrderSend::IsPathSafeId(a.Id))
        co_return TradeOutcome{OrderSend::UnsafeIdText, false};
    const auto result = co_await _s.Api->CloseByAsync(a.Id, b.Id, ct);
    if (life.expired())
        co_return WindowClosedOutcome();
    const QString what = ShortPosition(a) + QStringLiteral(" by ") + ShortPosition(b);
    Books& books = _service.Book();
    // Must come before the answer is read as success or failure, since an answer of this kind is
    // neither.
    if (OrderSend::NoAnswer(result, OrderSend::Answer::CloseBy))
        co_return co_await ResolveNoAnswerCloseByAsync(a, b, what);
    if (result.Ok() && IsQueued(result.Value())) {
        _service.Journal().Journal(QStringLiteral("Close by ") + what + QStringLiteral(" submitted · awaiting dealer review"),
                                   QStringLiteral("order"));
        if (!co_await books.RefreshAsync(life, ct, BookPart::Positions, BookPart::Orders))
            co_return WindowClosedOutcome();
        co_return TradeOutcome{trading::ResultLine::Counts(QStringLiteral("Close by"), 1, QStringLiteral("submitted"), 0,
                                                           QStringLiteral("failed")) +
                                   u'\n' + what + QStringLiteral(": awaiting dealer review"),
                               true};
    }
    // Gives empty text for a failed answer and takes a number as it was written, so price and lots
    // appear exactly as the server sent them.
    auto raw = [&](QStringView field) {
        if (!result.Ok() || !result.Value().IsObject())
            return QString();
        const JsonElement e = result.Value().Get(field);
        return e.IsString() ? e.String() : e.RawNumber();
    };
    const QString price = raw(u"closePrice"), lots = raw(u"closeVolume");
    _service.Journal().Journal(result.Ok() ? QStringLiteral("Closed ") + lots + QStringLiteral(" lots ") + a.Symbol +
                                                 QStringLiteral(": ") + what + QStringLiteral(" @ ") + price
                                           : QStringLiteral("Close by failed: ") + OrderSend::TradeFailForLog(result),
                               QStringLiteral("order"));
    if (!co_await books.RefreshAsync(life, ct, BookPart::Positions, BookPart::History, BookPart::Balance, BookPart::Account))
        co_return WindowClosedOutcome();
    if (result.Ok())
        co_return TradeOutcome{trading::ResultLine::Counts(QStringLiteral("Close by"), 1, QStringLiteral("done"), 0,
                                                           QStringLiteral("failed")) +
                                   QStringLiteral("\nclosed ") + lots + QStringLiteral(" lots ") + a.Symbol +
                                   QStringLiteral(" by each other @ ") + price,
                               true};
    QString text = trading::ResultLine::Counts(QStringLiteral("Close by"), 0, QStringLiteral("done"), 1, QStringLiteral("failed"));
    if (const QString fail = OrderSend::TradeFail(result); !fail.isEmpty())
        text += u'\n' + fail;
    co_return TradeOutcome{text, false};
}

// Looks up a close by whose answer did not tell the outcome. No hold is kept, not even when the
// books cannot be read; the trader is then asked to check the positions.
QCoro::Task<TradeOutcome> PositionCloses::ResolveNoAnswerCloseByAsync(api::PositionInfo a, api::PositionInfo b, QString what) {
    const std::weak_ptr<int> life = _life;
    _service.Journal().Journal(QStringLiteral("Close by ") + what + QStringLiteral(" · no response · checking the positions"),
                               QStringLiteral("order"));
    const OrderSend::BookRead read = co_await _service.Send().ReadBooksAfterNoAnswerAsync();
    if (life.expired())
        co_return WindowClosedOutcome();
    if (!read.Positions) {
        _service.Journal().Journal(QStringLiteral("Close by ") + what + OrderSend::UnreadBookLine, QStringLiteral("order"));
        co_return TradeOutcome{trading::ResultLine::Counts(QStringLiteral("Close by"), 0, QStringLiteral("done"), 1,
                                                           QStringLiteral("failed")) +
                                   u'\n' + OrderSend::TradeTimeoutText,
                               false};
    }
    const api::PositionInfo* nowA = Find(a.Id);
    const api::PositionInfo* nowB = Find(b.Id);
    // Asked before the volumes are compared, as a pair waiting for the dealer has not shrunk yet.
    // One waiting leg is enough, because both belong to the same request.
    if ((nowA && nowA->ClosePending()) || (nowB && nowB->ClosePending())) {
        _service.Journal().Journal(QStringLiteral("Close by ") + what + QStringLiteral(" submitted · awaiting dealer review"),
                                   QStringLiteral("order"));
        co_return TradeOutcome{trading::ResultLine::Counts(QStringLiteral("Close by"), 1, QStringLiteral("submitted"), 0,
                                                           QStringLiteral("failed")) +
                                   u'\n' + what + QStringLiteral(": awaiting dealer review"),
                               true};
    }
    // Both legs close by the smaller volume: either one gone or smaller means the pair closed.
    const auto reduced = [](const api::PositionInfo* now, const api::PositionInfo& before) {
        // With 1.00 against 0.40, the first is left at 0.60 and the second is gone, so both tests
        // are true. Differences up to 1e-6 count as unchanged.
        return !now || now->Volume < before.Volume - 1e-6;
    };
    if (reduced(nowA, a) || reduced(nowB, b)) {
        _service.Journal().Journal(QStringLiteral("Closed by each other: ") + what + QStringLiteral(" · confirmed after no response"),
                                   QStringLiteral("order"));
        RefreshAfterCloseLater(_service.Book());
        co_return TradeOutcome{trading::ResultLine::Counts(QStringLiteral("Close by"), 1, QStringLiteral("done"), 0,
                                                           QStringLiteral("failed")) +
                                   QStringLiteral("\nclosed ") + what + QStringLiteral(" by each other · confirmed after no response"),
                               true};
    }
    _service.Journal().Journal(QStringLiteral("Close by ") + what +
                                   QStringLiteral(" · no response · the positions are unchanged, check Positions"),
                               QStringLiteral("order"));
    co_return TradeOutcome{trading::ResultLine::Counts(QStringLiteral("Close by"), 0, QStringLiteral("done"), 1,
                                                       QStringLiteral("failed")) +
                               u'\n' + OrderSend::TradeTimeoutText,
                           false};
}

// Two steps that cannot be undone together: a whole close, then a market order for the other side.
// Each step that fails gets its own text, so the trader knows whether the old position is still
// open.
QCoro::Task<TradeOutcome> PositionCloses::ReversePositionAsync(QString id, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    const api::PositionInfo* held = Find(id);
    if (!held)
        co_return TradeOutcome{QStringLiteral("position not found"), false};
    const api::PositionInfo p = *held;
    const QString side = p.IsBuy ? QStringLiteral("SELL") : QStringLiteral("BUY");
    const auto terms = _service.Ticks().SymbolInfoFor(p.Symbol);
    // Worked out before the close. If the volume cannot be ordered, the refusal comes while the
    // position is still untouched; an unknown symbol passes zeros for its terms.
    const auto plan = trading::ReverseVolume::For(p.Volume, terms ? terms->MinLot : 0, terms ? terms->MaxLot : 0,
                                                  terms ? terms->LotStep : 0);
    if (api::PlainError::RawLog())
        api::PlainError::RawLog()(trading::ReverseVolume::RawLine(api::Tickets::Label(p.Ticket), p.Volume, side, plan.Wire,
                                                                  terms ? terms->MinLot : 0, terms ? terms->LotStep : 0,
                                                                  terms ? terms->MaxLot : 0));
    if (plan.Refusal)
        co_return TradeOutcome{trading::ReverseVolume::NotReversed(*plan.Refusal, side, plan.Wire), false};
    // Uses the ordinary single close with its look-up, so the step below relies on a confirmed
    // result and not merely on a request sent.
    const TradeOutcome closed = co_await ClosePositionByIdAsync(p.Id, std::nullopt, ct);
    // No opposite order once the window is gone, whatever became of the close.
    if (life.expired())
        co_return WindowClosedOutcome();
    if (!closed.second)
        co_return TradeOutcome{QStringLiteral("not reversed: close failed (") + closed.first + u')', false};
    // A queued close also reports success, so only its text tells it apart. Opening the other side
    // now would leave both positions standing; whoever changes the wording of Queued has to change
    // this test too.
    if (closed.first.contains(QLatin1String("awaiting dealer"), Qt::CaseInsensitive))
        co_return TradeOutcome{QStringLiteral("reverse: ") + closed.first +
                                   QStringLiteral(" · the opposite side is not opened until the dealer closes it"),
                               true};
    // The price is fetched anew, as time has passed since the close. A closed buy now sells and a
    // closed sell now buys, which is why the side is negated.
    const double price = _service.Send().SidePrice(p.Symbol, !p.IsBuy);
    if (!(price > 0))
        co_return TradeOutcome{QStringLiteral("closed, but the opposite side could not open: ") +
                                   _service.Ticks().PriceProblem(p.Symbol),
                               false};
    PreparedOrder order;
    order.Symbol = p.Symbol;
    order.Side = side;
    order.Type = QStringLiteral("MARKET");
    order.Volume = plan.Volume;
    order.Price = price;
    order.Reference = price;
    order.Digits = p.Digits;
    const TradeOutcome placed = co_await _service.Send().PlaceTicketOrderAsync(order, ct);
    if (life.expired())
        co_return WindowClosedOutcome();
    if (placed.second)
        co_return TradeOutcome{QStringLiteral("reversed: now ") + side + u' ' + plan.Wire + u' ' + p.Symbol, true};
    // Here the position is closed and nothing replaced it, so the text names both halves.
    co_return TradeOutcome{QStringLiteral("closed · opposite order failed: ") + placed.first, false};
}

}  // namespace ondel::app

namespace ondel::app {

// The returned function holds this object, so it is meant for use at once and not for keeping. A
// symbol without terms is planned with 0.01 for both the smallest lot and the step.
trading::SmartRules::LotTerms PositionCloses::PartialLotTerms() const {
    return [this](const QString& symbol) {
        const auto info = _s.Symbols.constFind(symbol.toUpper());
        return info != _s.Symbols.constEnd() ? std::pair{info->SymbolMinLot(), info->SymbolLotStep()} : std::pair{0.01, 0.01};
    };
}

// Only plans and sends nothing, so it can serve a preview. Ids no longer in the books are left
// out, and the shares are worked out over those that remain.
std::pair<QList<trading::SmartRules::PartialLeg>, QList<trading::SmartRules::PartialSymbolPlan>>
PositionCloses::PlanPartialClose(const QStringList& ids, double percentage) {
    QList<trading::SmartRules::PartialCandidate> candidates;
    for (const QString& id : ids)
        if (const api::PositionInfo* p = Find(id))
            candidates.append({p->Id, p->Symbol, p->Volume, p->OpenedAt});
    return trading::SmartRules::PlanPartialClose(candidates, percentage, PartialLotTerms());
}

// Moves the start of the closes to be read back to this one and asks for that read. Without a time
// it starts 120 s before now, to leave room for a close made a little earlier.
void PositionCloses::NotePartialClose(const QString& at) {
    const QString from = !at.isEmpty() ? at
                                       : _s.Ui->Time().UtcNow().addSecs(-120).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
    // Comparing text works because times in this fixed UTC layout sort in the order of time. The
    // earliest start wins, so several closes are covered by one read.
    if (_s.ClosesFrom.isEmpty() || from < _s.ClosesFrom)
        _s.ClosesFrom = from;
    _service.Config().RequestRefetch(Refetch::HistoryCloses);
}

}  // namespace ondel::app

namespace ondel::app {

// Decides whether one bulk request can express the wish; an empty result means closing leg by leg.
// "all" with a symbol gives SYMBOL, "losing" alone gives LOSS, but "losing" with a symbol or
// limited to BUY gives none.
std::optional<QString> PositionCloses::ServerBulkScope(const QString& filter, const QString& scope,
                                                       const std::optional<QString>& symbol) {
    if (scope != u"ALL")
        return std::nullopt;
    if (filter == u"all")
        return symbol ? QStringLiteral("SYMBOL") : QStringLiteral("ALL");
    if (symbol)
        return std::nullopt;
    if (filter == u"profitable")
        return QStringLiteral("PROFIT");
    if (filter == u"losing")
        return QStringLiteral("LOSS");
    return std::nullopt;
}

// Describes a position from the books, so it has to be called before the closed row is taken out;
// afterwards only the word "position" is left.
QString PositionCloses::CloseRef(const QString& positionId) const {
    const api::PositionInfo* p = nullptr;
    for (const auto& held : _service.Book().Positions())
        if (held.Id == positionId) {
            p = &held;
            break;
        }
    if (!p)
        return QStringLiteral("position");
    const QString ticket = api::Tickets::Label(p->Ticket);
    return (ticket.isEmpty() ? QString() : ticket + u' ') + QString::number(p->Volume, 'f', 2) + u' '
           + (p->IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL")) + u' ' + p->Symbol;
}

// Notes when these ids were closed by a bulk request. Old entries are dropped on each call, which
// keeps the map from growing over a long session.
void PositionCloses::NoteBulkClosed(const QSet<QString>& ids) {
    const qint64 now = _service.Send().NowMs();
    _s.BulkClosed.removeIf([now](const auto& it) { return now - it.value() > TradingEvents::BulkCloseMemoryMs; });
    for (const QString& id : ids)
        _s.BulkClosed.insert(id, now);
}

// Answers once for each id: the note is erased even when it is too old to count, so a second call
// for the same id gives false.
bool PositionCloses::TakeBulkClosed(const QString& id) {
    const auto it = _s.BulkClosed.constFind(id);
    if (it == _s.BulkClosed.constEnd())
        return false;
    const bool recent = _service.Send().NowMs() - it.value() <= TradingEvents::BulkCloseMemoryMs;
    _s.BulkClosed.erase(it);
    return recent;
}

// Takes one of two ways: a single bulk request if the server has a scope for the filter, otherwise
// one close for each matching row. Both end in the same kind of result line for the trader.
QCoro::Task<TradeOutcome> PositionCloses::CloseFilteredAsync(QString filter, std::stop_token ct, QString scope,
                                                             std::optional<QString> symbol, std::optional<QString> source) {
    const std::weak_ptr<int> life = _life;
    QString what = QStringLiteral("Close ") + filter;
    if (symbol)
        what += QStringLiteral(" on ") + *symbol;
    if (scope != u"ALL")
        what += QStringLiteral(" (") + scope + u')';
    const QString label = filter == u"profitable" ? QStringLiteral("Close profitable")
                          : filter == u"losing"   ? QStringLiteral("Close losing")
                                                  : QStringLiteral("Close all");
    Books& books = _service.Book();
    const std::optional<QString> bulkScope = ServerBulkScope(filter, scope, symbol);
    if (!bulkScope) {
        QList<CloseLeg> legs;
        const auto& rows = _s.Vm->Dock()->Positions();
        for (int i = 0; i < rows.Count(); ++i) {
            const auto row = rows.At(i);
            if (symbol && row->Symbol().compare(*symbol, Qt::CaseInsensitive) != 0)
                continue;
            if ((scope == u"BUY" && !row->IsBuy()) || (scope == u"SELL" && row->IsBuy()))
                continue;
            // A result of exactly 0 is neither profitable nor losing; the negated comparisons also
            // leave out a row whose result is NaN.
            if ((filter == u"profitable" && !(row->QuotePnl() > 0)) || (filter == u"losing" && !(row->QuotePnl() < 0)))
                continue;
            legs.append({row->Id(), std::nullopt});
        }
        QStringList reasons;
        const CloseCounts counts = co_await CloseManyAsync(legs, what, ct, source, &reasons);
        if (life.expired())
            co_return WindowClosedOutcome();
        co_return TradeOutcome{trading::ResultLine::Pack(trading::ResultLine::Closed(label, counts.Closed, counts.Failed + counts.Skipped),
                                                         trading::ResultLine::Why(reasons)),
                               counts.Failed + counts.Skipped == 0};
    }

    QStringList ids;
    QSet<QString> seen;
    for (const auto& p : books.Positions()) {
        // Rows without an id cannot be found again after the request, and repeated ids would
        // distort the count in a look-up.
        if (p.Id.isEmpty() || seen.contains(p.Id))
            continue;
        if (*bulkScope == u"SYMBOL" && p.Symbol.compare(*symbol, Qt::CaseInsensitive) != 0)
            continue;
        seen.insert(p.Id);
        ids.append(p.Id);
    }
    // The ids go along only if there are some and no more than MaxBulkIds; otherwise the scope
    // alone says what to close. The local list stays complete for the look-up.
    const std::optional<QStringList> sentIds =
        !ids.isEmpty() && ids.size() <= MaxBulkIds ? std::optional<QStringList>(ids) : std::nullopt;
    // Sent once: a bulk close has no key to look up, so it is never repeated.
    auto call = _s.Api->CloseBulkAsync(*bulkScope, *bulkScope == u"SYMBOL" ? symbol : std::nullopt, ct, source, sentIds);
    const api::ApiResult<io::JsonElement> result = co_await std::move(call);
    if (life.expired())
        co_return WindowClosedOutcome();
    // The look-up gets the scope, since it decides whether a position still open counts as a
    // failure.
    if (OrderSend::NoAnswer(result, OrderSend::Answer::BulkClose))
        co_return co_await ResolveNoAnswerBulkAsync(label, what, ids, *bulkScope);
    if (!result.Ok()) {
        const QString why = OrderSend::TradeFail(result);
        _service.Journal().Journal(what + QStringLiteral(" failed: ") + OrderSend::TradeFailForLog(result), QStringLiteral("local"));
        if (!co_await books.RefreshAsync(life, ct, BookPart::Positions))
            co_return WindowClosedOutcome();
        co_return TradeOutcome{why, false};
    }

    // An answer that is no object is replaced by an empty element, so the counts below come out as
    // 0 and no rows are read.
    const io::JsonElement answer = result.Value().IsObject() ? result.Value() : io::JsonElement();
    const QSet<QString> closedIds = trading::BulkCloseResult::ClosedIds(answer);
    auto count = [&](QStringView name) { return answer.Get(name).IsNumber() ? int(answer.Get(name).Double().value_or(0)) : 0; };
    const int requested = count(u"requested"), successful = count(u"successful"), failed = count(u"failed"),
              queued = count(u"queued");
    QStringList closeReasons;
    const io::JsonElement results = answer.Get(u"results");
    if (results.IsArray()) {
        for (const io::JsonElement& row : results.Items()) {
            const QString pid = TradingEvents::Field(row, u"positionId");
            // Each row is one of three: closed, queued without an error, or refused. This loop has
            // to run before closed rows leave the books, as the journal texts take volume and side
            // from there.
            if (row.Get(u"closed").Bool().value_or(false)) {
                const QString price = TradingEvents::Field(row, u"closePrice");
                // A bulk close closes a position whole.
                const api::PositionInfo* held = Find(pid);
                // If the position is no longer in the books its volume is unknown and stays empty;
                // the remaining lots are 0 in any case.
                const CloseId close{pid, held ? std::optional<double>(held->Volume) : std::nullopt, 0.0};
                _service.Journal().JournalOwnClose(close, QStringLiteral("Closed ") + CloseRef(pid) + QStringLiteral(" @ ")
                                                            + (price.isEmpty() ? QStringLiteral("?") : price)
                                                            + QStringLiteral(" (bulk)"));
            } else if (row.Get(u"queued").Bool().value_or(false) && !row.Get(u"error").IsString()) {
                _service.Journal().Journal(QStringLiteral("Close ") + CloseRef(pid)
                                               + QStringLiteral(" submitted · awaiting dealer review (bulk)"),
                                           QStringLiteral("order"));
            } else {
                closeReasons.append(ClosedElsewhere(row) ? NoLongerOpenText : trading::TradeError::DecideRow(row));
            }
        }
    }
    // One queued position is enough for the line to speak of submitted ones, since the closed
    // count would then say nothing about what is still waiting.
    QString summary = queued > 0 ? what + QStringLiteral(" · ") + QString::number(queued) + QStringLiteral(" of ")
                                       + QString::number(requested) + QStringLiteral(" submitted, awaiting dealer review")
                                 : what + QStringLiteral(" · ") + QString::number(successful) + QStringLiteral(" of ")
                                       + QString::number(requested) + QStringLiteral(" closed");
    if (failed > 0)
        summary += QStringLiteral(" · ") + QString::number(failed) + QStringLiteral(" failed");
    QStringList distinct;
    // Many rows tend to share one reason, so each text appears once in the journal line, in the
    // order of its first row. The full list is kept for the trader's result.
    for (const QString& r : closeReasons)
        if (!distinct.contains(r))
            distinct.append(r);
    if (!distinct.isEmpty())
        summary += QStringLiteral(" · ") + distinct.join(QStringLiteral(", "));
    _service.Journal().Journal(summary, QStringLiteral("local"));

    if (!closedIds.isEmpty()) {
        const qsizetype before = books.Positions().size();
        // Closed rows vanish at once and do not wait for the refreshes below. PositionsApplied is
        // called only if a row was really taken out, as events may have removed them before.
        books.Positions().removeIf([&](const api::PositionInfo& p) { return closedIds.contains(p.Id); });
        if (books.Positions().size() != before)
            books.PositionsApplied();
        NoteBulkClosed(closedIds);
        // As in the bulk look-up, one random key makes the whole batch a single sound.
        const QString key = QStringLiteral("bulk:") + OrderSend::NewIdempotencyKey();
        _service.TradeEvents().PlayCloseSound(audio::Sound::TradeClosed, key, key);
    }
    // Named tasks: each awaited in turn, all already running.
    auto positions = books.RefreshPositionsAsync(ct);
    auto orders = books.RefreshOrdersAsync(ct);
    auto history = books.RefreshHistoryAsync(ct);
    auto balance = books.RefreshBalanceAsync(ct);
    auto account = books.RefreshAccountAsync(ct);
    co_await std::move(positions);
    // Tested after each wait and not only at the end, so that a closed window is reported without
    // waiting for the remaining reads; those go on by themselves.
    if (life.expired())
        co_return WindowClosedOutcome();
    co_await std::move(orders);
    if (life.expired())
        co_return WindowClosedOutcome();
    co_await std::move(history);
    if (life.expired())
        co_return WindowClosedOutcome();
    co_await std::move(balance);
    if (life.expired())
        co_return WindowClosedOutcome();
    co_await std::move(account);
    if (life.expired())
        co_return WindowClosedOutcome();

    QString line;
    QStringList reasons = closeReasons;
    // Mirrors the journal's choice: with queued positions the line counts those, and the dealer
    // hint is added only when nothing failed and no other reason is known.
    if (queued > 0) {
        line = trading::ResultLine::Counts(label, queued, QStringLiteral("submitted"), failed, QStringLiteral("failed"));
        if (reasons.isEmpty() && failed == 0)
            reasons = {QStringLiteral("awaiting dealer review")};
    } else {
        line = trading::ResultLine::Closed(label, successful, failed);
    }
    // Success depends on the server's failed count alone, so a request that matched no position
    // and failed at none is reported as done.
    co_return TradeOutcome{trading::ResultLine::Pack(line, trading::ResultLine::Why(reasons)), failed == 0};
}

}  // namespace ondel::app
