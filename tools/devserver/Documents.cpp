/*
 * Keeps price alerts and two kinds of JSON documents in memory, per account, and turns requests
 * into replies. Alerts are checked and added by CreateAlert, then moved out of ACTIVE by OnPrices,
 * which also raises the event for a triggered one. Chart settings are overwritten by the last
 * writer, while drawings carry a stamp that makes a stale writer fail with 409.
 */
#include "Documents.h"

#include "Book.h"
#include "Market.h"

#include "shared/io/JsonWriter.h"

#include <QDateTime>

using ondel::io::JsonElement;
using ondel::io::JsonWriter;

QByteArray Documents::AlertJson(const PriceAlert& a) const {
    const SymbolSpec* s = _market.Find(a.Symbol);
    JsonWriter w;
    w.BeginObject().Key("id").String(a.Id).Key("symbol").BeginObject().Key("name").String(a.Symbol);
    // A symbol the market doesn't know still gets a usable digits value, 5.
    w.Key("digits").Int(s ? s->Digits : 5).EndObject();
    w.Key("condition").String(a.Condition).Key("price").Double(a.Price).Key("status").String(a.Status);
    w.Key("createdAt").String(TradingBook::IsoTime(a.CreatedMs));
    // Times and prices that don't apply are left out of the object instead of being sent as null
    // or 0.
    if (a.TriggeredMs > 0)
        w.Key("triggeredAt").String(TradingBook::IsoTime(a.TriggeredMs));
    if (a.TriggeredPrice)
        w.Key("triggeredPrice").Double(*a.TriggeredPrice);
    if (a.ExpiresMs > 0)
        w.Key("expiresAt").String(TradingBook::IsoTime(a.ExpiresMs));
    w.EndObject();
    return w.Take();
}

Reply Documents::ListAlerts(const QString& account, bool all) const {
    QByteArray out = "{\"alerts\":[";
    bool first = true;
    for (const PriceAlert& a : _alerts) {
        if (a.Account != account || (!all && a.Status != QLatin1String("ACTIVE")))
            continue;
        out += (first ? "" : ",") + AlertJson(a);
        first = false;
    }
    return Reply::Json(out + "]}");
}

Reply Documents::CreateAlert(const QString& account, const JsonElement& body) {
    const SymbolSpec* s = _market.Find(body["symbol"].String());
    if (!s)
        return Reply::Error(400, "INVALID_SYMBOL", "Unknown symbol");
    const QString condition = body["condition"].String().toUpper();
    if (condition != QLatin1String("ABOVE") && condition != QLatin1String("BELOW"))
        return Reply::Error(400, "INVALID_CONDITION", "condition is ABOVE or BELOW");
    const auto price = DecimalOf(body["price"]);
    if (!price || *price <= 0)
        return Reply::Error(400, "INVALID_PRICE", "The alert needs a price above 0");
    PriceAlert a;
    a.Id = QStringLiteral("alert-%1").arg(_nextId++);
    a.Account = account;
    // The market's own spelling is stored, because OnPrices compares this text with the symbol
    // names it is given.
    a.Symbol = s->Name;
    a.Condition = condition;
    a.Price = *price;
    a.CreatedMs = TradingBook::NowMs();
    if (body.Has(u"expiresAt")) {
        const QDateTime t = QDateTime::fromString(body["expiresAt"].String(), Qt::ISODateWithMs);
        // An expiry equal to the creation time is refused too. The id has been taken by then, so a
        // refused request leaves a gap in the numbering.
        if (!t.isValid() || t.toMSecsSinceEpoch() <= a.CreatedMs)
            return Reply::Error(400, "INVALID_EXPIRY", "expiresAt is a future UTC time");
        a.ExpiresMs = t.toMSecsSinceEpoch();
    }
    _alerts.append(a);
    return Reply::Json("{\"alert\":" + AlertJson(a) + "}");
}

Reply Documents::DeleteAlert(const QString& account, const QString& id) {
    for (qsizetype i = 0; i < _alerts.size(); ++i)
        if (_alerts[i].Account == account && _alerts[i].Id == id) {
            _alerts.removeAt(i);
            return Reply::Json("{\"ok\":true}");
        }
    return Reply::Error(404, "ALERT_NOT_FOUND");
}

void Documents::OnPrices(const QStringList& symbols, qint64 nowMs) {
    for (PriceAlert& a : _alerts) {
        if (a.Status != QLatin1String("ACTIVE"))
            continue;
        // Expiry comes before the symbol and price checks: an alert runs out even when its symbol
        // has no new price, and one past its time can't trigger on this tick.
        if (a.ExpiresMs > 0 && a.ExpiresMs <= nowMs) {
            a.Status = QStringLiteral("EXPIRED");
            continue;
        }
        if (!symbols.contains(a.Symbol))
            continue;
        const double bid = _market.QuoteOf(a.Symbol).Bid;
        // The bid is compared for both directions, and touching the price counts: ABOVE 1.1000
        // triggers at a bid of 1.1000. No crossing is needed, so an alert already past its price
        // triggers on the symbol's next update.
        const bool hit = a.Condition == QLatin1String("ABOVE") ? bid >= a.Price : bid <= a.Price;
        if (!hit)
            continue;
        // Leaving ACTIVE before the event goes out is what makes an alert trigger once.
        a.Status = QStringLiteral("TRIGGERED");
        a.TriggeredMs = nowMs;
        a.TriggeredPrice = bid;
        JsonWriter ev;
        ev.BeginObject().Key("type").String("AlertTriggered").Key("id").String(a.Id).Key("symbol").String(a.Symbol);
        ev.Key("condition").String(a.Condition).Key("price").Double(a.Price).Key("triggered_price").Double(bid).EndObject();
        // The handler runs while _alerts is being walked, so it must not add or delete alerts.
        if (OnEvent)
            OnEvent(a.Account, ev.Take());
    }
}

Reply Documents::ChartSettings(const QString& account) const {
    return Reply::Json("{\"settings\":" + _chartSettings.value(account, "{}") + "}");
}

Reply Documents::PutChartSettings(const QString& account, const JsonElement& body) {
    // Takes either {"settings": {...}} or the bare document, and replaces what was stored without
    // merging.
    const JsonElement settings = body["settings"].IsObject() ? body["settings"] : body;
    if (!settings.IsObject())
        return Reply::Error(400, "INVALID_REQUEST", "The settings are a JSON object");
    _chartSettings.insert(account, settings.ToJson());
    return Reply::Json("{\"ok\":true}");
}

Reply Documents::Drawings(const QString& account, const QString& symbol) const {
    if (symbol.isEmpty())
        return Reply::Error(400, "INVALID_REQUEST", "symbol is required");
    // Nothing stored reads as stamp 0 and an empty list, the stamp a first writer can send back.
    const auto stored = _drawings.value(account + QLatin1Char('|') + symbol.toUpper(), {0, "[]"});
    JsonWriter w;
    w.BeginObject().Key("symbol").String(symbol).Key("updatedAt").Int(stored.first);
    w.Key("drawings").Element(ondel::io::ParseJson(stored.second)).EndObject();
    return Reply::Json(w.Take());
}

Reply Documents::PutDrawings(const QString& account, const JsonElement& body, qint64 nowMs) {
    const QString symbol = body["symbol"].String();
    if (symbol.isEmpty() || !body["drawings"].IsArray())
        return Reply::Error(400, "INVALID_REQUEST", "symbol and drawings are required");
    const QString key = account + QLatin1Char('|') + symbol.toUpper();
    const auto stored = _drawings.value(key, {0, "[]"});
    // A writer that has not seen the latest copy gets it back to merge.
    if (body["updatedAt"].Int64().value_or(0) < stored.first) {
        Reply r = Drawings(account, symbol);
        r.Status = 409;
        return r;
    }
    // The stamp must grow on each write, even within one millisecond or after the clock steps
    // back: stored 1000 and now 1000 give 1001. Otherwise a writer holding the older copy would
    // pass the check above.
    const qint64 stamp = std::max(nowMs, stored.first + 1);
    _drawings.insert(key, {stamp, body["drawings"].ToJson()});
    return Reply::Json("{\"updatedAt\":" + QByteArray::number(stamp) + "}");
}
