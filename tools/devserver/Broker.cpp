/*
 * Brings the simulated broker up, keeps it moving and takes it down. Start checks the options,
 * loads accounts, then builds market, book, streams and documents in that order, since later
 * objects hold on to earlier ones. The main routes share the server passed in, while the gateway
 * gets a server on its own thread. After that a timer drives Step, which moves the prices and lets
 * streams, book and documents react.
 */
#include "Broker.h"

#include "BackOffice.h"
#include "StaffGate.h"

#include "DevServer.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <QTextStream>

#include <atomic>
#include <cstdio>
#include <limits>

// The staff route families, each in its own *Routes.cpp; all of them pass the staff gate's one check.
void RegisterStaffSignInRoutes(StaffRouter& router, Broker& broker);
void RegisterStaffAdminRoutes(StaffRouter& router, Broker& broker);
void RegisterShellRoutes(StaffRouter& router, Broker& broker);
void RegisterAuditRoutes(StaffRouter& router, Broker& broker);
void RegisterStaffTradingRoutes(StaffRouter& router, Broker& broker);
void RegisterClientAccountRoutes(StaffRouter& router, Broker& broker);
void RegisterDealRoutes(StaffRouter& router, Broker& broker);
void RegisterDealingRoutes(StaffRouter& router, Broker& broker);
void RegisterFrameworkRoutes(StaffRouter& router, QHttpServer& http, Broker& broker);
void RegisterMoneyRoutes(StaffRouter& router, QHttpServer& http, Broker& broker);
void RegisterOnboardingRoutes(StaffRouter& router, QHttpServer& http, Broker& broker);
void RegisterCrmRoutes(StaffRouter& router, QHttpServer& http, Broker& broker);
void RegisterGroupRoutes(StaffRouter& router, Broker& broker);
void RegisterSymbolRoutes(StaffRouter& router, Broker& broker);
void RegisterSymbolControls(QHttpServer& http, Broker& broker);
void RegisterRiskRoutes(StaffRouter& router, Broker& broker);
void RegisterCoverageRoutes(StaffRouter& router, Broker& broker);
void RegisterLiquidityRoutes(StaffRouter& router, QHttpServer& http, Broker& broker);

namespace {

// The office and the router are created before any family registers, because those functions
// receive both through the broker. Install runs last, when the router holds the routes of every
// family. The broker owns the router, so it outlives this call.
void RegisterStaffRoutes(QHttpServer& http, Broker& broker) {
    broker.Office = std::make_unique<BackOffice>(TradingBook::NowMs());
    broker.StaffRoutes = std::make_unique<StaffRouter>();
    StaffRouter& router = *broker.StaffRoutes;
    RegisterStaffSignInRoutes(router, broker);
    RegisterStaffAdminRoutes(router, broker);
    RegisterShellRoutes(router, broker);
    RegisterAuditRoutes(router, broker);
    RegisterStaffTradingRoutes(router, broker);
    RegisterClientAccountRoutes(router, broker);
    RegisterDealRoutes(router, broker);
    RegisterDealingRoutes(router, broker);
    RegisterFrameworkRoutes(router, http, broker);
    RegisterMoneyRoutes(router, http, broker);
    RegisterOnboardingRoutes(router, http, broker);
    RegisterCrmRoutes(router, http, broker);
    RegisterGroupRoutes(router, broker);
    RegisterSymbolRoutes(router, broker);
    RegisterSymbolControls(http, broker);
    RegisterRiskRoutes(router, broker);
    RegisterCoverageRoutes(router, broker);
    RegisterLiquidityRoutes(router, http, broker);
    router.Install(http, broker);
}

}  // namespace

// Numeric options carry their defaults as text, so Start parses them the same way whether or not
// they were given. The ranges named in the help are enforced by the WholeOption calls in Start,
// and the two must be changed together.
void Broker::AddOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {"seed", "Accounts and staff users (JSON).", "file"},
        {"accounts-stdin", "Read accounts from standard input until its end, one NUMBER:PASSWORD[:DEMO|LIVE[:2FA-CODE]] a line."},
        {"market-seed", "Seed of the simulated market.", "number", "1"},
        {"tick-ms", "Milliseconds between market steps (0 to 3600000); 0 stops the clock.", "ms", "250"},
        {"gateway-port", "Port of the execution gateway (0 to 65535); 0 picks a free one.", "port", "0"},
        {"keepalive-ms", "Keepalive period of the staff event stream (100 to 3600000).", "ms", "15000"},
        {"always-open", "Markets never close: every symbol trades, and lists its sessions, all week."},
        {"load-symbols", "Extra symbols S0000… (0 to 5000) that all move on every market step, for load runs.", "count", "0"},
    });
}

// Both bounds are inclusive, and out is written only on success. With a range of 0 to 5000, "5000"
// passes, while "5001", "1.5" and empty text fill error and return false.
bool WholeOption(const QCommandLineParser& parser, const QString& name, quint64 min, quint64 max, quint64& out,
                 QString& error) {
    const QString text = parser.value(name).trimmed();
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 10);
    // Qt's parser takes a leading plus sign, so that form is refused separately.
    if (!ok || text.startsWith(QLatin1Char('+')) || value < min || value > max) {
        // The user's text is filled in last, so a percent sign followed by a digit in it can't be
        // mistaken for a placeholder by a later arg call.
        error = QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\"").arg(name).arg(min).arg(max).arg(parser.value(name));
        return false;
    }
    out = value;
    return true;
}

// Returns false with error set when an option, the seed, an input line or the gateway fails. Every
// number is checked before anything is loaded or built.
bool Broker::Start(DevServer& server, const QCommandLineParser& parser, QString& error) {
    quint64 marketSeed = 0, tickMs = 0, gatewayPort = 0, keepaliveMs = 0, loadSymbols = 0;
    if (!WholeOption(parser, "market-seed", 0, std::numeric_limits<quint64>::max(), marketSeed, error)
        || !WholeOption(parser, "load-symbols", 0, 5000, loadSymbols, error)
        || !WholeOption(parser, "tick-ms", 0, 3600000, tickMs, error)
        || !WholeOption(parser, "gateway-port", 0, 65535, gatewayPort, error)
        || !WholeOption(parser, "keepalive-ms", 100, 3600000, keepaliveMs, error))
        return false;
    if (parser.isSet("seed") && !Accounts.LoadSeed(parser.value("seed"), error))
        return false;
    if (parser.isSet("accounts-stdin")) {
        // Passwords never go on the command line, where every local user can read them.
        QTextStream in(stdin);
        int number = 0;
        // A null line marks the end of input, whereas a blank line is empty but not null, so blank
        // lines don't end the loop.
        for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
            ++number;
            if (line.trimmed().isEmpty())
                continue;
            if (!Accounts.AddFromLine(line.trimmed(), error)) {
                error = QStringLiteral("standard input, line %1: %2").arg(number).arg(error);
                return false;
            }
        }
    }
    if (Accounts.All().isEmpty())
        std::fprintf(stderr, "devserver: warning: no accounts, so nobody can sign in (give --seed FILE or --accounts-stdin)\n");

    Faults.AlwaysOpen = parser.isSet("always-open");
    Prices = std::make_unique<Market>(marketSeed, TradingBook::NowMs());
    Prices->AddLoadSymbols(int(loadSymbols), TradingBook::NowMs());
    // Done after the load symbols are added, as the option promises open sessions for every
    // symbol.
    if (Faults.AlwaysOpen)
        Prices->OpenAllWeek();
    // The book keeps references to the market, accounts and controls, so the market must not be
    // replaced while the book exists.
    Book = std::make_unique<TradingBook>(*Prices, Accounts, Faults);
    Streams = std::make_unique<StreamHub>(*this, int(keepaliveMs));
    Book->OnEvent = [this](const QString& account, const QByteArray& json) { Streams->PublishTrading(account, json); };
    Docs = std::make_unique<Documents>(*Prices);
    // Document events go down the same trading stream as the book's own.
    Docs->OnEvent = Book->OnEvent;

    QHttpServer& http = server.Http();
    RegisterAccountRoutes(http, *this);
    RegisterMarketRoutes(http, *this);
    RegisterTradeRoutes(http, *this);
    RegisterStaffRoutes(http, *this);
    RegisterControlRoutes(http, *this);
    Streams->Attach(http, server.Limits());

    // The gateway has its own port, with the same certificate, on a thread of its own so that a
    // delayed gateway answer holds up nothing else.
    const QSslConfiguration config = server.Tls();
    const ConnectionLimits limits = server.Limits();
    _gatewayThread.setObjectName(QStringLiteral("gateway"));
    _gatewayThread.start();
    // A parentless object that exists only to run code on the gateway thread: a call invoked on it
    // executes in the thread it was moved to. The lambda deletes it there.
    auto* anchor = new QObject;
    anchor->moveToThread(&_gatewayThread);
    const auto wantedPort = quint16(gatewayPort);
    // The server is created inside this call so that it belongs to the gateway thread. Blocking
    // until the call ends means GatewayPort is already written when it is read below. The thread
    // has to be running by now, or the wait would never end.
    QMetaObject::invokeMethod(anchor, [this, config, limits, wantedPort, anchor] {
        Gateway = std::make_unique<QHttpServer>();
        RegisterGatewayRoutes(*Gateway, *this);
        GatewayPort = DevServer::Listen(*Gateway, config, wantedPort, limits);
        delete anchor;
    }, Qt::BlockingQueuedConnection);
    // Zero here means listening failed; a requested port of 0 comes back as the port actually
    // picked. The thread is still running at this point, and the destructor stops it.
    if (GatewayPort == 0) {
        error = QStringLiteral("cannot listen for the gateway");
        return false;
    }
    std::fprintf(stderr, "devserver: gateway on port %u, %d accounts\n", unsigned(GatewayPort),
                 int(Accounts.All().size()));

    // Connected even when tick-ms is 0; the timer then never starts, so it moves no prices.
    connect(&_ticker, &QTimer::timeout, this, &Broker::Step);
    if (tickMs > 0)
        _ticker.start(int(tickMs));
    return true;
}

// Ticks are published before the book reacts, so a new price is handed to the streams ahead of the
// fills and closes it triggers. Only the symbols that moved are passed on.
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

// The scheme is matched case-sensitively, and its 7 characters including the space are cut off, so
// "Bearer abc" looks up "abc" among the same sessions as the cookie. Any other header gives an
// empty account.
QString Broker::BearerAccount(const Call& call) const {
    const QByteArray auth = call.Header("authorization");
    if (!auth.startsWith("Bearer "))
        return {};
    return Accounts.SessionAccount(QString::fromLatin1(auth.mid(7).trimmed()));
}

Broker::~Broker() {
    // Start may have returned before the thread was started, and then there is no gateway to take
    // down.
    if (!_gatewayThread.isRunning())
        return;
    // The gateway thread may be waiting on this thread for an answer, so keep serving while it stops.
    std::atomic<bool> done = false;
    auto* anchor = new QObject;
    anchor->moveToThread(&_gatewayThread);
    // Queued rather than blocking as in Start, because two threads waiting on each other would
    // deadlock. The server is destroyed on the thread it lives in, as Qt requires. Capturing done
    // by reference holds because this function can't leave the loop below until it is set.
    QMetaObject::invokeMethod(anchor, [this, anchor, &done] {
        Gateway.reset();
        delete anchor;
        done = true;
    }, Qt::QueuedConnection);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Ends the thread's event loop and waits for it to finish, since a QThread must not be
    // destroyed while it is running.
    _gatewayThread.quit();
    _gatewayThread.wait();
}
