#pragma once

#include "shared/io/Json.h"

#include <QByteArray>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class Broker;

// One answer of a broker route: status, JSON body and extra headers.
struct Reply {
    int Status = 200;
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> Headers;

    static Reply Json(QByteArray body, int status = 200);
    // {"error": code, "message": text}; the error member is what clients word.
    static Reply Error(int status, const QString& code, const QString& message = {});
    Reply& With(const QByteArray& name, const QByteArray& value);
};

// What a handler sees of one request: the parsed body, the path argument, cookies and query.
struct Call {
    const QHttpServerRequest& Request;
    QString Arg;
    ondel::io::JsonElement Body;   // Undefined when the body is empty or not JSON
    QStringList Args = {};         // every path argument, decoded, in order (Arg is the first)

    QByteArray Header(const QByteArray& name) const;
    QByteArray Cookie(const QByteArray& name) const;
    QString Query(const QString& name) const;
    bool HasQuery(const QString& name) const;
    bool FromLoopback() const;
};

using Handler = std::function<Reply(const Call&)>;

// Routes through one glue so every answer passes the fault controls. ownThread: the server runs on a
// thread of its own (the gateway), so handlers run on the broker's thread and the glue logs the request.
void AddRoute(QHttpServer& http, Broker& broker, const QString& path, QHttpServerRequest::Method method,
              Handler handler, bool ownThread = false);

// The glue itself, for routers of their own (the staff routes): faults, the request log, delays and drops.
void Respond(Broker& broker, const Handler& handler, const QHttpServerRequest& request, const QStringList& args,
             QHttpServerResponder& responder);
// The request target as it arrived: the encoded path and query, %2F kept.
QString EncodedTarget(const QHttpServerRequest& request);
// A JSON body with the values of secret members (passwords, codes, tokens, secrets) replaced, at any depth;
// another body is kept as text up to 64 KiB.
QByteArray RedactedBody(const QByteArray& body);

const char* MethodName(QHttpServerRequest::Method method);
QByteArray CookieValue(const QByteArray& cookieHeader, const QByteArray& name);
