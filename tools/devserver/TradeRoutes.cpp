/*
 * Maps the trading HTTP API onto calls on the broker's TradingBook and Documents. Each route's
 * operation is wrapped in Signed or Bearer, which first works out the account and answers 401 if
 * there is none. The operation then gets that account together with the call, so it acts for the
 * caller's own account and not for one named in the request. The /api/trade routes go by session
 * and the /v1 routes by bearer credential, and both reach the same book.
 */
#include "Broker.h"

#include <QCryptographicHash>

using Method = QHttpServerRequest::Method;

namespace {

// Names the client instance that sent the call. The operations that place, change, fill, cancel or
// close orders and positions are given it; the reads are not. Latin-1 maps each byte to one
// character, so the conversion cannot fail.
QString Origin(const Call& call) { return QString::fromLatin1(call.Header("x-client-instance")); }

// Runs a book operation for the signed-in account, or refuses without a session.
template <typename F>
Handler Signed(Broker& broker, F op) {
    // The handler keeps a reference to the broker but its own copy of op, so the broker must
    // outlive the routes. The account is looked up on each call, not at registration, and op never
    // runs with an empty one.
    return [&broker, op](const Call& call) {
        const QString account = broker.SessionAccount(call);
        if (account.isEmpty())
            return Reply::Error(401, "UNAUTHORIZED", "Not signed in");
        return op(account, call);
    };
}

// Same guard as Signed, with the account taken from the bearer credential instead of the session.
// Operations have the same signature under both, so one book method can serve either kind of
// route.
template <typename F>
Handler Bearer(Broker& broker, F op) {
    return [&broker, op](const Call& call) {
        const QString account = broker.BearerAccount(call);
        if (account.isEmpty())
            return Reply::Error(401, "UNAUTHORIZED", "Bearer credential required");
        return op(account, call);
    };
}

}  // namespace

// broker.Book and broker.Docs must be set before this runs, as both are dereferenced here. The
// handlers keep references to those very objects, so replacing either one afterwards would leave
// the routes pointing at the old object.
void RegisterTradeRoutes(QHttpServer& http, Broker& broker) {
    TradingBook& book = *broker.Book;
    AddRoute(http, broker, "/api/trade/orders", Method::Post, Signed(broker, [&book](const QString& a, const Call& c) {
                 return book.PlaceOrder(a, c.Body, Origin(c));
             }));
    AddRoute(http, broker, "/api/trade/orders", Method::Get, Signed(broker, [&book](const QString& a, const Call& c) {
                 // Only the exact text "all" passes true; a missing status or another spelling
                 // such as "ALL" passes false.
                 return book.ListOrders(a, c.Query("status") == QLatin1String("all"));
             }));
    // The path segment matched by <arg> reaches the operation as c.Arg, here the order to change.
    // PATCH and DELETE share this path and are told apart by method.
    AddRoute(http, broker, "/api/trade/orders/<arg>", Method::Patch, Signed(broker, [&book](const QString& a, const Call& c) {
                 return book.ModifyOrder(a, c.Arg, c.Body, Origin(c));
             }));
    AddRoute(http, broker, "/api/trade/orders/<arg>", Method::Delete, Signed(broker, [&book](const QString& a, const Call& c) {
                 return book.CancelOrder(a, c.Arg, Origin(c));
             }));
    AddRoute(http, broker, "/api/trade/orders/<arg>/fill", Method::Post, Signed(broker, [&book](const QString& a, const Call& c) {
                 return book.FillOrder(a, c.Arg, c.Body, Origin(c));
             }));
    AddRoute(http, broker, "/api/trade/orders/<arg>/requote-response", Method::Post,
             Signed(broker, [&book](const QString& a, const Call& c) {
                 // The type is checked first so that a missing accept, or the string "true", gets
                 // a 400 instead of counting as a refusal. Past this check, value_or only unwraps
                 // the value.
                 if (!c.Body["accept"].IsBool())
                     return Reply::Error(400, "INVALID_REQUEST", "accept is true or false");
                 return book.RequoteResponse(a, c.Arg, c.Body["accept"].Bool().value_or(false));
             }));
    AddRoute(http, broker, "/api/trade/positions", Method::Get, Signed(broker, [&book](const QString& a, const Call&) {
                 return book.ListPositions(a);
             }));
    AddRoute(http, broker, "/api/trade/positions/close-by", Method::Post, Signed(broker, [&book](const QString& a, const Call& c) {
                 return book.CloseBy(a, c.Body, Origin(c));
             }));
    AddRoute(http, broker, "/api/trade/positions/close-bulk", Method::Post, Signed(broker, [&book](const QString& a, const Call& c) {
                 // The final false marks a call from the session API; the /v1 route to the same
                 // method passes true. ClosePosition is called with the same pair of values.
                 return book.CloseBulk(a, c.Body, Origin(c), false);
             }));
    AddRoute(http, broker, "/api/trade/positions/modify-bulk", Method::Post, Signed(broker, [&book](const QString& a, const Call& c) {
                 return book.ModifyBulk(a, c.Body, Origin(c));
             }));
    AddRoute(http, broker, "/api/trade/summary/periods", Method::Get, Signed(broker, [&book](const QString& a, const Call&) {
                 return book.Periods(a);
             }));
    // The broker is captured as well because SummaryOff is read on each request, so a change made
    // after registration takes effect. An account without an entry gets the default value.
    AddRoute(http, broker, "/api/trade/summary", Method::Get, Signed(broker, [&book, &broker](const QString& a, const Call& c) {
                 return book.PeriodSummaryOf(a, c, broker.Faults.SummaryOff.value(a));
             }));
    AddRoute(http, broker, "/api/trade/audit", Method::Get, Signed(broker, [&book](const QString& a, const Call&) {
                 return book.Audit(a);
             }));
    Documents& docs = *broker.Docs;
    AddRoute(http, broker, "/api/trade/alerts", Method::Get, Signed(broker, [&docs](const QString& a, const Call& c) {
                 // Follows the same rule as the order list: only status=all passes true.
                 return docs.ListAlerts(a, c.Query("status") == QLatin1String("all"));
             }));
    AddRoute(http, broker, "/api/trade/alerts", Method::Post, Signed(broker, [&docs](const QString& a, const Call& c) {
                 return docs.CreateAlert(a, c.Body);
             }));
    AddRoute(http, broker, "/api/trade/alerts/<arg>", Method::Delete, Signed(broker, [&docs](const QString& a, const Call& c) {
                 return docs.DeleteAlert(a, c.Arg);
             }));
    AddRoute(http, broker, "/api/trade/chart-settings", Method::Get, Signed(broker, [&docs](const QString& a, const Call&) {
                 return docs.ChartSettings(a);
             }));
    AddRoute(http, broker, "/api/trade/chart-settings", Method::Put, Signed(broker, [&docs](const QString& a, const Call& c) {
                 return docs.PutChartSettings(a, c.Body);
             }));
    AddRoute(http, broker, "/api/trade/drawings", Method::Get, Signed(broker, [&docs](const QString& a, const Call& c) {
                 return docs.Drawings(a, c.Query("symbol"));
             }));
    AddRoute(http, broker, "/api/trade/drawings", Method::Put, Signed(broker, [&docs](const QString& a, const Call& c) {
                 // The time is read when the request is handled and passed in along with the body.
                 return docs.PutDrawings(a, c.Body, TradingBook::NowMs());
             }));
    AddRoute(http, broker, "/api/trade/avatar", Method::Get, Signed(broker, [](const QString&, const Call&) {
                 // A fixed answer that there is no avatar. It still goes through Signed, so a
                 // caller without a session gets 401.
                 return Reply::Json("{\"avatarUrl\":null}");
             }));
    // The code is "DEV" plus the first 8 of the hash's 64 hex digits, 11 characters in all. It
    // depends on the account alone, so it stays the same across requests and restarts with nothing
    // stored.
    AddRoute(http, broker, "/api/trade/referral", Method::Get, Signed(broker, [](const QString& a, const Call&) {
                 // Opaque, as a broker's codes are: the link is posted in public, the account number never is.
                 const QByteArray code =
                     "DEV" + QCryptographicHash::hash(a.toUtf8(), QCryptographicHash::Sha256).toHex().left(8).toUpper();
                 // The code holds only capital letters and digits, so it goes into both the JSON
                 // text and the link without escaping.
                 return Reply::Json("{\"code\":\"" + code + "\",\"link\":\"https://ondel.localhost/r/" + code + "\",\"qr\":\"\"}");
             }));
    // Shares its shape with positions/close-by and the bulk paths, but those take POST and this
    // takes PATCH, so "close-by" is not taken for a position here.
    AddRoute(http, broker, "/api/trade/positions/<arg>", Method::Patch, Signed(broker, [&book](const QString& a, const Call& c) {
                 return book.ModifyPosition(a, c.Arg, c.Body, Origin(c));
             }));
    AddRoute(http, broker, "/api/trade/positions/<arg>/close", Method::Post, Signed(broker, [&book](const QString& a, const Call& c) {
                 return book.ClosePosition(a, c.Arg, c.Body, Origin(c), false);
             }));
    AddRoute(http, broker, "/api/trade/history", Method::Get, Signed(broker, [&book](const QString& a, const Call& c) {
                 return book.History(a, c);
             }));
    AddRoute(http, broker, "/api/trade/transactions", Method::Get, Signed(broker, [&book](const QString& a, const Call&) {
                 return book.Transactions(a);
             }));
}

// The bearer side of the same book: orders opened or positions closed here belong to the account
// the credential resolves to. These routes also pass true as a last argument to AddRoute, which
// the /api/trade routes leave out. As there, broker.Book must be set first.
void RegisterGatewayRoutes(QHttpServer& http, Broker& broker) {
    TradingBook& book = *broker.Book;
    AddRoute(http, broker, "/v1/orders/market", Method::Post, Bearer(broker, [&book](const QString& a, const Call& c) {
                 return book.GatewayOpen(a, c.Body, Origin(c));
             }), true);
    AddRoute(http, broker, "/v1/positions/close-bulk", Method::Post, Bearer(broker, [&book](const QString& a, const Call& c) {
                 return book.CloseBulk(a, c.Body, Origin(c), true);
             }), true);
    // Has one segment more than /v1/positions/close-bulk, so the two paths cannot match the same
    // request.
    AddRoute(http, broker, "/v1/positions/<arg>/close", Method::Post, Bearer(broker, [&book](const QString& a, const Call& c) {
                 return book.ClosePosition(a, c.Arg, c.Body, Origin(c), true);
             }), true);
}
