/*
 * Keeps the dev broker's orders, positions, closes and money movements and answers the trading
 * requests on them. An order goes through Open, which validates it and then fills it, leaves it
 * pending for a price or queues it for a dealer. Fill turns an order into a position; DoClose
 * shrinks or ends one and books the result to the balance. OnPrices drives pending orders, stop
 * levels and margin checks when quotes move. Emit reports changes, writing the journal before it
 * calls OnEvent. Pointers from the Find methods point into the lists, so an append can invalidate
 * them.
 */
#include "Book.h"

#include <atomic>

#include "Accounts.h"
#include "Controls.h"
#include "Market.h"

#include "shared/io/JsonWriter.h"

#include <QDateTime>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <utility>
#include <cmath>

using ondel::io::JsonElement;
using ondel::io::JsonWriter;

namespace {

constexpr double MaxDeviationPoints = 200;   // a requested price further off than this is refused

// The quotient of two decimals is often not exact in binary: 0.3 / 0.1 gives 2.9999999999999996.
// Less than 1e-7 from a whole number counts as on step, while 0.015 / 0.01 = 1.5 does not. Steps
// are counted from zero, not from the symbol's smallest lot.
bool OnStep(double volume, double step) {
    const double n = volume / step;
    return std::abs(n - std::round(n)) < 1e-7;
}

// Rounds to two decimals, halves away from zero. Subtracting lots leaves binary remainders, such
// as 0.3 - 0.1 = 0.19999999999999998, and this brings them back to 0.2.
double Round2(double v) { return std::round(v * 100) / 100; }

}  // namespace

// A request may carry a decimal as a JSON number or as text, and both are read here. Any other
// kind, null and a missing member among them, gives nullopt. Sign and range are left for the
// caller to check.
std::optional<double> DecimalOf(const JsonElement& value) {
    if (value.IsNumber())
        return value.Double();
    if (value.IsString())
        return ondel::io::ParseInvariantDouble(value.String().trimmed());
    return std::nullopt;
}

namespace {

// An optional price member: absent, null or "" is none; anything else must read as a finite number above
// zero (or be zero, where zero means none). False when the member is there and cannot be used.
bool PriceMember(const JsonElement& body, const char* name, bool zeroIsNone, std::optional<double>& out) {
    // Cleared first, so out never keeps an older value when the member is absent or refused.
    out.reset();
    const JsonElement v = body[name];
    if (v.IsUndefined() || v.IsNull() || (v.IsString() && v.String().trimmed().isEmpty()))
        return true;
    // Absent values were let through above, so a failure here is real bad input. With zeroIsNone a
    // 0 passes and leaves out empty; without it a 0 is refused. An order's price uses the first
    // form, its stop levels the second.
    const auto value = DecimalOf(v);
    if (!value || !std::isfinite(*value) || *value < 0 || (*value == 0 && !zeroIsNone))
        return false;
    if (*value > 0)
        out = value;
    return true;
}

}  // namespace

TradingBook::TradingBook(Market& market, AccountBook& accounts, Controls& controls)
    : _market(market), _accounts(accounts), _controls(controls) {
    // Each account in the book at this moment gets a deposit line for its opening balance. Balance
    // itself is not touched, as it already holds the amount. PeriodSummaryOf works back from
    // today's balance through these lines, so for such an account a period from before the start
    // opens at zero.
    const qint64 now = NowMs();
    for (const Account& a : _accounts.All())
        _transactions.append({QStringLiteral("tx-%1").arg(_nextId++), a.Number, QStringLiteral("DEPOSIT"), a.Balance,
                              QStringLiteral("Opening balance"), now});
}

namespace {
// The offset belongs to the process, not to one book, and is atomic so that threads may read and
// move it at the same time. Relaxed order is enough, since no other data is published through it.
std::atomic<qint64> ClockAheadMs{0};
}

// The book takes the current time from here alone, so moving the offset shifts trading sessions,
// requote expiry and the stamps on new records together.
qint64 TradingBook::NowMs() { return QDateTime::currentMSecsSinceEpoch() + ClockAheadMs.load(std::memory_order_relaxed); }

// Calls add up: 60000 twice puts the clock two minutes further ahead. SetClockOffset replaces
// whatever was there, and 0 brings back the system time.
void TradingBook::AdvanceClock(qint64 ms) { ClockAheadMs.fetch_add(ms, std::memory_order_relaxed); }

void TradingBook::SetClockOffset(qint64 ms) { ClockAheadMs.store(ms, std::memory_order_relaxed); }

QString TradingBook::IsoTime(qint64 ms) {
    // The Z is plain text in the pattern, so it is the conversion to UTC that makes it true.
    // Milliseconds are written with three digits even when they are zero.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

namespace {

// The audit reads as a broker's journal does, in the trader's words rather than event names.
QString AuditText(const ondel::io::JsonElement& event) {
    // Types and reasons without an entry fall back to what the event says, the reason in lower
    // case. PositionClosed on XAUUSD with stop_loss reads "Position closed · XAUUSD · at
    // stop-loss"; OrderRejected with REJECTED reads "OrderRejected · XAUUSD · rejected".
    static const QHash<QString, QString> words{
        {QStringLiteral("OrderFilled"), QStringLiteral("Order filled")},
        {QStringLiteral("OrderAccepted"), QStringLiteral("Order accepted")},
        {QStringLiteral("OrderCancelled"), QStringLiteral("Order cancelled")},
        {QStringLiteral("OrderModified"), QStringLiteral("Order modified")},
        {QStringLiteral("PositionClosed"), QStringLiteral("Position closed")},
        {QStringLiteral("PositionsClosed"), QStringLiteral("Positions closed")},
        {QStringLiteral("PositionModified"), QStringLiteral("Position modified")},
        {QStringLiteral("AccountUpdated"), QStringLiteral("Account updated")},
        {QStringLiteral("AlertTriggered"), QStringLiteral("Price alert triggered")},
        {QStringLiteral("MarginCall"), QStringLiteral("Margin call")}};
    static const QHash<QString, QString> reasons{
        {QStringLiteral("CLIENT"), QStringLiteral("by the trader")}, {QStringLiteral("manual"), QStringLiteral("by the trader")},
        {QStringLiteral("stop_loss"), QStringLiteral("at stop-loss")}, {QStringLiteral("take_profit"), QStringLiteral("at take-profit")},
        {QStringLiteral("stop_out"), QStringLiteral("by stop-out")},  {QStringLiteral("close_by"), QStringLiteral("by close-by")}};
    const QString type = event["type"].String();
    QString text = words.value(type, type);
    if (const QString symbol = event["symbol"].String(); !symbol.isEmpty())
        text += QStringLiteral(" · ") + symbol;
    if (const QString reason = event["reason"].String(); !reason.isEmpty())
        text += QStringLiteral(" · ") + reasons.value(reason, reason.toLower());
    return text;
}

}  // namespace

// The journal line is stored before the handler runs, so a handler that reads the audit finds this
// event in it. Callers finish their changes to orders, positions and balance first, because the
// handler runs inside this call and sees the state as it stands.
void TradingBook::Emit(const QString& account, const QByteArray& json) {
    const auto root = ondel::io::ParseJson(json);
    const QString message = AuditText(root);
    _audit.append({account, NowMs(), message});
    // The cap counts all accounts together and drops the oldest line. Each call appends one line,
    // so removing one is enough.
    if (_audit.size() > 5000)
        _audit.removeFirst();
    if (OnEvent)
        OnEvent(account, json);
}

double TradingBook::ToAccount(const QString& quoteCurrency, double amount) const {
    // Accounts are kept in USD; other quote currencies convert through their USD pair.
    if (quoteCurrency == QLatin1String("USD"))
        return amount;
    // A pair with USD second multiplies and one with USD first divides, each at the middle of bid
    // and ask. With EURUSD at 1.10 / 1.12, 100 EUR give 111 USD; with USDJPY at 149 / 151, 15000
    // JPY give 100 USD. If neither pair has a bid, the amount comes back unconverted.
    const Quote direct = _market.QuoteOf(quoteCurrency + QStringLiteral("USD"));
    if (direct.Bid > 0)
        return amount * (direct.Bid + direct.Ask) / 2;
    const Quote inverse = _market.QuoteOf(QStringLiteral("USD") + quoteCurrency);
    if (inverse.Bid > 0)
        return amount / ((inverse.Bid + inverse.Ask) / 2);
    return amount;
}

// Margin is the position's full value in USD divided by the leverage: 0.10 lots of 100000 at
// 1.1000 are worth 11000, so leverage 100 needs 110. A leverage below 1 counts as 1, which also
// keeps out a division by zero.
double TradingBook::MarginOf(const SymbolSpec& s, double volume, double price, int leverage) const {
    return ToAccount(s.Quote, volume * s.ContractSize * price) / std::max(1, leverage);
}

// The sign follows the side, so a sell gains when the price falls: opened at 1.1000 and closed at
// 1.0950, 0.10 lots of 100000 earn 50.00. Rounding comes after the conversion, so the result is in
// whole cents. The volume is passed in and not read from the position, because a partial close
// counts only its own part. An unknown symbol gives 0.
double TradingBook::PnlOf(const Position& p, double closePrice, double volume) const {
    const SymbolSpec* s = _market.Find(p.Symbol);
    if (!s)
        return 0;
    const double diff = p.IsBuy ? closePrice - p.OpenPrice : p.OpenPrice - closePrice;
    return std::round(ToAccount(s->Quote, diff * volume * s->ContractSize) * 100) / 100;
}

// A position closes on the opposite side to the one it opened on: a buy filled at the ask ends at
// the bid. Right after a market fill it therefore stands at a loss of the spread.
double TradingBook::ClosePriceOf(const Position& p) const {
    const Quote q = _market.QuoteOf(p.Symbol);
    return p.IsBuy ? q.Bid : q.Ask;
}

// Turns a money stop or target into a price. perPrice is what a move of 1.0 is worth: 0.10 lots of
// 100000 give 10000 USD, so an amount of 50 becomes a distance of 0.0050. Opened at 1.1000, a buy
// gets its stop at 1.0950 or its target at 1.1050. Unreadable, zero or negative amounts, an
// unknown symbol and a position without volume give nullopt.
std::optional<double> TradingBook::LevelFromAmount(const Position& p, const QString& amount, bool stopLoss) const {
    const auto money = ondel::io::ParseInvariantDouble(amount);
    const SymbolSpec* s = _market.Find(p.Symbol);
    if (!money || *money <= 0 || !s || p.Volume <= 0)
        return std::nullopt;
    const double perPrice = ToAccount(s->Quote, p.Volume * s->ContractSize);
    const double distance = *money / perPrice;
    // The level lies below the open price for a buy's stop and for a sell's target, the two cases
    // where both flags are equal.
    const bool below = p.IsBuy == stopLoss;
    return Market::RoundTo(below ? p.OpenPrice - distance : p.OpenPrice + distance, s->Digits);
}

// Only open positions count, because what closed ones earned is already in Balance. Margin uses
// the open price, the result uses the current closing price. A balance of 10000 without credit, a
// gain of 50 and a margin of 110 give an equity of 10050, a free margin of 9940 and a level of
// 9136.36 percent.
TradingBook::Summary TradingBook::SummaryOf(const Account& account) const {
    Summary sum;
    sum.Balance = account.Balance;
    sum.Credit = account.Credit;
    double pnl = 0;
    for (const Position& p : _positions) {
        if (!p.Open || p.Account != account.Number)
            continue;
        pnl += PnlOf(p, ClosePriceOf(p), p.Volume) + p.Swap - p.Commission;
        if (const SymbolSpec* s = _market.Find(p.Symbol))
            sum.Margin += MarginOf(*s, p.Volume, p.OpenPrice, account.Leverage);
    }
    sum.Equity = sum.Balance + sum.Credit + pnl;
    sum.FreeMargin = sum.Equity - sum.Margin;
    // With no margin in use the level is 0, which looks like the worst case but means that nothing
    // is at stake. Callers have to test Margin before they compare the level, as CheckMargin does.
    sum.MarginLevel = sum.Margin > 0 ? sum.Equity / sum.Margin * 100 : 0;
    return sum;
}

namespace {

// Prices are written even when unset, as null, while amounts appear only when the level was given
// as money. ModifyBulk reads these members back and copies a price only if it is a number and an
// amount only if it is text.
void LevelMembers(JsonWriter& w, const std::optional<double>& sl, const std::optional<double>& tp, const QString& slAmount,
                  const QString& tpAmount) {
    w.Key("slPrice");
    sl ? w.Double(*sl) : w.Null();
    w.Key("tpPrice");
    tp ? w.Double(*tp) : w.Null();
    if (!slAmount.isEmpty())
        w.Key("slAmount").String(slAmount);
    if (!tpAmount.isEmpty())
        w.Key("tpAmount").String(tpAmount);
}

}  // namespace

QByteArray TradingBook::PositionJson(const Position& p) const {
    const SymbolSpec* s = _market.Find(p.Symbol);
    JsonWriter w;
    w.BeginObject();
    w.Key("id").String(p.Id);
    w.Key("ticket").Int(p.Ticket);
    w.Key("side").String(p.IsBuy ? "BUY" : "SELL");
    // DoClose leaves Volume at 0 after the last part, so a closed position shows the size it was
    // opened with and an open one shows what is left.
    w.Key("volume").Double(Round2(p.Open ? p.Volume : p.OpenedVolume));
    w.Key("openPrice").Double(p.OpenPrice);
    LevelMembers(w, p.Sl, p.Tp, p.SlAmount, p.TpAmount);
    w.Key("swap").Double(p.Swap);
    w.Key("commission").Double(p.Commission);
    w.Key("openedAt").String(IsoTime(p.OpenedMs));
    // Voided is tested first, because a voided position is also a closed one and would otherwise
    // read as CLOSED.
    w.Key("status").String(p.Voided ? "VOIDED" : p.Open ? "OPEN" : "CLOSED");
    if (p.Open) {
        w.Key("currentPrice").Double(ClosePriceOf(p));
        w.Key("profit").Double(PnlOf(p, ClosePriceOf(p), p.Volume));
    }
    // Totals over the closes so far. The average weighs each price by its volume: 0.10 at 1.1000
    // and 0.30 at 1.1010 give 0.4403 / 0.40 = 1.10075, which needs one digit more than the symbol
    // has.
    double closedVolume = 0, closedPnl = 0, weighted = 0;
    for (const CloseRecord& c : p.Closes) {
        closedVolume += c.Volume;
        closedPnl += c.Pnl;
        weighted += c.Volume * c.Price;
    }
    if (!p.Closes.isEmpty()) {
        w.Key("closePrice").Double(p.Closes.last().Price);
        w.Key("closedVolume").Double(Round2(closedVolume));
        w.Key("remainingVolume").Double(Round2(p.Volume));
        w.Key("closedPnl").Double(std::round(closedPnl * 100) / 100);
        w.Key("realizedPnl").Double(std::round(closedPnl * 100) / 100);
        w.Key("avgClosePrice").Double(Market::RoundTo(weighted / closedVolume, s ? s->Digits + 1 : 6));
        w.Key("lastCloseAt").String(IsoTime(p.Closes.last().AtMs));
        // closedAt is kept for positions that are closed in full; lastCloseAt also appears after a
        // partial close.
        if (!p.Open)
            w.Key("closedAt").String(IsoTime(p.Closes.last().AtMs));
        w.Key("closes").BeginArray();
        for (const CloseRecord& c : p.Closes) {
            w.BeginObject();
            w.Key("at").String(IsoTime(c.AtMs));
            w.Key("volume").Double(Round2(c.Volume));
            w.Key("price").Double(c.Price);
            w.Key("pnl").Double(c.Pnl);
            if (c.ClosedByTicket > 0)
                w.Key("closedByTicket").Int(c.ClosedByTicket);
            w.Key("final").Bool(c.Final);
            w.EndObject();
        }
        w.EndArray();
    }
    w.Key("symbol").BeginObject();
    w.Key("name").String(p.Symbol);
    w.Key("digits").Int(s ? s->Digits : 5);
    w.Key("contractSize").Double(s ? s->ContractSize : 0);
    w.EndObject();
    w.Key("originOrder").BeginObject();
    w.Key("id").String(p.OrderId);
    w.Key("source").String(p.Source);
    w.EndObject();
    w.EndObject();
    return w.Take();
}

QByteArray TradingBook::OrderJson(const Order& o) const {
    const SymbolSpec* s = _market.Find(o.Symbol);
    JsonWriter w;
    w.BeginObject();
    w.Key("id").String(o.Id);
    w.Key("ticket").Int(o.Ticket);
    w.Key("side").String(o.IsBuy ? "BUY" : "SELL");
    w.Key("type").String(o.Type);
    w.Key("volume").Double(Round2(o.Volume));
    // For a pending limit or stop this is its trigger price, for a market order the price asked
    // for or, without one, the market price at that time. The price really reached is in
    // filledPrice, which stays null until Fill sets it.
    w.Key("price").Double(o.Price);
    w.Key("requestedPrice").Double(o.Price);
    w.Key("status").String(o.Status);
    if (o.Requoted) {
        w.Key("requotedPrice").Double(*o.Requoted);
        w.Key("expiresAt").String(IsoTime(o.ExpiresMs));
    }
    LevelMembers(w, o.Sl, o.Tp, o.SlAmount, o.TpAmount);
    w.Key("createdAt").String(IsoTime(o.CreatedMs));
    w.Key("filledPrice");
    o.FilledPrice ? w.Double(*o.FilledPrice) : w.Null();
    w.Key("source").String(o.Source);
    w.Key("idempotencyKey").String(o.IdempotencyKey);
    if (!o.PositionId.isEmpty())
        w.Key("positionId").String(o.PositionId);
    w.Key("symbol").BeginObject();
    w.Key("name").String(o.Symbol);
    w.Key("digits").Int(s ? s->Digits : 5);
    w.EndObject();
    w.EndObject();
    return w.Take();
}

// Matching the account as well as the id makes another account's position look like one that does
// not exist. The pointer goes into the list itself, so changes through it last, but it must not be
// kept across a Fill, which appends to that list.
Position* TradingBook::FindPosition(const QString& account, const QString& id) {
    for (Position& p : _positions)
        if (p.Account == account && p.Id == id)
            return &p;
    return nullptr;
}

Order* TradingBook::FindOrder(const QString& account, const QString& id) {
    for (Order& o : _orders)
        if (o.Account == account && o.Id == id)
            return &o;
    return nullptr;
}

// An unset level passes. The caller chooses refPrice: the order's own price for a pending order,
// the current closing price for a new market order or an open position. If both levels fail, the
// message speaks of the stop-loss.
std::optional<Reply> TradingBook::CheckLevels(const SymbolSpec& s, bool isBuy, double refPrice, std::optional<double> sl,
                                              std::optional<double> tp) const {
    // Levels keep the symbol's stop distance from the price they are measured against.
    const double gap = s.StopLevel * s.Point() - 1e-9;
    // A buy has its stop below the price and its target above, a sell the other way round, so a
    // level on the wrong side gives a negative distance and fails the same test. With a stop
    // distance of 10 points of 0.00001, a buy measured from 1.10000 may have its stop at 1.09990
    // but not at 1.09995. The 1e-9 taken off the gap lets a level at exactly the distance pass.
    const bool slBad = sl && (isBuy ? refPrice - *sl < gap : *sl - refPrice < gap);
    const bool tpBad = tp && (isBuy ? *tp - refPrice < gap : refPrice - *tp < gap);
    if (slBad || tpBad)
        return Reply::Error(400, "INVALID_SLTP", slBad ? "Stop-loss is too close to the price or on the wrong side"
                                                       : "Take-profit is too close to the price or on the wrong side");
    return std::nullopt;
}

Reply TradingBook::PlaceOrder(const QString& account, const JsonElement& body, const QString& origin) {
    return Open(account, body, origin, false);
}

Reply TradingBook::GatewayOpen(const QString& account, const JsonElement& body, const QString& origin) {
    return Open(account, body, origin, true);
}

// Serves both order routes. gateway changes the names of the level members, the types taken and
// the shape of the answer, and it leaves out the dealer; symbol, side, volume, session, price,
// levels and margin are checked alike. The order of the checks decides which error a request with
// several wrong members gets. Nothing enters the order list before the checks for its type have
// passed.
Reply TradingBook::Open(const QString& account, const JsonElement& body, const QString& origin, bool gateway) {
    Account* a = _accounts.Find(account);
    if (!a)
        return Reply::Error(401, "UNAUTHORIZED");
    if (!body.IsObject())
        return Reply::Error(400, gateway ? "invalid request body" : "INVALID_REQUEST", "The body is not a JSON object");
    const QString key = body["idempotencyKey"].String();
    // The account is part of the key, so two accounts can use the same idempotency key without
    // getting each other's answers.
    const QString doneKey = account + QLatin1Char('|') + key;
    if (!key.isEmpty() && _done.contains(doneKey)) {
        // A re-sent order is answered with its first answer, on either route, and never filled twice.
        const Stored& s = _done[doneKey];
        // GatewayBody is set only for orders filled at once. Any other stored answer has a single
        // body, which both routes get.
        if (gateway && !s.GatewayBody.isEmpty())
            return Reply::Json(s.GatewayBody, s.Status);
        return Reply::Json(s.Body, s.Status);
    }
    // Stores the answer before it is returned, refusals included. A refused order sent again under
    // the same key repeats the refusal even if its cause is gone, so a new try needs a new key.
    auto remember = [&](Reply reply) {
        if (!key.isEmpty())
            _done.insert(doneKey, {reply.Status, reply.Body});
        return reply;
    };
    auto refuse = [&](int status, const QString& code, const QString& message) {
        return remember(Reply::Error(status, code, message));
    };
    // Stands before the first use of refuse, so the answers from here on have a key to be stored
    // under. This error and the ones above it are not stored.
    if (key.isEmpty())
        return Reply::Error(400, gateway ? "invalid request body" : "INVALID_REQUEST", "idempotencyKey is required");

    // The gateway's order route takes market orders only and its body names no type.
    const QString type = gateway ? QStringLiteral("MARKET") : body["type"].String().toUpper();
    const QString side = body["side"].String();
    const SymbolSpec* s = _market.Find(body["symbol"].String());
    const auto volume = DecimalOf(body["volume"]);
    if (!s)
        return refuse(400, "INVALID_SYMBOL", "Unknown symbol");
    if (side != QLatin1String("BUY") && side != QLatin1String("SELL"))
        return refuse(400, "INVALID_SIDE", "side is BUY or SELL");
    if (type != QLatin1String("MARKET") && type != QLatin1String("LIMIT") && type != QLatin1String("STOP"))
        return refuse(400, "INVALID_ORDER_TYPE", "type is MARKET, LIMIT or STOP");
    // A volume that is not a number would get past both limits, since comparisons with it are
    // false, and is stopped by OnStep, whose comparison is false too.
    if (!volume || *volume < s->MinLot - 1e-9 || *volume > s->MaxLot + 1e-9 || !OnStep(*volume, s->LotStep))
        return refuse(400, "INVALID_VOLUME", "Volume is outside the symbol's limits or step");
    // Account and platform are tested one after the other, and either can block the order. The
    // account's state is compared in lower case, the platform's as it stands. halted has its own
    // code; any other state except open is reported as CLOSE_ONLY.
    const QString state = a->TradingState.toLower();
    if (state != QLatin1String("open"))
        return refuse(403, state == QLatin1String("halted") ? "TRADING_HALTED" : "CLOSE_ONLY", "Trading is restricted");
    if (PlatformState != QLatin1String("open"))
        return refuse(403, PlatformState == QLatin1String("halted") ? "TRADING_HALTED" : "CLOSE_ONLY", "Trading is restricted");

    const qint64 now = NowMs();
    const bool isBuy = side == QLatin1String("BUY");
    // The calendar's answer is handed to the controls, which have the last word on whether the
    // symbol trades.
    if (!_controls.IsOpen(s->Name, _market.InSession(*s, now))) {
        const qint64 next = _market.NextOpenMs(*s, now);
        Reply r = Reply::Error(400, "MARKET_CLOSED", "The market is closed");
        // The next opening is named only when the calendar keeps the market shut. For a symbol
        // closed by a control the calendar cannot tell when trading resumes.
        if (next > 0 && !_controls.ClosedSymbols.contains(s->Name)) {
            JsonWriter w;
            w.BeginObject().Key("error").String("MARKET_CLOSED").Key("message").String("The market is closed");
            w.Key("nextOpenAt").String(IsoTime(next)).EndObject();
            r.Body = w.Take();
        }
        return remember(r);
    }
    const Quote q = _market.QuoteOf(s->Name);
    const double fill = isBuy ? q.Ask : q.Bid;
    std::optional<double> price, sl, tp;
    if (!PriceMember(body, "price", true, price))
        return refuse(400, "INVALID_PRICE", QStringLiteral("price is not a price above zero"));
    const char* slName = gateway ? "sl_price" : "slPrice";
    const char* tpName = gateway ? "tp_price" : "tpPrice";
    if (!PriceMember(body, slName, false, sl))
        return refuse(400, "INVALID_SLTP", QStringLiteral("%1 is not a price above zero").arg(QLatin1String(slName)));
    if (!PriceMember(body, tpName, false, tp))
        return refuse(400, "INVALID_SLTP", QStringLiteral("%1 is not a price above zero").arg(QLatin1String(tpName)));

    Order o;
    // NextOrderId names one order: exchange takes it and leaves it empty, so the next order falls
    // back to the counter. Id and ticket are drawn before the last checks, so a refusal further
    // down leaves a gap in the numbers.
    o.Id = NextOrderId.isEmpty() ? QStringLiteral("ord-%1").arg(_nextId++) : std::exchange(NextOrderId, QString());
    o.Ticket = _nextTicket++;
    o.Account = account;
    o.Symbol = s->Name;
    o.IsBuy = isBuy;
    o.Type = type;
    o.Volume = *volume;
    o.CreatedMs = now;
    o.Source = body["source"].String();
    o.IdempotencyKey = key;
    // Remembers which client set the levels. When a stop or target closes the position later,
    // OnPrices passes this on as the origin of the event.
    o.LevelsBy = origin;
    // Amounts stay text for now. They need an open price to become levels, and that is known only
    // in Fill.
    o.SlAmount = body["slAmount"].String();
    o.TpAmount = body["tpAmount"].String();
    o.Sl = sl;
    o.Tp = tp;

    if (type != QLatin1String("MARKET")) {
        if (!price || *price <= 0)
            return refuse(400, "INVALID_PRICE", "A pending order needs a price");
        // A limit waits for a better price, a stop for a worse one.
        const double ref = isBuy ? q.Ask : q.Bid;
        const bool limit = type == QLatin1String("LIMIT");
        // With the ask at 1.1000 a buy limit has to lie below it, say at 1.0990, and a buy stop
        // above it, say at 1.1010; sells mirror this at the bid. A price equal to the market fails
        // for both types.
        const bool ok = limit ? (isBuy ? *price < ref : *price > ref) : (isBuy ? *price > ref : *price < ref);
        if (!ok)
            return refuse(400, "INVALID_PRICE", QStringLiteral("Invalid price for %1 %2").arg(isBuy ? "Buy" : "Sell",
                                                                                          limit ? "Limit" : "Stop"));
        // Measured from the order's own price and not from the present market, since the position
        // is meant to open there.
        if (auto bad = CheckLevels(*s, isBuy, *price, sl, tp))
            return remember(*bad);
        o.Price = *price;
        o.Status = QStringLiteral("PENDING");
        // From here the order waits in the list with status PENDING until OnPrices, FillOrder or
        // CancelOrder ends the wait.
        _orders.append(o);
        JsonWriter ev;
        ev.BeginObject().Key("type").String("OrderAccepted").Key("order_id").String(o.Id);
        ev.Key("symbol").String(o.Symbol).Key("origin_client_id").String(origin).EndObject();
        Emit(account, ev.Take());
        return remember(Reply::Json("{\"order\":" + OrderJson(o) + "}"));
    }

    // The distance counts in both directions, so a move in the trader's favour is refused as well.
    // With a point of 0.00001 the limit is 0.0020: asked at 1.1000, a fill at 1.1020 passes and
    // one at 1.1021 does not. Without a requested price there is no limit.
    if (price && *price > 0 && std::abs(*price - fill) > MaxDeviationPoints * s->Point() + 1e-9) {
        Reply r = Reply::Error(400, "SLIPPAGE_EXCEEDED", "The price moved too far");
        if (gateway) {
            JsonWriter w;
            w.BeginObject().Key("error").String("SLIPPAGE_EXCEEDED").Key("requoteRequired").Bool(false);
            w.Key("price").Double(fill).EndObject();
            r.Body = w.Take();
        }
        return remember(r);
    }
    // Measured from the side the position will close on, the bid for a buy, because OnPrices
    // compares the levels with that price.
    if (auto bad = CheckLevels(*s, isBuy, isBuy ? q.Bid : q.Ask, sl, tp))
        return remember(*bad);
    const Summary sum = SummaryOf(*a);
    // The summary does not yet include the new position, so its margin is held against what is
    // free without it. A margin equal to the free margin passes.
    if (MarginOf(*s, *volume, fill, a->Leverage) > sum.FreeMargin)
        return refuse(400, "NOT_ENOUGH_MARGIN", "No margin");

    o.Price = price.value_or(fill);
    // The stored answer says queued, and a repeat under the same key keeps saying so even after
    // the dealer has decided. WaitingForDealer recognises these orders by type MARKET with status
    // PENDING, and OnPrices passes over them by the same mark.
    if (!gateway && DealerReviews && DealerReviews(account)) {
        // The dealer decides: the order stays pending until filled, requoted or rejected.
        o.Status = QStringLiteral("PENDING");
        _orders.append(o);
        // Called after the append, so a handler can look the order up by its id at once.
        if (OnQueued)
            OnQueued(o);
        JsonWriter ev;
        ev.BeginObject().Key("type").String("DealingQueued").Key("order_id").String(o.Id);
        ev.Key("symbol").String(o.Symbol).Key("origin_client_id").String(origin).EndObject();
        Emit(account, ev.Take());
        return remember(Reply::Json("{\"queued\":true,\"order\":" + OrderJson(o) + "}"));
    }
    // Appended first because Fill changes the order it is given, and the change has to reach the
    // one in the list. The JSON is built afterwards, when status, fill price and position id are
    // set.
    _orders.append(o);
    Position& p = Fill(_orders.last(), fill, origin, true);
    const Order& filled = _orders.last();
    // A re-send by the REST route gets the REST answer, whichever route filled the order.
    QByteArray answer = "{\"order\":" + OrderJson(filled) + ",\"position\":" + PositionJson(p) +
                        ",\"balance\":" + QByteArray::number(a->Balance, 'f', 2) + "}";
    JsonWriter w;
    w.BeginObject().Key("status").String("FILLED").Key("order_id").String(filled.Id);
    w.Key("position_id").String(p.Id).Key("fill_price").Double(fill).EndObject();
    const QByteArray gatewayAnswer = w.Take();
    // remember replaces the whole stored record, so the gateway's body has to be added after it.
    // An order filled through one route and sent again through the other then gets the second
    // route's form of the answer.
    remember(Reply::Json(answer));
    _done[doneKey].GatewayBody = gatewayAnswer;
    return Reply::Json(gateway ? gatewayAnswer : answer);
}

// Turns an order into an open position at the given price; checks are up to the callers. The
// position takes over the order's ticket, so one number finds both. The balance does not change,
// as results are booked on closing. The returned reference points into the list and must not be
// used after the next append.
Position& TradingBook::Fill(Order& order, double price, const QString& origin, bool raiseEvent) {
    order.Status = QStringLiteral("FILLED");
    order.FilledPrice = price;
    Position p;
    p.Id = QStringLiteral("pos-%1").arg(_nextId++);
    p.Ticket = order.Ticket;
    p.Account = order.Account;
    p.Symbol = order.Symbol;
    p.IsBuy = order.IsBuy;
    p.Volume = p.OpenedVolume = order.Volume;
    p.OpenPrice = price;
    p.Sl = order.Sl;
    p.Tp = order.Tp;
    p.OpenedMs = NowMs();
    p.OrderId = order.Id;
    p.Source = order.Source;
    p.LevelsBy = order.LevelsBy;
    // Money levels become prices at the fill, measured from the open price.
    if (!order.SlAmount.isEmpty() && (p.Sl = LevelFromAmount(p, order.SlAmount, true)))
        p.SlAmount = order.SlAmount;
    // This is an assignment, not a comparison: the computed level replaces a price level sent with
    // the order, and the amount is kept only if a level came out. As the distance starts at the
    // real open price, the money involved stays as asked even when the fill is off the requested
    // price.
    if (!order.TpAmount.isEmpty() && (p.Tp = LevelFromAmount(p, order.TpAmount, false)))
        p.TpAmount = order.TpAmount;
    order.PositionId = p.Id;
    _positions.append(p);
    Position& stored = _positions.last();
    if (raiseEvent) {
        const Account* a = _accounts.Find(order.Account);
        JsonWriter w;
        w.BeginObject().Key("type").String("OrderFilled").Key("order_id").String(order.Id);
        w.Key("position_id").String(stored.Id).Key("symbol").String(stored.Symbol);
        w.Key("price").Double(price).Key("origin_client_id").String(origin);
        w.Key("position").Element(ondel::io::ParseJson(PositionJson(stored)));
        w.Key("balance").Double(a ? a->Balance : 0).EndObject();
        Emit(order.Account, w.Take());
    }
    return stored;
}

// Walks backwards, so the newest order comes first, while ListPositions goes forward from the
// oldest. Without all, orders in any other status than PENDING are left out.
Reply TradingBook::ListOrders(const QString& account, bool all) const {
    QByteArray out = "{\"orders\":[";
    bool first = true;
    for (auto it = _orders.crbegin(); it != _orders.crend(); ++it) {
        if (it->Account != account || (!all && it->Status != QLatin1String("PENDING")))
            continue;
        out += (first ? "" : ",") + OrderJson(*it);
        first = false;
    }
    return Reply::Json(out + "]}");
}

Reply TradingBook::ListPositions(const QString& account) const {
    QByteArray out = "{\"positions\":[";
    bool first = true;
    for (const Position& p : _positions) {
        if (p.Account != account || !p.Open)
            continue;
        out += (first ? "" : ",") + PositionJson(p);
        first = false;
    }
    return Reply::Json(out + "]}");
}

Reply TradingBook::ModifyOrder(const QString& account, const QString& id, const JsonElement& body, const QString& origin) {
    Order* o = FindOrder(account, id);
    if (!o)
        return Reply::Error(404, "ORDER_NOT_FOUND");
    if (o->Status != QLatin1String("PENDING"))
        return Reply::Error(400, "ORDER_NOT_PENDING", "Only pending orders can be changed");
    if (!body.IsObject())
        return Reply::Error(400, "INVALID_REQUEST");
    const SymbolSpec* s = _market.Find(o->Symbol);
    // Changes go into a copy, which replaces the stored order only after the level check. A
    // refusal therefore leaves the order as it was, even when the first members of the body were
    // fine.
    Order next = *o;
    if (body.Has(u"requestedPrice")) {
        const auto p = DecimalOf(body["requestedPrice"]);
        if (!p || *p <= 0)
            return Reply::Error(400, "INVALID_PRICE");
        next.Price = *p;
    }
    for (const bool stopLoss : {true, false}) {
        const QString priceKey = stopLoss ? "slPrice" : "tpPrice", amountKey = stopLoss ? "slAmount" : "tpAmount";
        auto& level = stopLoss ? next.Sl : next.Tp;
        auto& amount = stopLoss ? next.SlAmount : next.TpAmount;
        // A new price drops the old amount, and a null price leaves the level empty. The amount is
        // handled second: an empty one removes the level, and one with text is only noted, because
        // Fill turns it into a price later.
        if (body.Has(priceKey)) {
            level = DecimalOf(body[priceKey]);
            amount.clear();
        }
        if (body.Has(amountKey)) {
            amount = body[amountKey].String();
            if (amount.isEmpty())
                level.reset();
        }
    }
    if (auto bad = CheckLevels(*s, next.IsBuy, next.Price, next.Sl, next.Tp))
        return *bad;
    *o = next;
    // Set after the copy is written back, which would otherwise put the old origin over it.
    o->LevelsBy = origin;
    JsonWriter ev;
    ev.BeginObject().Key("type").String("OrderModified").Key("order_id").String(o->Id);
    ev.Key("symbol").String(o->Symbol).Key("origin_client_id").String(origin).EndObject();
    Emit(account, ev.Take());
    return Reply::Json("{\"ok\":true,\"order\":" + OrderJson(*o) + "}");
}

Reply TradingBook::CancelOrder(const QString& account, const QString& id, const QString& origin) {
    Order* o = FindOrder(account, id);
    if (!o)
        return Reply::Error(404, "ORDER_NOT_FOUND");
    if (o->Status != QLatin1String("PENDING"))
        return Reply::Error(400, "ORDER_NOT_PENDING", "Only pending orders can be cancelled");
    // The order stays in the list with its new status, so ListOrders can still show it on request
    // and a second cancel is answered with ORDER_NOT_PENDING.
    o->Status = QStringLiteral("CANCELLED");
    JsonWriter ev;
    ev.BeginObject().Key("type").String("OrderCancelled").Key("order_id").String(o->Id);
    ev.Key("symbol").String(o->Symbol).Key("reason").String("CLIENT").Key("origin_client_id").String(origin).EndObject();
    Emit(account, ev.Take());
    // The ended order says what was done: "ok" alone is what a silent proxy answers too.
    return Reply::Json("{\"ok\":true,\"order\":" + OrderJson(*o) + "}");
}

// Fills a pending order at the price from the body without looking at the quote, so a limit can be
// filled before the market gets there. Fill changes the status, so the same order cannot be filled
// a second time.
Reply TradingBook::FillOrder(const QString& account, const QString& id, const JsonElement& body, const QString& origin) {
    Order* o = FindOrder(account, id);
    if (!o)
        return Reply::Error(404, "ORDER_NOT_FOUND");
    if (o->Status != QLatin1String("PENDING"))
        return Reply::Error(400, "ORDER_NOT_PENDING");
    const auto price = DecimalOf(body["price"]);
    if (!price || *price <= 0)
        return Reply::Error(400, "INVALID_PRICE");
    Position& p = Fill(*o, *price, origin, true);
    return Reply::Json("{\"order\":" + OrderJson(*o) + ",\"position\":" + PositionJson(p) + "}");
}

Reply TradingBook::ModifyPosition(const QString& account, const QString& id, const JsonElement& body, const QString& origin) {
    Position* p = FindPosition(account, id);
    if (!p || !p->Open)
        return Reply::Error(404, "POSITION_NOT_FOUND");
    if (!body.IsObject())
        return Reply::Error(400, "INVALID_REQUEST");
    const SymbolSpec* s = _market.Find(p->Symbol);
    Position next = *p;
    for (const bool stopLoss : {true, false}) {
        const QString priceKey = stopLoss ? "slPrice" : "tpPrice", amountKey = stopLoss ? "slAmount" : "tpAmount";
        auto& level = stopLoss ? next.Sl : next.Tp;
        auto& amount = stopLoss ? next.SlAmount : next.TpAmount;
        // An amount wins over a price sent for the same leg. Unlike in ModifyOrder it becomes a
        // level at once, because the open price is known. Empty text takes the level away; text
        // that is not a positive number ends the request with nothing changed.
        if (body.Has(amountKey)) {
            const QString text = body[amountKey].IsNumber() ? body[amountKey].RawNumber() : body[amountKey].String();
            if (text.isEmpty()) {
                amount.clear();
                level.reset();
            } else if (const auto l = LevelFromAmount(next, text, stopLoss)) {
                amount = text;
                level = l;
            } else {
                return Reply::Error(400, "INVALID_AMOUNT", "The amount is not a positive number");
            }
        } else if (body.Has(priceKey)) {
            // null is a valid way to remove the level. DecimalOf gives nullopt for null and for
            // unreadable text alike, so the two have to be told apart before the level is set.
            if (!body[priceKey].IsNull() && !DecimalOf(body[priceKey]))
                return Reply::Error(400, "INVALID_SLTP");
            level = DecimalOf(body[priceKey]);
            amount.clear();
        }
    }
    const Quote q = _market.QuoteOf(p->Symbol);
    // Both legs are checked against the current closing price, including one the body does not
    // mention. A change of the target alone is refused when the market has come closer to the old
    // stop than the symbol allows.
    if (auto bad = CheckLevels(*s, p->IsBuy, p->IsBuy ? q.Bid : q.Ask, next.Sl, next.Tp))
        return *bad;
    *p = next;
    p->LevelsBy = origin;
    const Account* a = _accounts.Find(account);
    const QByteArray pos = PositionJson(*p);
    JsonWriter ev;
    ev.BeginObject().Key("type").String("PositionModified").Key("position_id").String(p->Id);
    ev.Key("symbol").String(p->Symbol).Key("origin_client_id").String(origin);
    ev.Key("position").Element(ondel::io::ParseJson(pos)).Key("balance").Double(a ? a->Balance : 0).EndObject();
    Emit(account, ev.Take());
    return Reply::Json("{\"position\":" + pos + "}");
}

// Closes part or all of a position at the given price and books the result; checks are up to the
// caller. The volume is taken by value, which matters because callers pass p.Volume and the body
// then sets that to 0. No transaction is added: the result lives in Closes, and PeriodSummaryOf
// sums closes and transactions, so a second record would count it twice.
QByteArray TradingBook::DoClose(Position& p, double volume, double price, const QString& reason, const QString& origin,
                                qint64 closedByTicket, bool emitEvent) {
    Account* a = _accounts.Find(p.Account);
    const double pnl = PnlOf(p, price, volume);
    // The tolerance makes closing 0.09999999999999999 of 0.1 a full close, so no tiny rest stays
    // open. Closing 0.04 of 0.10 leaves 0.06 and keeps the position open.
    const bool final = volume >= p.Volume - 1e-9;
    const qint64 now = NowMs();
    p.Volume = final ? 0 : Round2(p.Volume - volume);
    p.Open = !final;
    p.Closes.append({now, volume, price, pnl, closedByTicket, final});
    if (a)
        a->Balance = std::round((a->Balance + pnl) * 100) / 100;
    // Rendered once volume, closes and balance are up to date, so the event and the answer both
    // show the state after the close.
    const QByteArray pos = PositionJson(p);
    JsonWriter deal;
    deal.BeginObject().Key("id").String(QStringLiteral("deal-%1").arg(_nextId++)).Key("amount").Double(pnl);
    deal.Key("createdAt").String(IsoTime(now)).Key("closeVolume").Double(Round2(volume));
    deal.Key("closePrice").Double(price).EndObject();
    if (emitEvent) {
        JsonWriter ev;
        ev.BeginObject().Key("type").String("PositionClosed").Key("position_id").String(p.Id);
        ev.Key("symbol").String(p.Symbol).Key("reason").String(reason).Key("close_volume").Double(Round2(volume));
        ev.Key("realized_pnl").Double(pnl).Key("origin_client_id").String(origin);
        ev.Key("position").Element(ondel::io::ParseJson(pos)).Key("balance").Double(a ? a->Balance : 0).EndObject();
        Emit(p.Account, ev.Take());
    }
    return "{\"queued\":false,\"position\":" + pos + ",\"transaction\":" + deal.Take() +
           ",\"balance\":" + QByteArray::number(a ? a->Balance : 0, 'f', 2) + "}";
}

Reply TradingBook::ClosePosition(const QString& account, const QString& id, const JsonElement& body, const QString& origin,
                                 bool /*gateway: both routes answer alike*/) {
    const QString key = body["idempotencyKey"].String();
    // The word in the middle keeps closes apart from orders and bulk closes sent with the same
    // idempotency key. Only a successful close is stored below, so after an error the same key
    // runs the request anew, unlike in Open.
    const QString doneKey = account + QStringLiteral("|close|") + key;
    if (!key.isEmpty() && _done.contains(doneKey))
        return Reply::Json(_done[doneKey].Body, _done[doneKey].Status);   // the first answer, on either route
    Position* p = FindPosition(account, id);
    if (!p || !p->Open)
        return Reply::Error(404, "POSITION_NOT_FOUND", "The position is not open");
    const SymbolSpec* s = _market.Find(p->Symbol);
    double volume = p->Volume;
    if (body.Has(u"volume")) {
        const auto v = DecimalOf(body["volume"]);
        // Compared with what is left and not with the opening size: when 0.04 of 0.10 lots are
        // closed, 0.06 can still go and 0.07 cannot.
        if (!v || *v <= 0 || *v > p->Volume + 1e-9 || !OnStep(*v, s->LotStep))
            return Reply::Error(400, "INVALID_VOLUME", "The close volume is not valid for this position");
        volume = *v;
    }
    if (!_controls.IsOpen(s->Name, _market.InSession(*s, NowMs())))
        return Reply::Error(400, "MARKET_CLOSED", "The market is closed");
    Reply r = Reply::Json(DoClose(*p, volume, ClosePriceOf(*p), QStringLiteral("manual"), origin, 0, true));
    if (!key.isEmpty())
        _done.insert(doneKey, {r.Status, r.Body});
    // Runs after the answer is built and stored. A stop-out or a change of margin state that it
    // finds shows in events of its own and not in this answer.
    CheckMargin(account);
    return r;
}

Reply TradingBook::CloseBy(const QString& account, const JsonElement& body, const QString& origin) {
    Position* a = FindPosition(account, body["positionId"].String());
    Position* b = FindPosition(account, body["againstPositionId"].String());
    if (!a || !b || !a->Open || !b->Open)
        return Reply::Error(404, "POSITION_NOT_FOUND");
    if (a == b || a->Symbol != b->Symbol || a->IsBuy == b->IsBuy)
        return Reply::Error(400, "INVALID_CLOSE_BY", "Close-by needs opposite positions of one symbol");
    // Only the smaller of the two sizes closes: with 0.30 against 0.10 the larger position stays
    // open with 0.20.
    const double volume = std::min(a->Volume, b->Volume);
    // Both legs close at the other's open price, so the pair's result is the difference of the opens.
    const double price = b->OpenPrice;
    // One price serves both legs, so the second position closes at its own open price with a
    // result of 0 and the first takes the whole difference. A buy from 1.1000 closed against a
    // sell from 1.1050, 0.10 lots of 100000 each, earns 50.00. Each close carries the other's
    // ticket.
    DoClose(*a, volume, price, QStringLiteral("close_by"), origin, b->Ticket, true);
    DoClose(*b, volume, price, QStringLiteral("close_by"), origin, a->Ticket, true);
    JsonWriter w;
    w.BeginObject().Key("queued").Bool(false).Key("closePrice").Double(price).Key("closeVolume").Double(Round2(volume));
    w.EndObject();
    return Reply::Json(w.Take());
}

Reply TradingBook::CloseBulk(const QString& account, const JsonElement& body, const QString& origin, bool gateway) {
    const QString key = body["idempotencyKey"].String();
    const QString doneKey = account + QStringLiteral("|bulk|") + key;
    if (!key.isEmpty() && _done.contains(doneKey))
        return Reply::Json(_done[doneKey].Body, _done[doneKey].Status);   // the first answer, on either route
    const QString scope = body["scope"].String().toUpper();
    if (!QStringList{"ALL", "SYMBOL", "PROFIT", "LOSS"}.contains(scope))
        return Reply::Error(400, gateway ? "invalid request body" : "INVALID_SCOPE", "scope is ALL, SYMBOL, PROFIT or LOSS");
    const QString symbol = body["symbol"].String();
    if (scope == QLatin1String("SYMBOL") && symbol.isEmpty())
        return Reply::Error(400, "INVALID_SCOPE", "scope SYMBOL needs a symbol");
    QStringList ids;
    // An empty list is still a list and chooses nothing, while a missing one puts no limit on the
    // ids.
    const bool listed = body["positionIds"].IsArray();
    for (const JsonElement& id : body["positionIds"].Items())
        ids.append(id.String());
    if (listed && ids.size() > 500)
        return Reply::Error(400, "TOO_MANY_POSITIONS", "At most 500 positions at once");

    // Choosing first and closing second keeps the choice apart from the changes the closes make. A
    // symbol narrows any scope, not just SYMBOL. A result of exactly 0 is neither profit nor loss.
    // Listed ids that are unknown, closed or filtered out get no row in the answer and are not
    // counted as requested.
    QList<QString> chosen;
    for (const Position& p : _positions) {
        if (p.Account != account || !p.Open || (listed && !ids.contains(p.Id)))
            continue;
        if (!symbol.isEmpty() && p.Symbol != symbol)
            continue;
        const double pnl = PnlOf(p, ClosePriceOf(p), p.Volume);
        if ((scope == QLatin1String("PROFIT") && pnl <= 0) || (scope == QLatin1String("LOSS") && pnl >= 0))
            continue;
        chosen.append(p.Id);
    }
    int ok = 0, failed = 0;
    JsonWriter results;
    results.BeginArray();
    for (const QString& id : chosen) {
        // Finds the position again by id. It is still there, because closing only changes its
        // state and leaves it in the list.
        Position* p = FindPosition(account, id);
        const SymbolSpec* s = _market.Find(p->Symbol);
        results.BeginObject().Key("positionId").String(id);
        if (!_controls.IsOpen(s->Name, _market.InSession(*s, NowMs()))) {
            ++failed;
            results.Key("closed").Bool(false).Key("queued").Bool(false).Key("error").String("MARKET_CLOSED");
        } else {
            ++ok;
            const double price = ClosePriceOf(*p);
            // Single events are turned off here. One PositionsClosed with the count follows after
            // the loop, or none if nothing was closed.
            DoClose(*p, p->Volume, price, QStringLiteral("manual"), origin, 0, false);
            results.Key("closed").Bool(true).Key("queued").Bool(false).Key("closePrice").Double(price);
        }
        results.EndObject();
    }
    results.EndArray();
    if (ok > 0) {
        JsonWriter ev;
        ev.BeginObject().Key("type").String("PositionsClosed").Key("origin_client_id").String(origin);
        ev.Key("count").Int(ok).EndObject();
        Emit(account, ev.Take());
    }
    JsonWriter w;
    w.BeginObject().Key("requested").Int(chosen.size()).Key("successful").Int(ok).Key("failed").Int(failed);
    w.Key("queued").Int(0).Key("results").Element(ondel::io::ParseJson(results.Take())).EndObject();
    Reply r = Reply::Json(w.Take());
    // Stored even when some positions failed, so the same key does not try those again.
    if (!key.isEmpty())
        _done.insert(doneKey, {r.Status, r.Body});
    return r;
}

Reply TradingBook::History(const QString& account, const Call& call) const {
    // Reads a bound as plain milliseconds or as an ISO time. 0 stands for no bound and -1 for text
    // that cannot be read; a negative number ends in the same refusal.
    auto instant = [](const QString& text) -> qint64 {
        if (text.isEmpty())
            return 0;
        bool number = false;
        const qint64 ms = text.toLongLong(&number);
        if (number)
            return ms;
        const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
        return t.isValid() ? t.toMSecsSinceEpoch() : -1;
    };
    const qint64 from = instant(call.Query("from")), to = instant(call.Query("to"));
    if (from < 0 || to < 0)
        return Reply::Error(400, "INVALID_RANGE", "from and to are UTC instants");
    int limit = call.Query("limit").toInt();
    // A missing, unreadable, zero or negative limit becomes 1000, and larger ones stop at 5000.
    limit = limit <= 0 ? 1000 : std::min(limit, 5000);
    QList<const Position*> rows;
    for (const Position& p : _positions) {
        // A position counts as history from its first close on, so one that is partly open is
        // listed both here and in ListPositions. The range is tested against its latest close.
        if (p.Account != account || p.Closes.isEmpty())
            continue;
        const qint64 last = p.Closes.last().AtMs;
        if ((from > 0 && last < from) || (to > 0 && last > to))
            continue;
        rows.append(&p);
    }
    // The newest close comes first, and the stable sort keeps the order of opening where times are
    // equal.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Position* a, const Position* b) { return a->Closes.last().AtMs > b->Closes.last().AtMs; });
    const qsizetype total = rows.size();
    QByteArray out = "{\"history\":[";
    for (qsizetype i = 0; i < std::min<qsizetype>(total, limit); ++i)
        out += (i ? "," : "") + PositionJson(*rows[i]);
    Reply r = Reply::Json(out + "]}");
    // The total is taken before the cut: 1200 matches with a limit of 1000 give x-total-count
    // 1200, x-row-limit 1000 and x-truncated.
    r.With("x-total-count", QByteArray::number(total)).With("x-row-limit", QByteArray::number(limit));
    if (total > limit)
        r.With("x-truncated", "true");
    return r;
}

Reply TradingBook::Transactions(const QString& account) const {
    JsonWriter w;
    w.BeginArray();
    for (auto it = _transactions.crbegin(); it != _transactions.crend(); ++it) {
        if (it->Account != account)
            continue;
        w.BeginObject().Key("id").String(it->Id).Key("type").String(it->Type);
        w.Key("amount").String(QString::number(it->Amount, 'f', 2)).Key("note").String(it->Note);
        w.Key("status").String("COMPLETED").Key("createdAt").String(IsoTime(it->CreatedMs)).EndObject();
    }
    w.EndArray();
    return Reply::Json(w.Take());
}

void TradingBook::AddTransaction(const QString& account, const QString& type, double amount, const QString& note) {
    Account* a = _accounts.Find(account);
    if (!a)
        return;
    // Kept to the currency's smallest unit, which an amount the server accepted never goes below.
    const double unit = std::pow(10.0, CurrencyDecimals(a->Currency));
    // The line is recorded first, and MovesBalance is then asked of the stored line. One that
    // moves no balance changes the credit instead and returns without an event. Rounding goes by
    // the unit: 1 for yen, 100 for dollars, so 10.126 added to a balance of 0 USD gives 10.13.
    _transactions.append({QStringLiteral("tx-%1").arg(_nextId++), account, type, amount, note, NowMs()});
    if (!_transactions.constLast().MovesBalance()) {
        a->Credit = std::round((a->Credit + amount) * unit) / unit;
        return;
    }
    a->Balance = std::round((a->Balance + amount) * unit) / unit;
    JsonWriter ev;
    ev.BeginObject().Key("type").String(type == QLatin1String("ADJUSTMENT") ? "BalanceAdjusted" : "BalanceChanged");
    ev.Key("amount").Double(amount).Key("balance").Double(a->Balance).EndObject();
    Emit(account, ev.Take());
}

Reply TradingBook::Void(const QString& account, const QString& positionId) {
    Position* p = FindPosition(account, positionId);
    // A position that is still open or already voided is refused, so a result is taken back only
    // once.
    if (!p || p->Open || p->Voided)
        return Reply::Error(400, "INVALID_POSITION", "only a closed trade can be voided");
    p->Voided = true;
    double pnl = 0;
    for (const CloseRecord& c : p->Closes)
        pnl += c.Pnl;
    // The closes stay in place and a counter-entry takes the money back: results of 30.00 and
    // -10.00 lead to an adjustment of -20.00. Both the trade and its reversal then show in the
    // books.
    AddTransaction(account, QStringLiteral("ADJUSTMENT"), -std::round(pnl * 100) / 100,
                   QStringLiteral("Voided trade #%1").arg(p->Ticket));
    return Reply::Json("{\"ok\":true}");
}

// Works in three passes: pending orders, then stops and targets, then margin. A position filled in
// the first pass is already in the list for the second, so its levels can be hit by the same
// quotes. Margin comes last, so accounts are judged after these fills and closes.
void TradingBook::OnPrices(const QStringList& symbols) {
    QSet<QString> touched;
    for (Order& o : _orders) {
        // A market order still pending waits for the dealer, not for a price.
        if (o.Status != QLatin1String("PENDING") || o.Type == QLatin1String("MARKET") || !symbols.contains(o.Symbol))
            continue;
        const Quote q = _market.QuoteOf(o.Symbol);
        const double ref = o.IsBuy ? q.Ask : q.Bid;
        const bool limit = o.Type == QLatin1String("LIMIT");
        // A limit fills when the market is at its price or better, a stop when it is at its price
        // or worse. The fill is at the market and not at the order's price: a buy stop at 1.1010
        // with the ask jumping to 1.1025 opens at 1.1025.
        const bool hit = limit ? (o.IsBuy ? ref <= o.Price : ref >= o.Price) : (o.IsBuy ? ref >= o.Price : ref <= o.Price);
        if (!hit)
            continue;
        Fill(o, ref, QString(), true);
        touched.insert(o.Account);
    }
    for (qsizetype i = 0; i < _positions.size(); ++i) {
        Position& p = _positions[i];
        if (!p.Open || !symbols.contains(p.Symbol))
            continue;
        const double price = ClosePriceOf(p);
        // Both levels are compared with the price the position would close at. If both are hit,
        // the close is booked as a stop-loss. It happens at the market price, which may lie beyond
        // the level.
        const bool slHit = p.Sl && (p.IsBuy ? price <= *p.Sl : price >= *p.Sl);
        const bool tpHit = p.Tp && (p.IsBuy ? price >= *p.Tp : price <= *p.Tp);
        if (slHit || tpHit) {
            DoClose(p, p.Volume, price, slHit ? QStringLiteral("stop_loss") : QStringLiteral("take_profit"), p.LevelsBy, 0,
                    true);
            touched.insert(p.Account);
        }
    }
    QSet<QString> holders;
    for (const Position& p : _positions)
        if (p.Open && symbols.contains(p.Symbol))
            holders.insert(p.Account);
    // An account whose last position in these symbols was just closed is no longer a holder, yet
    // its margin state may have to go back to cleared, so touched brings it in.
    for (const QString& account : holders + touched)
        CheckMargin(account);
}

void TradingBook::CheckMargin(const QString& account) {
    Account* a = _accounts.Find(account);
    if (!a)
        return;
    Summary sum = SummaryOf(*a);
    // Stop-out closes the worst position until the level recovers.
    while (sum.Margin > 0 && sum.MarginLevel < a->StopOutLevel) {
        // Worst means the lowest current result, not the largest margin. Each round closes one
        // position in full and works the summary out again. An equity of 40 on a margin of 100 is
        // a level of 40, so with a stop-out level of 50 the loop runs until the level is 50 or
        // more or no margin is in use.
        Position* worst = nullptr;
        double worstPnl = 0;
        for (Position& p : _positions) {
            if (!p.Open || p.Account != account)
                continue;
            const double pnl = PnlOf(p, ClosePriceOf(p), p.Volume);
            if (!worst || pnl < worstPnl) {
                worst = &p;
                worstPnl = pnl;
            }
        }
        if (!worst)
            break;
        DoClose(*worst, worst->Volume, ClosePriceOf(*worst), QStringLiteral("stop_out"), QString(), 0, true);
        sum = SummaryOf(*a);
    }
    // No margin in use is tested first, because its level of 0 would otherwise read as a stop-out.
    const QString state = sum.Margin <= 0                            ? QStringLiteral("cleared")
                          : sum.MarginLevel < a->StopOutLevel        ? QStringLiteral("stop_out")
                          : sum.MarginLevel < a->MarginCallLevel     ? QStringLiteral("margin_call")
                                                                     : QStringLiteral("cleared");
    // An account without an entry counts as cleared, so one in good standing raises nothing. The
    // event goes out when the state changes and not at each price.
    const QString before = _marginState.value(account, QStringLiteral("cleared"));
    if (state == before)
        return;
    _marginState.insert(account, state);
    JsonWriter ev;
    ev.BeginObject().Key("type").String("MarginCall").Key("state").String(state);
    ev.Key("level").Double(std::round(sum.MarginLevel * 100) / 100).Key("origin_client_id").String("").EndObject();
    Emit(account, ev.Take());
}

// Each position is handled like a ModifyPosition request of its own, so a refused one neither
// stops nor undoes the others. Failures show in the rows and the count, not as an error of the
// whole answer.
Reply TradingBook::ModifyBulk(const QString& account, const JsonElement& body, const QString& origin) {
    if (!body["positionIds"].IsArray())
        return Reply::Error(400, "INVALID_REQUEST", "positionIds is a list");
    int failed = 0;
    JsonWriter rows;
    rows.BeginArray();
    const auto ids = body["positionIds"].Items();
    for (const JsonElement& idElement : ids) {
        const QString id = idElement.String();
        Position* p = FindPosition(account, id);
        const SymbolSpec* s = p ? _market.Find(p->Symbol) : nullptr;
        // Each level in its wire form becomes the change of one leg.
        JsonWriter change;
        change.BeginObject();
        QString error;
        for (const bool stopLoss : {true, false}) {
            const JsonElement level = body[stopLoss ? "sl" : "tp"];
            // A leg that is not an object is left out of the change, and ModifyPosition then keeps
            // its old level. An object with none of the members below becomes null, which removes
            // the level.
            if (!level.IsObject() || !p)
                continue;
            const char* priceKey = stopLoss ? "slPrice" : "tpPrice";
            if (level.Has(u"price")) {
                change.Key(priceKey).String(level["price"].String());
            } else if (level.Has(u"points")) {
                const auto points = DecimalOf(level["points"]);
                if (!points) {
                    // Bad points on one leg refuse the whole position: with error set,
                    // ModifyPosition is not called, so the other leg is not applied either.
                    error = QStringLiteral("INVALID_SLTP");
                    continue;
                }
                const bool below = p->IsBuy == stopLoss;
                // Points count from the open price and not from the market. For a buy opened at
                // 1.10000 with a point of 0.00001, 50 points put the stop at 1.09950 and the
                // target at 1.10050.
                const double price = p->OpenPrice + (below ? -1 : 1) * *points * s->Point();
                change.Key(priceKey).Double(Market::RoundTo(price, s->Digits));
            } else if (level.Has(u"amount")) {
                change.Key(stopLoss ? "slAmount" : "tpAmount").String(level["amount"].String());
            } else if (level.Has(u"breakEven")) {
                change.Key(priceKey).Double(p->OpenPrice);
            } else {
                change.Key(priceKey).Null();
            }
        }
        change.EndObject();
        Reply r = p ? (error.isEmpty() ? ModifyPosition(account, id, ondel::io::ParseJson(change.Take()), origin)
                                       : Reply::Error(400, error))
                    : Reply::Error(404, "POSITION_NOT_FOUND");
        // The answer is read back to take over the error code or the levels that were really set,
        // such as a price worked out from an amount.
        const auto answer = ondel::io::ParseJson(r.Body);
        rows.BeginObject().Key("positionId").String(id).Key("ok").Bool(r.Status == 200);
        if (r.Status != 200) {
            ++failed;
            rows.Key("error").String(answer["error"].String());
        } else {
            const auto pos = answer["position"];
            for (const char* key : {"slPrice", "tpPrice"})
                if (pos[key].IsNumber())
                    rows.Key(key).String(pos[key].RawNumber());
            for (const char* key : {"slAmount", "tpAmount"})
                if (pos[key].IsString())
                    rows.Key(key).String(pos[key].String());
        }
        rows.EndObject();
    }
    rows.EndArray();
    JsonWriter w;
    w.BeginObject().Key("requested").Int(ids.size()).Key("modified").Int(ids.size() - failed).Key("failed").Int(failed);
    w.Key("results").Element(ondel::io::ParseJson(rows.Take())).EndObject();
    return Reply::Json(w.Take());
}

Reply TradingBook::Periods(const QString& account) const {
    const qint64 now = NowMs();
    const qint64 day = Market::BucketStart(now, QStringLiteral("D1")), week = Market::BucketStart(now, QStringLiteral("W1"));
    double dayPnl = 0, weekPnl = 0;
    for (const Position& p : _positions) {
        if (p.Account != account)
            continue;
        // Single closes are summed and not whole positions, so each part of a position counts on
        // the day it was closed, even while the rest is still open.
        for (const CloseRecord& c : p.Closes) {
            if (c.AtMs >= day)
                dayPnl += c.Pnl;
            if (c.AtMs >= week)
                weekPnl += c.Pnl;
        }
    }
    JsonWriter w;
    w.BeginObject().Key("asOf").String(IsoTime(now)).Key("dayStart").String(IsoTime(day));
    w.Key("weekStart").String(IsoTime(week)).Key("dayRealizedPnl").Double(std::round(dayPnl * 100) / 100);
    w.Key("weekRealizedPnl").Double(std::round(weekPnl * 100) / 100).EndObject();
    return Reply::Json(w.Take());
}

Reply TradingBook::PeriodSummaryOf(const QString& account, const Call& call, double unbooked) const {
    const QDateTime fromTime = QDateTime::fromString(call.Query("from"), Qt::ISODateWithMs);
    const QDateTime toTime = QDateTime::fromString(call.Query("to"), Qt::ISODateWithMs);
    if (!fromTime.isValid() || !toTime.isValid() || toTime < fromTime)
        return Reply::Error(400, "INVALID_RANGE", "from and to are UTC instants, from first");
    const Account* a = _accounts.Find(account);
    if (!a)
        return Reply::Error(401, "UNAUTHORIZED");
    const qint64 from = fromTime.toMSecsSinceEpoch(), to = toTime.toMSecsSinceEpoch();
    // The balances at both ends are read off the book (today's balance less what was booked since); the lines
    // between them are summed on their own, so that opening + lines = closing is a check, not a definition.
    double sinceFrom = 0, sinceTo = 0, gross = 0, volume = 0;
    double deposits = 0, withdrawals = 0, adjustments = 0, transfersIn = 0, transfersOut = 0, creditIn = 0, creditOut = 0;
    int count = 0, wins = 0, losses = 0, voided = 0;
    for (const Position& p : _positions) {
        if (p.Account != account)
            continue;
        // A voided trade is counted in the period of its last close, not in the one in which it
        // was voided.
        if (p.Voided && !p.Closes.isEmpty() && p.Closes.last().AtMs >= from && p.Closes.last().AtMs <= to)
            ++voided;
        for (const CloseRecord& c : p.Closes) {
            // sinceFrom collects what was booked from the start of the period until now, sinceTo
            // only what came after its end, so both are updated before entries outside the period
            // are dropped. With a balance of 10070 now, 50 earned in the period and 20 deposited
            // after it, they are 70 and 20, which gives an opening of 10000 and a closing of
            // 10050.
            sinceFrom += c.AtMs >= from ? c.Pnl : 0;
            sinceTo += c.AtMs > to ? c.Pnl : 0;
            if (c.AtMs < from || c.AtMs > to)
                continue;
            // A close is the unit here, so a position closed in three parts counts three times. A
            // result of 0 counts as a win.
            ++count;
            (c.Pnl >= 0 ? wins : losses) += 1;
            gross += c.Pnl;
            volume += c.Volume;
        }
    }
    for (const Transaction& t : _transactions) {
        if (t.Account != account)
            continue;
        // Lines that move no balance add 0 to the two running sums but still reach the totals
        // below, where their sign decides between credit given and credit taken.
        const double moved = t.MovesBalance() ? t.Amount : 0;
        sinceFrom += t.CreatedMs >= from ? moved : 0;
        sinceTo += t.CreatedMs > to ? moved : 0;
        if (t.CreatedMs < from || t.CreatedMs > to)
            continue;
        if (t.Type == QLatin1String("DEPOSIT"))
            deposits += t.Amount;
        else if (t.Type == QLatin1String("WITHDRAWAL"))
            withdrawals += t.Amount;
        else if (t.Type == QLatin1String("TRANSFER_IN"))
            transfersIn += t.Amount;
        else if (t.Type == QLatin1String("TRANSFER_OUT"))
            transfersOut += t.Amount;
        else if (!t.MovesBalance())
            (t.Amount < 0 ? creditOut : creditIn) += t.Amount;
        else
            adjustments += t.Amount;
    }
    const double opening = a->Balance - sinceFrom;
    // A fault control's amount is a movement of the balance that no line of the period shows.
    const double closing = a->Balance - sinceTo + unbooked;
    // Credit given and taken is shown but is no balance: the identity holds without it.
    const double funds = deposits + withdrawals + adjustments + transfersIn + transfersOut;
    // unbooked goes into closing alone, so an amount of 5 makes the difference 5.00 and ok false.
    const double computed = opening + gross + funds;
    auto money = [](double v) { return QString::number(std::round(v * 100) / 100, 'f', 2); };
    const QString difference = money(closing - computed);
    JsonWriter w;
    w.BeginObject().Key("accountNumber").String(a->Number).Key("currency").String(a->Currency);
    w.Key("from").String(IsoTime(from)).Key("to").String(IsoTime(to));
    w.Key("openingBalance").String(money(opening)).Key("closingBalance").String(money(closing));
    w.Key("trades").BeginObject().Key("count").Int(count).Key("wins").Int(wins).Key("losses").Int(losses);
    // Without closes the rate is 0, which avoids dividing by zero; 2 wins out of 3 give 66.67.
    w.Key("winRate").String(money(count ? 100.0 * wins / count : 0)).Key("volumeLots").String(money(volume));
    w.Key("grossPnl").String(money(gross)).Key("commission").String("0.00").Key("swap").String("0.00");
    w.Key("netPnl").String(money(gross)).EndObject();
    w.Key("voided").BeginObject().Key("count").Int(voided).EndObject();
    // Each field in the sign its reader takes: deposits, withdrawals and adjustments signed as booked, so that they
    // add up; what left as credit or by transfer as the amount that left, which the reader takes off what came in.
    w.Key("funds").BeginObject().Key("deposits").String(money(deposits)).Key("withdrawals").String(money(withdrawals));
    // Subtracting from 0.0 instead of negating keeps an empty total at 0.00, because the negative
    // of 0.0 is -0.0, which can print with its sign.
    w.Key("creditIn").String(money(creditIn)).Key("creditOut").String(money(0.0 - creditOut));
    w.Key("adjustments").String(money(adjustments)).Key("transfersIn").String(money(transfersIn));
    w.Key("transfersOut").String(money(0.0 - transfersOut)).EndObject();
    w.Key("net").String(money(gross + funds));
    w.Key("reconciliation").BeginObject().Key("computedClosing").String(money(computed)).Key("difference").String(difference);
    // A tiny negative remainder rounds to -0.0 and can print as -0.00, so both spellings count as
    // no difference.
    w.Key("ok").Bool(difference == QLatin1String("0.00") || difference == QLatin1String("-0.00")).EndObject().EndObject();
    return Reply::Json(w.Take());
}

Reply TradingBook::Audit(const QString& account) const {
    JsonWriter w;
    w.BeginObject().Key("entries").BeginArray();
    int n = 0;
    // Goes back from the newest line. The limit of 500 counts only this account's lines, so lines
    // of other accounts do not use it up.
    for (auto it = _audit.crbegin(); it != _audit.crend() && n < 500; ++it) {
        if (it->Account != account)
            continue;
        ++n;
        w.BeginObject().Key("id").String(QStringLiteral("audit-%1").arg(it->AtMs)).Key("time").String(IsoTime(it->AtMs));
        w.Key("message").String(it->Message).Key("at").String(IsoTime(it->AtMs)).EndObject();
    }
    w.EndArray().EndObject();
    return Reply::Json(w.Take());
}

// A position shares the ticket of its order, so one number can give two hits, the position first.
// visible is asked for each match, and accounts it turns down are left out of the answer.
QByteArray TradingBook::TicketHits(qint64 ticket, const std::function<bool(const QString& account)>& visible) const {
    JsonWriter w;
    w.BeginArray();
    const auto hit = [&w](const char* type, const QString& id, qint64 number, const QString& account, const QString& symbol,
                          bool isBuy, const QString& status, const QString& positionId, bool deleted) {
        w.BeginObject().Key("type").String(type).Key("id").String(id).Key("ticket").Int(number).Key("exact").Bool(true);
        w.Key("accountId").String(account).Key("accountNumber").String(account).Key("symbol").String(symbol);
        w.Key("side").String(isBuy ? "BUY" : "SELL").Key("status").String(status).Key("positionId").String(positionId);
        w.Key("entry").String(QString()).Key("deleted").Bool(deleted).EndObject();
    };
    for (const Position& p : _positions)
        if (p.Ticket == ticket && visible(p.Account))
            hit("position", p.Id, p.Ticket, p.Account, p.Symbol, p.IsBuy, p.Open ? "OPEN" : "CLOSED", p.Id, p.Voided);
    for (const Order& o : _orders)
        if (o.Ticket == ticket && visible(o.Account))
            hit("order", o.Id, o.Ticket, o.Account, o.Symbol, o.IsBuy, o.Status, o.PositionId, false);
    w.EndArray();
    return w.Take();
}

// Finds an order by its id alone, so a caller acting for a trader has to check the owner first, as
// RequoteResponse does. Filled, rejected, cancelled and expired orders no longer match; for them
// FillQueued answers 404, while RequoteQueued and EndQueued do nothing.
Order* TradingBook::WaitingForDealer(const QString& orderId) {
    for (Order& o : _orders)
        if (o.Id == orderId && o.Type == QLatin1String("MARKET") &&
            (o.Status == QLatin1String("PENDING") || o.Status == QLatin1String("REQUOTED")))
            return &o;
    return nullptr;
}

Reply TradingBook::FillQueued(const QString& orderId, double price) {
    Order* o = WaitingForDealer(orderId);
    const Account* a = o ? _accounts.Find(o->Account) : nullptr;
    const SymbolSpec* s = o ? _market.Find(o->Symbol) : nullptr;
    if (!a || !s)
        return Reply::Error(404, "ORDER_NOT_FOUND", "No such order");
    // Checked again although Open did so: a queued order holds no margin, and the price and the
    // account's positions may have changed since. A refusal leaves the order's status as it was,
    // so it can be tried again.
    if (MarginOf(*s, o->Volume, price, a->Leverage) > SummaryOf(*a).FreeMargin)
        return Reply::Error(400, "NOT_ENOUGH_MARGIN", "No margin");
    Position& p = Fill(*o, price, QString(), true);
    return Reply::Json("{\"order\":" + OrderJson(*o) + ",\"position\":" + PositionJson(p) + "}");
}

void TradingBook::RequoteQueued(const QString& orderId, double price, qint64 expiresMs) {
    Order* o = WaitingForDealer(orderId);
    if (!o)
        return;
    // A REQUOTED order still counts as waiting, so a further offer can follow and overwrites both
    // price and expiry.
    o->Status = QStringLiteral("REQUOTED");
    o->Requoted = price;
    o->ExpiresMs = expiresMs;
    JsonWriter ev;
    ev.BeginObject().Key("type").String("OrderRequoted").Key("order_id").String(o->Id).Key("symbol").String(o->Symbol);
    ev.Key("requoted_price").Double(price).EndObject();
    Emit(o->Account, ev.Take());
}

void TradingBook::EndQueued(const QString& orderId, const QString& status) {
    Order* o = WaitingForDealer(orderId);
    if (!o)
        return;
    // REJECTED raises OrderRejected; any other status, such as CANCELLED or EXPIRED, raises
    // OrderCancelled with the status as the reason. An expired offer then reads "Order cancelled ·
    // XAUUSD · expired" in the journal.
    o->Status = status;
    JsonWriter ev;
    ev.BeginObject().Key("type").String(status == QLatin1String("REJECTED") ? "OrderRejected" : "OrderCancelled");
    ev.Key("order_id").String(o->Id).Key("symbol").String(o->Symbol).Key("reason").String(status).EndObject();
    Emit(o->Account, ev.Take());
}

Reply TradingBook::RequoteResponse(const QString& account, const QString& orderId, bool accept) {
    for (Order& o : _orders) {
        if (o.Id != orderId || o.Account != account)
            continue;
        // The first late answer marks the order EXPIRED further down. This test gives later
        // answers the same 409, where the next one would say NO_REQUOTE.
        if (o.Status == QLatin1String("EXPIRED") && o.Requoted)
            return Reply::Error(409, "REQUOTE_EXPIRED", "This offer expired");
        if (o.Status != QLatin1String("REQUOTED") || !o.Requoted)
            return Reply::Error(400, "NO_REQUOTE", "The order has no requote to answer");
        // The expiry is applied here when an answer comes in, and an answer at the very instant of
        // expiry is already too late.
        if (NowMs() >= o.ExpiresMs) {
            EndQueued(o.Id, QStringLiteral("EXPIRED"));
            return Reply::Error(409, "REQUOTE_EXPIRED", "This offer expired");
        }
        if (!accept) {
            // EndQueued changes this same stored order, so the JSON built next shows it as
            // cancelled.
            EndQueued(o.Id, QStringLiteral("CANCELLED"));
            return Reply::Json("{\"order\":" + OrderJson(o) + "}");
        }
        // When the margin falls short, FillQueued refuses and the order stays REQUOTED, so the
        // trader can accept again until the offer expires.
        return FillQueued(o.Id, *o.Requoted);
    }
    return Reply::Error(404, "ORDER_NOT_FOUND", "No such order");
}
