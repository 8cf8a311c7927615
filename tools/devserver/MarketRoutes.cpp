/*
 * Registers the HTTP routes for symbols, quotes, candles, watchlists and the news calendar, with a
 * development route that replaces the calendar. The /api/trade handlers first ask the broker for
 * the session's account and answer 401 when it is empty; then they read the market or the shared
 * state and write JSON. Watchlists and calendar live in memory only, so they start afresh with the
 * server. Symbols may arrive as a name or an id, and the handlers turn them into the name through
 * Market::Find before using them as keys.
 */
#include "Broker.h"

#include "shared/io/JsonWriter.h"

#include <QHash>

#include <memory>

using ondel::io::JsonWriter;
using Method = QHttpServerRequest::Method;

namespace {

// An account missing from Symbols has no list yet and gets the default one on its first read; an
// account with an empty list keeps it empty.
struct Watchlists {
    QHash<QString, QStringList> Symbols;     // account -> symbol names
    QHash<QString, QStringList> Collapsed;   // account -> collapsed categories
};

// 810 becomes "13:30". A close of 1440 becomes "24:00", which keeps it apart from an opening at
// "00:00".
QString Hhmm(int minute) {
    return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
}

Reply NotSignedIn() { return Reply::Error(401, "UNAUTHORIZED", "Not signed in"); }

// Filled by position, both in the default rows and from a posted calendar, so reordering or
// inserting fields here means changing both places.
struct CalendarRow {
    int Minutes = 0;    // from the start of the hour the calendar was set in
    QString Country, Event, Impact, Actual, Estimate, Previous;
    QString Time;       // a fixed time instead, when set
};

// The first event lies an hour back and so has an actual value; the others are still to come and
// leave it empty. 1560 minutes is 26 hours ahead.
QList<CalendarRow> DefaultCalendar() {
    return {
        {-60, "DE", "Ifo Business Climate", "medium", "87.3", "86.9", "86.4"},
        {60, "US", "Initial Jobless Claims", "high", "", "215K", "212K"},
        {180, "US", "Crude Oil Inventories", "low", "", "-1.2M", "0.8M"},
        {300, "GB", "BoE Interest Rate Decision", "high", "", "4.75%", "5.00%"},
        {1560, "JP", "Tankan Manufacturing Index", "medium", "", "12", "13"},
    };
}

// Its times count from the hour it was set in, so that an event keeps its time while the server runs.
struct Calendar {
    QList<CalendarRow> Rows = DefaultCalendar();
    // Rounded down to the full hour: a calendar set at 14:25 counts from 14:00, and a row with 60
    // minutes falls at 15:00.
    qint64 HourMs = Market::BucketStart(TradingBook::NowMs(), "H1");

    // Rows and base hour change together, since the minutes of new rows count from the hour they
    // are set in, not from that of the rows before.
    void Set(QList<CalendarRow> rows) {
        Rows = std::move(rows);
        HourMs = Market::BucketStart(TradingBook::NowMs(), "H1");
    }
};

}  // namespace

// Gives a bare array, in the order of the bars passed in; no bars gives an empty array.
QByteArray CandleRowsJson(const QList<Bar>& bars) {
    JsonWriter w;
    w.BeginArray();
    for (const Bar& b : bars) {
        // Candle times travel as UTC date-time texts; a client refuses a row without one.
        w.BeginObject().Key("bucketStart").String(TradingBook::IsoTime(b.StartMs)).Key("open").Double(b.Open);
        w.Key("high").Double(b.High).Key("low").Double(b.Low).Key("close").Double(b.Close);
        w.Key("updatedAt").String(TradingBook::IsoTime(b.UpdatedMs));
        w.Key("tickVolume").Int(b.Ticks).EndObject();
    }
    w.EndArray();
    return w.Take();
}

void RegisterMarketRoutes(QHttpServer& http, Broker& broker) {
    // The handlers hold copies of these pointers, so both objects live as long as a route that
    // uses them. The broker is captured by reference and has to outlive the routes.
    auto lists = std::make_shared<Watchlists>();
    auto calendar = std::make_shared<Calendar>();

    AddRoute(http, broker, "/api/trade/symbols", Method::Get, [&broker](const Call& call) {
        if (broker.SessionAccount(call).isEmpty())
            return NotSignedIn();
        JsonWriter w;
        w.BeginObject().Key("symbols").BeginArray();
        for (const SymbolSpec& s : broker.Prices->Symbols()) {
            w.BeginObject().Key("id").String(s.Id).Key("name").String(s.Name).Key("digits").Int(s.Digits);
            w.Key("contractSize").Double(s.ContractSize).Key("category").String(s.Category);
            w.Key("stopLevel").Int(s.StopLevel).Key("minLot").Double(s.MinLot).Key("maxLot").Double(s.MaxLot);
            w.Key("lotStep").Double(s.LotStep).Key("quoteCurrency").String(s.Quote).Key("baseCurrency").String(s.Base);
            w.Key("tradingMode").String("BOTH").Key("hedgedMarginPct").Double(50);
            // Written from the same windows that Market::InSession tests, so a client working out
            // the sessions itself comes to the same hours.
            w.Key("tradingSessions").BeginArray();
            for (const TradingWindowSpec& t : s.Sessions) {
                w.BeginObject().Key("dayOfWeek").Int(t.Day).Key("openTime").String(Hhmm(t.OpenMinute));
                w.Key("closeTime").String(Hhmm(t.CloseMinute)).EndObject();
            }
            w.EndArray().EndObject();
        }
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    });

    AddRoute(http, broker, "/api/trade/prices", Method::Get, [&broker](const Call& call) {
        if (broker.SessionAccount(call).isEmpty())
            return NotSignedIn();
        // Read once, so that every symbol in the reply is judged open or shut at the same moment.
        const qint64 now = TradingBook::NowMs();
        JsonWriter w;
        w.BeginObject().Key("prices").BeginArray();
        for (const SymbolSpec& s : broker.Prices->Symbols()) {
            const Quote q = broker.Prices->QuoteOf(s.Name);
            // The schedule's answer is only an input here: what Faults.IsOpen returns is what the
            // client is told.
            const bool open = broker.Faults.IsOpen(s.Name, broker.Prices->InSession(s, now));
            w.BeginObject().Key("symbol").String(s.Name).Key("bid").Double(q.Bid).Key("ask").Double(q.Ask);
            w.Key("digits").Int(s.Digits).Key("askMarkup").Double(0).Key("bidMarkup").Double(0);
            // The tick time goes out as a number of milliseconds, unlike candle times, which are
            // texts.
            w.Key("tickAt").Int(q.TickMs).Key("marketOpen").Bool(open).EndObject();
        }
        // Closes only the list. The outer object stays open so that the fx block can be added to
        // it.
        w.EndArray();
        if (call.Query("fx") == QLatin1String("1")) {
            w.Key("fx").BeginObject().Key("accountCurrency").String("USD").Key("quotes").BeginArray();
            for (const SymbolSpec& s : broker.Prices->Symbols()) {
                // The choice goes by category, not by currency: gold is under Metals and stays
                // out, and a symbol whose category is changed with SetCategory can enter or leave
                // this list.
                if (s.Category != QLatin1String("Forex"))
                    continue;
                const Quote q = broker.Prices->QuoteOf(s.Name);
                w.BeginObject().Key("symbol").String(s.Name).Key("bid").Double(q.Bid).Key("ask").Double(q.Ask);
                w.Key("tickAt").Int(q.TickMs).EndObject();
            }
            w.EndArray().EndObject();
        }
        w.EndObject();
        return Reply::Json(w.Take());
    });

    AddRoute(http, broker, "/api/trade/candles", Method::Get, [&broker](const Call& call) {
        if (broker.SessionAccount(call).isEmpty())
            return NotSignedIn();
        const QString symbol = call.Query("symbol"), tf = call.Query("tf");
        if (!broker.Prices->Find(symbol))
            return Reply::Error(400, "INVALID_SYMBOL", "Unknown symbol");
        if (Market::TimeframeMs(tf) <= 0)
            return Reply::Error(400, "INVALID_TIMEFRAME", "tf is one of M1, M5, M15, M30, H1, H4, D1, W1");
        // Comes after the checks, so a refused request never takes a fault. The lookup by Name
        // makes an id in the query find the same fault.
        const auto fault = broker.Faults.TakeCandleFault(broker.Prices->Find(symbol)->Name);
        // The "old" fault moves the request back in time: 2 days are 172,800,000 ms. The cast
        // comes before the multiplication because 25 days in milliseconds no longer fit an int.
        const qint64 shiftMs = fault && fault->Mode == QLatin1String("old") ? qint64(fault->AgeDays) * 86'400'000 : 0;
        // A missing or unreadable number becomes 0, here and for the limit; Candles takes that as
        // "up to now" and as 500 bars.
        const qint64 before = call.Query("before").toLongLong();
        // Both times are shifted alike, so the reply ends where it would have ended that many days
        // ago.
        auto bars = broker.Prices->Candles(symbol, tf, call.Query("limit").toInt(), before > 0 ? before - shiftMs : 0,
                                           TradingBook::NowMs() - shiftMs);
        if (fault && fault->Mode == QLatin1String("empty"))
            bars.clear();
        Reply reply = Reply::Json(CandleRowsJson(bars));
        // The rows stay as they are; only the header marks them as coming from a fallback source.
        if (fault && fault->Mode == QLatin1String("fallback"))
            reply.With("x-market-data-source", "ruze-fallback");
        return reply;
    });

    AddRoute(http, broker, "/api/trade/watchlist", Method::Get, [&broker, lists](const Call& call) {
        const QString account = broker.SessionAccount(call);
        if (account.isEmpty())
            return NotSignedIn();
        // Tests for the entry rather than for an empty list, so that a user who removed every
        // symbol does not get the defaults back.
        if (!lists->Symbols.contains(account))
            lists->Symbols.insert(account, {"EURUSD", "GBPUSD", "USDJPY", "XAUUSD"});
        JsonWriter w;
        w.BeginObject().Key("symbols").BeginArray();
        for (const QString& name : lists->Symbols[account])
            w.BeginObject().Key("name").String(name).EndObject();
        w.EndArray().Key("collapsedCategories").BeginArray();
        // value() reads without creating an entry for an account that has collapsed nothing.
        for (const QString& c : lists->Collapsed.value(account))
            w.String(c);
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    });

    AddRoute(http, broker, "/api/trade/watchlist", Method::Post, [&broker, lists](const Call& call) {
        const QString account = broker.SessionAccount(call);
        if (account.isEmpty())
            return NotSignedIn();
        const SymbolSpec* s = broker.Prices->Find(call.Body["symbolId"].String());
        if (!s)
            return Reply::Error(400, "INVALID_SYMBOL", "Unknown symbol");
        QStringList& list = lists->Symbols[account];
        // Adding a symbol twice succeeds and changes nothing. Storing the Name makes "eurusd" and
        // "EURUSD" the same entry, and it keeps duplicates out, which the removal below relies on.
        if (!list.contains(s->Name))
            list.append(s->Name);
        return Reply::Json("{\"ok\":true}");
    });

    AddRoute(http, broker, "/api/trade/watchlist/collapsed", Method::Put, [&broker, lists](const Call& call) {
        const QString account = broker.SessionAccount(call);
        if (account.isEmpty())
            return NotSignedIn();
        if (!call.Body["categories"].IsArray())
            return Reply::Error(400, "INVALID_REQUEST", "categories is a list");
        QStringList categories;
        for (const auto& c : call.Body["categories"].Items())
            categories.append(c.String());
        // Replaces the whole list, so the client sends all collapsed categories each time and an
        // empty list expands everything.
        lists->Collapsed.insert(account, categories);
        return Reply::Json("{\"ok\":true}");
    });

    AddRoute(http, broker, "/api/trade/watchlist/<arg>", Method::Delete, [&broker, lists](const Call& call) {
        const QString account = broker.SessionAccount(call);
        if (account.isEmpty())
            return NotSignedIn();
        const SymbolSpec* s = broker.Prices->Find(call.Arg);
        // removeOne reports whether the symbol was there, so an unknown symbol and one that is not
        // on the list get the same 404.
        if (!s || !lists->Symbols[account].removeOne(s->Name))
            return Reply::Error(404, "NOT_IN_WATCHLIST");
        return Reply::Json("{\"ok\":true}");
    });

    AddRoute(http, broker, "/api/trade/news", Method::Get, [&broker, calendar](const Call& call) {
        if (broker.SessionAccount(call).isEmpty())
            return NotSignedIn();
        // Past and coming events around the hour the calendar was set in.
        const qint64 hour = calendar->HourMs;
        JsonWriter w;
        w.BeginArray();
        for (const CalendarRow& r : calendar->Rows) {
            // With an hour of 14:00, 180 minutes gives 17:00. The LL suffix makes the product
            // 64-bit, as minutes from a posted calendar can be large. A fixed time is passed on as
            // the text it came in.
            const QString time = r.Time.isEmpty() ? TradingBook::IsoTime(hour + r.Minutes * 60000LL) : r.Time;
            w.BeginObject().Key("time").String(time).Key("country").String(r.Country);
            w.Key("event").String(r.Event).Key("impact").String(r.Impact).Key("actual").String(r.Actual);
            w.Key("estimate").String(r.Estimate).Key("previous").String(r.Previous).EndObject();
        }
        w.EndArray();
        return Reply::Json(w.Take());
    });

    // Replaces the calendar: {"events":[{"minutes":90,"country":"US","event":"…","impact":"high",…}]}, minutes
    // from the start of the current hour (held while the server runs), or "time" for a fixed one; {"reset":true} brings the default back.
    AddRoute(http, broker, "/dev/calendar", Method::Post, [calendar](const Call& call) {
        // Looked at first, so a body with both reset and events brings the default back and its
        // events are ignored.
        if (call.Body["reset"].Bool().value_or(false)) {
            calendar->Set(DefaultCalendar());
            return Reply::Json("{\"ok\":true}");
        }
        if (!call.Body["events"].IsArray())
            return Reply::Error(400, "INVALID_REQUEST", "events is a list");
        QList<CalendarRow> rows;
        // The order follows CalendarRow's fields. A row without minutes gets 0, the start of the
        // hour, and an empty events list leaves the calendar empty.
        for (const auto& e : call.Body["events"].Items())
            rows.append({int(e["minutes"].Int64().value_or(0)), e["country"].String(), e["event"].String(),
                         e["impact"].String(), e["actual"].String(), e["estimate"].String(), e["previous"].String(),
                         e["time"].String()});
        calendar->Set(rows);
        return Reply::Json("{\"ok\":true}");
    });
}
