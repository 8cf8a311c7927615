/*
 * Lets a client's tests dictate what the server does: reply with a chosen status, body, headers
 * and delay, reflect the request, set or check a cookie, or cut the connection. RegisterTestRoutes
 * hooks the handlers to the server, and what a test wants travels in the query string, read
 * through Param. Nothing is remembered between requests, so calls may come in any order. Each
 * handler answers through the responder it is given, at once or, for a delayed answer, from a
 * timer.
 */
#include "DevServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include "shared/io/JsonWriter.h"

#include <memory>

// Fault and test routes for the client's own tests. They live under "/dev/" only, so they can never be
// mistaken for a trader route.
namespace {

// A missing parameter comes back empty, the same as one given without a value, so callers test for
// empty to apply their defaults. Percent escapes are decoded before the text becomes UTF-8.
QByteArray Param(const QHttpServerRequest& request, const char* name) {
    return QUrlQuery(request.url()).queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded).toUtf8();
}

// /dev/answer?status=&body=&type=&header=Name:Value (repeatable)&delayMs=&size=
void Answer(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    const QUrlQuery query(request.url());
    bool ok = false;
    // The ok flag tells a missing or non-numeric status, which becomes 200, from a number that was
    // really given.
    int status = Param(request, "status").toInt(&ok);
    if (!ok)
        status = 200;
    QByteArray body = Param(request, "body");
    const int size = Param(request, "size").toInt();
    // The frame around the padding takes 10 bytes, 8 before and 2 after, so size=100 gives 90 x's.
    // Sizes 1 to 9 give the bare 10-byte frame. Zero, a negative or non-numeric size, or one above
    // 16 MiB leaves the body parameter in use.
    if (size > 0 && size <= 16 * 1024 * 1024) {
        // A JSON text of exactly that many bytes.
        body = "{\"pad\":\"" + QByteArray(qMax(0, size - 10), 'x') + "\"}";
    }
    QByteArray type = Param(request, "type");
    if (type.isEmpty())
        type = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers;
    for (const QString& header : query.allQueryItemValues(QStringLiteral("header"), QUrl::FullyDecoded)) {
        // Splits at the first colon only, so "X-A:b:c" gives the name X-A and the value "b:c". An
        // entry with no colon, or with nothing before it, is skipped.
        const qsizetype colon = header.indexOf(u':');
        if (colon > 0)
            headers.append({header.left(colon).toUtf8(), header.mid(colon + 1).toUtf8()});
    }
    // Clamped to one minute: 90000 becomes 60000, while a negative or non-numeric delay becomes 0
    // and is answered at once.
    const int delayMs = qBound(0, Param(request, "delayMs").toInt(), 60000);
    // Captures copies, because a delayed answer runs after this function has returned. The headers
    // are kept as a list, so a name given twice is written twice. Content-Length counts the UTF-8
    // bytes of the body, not its characters.
    auto send = [status, body, type, headers](QHttpServerResponder& r) {
        r.writeStatusLine(QHttpServerResponder::StatusCode(status));
        r.writeHeader("Content-Type", type);
        r.writeHeader("Content-Length", QByteArray::number(body.size()));
        for (const auto& [name, value] : headers)
            r.writeHeader(name, value);
        r.writeBody(body);
    };
    if (delayMs == 0) {
        send(responder);
        return;
    }
    // The responder can only be moved, so shared ownership keeps it alive until the timer fires
    // and lets the lambda be copied.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    // The client may hang up during the delay. The QPointer turns null if the socket is destroyed,
    // and the state check covers a socket that still exists but is no longer connected.
    QPointer<QTcpSocket> socket = held->socket();
    QTimer::singleShot(delayMs, [held, send, socket] {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            send(*held);
    });
}

// The request's headers as a JSON object (names lower-cased; repeats joined with ", ").
void EchoHeaders(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    ondel::io::JsonWriter w;
    w.BeginObject();
    const auto m = request.method();
    w.Key("method").String(m == QHttpServerRequest::Method::Get      ? "GET"
                           : m == QHttpServerRequest::Method::Post   ? "POST"
                           : m == QHttpServerRequest::Method::Put    ? "PUT"
                           : m == QHttpServerRequest::Method::Delete ? "DELETE"
                           : m == QHttpServerRequest::Method::Patch  ? "PATCH"
                                                                     : "OTHER");
    QMap<QByteArray, QByteArray> joined;
    // QMap sorts its keys, so this list keeps the order in which names first arrived. "Accept: a",
    // "X-B: 1", "accept: b" come out as accept "a, b", then x-b "1".
    QList<QByteArray> order;
    for (const auto& [name, value] : request.headers()) {
        const QByteArray key = name.toLower();
        if (!joined.contains(key)) {
            order << key;
            joined.insert(key, value);
        } else {
            joined[key] += ", " + value;
        }
    }
    w.Key("headers").BeginObject();
    for (const QByteArray& key : order)
        w.Key(QString::fromLatin1(key)).String(QString::fromUtf8(joined.value(key)));
    w.EndObject();
    w.Key("body").String(QString::fromUtf8(request.body()));
    w.EndObject();
    responder.write(w.Take(), "application/json");
}

}  // namespace

void RegisterTestRoutes(DevServer& server) {
    auto& http = server.Http();
    http.route("/dev/answer", [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        Answer(request, std::move(responder));
    });
    http.route("/dev/echo", [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        EchoHeaders(request, std::move(responder));
    });
    // /dev/cookie/set?name=&value=&path=&maxAge=
    http.route("/dev/cookie/set", [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        // With name=sid, value=7 and maxAge=0 the header reads "sid=7; Path=/; Secure; HttpOnly;
        // Max-Age=0", which tells the client to drop the cookie. Without maxAge it is a session
        // cookie.
        QByteArray cookie = Param(request, "name") + '=' + Param(request, "value") + "; Path=" +
                            (Param(request, "path").isEmpty() ? QByteArray("/") : Param(request, "path")) + "; Secure; HttpOnly";
        if (!Param(request, "maxAge").isEmpty())
            cookie += "; Max-Age=" + Param(request, "maxAge");
        responder.write(QByteArray("{}"), {{"Content-Type", "application/json"}, {"Set-Cookie", cookie}});
    });
    // Answers 200 when the request carries the cookie name=value, 401 otherwise.
    http.route("/dev/cookie/check", [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        // Compared with each whole cookie pair after trimming, so "sid=7" is found in "a=1; sid=7"
        // but not in "sid=70". The case of name and value counts.
        const QByteArray wanted = Param(request, "name") + '=' + Param(request, "value");
        bool found = false;
        for (const auto& [name, value] : request.headers())
            if (name.compare("cookie", Qt::CaseInsensitive) == 0)
                for (const QByteArray& part : value.split(';'))
                    found = found || part.trimmed() == wanted;
        responder.write(found ? QByteArray("{}") : QByteArray("{\"error\":\"NOT_AUTHENTICATED\"}"), "application/json",
                        found ? QHttpServerResponder::StatusCode::Ok : QHttpServerResponder::StatusCode::Unauthorized);
    });
    // Closes the connection without an answer.
    http.route("/dev/drop", [](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        // abort() closes at once and discards unsent data, so the client sees the connection end
        // before any status line.
        if (QTcpSocket* socket = responder.socket())
            socket->abort();
    });
}
