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
}

StreamHub::~StreamHub() {
    for (const Client& c : _clients) {
        c.Socket->disconnect(this);
        c.Socket->abort();
        delete c.Socket;
    }
}

void StreamHub::Attach(QHttpServer& http) {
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
    if (stream.isEmpty()) {
        refusal = QStringLiteral("unknown stream");
    } else if (stream == QLatin1String("events")) {
        const QByteArray token = CookieValue(socket->request().rawHeader("Cookie"), Broker::StaffCookie);
        if (!_broker.Accounts.IsStaffSession(QString::fromLatin1(token)))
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
    _clients.append({socket, stream, account});
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket, stream](const QString& text) { OnMessage(socket, stream, text); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket, stream](const QByteArray& data) { OnMessage(socket, stream, QString::fromUtf8(data)); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        _clients.removeIf([socket](const Client& c) { return c.Socket == socket; });
        socket->deleteLater();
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
    if (json.isEmpty() || _broker.Faults.StalledStreams.contains(c.Stream))
        return;
    c.Socket->sendTextMessage(QString::fromUtf8(json));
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
            // Staff see every account's events, marked with the account they belong to.
            auto root = ondel::io::ParseJson(json);
            JsonWriter w;
            w.BeginObject();
            for (const auto& [name, value] : root.Members())
                w.Key(name).Element(value);
            w.Key("account").String(account).EndObject();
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
