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

#include <cmath>

namespace ondel::app {

using api::ApiResult;
using api::SlTpChange;
using io::JsonElement;
using trading::OwnTradeActionPtr;

namespace {

std::optional<double> Rounded(const std::optional<double>& v, int digits) {
    if (!v)
        return std::nullopt;
    return core::PriceRounding::RoundToTick(*v, digits);
}

bool Same(const std::optional<double>& actual, const std::optional<double>& wanted) {
    if (wanted)
        return actual && std::abs(*actual - *wanted) < 1e-9;
    return !actual;
}

QString LevelText(const std::optional<double>& v, int digits) {
    return v ? core::PriceRounding::Format(*v, digits) : QStringLiteral("none");
}

}  // namespace

const api::PositionInfo* OrderChanges::FindPosition(const QString& id) {
    for (const api::PositionInfo& p : _service.Book().Positions())
        if (p.Id == id)
            return &p;
    return nullptr;
}

QList<api::PositionInfo> OrderChanges::PositionsOfSymbol(const QString& symbol) {
    QList<api::PositionInfo> out;
    for (const api::PositionInfo& p : _service.Book().Positions())
        if (p.Symbol.compare(symbol, Qt::CaseInsensitive) == 0)
            out.append(p);
    return out;
}

double OrderChanges::ReferenceFor(const api::PositionInfo& p) const {
    // The close price: a buy closes at the sell price, a sell at the buy price.
    return _service.Send().SidePrice(p.Symbol, !p.IsBuy);
}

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

QCoro::Task<TradeOutcome> OrderChanges::ModifyPositionAsync(QString id, SlTpChange sl, SlTpChange tp, std::stop_token ct,
                                                            bool refresh, bool breakEven) {
    const api::PositionInfo* held = FindPosition(id);
    if (!held)
        co_return TradeOutcome{QStringLiteral("position no longer open"), false};
    const api::PositionInfo p = *held;
    if (!OrderSend::IsPathSafeId(p.Id))
        co_return TradeOutcome{OrderSend::UnsafeIdText, false};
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
    const auto reason = trading::SlTpValidation::Validate(p.IsBuy, reference, sl.Touch ? sl.Value : p.SlPrice,
                                                          tp.Touch ? tp.Value : p.TpPrice, p.Digits,
                                                          _service.Charts().StopLevelFor(p.Symbol));
    if (reason)
        co_return TradeOutcome{*reason, false};
    const auto slRounded = Rounded(sl.Value, p.Digits), tpRounded = Rounded(tp.Value, p.Digits);
    OwnTradeActionPtr own = _s.Ledger.BeginModify(p.Id, sl.Touch, slRounded, tp.Touch, tpRounded, _service.Send().NowMs());
    api::ApiClient* api = _s.Api.get();
    const QString refText = core::PriceRounding::Format(reference, p.Digits);
    ApiResult<JsonElement> r;
    try {
        OrderSend::Call call = [=](std::stop_token t) { return api->ModifyPositionAsync(p.Id, refText, sl, tp, p.Digits, t); };
        auto task = _service.Send().TradeCall<JsonElement>(std::move(call), ct);
        r = co_await std::move(task);
    } catch (...) {
        _s.Ledger.End(own);
        throw;
    }
    if (!r.Ok())
        trading::AmountSupport::Shared().NoteRefusal(trading::AmountSupport::TerminalScope, r.ErrorBody());
    const QString legs = Legs(sl, tp, p.Digits);
    if (OrderSend::NoAnswer(r))
        co_return co_await ResolveNoAnswerModifyAsync(own, p, sl.Touch, slRounded, tp.Touch, tpRounded, legs);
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
    if (refresh && !applied)
        co_await _service.Book().RefreshPositionsAsync(ct);
    if (r.Ok())
        co_return TradeOutcome{legs, true};
    co_return TradeOutcome{OrderSend::TradeFail(r), false};
}

bool OrderChanges::ApplyModifyResponse(const OwnTradeActionPtr& own, const QString& positionId, const ApiResult<JsonElement>& r) {
    if (!r.Ok())
        return false;
    JsonElement v = r.Value();
    if (v.IsObject() && !v.Has(u"slPrice")) {
        if (const auto inner = trading::PositionPatch::TryGetPosition(v))
            v = *inner;
    }
    if (!v.IsObject())
        return false;
    const JsonElement id = v.Get(u"id");
    if ((id.IsString() ? id.String() : id.RawNumber()) != positionId)
        return false;
    if (!v.Has(u"slPrice") && !v.Has(u"tpPrice"))
        return false;
    if (!FindPosition(positionId) && !trading::PositionPatch::IsFullDto(v))
        return false;
    if (_s.Ledger.ResponseArrived(own, _service.Send().NowMs()))
        _service.TradeEvents().ApplyArrival(v, std::nullopt, 0);
    return true;
}

QCoro::Task<TradeOutcome> OrderChanges::ResolveNoAnswerModifyAsync(OwnTradeActionPtr own, api::PositionInfo p, bool touchSl,
                                                                   std::optional<double> sl, bool touchTp,
                                                                   std::optional<double> tp, QString okMessage) {
    _service.Journal().Journal(QStringLiteral("Modify ") + p.Symbol + QStringLiteral(" · no response · checking the position"),
                               QStringLiteral("order"));
    co_await _service.Send().FindOrderByKeyAsync(QString());
    _s.Ledger.End(own);
    const api::PositionInfo* q = FindPosition(p.Id);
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

std::optional<QString> OrderChanges::CheckLegChange(const QString& id, bool isSl, std::optional<double> price) {
    const api::PositionInfo* p = FindPosition(id);
    if (!p)
        return QStringLiteral("position no longer open");
    if (!p->ClosePendingOrderId.isEmpty())
        return QStringLiteral("close awaiting dealer");
    const double reference = ReferenceFor(*p);
    if (!(reference > 0))
        return _service.Ticks().PriceProblem(p->Symbol);
    const auto rounded = Rounded(price, p->Digits);
    return trading::SlTpValidation::Validate(p->IsBuy, reference, isSl ? rounded : p->SlPrice, isSl ? p->TpPrice : rounded,
                                             p->Digits, _service.Charts().StopLevelFor(p->Symbol));
}

QString OrderChanges::DescribeLegChange(const QString& id, bool isSl, std::optional<double> price) {
    const api::PositionInfo* p = FindPosition(id);
    const int digits = p ? p->Digits : 5;
    QString level = QStringLiteral("removed");
    if (price) {
        const double r = core::PriceRounding::RoundToTick(*price, digits);
        level = core::PriceRounding::Format(r, digits);
        if (std::abs(r - *price) > 1e-9)
            level += QStringLiteral("  (adjusted to tick size)");
    }
    const QString head = p ? PositionCloses::ShortPosition(*p) : _service.Closes().DescribePosition(id);
    return head + QStringLiteral(" · ") + (isSl ? QStringLiteral("SL") : QStringLiteral("TP")) + u' ' + level;
}

QCoro::Task<TradeOutcome> OrderChanges::ModifyPositionLegAsync(QString id, bool isSl, std::optional<double> price,
                                                               std::stop_token ct) {
    if (auto why = CheckLegChange(id, isSl, price))
        co_return TradeOutcome{*why, false};
    const api::PositionInfo p = *FindPosition(id);
    if (!OrderSend::IsPathSafeId(p.Id))
        co_return TradeOutcome{OrderSend::UnsafeIdText, false};
    const QString label = isSl ? QStringLiteral("SL") : QStringLiteral("TP");
    const double reference = ReferenceFor(p);
    const auto rounded = Rounded(price, p.Digits);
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
        _s.Ledger.End(own);
        throw;
    }
    const QString target = rounded ? core::PriceRounding::Format(*rounded, p.Digits) : QStringLiteral("removed");
    if (OrderSend::NoAnswer(r))
        co_return co_await ResolveNoAnswerModifyAsync(own, p, isSl, rounded, !isSl, rounded, label + QStringLiteral(" → ") + target);
    if (!ApplyModifyResponse(own, p.Id, r)) {
        _s.Ledger.End(own);
        co_await _service.Book().RefreshPositionsAsync(ct);
    }
    const api::PositionInfo* now = FindPosition(id);
    const std::optional<double> shown = now ? (isSl ? now->SlPrice : now->TpPrice) : std::nullopt;
    const bool matches = Same(shown, rounded);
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

namespace {
// Refetch flags.
constexpr int RefetchHistory = 8, RefetchAllOrders = 32, RefetchAudit = 64;
}

const api::OrderInfo* OrderChanges::FindOrder(const QString& id) {
    for (const api::OrderInfo& o : _service.Book().Orders())
        if (o.Id == id)
            return &o;
    return nullptr;
}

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

QCoro::Task<TradeOutcome> OrderChanges::ModifyPendingOrderAsync(QString id, std::optional<double> newEntry, SlTpChange sl,
                                                                SlTpChange tp, std::stop_token ct) {
    const api::OrderInfo* held = FindOrder(id);
    if (!held)
        co_return TradeOutcome{QStringLiteral("order is no longer pending"), false};
    const api::OrderInfo o = *held;
    if (!OrderSend::IsPathSafeId(o.Id))
        co_return TradeOutcome{OrderSend::UnsafeIdText, false};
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
    QStringList parts;
    if (entryText)
        parts << QStringLiteral("entry ") + *entryText;
    if (const QString legs = Legs(sl, tp, o.Digits); !legs.isEmpty())
        parts << legs;
    const QString change = parts.join(QStringLiteral(" · "));
    if (!r.Ok())
        trading::AmountSupport::Shared().NoteRefusal(trading::AmountSupport::TerminalScope, r.ErrorBody());
    _service.Journal().Journal(r.Ok() ? QStringLiteral("Modified ") + what + QStringLiteral(": ") + change
                                      : QStringLiteral("Modify failed · ") + what + QStringLiteral(": ") + OrderSend::TradeFail(r),
                               QStringLiteral("order"));
    co_await _service.Book().RefreshOrdersAsync(ct);
    _service.Config().RequestRefetch(RefetchAllOrders | RefetchAudit);
    if (r.Ok())
        co_return TradeOutcome{QStringLiteral("order modified · ") + change, true};
    co_return TradeOutcome{OrderSend::TradeFail(r), false};
}

QCoro::Task<TradeOutcome> OrderChanges::CancelOrderAsync(QString id, std::stop_token ct) {
    if (!OrderSend::IsPathSafeId(id))
        co_return TradeOutcome{OrderSend::UnsafeIdText, false};
    const api::OrderInfo* o = FindOrder(id);
    const QString what = o ? OrderWhat(*o) + QStringLiteral(" @ ") + core::PriceRounding::Format(o->Price, o->Digits)
                           : QStringLiteral("order");
    const auto r = co_await _s.Api->CancelOrderAsync(id, ct);
    _service.Journal().Journal(r.Ok() ? QStringLiteral("Cancelled ") + what
                                      : QStringLiteral("Cancel failed · ") + what + QStringLiteral(": ") + OrderSend::TradeFail(r),
                               QStringLiteral("order"));
    co_await _service.Book().RefreshOrdersAsync(ct);
    _service.Config().RequestRefetch(RefetchAllOrders | RefetchAudit);
    if (r.Ok())
        co_return TradeOutcome{QStringLiteral("order cancelled"), true};
    co_return TradeOutcome{OrderSend::TradeFail(r), false};
}

QCoro::Task<TradeOutcome> OrderChanges::CancelPendingCloseAsync(QString positionId, std::stop_token ct) {
    const api::PositionInfo* held = FindPosition(positionId);
    if (!held || held->ClosePendingOrderId.isEmpty())
        co_return TradeOutcome{QStringLiteral("no close awaiting the dealer on this position"), false};
    const api::PositionInfo p = *held;
    if (!OrderSend::IsPathSafeId(p.ClosePendingOrderId))
        co_return TradeOutcome{OrderSend::UnsafeIdText, false};
    const auto r = co_await _s.Api->CancelOrderAsync(p.ClosePendingOrderId, ct);
    const QString shortText = PositionCloses::ShortPosition(p);
    _service.Journal().Journal(r.Ok() ? QStringLiteral("Close request withdrawn · ") + shortText
                                      : QStringLiteral("Withdraw failed: ") + OrderSend::TradeFail(r),
                               QStringLiteral("order"));
    co_await _service.Book().RefreshPositionsAsync(ct);
    co_await _service.Book().RefreshOrdersAsync(ct);
    if (r.Ok())
        co_return TradeOutcome{QStringLiteral("close request withdrawn · ") + shortText, true};
    co_return TradeOutcome{OrderSend::TradeFail(r), false};
}

QCoro::Task<TradeOutcome> OrderChanges::AcceptRequoteAsync(QString id, std::stop_token ct) {
    if (!OrderSend::IsPathSafeId(id))
        co_return TradeOutcome{OrderSend::UnsafeIdText, false};
    const auto r = co_await _s.Api->RequoteResponseAsync(id, true, ct);
    _service.Journal().Journal(r.Ok() ? QStringLiteral("Requote accepted: filled at the dealer's price")
                                      : QStringLiteral("Requote accept failed: ") + OrderSend::TradeFail(r),
                               QStringLiteral("event"));
    co_await _service.Book().RefreshOrdersAsync(ct);
    co_await _service.Book().RefreshPositionsAsync(ct);
    co_await _service.Book().RefreshAccountAsync(ct);
    _service.Config().RequestRefetch(RefetchHistory | RefetchAllOrders | RefetchAudit);
    if (r.Ok())
        co_return TradeOutcome{QStringLiteral("requote accepted"), true};
    co_return TradeOutcome{OrderSend::TradeFail(r), false};
}

QCoro::Task<TradeOutcome> OrderChanges::RejectRequoteAsync(QString id, std::stop_token ct) {
    if (!OrderSend::IsPathSafeId(id))
        co_return TradeOutcome{OrderSend::UnsafeIdText, false};
    const auto r = co_await _s.Api->RequoteResponseAsync(id, false, ct);
    _service.Journal().Journal(r.Ok() ? QStringLiteral("Requote rejected: order cancelled")
                                      : QStringLiteral("Requote reject failed: ") + OrderSend::TradeFail(r),
                               QStringLiteral("event"));
    co_await _service.Book().RefreshOrdersAsync(ct);
    _service.Config().RequestRefetch(RefetchAllOrders | RefetchAudit);
    if (r.Ok())
        co_return TradeOutcome{QStringLiteral("requote rejected"), true};
    co_return TradeOutcome{OrderSend::TradeFail(r), false};
}

}  // namespace ondel::app
