#include "BrokerHttp.h"

#include "Broker.h"
#include "DevServer.h"
#include "MoneyState.h"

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
    // A reply may name its own content type, or none at all with an empty one.
    QByteArray type = "application/json";
    for (const auto& [name, value] : reply.Headers)
        if (name.compare("content-type", Qt::CaseInsensitive) == 0)
            type = value;
    QHttpServerResponse response(type, reply.Body, QHttpServerResponse::StatusCode(reply.Status));
    for (const auto& [name, value] : reply.Headers)
        if (name.compare("content-type", Qt::CaseInsensitive) != 0)
            response.addHeader(name, value);
    if (type.isEmpty())
        response.clearHeader("Content-Type");   // Qt would guess one from the body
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

bool SecretMember(QStringView name) {
    static const QStringList exact{QStringLiteral("code"), QStringLiteral("backupCode"), QStringLiteral("backupCodes"),
                                   QStringLiteral("pendingToken"), QStringLiteral("token"), QStringLiteral("twoFactorCode")};
    // "password", "currentPassword", "newPassword", …; not "passwordMaxAgeDays", which is a setting.
    return exact.contains(name.toString()) || name.endsWith(QLatin1String("password"), Qt::CaseInsensitive)
        || name.contains(QLatin1String("secret"), Qt::CaseInsensitive);
}

void WriteRedacted(ondel::io::JsonWriter& w, const ondel::io::JsonElement& value) {
    if (value.IsObject()) {
        w.BeginObject();
        for (const auto& [name, member] : value.Members()) {
            w.Key(name);
            if (SecretMember(name))
                w.String(QStringLiteral("[redacted]"));
            else
                WriteRedacted(w, member);
        }
        w.EndObject();
    } else if (value.IsArray()) {
        w.BeginArray();
        for (const ondel::io::JsonElement& item : value.Items())
            WriteRedacted(w, item);
        w.EndArray();
    } else {
        w.Element(value);
    }
}

// The entry's number in the request log.
quint64 LogArrival(Broker& broker, const QHttpServerRequest& request) {
    const QString method = QString::fromLatin1(MethodName(request.method()));
    broker.Faults.LogRequest(method + QLatin1Char(' ') + request.url().path());
    LoggedRequest entry{method, EncodedTarget(request), {}, RedactedBody(request.body())};
    for (const auto& [key, value] : request.headers())
        if (key.compare("cookie", Qt::CaseInsensitive) == 0)
            for (const QByteArray& part : value.split(';'))
                if (const QByteArray item = part.trimmed(); item.indexOf('=') > 0)
                    entry.Cookies.append(QString::fromLatin1(item.left(item.indexOf('='))));
    return broker.Faults.LogEntry(std::move(entry));
}

// A request's route: its path with the ids its route took as arguments written "*".
QString RouteOf(const QString& path, const QStringList& args) {
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString& s : segments)
        if (!s.isEmpty() && (args.contains(s) || args.contains(QUrl::fromPercentEncoding(s.toUtf8()))))
            s = QStringLiteral("*");
    return segments.join(QLatin1Char('/'));
}

Outcome Run(Broker& broker, const Handler& handler, const QHttpServerRequest& request, const QStringList& args) {
    const QString path = request.url().path();
    ondel::io::JsonElement body;
    if (!request.body().trimmed().isEmpty())
        body = ondel::io::ParseJson(request.body());
    Call call{request, args.value(0), body, args};
    if (path.startsWith(QLatin1String("/dev/"))) {
        // Fault controls answer on loopback only and are never faulted themselves.
        if (!call.FromLoopback())
            return {Reply::Error(403, "FORBIDDEN")};
        return {handler(call)};
    }
    const quint64 logged = LogArrival(broker, request);
    const QString method = QString::fromLatin1(MethodName(request.method()));
    // Every run of the handler, whatever answer goes out in its place, logs what it moved. Reads move nothing.
    const auto act = [&]() -> Reply {
        if (method == QLatin1String("GET"))
            return handler(call);
        const MoneyState before = MoneyState::Of(broker);
        Reply r = handler(call);
        broker.Faults.LogMoved(logged, MoneyState::Of(broker).MovedSince(before));
        return r;
    };
    const auto fault = broker.Faults.Take(method, path, request.url().query(QUrl::FullyEncoded));
    if (fault && fault->Drop == QLatin1String("before"))
        return {Reply::Error(499, "DROPPED"), 0, true};
    const int delayMs = fault ? fault->DelayMs : 0;
    const QString route = method + QLatin1Char(' ') + RouteOf(path, args);
    if (fault && fault->Previous) {
        const SentAnswer last = broker.Faults.LastAnswers.value(route, SentAnswer{200, "{}"});
        return {Reply::Json(last.Body, last.Status), delayMs};
    }
    // What a proxy or a cut connection hands the client in place of the server's answer.
    if (fault && fault->Body) {
        if (fault->Acted)
            (void)act();
        Reply r;
        r.Status = fault->Status > 0 ? fault->Status : 200;
        r.Body = *fault->Body;
        if (!fault->BodyType.isEmpty())
            r.With("Content-Type", fault->BodyType);
        return {r, delayMs};
    }
    if (fault && fault->Truncate >= 0) {
        Reply r = act();
        r.Body.truncate(fault->Truncate);
        return {r, delayMs};
    }
    if (fault && fault->Status > 0) {
        if (fault->Acted)
            (void)act();
        Reply r = fault->Error.isEmpty() ? Reply::Json("{}", fault->Status) : Reply::Error(fault->Status, fault->Error);
        if (!fault->RetryAfter.isEmpty())
            r.With("Retry-After", fault->RetryAfter);
        // A server that cuts its lists names its cut on failures too.
        if (broker.Faults.RowLimit > 0)
            r.With("x-row-limit", QByteArray::number(broker.Faults.RowLimit));
        return {r, delayMs};
    }
    // A delayed answer is handled at once: the order fills, only the answer is late (or lost).
    Reply r = act();
    if (r.Status >= 200 && r.Status <= 299 && method != QLatin1String("GET"))
        broker.Faults.LastAnswers.insert(route, SentAnswer{r.Status, r.Body});
    return {r, delayMs, fault && fault->Drop == QLatin1String("after")};
}

// Bodies above this go out a piece at a time.
constexpr qsizetype PacedBodyFrom = 1024 * 1024;
constexpr qsizetype PacedPiece = 256 * 1024;

// A large body leaves a piece each time the socket has written some: its head goes out first, and a client that
// stops reading (a download limit) ends the rest with the connection. Written whole, the TLS layer would encrypt
// all of it before a byte left.
void WritePaced(const Reply& reply, QHttpServerResponder& responder) {
    QTcpSocket* socket = responder.socket();
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.Status));
    QByteArray type = "application/json";
    for (const auto& [name, value] : reply.Headers)
        if (name.compare("content-type", Qt::CaseInsensitive) == 0)
            type = value;
    if (!type.isEmpty())
        responder.writeHeader("Content-Type", type);
    for (const auto& [name, value] : reply.Headers)
        if (name.compare("content-type", Qt::CaseInsensitive) != 0)
            responder.writeHeader(name, value);
    responder.writeHeader("Content-Length", QByteArray::number(reply.Body.size()));
    responder.writeBody(QByteArray());
    struct Pacer {
        QByteArray Body;
        qsizetype Sent = 0;
        QMetaObject::Connection Drained, Closed;
        void End() {
            QObject::disconnect(Drained);
            QObject::disconnect(Closed);
            Body = QByteArray();
        }
    };
    auto pacer = std::make_shared<Pacer>(Pacer{reply.Body});
    auto next = [socket, pacer] {
        if (pacer->Sent >= pacer->Body.size()) {
            pacer->End();
            return;
        }
        const qsizetype n = std::min(PacedPiece, pacer->Body.size() - pacer->Sent);
        socket->write(pacer->Body.constData() + pacer->Sent, n);
        pacer->Sent += n;
    };
    pacer->Drained = QObject::connect(socket, &QIODevice::bytesWritten, socket, next);
    pacer->Closed = QObject::connect(socket, &QAbstractSocket::disconnected, socket, [pacer] { pacer->End(); });
    next();
}

void Finish(const Outcome& out, QHttpServerResponder& responder) {
    if (out.Drop) {
        if (QTcpSocket* socket = responder.socket())
            socket->abort();
        return;
    }
    if (out.Answer.Body.size() > PacedBodyFrom && responder.socket()) {
        WritePaced(out.Answer, responder);
        return;
    }
    ToResponse(out.Answer).write(std::move(responder));
}

}  // namespace

QString EncodedTarget(const QHttpServerRequest& request) {
    const QUrl& url = request.url();
    QString target = url.path(QUrl::FullyEncoded);
    if (url.hasQuery())
        target += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    return target;
}

QByteArray RedactedBody(const QByteArray& body) {
    if (body.trimmed().isEmpty())
        return {};
    const auto doc = ondel::io::JsonDocument::Parse(body);
    if (!doc.IsValid())
        return body.left(64 * 1024);
    ondel::io::JsonWriter w;
    WriteRedacted(w, doc.Root());
    return w.Take();
}

namespace {

void RespondOn(Broker& broker, const Handler& h, const QHttpServerRequest& request, const QStringList& args,
               QHttpServerResponder& responder, bool ownThread) {
    {
        Outcome out;
        if (ownThread) {
            // The book lives on the main thread; this server's thread waits for its answer.
            QMetaObject::invokeMethod(&broker, [&] { out = Run(broker, h, request, args); }, Qt::BlockingQueuedConnection);
            if (out.DelayMs > 0)
                QThread::msleep(ulong(out.DelayMs));   // only this server's thread waits
        } else {
            out = Run(broker, h, request, args);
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
    }
}

}  // namespace

void Respond(Broker& broker, const Handler& handler, const QHttpServerRequest& request, const QStringList& args,
             QHttpServerResponder& responder) {
    RespondOn(broker, handler, request, args, responder, false);
}

void AddRoute(QHttpServer& http, Broker& broker, const QString& path, QHttpServerRequest::Method method, Handler handler,
              bool ownThread) {
    auto respond = [&broker, ownThread](const Handler& h, const QHttpServerRequest& request, const QString& arg,
                                        QHttpServerResponder& responder) {
        RespondOn(broker, h, request, arg.isNull() ? QStringList() : QStringList{arg}, responder, ownThread);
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
