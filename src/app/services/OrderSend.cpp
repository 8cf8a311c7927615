/*
 * Sends ticket and chart orders and works out what became of each one. A press first settles
 * earlier orders of its symbol and side whose fate is unknown, then passes the local gates, and
 * only then goes to the server under an idempotency key. An answer is applied to the books and
 * matched with the event stream through the ledger. With no answer, the order is looked up by its
 * key and, if not found, held for the next press. The object or the account may change during a
 * wait, so resumed code checks the life token, and holds go to the file noted at the start.
 */
#include "app/services/OrderSend.h"

#include "app/services/Books.h"
#include "app/services/ChartFeed.h"
#include "app/services/MarketDataService.h"
#include "app/services/OrderProf.h"
#include "app/services/PositionIndex.h"
#include "app/services/OrderChanges.h"
#include "app/services/PollsAndConfig.h"
#include "app/services/ServiceState.h"
#include "app/services/ServiceTexts.h"
#include "app/services/TickPipeline.h"
#include "app/services/TradingEvents.h"
#include "app/services/TradingJournal.h"
#include "shared/api/PlainError.h"
#include "shared/audio/SoundService.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/journal/TradeLog.h"
#include "shared/trading/positions/PositionPatch.h"
#include "shared/trading/ticket/AmountSlTp.h"
#include "shared/trading/ticket/AmountSupport.h"
#include "shared/trading/ticket/ClientRefusal.h"
#include "shared/trading/ticket/OrderValidation.h"
#include "shared/trading/ticket/TradeError.h"
#include "shared/trading/schedule/SideRestriction.h"
#include "shared/trading/schedule/TradingStates.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "shared/diagnostics/PerfLog.h"

#include <QRandomGenerator>

#include <cmath>

namespace ondel::app {

using api::ApiResult;
using io::JsonElement;
using trading::OwnTradeActionPtr;

namespace {


// A pending order found cancelled or expired was placed and has ended since (a cancel from elsewhere, its expiry);
// a market order so found never filled.
bool EndedSincePlaced(const QString& status) { return status == u"CANCELLED" || status == u"CANCELED" || status == u"EXPIRED"; }

// For example, EXPIRED counts as not placed for a market order, while a pending order with that
// status was placed. A pending order fails this test on REJECTED alone.
bool NotPlaced(const QString& status, bool market) { return status == u"REJECTED" || (market && EndedSincePlaced(status)); }

// A missing field, a null or a number gives an empty string, so callers can test the result with
// isEmpty() alone.
QString TextOf(const JsonElement& e) { return e.IsString() ? e.String() : QString(); }

std::optional<double> NumberOf(const JsonElement& e) {
    if (e.IsNumber())
        return e.Double();
    if (e.IsString()) {
        bool ok = false;
        const double v = e.String().trimmed().toDouble(&ok);
        if (ok && std::isfinite(v))
            return v;
    }
    return std::nullopt;
}

// Rounds to a tenth and drops a trailing ".0": 12.04 becomes "12" and 12.06 becomes "12.1".
QString MovedPointsText(double points) {
    QString t = QString::number(std::round(points * 10) / 10, 'f', 1);
    if (t.endsWith(QLatin1String(".0")))
        t.chop(2);
    return t;
}

}  // namespace

// The gate is shared by all ticket presses and bounds how many first requests run at once.
OrderSend::OrderSend(ServiceState& state, MarketDataService& service) : ServiceConcern(state, service) {
    _s.SendGate = std::make_unique<async::AsyncSemaphore>(*_s.Ui, MaxOrdersInFlight);
}

// -- failure results ------------------------------------------------------------------------------------------

QString OrderSend::TradeFailOf(const QString& error, int status, const QString& body, const api::ApiHeaders& headers) {
    // The time limit's own code is not an answer of the server, so it gets the fixed text and
    // TradeError is not asked about it.
    if (error == TradeTimeoutCode)
        return TradeTimeoutText;
    QHash<QString, QString> h;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        h.insert(it.key(), it.value());
    return trading::TradeError::Decide(status, error, body, trading::TradeError::RequestIdOf(h));
}

// Gives the text the user sees with the log's refusal reason added. After a timeout there is no
// refusal to explain, so the text stays as it is.
QString OrderSend::TradeFailForLogOf(const QString& error, int status, const QString& body, const api::ApiHeaders& headers) {
    const QString text = TradeFailOf(error, status, body, headers);
    if (error == TradeTimeoutCode)
        return text;
    return text + trading::TradeLog::RefusalReason(status, error, body);
}

// The margin code is matched without regard to case or surrounding spaces and gets its own short
// text. Other errors go through the general mapping with the body of the answer.
QString OrderSend::Friendly(const QString& error, const std::optional<QString>& body) {
    const QString trimmed = error.trimmed();
    if (trimmed.toUpper() == u"INSUFFICIENT_MARGIN")
        return QStringLiteral("No margin");
    return api::PlainError::Map(trimmed, true, body);
}

// -- send slots -----------------------------------------------------------------------------------------------

QCoro::Task<OrderSend::Slot> OrderSend::TakeSendSlotAsync(std::stop_token ct) {
    // A free slot is taken at once; otherwise the wait is first in, first out.
    const bool free = _s.SendGate->Available() > 0 && _s.SendGate->Waiting() == 0;
    // A caller owes one ReleaseSendSlot for each slot it was given. NotTaken and the thrown
    // cancellation give none, so nothing may be released after them; an extra release would let
    // more orders through than MaxOrdersInFlight.
    const async::Ending ending = co_await _s.SendGate->WaitAsync(OrderQueueMaxWaitMs, ct);
    if (ending == async::Ending::Cancelled)
        throw api::RequestCancelled();
    if (ending == async::Ending::TimedOut)
        co_return Slot::NotTaken;
    // AfterWait tells the caller that time has passed and that its price may need to be read
    // again.
    co_return free ? Slot::Now : Slot::AfterWait;
}

void OrderSend::ReleaseSendSlot() { _s.SendGate->Release(); }

// -- placement ------------------------------------------------------------------------------------------------

bool OrderSend::IsPriceStale(const QString& text) {
    // Takes codes and sentences alike: "Price stale" becomes PRICE_STALE, and a text that merely
    // contains "stale" matches too.
    QString upper = text.toUpper();
    upper.replace(QLatin1Char(' '), QLatin1Char('_'));
    return upper.contains(u"PRICE_STALE") || text.toLower().contains(u"stale");
}

// "Slippage exceeded" matches once its space is an underscore. The word "slippage" alone does not.
bool OrderSend::IsSlippageExceeded(const QString& text) {
    QString upper = text.toUpper();
    upper.replace(QLatin1Char(' '), QLatin1Char('_'));
    return upper.contains(u"SLIPPAGE_EXCEEDED");
}

// Accepts an id that stays one segment when it is put into a path. The dot names are refused only
// as a whole, so "a..b" passes while ".." does not.
bool OrderSend::IsPathSafeId(const QString& id) {
    return !id.isEmpty() && id != u"." && id != u".." && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\'));
}

QString OrderSend::NewIdempotencyKey() {
    // Two random 64-bit words, each padded to 16 hex digits, so a key has 32 characters whatever
    // the values are: a word of 255 gives "00000000000000ff".
    quint64 words[2];
    QRandomGenerator::securelySeeded().fillRange(words, 2);
    return QStringLiteral("%1%2").arg(words[0], 16, 16, QLatin1Char('0')).arg(words[1], 16, 16, QLatin1Char('0'));
}

// Callers test the result with "> 0", and a value that fails the test means that there is no live
// price for this side.
double OrderSend::SidePrice(const QString& symbol, bool isBuy) const {
    return isBuy ? _service.Ticks().BuyPriceFor(symbol) : _service.Ticks().SellPriceFor(symbol);
}

void OrderSend::Journal(const QString& message, const QString& source) { _service.Journal().Journal(message, source); }

TradeOutcome OrderSend::Refuse(const QString& text) { return {text, false}; }

// Sends one request and does not retry. The key comes from the caller, since only the caller knows
// whether this is the same order again or a new attempt after a refusal.
QCoro::Task<ApiResult<JsonElement>> OrderSend::SendOnceAsync(const PreparedOrder& order, const QString& volumeText,
                                                             double price, const QString& slText, const QString& tpText,
                                                             const QString& key, std::stop_token ct) {
    api::ApiClient* api = _s.Api.get();
    const QString priceText = core::PriceRounding::Format(price, order.Digits);
    Call call;
    // The copying captures give the call its own order and texts, so it does not depend on the
    // caller's references while it runs.
    if (order.IsMarket())
        call = [=](std::stop_token t) {
            return api->PlaceMarketOrderAsync(order.Symbol, order.Side, volumeText, priceText, slText, tpText, key,
                                              order.Source.value_or(QString()), t, order.SlAmount.value_or(QString()),
                                              order.TpAmount.value_or(QString()));
        };
    else
        call = [=](std::stop_token t) {
            return api->PlacePendingOrderAsync(order.Symbol, order.Side, order.Type, volumeText, priceText, slText, tpText,
                                               key, t, order.SlAmount.value_or(QString()), order.TpAmount.value_or(QString()));
        };
    auto task = TradeCall<JsonElement>(std::move(call), ct);
    ApiResult<JsonElement> result = co_await std::move(task);
    co_return result;
}

// Wraps the core with what each press needs once: the time it took and the status line of the
// ticket. The core has many exits, and its outcome is shown here in one place.
QCoro::Task<TradeOutcome> OrderSend::PlaceTicketOrderAsync(PreparedOrder order, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    const auto clock = diagnostics::ActionClock::Begin();
    // A stale feed refuses before anything else and leaves the ticket's line to the stale notice.
    const bool stale = _s.Staleness.Stale;
    const TradeOutcome outcome = co_await PlaceTicketOrderCoreAsync(std::move(order), ct);
    clock.Done(QStringLiteral("order"), outcome.second);
    // The stale flag is the one read before the wait. A feed that went stale only during the press
    // still gets its outcome written, and without a view model there is no line to write.
    if (!life.expired() && !stale && _s.Vm) {
        OrderTicketViewModel& ticket = *_s.Vm->Ticket();
        ticket.SetStatusOk(outcome.second);
        ticket.SetStatus(outcome.first);
    }
    co_return outcome;
}

// Takes one press from the first check to its result. The order of the steps matters: earlier
// orders, gates, price, levels, key, ledger entry, send slot, request, retries, and then the
// answer. Up to the slot a refusal costs nothing, because nothing has been sent.
QCoro::Task<TradeOutcome> OrderSend::PlaceTicketOrderCoreAsync(PreparedOrder order, std::stop_token ct) {
    // Noted before the first wait. If the account changes while the request runs, HoldOrder uses
    // this path to put the hold into the file of the account the order was sent for.
    const QString holdsFile = _s.HoldsFile;
    // An earlier order of this symbol and side left unknown is settled before any gate: what became of it may be
    // what a gate refuses on (its margin), and a refused press must not leave it unknown.
    if (auto earlier = co_await SettleEarlierOrdersAsync(order))
        co_return *earlier;
    // Local gates: nothing is sent when one refuses.
    if (_s.Staleness.Stale)
        co_return TradeOutcome{client::FeedStaleness::TradingPausedText(_s.Staleness.Since.value_or(_s.Ui->Time().UtcNow())),
                               false};
    const int digits = order.Digits;
    const bool isBuy = order.IsBuy();
    const bool market = order.IsMarket();
    double price = order.Price;
    // Two clocks are needed: NowMs is compared with the arrival times in the ledger, and the UTC
    // time stamps the send records.
    const qint64 clickMs = NowMs();
    const qint64 clickAtUtc = _s.Ui->Time().UtcNow().toMSecsSinceEpoch();
    const qint64 tickAge = _service.Ticks().TickAgeMs(order.Symbol);
    double movedPoints = 0;
    if (_service.Ticks().IsMarketClosed(order.Symbol))
        co_return Refuse(trading::ClientRefusal::Messages().value(trading::ClientRefusal::MarketClosed,
                                                                  QStringLiteral("Market closed")));
    if (const trading::TradingState state = _s.Vm ? _s.Vm->Ticket()->TradingState() : trading::TradingState::Open;
        state != trading::TradingState::Open)
        co_return Refuse(trading::TradingStates::Notice(state));
    // A market order goes out at the live price of this moment and not at the one in the ticket.
    // Reference is the price the movement is measured from. The test is written as !(live > 0) so
    // that NaN is refused along with zero.
    if (market) {
        const double live = SidePrice(order.Symbol, isBuy);
        if (!(live > 0))
            co_return Refuse(_service.Ticks().PriceProblem(order.Symbol));
        movedPoints = trading::OrderValidation::MovedPoints(order.Reference, live, digits);
        price = core::PriceRounding::RoundToTick(live, digits);
    }
    // Checked with the price and volume that are about to be sent, so it has to come after the
    // live price was taken. An empty text means that the order may go.
    if (const QString gate = OpenGateFor(order.Symbol, isBuy, order.Volume, price); !gate.isEmpty()) {
        _service.TradeEvents().LogRefusedOrder(order.Side, order.Volume, order.Symbol, gate);
        co_return Refuse(gate);
    }

    // A record without a type a broker knows, or a pending order without a price, never reaches the server.
    if (!market) {
        // ValidatePendingPrice is called in these two branches for its text alone. The results are
        // dereferenced without a test, so it must give a reason for a price that is not above zero
        // and for a type outside this list.
        static const QStringList known{QStringLiteral("LIMIT"), QStringLiteral("STOP"), QStringLiteral("MANUAL")};
        if (!(order.Price > 0))
            co_return Refuse(*trading::OrderValidation::ValidatePendingPrice(isBuy, order.Type, order.Price, 0, 0, digits,
                                                                             std::nullopt));
        if (!known.contains(order.Type))
            co_return Refuse(*trading::OrderValidation::ValidatePendingPrice(isBuy, order.Type, order.Price, order.Price,
                                                                             order.Price, digits, std::nullopt));
    }
    // This text is both what is sent and what KeyFor compares, so equal volumes have to give equal
    // text.
    const QString volumeText = LotsText(order.Volume);
    // An empty text stands for an order without that level, and an amount below may still fill it
    // in.
    QString slText = order.Sl ? core::PriceRounding::Format(*order.Sl, digits) : QString();
    QString tpText = order.Tp ? core::PriceRounding::Format(*order.Tp, digits) : QString();
    // An empty amount is no amount.
    const QString slAmount = order.SlAmount.value_or(QString());
    const QString tpAmount = order.TpAmount.value_or(QString());
    // A stop or target given as money is turned into a price level for this price and volume. If
    // the level cannot be worked out yet, the order is refused rather than sent without its
    // protection.
    if (!slAmount.isEmpty() || !tpAmount.isEmpty()) {
        // The server gets levels, never amounts.
        if (!slAmount.isEmpty()) {
            const auto level = trading::AmountSlTp::LevelOf(order.Symbol, isBuy, true, price, order.Volume, slAmount, digits);
            if (!level)
                co_return Refuse(QStringLiteral("SL: the price for this amount is not known yet. Try again in a moment."));
            slText = core::PriceRounding::Format(*level, digits);
        }
        if (!tpAmount.isEmpty()) {
            const auto level = trading::AmountSlTp::LevelOf(order.Symbol, isBuy, false, price, order.Volume, tpAmount, digits);
            if (!level)
                co_return Refuse(QStringLiteral("TP: the price for this amount is not known yet. Try again in a moment."));
            tpText = core::PriceRounding::Format(*level, digits);
        }
        // The levels now stand for the amounts. With the amounts cleared, SendOnceAsync passes
        // empty texts in their place and the server does not get both.
        order.SlAmount.reset();
        order.TpAmount.reset();
    }

    // This may be the key of an earlier, identical order that a read did not show. If that order
    // reaches the server after all, the shared key lets the server see the two as one.
    const QString key = KeyFor(order, volumeText, price);
    // Follows the latest request, as each retry gets a key of its own. A look-up after no answer
    // has to ask for this one and not for the first.
    QString sentKey = key;
    const std::weak_ptr<int> life = _life;
    OwnTradeActionPtr own;
    if (market) {
        // The entry has to exist before the request leaves, because the stream may show the fill
        // before the answer comes. The volume is rounded to two decimals for matching: 0.1 + 0.2
        // gives 0.30000000000000004, which becomes 0.3. A pending order has no entry, and own
        // stays null.
        own = _s.Ledger.BeginFill(order.Symbol, isBuy, std::round(order.Volume * 100) / 100, clickMs);
        own->ClientKey = key;
    }

    ApiResult<JsonElement> result;
    qint64 resumeAt = 0;
    try {
        const qint64 gateWait = OrderProf::Begin();
        const Slot slot = co_await TakeSendSlotAsync(ct);
        // Once the life token has expired, this object and its state may not be touched, so this
        // exit neither releases a slot nor ends the ledger entry.
        if (life.expired())
            co_return WindowClosedOutcome();
        OrderProf::End(QStringLiteral("send gate wait"), gateWait);
        // Nothing was sent, so the ledger entry ends and the key can serve the next identical
        // press. The key is kept only while the same account is live, as AbsentOrders belongs to
        // that account.
        if (slot == Slot::NotTaken) {
            if (own)
                _s.Ledger.End(own);
            if (holdsFile == _s.HoldsFile)
                KeepAbsentKey({order, key, volumeText, price, {}});
            Journal(order.Side + u' ' + volumeText + u' ' + order.Symbol +
                        QStringLiteral(" · not sent, the server is still answering earlier orders"),
                    QStringLiteral("order"));
            co_return Refuse(NotSentText);
        }
        // The price was taken before the queue, so it is read again here. If there is no live
        // price now, the earlier one is sent.
        if (slot == Slot::AfterWait && market) {
            const double live = SidePrice(order.Symbol, isBuy);
            if (live > 0)
                price = core::PriceRounding::RoundToTick(live, digits);
        }
        // The slot is held only while the first request runs.
        try {
            // A throw from the request must give the slot back before it goes on to the outer
            // handler, which ends the ledger entry. Otherwise each such throw would leave the gate
            // one slot short for good.
            result = co_await SendOnceAsync(order, volumeText, price, slText, tpText, sentKey, ct);
        } catch (...) {
            if (!life.expired())
                ReleaseSendSlot();
            throw;
        }
        if (life.expired())
            co_return WindowClosedOutcome();
        ReleaseSendSlot();
        resumeAt = OrderProf::Begin();

        // Only a definite refusal is sent again. A request without an answer may have been carried
        // out, and a second one could open the position twice.
        if (market && !result.Ok() && !NoAnswer(result, Answer::Order) && IsPriceStale(result.Error())) {
            const async::Ending waited = co_await async::DelayAsync(*_s.Ui, 800, ct);
            if (life.expired())
                co_return WindowClosedOutcome();
            if (waited == async::Ending::Cancelled)
                throw api::RequestCancelled();
            const double live = SidePrice(order.Symbol, isBuy);
            if (live > 0)
                price = core::PriceRounding::RoundToTick(live, digits);
            Journal(order.Symbol + QStringLiteral(" price stale · retried at ") + core::PriceRounding::Format(price, digits),
                    QStringLiteral("local"));
            // The refused request has used up its key. Under the same key, a server that remembers
            // keys may repeat the refusal instead of trying the new price.
            sentKey = NewIdempotencyKey();
            result = co_await SendOnceAsync(order, volumeText, price, slText, tpText, sentKey, ct);
            if (life.expired())
                co_return WindowClosedOutcome();
        }
        // Looks at the latest result, which may be that of the stale-price retry. One press can
        // therefore send three requests at most: the first, one after a stale price and one after
        // slippage.
        if (market && !result.Ok() && !NoAnswer(result, Answer::Order) && IsSlippageExceeded(result.Error())) {
            const async::Ending waited = co_await async::DelayAsync(*_s.Ui, 600, ct);
            if (life.expired())
                co_return WindowClosedOutcome();
            if (waited == async::Ending::Cancelled)
                throw api::RequestCancelled();
            const double live = SidePrice(order.Symbol, isBuy);
            // Without a live price there is nothing to send again with. The refusal stays in
            // result and is reported below like any other.
            if (!(live > 0)) {
                Journal(order.Symbol + QStringLiteral(" slippage reject · no live price · requote"), QStringLiteral("local"));
            } else {
                price = core::PriceRounding::RoundToTick(live, digits);
                // The distance is measured from the ticket's reference price and not from the last
                // one sent, so the journal shows the whole move since the user saw the price.
                const double moved = trading::OrderValidation::MovedPoints(order.Reference, live, digits);
                movedPoints = moved;
                Journal(order.Symbol + QStringLiteral(" slippage reject · re-sent at ") +
                            core::PriceRounding::Format(price, digits) + QStringLiteral(" (") + MovedPointsText(moved) +
                            QStringLiteral(" pts from ") + core::PriceRounding::Format(order.Reference, digits) +
                            QStringLiteral(")"),
                        QStringLiteral("local"));
                sentKey = NewIdempotencyKey();
                result = co_await SendOnceAsync(order, volumeText, price, slText, tpText, sentKey, ct);
                if (life.expired())
                    co_return WindowClosedOutcome();
            }
        }
    } catch (...) {
        // Cancellation comes through here as well. An entry left open would keep waiting for a
        // fill that this press no longer follows.
        if (own && !life.expired())
            _s.Ledger.End(own);
        throw;
    }

    // No answer: look the order up by its key, never send it again.
    if (NoAnswer(result, Answer::Order))
        co_return co_await ResolveNoAnswerOrderAsync(order, sentKey, volumeText, price, digits, own, holdsFile);

    const qint64 answerMs = NowMs();
    const QString priceText = core::PriceRounding::Format(price, digits);
    QString rejectedReason, rejectedCode;
    bool rejected = false;
    const JsonElement value = result.Ok() ? result.Value() : JsonElement();
    const bool object = result.Ok() && value.IsObject();
    if (object) {
        // The answer either wraps the order in an "order" field or is the order itself; both forms
        // are read the same way from here on.
        const JsonElement orderObj = value.Get(u"order").IsObject() ? value.Get(u"order") : value;
        const JsonElement status = orderObj.Get(u"status");
        // A request can succeed while the order in its answer is rejected. That case has its own
        // flag, because result.Ok() is true for it and the checks further down would take it for a
        // fill.
        if (status.IsString() && status.String().compare(u"rejected", Qt::CaseInsensitive) == 0) {
            rejected = true;
            const QString reason = TextOf(orderObj.Get(u"rejectionReason"));
            const QString clientReason = TextOf(orderObj.Get(u"clientReason"));
            rejectedCode = trading::ClientRefusal::CodeOf(200, reason, clientReason, reason, QString(), false);
            // The message for the code is preferred, and a code without one falls back to the
            // server's own reason.
            rejectedReason = trading::ClientRefusal::Messages().value(rejectedCode, reason);
        }
    }

    QString orderId;
    double fillPrice = 0;
    if (object) {
        const JsonElement position = value.Get(u"position");
        // Cleared when the answer has no position, so that the id of an earlier fill is not taken
        // for this one.
        _s.LastFilledPositionId = position.IsObject() ? TextOf(position.Get(u"id")) : QString();
        // The position's open price comes first and the order's filled price second. Zero stands
        // for unknown, and the fill line then uses the price that was sent.
        if (position.IsObject())
            fillPrice = NumberOf(position.Get(u"openPrice")).value_or(0);
        const JsonElement o = value.Get(u"order");
        if (o.IsObject()) {
            orderId = TextOf(o.Get(u"id"));
            if (fillPrice == 0)
                fillPrice = NumberOf(o.Get(u"filledPrice")).value_or(0);
        } else {
            orderId = TextOf(value.Get(u"id"));
        }
    }

    const qint64 answerAtUtc = _s.Ui->Time().UtcNow().toMSecsSinceEpoch();
    _s.LastSend = ServiceState::LastSendRecord{
        order.Reference, price, movedPoints, tickAge, answerAtUtc, clickAtUtc,
        !result.Ok() ? TradeFail(result) : rejected ? QStringLiteral("rejected: ") + rejectedReason : QStringLiteral("accepted")};
    // Makes room for one more entry: at exactly the cap one is removed, so the append below brings
    // the list back to the cap.
    if (_s.SendLog.size() >= ServiceState::SendLogCap)
        _s.SendLog.remove(0, _s.SendLog.size() - ServiceState::SendLogCap + 1);
    _s.SendLog.append({++_s.SendSeq, clickAtUtc, order.Reference, price, movedPoints, tickAge, answerAtUtc - clickAtUtc,
                       result.Status(), result.Ok() ? QStringLiteral("OK") : result.Error(), fillPrice,
                       result.Ok() ? QString() : result.ErrorBody(), orderId});

    OrderProf::End(QStringLiteral("resume -> FinishFill"), resumeAt);
    const qint64 finishAt = OrderProf::Begin();
    // Runs for refusals too, before they are told, because the ledger entry has to end and the
    // books may need a read in either case. The fourth argument keeps a rejected order from being
    // applied as a fill.
    co_await FinishFillAsync(own, orderId, result, !rejected, ct);
    if (life.expired())
        co_return WindowClosedOutcome();
    OrderProf::End(QStringLiteral("FinishFillAsync"), finishAt);

    auto& sounds = audio::SoundService::Instance();
    if (!result.Ok()) {
        trading::AmountSupport::Shared().NoteRefusal(trading::AmountSupport::TerminalScope, result.ErrorBody());
        const QString code = trading::ClientRefusal::CodeOf(result.Status(), result.Error(), result.ErrorBody());
        // Margin and volume refusals have sounds of their own; any other code gets the general
        // one.
        sounds.Play(code == u"NOT_ENOUGH_MARGIN" ? audio::Sound::MarginReject
                    : code == u"INVALID_VOLUME" ? audio::Sound::InvalidVolume
                                                : audio::Sound::OrderRejected);
        const QString text = TradeFail(result);
        Journal(trading::ServerRefusalLine::Format(order.Side, order.Volume, order.Symbol, order.Type, priceText, code, text),
                QStringLiteral("order"));
        co_return Refuse(text);
    }
    if (rejected) {
        sounds.Play(audio::Sound::OrderRejected);
        Journal(trading::ServerRefusalLine::Format(order.Side, order.Volume, order.Symbol, order.Type, priceText,
                                                    rejectedCode.isEmpty() ? QStringLiteral("REJECTED") : rejectedCode,
                                                    rejectedReason),
                QStringLiteral("order"));
        co_return Refuse(rejectedReason);
    }

    // A market order accepted without a position has not been filled yet: it waits for a dealer
    // and must not be told as a fill.
    const bool hasPosition = object && value.Get(u"position").IsObject();
    const QString text = !market ? order.Side + u' ' + order.Type + u' ' + volumeText + u' ' + order.Symbol +
                                       QStringLiteral(" @ ") + priceText + QStringLiteral(" placed")
                         : !hasPosition ? order.Side + u' ' + volumeText + u' ' + order.Symbol +
                                              QStringLiteral(" submitted, awaiting dealer review")
                                        : order.Side + u' ' + volumeText + u' ' + order.Symbol + QStringLiteral(" filled");
    _s.LastOrderId = orderId;
    // The order is remembered by its id together with the texts needed to tell later what became
    // of it. Without an id there is nothing to file it under.
    if (market && !hasPosition && !orderId.isEmpty()) {
        _s.DealerQueued.insert(orderId, {order.Side, order.Volume, order.Symbol, priceText});
        _s.KnownPendingIds.insert(orderId);
    }
    if (market && hasPosition) {
        const JsonElement position = value.Get(u"position");
        const qint64 ticket = NumberOf(position.Get(u"ticket")).value_or(0);
        // The time shown runs from the click to the first sign of the fill, whichever way it came.
        // With the click at 1000, the stream at 1180 and the answer at 1250, the line shows 180
        // ms.
        const qint64 done = FirstArrival(own, orderId, _s.LastFilledPositionId, answerMs) - clickMs;
        Journal(trading::TradeLog::FillLine(isBuy, order.Volume, order.Symbol,
                                            core::PriceRounding::Format(fillPrice > 0 ? fillPrice : price, digits), ticket,
                                            done),
                QStringLiteral("local"));
    } else {
        Journal(text, QStringLiteral("local"));
    }
    const qint64 staleAt = OrderProf::Begin();
    // The list of all orders no longer matches the server once an order was accepted, so it is
    // marked for another read.
    _service.Config().MarkStale(Refetch::AllOrders);
    OrderProf::End(QStringLiteral("MarkStale"), staleAt);
    co_return TradeOutcome{text, true};
}

// -- fill follow-up -------------------------------------------------------------------------------------------

QCoro::Task<bool> OrderSend::FinishFillAsync(OwnTradeActionPtr own, QString orderId, ApiResult<JsonElement> result,
                                             bool accepted, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    bool applied = false;
    // Pending orders have no ledger entry and skip this block, so applied stays false for them and
    // the books are read. A market entry is closed here only if the answer could not be applied.
    if (own) {
        if (accepted && result.Ok())
            applied = ApplyFillResponse(own, orderId, result);
        if (!applied)
            _s.Ledger.End(own);
    }
    if (!applied) {
        const qint64 now = NowMs();
        // Reads at once if no delayed read is armed and the last one is far enough back; otherwise
        // the request joins the delayed read. The stamp is set before the wait, so that a second
        // fill arriving during the read sees it and does not start another.
        if (!_s.FillRefreshArmed && now - _s.LastFillRefreshMs >= FillRefreshMinGapMs) {
            _s.LastFillRefreshMs = now;
            co_await _service.Book().RefreshAsync(life, ct, BookPart::Positions, BookPart::Orders);
        } else {
            RequestFillRefresh();
        }
    }
    co_return applied;
}

// Puts the position from the answer into the books and returns whether it is there, so that the
// caller can skip a read. False means that the answer was not enough and the server has to be
// asked.
bool OrderSend::ApplyFillResponse(const OwnTradeActionPtr& own, const QString& orderId, const ApiResult<JsonElement>& result) {
    const auto position = trading::PositionPatch::TryGetPosition(result.Value());
    if (!position)
        return false;
    const QString positionId = TextOf(position->Get(u"id"));
    // A partial position can only update one that is already known. Used as a new position, it
    // would lack fields.
    if (!trading::PositionPatch::IsFullDto(*position) && !_service.Changes().FindPosition(positionId))
        return false;
    const qint64 now = NowMs();
    // The stream and the answer report the same fill, and the first to mark its keys wins. The
    // later one must not apply the position or play the sound again.
    const bool first = _s.Ledger.MarkFirst(now, trading::PositionPatch::FillKeys(orderId, positionId));
    // Recorded even when the stream was first, since the entry has to know that its answer has
    // come.
    _s.Ledger.ResponseArrived(own, now);
    const auto balance = trading::PositionPatch::ReadBalance(result.Value());
    if (first) {
        _service.TradeEvents().ApplyArrival(*position, balance, Refetch::AllOrders);
        _service.TradeEvents().PlayTradeSound(audio::Sound::TradeOpened);
    }
    return true;
}

// Returns the earliest sign of the fill: the entry's own first arrival, a time the ledger has seen
// for one of the fill's keys, or the answer. The result is never later than the answer, even if
// the entry holds a later time.
qint64 OrderSend::FirstArrival(const OwnTradeActionPtr& own, const QString& orderId, const QString& positionId,
                               qint64 fallbackMs) const {
    qint64 d = own && own->FirstArrivalMs ? *own->FirstArrivalMs : fallbackMs;
    for (const QString& key : trading::PositionPatch::FillKeys(orderId, positionId)) {
        const auto seen = _s.Ledger.FirstSeenMs(key);
        if (seen && *seen < d)
            d = *seen;
    }
    return std::min(fallbackMs, d);
}

// Any number of requests made while one is armed share a single read, so a burst of fills does not
// become a burst of reads.
void OrderSend::RequestFillRefresh() {
    if (_s.FillRefreshArmed)
        return;
    _s.FillRefreshArmed = true;
    [](OrderSend* self) -> QCoro::Task<void> { co_await self->RunFillRefreshAsync(); }(this);
}

QCoro::Task<void> OrderSend::RunFillRefreshAsync() {
    const std::weak_ptr<int> life = _life;
    try {
        // Waits for the rest of the minimum gap, but at least 150 ms. With 400 ms of the gap left
        // it waits 400; with the gap already over it still waits 150, so that fills close together
        // are covered by one read.
        const qint64 wait = std::max<qint64>(150, _s.LastFillRefreshMs + FillRefreshMinGapMs - NowMs());
        co_await async::DelayAsync(*_s.Ui, wait);
        if (life.expired())
            co_return;
        // Disarmed before the read, not after it: a fill that comes while the read runs may be
        // missing from it and must be able to arm the next one.
        _s.FillRefreshArmed = false;
        _s.LastFillRefreshMs = NowMs();
        if (_service.IsLive()) {
            co_await _service.Book().RefreshAsync(life, {}, BookPart::Positions, BookPart::Orders);
        }
    } catch (...) {
        // If the wait or the read fails, the flag has to be down, or no delayed read would ever be
        // armed again.
        if (!life.expired())
            _s.FillRefreshArmed = false;
    }
}

// -- no answer ------------------------------------------------------------------------------------------------

QCoro::Task<TradeOutcome> OrderSend::ResolveNoAnswerOrderAsync(PreparedOrder order, QString key, QString volumeText,
                                                               double price, int digits, OwnTradeActionPtr own,
                                                               QString holdsFile) {
    const std::weak_ptr<int> life = _life;
    // The held copy needs the digits this press used, as its price is later formatted and compared
    // with them.
    order.Digits = digits;
    const QString head = order.Side + u' ' + LotsText(order.Volume) + u' ' + order.Symbol;
    Journal(head + QStringLiteral(" · no response · looking for the order on the server"), QStringLiteral("order"));
    const trading::OrderLookup::Found lookup = co_await FindOrderByKeyAsync(key);
    if (life.expired())
        co_return WindowClosedOutcome();
    const std::optional<api::OrderInfo>& found = lookup.Order;
    if (!found) {
        if (own)
            _s.Ledger.End(own);
        // Not seen yet is not "not placed": the next press of this symbol and side reads again first.
        HoldOrder(holdsFile, {order, key, volumeText, price, {}});
        // Two cases are told apart in the journal: the server could not be read, or it was read
        // and did not show the order. The caller gets the same timeout text for both, since
        // neither settles the order.
        Journal(head + (!lookup.Read ? UnreachableText : QStringLiteral(" · no response · order not found on the server, check Positions")),
                QStringLiteral("order"));
        // The stream already showed this press's fill: a read of the orders soon tells it by the key.
        if (own && own->EventSeen)
            SettleHeldByReadLater();
        co_return TradeOutcome{TradeTimeoutText, false};
    }
    co_return TellFoundOrder(order, *found, volumeText, price, own);
}

// Short text for an order found by its key. A limit order that has been cancelled meanwhile still
// reads as placed, with " · since cancelled" after it; a market order is "filled" only with the
// status FILLED.
QString OrderSend::FoundText(const PreparedOrder& order, const api::OrderInfo& found, const QString& volumeText, double price) {
    if (NotPlaced(found.Status, order.IsMarket()))
        return QStringLiteral("Order rejected");
    const QString priceText = core::PriceRounding::Format(price, order.Digits);
    const QString ended = EndedSincePlaced(found.Status) ? QStringLiteral(" · since ") + found.Status.toLower() : QString();
    return !order.IsMarket() ? order.Side + u' ' + order.Type + u' ' + volumeText + u' ' + order.Symbol + QStringLiteral(" @ ")
                                   + priceText + QStringLiteral(" placed") + ended
           : found.Status != u"FILLED" ? order.Side + u' ' + volumeText + u' ' + order.Symbol
                                             + QStringLiteral(" submitted, awaiting dealer review")
                                       : order.Side + u' ' + volumeText + u' ' + order.Symbol + QStringLiteral(" filled");
}

QString OrderSend::FoundLine(const PreparedOrder& order, const api::OrderInfo& found, const QString& volumeText, double price,
                             const QString& since) {
    const int digits = order.Digits;
    const bool filled = found.Status == u"FILLED", market = order.IsMarket();
    // A hold loaded from the file is told as an earlier order, with the occasion that confirmed
    // it. An order of this session gets the usual refusal or fill line below, ending in "confirmed
    // after no response".
    if (!since.isEmpty()) {
        const QString what = NotPlaced(found.Status, market) ? QStringLiteral(" rejected")
                             : !market               ? QStringLiteral(" placed")
                             : !filled               ? QStringLiteral(" submitted, awaiting dealer review")
                                                     : QStringLiteral(" filled");
        return QStringLiteral("Earlier ") + HeldHead({order, QString(), volumeText, price, {}}) + what
               + QStringLiteral(" · confirmed ") + since;
    }
    if (NotPlaced(found.Status, market))
        return trading::ServerRefusalLine::Format(order.Side, order.Volume, order.Symbol, order.Type,
                                                  core::PriceRounding::Format(price, digits), QStringLiteral("REJECTED"),
                                                  QStringLiteral("Order rejected"));
    // The ticket number is passed as 0 and the duration as none, because no arrival was timed for
    // an order found this way.
    const QString line = filled && market
        ? trading::TradeLog::FillLine(order.IsBuy(), order.Volume, order.Symbol,
                                      core::PriceRounding::Format(found.FilledPrice.value_or(price), digits), 0, std::nullopt)
        : FoundText(order, found, volumeText, price);
    return line + QStringLiteral(" · confirmed after no response");
}

// Tells the outcome of an order found by its key and closes its ledger entry, if it has one. With
// journal false, line and sound are left out because the read has already journaled the order;
// LastOrderId and the outcome are set all the same.
TradeOutcome OrderSend::TellFoundOrder(const PreparedOrder& order, const api::OrderInfo& found, const QString& volumeText,
                                       double price, const OwnTradeActionPtr& own, bool journal, const QString& since) {
    const QString text = FoundText(order, found, volumeText, price);
    if (NotPlaced(found.Status, order.IsMarket())) {
        if (own)
            _s.Ledger.End(own);
        if (journal) {
            audio::SoundService::Instance().Play(audio::Sound::OrderRejected);
            Journal(FoundLine(order, found, volumeText, price, since), QStringLiteral("order"));
        }
        return TradeOutcome{text, false};
    }
    bool first = true;
    if (own) {
        // The result tells whether this is the first sign of the fill. If the stream was earlier,
        // the sound is not played a second time; an order without an entry counts as first.
        first = _s.Ledger.ResponseArrived(own, NowMs());
        _s.Ledger.End(own);
    }
    if (found.Status == u"FILLED" && order.IsMarket() && first && journal)
        _service.TradeEvents().PlayTradeSound(audio::Sound::TradeOpened);
    _s.LastOrderId = found.Id;
    if (journal)
        Journal(FoundLine(order, found, volumeText, price, since), QStringLiteral("order"));
    return TradeOutcome{text, true};
}

// Asked after a look-up, because the read behind it may have settled this very hold and removed it
// from the table.
bool OrderSend::StillHeld(const QString& hold, const QString& key) const {
    const auto it = _s.UnsettledOrders.constFind(hold);
    if (it == _s.UnsettledOrders.cend())
        return false;
    for (const ServiceState::UnsettledOrder& e : *it)
        if (e.Key == key)
            return true;
    return false;
}

QString OrderSend::HeldHead(const trading::HeldOrder& e) {
    // A pending order is named with its type and price, so that it is not taken for a market order of the same side.
    return e.Order.IsMarket() ? e.Order.Side + u' ' + LotsText(e.Order.Volume) + u' ' + e.Order.Symbol
                              : e.Order.Side + u' ' + e.Order.Type + u' ' + LotsText(e.Order.Volume) + u' ' + e.Order.Symbol
                                    + QStringLiteral(" @ ") + core::PriceRounding::Format(e.Price, e.Order.Digits);
}

// Settles the held orders of this symbol and side before a new one may go out. No value means that
// none were held and the press goes on. Any other result ends the press, even if each order was
// settled, so that the user sees what became of them and decides whether to send again.
QCoro::Task<std::optional<TradeOutcome>> OrderSend::SettleEarlierOrdersAsync(PreparedOrder order) {
    const std::weak_ptr<int> life = _life;
    if (auto unread = co_await ReadFirstWhileHoldsUnreadableAsync())
        co_return unread;
    const QString hold = HoldKey(order);
    if (!_s.UnsettledOrders.contains(hold))
        co_return std::nullopt;
    const QString file = _s.HoldsFile;
    // A copy, because the look-ups in the loop let SettleHeldFrom remove entries from the table
    // while this list is being walked.
    const QList<ServiceState::UnsettledOrder> earlier = _s.UnsettledOrders.value(hold);
    QStringList told;
    QSet<QString> settled;
    for (const ServiceState::UnsettledOrder& e : earlier) {
        const QString head = HeldHead(e);
        Journal(head + QStringLiteral(" · earlier order unknown · looking for it on the server before sending again"),
                QStringLiteral("order"));
        const trading::OrderLookup::Found lookup = co_await FindOrderByKeyAsync(e.Key);
        if (life.expired())
            co_return WindowClosedOutcome();
        // Read under another account's session: it says nothing of this one, whose file keeps the hold.
        if (_s.HoldsFile != file)
            co_return TradeOutcome{TradeTimeoutText + QStringLiteral(" · earlier ") + head + QStringLiteral(" still unknown"), false};
        const std::optional<api::OrderInfo>& found = lookup.Order;
        // Only this press's own read may show the order absent: a read of someone else's that ended meanwhile
        // may have started before the server acted.
        if (!found && !lookup.Read) {
            // The server could not be read, so the order is not added to settled and its hold
            // stays for the next press.
            Journal(head + QStringLiteral(" · earlier order still unknown · nothing sent, check Positions"), QStringLiteral("order"));
            told.append(TradeTimeoutText + QStringLiteral(" · earlier ") + head + QStringLiteral(" still unknown"));
            continue;
        }
        // The read itself may have settled it (SettleHeldFrom) and journaled what it found.
        const bool held = StillHeld(hold, e.Key);
        settled.insert(e.Key);
        if (!found) {
            if (held)
                Journal(head + QStringLiteral(" · earlier order not placed"), QStringLiteral("order"));
            told.append(QStringLiteral("Earlier ") + head + QStringLiteral(" not placed"));
            // The order was not there when this press read the server. Its key is kept, so that
            // the same order sent again carries it and an arrival that was merely late is not
            // placed twice.
            KeepAbsentKey(e);
            continue;
        }
        // The held flag decides whether this call writes the journal line, so each order is
        // journaled once, either here or by the read.
        const TradeOutcome t = TellFoundOrder(e.Order, *found, e.VolumeText, e.Price, {}, held, e.Since);
        told.append(t.second ? t.first + QStringLiteral(" (earlier order)") : QStringLiteral("Earlier ") + head + QStringLiteral(": ") + t.first);
    }
    // Presses made meanwhile may have added their own.
    QList<ServiceState::UnsettledOrder> now = _s.UnsettledOrders.value(hold);
    // Only the keys settled above are removed from the current list. Holds that are still unknown,
    // and those added during the waits, stay.
    now.removeIf([&](const ServiceState::UnsettledOrder& e) { return settled.contains(e.Key); });
    if (now.isEmpty())
        _s.UnsettledOrders.remove(hold);
    else
        _s.UnsettledOrders.insert(hold, now);
    if (!settled.isEmpty())
        SaveHolds();
    co_return TradeOutcome{told.join(u'\n') + QStringLiteral(" · nothing new sent, press again to send"), false};
}

// Returns the key for a new order, taking up the key of an identical order that was found absent
// or never sent. The type and volume text must match, and for a pending order the price as well. A
// market price moves between two presses, so it is not compared.
QString OrderSend::KeyFor(const PreparedOrder& order, const QString& volumeText, double price) {
    const auto it = _s.AbsentOrders.find(HoldKey(order));
    if (it == _s.AbsentOrders.end())
        return NewIdempotencyKey();
    const QString priceText = core::PriceRounding::Format(price, order.Digits);
    for (qsizetype i = 0; i < it->size(); ++i) {
        const ServiceState::UnsettledOrder& e = it->at(i);
        if (e.Order.Type != order.Type || e.VolumeText != volumeText
            || (!order.IsMarket() && core::PriceRounding::Format(e.Price, e.Order.Digits) != priceText))
            continue;
        // Copied first, because the entry is a reference into the list that the next line
        // shortens. Taking the entry out means that a kept key serves one order only.
        const QString key = e.Key;
        it->removeAt(i);
        if (it->isEmpty())
            _s.AbsentOrders.erase(it);
        return key;
    }
    return NewIdempotencyKey();
}

// Adds a key once, even if several paths report the same order absent. The list lives in memory
// only: SaveHolds does not write it.
void OrderSend::KeepAbsentKey(const trading::HeldOrder& held) {
    QList<ServiceState::UnsettledOrder>& list = _s.AbsentOrders[HoldKey(held.Order)];
    if (std::none_of(list.cbegin(), list.cend(), [&](const ServiceState::UnsettledOrder& e) { return e.Key == held.Key; }))
        list.append(held);
}

// For a press that was refused before it reached the placement code: held orders of its symbol and
// side are looked up all the same, and the ticket shows the result. Nothing new is sent from here.
void OrderSend::SettleAfterRefusedPress(const QString& side, const QString& symbol) {
    PreparedOrder press;
    press.Symbol = symbol;
    press.Side = side;
    if (!_s.UnsettledOrders.contains(HoldKey(press)))
        return;
    // Runs on its own, with nobody waiting for it, so an exception has no one to reach and is
    // swallowed. The holds that were not settled stay for the next press.
    [](OrderSend* self, std::weak_ptr<int> life, PreparedOrder p) -> QCoro::Task<void> {
        try {
            const std::optional<TradeOutcome> told = co_await self->SettleEarlierOrdersAsync(p);
            if (!life.expired() && told && self->_s.Vm) {
                OrderTicketViewModel& ticket = *self->_s.Vm->Ticket();
                ticket.SetStatusOk(told->second);
                ticket.SetStatus(told->first);
            }
        } catch (...) {
        }
    }(this, _life, press);
}

QCoro::Task<trading::OrderLookup::Found> OrderSend::FindOrderByKeyAsync(QString key) {
    // Built at the first look-up and kept, so that later look-ups go through the same object. Its
    // callbacks hold the life token, as they may be called after this object is gone.
    if (!_s.Lookup) {
        // The look-up outlives a closed window while it runs: it then reads nothing and waits for nothing.
        const std::weak_ptr<int> life = _life;
        _s.Lookup = std::make_unique<trading::OrderLookup>(
            [this, life]() -> QCoro::Task<std::optional<QList<api::OrderInfo>>> {
                if (life.expired())
                    co_return std::nullopt;
                co_return co_await ReadBookForLookupAsync();
            },
            [] { return FillRefreshMinGapMs; }, [this, life] { return life.expired() ? qint64(0) : NowMs(); },
            [this, life] { return life.expired() ? qint64(0) : _s.LastFillRefreshMs; },
            [this, life](qint64 ms) {
                // The stamp is shared with the fill refreshes, so both keep the same distance
                // between reads. Taking the larger value keeps it from moving back when an older
                // read reports late.
                if (!life.expired())
                    _s.LastFillRefreshMs = std::max(_s.LastFillRefreshMs, ms);
            },
            [this, life](int ms) -> QCoro::Task<> {
                if (!life.expired())
                    co_await async::DelayAsync(*_s.Ui, ms);
            });
    }
    co_return co_await _s.Lookup->FindAsync(key);
}

// Reads orders and positions and reports separately which of the two succeeded. The look-up gets
// an empty key because only its read is wanted; an order it might name is ignored.
QCoro::Task<OrderSend::BookRead> OrderSend::ReadBooksAfterNoAnswerAsync() {
    const std::weak_ptr<int> life = _life;
    const quint32 positions = _s.PositionsReads;
    const trading::OrderLookup::Found orders = co_await FindOrderByKeyAsync(QString());
    if (life.expired())
        co_return BookRead{};
    // The counter was noted before the wait, so a different value now shows that the positions
    // were read in the meantime.
    co_return BookRead{_s.PositionsReads != positions, orders.Read};
}

QCoro::Task<std::optional<QList<api::OrderInfo>>> OrderSend::ReadBookForLookupAsync() {
    const std::weak_ptr<int> life = _life;
    // One time limit of 8 seconds covers both reads, so a silent server cannot keep a press
    // waiting longer than that here.
    async::CancelScope scope(*_s.Ui, 8000);
    std::optional<QList<api::OrderInfo>> list;
    // Both tasks are started before either is awaited, so the two reads run side by side and take
    // as long as the slower one.
    auto orders = _s.Api->FetchOrdersAsync(true, scope.Token());
    auto positions = _service.Book().RefreshPositionsAsync(scope.Token());
    try {
        const auto r = co_await std::move(orders);
        if (life.expired())
            co_return std::nullopt;
        if (r.Ok()) {
            list = r.Value();
            // The list is applied before it is returned, so the held orders it shows are settled
            // by the time the look-up answers. SettleEarlierOrdersAsync relies on that when it
            // asks StillHeld.
            _service.Book().ApplyAllOrders(*list);
            _service.Changes().ReportQueuedRejects(*list);
        }
    } catch (...) {
    }
    // Awaited even if the orders failed, since the positions are useful by themselves. A failure
    // here does not take the orders away from the caller.
    try {
        co_await std::move(positions);
    } catch (...) {
    }
    if (life.expired())
        co_return std::nullopt;
    // The account is read without waiting for it: the look-up needs only the orders, and a press
    // should not be held up by balance figures.
    [](Books* books) -> QCoro::Task<void> {
        try {
            co_await books->RefreshAccountAsync();
        } catch (...) {
        }
    }(&_service.Book());
    // Without a value the orders could not be read, which is different from an empty list: that
    // one says there are no orders.
    co_return list;
}

}  // namespace ondel::app

// -- open gates and chart orders ------------------------------------------------------------------------------

namespace ondel::app {

// Returns the reason an order may not be opened, or an empty text. Side restrictions come before
// the margin, so a side that is closed is told as such even if the margin would be short too.
// Without an account or a known symbol, both sides count as open.
QString OrderSend::OpenGateFor(const QString& symbol, bool isBuy, double volume, double price) {
    const trading::SideMode accountMode = _s.Account ? _s.Account->TradingRestriction() : trading::SideMode::Both;
    const auto info = _s.Symbols.constFind(symbol.toUpper());
    const trading::SideMode symbolMode = info != _s.Symbols.constEnd() ? info->TradingMode : trading::SideMode::Both;
    QString text = trading::SideRestriction::Reason(accountMode, symbolMode, isBuy, symbol);
    if (!text.isEmpty())
        return text;
    const auto gate = MarginGateFor(symbol, isBuy, volume, price);
    return gate && gate->Blocked ? gate->Message : QString();
}

std::optional<trading::PreTradeGate::Result> OrderSend::MarginGateFor(const QString& symbol, bool isBuy, double volume,
                                                                      double price) {
    // No value means that the margin cannot be judged, and OpenGateFor then lets the order pass to
    // the server. This holds for a missing account, a zero volume or price, and an unknown
    // contract size.
    if (!_s.Account || !(volume > 0) || !(price > 0))
        return std::nullopt;
    const auto info = _s.Symbols.constFind(symbol.toUpper());
    if (info == _s.Symbols.constEnd() || !(info->ContractSize > 0))
        return std::nullopt;
    // The positions indexed when their list changed; each symbol then takes its latest quote.
    IndexPositions(_mgValuation, _mgFrom, _mgValued, _s.Positions);
    // Each symbol is either given its latest quote or cleared. The valuation is kept between
    // calls, so a symbol without a bid would otherwise still be valued at an old price.
    const QStringList& symbols = _mgValuation.Symbols();
    for (int i = 0; i < symbols.size(); ++i) {
        const auto q = _service.Ticks().TickFor(symbols[i]);
        if (q.Bid > 0)
            _mgValuation.SetTick(i, _service.Ticks().ValuationTick(symbols[i], q.Bid, q.Ask));
        else
            _mgValuation.ClearTick(i);
    }
    // The two functions are built once, but look their values up at each call, so they follow
    // later changes of the symbols and rates. A symbol that is not known counts with 200 percent.
    if (!_mgPctFn) {
        _mgPctFn = [this](const QString& s) {
            const auto it = _s.Symbols.constFind(s.toUpper());
            return it == _s.Symbols.constEnd() ? 200.0 : it->HedgedMarginPct;
        };
        _rateForFn = [this](const QString& s) { return _service.Ticks().RateFor(s); };
    }
    const api::AccountInfo& account = *_s.Account;
    const trading::PreTradeGate::AccountTerms terms{account.Balance, account.Credit(), account.Leverage, account.MarginCallLevel(),
                                                    _service.Ticks().AccountCurrency()};
    const trading::PreTradeGate::NewOrder order{symbol, isBuy, volume, info->ContractSize, price, _service.Ticks().RateFor(symbol),
                                                info->HedgedMarginPct};
    return trading::PreTradeGate::Evaluate(terms, _mgValuation, _mgPctFn, _rateForFn, order);
}

// Returns why a chart order may not be sent, or no value if it may. It sends nothing, and the
// price is rounded here the same way as in PlaceChartOrderAsync, so the price checked is the price
// sent.
std::optional<QString> OrderSend::CheckChartOrder(const QString& side, const QString& type, double price,
                                                  const QString& volumeText) {
    const QString chartSymbol = _service.Charts().ChartSymbol();
    const int chartDigits = _service.Charts().ChartDigits();
    const bool isBuy = side == u"BUY";
    const double p = core::PriceRounding::RoundToTick(price, chartDigits);
    double bid = 0, ask = 0;
    const auto q = _service.Ticks().TickFor(chartSymbol);
    // Pending levels are checked against the prices the user would trade at. Without a bid, the
    // raw quote goes to the validator as it is.
    if (q.Bid > 0) {
        bid = _service.Ticks().SellPriceFor(chartSymbol, q.Bid, q.Ask);
        ask = _service.Ticks().BuyPriceFor(chartSymbol, q.Bid, q.Ask);
    } else {
        bid = q.Bid;
        ask = q.Ask;
    }
    if (auto reason = trading::OrderValidation::ValidatePendingPrice(isBuy, type, p, bid, ask, chartDigits,
                                                                     _service.Charts().StopLevelFor(chartSymbol)))
        return reason;
    bool ok = false;
    double volume = volumeText.trimmed().toDouble(&ok);
    // A volume that is not a finite number, such as "abc" or "inf", becomes 0. MarginGateFor then
    // gives no result, and only the side restriction is checked.
    if (!ok || !std::isfinite(volume))
        volume = 0;
    const QString gate = OpenGateFor(chartSymbol, isBuy, volume, p);
    if (!gate.isEmpty())
        return gate;
    return std::nullopt;
}

QCoro::Task<TradeOutcome> OrderSend::PlaceChartOrderAsync(QString side, QString type, double price, QString volumeText,
                                                          std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    const QString holdsFile = _s.HoldsFile;
    // Symbol and digits are copied at the start, because the chart may show another symbol by the
    // time the answer arrives, and the texts must still name the one that was sent.
    const QString chartSymbol = _service.Charts().ChartSymbol();
    const int chartDigits = _service.Charts().ChartDigits();
    const QString symbol = chartSymbol;
    const double p = core::PriceRounding::RoundToTick(price, chartDigits);
    // The chart order in the form that the ticket path uses. Holds and kept keys are thus shared:
    // a chart order without an answer also stops the next ticket press of its symbol and side
    // until it is looked up.
    PreparedOrder held;
    held.Symbol = symbol;
    held.Side = side;
    held.Type = type;
    held.Volume = volumeText.toDouble();
    held.Price = p;
    held.Digits = chartDigits;
    // Before the gates, as a ticket press does.
    if (auto earlier = co_await SettleEarlierOrdersAsync(held))
        co_return *earlier;
    if (life.expired())
        co_return WindowClosedOutcome();
    const trading::TradingState state = _s.Vm ? _s.Vm->Ticket()->TradingState() : trading::TradingState::Open;
    if (state != trading::TradingState::Open)
        co_return TradeOutcome{trading::TradingStates::Notice(state), false};
    const QString priceText = core::PriceRounding::Format(p, chartDigits);
    const QString head = side + u' ' + type + u' ' + volumeText + u' ' + symbol + QStringLiteral(" @ ") + priceText;
    if (const auto reason = CheckChartOrder(side, type, price, volumeText)) {
        Journal(head + QStringLiteral(" not sent: ") + *reason, QStringLiteral("order"));
        co_return TradeOutcome{*reason, false};
    }
    // Sent once: a chart order whose answer said nothing is never sent again; its key tells whether it was placed.
    const QString key = KeyFor(held, volumeText, p);
    const ApiResult<JsonElement> result = co_await _s.Api->PlacePendingOrderAsync(
        symbol, side, type, volumeText, priceText, QString(), QString(), key, ct);
    if (life.expired())
        co_return WindowClosedOutcome();
    if (NoAnswer(result, Answer::Order)) {
        Journal(head + QStringLiteral(" · no response · looking for the order on the server"), QStringLiteral("order"));
        const trading::OrderLookup::Found lookup = co_await FindOrderByKeyAsync(key);
        if (life.expired())
            co_return WindowClosedOutcome();
        const std::optional<api::OrderInfo>& found = lookup.Order;
        const bool read = lookup.Read;
        _service.Config().RequestRefetch(Refetch::AllOrders | Refetch::Audit);
        // Checked as a pending order, so one that was cancelled or has expired by now still counts
        // as placed. Only REJECTED is told as a refusal.
        if (found && !NotPlaced(found->Status, false)) {
            Journal(head + QStringLiteral(" placed · confirmed after no response"), QStringLiteral("order"));
            co_return TradeOutcome{head, true};
        }
        // Held only if it was not found. An order that was found, even a rejected one, has its
        // answer and needs no further look-up.
        if (!found)
            HoldOrder(holdsFile, {held, key, volumeText, p, {}});
        Journal(head + (found  ? QStringLiteral(" · refused by the server")
                        : read ? QStringLiteral(" · no response · order not found on the server, check Orders")
                               : UnreachableText),
                QStringLiteral("order"));
        co_return TradeOutcome{found ? QStringLiteral("Order rejected") : TradeTimeoutText, false};
    }
    if (result.Ok())
        Journal(head + QStringLiteral(" placed"), QStringLiteral("order"));
    else
        Journal(head + QStringLiteral(" failed: ") + TradeFail(result), QStringLiteral("order"));
    // Runs after a refusal as well, so the orders on screen match the server in both cases. False
    // means that the window closed during the read, and nothing of this object may be used after
    // it.
    if (!co_await _service.Book().RefreshAsync(life, ct, BookPart::Orders))
        co_return WindowClosedOutcome();
    _service.Config().RequestRefetch(Refetch::AllOrders | Refetch::Audit);
    if (result.Ok())
        co_return TradeOutcome{head, true};
    co_return TradeOutcome{TradeFail(result), false};
}

}  // namespace ondel::app
