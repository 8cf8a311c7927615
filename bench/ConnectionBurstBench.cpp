// The dev server under a burst: 500 TLS connections to 127.0.0.1 opened at once, each asking one request, on the
// trading port (`/api/trade/me`, `/api/trade/orders`) and on the gateway's (`/v1/orders/market`). Goal: every one
// answered, none reset or cut. The server's own accept path (SecureListener) and routes serve them; the burst is
// bounded by a deadline. Pin it with the server to two cores: taskset -c A,B (the server inherits the affinity).
#include "BenchDevServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <unistd.h>
#include <memory>
#include <vector>

namespace {

// The benchmarks call this before they make a socket, because Qt's sockets and event processing
// need the application object.
QCoreApplication& App() { return ondel::bench::CoreApp(); }

constexpr int Connections = 500;
constexpr int DeadlineMs = 60000;

// Port 0 lets the system choose a free port. The probe closes on return, which leaves the number
// for the server to bind.
quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// One request on its own connection: its answer's status once the whole answer is in, or 0 when the connection
// failed first (reset, closed, refused).
struct Exchange {
    // The handlers set in Start capture the address of this Exchange, so it must not move once
    // started. Burst and HonestBurst therefore size their vectors once and never grow them.
    std::unique_ptr<QSslSocket> Socket = std::make_unique<QSslSocket>();
    QByteArray In;
    // A positive value is the HTTP status. The first value of 0 or more is final: Read returns
    // early on it, and the error handler leaves it alone.
    int Status = -1;   // -1 waiting, 0 failed
    QAbstractSocket::SocketError Error = QAbstractSocket::UnknownSocketError;
    QElapsedTimer Since;
    int FailedAtMs = 0;
    int AnsweredAtMs = -1;
    bool Encrypted = false;

    // Connects the handlers first and opens the connection last, then returns without waiting; the
    // caller's event processing drives the rest. The request is captured by value because it is
    // written later, once the TLS handshake is done.
    void Start(quint16 port, QByteArray request) {
        Since.start();
        QObject::connect(Socket.get(), &QSslSocket::encrypted, Socket.get(), [this, request] { Socket->write(request); });
        QObject::connect(Socket.get(), &QIODevice::readyRead, Socket.get(), [this] {
            In += Socket->readAll();
            Read();
        });
        // A server that closes after its answer also raises an error here. The remaining bytes are
        // therefore read and parsed first, and only an answer that is still incomplete counts as
        // failed.
        QObject::connect(Socket.get(), &QAbstractSocket::errorOccurred, Socket.get(), [this](QAbstractSocket::SocketError e) {
            In += Socket->readAll();
            Read();
            if (Status < 0) {
                Status = 0;
                Error = e;
                FailedAtMs = int(Since.elapsed());
                Encrypted = Socket->isEncrypted();
            }
        });
        // The connection goes to the loopback address, but the certificate is checked against the
        // host name given last.
        Socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port, QStringLiteral("trade.ondel.localhost"));
    }
    // Runs after each arrival and looks at everything received so far. The answer is complete when
    // the header, the four bytes of the blank line and the body are in: a 120-byte header with a
    // content length of 35 needs 159 bytes. Without a content length the header alone is enough.
    void Read() {
        const qsizetype end = In.indexOf("\r\n\r\n");
        if (Status >= 0 || end < 0)
            return;
        const QByteArray head = In.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype length = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        if (In.size() >= end + 4 + length) {
            // In "HTTP/1.1 200 OK" the status starts at offset 9 and has three digits.
            Status = In.mid(9, 3).toInt();
            AnsweredAtMs = int(Since.elapsed());
        }
    }
};

// Answered, Failed and Waiting add up to the number of connections; Ok is a part of Answered.
// MaxMs is the time until the last exchange was settled, or until the deadline stopped the wait.
struct BurstCounts {
    int Answered = 0, Ok = 0, Failed = 0, Waiting = 0;
    int MaxMs = 0;
    double ServerCpuMs = 0;
};

// User and system time of a process, in milliseconds.
double CpuMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The process name stands in parentheses and may hold spaces, so splitting starts after the
    // last closing one. The list then begins with the state, which puts user time at 11 and system
    // time at 12. Both are in clock ticks: 250 ticks at 100 a second are 2,500 ms.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK)) : 0;
}

// Starts every exchange from one thread before processing any events, so the connects are under
// way together. The server's CPU time is the difference of two readings around the burst.
BurstCounts Burst(qint64 serverPid, quint16 port, const std::function<QByteArray(int)>& request) {
    const double cpuBefore = CpuMs(serverPid);
    std::vector<Exchange> exchanges(Connections);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Connections; ++i)
        exchanges[size_t(i)].Start(port, request(i));
    BurstCounts counts;
    auto pending = [&] {
        int n = 0;
        for (const Exchange& e : exchanges)
            n += e.Status < 0;
        return n;
    };
    // Each round is capped at 20 ms so that the deadline is checked again even under a steady flow
    // of events.
    while (pending() > 0 && clock.elapsed() < DeadlineMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    counts.MaxMs = int(clock.elapsed());
    counts.ServerCpuMs = CpuMs(serverPid) - cpuBefore;
    for (const Exchange& e : exchanges) {
        counts.Answered += e.Status > 0;
        counts.Ok += e.Status >= 200 && e.Status < 300;
        counts.Failed += e.Status == 0;
        counts.Waiting += e.Status < 0;
    }
    if (qEnvironmentVariableIsSet("ONDEL_BENCH_VERBOSE"))
        for (const Exchange& e : exchanges)
            if (e.Status == 0)
                std::fprintf(stderr, "failed %d at %d ms encrypted %d\n", int(e.Error), e.FailedAtMs, int(e.Encrypted));
    // Closes at once, without a TLS goodbye, including connections that are still waiting. The
    // counts are already taken, so this cannot change them.
    for (Exchange& e : exchanges)
        e.Socket->abort();
    return counts;
}

// The order of the members matters: the server's arguments use dir and gatewayPort, so both must
// be initialised before it. Destruction runs the other way, so the server object goes before its
// directory is removed.
struct Server {
    QTemporaryDir dir;
    quint16 gatewayPort = FreePort();
    ondel::bench::DevServer server{{"--seed", ondel::bench::SeedWithOneAccount(dir, 1e9), "--always-open", "--tick-ms",
                                    "0", "--gateway-port", QString::number(gatewayPort)}};
    QByteArray session;

    Server() {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(server.certDir + QStringLiteral("/ca.crt")));
        // The default applies to the whole process and to sockets made afterwards. It must be set
        // before login is declared, since an Exchange creates its socket on construction.
        QSslConfiguration::setDefaultConfiguration(tls);
        const QByteArray body = R"({"accountNumber":"100200","password":"pass-100200"})";
        Exchange login;
        login.Start(server.port, "POST /api/trade/login HTTP/1.1\r\nHost: trade.ondel.localhost\r\nContent-Type: application/json\r\n"
                                 "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QElapsedTimer clock;
        clock.start();
        while (login.Status < 0 && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The name with its equals sign is 20 characters long, and the value runs up to the next
        // semicolon. If no answer or no cookie came within 10 s, session stays empty and the
        // benchmarks skip with an error.
        const qsizetype at = login.In.indexOf("ondel_trade_session=");
        if (at >= 0)
            session = login.In.mid(at + 20, login.In.indexOf(';', at) - at - 20);
    }
};

// The CPU time is divided by all connections, answered or not: 1,500 ms over 500 gives 3 ms.
void Report(benchmark::State& state, const BurstCounts& c) {
    state.counters["connections"] = Connections;
    state.counters["answered"] = c.Answered;
    state.counters["ok_2xx"] = c.Ok;
    state.counters["reset_or_cut"] = c.Failed;
    state.counters["unanswered_at_deadline"] = c.Waiting;
    state.counters["burst_ms"] = c.MaxMs;
    state.counters["server_cpu_ms_per_connection"] = c.ServerCpuMs / Connections;
}

// The server start and the sign-in happen before the timing loop, so the reported time is the
// burst alone. All 500 connections share one session.
void BM_FiveHundredConcurrentMe(benchmark::State& state) {
    App();
    Server s;
    if (s.session.isEmpty())
        return state.SkipWithError("no sign-in");
    BurstCounts c;
    for (auto _ : state)
        c = Burst(s.server.process->processId(), s.server.port, [&](int) {
            return "GET /api/trade/me HTTP/1.1\r\nHost: trade.ondel.localhost\r\nCookie: ondel_trade_session=" + s.session +
                   "\r\nConnection: close\r\n\r\n";
        });
    Report(state, c);
}
// One iteration means one burst; otherwise the library would choose the number of repeats itself.
BENCHMARK(BM_FiveHundredConcurrentMe)->Iterations(1)->Unit(benchmark::kSecond);

// The index makes each idempotency key different, such as burst-7, so the requests are separate
// orders and not repeats of one.
QByteArray OrderBody(int i) {
    return R"({"symbol":"BTCUSD","side":"BUY","type":"MARKET","volume":0.01,"idempotencyKey":"burst-)" + QByteArray::number(i) + "\"}";
}

void BM_FiveHundredConcurrentOrders(benchmark::State& state) {
    App();
    Server s;
    if (s.session.isEmpty())
        return state.SkipWithError("no sign-in");
    BurstCounts c;
    for (auto _ : state)
        c = Burst(s.server.process->processId(), s.server.port, [&](int i) {
            const QByteArray body = OrderBody(i);
            return "POST /api/trade/orders HTTP/1.1\r\nHost: trade.ondel.localhost\r\nCookie: ondel_trade_session=" + s.session +
                   "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                   "\r\nConnection: close\r\n\r\n" + body;
        });
    Report(state, c);
}
BENCHMARK(BM_FiveHundredConcurrentOrders)->Iterations(1)->Unit(benchmark::kSecond);

// The same orders go to the gateway's port, with the session value sent as a bearer token instead
// of a cookie. The CPU time is read from the same server process.
void BM_FiveHundredConcurrentGatewayOrders(benchmark::State& state) {
    App();
    Server s;
    if (s.session.isEmpty())
        return state.SkipWithError("no sign-in");
    BurstCounts c;
    for (auto _ : state)
        c = Burst(s.server.process->processId(), s.gatewayPort, [&](int i) {
            const QByteArray body = OrderBody(i);
            return "POST /v1/orders/market HTTP/1.1\r\nHost: trade.ondel.localhost\r\nAuthorization: Bearer " + s.session +
                   "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                   "\r\nConnection: close\r\n\r\n" + body;
        });
    Report(state, c);
}
BENCHMARK(BM_FiveHundredConcurrentGatewayOrders)->Iterations(1)->Unit(benchmark::kSecond);

// A TLS client's first record, as a QSslSocket sends it: read off a plain listener the client takes for a server.
QByteArray ClientHello() {
    QTcpServer listener;
    listener.listen(QHostAddress::LocalHost);
    QSslSocket client;
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), listener.serverPort(), QStringLiteral("trade.ondel.localhost"));
    QElapsedTimer clock;
    clock.start();
    // The clock is not restarted between the two loops, so connecting and reading share the 5 s
    // limit.
    while (!listener.hasPendingConnections() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The socket is a child of the listener. Being declared later, it is destroyed first and so is
    // not deleted a second time by its parent.
    const std::unique_ptr<QTcpSocket> side(listener.nextPendingConnection());
    QByteArray hello;
    // A TLS record starts with five bytes, the last two being the body length, high byte first: 2
    // and 0 mean 512, so 517 bytes in all. The size check comes first because those bytes may not
    // be there yet, and the casts keep values above 127 from turning negative.
    while (side && clock.elapsed() < 5000 && (hello.size() < 5 || hello.size() < 5 + (quint8(hello[3]) << 8 | quint8(hello[4])))) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        hello += side->readAll();
    }
    return hello;
}

// Honest clients asking for the health route, spread over client threads of their own so that no client waits
// long for its own side's turn: each one's time from its connect to its whole answer, -1 when it had none.
std::vector<int> HonestBurst(quint16 port, int clients, int threads) {
    std::vector<int> ms(size_t(clients), -1);
    std::vector<QThread*> running;
    for (int t = 0; t < threads; ++t) {
        running.push_back(QThread::create([&ms, port, clients, threads, t] {
            // The sockets must be created inside the thread, because a QObject belongs to the
            // thread that makes it and processEvents serves only the calling thread. The client
            // count must be a multiple of the thread count, or the remainder is never started and
            // stays at -1.
            std::vector<Exchange> exchanges(size_t(clients / threads));
            for (Exchange& e : exchanges)
                e.Start(port, "GET /api/health HTTP/1.1\r\nHost: trade.ondel.localhost\r\nConnection: close\r\n\r\n");
            QElapsedTimer clock;
            clock.start();
            const auto pending = [&] {
                return std::any_of(exchanges.begin(), exchanges.end(), [](const Exchange& e) { return e.Status < 0; });
            };
            while (pending() && clock.elapsed() < DeadlineMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            for (size_t i = 0; i < exchanges.size(); ++i) {
                // Each thread writes only its own stretch, so no lock is needed: with 500 clients
                // on 4 threads, thread 2 fills 250 to 374.
                ms[size_t(t) * exchanges.size() + i] = exchanges[i].Status > 0 ? exchanges[i].AnsweredAtMs : -1;
                if (qEnvironmentVariableIsSet("ONDEL_BENCH_VERBOSE") && exchanges[i].Status <= 0)
                    std::fprintf(stderr, "honest %d: failed %d at %d ms: %s\n", int(i), int(exchanges[i].Error),
                                 exchanges[i].FailedAtMs, qPrintable(exchanges[i].Socket->errorString()));
            }
            for (Exchange& e : exchanges)
                e.Socket->abort();
        }));
        running.back()->start();
    }
    // The threads write into ms by reference, so all must have finished before it is returned.
    for (QThread* thread : running) {
        thread->wait();
        delete thread;
    }
    return ms;
}

// 500 honest clients beside clients that stall in their TLS hello: range(0) of them, each sending the first 10
// bytes of a hello (range(1) 0) or a whole hello (range(1) 1) and nothing more, connected before the burst starts.
// The server's handshake limit is its default, the terminal's 5 s. Goal: every honest client answered within 2 s beside 100.
void BM_HonestClientsBesideStalledHandshakes(benchmark::State& state) {
    App();
    const int stalledCount = int(state.range(0));
    const bool whole = state.range(1) != 0;
    Server s;
    const quint16 port = s.server.port;
    const QByteArray hello = ClientHello();
    // The short variant sends 10 bytes, which is only a partial hello if the whole is longer. An
    // empty result from ClientHello ends here too.
    if (hello.size() <= 10)
        return state.SkipWithError("no client hello");
    std::vector<int> ms;
    double serverCpuMs = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<QTcpSocket>> stalled;
        for (int i = 0; i < stalledCount; ++i) {
            stalled.push_back(std::make_unique<QTcpSocket>());
            QTcpSocket* socket = stalled.back().get();
            // Ten bytes are the record header and the start of a body that never completes. With
            // the whole hello the server can reply, but then waits for a next message that never
            // comes.
            const QByteArray sent = whole ? hello : hello.left(10);
            QObject::connect(socket, &QAbstractSocket::connected, socket, [socket, sent] { socket->write(sent); });
            socket->connectToHost(QHostAddress::LocalHost, port);
        }
        QElapsedTimer clock;
        clock.start();
        // Waits up to 3 s until each stalled client is connected and has handed over its bytes.
        // With no stalled clients the condition holds at once.
        while (clock.elapsed() < 3000 && !std::all_of(stalled.begin(), stalled.end(), [](const auto& s) {
                   return s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() == 0;
               }))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        const double cpuBefore = CpuMs(s.server.process->processId());
        // This blocks the main thread, so the stalled sockets get no events meanwhile, but their
        // connections stay open until the vector goes out of scope at the end of the iteration.
        ms = HonestBurst(port, Connections, 4);
        serverCpuMs = CpuMs(s.server.process->processId()) - cpuBefore;
    }
    std::vector<int> answered;
    for (int m : ms)
        if (m >= 0)
            answered.push_back(m);
    std::sort(answered.begin(), answered.end());
    // Percentiles cover answered clients only, so read them beside the answered count. With 500
    // answers, 0.5 picks index 250; with none the result is -1.
    const auto at = [&](double share) { return answered.empty() ? -1 : answered[std::min(answered.size() - 1, size_t(share * double(answered.size())))]; };
    state.counters["stalled"] = stalledCount;
    state.counters["honest"] = Connections;
    state.counters["answered"] = double(answered.size());
    state.counters["within_2s"] = double(std::count_if(answered.begin(), answered.end(), [](int m) { return m <= 2000; }));
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = answered.empty() ? -1 : answered.back();
    state.counters["server_cpu_ms_per_connection"] = serverCpuMs / Connections;
}
// The run without stalled clients is the baseline. The next three raise the number of partial
// hellos, and the last sends 100 whole ones.
BENCHMARK(BM_HonestClientsBesideStalledHandshakes)
    ->Args({0, 0})->Args({50, 0})->Args({70, 0})->Args({100, 0})->Args({100, 1})
    ->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
