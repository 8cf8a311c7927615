#include "Broker.h"

#include "shared/io/JsonWriter.h"

#include <algorithm>
#include <cstring>
#include <cmath>

using ondel::io::JsonWriter;
using Method = QHttpServerRequest::Method;

// Test controls; the glue answers them on loopback only.
void RegisterControlRoutes(QHttpServer& http, Broker& broker) {
    AddRoute(http, broker, "/dev/fault", Method::Post, [&broker](const Call& call) {
        FaultRule rule;
        // "/api/trade/candles?tf=D1": the path's requests whose query holds every pair after the "?".
        const QString path = call.Body["path"].String();
        rule.PathPrefix = path.section(QLatin1Char('?'), 0, 0);
        rule.QueryItems = path.section(QLatin1Char('?'), 1).split(QLatin1Char('&'), Qt::SkipEmptyParts);
        if (!rule.PathPrefix.startsWith(QLatin1Char('/')))
            return Reply::Error(400, "INVALID_REQUEST", "path is a request path");
        rule.Method = call.Body["method"].String();
        rule.Status = int(call.Body["status"].Int64().value_or(0));
        rule.Error = call.Body["error"].String();
        // A text is the body itself; any other value is sent as written.
        if (const auto body = call.Body["body"]; body.IsString()) {
            rule.Body = body.String().toUtf8();
        } else if (const auto written = body.WrittenText()) {
            rule.Body = QByteArray(written->data(), qsizetype(written->size()));
            rule.BodyType = "application/json";
        }
        rule.DelayMs = int(call.Body["delayMs"].Int64().value_or(0));
        rule.Remaining = int(call.Body["count"].Int64().value_or(1));
        rule.RetryAfter = call.Body["retryAfter"].String().toLatin1();
        rule.Drop = call.Body["drop"].String();
        if (call.Body["type"].IsString())
            rule.BodyType = call.Body["type"].String().toLatin1();
        rule.Truncate = int(call.Body["truncate"].Int64().value_or(-1));
        rule.Previous = call.Body["previous"].Bool().value_or(false);
        // "after": the request is carried out, then its answer is the given body or status (a gateway that filled
        // the order behind a proxy's page, a 408 or 500 after the server acted); "before" (the default) does nothing.
        const QString act = call.Body["act"].String();
        if (!act.isEmpty() && act != QLatin1String("before") && act != QLatin1String("after"))
            return Reply::Error(400, "INVALID_REQUEST", "act is \"before\" or \"after\"");
        rule.Acted = act == QLatin1String("after");
        if (rule.Acted && !rule.Body && rule.Status <= 0)
            return Reply::Error(400, "INVALID_REQUEST", "act needs a body or a status");
        if (!rule.Drop.isEmpty() && rule.Drop != QLatin1String("before") && rule.Drop != QLatin1String("after"))
            return Reply::Error(400, "INVALID_REQUEST", "drop is \"before\" or \"after\"");
        broker.Faults.Add(rule);
        return Reply::Json("{\"ok\":true}");
    });
    // The broker-branding answer from now on (the body as sent); an empty body gives the default back.
    AddRoute(http, broker, "/dev/branding", Method::Post, [&broker](const Call& call) {
        broker.Faults.Branding = call.Request.body();
        return Reply::Json("{\"ok\":true}");
    });
    // A picture of the asked size: a PNG signature and filler, for logo downloads and download limits; "type"
    // names another content type (empty: none).
    AddRoute(http, broker, "/dev/logo", Method::Get, [](const Call& call) {
        const qsizetype size = std::clamp<qsizetype>(call.Query(QStringLiteral("bytes")).toLongLong(), 0, 70'000'000);
        static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
        QByteArray body(size, 'x');
        std::memcpy(body.data(), signature, size_t(std::min<qsizetype>(size, 8)));
        const QByteArray type = call.HasQuery(QStringLiteral("type")) ? call.Query(QStringLiteral("type")).toLatin1() : QByteArray("image/png");
        return Reply::Json(body).With("Content-Type", type);
    });
    AddRoute(http, broker, "/dev/requests", Method::Get, [&broker](const Call&) {
        JsonWriter w;
        w.BeginObject().Key("requests").BeginArray();
        for (const QString& line : broker.Faults.Requests())
            w.String(line);
        w.EndArray().Key("entries").BeginArray();
        for (const LoggedRequest& e : broker.Faults.Entries()) {
            w.BeginObject().Key("method").String(e.Method).Key("target").String(e.Target).Key("cookies").BeginArray();
            for (const QString& name : e.Cookies)
                w.String(name);
            w.EndArray().Key("body").String(QString::fromUtf8(e.Body)).Key("moved").BeginArray();
            for (const QString& what : e.Moved)
                w.String(what);
            w.EndArray().EndObject();
        }
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    });
    AddRoute(http, broker, "/dev/requests/clear", Method::Post, [&broker](const Call&) {
        broker.Faults.ClearRequests();
        return Reply::Json("{\"ok\":true}");
    });
    // {"limit": n}: staff lists that may be cut stop after n rows; 0 lifts the limit.
    AddRoute(http, broker, "/dev/row-limit", Method::Post, [&broker](const Call& call) {
        const auto limit = call.Body["limit"].Int64();
        if (!limit || *limit < 0 || *limit > 1'000'000)
            return Reply::Error(400, "INVALID_REQUEST", "limit is a whole number from 0");
        broker.Faults.RowLimit = int(*limit);
        return Reply::Json("{\"ok\":true}");
    });
    // {"ms": n}: a dealer's offer lasts n ms instead of the broker's offer expiry; 0: the broker's again.
    AddRoute(http, broker, "/dev/offer-expiry", Method::Post, [&broker](const Call& call) {
        const auto ms = call.Body["ms"].Int64();
        if (!ms || *ms < 0 || *ms > 86'400'000)
            return Reply::Error(400, "INVALID_REQUEST", "ms is a whole number from 0");
        broker.Faults.OfferMs = int(*ms);
        return Reply::Json("{\"ok\":true}");
    });
    // {"account", "amount"}: the account's period summaries miss a balance movement of that amount (a decimal
    // text; "0" clears it), so they do not reconcile (until /dev/reset).
    AddRoute(http, broker, "/dev/summary-off", Method::Post, [&broker](const Call& call) {
        bool number = false;
        const double amount = call.Body["amount"].String().toDouble(&number);
        if (!broker.Accounts.Find(call.Body["account"].String()) || !number)
            return Reply::Error(400, "INVALID_REQUEST", "account, and amount as a decimal text");
        if (amount == 0)
            broker.Faults.SummaryOff.remove(call.Body["account"].String());
        else
            broker.Faults.SummaryOff.insert(call.Body["account"].String(), amount);
        return Reply::Json("{\"ok\":true}");
    });
    AddRoute(http, broker, "/dev/reset", Method::Post, [&broker](const Call&) {
        broker.Faults.Reset();
        broker.Prices->LetAllGo();
        return Reply::Json("{\"ok\":true}");
    });
    // {"symbol", "mode": "fallback" | "old" | "empty" | "" (off), "ageDays", "count"}: unusable candle answers.
    AddRoute(http, broker, "/dev/candles", Method::Post, [&broker](const Call& call) {
        const SymbolSpec* s = broker.Prices->Find(call.Body["symbol"].String());
        if (!s)
            return Reply::Error(400, "INVALID_SYMBOL", "Unknown symbol");
        const QString mode = call.Body["mode"].String();
        if (mode.isEmpty()) {
            broker.Faults.CandleFaults.remove(s->Name);
            return Reply::Json("{\"ok\":true}");
        }
        if (mode != QLatin1String("fallback") && mode != QLatin1String("old") && mode != QLatin1String("empty"))
            return Reply::Error(400, "INVALID_REQUEST", "mode is \"fallback\", \"old\", \"empty\" or empty");
        Controls::CandleFault fault;
        fault.Mode = mode;
        fault.AgeDays = int(call.Body["ageDays"].Int64().value_or(30));
        fault.Remaining = int(call.Body["count"].Int64().value_or(-1));
        broker.Faults.CandleFaults.insert(s->Name, fault);
        return Reply::Json("{\"ok\":true}");
    });
    // A symbol's category in the symbol list from now on (any text, blank too).
    AddRoute(http, broker, "/dev/symbol-category", Method::Post, [&broker](const Call& call) {
        if (!broker.Prices->SetCategory(call.Body["symbol"].String(), call.Body["category"].String()))
            return Reply::Error(400, "INVALID_SYMBOL", "Unknown symbol");
        return Reply::Json("{\"ok\":true}");
    });
    AddRoute(http, broker, "/dev/ticket/refuse", Method::Post, [&broker](const Call& call) {
        broker.Faults.TicketRefusals = int(call.Body["count"].Int64().value_or(1));
        broker.Faults.TicketRefusalStatus = int(call.Body["status"].Int64().value_or(503));
        return Reply::Json("{\"ok\":true}");
    });
    AddRoute(http, broker, "/dev/streams/drop", Method::Post, [&broker](const Call& call) {
        const int n = broker.Streams->Drop(call.Body["stream"].String(), int(call.Body["code"].Int64().value_or(0)),
                                           call.Body["reason"].String());
        return Reply::Json("{\"dropped\":" + QByteArray::number(n) + "}");
    });
    AddRoute(http, broker, "/dev/streams/stall", Method::Post, [&broker](const Call& call) {
        const QString stream = call.Body["stream"].String();
        if (call.Body["on"].Bool().value_or(true))
            broker.Faults.StalledStreams.insert(stream);
        else
            broker.Faults.StalledStreams.remove(stream);
        return Reply::Json("{\"ok\":true}");
    });
    AddRoute(http, broker, "/dev/streams", Method::Get, [&broker](const Call&) {
        JsonWriter w;
        w.BeginObject();
        for (const char* s : {"prices", "trading", "events"})
            w.Key(s).Int(broker.Streams->Count(QString::fromLatin1(s)));
        w.Key("ticksSent").Int(broker.Streams->TicksSent()).EndObject();
        return Reply::Json(w.Take());
    });
    AddRoute(http, broker, "/dev/market", Method::Post, [&broker](const Call& call) {
        const SymbolSpec* s = broker.Prices->Find(call.Body["symbol"].String());
        if (!s)
            return Reply::Error(400, "INVALID_SYMBOL");
        if (const auto open = call.Body["open"].Bool()) {
            if (*open)
                broker.Faults.ClosedSymbols.remove(s->Name);
            else
                broker.Faults.ClosedSymbols.insert(s->Name);
        }
        if (const auto hold = call.Body["hold"].Bool())
            broker.Prices->Hold(s->Name, *hold);
        const auto bid = DecimalOf(call.Body["bid"]), ask = DecimalOf(call.Body["ask"]);
        if (bid && ask) {
            if (*bid <= 0 || *ask < *bid)
                return Reply::Error(400, "INVALID_PRICE");
            broker.Prices->SetQuote(s->Name, *bid, *ask, TradingBook::NowMs());
            broker.Streams->PublishTick(s->Name);
            broker.Book->OnPrices({s->Name});
            broker.Docs->OnPrices({s->Name}, TradingBook::NowMs());
        }
        return Reply::Json("{\"ok\":true}");
    });
    // {"advanceMs": n}: the server's clock runs n ms further ahead from now on (it never goes back).
    // {"offsetMs": n}: the server's clock runs n ms from the machine's, behind it when negative (it may step back once,
    // as a server whose clock is set right does): for clients whose clock is not the server's.
    AddRoute(http, broker, "/dev/clock", Method::Post, [](const Call& call) {
        constexpr qint64 week = 7LL * 86400000;
        if (call.Body["offsetMs"].IsNumber()) {
            const auto ms = call.Body["offsetMs"].Int64();
            if (!ms || *ms < -week || *ms > week)
                return Reply::Error(400, "INVALID_REQUEST", "offsetMs is -604800000 to 604800000");
            TradingBook::SetClockOffset(*ms);
        } else {
            const auto ms = call.Body["advanceMs"].Int64();
            if (!ms || *ms < 0 || *ms > week)
                return Reply::Error(400, "INVALID_REQUEST", "advanceMs is 0 to 604800000");
            TradingBook::AdvanceClock(*ms);
        }
        return Reply::Json("{\"nowMs\":" + QByteArray::number(TradingBook::NowMs()) + "}");
    });
    AddRoute(http, broker, "/dev/market/steps", Method::Post, [&broker](const Call& call) {
        // Moves the market right now, as many steps as asked, for load tests without the clock.
        const qint64 steps = std::clamp<qint64>(call.Body["steps"].Int64().value_or(1), 1, 100000);
        for (qint64 i = 0; i < steps; ++i)
            broker.Step();
        return Reply::Json("{\"ok\":true}");
    });
    AddRoute(http, broker, "/dev/balance", Method::Post, [&broker](const Call& call) {
        const QString account = call.Body["account"].String();
        const auto amount = DecimalOf(call.Body["amount"]);
        const Account* a = broker.Accounts.Find(account);
        if (!a || !amount)
            return Reply::Error(400, "INVALID_REQUEST", "account and amount are required");
        const QString type = call.Body["type"].String().isEmpty() ? QStringLiteral("DEPOSIT") : call.Body["type"].String();
        // A credit line ("CREDIT_IN", "CREDIT_OUT", "CREDIT") moves the credit, any other the balance; one that is
        // not a finite number would be written as null to every reader.
        const bool credit = type == QLatin1String("CREDIT") || type == QLatin1String("CREDIT_IN") || type == QLatin1String("CREDIT_OUT");
        const double before = credit ? a->Credit : a->Balance;
        if (!std::isfinite(*amount) || !std::isfinite((before + *amount) * 100))
            return Reply::Error(400, "INVALID_AMOUNT", "amount must keep the balance and the credit finite numbers");
        broker.Book->AddTransaction(account, type, *amount, call.Body["note"].String());
        return Reply::Json("{\"ok\":true}");
    });
    AddRoute(http, broker, "/dev/void", Method::Post, [&broker](const Call& call) {
        return broker.Book->Void(call.Body["account"].String(), call.Body["positionId"].String());
    });
    AddRoute(http, broker, "/dev/trading-event", Method::Post, [&broker](const Call& call) {
        // Any event, as the desk would raise it, for the account's trading stream.
        const QString account = call.Body["account"].String();
        if (!call.Body["event"].IsObject() || account.isEmpty())
            return Reply::Error(400, "INVALID_REQUEST", "account and event are required");
        broker.Streams->PublishTrading(account, call.Body["event"].ToJson());
        return Reply::Json("{\"ok\":true}");
    });
    AddRoute(http, broker, "/dev/trading-state", Method::Post, [&broker](const Call& call) {
        // The desk restricts or reopens an account: its answers change and its stream hears "AccountUpdated".
        Account* a = broker.Accounts.Find(call.Body["account"].String());
        if (!a)
            return Reply::Error(400, "INVALID_ACCOUNT");
        const QString state = call.Body["tradingState"].String().trimmed().toLower();
        static const QStringList known{"open", "close_only", "halted"};
        if (!known.contains(state))
            return Reply::Error(400, "INVALID_REQUEST", "tradingState is open, close_only or halted");
        a->TradingState = state;
        JsonWriter w;
        w.BeginObject().Key("type").String("AccountUpdated").Key("account_number").String(a->Number);
        w.Key("trading_state").String(state).EndObject();
        broker.Streams->PublishTrading(a->Number, w.Take());
        return Reply::Json("{\"ok\":true}");
    });
    AddRoute(http, broker, "/dev/staff-session", Method::Post, [&broker](const Call& call) {
        // A session without the sign-in steps, for tests of other staff routes.
        const StaffUser* staff = broker.Accounts.Staff.CheckPassword(call.Body["email"].String(), call.Body["password"].String());
        if (!staff)
            return Reply::Error(401, "INVALID_CREDENTIALS");
        const QString token = broker.Accounts.Staff.NewSession(*staff, QString::fromLatin1(call.Header("User-Agent")),
                                                               call.Request.remoteAddress().toString(), TradingBook::NowMs()).Token;
        return Reply::Json("{\"ok\":true}").With(
            "Set-Cookie", QByteArray(Broker::StaffCookie) + '=' + token.toLatin1() + "; Path=/; Secure; HttpOnly");
    });
    AddRoute(http, broker, "/dev/gateway", Method::Get, [&broker](const Call&) {
        return Reply::Json("{\"port\":" + QByteArray::number(broker.GatewayPort) + "}");
    });
}
