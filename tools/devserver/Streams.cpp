#include "Streams.h"

#include "Broker.h"
#include "DevServer.h"

#include "shared/io/JsonWriter.h"

#include <QHttpServer>
#include <QHttpServerResponder>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QWebSocket>

#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using ondel::io::JsonWriter;

StreamHub::StreamHub(Broker& broker, int keepaliveMs) : _broker(broker) {
    // The staff stream proves it is alive with keepalive messages the client's watchdog relies on.
    connect(&_keepalive, &QTimer::timeout, this, [this] {
        for (const Client& c : _clients)
            if (c.Stream == QLatin1String("events"))
                Send(c, "{\"type\":\"keepalive\"}");
    });
    if (keepaliveMs > 0)
        _keepalive.start(keepaliveMs);
    // A stream's snapshot and queue are many small buffers. Once they are freed glibc keeps the pages (the heap's
    // top stays pinned by what lives on), so a burst of streams would hold its peak for good; after closings
    // settle, the freed pages go back.
    _trim.setSingleShot(true);
    _trim.setInterval(500);
    connect(&_trim, &QTimer::timeout, this, [] {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
}

StreamHub::~StreamHub() {
    for (const Client& c : _clients) {
        c.Socket->disconnect(this);
        c.Socket->abort();
        delete c.Socket;
    }
}

void StreamHub::Attach(QHttpServer& http, const ConnectionLimits& limits) {
    _limits = limits;
    // An upgrade is taken over only when a route matches its path and writes nothing.
    for (const char* path : {"/v1/prices/stream", "/v1/trading/stream", "/v1/events/stream"})
        http.route(QString::fromLatin1(path), [](const QHttpServerRequest&, QHttpServerResponder&&) {});
    connect(&http, &QAbstractHttpServer::newWebSocketConnection, this, [this, &http] {
        while (http.hasPendingWebSocketConnections())
            Accept(http.nextPendingWebSocketConnection());
    });
}

void StreamHub::Accept(std::unique_ptr<QWebSocket> owned) {
    QWebSocket* socket = owned.release();
    const QUrl url = socket->requestUrl();
    const QString path = url.path();
    const QString stream = path == QLatin1String("/v1/prices/stream")    ? QStringLiteral("prices")
                           : path == QLatin1String("/v1/trading/stream") ? QStringLiteral("trading")
                           : path == QLatin1String("/v1/events/stream")  ? QStringLiteral("events")
                                                                         : QString();
    QString account;
    QString refusal;
    const QByteArray staffToken = CookieValue(socket->request().rawHeader("Cookie"), Broker::StaffCookie);
    const bool staffSession = !staffToken.isEmpty() && _broker.Accounts.Staff.Session(QString::fromLatin1(staffToken));
    if (stream.isEmpty()) {
        refusal = QStringLiteral("unknown stream");
    } else if (stream == QLatin1String("events") || (stream == QLatin1String("prices") && staffSession)) {
        // The staff stream takes only a staff session; the price stream takes one instead of a ticket.
        if (!staffSession)
            refusal = QStringLiteral("staff session required");
    } else {
        const QString ticket = QUrlQuery(url).queryItemValue(QStringLiteral("ticket"), QUrl::FullyDecoded);
        account = _broker.Accounts.RedeemTicket(ticket, TradingBook::NowMs());
        if (account.isEmpty())
            refusal = QStringLiteral("invalid or used ticket");
    }
    std::fprintf(stderr, "%s WS %s %s\n", qPrintable(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)),
                 qPrintable(DevServer::LoggablePath(path)), refusal.isEmpty() ? "open" : qPrintable(refusal));
    if (!refusal.isEmpty()) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, refusal);
        socket->deleteLater();
        return;
    }
    // A client message over the limit is refused on its header (close 1009), before it is read in.
    socket->setMaxAllowedIncomingMessageSize(quint64(_limits.MaxStreamMessage));
    socket->setMaxAllowedIncomingFrameSize(quint64(_limits.MaxStreamMessage));
    ConnectionGuard* guard = ConnectionGuard::Find(socket->peerAddress(), socket->peerPort(), socket->localPort());
    if (guard)
        guard->WatchStream();
    _clients.append({socket, stream, account, guard});
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket, stream](const QString& text) { OnMessage(socket, stream, text); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket, stream](const QByteArray& data) { OnMessage(socket, stream, QString::fromUtf8(data)); });
    // The connection goes with its stream: nothing of a client is kept once it is gone.
    QPointer<QObject> connection = guard ? guard->parent() : nullptr;
    connect(socket, &QWebSocket::disconnected, this, [this, socket, connection] {
        _clients.removeIf([socket](const Client& c) { return c.Socket == socket; });
        _dropping.remove(socket);
        socket->deleteLater();
        if (connection)
            connection->deleteLater();
        _trim.start();
    });
    if (stream == QLatin1String("prices"))
        for (const SymbolSpec& s : _broker.Prices->Symbols())
            Send(_clients.last(), TickJson(s.Name));
}

void StreamHub::OnMessage(QWebSocket* socket, const QString& stream, const QString& text) {
    if (_broker.Faults.StalledStreams.contains(stream))
        return;
    const auto root = ondel::io::ParseJson(text.toUtf8());
    if (root["type"].String() != QLatin1String("ping"))
        return;
    JsonWriter w;
    w.BeginObject().Key("type").String("pong").Key("t");
    root["t"].IsNumber() ? w.RawNumber(root["t"].RawNumber()) : w.Int(0);
    w.EndObject();
    socket->sendTextMessage(QString::fromUtf8(w.Take()));
}

void StreamHub::Send(const Client& c, const QByteArray& json) {
    if (json.isEmpty() || _broker.Faults.StalledStreams.contains(c.Stream) || _dropping.contains(c.Socket))
        return;
    // A client that stops reading is cut off once its queue is full, instead of growing this server.
    if (c.Guard && c.Guard->Backlog() + json.size() > _limits.MaxStreamBacklog)
        return DropSlowReader(c);
    c.Socket->sendTextMessage(QString::fromUtf8(json));
    // Encrypted a piece at a time: the TLS layer's output buffer keeps the size of the largest run it was handed,
    // so a whole snapshot encrypted at once would stay with the connection for its life.
    if (c.Socket->bytesToWrite() > 16 * 1024)
        c.Socket->flush();
}

void StreamHub::DropSlowReader(const Client& c) {
    std::fprintf(stderr, "%s WS %s dropped: not reading (%lld bytes waiting)\n",
                 qPrintable(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)), qPrintable(c.Stream),
                 static_cast<long long>(c.Guard ? c.Guard->Backlog() : 0));
    _dropping.insert(c.Socket);
    // Later: the caller may be walking the client list.
    QMetaObject::invokeMethod(c.Socket, [socket = c.Socket] { socket->abort(); }, Qt::QueuedConnection);
}

QByteArray StreamHub::TickJson(const QString& symbol) const {
    const Quote q = _broker.Prices->QuoteOf(symbol);
    JsonWriter w;
    w.BeginObject().Key("symbol").String(symbol).Key("bid").Double(q.Bid).Key("ask").Double(q.Ask);
    w.Key("tick_ms").Int(q.TickMs).Key("bars").BeginArray();
    for (const char* tf : {"M1", "H1"}) {
        const Bar b = _broker.Prices->LiveBar(symbol, QString::fromLatin1(tf));
        w.BeginObject().Key("tf").String(tf).Key("t").Int(b.StartMs).Key("o").Double(b.Open).Key("h").Double(b.High);
        w.Key("l").Double(b.Low).Key("v").Int(b.Ticks).EndObject();
    }
    w.EndArray().EndObject();
    return w.Take();
}

void StreamHub::PublishTick(const QString& symbol) {
    const QByteArray json = TickJson(symbol);
    for (const Client& c : _clients)
        if (c.Stream == QLatin1String("prices") && !_broker.Faults.StalledStreams.contains(c.Stream)) {
            Send(c, json);
            ++_ticksSent;
        }
}

void StreamHub::PublishTrading(const QString& account, const QByteArray& json) {
    for (const Client& c : _clients) {
        if (c.Stream == QLatin1String("trading") && c.Account == account) {
            Send(c, json);
        } else if (c.Stream == QLatin1String("events")) {
            // Staff see every account's events, marked with the account they belong to: its number, and
            // the id the staff routes know it by (the same here).
            auto root = ondel::io::ParseJson(json);
            JsonWriter w;
            w.BeginObject();
            for (const auto& [name, value] : root.Members())
                w.Key(name).Element(value);
            w.Key("account").String(account);
            if (!root["accountId"].IsString())
                w.Key("accountId").String(account);
            w.EndObject();
            Send(c, w.Take());
        }
    }
}

int StreamHub::Drop(const QString& stream, int code, const QString& reason) {
    int dropped = 0;
    const QList<Client> clients = _clients;
    for (const Client& c : clients) {
        if (stream != QLatin1String("all") && c.Stream != stream)
            continue;
        ++dropped;
        if (code > 0)
            c.Socket->close(QWebSocketProtocol::CloseCode(code), reason);
        else
            c.Socket->abort();
    }
    return dropped;
}

int StreamHub::Count(const QString& stream) const {
    int n = 0;
    for (const Client& c : _clients)
        n += stream == QLatin1String("all") || c.Stream == stream;
    return n;
}

void StreamHub::PublishStaff(const QByteArray& json) {
    for (const Client& c : _clients)
        if (c.Stream == QLatin1String("events"))
            Send(c, json);
}
