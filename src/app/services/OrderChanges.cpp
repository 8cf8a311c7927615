/*
 * Changes open positions, pending orders, queued closes and dealer requotes on the server, and
 * works out what became of each request. The usual path is to find the item in the book, check it,
 * send, then either take the new state from the answer or read the book again, and write a journal
 * line. A trade request that gets no answer is not repeated: the Resolve methods and
 * BulkRowsFromBookAsync re-read the books and compare them with what was asked. The coroutines
 * hold a weak reference to _life and test it after a wait, because this object may be gone by
 * then; an expired one ends the method without touching members. The last part keeps the local
 * comments and origins of positions in the settings and on the dock's rows.
 */
#include "app/services/OrderChanges.h"

#include "app/services/Books.h"
#include "app/services/ChartFeed.h"
#include "app/services/MarketDataService.h"
#include "app/services/PollsAndConfig.h"
#include "app/services/PositionCloses.h"
#include "app/services/ServiceState.h"
#include "app/services/TickPipeline.h"
#include "app/services/TradingEvents.h"
#include "app/services/TradingJournal.h"
#include "shared/api/records/Tickets.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/journal/BreakEvenLog.h"
#include "shared/trading/positions/PositionPatch.h"
#include "shared/trading/ticket/AmountSlTp.h"
#include "shared/trading/ticket/AmountSupport.h"
#include "shared/trading/ticket/SlTpValidation.h"
#include "shared/trading/ticket/ClientRefusal.h"
#include "shared/trading/positions/ResultLine.h"
#include "shared/audio/SoundService.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "shared/diagnostics/PerfLog.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ondel::app {

using api::ApiResult;
using api::SlTpChange;
using io::JsonElement;
using trading::OwnTradeActionPtr;

namespace {

// An empty value stays empty, because an empty level stands for removal; turning it into 0 would
// make it a price.
std::optional<double> Rounded(const std::optional<double>& v, int digits) {
    if (!v)
        return std::nullopt;
    return core::PriceRounding::RoundToTick(*v, digits);
}

// Two levels match when they differ by less than 1e-9, which absorbs floating-point noise but not
// a price step. An empty wanted value matches only an empty actual one, so a removal is confirmed
// only when the level is really absent.
bool Same(const std::optional<double>& actual, const std::optional<double>& wanted) {
    if (wanted)
        return actual && std::abs(*actual - *wanted) < 1e-9;
    return !actual;
}

QString LevelText(const std::optional<double>& v, int digits) {
    return v ? core::PriceRounding::Format(*v, digits) : QStringLiteral("none");
}

}  // namespace

// Returns a pointer into the book's own list, or null. It is valid only until that list changes,
// so callers that go on to co_await copy the position first and look it up again afterwards. The
// const view keeps the loop from detaching the Qt container.
const api::PositionInfo* OrderChanges::FindPosition(const QString& id) {
    for (const api::PositionInfo& p : std::as_const(_service.Book().Positions()))
        if (p.Id == id)
            return &p;
    return nullptr;
}

// Matches the symbol without regard to case and returns copies, so the result stays usable after
// the book is refreshed. No match gives an empty list.
QList<api::PositionInfo> OrderChanges::PositionsOfSymbol(const QString& symbol) {
    QList<api::PositionInfo> out;
    for (const api::PositionInfo& p : std::as_const(_service.Book().Positions()))
        if (p.Symbol.compare(symbol, Qt::CaseInsensitive) == 0)
            out.append(p);
    return out;
}

// Callers treat a result that is not above zero as "no price" and stop with the text of
// PriceProblem. They write the test as !(reference > 0), which also catches NaN.
double OrderChanges::ReferenceFor(const api::PositionInfo& p) const {
    // The close price: a buy closes at the sell price, a sell at the buy price.
    return _service.Send().SidePrice(p.Symbol, !p.IsBuy);
}

// Names only the touched legs. With SL set to 1.0950 at 4 digits and TP cleared, the text is "SL
// 1.0950 · TP removed"; with both legs kept it is empty.
QString OrderChanges::Legs(const SlTpChange& sl, const SlTpChange& tp, int digits) {
    QStringList parts;
    auto leg = [&](const SlTpChange& c, const QString& label) {
        if (!c.Touch)
            return;
        parts << (c.Value ? label + u' ' + core::PriceRounding::Format(*c.Value, digits) : label + QStringLiteral(" removed"));
    };
    leg(sl, QStringLiteral("SL"));
    leg(tp, QStringLiteral("TP"));
    return parts.join(QStringLiteral(" · "));
}

// Times the whole change, including any book read after it, and passes the outcome through
// untouched. The work is in ModifyPositionCoreAsync, whose many early returns would otherwise each
// need their own clock call.
QCoro::Task<TradeOutcome> OrderChanges::ModifyPositionAsync(QString id, SlTpChange sl, SlTpChange tp, std::stop_token ct,
                                                            bool refresh, bool breakEven) {
    const auto clock = diagnostics::ActionClock::Begin();
    const TradeOutcome outcome = co_await ModifyPositionCoreAsync(std::move(id), sl, tp, ct, refresh, breakEven);
    clock.Done(QStringLiteral("modify"), outcome.second);
    co_return outcome;
}

// Changes either or both levels of one position. A caller that runs several changes passes refresh
// as false and reads the book once at the end, as BreakEvenAsync does; breakEven only selects a
// different journal line.
QCoro::Task<TradeOutcome> OrderChanges::ModifyPositionCoreAsync(QString id, SlTpChange sl, SlTpChange tp, std::stop_token ct,
                                                                bool refresh, bool breakEven) {
    const std::weak_ptr<int> life = _life;
    const api::PositionInfo* held = FindPosition(id);
    if (!held)
        co_return TradeOutcome{QStringLiteral("position no longer open"), false};
    // A copy, because the pointer leads into the book's list and that list may be replaced while
    // the request is under way. The rest of the method works from these values.
    const api::PositionInfo p = *held;
    if (!OrderSend::IsPathSafeId(p.Id))
        co_return TradeOutcome{OrderSend::UnsafeIdText, false};
    // A level may be given as an amount of money; it is turned into a price from the position's
    // side, open price, volume and contract size. This must come before validation and sending,
    // since both work with prices. An amount that cannot be converted ends the change before
    // anything is sent.
    const auto slPriced = trading::AmountSlTp::AsPrice(sl, p.Symbol, p.IsBuy, true, p.OpenPrice, p.Volume, p.Digits, p.ContractSize);
    if (slPriced.Error)
        co_return TradeOutcome{*slPriced.Error, false};
    const auto tpPriced = trading::AmountSlTp::AsPrice(tp, p.Symbol, p.IsBuy, false, p.OpenPrice, p.Volume, p.Digits, p.ContractSize);
    if (tpPriced.Error)
        co_return TradeOutcome{*tpPriced.Error, false};
    sl = slPriced.Change;
    tp = tpPriced.Change;
    const double reference = ReferenceFor(p);
    if (!(reference > 0))
        co_return TradeOutcome{_service.Ticks().PriceProblem(p.Symbol), false};
    // Both levels are validated together, with the position's present level standing in for a leg
    // that is not touched. The server's stop level for the symbol is part of the check.
    const auto reason = trading::SlTpValidation::Validate(p.IsBuy, reference, sl.Touch ? sl.Value : p.SlPrice,
                                                          tp.Touch ? tp.Value : p.TpPrice, p.Digits,
                                                          _service.Charts().StopLevelFor(p.Symbol));
    if (reason)
        co_return TradeOutcome{*reason, false};
    const auto slRounded = Rounded(sl.Value, p.Digits), tpRounded = Rounded(tp.Value, p.Digits);
    // The ledger entry is opened before the request goes out, so that it exists when the answer
    // comes. It must be closed on the later paths: End does so after an exception, a refusal or an
    // unusable answer, ResolveNoAnswerModifyAsync does so after silence, and an answer that is
    // taken goes through ResponseArrived instead.
    OwnTradeActionPtr own = _s.Ledger.BeginModify(p.Id, sl.Touch, slRounded, tp.Touch, tpRounded, _service.Send().NowMs());
    api::ApiClient* api = _s.Api.get();
    const QString refText = core::PriceRounding::Format(reference, p.Digits);
    ApiResult<JsonElement> r;
    try {
        // The lambda copies the position, the price text, both changes and the client pointer, so
        // running it later reads neither the book nor a member of this object.
        OrderSend::Call call = [=](std::stop_token t) { return api->ModifyPositionAsync(p.Id, refText, sl, tp, p.Digits, t); };
        auto task = _service.Send().TradeCall<JsonElement>(std::move(call), ct);
        r = co_await std::move(task);
    } catch (...) {
        // The ledger is reached through this object, so the entry is closed only while the object
        // still lives. The exception goes on to the caller either way.
        if (!life.expired())
            _s.Ledger.End(own);
        throw;
    }
    if (life.expired())
        co_return WindowClosedOutcome();
    if (!r.Ok())
        trading::AmountSupport::Shared().NoteRefusal(trading::AmountSupport::TerminalScope, r.ErrorBody());
    const QString legs = Legs(sl, tp, p.Digits);
    // Silence is not a refusal: the server may have carried out the change. It is therefore
    // settled by reading the book, and the method returns before the code below can journal a
    // failure.
    if (OrderSend::NoAnswer(r, OrderSend::Answer::PositionChange))
        co_return co_await ResolveNoAnswerModifyAsync(own, p, sl.Touch, slRounded, tp.Touch, tpRounded, legs);
    // False means that the answer did not give the new state of the position. The ledger entry is
    // then closed here, and the refresh further down brings the book up to date if the caller
    // asked for it.
    const bool applied = ApplyModifyResponse(own, p.Id, r);
    if (!applied)
        _s.Ledger.End(own);
    if (breakEven && r.Ok())
        _service.Journal().Journal(
            trading::BreakEvenLog::Line(api::Tickets::Label(p.Ticket),
                                        core::PriceRounding::Format(sl.Value.value_or(p.OpenPrice), p.Digits), own->DoneInMs()),
            QStringLiteral("local"));
    else if (r.Ok())
        _service.Journal().Journal(QStringLiteral("Modified ") + p.Symbol + QStringLiteral(": ") + legs +
                                       trading::PositionPatch::DoneIn(own->DoneInMs()),
                                   QStringLiteral("local"));
    else
        _service.Journal().Journal(QStringLiteral("Modify failed: ") + OrderSend::TradeFail(r), QStringLiteral("local"));
    // A refresh is needed only when the answer was not taken into the book. A false result from
    // RefreshAsync is handled like an expired life: the method leaves without touching members.
    if (refresh && !applied) {
        if (!co_await _service.Book().RefreshAsync(life, ct, BookPart::Positions))
            co_return WindowClosedOutcome();
    }
    if (r.Ok())
        co_return TradeOutcome{legs, true};
    co_return TradeOutcome{OrderSend::TradeFail(r), false};
}

// Tries to update the position from the answer itself, which saves a read of the whole book. It
// returns true only when the answer clearly describes this position; callers answer false by
// ending the ledger entry, and then read the book where they need it.
bool OrderChanges::ApplyModifyResponse(const OwnTradeActionPtr& own, const QString& positionId, const ApiResult<JsonElement>& r) {
    if (!r.Ok())
        return false;
    JsonElement v = r.Value();
    // The position may be the answer itself or lie inside it. The inner object is looked for only
    // when the outer one has no slPrice, so an answer that already is the position is left as it
    // is.
    if (v.IsObject() && !v.Has(u"slPrice")) {
        if (const auto inner = trading::PositionPatch::TryGetPosition(v))
            v = *inner;
    }
    if (!v.IsObject())
        return false;
    const JsonElement id = v.Get(u"id");
    // The id may arrive as a JSON string or as a number. A number is compared by its raw text, so
    // 123 and "123" both match the position id "123" and no digits are lost through a double.
    if ((id.IsString() ? id.String() : id.RawNumber()) != positionId)
        return false;
    if (!v.Has(u"slPrice") && !v.Has(u"tpPrice"))
        return false;
    // An answer holding just a few fields can only patch a position that the book already has.
    // When the position is not there, only a complete record is accepted.
    if (!FindPosition(positionId) && !trading::PositionPatch::IsFullDto(v))
        return false;
    // The ledger decides whether this answer still has to be applied. When it says no, the method
    // still returns true, because the answer was understood and no extra read is needed.
    if (_s.Ledger.ResponseArrived(own, _service.Send().NowMs()))
        _service.TradeEvents().ApplyArrival(v, std::nullopt, 0);
    return true;
}

// Decides an unanswered position change by what the book shows afterwards. Only the touched legs
// count: an SL-only change is confirmed by the SL, whatever the TP has become. The caller hands
// over an open ledger entry, and this method ends it.
QCoro::Task<TradeOutcome> OrderChanges::ResolveNoAnswerModifyAsync(OwnTradeActionPtr own, api::PositionInfo p, bool touchSl,
                                                                   std::optional<double> sl, bool touchTp,
                                                                   std::optional<double> tp, QString okMessage) {
    const std::weak_ptr<int> life = _life;
    _service.Journal().Journal(QStringLiteral("Modify ") + p.Symbol + QStringLiteral(" · no response · checking the position"),
                               QStringLiteral("order"));
    const OrderSend::BookRead read = co_await _service.Send().ReadBooksAfterNoAnswerAsync();
    if (life.expired())
        co_return WindowClosedOutcome();
    // The entry is ended only after the read has finished, and before the result is looked at, so
    // the unread, confirmed and unchanged outcomes all leave it closed.
    _s.Ledger.End(own);
    if (!read.Positions) {
        _service.Journal().Journal(QStringLiteral("Modify ") + p.Symbol + OrderSend::UnreadBookLine, QStringLiteral("order"));
        co_return TradeOutcome{OrderSend::TradeTimeoutText, false};
    }
    const api::PositionInfo* q = FindPosition(p.Id);
    // A position that has left the book cannot confirm anything, so it takes the timeout path like
    // one whose levels differ.
    if (q && (!touchSl || Same(q->SlPrice, sl)) && (!touchTp || Same(q->TpPrice, tp))) {
        _service.Journal().Journal(QStringLiteral("Modified ") + p.Symbol + QStringLiteral(": ") + okMessage +
                                       QStringLiteral(" · confirmed after no response"),
                                   QStringLiteral("order"));
        co_return TradeOutcome{okMessage, true};
    }
    _service.Journal().Journal(QStringLiteral("Modify ") + p.Symbol +
                                   QStringLiteral(" · no response · the position is unchanged, check Positions"),
                               QStringLiteral("order"));
    co_return TradeOutcome{OrderSend::TradeTimeoutText, false};
}

// The function in asked says whether the order now holds the requested values. With an empty
// function the request is taken as a cancel, and success means that the order is gone from the
// book. With a function, an order that is gone counts as not confirmed.
QCoro::Task<TradeOutcome> OrderChanges::ResolveNoAnswerOrderChangeAsync(QString id, QString what, QString doneLine,
                                                                        QString okMessage,
                                                                        std::function<bool(const api::OrderInfo&)> asked) {
    const std::weak_ptr<int> life = _life;
    _service.Journal().Journal(what + QStringLiteral(" · no response · checking the order"), QStringLiteral("order"));
    const OrderSend::BookRead read = co_await _service.Send().ReadBooksAfterNoAnswerAsync();
    if (life.expired())
        co_return WindowClosedOutcome();
    // The wider order list and the audit are requested even if the order book itself could not be
    // read, since the change may have taken effect on the server.
    _service.Config().RequestRefetch(Refetch::AllOrders | Refetch::Audit);
    if (!read.Orders) {
        _service.Journal().Journal(what + OrderSend::UnreadBookLine, QStringLiteral("order"));
        co_return TradeOutcome{OrderSend::TradeTimeoutText, false};
    }
    // A cancel is done when the order is no longer pending.
    const api::OrderInfo* now = FindOrder(id);
    if (asked ? now && asked(*now) : !now) {
        _service.Journal().Journal(doneLine + QStringLiteral(" · confirmed after no response"), QStringLiteral("order"));
        co_return TradeOutcome{okMessage, true};
    }
    _service.Journal().Journal(what + QStringLiteral(" · no response · the order is unchanged, check Orders"), QStringLiteral("order"));
    co_return TradeOutcome{OrderSend::TradeTimeoutText, false};
}

// Settles an unanswered request by the order's status, because leaving the pending book has
// several causes. For a cancel, waiting is PENDING and done holds both spellings of cancelled:
// PENDING gives the timeout result, CANCELLED gives success, and FILLED gives "order filled" as a
// failure.
QCoro::Task<TradeOutcome> OrderChanges::ResolveByStatusAsync(QString id, QString what, QString doneLine, QString okMessage,
                                                             QString waiting, QStringList done) {
    const std::weak_ptr<int> life = _life;
    _service.Journal().Journal(what + QStringLiteral(" · no response · checking the order"), QStringLiteral("order"));
    const OrderSend::BookRead read = co_await _service.Send().ReadBooksAfterNoAnswerAsync();
    if (life.expired())
        co_return WindowClosedOutcome();
    _service.Config().RequestRefetch(Refetch::AllOrders | Refetch::Audit);
    if (!read.Orders) {
        _service.Journal().Journal(what + OrderSend::UnreadBookLine, QStringLiteral("order"));
        co_return TradeOutcome{OrderSend::TradeTimeoutText, false};
    }
    // An id without an entry yields an empty string, which is handled below like the waiting
    // status: the outcome is not known, so the timeout text is returned.
    const QString status = _s.OrderStatusById.value(id);
    if (done.contains(status)) {
        _service.Journal().Journal(doneLine + QStringLiteral(" · confirmed after no response"), QStringLiteral("order"));
        co_return TradeOutcome{okMessage, true};
    }
    if (status.isEmpty() || status == waiting) {
        _service.Journal().Journal(what + QStringLiteral(" · no response · the order is unchanged, check Orders"), QStringLiteral("order"));
        co_return TradeOutcome{OrderSend::TradeTimeoutText, false};
    }
    // Ended otherwise meanwhile: filled, expired, rejected.
    const QString ended = QStringLiteral("order ") + status.toLower();
    _service.Journal().Journal(what + QStringLiteral(" · ") + ended, QStringLiteral("order"));
    co_return TradeOutcome{ended, false};
}

// Must run before a new cancel or change of an order whose last cancel had no known result.
// Nothing returned means that no such cancel is on record and the caller may send. Any outcome
// returned must end the caller's action, so this press sends nothing. The cancelling flag tells
// whether finding the order cancelled is a success for the caller: yes for a cancel, no for a
// change.
QCoro::Task<std::optional<TradeOutcome>> OrderChanges::SettleEarlierCancelAsync(QString id, bool cancelling) {
    const std::weak_ptr<int> life = _life;
    const auto held = _s.UnsettledCancels.constFind(id);
    if (held == _s.UnsettledCancels.constEnd())
        co_return std::nullopt;
    // The text and the file name are copied before the wait, since the hash may change during it
    // and the iterator could then no longer be used.
    const QString what = held->What;
    const QString file = _s.HoldsFile;
    _service.Journal().Journal(QStringLiteral("Cancel ") + what + QStringLiteral(" · earlier cancel unknown · checking the order before sending again"),
                               QStringLiteral("order"));
    const OrderSend::BookRead read = co_await _service.Send().ReadBooksAfterNoAnswerAsync();
    if (life.expired())
        co_return WindowClosedOutcome();
    _service.Config().RequestRefetch(Refetch::AllOrders | Refetch::Audit);
    // If the orders could not be read, or another holds file became current during the wait, the
    // record stays. Removing it then could drop an unknown cancel, or touch an entry of a
    // different set.
    if (!read.Orders || _s.HoldsFile != file) {
        _service.Journal().Journal(QStringLiteral("Cancel ") + what + QStringLiteral(" · earlier cancel still unknown · nothing sent, check Orders"),
                                   QStringLiteral("order"));
        co_return TradeOutcome{OrderSend::TradeTimeoutText + QStringLiteral(" · earlier cancel of ") + what + QStringLiteral(" still unknown"),
                               false};
    }
    // Read: whatever it shows settles the earlier cancel, and the next press may send.
    _s.UnsettledCancels.remove(id);
    // The removal is saved at once and before the status is judged, so the record does not come
    // back from the stored holds after a restart.
    _service.Send().SaveHolds();
    const QString status = _s.OrderStatusById.value(id).toUpper();
    const QString nothingSent = QStringLiteral(" · nothing new sent");
    // The order still stands, so the earlier cancel had no effect. The user is asked to press
    // again instead of the request being sent from here.
    if (status == u"PENDING" || status == u"REQUOTED" || status == u"QUEUED") {
        _service.Journal().Journal(QStringLiteral("Cancel ") + what + QStringLiteral(" · earlier cancel not carried out"), QStringLiteral("order"));
        co_return TradeOutcome{QStringLiteral("Earlier cancel of ") + what + QStringLiteral(" not carried out") + nothingSent
                                   + QStringLiteral(", press again to send"),
                               false};
    }
    if (status.isEmpty()) {
        _service.Journal().Journal(QStringLiteral("Cancel ") + what + QStringLiteral(" · order not found on the server"), QStringLiteral("order"));
        co_return TradeOutcome{QStringLiteral("Earlier cancel of ") + what + QStringLiteral(": order not found on the server") + nothingSent
                                   + QStringLiteral(", press again to send"),
                               false};
    }
    if (status == u"CANCELLED" || status == u"CANCELED") {
        _service.Journal().Journal(QStringLiteral("Cancelled ") + what + QStringLiteral(" · earlier cancel confirmed"), QStringLiteral("order"));
        co_return TradeOutcome{QStringLiteral("order is no longer pending · cancelled by the earlier cancel") + nothingSent, cancelling};
    }
    // Ended otherwise meanwhile: filled, expired, rejected.
    const QString ended = status.toLower();
    _service.Journal().Journal(QStringLiteral("Cancel ") + what + QStringLiteral(" · earlier cancel not carried out · order ") + ended,
                               QStringLiteral("order"));
    co_return TradeOutcome{QStringLiteral("order is no longer pending · ") + ended + nothingSent, false};
}

// Returns the reason why the change cannot be made, or nothing when it can. An empty price means
// removal. The new level is rounded before validation, so the value checked is the one that
// ModifyPositionLegAsync sends; the other leg is checked at its present level.
std::optional<QString> OrderChanges::CheckLegChange(const QString& id, bool isSl, std::optional<double> price) {
    const api::PositionInfo* p = FindPosition(id);
    if (!p)
        return QStringLiteral("position no longer open");
    // A position whose close is waiting for the dealer is refused here, before any price is
    // needed.
    if (!p->ClosePendingOrderId.isEmpty())
        return QStringLiteral("close awaiting dealer");
    const double reference = ReferenceFor(*p);
    if (!(reference > 0))
        return _service.Ticks().PriceProblem(p->Symbol);
    const auto rounded = Rounded(price, p->Digits);
    return trading::SlTpValidation::Validate(p->IsBuy, reference, isSl ? rounded : p->SlPrice, isSl ? p->TpPrice : rounded,
                                             p->Digits, _service.Charts().StopLevelFor(p->Symbol));
}

// Builds the text that shows the user what will be set. If the position is not in the book, 5
// digits are assumed and the description comes from PositionCloses.
QString OrderChanges::DescribeLegChange(const QString& id, bool isSl, std::optional<double> price) {
    const api::PositionInfo* p = FindPosition(id);
    const int digits = p ? p->Digits : 5;
    QString level = QStringLiteral("removed");
    if (price) {
        const double r = core::PriceRounding::RoundToTick(*price, digits);
        level = core::PriceRounding::Format(r, digits);
        // Tells the user when the price typed is not the one that will be used. If 1.234567 rounds
        // to 1.23457, the difference of 0.000003 exceeds 1e-9 and the note is added; a price
        // already on a tick gets none.
        if (std::abs(r - *price) > 1e-9)
            level += QStringLiteral("  (adjusted to tick size)");
    }
    const QString head = p ? PositionCloses::ShortPosition(*p) : _service.Closes().DescribePosition(id);
    return head + QStringLiteral(" · ") + (isSl ? QStringLiteral("SL") : QStringLiteral("TP")) + u' ' + level;
}

// Changes one leg and, unlike ModifyPositionAsync, reports success only when the book shows the
// requested level afterwards. An empty price removes the leg.
QCoro::Task<TradeOutcome> OrderChanges::ModifyPositionLegAsync(QString id, bool isSl, std::optional<double> price,
                                                               std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    if (auto why = CheckLegChange(id, isSl, price))
        co_return TradeOutcome{*why, false};
    // Can be dereferenced without a test because CheckLegChange has just found the position and
    // there is no co_await in between. A wait placed between the two would need a new lookup.
    const api::PositionInfo p = *FindPosition(id);
    if (!OrderSend::IsPathSafeId(p.Id))
        co_return TradeOutcome{OrderSend::UnsafeIdText, false};
    const QString label = isSl ? QStringLiteral("SL") : QStringLiteral("TP");
    const double reference = ReferenceFor(p);
    const auto rounded = Rounded(price, p.Digits);
    // Only the changed leg is marked as touched. The other one is passed as empty with a false
    // flag, which keeps it from being read as a removal.
    OwnTradeActionPtr own = _s.Ledger.BeginModify(p.Id, isSl, isSl ? rounded : std::nullopt, !isSl,
                                                  isSl ? std::nullopt : rounded, _service.Send().NowMs());
    const SlTpChange changed = rounded ? SlTpChange::Set(*rounded) : SlTpChange::Clear;
    const SlTpChange sl = isSl ? changed : SlTpChange::Keep, tp = isSl ? SlTpChange::Keep : changed;
    api::ApiClient* api = _s.Api.get();
    const QString refText = core::PriceRounding::Format(reference, p.Digits);
    ApiResult<JsonElement> r;
    try {
        OrderSend::Call call = [=](std::stop_token t) { return api->ModifyPositionAsync(p.Id, refText, sl, tp, p.Digits, t); };
        auto task = _service.Send().TradeCall<JsonElement>(std::move(call), ct);
        r = co_await std::move(task);
    } catch (...) {
        if (!life.expired())
            _s.Ledger.End(own);
        throw;
    }
    if (life.expired())
        co_return WindowClosedOutcome();
    const QString target = rounded ? core::PriceRounding::Format(*rounded, p.Digits) : QStringLiteral("removed");
    // The same rounded value is passed for both legs; the two flags make sure that only the
    // changed one is compared.
    if (OrderSend::NoAnswer(r, OrderSend::Answer::PositionChange))
        co_return co_await ResolveNoAnswerModifyAsync(own, p, isSl, rounded, !isSl, rounded, label + QStringLiteral(" → ") + target);
    // If the answer could not be applied, the book is read here, also after a refusal. The
    // comparison below needs the book's current state in either case.
    if (!ApplyModifyResponse(own, p.Id, r)) {
        _s.Ledger.End(own);
        if (!co_await _service.Book().RefreshAsync(life, ct, BookPart::Positions))
            co_return WindowClosedOutcome();
    }
    // Looked up again because the answer or the refresh may have replaced the position. If it is
    // gone, there is no level to show.
    const api::PositionInfo* now = FindPosition(id);
    const std::optional<double> shown = now ? (isSl ? now->SlPrice : now->TpPrice) : std::nullopt;
    const bool matches = Same(shown, rounded);
    // An accepted request can still leave a different level on the server. That case is reported
    // as a failure together with the level the book holds, or "none" when it holds no level.
    if (r.Ok() && !matches) {
        const QString shownText = LevelText(shown, p.Digits);
        _service.Journal().Journal(label + u' ' + p.Symbol + QStringLiteral(" → ") + target +
                                       QStringLiteral(" accepted but the server shows ") + shownText,
                                   QStringLiteral("local"));
        co_return TradeOutcome{label + QStringLiteral(" not applied · server shows ") + shownText, false};
    }
    if (!r.Ok()) {
        _service.Journal().Journal(QStringLiteral("Modify failed · ") + OrderSend::TradeFail(r), QStringLiteral("local"));
        co_return TradeOutcome{OrderSend::TradeFail(r), false};
    }
    _service.Journal().Journal(label + u' ' + p.Symbol + QStringLiteral(" → ") + target + QStringLiteral(" · server confirmed") +
                                   trading::PositionPatch::DoneIn(own->DoneInMs()),
                               QStringLiteral("local"));
    co_return TradeOutcome{label + QStringLiteral(" → ") + target, true};
}

// -- pending orders, queued closes, requotes --------------------------------------------------------------------

const api::OrderInfo* OrderChanges::FindOrder(const QString& id) {
    // Searches the book's pending orders and returns a pointer into that list, or null. As with
    // positions, copy the order before waiting.
    for (const api::OrderInfo& o : _service.Book().Orders())
        if (o.Id == id)
            return &o;
    return nullptr;
}

// Gives the order's wording for the journal, such as "BUY LIMIT 0.10 EURUSD" for a type of LIMIT.
// The ticket label is put in front only when the ticket number is above zero.
QString OrderChanges::OrderWhat(const api::OrderInfo& o) {
    const QString ticket = o.Ticket > 0 ? api::Tickets::Label(o.Ticket) + u' ' : QString();
    return ticket + (o.IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL")) + u' ' + o.Type + u' ' +
           QString::number(o.Volume, 'f', 2) + u' ' + o.Symbol;
}

QString OrderChanges::DescribeCancel(const QString& id) {
    const api::OrderInfo* o = FindOrder(id);
    if (!o)
        return QStringLiteral("Cancel this pending order?");
    return QStringLiteral("Cancel ") + o->Symbol + u' ' + (o->IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL")) + u' ' +
           o->Type + u' ' + QString::number(o->Volume, 'f', 2) + u'?';
}

// Changes the entry price, the levels or both. An unsettled earlier cancel is cleared up first,
// since the order may no longer exist; in that case this call sends nothing.
QCoro::Task<TradeOutcome> OrderChanges::ModifyPendingOrderAsync(QString id, std::optional<double> newEntry, SlTpChange sl,
                                                                SlTpChange tp, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    if (auto earlier = co_await SettleEarlierCancelAsync(id, false))
        co_return *earlier;
    const api::OrderInfo* held = FindOrder(id);
    if (!held)
        co_return TradeOutcome{QStringLiteral("order is no longer pending"), false};
    const api::OrderInfo o = *held;
    if (!OrderSend::IsPathSafeId(o.Id))
        co_return TradeOutcome{OrderSend::UnsafeIdText, false};
    // Amounts of money are measured from the entry the order will have, so a new entry takes the
    // place of the old one before SL and TP are converted.
    const double entry = newEntry.value_or(o.Price);
    const auto slPriced = trading::AmountSlTp::AsPrice(sl, o.Symbol, o.IsBuy, true, entry, o.Volume, o.Digits, 0);
    if (slPriced.Error)
        co_return TradeOutcome{*slPriced.Error, false};
    const auto tpPriced = trading::AmountSlTp::AsPrice(tp, o.Symbol, o.IsBuy, false, entry, o.Volume, o.Digits, 0);
    if (tpPriced.Error)
        co_return TradeOutcome{*tpPriced.Error, false};
    sl = slPriced.Change;
    tp = tpPriced.Change;
    std::optional<QString> entryText, currentText;
    // A live price is needed only when the entry moves. A change of SL or TP alone leaves both
    // texts empty and goes through even when no price is known.
    if (newEntry) {
        // The raw side of the book the order would fill against.
        const double current = _service.Send().SidePrice(o.Symbol, o.IsBuy);
        if (!(current > 0))
            co_return TradeOutcome{_service.Ticks().PriceProblem(o.Symbol), false};
        entryText = core::PriceRounding::Format(*newEntry, o.Digits);
        currentText = core::PriceRounding::Format(current, o.Digits);
    }
    const QString what = OrderWhat(o);
    const auto r = co_await _s.Api->ModifyPendingOrderAsync(o.Id, entryText, currentText, sl, tp, o.Digits, ct);
    if (life.expired())
        co_return WindowClosedOutcome();
    QStringList parts;
    if (entryText)
        parts << QStringLiteral("entry ") + *entryText;
    if (const QString legs = Legs(sl, tp, o.Digits); !legs.isEmpty())
        parts << legs;
    const QString change = parts.join(QStringLiteral(" · "));
    if (OrderSend::NoAnswer(r, OrderSend::Answer::OrderChange)) {
        // Never sent again: the re-read book tells whether the order holds the asked levels.
        const auto asked = [&](const api::OrderInfo& now) {
            // The requested entry is rounded before it is compared, because the order holds a
            // price on a tick; the raw input could otherwise look different although the change
            // was made.
            const bool entryOk = !newEntry || std::abs(now.Price - core::PriceRounding::RoundToTick(*newEntry, o.Digits)) < 1e-9;
            return entryOk && (!sl.Touch || Same(now.SlPrice, Rounded(sl.Value, o.Digits)))
                && (!tp.Touch || Same(now.TpPrice, Rounded(tp.Value, o.Digits)));
        };
        // The check refers to this coroutine's local values, so the call has to be awaited here,
        // while they exist. It could not be handed to a task that outlives this method.
        co_return co_await ResolveNoAnswerOrderChangeAsync(o.Id, what, QStringLiteral("Modified ") + what + QStringLiteral(": ") + change,
                                                           QStringLiteral("order modified · ") + change, asked);
    }
    if (!r.Ok())
        trading::AmountSupport::Shared().NoteRefusal(trading::AmountSupport::TerminalScope, r.ErrorBody());
    _service.Journal().Journal(r.Ok() ? QStringLiteral("Modified ") + what + QStringLiteral(": ") + change
                                      : QStringLiteral("Modify failed · ") + what + QStringLiteral(": ") + OrderSend::TradeFail(r),
                               QStringLiteral("order"));
    // The book is read again after a refusal too, because the order may have been filled or
    // removed meanwhile. The journal line is written first, so it is kept even if the object is
    // gone after the read.
    if (!co_await _service.Book().RefreshAsync(life, ct, BookPart::Orders))
        co_return WindowClosedOutcome();
    _service.Config().RequestRefetch(Refetch::AllOrders | Refetch::Audit);
    if (r.Ok())
        co_return TradeOutcome{QStringLiteral("order modified · ") + change, true};
    co_return TradeOutcome{OrderSend::TradeFail(r), false};
}

// Cancels a pending order. The id is checked before anything else because it goes into the
// request, and an earlier cancel with an unknown result is settled before a new one may be sent.
QCoro::Task<TradeOutcome> OrderChanges::CancelOrderAsync(QString id, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    if (!OrderSend::IsPathSafeId(id))
        co_return TradeOutcome{OrderSend::UnsafeIdText, false};
    if (auto earlier = co_await SettleEarlierCancelAsync(id, true))
        co_return *earlier;
    const api::OrderInfo* o = FindOrder(id);
    const QString what = o ? OrderWhat(*o) + QStringLiteral(" @ ") + core::PriceRounding::Format(o->Price, o->Digits)
                           : QStringLiteral("order");
    // Remembered before sending, so that an unknown cancel is recorded under the holds file that
    // was current when it was sent, even if another one becomes current during the wait.
    const QString holdsFile = _s.HoldsFile;
    const auto r = co_await _s.Api->CancelOrderAsync(id, ct);
    if (life.expired())
        co_return WindowClosedOutcome();
    // Also an order the book does not hold yet (placed elsewhere a moment before): only its status settles it.
    if (OrderSend::NoAnswer(r, OrderSend::Answer::OrderCancel)) {
        const QStringList cancelled{QStringLiteral("CANCELLED"), QStringLiteral("CANCELED")};
        // A status of PENDING, no status at all and an unread book all come back as the same
        // timeout outcome. The test below recognises that exact text and then records the cancel,
        // so a change to the text returned by ResolveByStatusAsync would also change which cancels
        // are held.
        const TradeOutcome told = co_await ResolveByStatusAsync(id, what, QStringLiteral("Cancelled ") + what,
                                                                QStringLiteral("order cancelled"), QStringLiteral("PENDING"), cancelled);
        // Not known either way: a cancel pressed again would be refused if this one went through, so the next
        // cancel or change of the order reads first.
        if (!life.expired() && told == TradeOutcome{OrderSend::TradeTimeoutText, false})
            _service.Send().HoldCancel(holdsFile, {id, what, {}});
        co_return told;
    }
    _service.Journal().Journal(r.Ok() ? QStringLiteral("Cancelled ") + what
                                      : QStringLiteral("Cancel failed · ") + what + QStringLiteral(": ") + OrderSend::TradeFail(r),
                               QStringLiteral("order"));
    if (!co_await _service.Book().RefreshAsync(life, ct, BookPart::Orders))
        co_return WindowClosedOutcome();
    _service.Config().RequestRefetch(Refetch::AllOrders | Refetch::Audit);
    if (r.Ok())
        co_return TradeOutcome{QStringLiteral("order cancelled"), true};
    co_return TradeOutcome{OrderSend::TradeFail(r), false};
}

// Withdraws a close that waits for the dealer by cancelling the order behind it; the position
// itself stays open. Without a waiting close nothing is sent.
QCoro::Task<TradeOutcome> OrderChanges::CancelPendingCloseAsync(QString positionId, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    const api::PositionInfo* held = FindPosition(positionId);
    if (!held || held->ClosePendingOrderId.isEmpty())
        co_return TradeOutcome{QStringLiteral("no close awaiting the dealer on this position"), false};
    const api::PositionInfo p = *held;
    if (!OrderSend::IsPathSafeId(p.ClosePendingOrderId))
        co_return TradeOutcome{OrderSend::UnsafeIdText, false};
    const auto r = co_await _s.Api->CancelOrderAsync(p.ClosePendingOrderId, ct);
    if (life.expired())
        co_return WindowClosedOutcome();
    const QString shortText = PositionCloses::ShortPosition(p);
    if (OrderSend::NoAnswer(r, OrderSend::Answer::OrderCancel)) {
        // Withdrawn when the position is still open and its close no longer waits; never sent again.
        _service.Journal().Journal(
            QStringLiteral("Withdraw close · ") + shortText + QStringLiteral(" · no response · checking the position"),
            QStringLiteral("order"));
        const OrderSend::BookRead read = co_await _service.Send().ReadBooksAfterNoAnswerAsync();
        if (life.expired())
            co_return WindowClosedOutcome();
        const api::PositionInfo* now = FindPosition(positionId);
        // Three things must hold: the positions were read, the position is still open, and it no
        // longer names a waiting close. A position that is gone may have been closed by the
        // dealer, so it does not count as withdrawn.
        if (read.Positions && now && now->ClosePendingOrderId.isEmpty()) {
            _service.Journal().Journal(
                QStringLiteral("Close request withdrawn · ") + shortText + QStringLiteral(" · confirmed after no response"),
                QStringLiteral("order"));
            co_return TradeOutcome{QStringLiteral("close request withdrawn · ") + shortText, true};
        }
        const QString why = read.Positions ? QStringLiteral(" · no response · the close still waits, check Positions")
                                           : OrderSend::UnreadBookLine;
        _service.Journal().Journal(QStringLiteral("Withdraw close · ") + shortText + why, QStringLiteral("order"));
        co_return TradeOutcome{OrderSend::TradeTimeoutText, false};
    }
    _service.Journal().Journal(r.Ok() ? QStringLiteral("Close request withdrawn · ") + shortText
                                      : QStringLiteral("Withdraw failed: ") + OrderSend::TradeFail(r),
                               QStringLiteral("order"));
    // Both books are affected: the order disappears and the position loses its mark of a waiting
    // close.
    if (!co_await _service.Book().RefreshAsync(life, ct, BookPart::Positions, BookPart::Orders))
        co_return WindowClosedOutcome();
    if (r.Ok())
        co_return TradeOutcome{QStringLiteral("close request withdrawn · ") + shortText, true};
    co_return TradeOutcome{OrderSend::TradeFail(r), false};
}

// Takes the dealer's new price. Without an answer, only the status FILLED proves success, and
// REQUOTED means that the offer still stands.
QCoro::Task<TradeOutcome> OrderChanges::AcceptRequoteAsync(QString id, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    if (!OrderSend::IsPathSafeId(id))
        co_return TradeOutcome{OrderSend::UnsafeIdText, false};
    const auto r = co_await _s.Api->RequoteResponseAsync(id, true, ct);
    if (life.expired())
        co_return WindowClosedOutcome();
    if (OrderSend::NoAnswer(r, OrderSend::Answer::RequoteAnswer)) {
        const QStringList filled{QStringLiteral("FILLED")};
        const TradeOutcome told = co_await ResolveByStatusAsync(id, QStringLiteral("Requote accept"),
                                                                QStringLiteral("Requote accepted: filled at the dealer's price"),
                                                                QStringLiteral("requote accepted"), QStringLiteral("REQUOTED"), filled);
        // A fill changes positions and the account. They are read again here, whatever the status
        // lookup found, before its outcome is returned.
        if (!life.expired() && !co_await _service.Book().RefreshAsync(life, ct, BookPart::Positions, BookPart::Account))
            co_return WindowClosedOutcome();
        co_return told;
    }
    _service.Journal().Journal(r.Ok() ? QStringLiteral("Requote accepted: filled at the dealer's price")
                                      : QStringLiteral("Requote accept failed: ") + OrderSend::TradeFail(r),
                               QStringLiteral("event"));
    if (!co_await _service.Book().RefreshAsync(life, ct, BookPart::Orders, BookPart::Positions, BookPart::Account))
        co_return WindowClosedOutcome();
    _service.Config().RequestRefetch(Refetch::History | Refetch::AllOrders | Refetch::Audit);
    if (r.Ok())
        co_return TradeOutcome{QStringLiteral("requote accepted"), true};
    co_return TradeOutcome{OrderSend::TradeFail(r), false};
}

// Declines the dealer's price, which cancels the order. For that reason an unanswered request is
// proved by a cancelled status, in either spelling, and not by a fill.
QCoro::Task<TradeOutcome> OrderChanges::RejectRequoteAsync(QString id, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    if (!OrderSend::IsPathSafeId(id))
        co_return TradeOutcome{OrderSend::UnsafeIdText, false};
    const auto r = co_await _s.Api->RequoteResponseAsync(id, false, ct);
    if (life.expired())
        co_return WindowClosedOutcome();
    if (OrderSend::NoAnswer(r, OrderSend::Answer::RequoteAnswer)) {
        const QStringList cancelled{QStringLiteral("CANCELLED"), QStringLiteral("CANCELED")};
        co_return co_await ResolveByStatusAsync(id, QStringLiteral("Requote reject"), QStringLiteral("Requote rejected: order cancelled"),
                                                QStringLiteral("requote rejected"), QStringLiteral("REQUOTED"), cancelled);
    }
    _service.Journal().Journal(r.Ok() ? QStringLiteral("Requote rejected: order cancelled")
                                      : QStringLiteral("Requote reject failed: ") + OrderSend::TradeFail(r),
                               QStringLiteral("event"));
    if (!co_await _service.Book().RefreshAsync(life, ct, BookPart::Orders))
        co_return WindowClosedOutcome();
    _service.Config().RequestRefetch(Refetch::AllOrders | Refetch::Audit);
    if (r.Ok())
        co_return TradeOutcome{QStringLiteral("requote rejected"), true};
    co_return TradeOutcome{OrderSend::TradeFail(r), false};
}

}  // namespace ondel::app

namespace ondel::app {

namespace {
// An empty code is treated as the general rejection, and a code without a message of its own gets
// the general text, so a row is never looked up under an empty key.
QString RefusalText(const QString& code) {
    const QString key = code.isEmpty() ? trading::ClientRefusal::RejectedCode : code;
    return trading::ClientRefusal::Messages().value(key, trading::ClientRefusal::Rejected);
}
}  // namespace

// Changes the levels of several positions and returns one row for each result. Levels given as
// amounts take the first road, with one request per position, because the price differs with open
// price and volume. All other kinds go out in one request for all ids. The symbol in the journal
// lines is taken from the first id alone.
QCoro::Task<OrderChanges::BulkOutcome> OrderChanges::ModifyBulkAsync(QStringList ids, std::optional<api::BulkLevel> sl,
                                                                     std::optional<api::BulkLevel> tp, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    const BulkOutcome gone{WindowClosedOutcome().first, {}, false};
    QString symbol;
    if (!ids.isEmpty())
        if (const api::PositionInfo* first = FindPosition(ids[0]))
            symbol = first->Symbol;
    const QString label = sl && tp ? QStringLiteral("Modify") : !tp ? QStringLiteral("Modify SL") : QStringLiteral("Modify TP");
    Books& books = _service.Book();
    const bool amountRoad = (sl && sl->Kind == u"amount") || (tp && tp->Kind == u"amount");
    if (amountRoad) {
        QList<api::BulkModifyRow> rows;
        int ok = 0, bad = 0;
        bool anyUnknown = false;
        // Adds a refused row and counts it, so that the rows and the counter cannot drift apart
        // for positions that get no usable answer.
        auto refuse = [&](const QString& id, const QString& error) {
            api::BulkModifyRow row;
            row.PositionId = id;
            row.Error = error;
            row.RefusalCode = trading::ClientRefusal::RejectedCode;
            rows.append(row);
            ++bad;
        };
        for (const QString& id : ids) {
            const api::PositionInfo* held = FindPosition(id);
            if (!held) {
                refuse(id, QStringLiteral("position no longer open"));
                continue;
            }
            const api::PositionInfo p = *held;
            bool unknown = false;
            // Turns an amount into a price for this one position and returns any other kind
            // unchanged, so an SL amount can be combined with a TP of another kind. When no price
            // can be found it sets unknown, because an empty result alone would mean that the leg
            // is not to be changed.
            auto convert = [&](const std::optional<api::BulkLevel>& level, bool isSl) -> std::optional<api::BulkLevel> {
                if (!level || level->Kind != u"amount")
                    return level;
                const auto at = trading::AmountSlTp::LevelOf(p.Symbol, p.IsBuy, isSl, p.OpenPrice, p.Volume, level->Text,
                                                             p.Digits, p.ContractSize);
                if (!at) {
                    unknown = true;
                    return std::nullopt;
                }
                return api::BulkLevel::Price(core::PriceRounding::Format(*at, p.Digits));
            };
            const auto sentSl = convert(sl, true), sentTp = convert(tp, false);
            // If either leg cannot be converted, the whole position is refused. Sending only the
            // other leg would carry out half of what was asked.
            if (unknown) {
                refuse(id, QStringLiteral("the price for this amount is not known yet"));
                continue;
            }
            auto call = _s.Api->ModifyBulkAsync(QStringList{id}, sentSl, sentTp, ct);
            // The requests run one after another: each is finished, or settled from the book,
            // before the next position is looked up. A refusal or a silent server for one position
            // does not stop the rest.
            const auto r = co_await std::move(call);
            if (life.expired())
                co_return gone;
            if (OrderSend::NoAnswer(r, OrderSend::Answer::BulkModify)) {
                auto lookup = BulkRowsFromBookAsync(symbol, {p}, sentSl, sentTp);
                const QList<api::BulkModifyRow> looked = co_await std::move(lookup);
                if (life.expired())
                    co_return gone;
                for (const api::BulkModifyRow& row : looked) {
                    row.Ok ? ++ok : ++bad;
                    // A timeout text in a row marks an outcome that is not known, as opposed to a
                    // refusal. One such row is enough to add the notice to the final line.
                    anyUnknown = anyUnknown || (!row.Ok && row.Error == OrderSend::TradeTimeoutText);
                    rows.append(row);
                }
                continue;
            }
            if (!r.Ok()) {
                refuse(id, OrderSend::TradeFail(r));
                continue;
            }
            for (api::BulkModifyRow row : api::BulkModifyResult::FromJson(r.Value(), &trading::ClientRefusal::CodeOfRow).Rows) {
                if (row.Ok) {
                    ++ok;
                } else {
                    // The row's text is replaced by the message for its code, so the user sees the
                    // same wording for the same refusal.
                    row.Error = RefusalText(row.RefusalCode);
                    ++bad;
                }
                rows.append(row);
            }
        }
        _service.Journal().Journal(QStringLiteral("Modify all ") + symbol + QStringLiteral(": ") + QString::number(ok)
                                       + QStringLiteral(" of ") + QString::number(ids.size()) + QStringLiteral(" changed")
                                       + (bad > 0 ? QStringLiteral(", ") + QString::number(bad) + QStringLiteral(" refused") : QString()),
                                   QStringLiteral("local"));
        // One read after the last position serves all the changes.
        if (!co_await books.RefreshAsync(life, ct, BookPart::Positions))
            co_return gone;
        const QString line = trading::ResultLine::Counts(label, ok, QStringLiteral("set"), bad, QStringLiteral("skipped"));
        co_return BulkOutcome{anyUnknown ? trading::ResultLine::Pack(line, OrderSend::TradeTimeoutText) : line, rows, bad == 0};
    }

    const qint64 started = _service.Send().NowMs();
    const bool breakEven = sl && sl->Kind == u"breakEven";
    QList<api::BulkModifyRow> closedRows;
    QStringList sendIds = ids;
    // Positions whose market is closed are kept out of a break-even request and get their refused
    // rows here. Other kinds of change are sent for all ids, whatever the market state.
    if (breakEven) {
        for (const QString& id : ids) {
            const api::PositionInfo* p = FindPosition(id);
            if (p && _service.Ticks().IsMarketClosed(p->Symbol)) {
                api::BulkModifyRow row;
                row.PositionId = id;
                row.Error = RefusalText(trading::ClientRefusal::MarketClosed);
                row.RefusalCode = trading::ClientRefusal::MarketClosed;
                closedRows.append(row);
            }
        }
        if (!closedRows.isEmpty()) {
            sendIds.removeIf([&](const QString& id) {
                return std::any_of(closedRows.cbegin(), closedRows.cend(), [&](const auto& r) { return r.PositionId == id; });
            });
            // With every position in a closed market there is nothing to send. The method ends
            // with the refused rows alone and a negative result.
            if (sendIds.isEmpty()) {
                const int closed = int(closedRows.size());
                if (const auto line = trading::BreakEvenLog::Summary(0, 0, 0, 0, closed))
                    _service.Journal().Journal(*line, QStringLiteral("local"));
                co_return BulkOutcome{trading::BreakEvenLog::Result(0, closed, closed), closedRows, false};
            }
        }
    }
    // A snapshot of the positions before the change. If no answer comes, BulkRowsFromBookAsync
    // needs their old levels and open prices, and a later book no longer has them.
    QList<api::PositionInfo> sent;
    for (const QString& id : std::as_const(sendIds))
        if (const api::PositionInfo* p = FindPosition(id))
            sent.append(*p);
    auto call = _s.Api->ModifyBulkAsync(sendIds, sl, tp, ct);
    const auto r = co_await std::move(call);
    if (life.expired())
        co_return gone;
    if (OrderSend::NoAnswer(r, OrderSend::Answer::BulkModify)) {
        // Never sent again: each row is told from the positions read again.
        auto lookup = BulkRowsFromBookAsync(symbol, sent, sl, tp);
        const QList<api::BulkModifyRow> looked = co_await std::move(lookup);
        if (life.expired())
            co_return gone;
        QList<api::BulkModifyRow> all = closedRows;
        all.append(looked);
        int set = 0, unknown = 0;
        for (const api::BulkModifyRow& row : std::as_const(looked)) {
            set += row.Ok;
            unknown += !row.Ok && row.Error == OrderSend::TradeTimeoutText;
        }
        // A sent id the book did not hold before is not known either.
        unknown += int(sendIds.size() - sent.size());
        // Ids unknown to the book have no row but still count. With 5 ids, 1 in a closed market
        // and 3 of the other 4 in the book, there are 1 + 3 rows, and 4 - 3 = 1 more is added,
        // which makes 5. If all 3 were set, 5 - 3 = 2 are reported as not set.
        const int count = int(all.size()) + int(sendIds.size() - sent.size());
        const int closed = int(closedRows.size());
        const QString line = breakEven ? trading::BreakEvenLog::Result(set, count - set, closed)
                                       : trading::ResultLine::Counts(label, set, QStringLiteral("set"), count - set,
                                                                     QStringLiteral("skipped"));
        co_return BulkOutcome{unknown > 0 ? trading::ResultLine::Pack(line, OrderSend::TradeTimeoutText) : line, all, set == count};
    }
    if (!r.Ok()) {
        trading::AmountSupport::Shared().NoteRefusal(trading::AmountSupport::TerminalScope, r.ErrorBody());
        const QString why = OrderSend::TradeFail(r);
        _service.Journal().Journal(QStringLiteral("Modify all ") + symbol + QStringLiteral(" failed: ") + why, QStringLiteral("local"));
        co_return BulkOutcome{why, {}, false};
    }
    // Each row's refusal code is worked out by CodeOfRow while parsing. The code below relies on
    // that code, both for the text shown and for sorting the break-even results.
    const api::BulkModifyResult result = api::BulkModifyResult::FromJson(r.Value(), &trading::ClientRefusal::CodeOfRow);
    QList<api::BulkModifyRow> all = closedRows;
    for (api::BulkModifyRow row : result.Rows) {
        // A text about the amount is more exact than the general message for the code, so it is
        // preferred when the row has one.
        if (!row.Ok)
            row.Error = !row.AmountText.isEmpty() ? row.AmountText : RefusalText(row.RefusalCode);
        all.append(row);
    }
    // Sorts the rows for the break-even summary. The order of the tests matters: a closed market
    // is recognised first by code or text, then a missing profit by the word in the message, and
    // what remains counts as failed. The texts compared here are those set just above.
    if (breakEven) {
        int moved = 0, notInProfit = 0, failed = 0, closed = 0;
        for (const auto& row : all) {
            if (row.Ok) {
                ++moved;
                const api::PositionInfo* p = FindPosition(row.PositionId);
                // Uses the level the server reported. Failing that, it takes the position's open
                // price, which is where break-even puts the stop, and leaves the price empty if
                // the position has gone too.
                const QString price = row.SlPrice ? *row.SlPrice
                                      : p         ? core::PriceRounding::Format(p->OpenPrice, p->Digits)
                                                  : QString();
                _service.Journal().Journal(trading::BreakEvenLog::Line(p ? api::Tickets::Label(p->Ticket) : QString(), price,
                                                                       _service.Send().NowMs() - started),
                                           QStringLiteral("order"));
            } else if (row.RefusalCode == trading::ClientRefusal::MarketClosed || trading::BreakEvenLog::IsMarketClosed(row.Error)) {
                ++closed;
            } else if (row.Error.contains(u"profit", Qt::CaseInsensitive)) {
                ++notInProfit;
            } else {
                ++failed;
            }
        }
        // The count includes the closed-market rows that were never sent, so the result is
        // positive only when every row was moved.
        const int count = int(all.size());
        if (const auto line = trading::BreakEvenLog::Summary(count, moved, notInProfit, failed, closed))
            _service.Journal().Journal(*line, QStringLiteral("local"));
        if (!co_await books.RefreshAsync(life, ct, BookPart::Positions))
            co_return gone;
        co_return BulkOutcome{trading::BreakEvenLog::Result(moved, count - moved, closed), all, moved == count};
    }
    // These counts come from the server's result. No rows were set aside in advance on this path,
    // since that happens only for break-even.
    _service.Journal().Journal(QStringLiteral("Modify all ") + symbol + QStringLiteral(": ") + QString::number(result.Modified)
                                   + QStringLiteral(" of ") + QString::number(result.Requested) + QStringLiteral(" changed")
                                   + (result.Failed > 0 ? QStringLiteral(", ") + QString::number(result.Failed) + QStringLiteral(" refused")
                                                        : QString()),
                               QStringLiteral("local"));
    if (!co_await books.RefreshAsync(life, ct, BookPart::Positions))
        co_return gone;
    co_return BulkOutcome{trading::ResultLine::Counts(label, result.Modified, QStringLiteral("set"), result.Failed,
                                                      QStringLiteral("skipped")),
                          all, result.Failed == 0};
}

// Tells whether a position, read again after silence, holds what one leg was asked to become. A
// leg without a request is satisfied at once. Amounts do not arrive here, because they are turned
// into prices before sending.
bool OrderChanges::LevelHeld(const std::optional<double>& now, const std::optional<double>& was,
                             const std::optional<api::BulkLevel>& level, const api::PositionInfo& before) {
    if (!level)
        return true;
    if (level->Kind == u"price") {
        // The level travels as text. Text that is not a number cannot be confirmed, so it counts
        // as not held.
        bool read = false;
        const double asked = level->Text.toDouble(&read);
        return read && Same(now, Rounded(asked, before.Digits));
    }
    // Break-even means the position's own open price, rounded to its digits. The value from before
    // the change is used.
    if (level->Kind == u"breakEven")
        return Same(now, Rounded(before.OpenPrice, before.Digits));
    // Points are counted from the open price on the server: a new level where there was another.
    if (level->Kind == u"points")
        return now && (!was || std::abs(*now - *was) > 1e-9);
    // The remaining case is a removal, which is confirmed when the position has no level.
    return !now;
}

// Builds the rows that a silent server did not send, by comparing each position sent with the book
// read again. It reads the book once for all of them and returns one row per position in the order
// given. The list is empty when the object is gone, so callers test their own life before using
// it.
QCoro::Task<QList<api::BulkModifyRow>> OrderChanges::BulkRowsFromBookAsync(QString symbol, QList<api::PositionInfo> sent,
                                                                          std::optional<api::BulkLevel> sl,
                                                                          std::optional<api::BulkLevel> tp) {
    const std::weak_ptr<int> life = _life;
    _service.Journal().Journal(QStringLiteral("Modify all ") + symbol + QStringLiteral(" · no response · checking the positions"),
                               QStringLiteral("order"));
    const OrderSend::BookRead read = co_await _service.Send().ReadBooksAfterNoAnswerAsync();
    if (life.expired())
        co_return QList<api::BulkModifyRow>{};
    QList<api::BulkModifyRow> rows;
    int set = 0;
    for (const api::PositionInfo& p : std::as_const(sent)) {
        api::BulkModifyRow row;
        row.PositionId = p.Id;
        // A failed read gives null here even if the old book still has the position. Old data must
        // not confirm a change, or show that a position was closed.
        const api::PositionInfo* now = read.Positions ? FindPosition(p.Id) : nullptr;
        // Both legs must hold. A position where only one of two requested levels is found is
        // reported as not known, not as half done.
        if (now && LevelHeld(now->SlPrice, p.SlPrice, sl, p) && LevelHeld(now->TpPrice, p.TpPrice, tp, p)) {
            row.Ok = true;
            if (now->SlPrice)
                row.SlPrice = core::PriceRounding::Format(*now->SlPrice, now->Digits);
            if (now->TpPrice)
                row.TpPrice = core::PriceRounding::Format(*now->TpPrice, now->Digits);
            ++set;
        } else {
            // Gone from a book that was read: closed meanwhile; otherwise what became of the change is not known.
            row.Error = read.Positions && !now ? QStringLiteral("position no longer open") : OrderSend::TradeTimeoutText;
            // Closed and unknown rows carry the same code. ModifyBulkAsync tells them apart by
            // comparing the error with TradeTimeoutText, so that text is part of the agreement
            // between the two methods.
            row.RefusalCode = trading::ClientRefusal::RejectedCode;
        }
        rows.append(row);
    }
    const QString how = !read.Positions        ? QStringLiteral("the positions could not be read, check Positions")
                        : set == sent.size() ? QStringLiteral("confirmed after no response")
                                             : QStringLiteral("no response, check Positions");
    _service.Journal().Journal(QStringLiteral("Modify all ") + symbol + QStringLiteral(": ") + QString::number(set)
                                   + QStringLiteral(" of ") + QString::number(sent.size()) + QStringLiteral(" changed · ") + how,
                               QStringLiteral("order"));
    co_return rows;
}

// Moves the stop of each given position to its open price with separate requests that run side by
// side. Positions in a closed market, without a price or not in profit are skipped with a reason.
// The book is read once, after all changes have ended.
QCoro::Task<TradeOutcome> OrderChanges::BreakEvenAsync(QStringList ids, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    int done = 0, skipped = 0, failed = 0, closed = 0;
    QStringList reasons;
    std::vector<QCoro::Task<TradeOutcome>> changes;
    for (const QString& id : ids) {
        const api::PositionInfo* held = FindPosition(id);
        // An id no longer in the book is passed over without a reason; it enters only the total
        // given to the summary.
        if (!held)
            continue;
        const api::PositionInfo p = *held;
        if (_service.Ticks().IsMarketClosed(p.Symbol)) {
            ++skipped;
            ++closed;
            reasons.append(RefusalText(trading::ClientRefusal::MarketClosed));
            continue;
        }
        const double price = ReferenceFor(p);
        // Profit is measured at the closing price. A buy opened at 1.1000 with a closing price of
        // 1.1050 qualifies, while a sell with the same numbers does not. A price equal to the open
        // price is not a profit.
        const bool inProfit = price > 0 && (p.IsBuy ? p.OpenPrice < price : price < p.OpenPrice);
        if (!inProfit) {
            ++skipped;
            reasons.append(price > 0 ? QStringLiteral("not in profit") : QStringLiteral("no live price"));
            continue;
        }
        // The task starts running as soon as it is created, so the loop does not wait for one
        // change before starting the next. Its own refresh is turned off, and the flag selects the
        // break-even journal line.
        changes.push_back(ModifyPositionAsync(p.Id, api::SlTpChange::Set(p.OpenPrice), api::SlTpChange::Keep, ct, false, true));
    }
    // Every change is already under way; their outcomes are taken in the order they were started.
    for (auto& change : changes) {
        const TradeOutcome out = co_await std::move(change);
        if (life.expired())
            co_return WindowClosedOutcome();
        if (out.second) {
            // The market can close between the check above and the server's answer. Such a refusal
            // is recognised by its text and counted as skipped, not as failed.
            ++done;
        } else if (trading::BreakEvenLog::IsMarketClosed(out.first)) {
            ++skipped;
            ++closed;
            reasons.append(out.first);
        } else {
            ++failed;
            reasons.append(out.first);
        }
    }
    if (!changes.empty()) {
        if (!co_await _service.Book().RefreshAsync(life, ct, BookPart::Positions))
            co_return WindowClosedOutcome();
    }
    // Closed markets are counted in skipped as well, so they are taken out here to avoid showing
    // them twice. With 2 closed and 1 not in profit, skipped is 3, and the summary gets 1 skipped
    // and 2 closed.
    if (const auto line = trading::BreakEvenLog::Summary(int(ids.size()), done, skipped - closed, failed, closed))
        _service.Journal().Journal(*line, QStringLiteral("local"));
    // Here the closed ones stay within the number not done and are also given on their own, unlike
    // in the summary above. The collected reasons follow on a second line when there are any.
    QString text = trading::BreakEvenLog::Result(done, skipped + failed, closed);
    if (const QString why = trading::ResultLine::Why(reasons); !why.isEmpty())
        text += u'\n' + why;
    co_return TradeOutcome{text, skipped + failed == 0};
}

// Builds the reject line's details from the order itself, for orders without a record in
// DealerQueued.
ServiceState::DealerQueuedOrder OrderChanges::QueuedOf(const api::OrderInfo& o) {
    return {o.IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL"), o.Volume, o.Symbol, core::PriceRounding::Format(o.Price, o.Digits)};
}

// Announces market orders that the dealer has rejected. It can be called with the same list again
// and again, since every order reported is remembered by its id.
void OrderChanges::ReportQueuedRejects(const QList<api::OrderInfo>& orders) {
    for (const api::OrderInfo& o : orders) {
        // Only market orders that were to open a position are reported here. One that names a
        // position to close is left out.
        if (o.Status != u"REJECTED" || o.Type != u"MARKET" || !o.ClosesPositionId.isEmpty())
            continue;
        // The order must have been queued or seen pending in this state. Rejections that merely
        // appear in a loaded list stay silent.
        if (!_s.DealerQueued.contains(o.Id) && !_s.KnownPendingIds.contains(o.Id))
            continue;
        if (_s.PendingRejectReported.contains(o.Id))
            continue;
        _s.PendingRejectReported.insert(o.Id);
        // Taking the record also removes it, so a finished order does not stay in the queue. The
        // recorded side, lots and price are preferred to those of the order.
        const ServiceState::DealerQueuedOrder d = _s.DealerQueued.contains(o.Id) ? _s.DealerQueued.take(o.Id) : QueuedOf(o);
        _service.Journal().Journal(trading::ServerRefusalLine::Format(d.Side, d.Lots, d.Symbol, QStringLiteral("MARKET"), d.PriceText,
                                                                      trading::ClientRefusal::RejectedCode,
                                                                      trading::ClientRefusal::Rejected),
                                   QStringLiteral("order"));
        audio::SoundService::Instance().Play(audio::Sound::OrderRejected);
    }
}

}  // namespace ondel::app

namespace ondel::app {

// Stores a comment under the position's id and shows it at once. The text is trimmed first: "
// hedge " is kept as "hedge", and one made only of spaces deletes the entry, so no empty comments
// gather in the settings.
void OrderChanges::SetComment(const QString& positionId, const QString& comment) {
    const QString text = comment.trimmed();
    if (!text.isEmpty())
        _s.Settings.TradeComments.insert(positionId, text);
    else
        _s.Settings.TradeComments.remove(positionId);
    _s.Settings.Save();
    auto& rows = _s.Vm->Dock()->Positions();
    for (int i = 0; i < rows.Count(); ++i)
        if (rows.At(i)->Id() == positionId)
            rows.At(i)->SetComment(text);
}

// Puts the stored comments on all rows, for use when the rows have been filled anew. A position
// without a stored comment gets an empty text, which also clears whatever the row showed before.
void OrderChanges::ApplyComments() {
    auto& rows = _s.Vm->Dock()->Positions();
    for (int i = 0; i < rows.Count(); ++i)
        rows.At(i)->SetComment(_s.Settings.TradeComments.value(rows.At(i)->Id()));
}

// Remembers where a position came from and marks its row. An empty id is ignored, because it would
// create an entry that belongs to no position. A second call for the same id replaces the first
// value.
void OrderChanges::SetOrigin(const QString& positionId, const QString& origin) {
    if (positionId.isEmpty())
        return;
    _s.Settings.TradeOrigins.insert(positionId, origin);
    // Saved before the rows are searched, so the origin is kept even when the position has no row
    // yet.
    _s.Settings.Save();
    auto& rows = _s.Vm->Dock()->Positions();
    for (int i = 0; i < rows.Count(); ++i)
        if (rows.At(i)->Id() == positionId)
            rows.At(i)->SetLocalOrigin(origin);
}

}  // namespace ondel::app
