/*
 * Registers the routes with which staff place orders, book manual positions and look up when a
 * price last traded. The two order routes check little more than the symbol and type, rebuild the
 * body in the trader's form and leave the verdict to the book's PlaceOrder. The manual route
 * validates each field itself, compares the open price with market bars and only then calls
 * AddManual. The handlers keep a reference to the broker, which therefore has to outlive the
 * router.
 */
#include "Broker.h"
#include "Secrets.h"
#include "StaffGate.h"

#include "shared/io/JsonWriter.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <optional>

using Method = QHttpServerRequest::Method;
using ondel::io::JsonElement;
using ondel::io::JsonWriter;

// Staff trading for client accounts. Every call passes the staff routes' one check (StaffGate) first, from the
// staff session alone; what the client checked before sending counts for nothing.
namespace {

// An open time up to one minute ahead of the server's clock is still accepted.
constexpr qint64 FutureSlackMs = 60'000;
// The product is 31,622,400,000, too large for a 32-bit int; the LL makes the whole multiplication
// 64-bit.
constexpr qint64 OldestManualMs = 366LL * 24 * 3600 * 1000;

// The trader's order body that the book takes, from a staff body.
JsonElement TraderBody(const SymbolSpec& s, const JsonElement& body, const QString& type) {
    // Builds a new body instead of passing the staff one through, so members not named here,
    // including a source sent by the client, never reach the book. The idempotency key is drawn
    // anew on each call, and the symbol name comes from the resolved spec.
    JsonWriter w;
    w.BeginObject().Key("idempotencyKey").String(RandomToken(12)).Key("symbol").String(s.Name);
    w.Key("side").String(body["side"].String()).Key("type").String(type);
    w.Key("volume").Element(body["volume"]);
    // Optional members are copied only when present, so that the book can still tell an absent
    // stop from a given one.
    for (const char* key : {"price", "slPrice", "tpPrice", "slAmount", "tpAmount"})
        if (!body[key].IsUndefined())
            w.Key(key).Element(body[key]);
    w.Key("source").String("STAFF").EndObject();
    return ondel::io::ParseJson(w.Take());
}

// Accepts only a time that states its zone: "2026-10-29T12:05:00Z" and "2026-10-29T14:05:00+02:00"
// give the same instant. Without a suffix Qt reads the text as local time, whose meaning would
// depend on the server's own zone, so it is refused.
std::optional<qint64> IsoMs(const QString& text) {
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid() || at.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return at.toMSecsSinceEpoch();
}

// The bid bar that holds the price, newest first: minutes over a day, then hours over a month.
std::optional<std::pair<qint64, QString>> PriceTime(const Market& market, const SymbolSpec& s, double price, qint64 nowMs) {
    // 1440 minutes are 24 hours and 720 hours are 30 days. The finer step runs first, so an hour
    // bar answers only when no minute bar held the price.
    const struct { const char* Tf; int Bars; const char* Precision; } steps[] = {{"M1", 1440, "minute"}, {"H1", 720, "hour"}};
    for (const auto& step : steps) {
        const QList<Bar> bars = market.Candles(s.Name, QLatin1String(step.Tf), step.Bars, 0, nowMs);
        for (auto it = bars.crbegin(); it != bars.crend(); ++it)
            if (it->Low <= price && price <= it->High)
                return std::make_pair(it->StartMs, QString::fromLatin1(step.Precision));
    }
    return std::nullopt;
}

// A manual position is booked at a price the market traded around its open time: the minute, hour or day
// bar of that time (widened by the spread) must hold it.
bool TradedAt(const Market& market, const SymbolSpec& s, double price, qint64 atMs, qint64 nowMs) {
    // With a spread of 12 points of 0.00001 the slack is 0.00012, so a bar from 1.10000 to 1.10050
    // accepts prices from 1.09988 to 1.10062.
    const double slack = s.SpreadPoints * s.Point();
    for (const char* tf : {"M1", "H1", "D1"}) {
        const QList<Bar> bars = market.Candles(s.Name, QLatin1String(tf), 1, atMs + 1, nowMs);
        // The bar returned may belong to another time, for instance across a gap in trading, so it
        // counts only if its start <= atMs < its end. Otherwise the next longer timeframe gets its
        // turn.
        if (bars.isEmpty() || bars.last().StartMs > atMs || atMs >= bars.last().StartMs + Market::TimeframeMs(QLatin1String(tf)))
            continue;
        // A miss does not end the search: a price outside the minute bar can still pass on the
        // hour or day bar.
        if (bars.last().Low - slack <= price && price <= bars.last().High + slack)
            return true;
    }
    return false;
}

}  // namespace

void RegisterStaffTradingRoutes(StaffRouter& router, Broker& broker) {
    // These tell the router which account a call concerns. Each must name the same account that
    // its handler acts on, or the check and the action would be about different accounts. value(0)
    // gives an empty string when the path has no argument.
    const auto bodyAccount = [](const Call& call, const QStringList&) { return call.Body["accountId"].String(); };
    const auto pathAccount = [](const Call&, const QStringList& args) { return args.value(0); };
    router.Add({Method::Post, "/api/manage/positions", StaffFamily::Trading, [&broker](StaffCall& staff) {
        const Call& call = staff.Http;
        const QString account = call.Body["accountId"].String();
        const SymbolSpec* s = broker.Prices->Find(call.Body["symbolId"].String());
        if (!s)
            return StaffFieldError("symbolId", "unknown symbol");
        // The type is fixed to MARKET here; a type in the staff body is ignored.
        return broker.Book->PlaceOrder(account, TraderBody(*s, call.Body, QStringLiteral("MARKET")), QString());
    }, false, bodyAccount});
    router.Add({Method::Post, "/api/manage/accounts/*/orders", StaffFamily::Trading, [&broker](StaffCall& staff) {
        const Call& call = staff.Http;
        const QString account = staff.Arg();
        const QString type = call.Body["type"].String();
        // Market orders are refused on this route; they go through the positions route above.
        if (type != QLatin1String("LIMIT") && type != QLatin1String("STOP"))
            return StaffFieldError("type", "LIMIT or STOP");
        const SymbolSpec* s = broker.Prices->Find(call.Body["symbolId"].String());
        if (!s)
            return StaffFieldError("symbolId", "unknown symbol");
        return broker.Book->PlaceOrder(account, TraderBody(*s, call.Body, type), QString());
    }, false, pathAccount});
    router.Add({Method::Post, "/api/manage/accounts/*/manual-positions", StaffFamily::Manual, [&broker](StaffCall& staff) {
        const Call& call = staff.Http;
        const QString account = staff.Arg();
        const JsonElement& b = call.Body;
        const SymbolSpec* s = broker.Prices->Find(b["symbolId"].String());
        if (!s)
            return StaffFieldError("symbolId", "unknown symbol");
        const QString side = b["side"].String();
        if (side != QLatin1String("BUY") && side != QLatin1String("SELL"))
            return StaffFieldError("side", "BUY or SELL");
        const auto volume = DecimalOf(b["volume"]);
        // The tolerances absorb binary rounding: with a step of 0.1, a volume of 0.3 divides to
        // 2.9999999999999996 and passes as 3 steps, while 0.25 gives 2.5 and is refused.
        if (!volume || *volume < s->MinLot - 1e-9 || *volume > s->MaxLot + 1e-9 ||
            std::abs(*volume / s->LotStep - std::round(*volume / s->LotStep)) > 1e-7)
            return StaffFieldError("volume", "outside the symbol's lot terms");
        const auto price = DecimalOf(b["openPrice"]);
        if (!price || !std::isfinite(*price) || *price <= 0)
            return StaffFieldError("openPrice", "a price above 0");
        const QString reason = b["reason"].String().trimmed();
        if (reason.isEmpty())
            return StaffFieldError("reason", "is required");
        // Read once, so that the default open time, both age limits and the bar check share one
        // instant.
        const qint64 now = TradingBook::NowMs();
        qint64 openedMs = now;
        if (!b["openedAt"].IsUndefined()) {
            const auto at = IsoMs(b["openedAt"].String());
            if (!at)
                return StaffFieldError("openedAt", "a UTC time like 2026-10-29T12:05:00.000Z");
            if (*at > now + FutureSlackMs)
                return StaffFieldError("openedAt", "cannot be in the future");
            if (*at < now - OldestManualMs)
                return StaffFieldError("openedAt", "more than a year ago");
            openedMs = *at;
        }
        // Needs the final openedMs, so it has to follow the time checks.
        if (!TradedAt(*broker.Prices, *s, *price, openedMs, now))
            return StaffFieldError("openPrice", "the market did not trade at this price at the open time");
        std::optional<double> sl, tp;
        // Pairs each key with the variable it fills, so both stops go through one validation. An
        // absent key leaves its optional empty.
        for (auto [key, out] : {std::pair{"slPrice", &sl}, std::pair{"tpPrice", &tp}}) {
            if (b[key].IsUndefined())
                continue;
            const auto v = DecimalOf(b[key]);
            if (!v || !std::isfinite(*v) || *v <= 0)
                return StaffFieldError(QLatin1String(key), "a price above 0");
            *out = v;
        }
        const bool isBuy = side == QLatin1String("BUY");
        // An equal price is refused too: a buy opened at 1.1000 needs a stop loss below 1.1000 and
        // a take profit above it, and a sell the reverse.
        if (sl && (isBuy ? *sl >= *price : *sl <= *price))
            return StaffFieldError("slPrice", isBuy ? "below the open price" : "above the open price");
        if (tp && (isBuy ? *tp <= *price : *tp >= *price))
            return StaffFieldError("tpPrice", isBuy ? "above the open price" : "below the open price");
        // Only the JSON literal true asks for a dry run; the text "true" or the number 1 passes
        // false to AddManual.
        const bool dryRun = b["dryRun"].Kind() == ondel::io::JsonKind::True;
        return broker.Book->AddManual(account, *s, isBuy, *volume, *price, openedMs, sl, tp, reason, dryRun, QString());
    }, false, pathAccount});
    router.Add({Method::Get, "/api/manage/accounts/*/manual-positions/price-time", StaffFamily::Manual, [&broker](StaffCall& staff) {
        const Call& call = staff.Http;
        const SymbolSpec* s = broker.Prices->Find(call.Query("symbolId"));
        if (!s)
            return StaffFieldError("symbolId", "unknown symbol");
        bool ok = false;
        const double price = call.Query("price").toDouble(&ok);
        if (!ok || !std::isfinite(price) || price <= 0)
            return StaffFieldError("price", "a price above 0");
        const auto found = PriceTime(*broker.Prices, *s, price, TradingBook::NowMs());
        JsonWriter w;
        w.BeginObject();
        // A price found in no bar is a normal answer with a null "at", not an error.
        if (found)
            w.Key("at").String(TradingBook::IsoTime(found->first)).Key("precision").String(found->second).Key("series").String("bid");
        else
            w.Key("at").Null();
        w.EndObject();
        return Reply::Json(w.Take());
    }, false, pathAccount});
}
