#include "Broker.h"

#include "DevServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

#include <atomic>
#include <cstdio>

void Broker::AddOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {"seed", "Accounts and staff users (JSON).", "file"},
        {"account", "An account NUMBER:PASSWORD[:DEMO|LIVE[:2FA-CODE]]; repeatable.", "spec"},
        {"market-seed", "Seed of the simulated market.", "number", "1"},
        {"tick-ms", "Milliseconds between market steps; 0 stops the clock.", "ms", "250"},
        {"gateway-port", "Port of the execution gateway; 0 picks a free one.", "port", "0"},
        {"keepalive-ms", "Keepalive period of the staff event stream.", "ms", "15000"},
        {"always-open", "Markets never close, whatever their sessions say."},
    });
}

bool Broker::Start(DevServer& server, const QCommandLineParser& parser, QString& error) {
    if (parser.isSet("seed") && !Accounts.LoadSeed(parser.value("seed"), error))
        return false;
    for (const QString& spec : parser.values("account"))
        if (!Accounts.AddFromOption(spec, error))
            return false;

    Faults.AlwaysOpen = parser.isSet("always-open");
    Prices = std::make_unique<Market>(parser.value("market-seed").toULongLong(), TradingBook::NowMs());
    Book = std::make_unique<TradingBook>(*Prices, Accounts, Faults);
    Streams = std::make_unique<StreamHub>(*this, parser.value("keepalive-ms").toInt());
    Book->OnEvent = [this](const QString& account, const QByteArray& json) { Streams->PublishTrading(account, json); };
    Docs = std::make_unique<Documents>(*Prices);
    Docs->OnEvent = Book->OnEvent;

    QHttpServer& http = server.Http();
    RegisterAccountRoutes(http, *this);
    RegisterMarketRoutes(http, *this);
    RegisterTradeRoutes(http, *this);
    RegisterControlRoutes(http, *this);
    Streams->Attach(http);

    // The gateway has its own port, with the same certificate, on a thread of its own so that a
    // delayed gateway answer holds up nothing else.
    QFile cert(parser.value("cert")), key(parser.value("key"));
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the certificate or key for the gateway");
        return false;
    }
    auto config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(QSslCertificate::fromData(cert.readAll(), QSsl::Pem));
    config.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    const auto wantedPort = quint16(parser.value("gateway-port").toUInt());
    _gatewayThread.setObjectName(QStringLiteral("gateway"));
    _gatewayThread.start();
    auto* anchor = new QObject;
    anchor->moveToThread(&_gatewayThread);
    QMetaObject::invokeMethod(anchor, [this, config, wantedPort, anchor] {
        Gateway = std::make_unique<QHttpServer>();
        RegisterGatewayRoutes(*Gateway, *this);
        Gateway->sslSetup(config);
        GatewayPort = Gateway->listen(QHostAddress::LocalHost, wantedPort);
        if (GatewayPort != 0)
            Gateway->listen(QHostAddress::LocalHostIPv6, GatewayPort);
        delete anchor;
    }, Qt::BlockingQueuedConnection);
    if (GatewayPort == 0) {
        error = QStringLiteral("cannot listen for the gateway");
        return false;
    }
    std::fprintf(stderr, "devserver: gateway on port %u, %d accounts\n", unsigned(GatewayPort),
                 int(Accounts.All().size()));

    connect(&_ticker, &QTimer::timeout, this, &Broker::Step);
    if (const int ms = parser.value("tick-ms").toInt(); ms > 0)
        _ticker.start(ms);
    return true;
}

void Broker::Step() {
    const QStringList moved = Prices->Step(TradingBook::NowMs());
    for (const QString& symbol : moved)
        Streams->PublishTick(symbol);
    Book->OnPrices(moved);
    Docs->OnPrices(moved, TradingBook::NowMs());
}

QString Broker::SessionAccount(const Call& call) const {
    return Accounts.SessionAccount(QString::fromLatin1(call.Cookie(SessionCookie)));
}

QString Broker::BearerAccount(const Call& call) const {
    const QByteArray auth = call.Header("authorization");
    if (!auth.startsWith("Bearer "))
        return {};
    return Accounts.SessionAccount(QString::fromLatin1(auth.mid(7).trimmed()));
}

Broker::~Broker() {
    if (!_gatewayThread.isRunning())
        return;
    // The gateway thread may be waiting on this thread for an answer, so keep serving while it stops.
    std::atomic<bool> done = false;
    auto* anchor = new QObject;
    anchor->moveToThread(&_gatewayThread);
    QMetaObject::invokeMethod(anchor, [this, anchor, &done] {
        Gateway.reset();
        delete anchor;
        done = true;
    }, Qt::QueuedConnection);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    _gatewayThread.quit();
    _gatewayThread.wait();
}
