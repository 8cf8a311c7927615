#include "BrokerHttp.h"

#include "Broker.h"
#include "DevServer.h"

#include "shared/io/JsonWriter.h"

#include <QDateTime>
#include <QHttpServerResponse>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <cstdio>

Reply Reply::Json(QByteArray body, int status) {
    Reply r;
    r.Status = status;
    r.Body = std::move(body);
    return r;
}

Reply Reply::Error(int status, const QString& code, const QString& message) {
    ondel::io::JsonWriter w;
    w.BeginObject().Key("error").String(code);
    if (!message.isEmpty())
        w.Key("message").String(message);
    w.EndObject();
    return Json(w.Take(), status);
}

Reply& Reply::With(const QByteArray& name, const QByteArray& value) {
    Headers.append({name, value});
    return *this;
}

QByteArray CookieValue(const QByteArray& cookieHeader, const QByteArray& name) {
    for (const QByteArray& part : cookieHeader.split(';')) {
        const QByteArray item = part.trimmed();
        const qsizetype eq = item.indexOf('=');
        if (eq > 0 && item.left(eq) == name)
            return item.mid(eq + 1);
    }
    return {};
}

QByteArray Call::Header(const QByteArray& name) const { return Request.value(name); }

QByteArray Call::Cookie(const QByteArray& name) const {
    // Several Cookie headers may arrive; each is searched.
    for (const auto& [key, value] : Request.headers())
        if (key.compare("cookie", Qt::CaseInsensitive) == 0)
            if (const QByteArray v = CookieValue(value, name); !v.isEmpty())
                return v;
    return {};
}

QString Call::Query(const QString& name) const { return Request.query().queryItemValue(name, QUrl::FullyDecoded); }

bool Call::HasQuery(const QString& name) const { return Request.query().hasQueryItem(name); }

bool Call::FromLoopback() const { return Request.remoteAddress().isLoopback(); }

const char* MethodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
    }
}

namespace {

QHttpServerResponse ToResponse(const Reply& reply) {
    QHttpServerResponse response("application/json", reply.Body, QHttpServerResponse::StatusCode(reply.Status));
    for (const auto& [name, value] : reply.Headers)
        response.addHeader(name, value);
    return response;
}

void Log(const QHttpServerRequest& request, int status) {
    std::fprintf(stderr, "%s %s %s %d\n", qPrintable(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)),
                 MethodName(request.method()), qPrintable(DevServer::LoggablePath(request.url().path())), status);
}

// What the glue does with one request: the reply, a delay before it, or a connection closed unanswered.
struct Outcome {
    Reply Answer;
    int DelayMs = 0;
    bool Drop = false;
};

Outcome Run(Broker& broker, const Handler& handler, const QHttpServerRequest& request, const QString& arg) {
    const QString path = request.url().path();
    ondel::io::JsonElement body;
    if (!request.body().trimmed().isEmpty())
        body = ondel::io::ParseJson(request.body());
    Call call{request, arg, body};
    if (path.startsWith(QLatin1String("/dev/"))) {
        // Fault controls answer on loopback only and are never faulted themselves.
        if (!call.FromLoopback())
            return {Reply::Error(403, "FORBIDDEN")};
        return {handler(call)};
    }
    broker.Faults.LogRequest(QString::fromLatin1(MethodName(request.method())) + QLatin1Char(' ') + path);
    const auto fault = broker.Faults.Take(QString::fromLatin1(MethodName(request.method())), path);
    if (fault && fault->Drop == QLatin1String("before"))
        return {Reply::Error(499, "DROPPED"), 0, true};
    const int delayMs = fault ? fault->DelayMs : 0;
    if (fault && fault->Status > 0) {
        Reply r = fault->Error.isEmpty() ? Reply::Json("{}", fault->Status) : Reply::Error(fault->Status, fault->Error);
        if (!fault->RetryAfter.isEmpty())
            r.With("Retry-After", fault->RetryAfter);
        return {r, delayMs};
    }
    // A delayed answer is handled at once: the order fills, only the answer is late (or lost).
    return {handler(call), delayMs, fault && fault->Drop == QLatin1String("after")};
}

void Finish(const Outcome& out, QHttpServerResponder& responder) {
    if (out.Drop) {
        if (QTcpSocket* socket = responder.socket())
            socket->abort();
        return;
    }
    ToResponse(out.Answer).write(std::move(responder));
}

}  // namespace

void AddRoute(QHttpServer& http, Broker& broker, const QString& path, QHttpServerRequest::Method method, Handler handler,
              bool ownThread) {
    auto respond = [&broker, ownThread](const Handler& h, const QHttpServerRequest& request, const QString& arg,
                                        QHttpServerResponder& responder) {
        Outcome out;
        if (ownThread) {
            // The book lives on the main thread; this server's thread waits for its answer.
            QMetaObject::invokeMethod(&broker, [&] { out = Run(broker, h, request, arg); }, Qt::BlockingQueuedConnection);
            if (out.DelayMs > 0)
                QThread::msleep(ulong(out.DelayMs));   // only this server's thread waits
        } else {
            out = Run(broker, h, request, arg);
        }
        Log(request, out.Drop ? 0 : out.Answer.Status);
        if (ownThread || out.DelayMs <= 0) {
            Finish(out, responder);
            return;
        }
        // A late answer holds only its own request: the other requests are served meanwhile. A client that
        // gives up closes the socket, and the answer is then never written.
        auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
        QPointer<QTcpSocket> socket = held->socket();
        QTimer::singleShot(out.DelayMs, &broker, [held, socket, out] {
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                Finish(out, *held);
        });
    };
    if (path.contains(QLatin1String("<arg>"))) {
        http.route(path, method, [respond, handler](const QString& arg, const QHttpServerRequest& request,
                                                    QHttpServerResponder&& responder) {
            respond(handler, request, arg, responder);
        });
    } else {
        http.route(path, method, [respond, handler](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            respond(handler, request, QString(), responder);
        });
    }
}
