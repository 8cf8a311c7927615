#include "support/DevServerProcess.h"

#include "shared/api/ApiClient.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

using ondel::test::DevServerProcess;

namespace {

struct Answer {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// A plain verified HTTPS GET: certificate and host name checks stay on.
Answer Get(const QString& url, const QString& caFile, bool ipv6 = false, const char* method = nullptr) {
    Answer a;
    CURL* curl = curl_easy_init();
    if (method)
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    const QByteArray u = url.toUtf8(), ca = caFile.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_IPRESOLVE, ipv6 ? CURL_IPRESOLVE_V6 : CURL_IPRESOLVE_V4);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &a.body);
    a.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &a.status);
    curl_easy_cleanup(curl);
    return a;
}

}  // namespace

TEST(DevServer, AnswersHealthOverVerifiedTlsOnBothLoopbacks) {
    DevServerProcess server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();

    for (const bool ipv6 : {false, true}) {
        SCOPED_TRACE(ipv6 ? "::1" : "127.0.0.1");
        const auto a = Get(server.BaseUrl() + "/api/health", ondel::test::DevCaFile(), ipv6);
        ASSERT_EQ(a.code, CURLE_OK) << curl_easy_strerror(a.code);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body, R"({"status":"ok"})");
    }
    EXPECT_EQ(Get(server.BaseUrl("feed.ondel.localhost") + "/api/health", ondel::test::DevCaFile()).status, 200);
    EXPECT_EQ(Get(server.BaseUrl() + "/api/nothing-here", ondel::test::DevCaFile()).status, 404);

    EXPECT_EQ(server.Stop(), 0);
    const QString log = server.Log();
    EXPECT_TRUE(log.contains("GET /api/health 200")) << log.toStdString();
    EXPECT_TRUE(log.contains("devserver: stopped"));
}

TEST(DevServer, IsRefusedByAClientThatDoesNotTrustTheLocalCa) {
    DevServerProcess server;
    ASSERT_TRUE(server.Start());
    // The system bundle does not hold the dev CA: verification must fail, not be skipped.
    const auto a = Get(server.BaseUrl() + "/api/health", "/etc/ssl/certs/ca-certificates.crt");
    EXPECT_EQ(a.code, CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(a.status, 0);
}

TEST(DevServer, LogsPathsWithoutTheirQuery) {
    DevServerProcess server;
    ASSERT_TRUE(server.Start());
    Get(server.BaseUrl() + "/api/health?ticket=s3cret", ondel::test::DevCaFile());
    server.Stop();
    const QString log = server.Log();
    EXPECT_TRUE(log.contains("GET /api/health 200"));
    EXPECT_FALSE(log.contains("s3cret"));
}

namespace {

struct Raw {
    QByteArray Answer;     // everything the server sent
    bool Closed = false;   // the server closed the connection within the wait
    int StatusOf() const {
        const QList<QByteArray> line = Answer.left(Answer.indexOf('\r')).split(' ');
        return line.size() >= 2 ? line[1].toInt() : 0;
    }
};

// Raw bytes over verified TLS; reads until the server closes or the wait ends.
// Generous waits: a loaded machine may be slow to shake hands or to drain a 16 MB write; a quick
// answer ends the wait at once.
Raw Exchange(quint16 port, const QByteArray& request, int waitMs = 15000) {
    Raw out;
    QSslSocket socket;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(QSslCertificate::fromPath(ondel::test::DevCaFile()));
    socket.setSslConfiguration(config);
    socket.connectToHostEncrypted(QStringLiteral("trade.ondel.localhost"), port);
    if (!socket.waitForEncrypted(15000))
        return out;
    socket.write(request);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < waitMs) {
        socket.waitForReadyRead(50);
        out.Answer += socket.readAll();
        if (socket.state() == QAbstractSocket::UnconnectedState) {
            out.Closed = true;
            break;
        }
    }
    return out;
}

}  // namespace

TEST(DevServer, RefusesOversizedRequestsWithTheirStatus) {
    DevServerProcess server;
    ASSERT_TRUE(server.Start());
    const QByteArray host = "Host: trade.ondel.localhost\r\n";
    QByteArray manyHeaders;
    for (int i = 0; i < 10000; ++i)
        manyHeaders += "X-N" + QByteArray::number(i) + ": 1\r\n";
    struct Case {
        const char* name;
        QByteArray request;
        int status;
    };
    const Case cases[] = {
        {"16 MB address", "GET /api/health?" + QByteArray(16 * 1024 * 1024, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 414},
        {"1 MB header", "GET /api/health HTTP/1.1\r\n" + host + "X-Big: " + QByteArray(1024 * 1024, 'b') + "\r\n\r\n", 431},
        {"10,000 headers", "GET /api/health HTTP/1.1\r\n" + host + manyHeaders + "\r\n", 431},
        {"100 MB body", "POST /api/trade/orders HTTP/1.1\r\n" + host + "Content-Length: 104857600\r\n\r\n{", 413},
        {"body of unknown size", "POST /api/trade/orders HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n1\r\n{\r\n", 411},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Raw r = Exchange(server.Port(), c.request);
        EXPECT_EQ(r.StatusOf(), c.status) << r.Answer.left(200).toStdString();
        EXPECT_TRUE(r.Closed);
    }
    // The server still answers.
    EXPECT_EQ(Get(server.BaseUrl() + "/api/health", ondel::test::DevCaFile()).status, 200);
}

TEST(DevServer, ClosesAfterAnAnswerWhenAskedTo) {
    DevServerProcess server;
    ASSERT_TRUE(server.Start());
    const Raw closing = Exchange(server.Port(), "GET /api/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(closing.StatusOf(), 200);
    EXPECT_TRUE(closing.Answer.endsWith(R"({"status":"ok"})"));
    EXPECT_TRUE(closing.Closed);
    // Without it, the connection stays open for the next request.
    const Raw kept = Exchange(server.Port(), "GET /api/health HTTP/1.1\r\nHost: x\r\n\r\n", 500);
    EXPECT_EQ(kept.StatusOf(), 200);
    EXPECT_FALSE(kept.Closed);
}

TEST(DevServer, GivesHandshakesAndRequestHeadsATimeLimit) {
    DevServerProcess server({"--handshake-ms", "300", "--request-ms", "300"});
    ASSERT_TRUE(server.Start());
    // A connection that never starts TLS is closed by the server.
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, server.Port());
    ASSERT_TRUE(silent.waitForConnected(2000));
    EXPECT_TRUE(silent.waitForDisconnected(5000));
    // A head that never ends is answered 408 and closed.
    const Raw slow = Exchange(server.Port(), "GET /api/health HTTP/1.1\r\nHost: x\r\n", 5000);
    EXPECT_EQ(slow.StatusOf(), 408);
    EXPECT_TRUE(slow.Closed);
    // So is a body that never comes.
    const Raw body = Exchange(server.Port(), "POST /api/trade/orders HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n{", 5000);
    EXPECT_EQ(body.StatusOf(), 408);
}

// Connections that never start TLS fill no queue: the health route answers during and after a burst.
TEST(DevServer, KeepsAcceptingThroughABurstOfSilentConnections) {
    DevServerProcess server({"--handshake-ms", "1500"});
    ASSERT_TRUE(server.Start());
    std::vector<std::unique_ptr<QTcpSocket>> burst;
    for (int i = 0; i < 1000; ++i) {
        burst.push_back(std::make_unique<QTcpSocket>());
        burst.back()->connectToHost(QHostAddress::LocalHost, server.Port());
    }
    const bool connected = QTest::qWaitFor([&] {
        return std::all_of(burst.begin(), burst.end(),
                           [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; });
    }, 20000);
    EXPECT_TRUE(connected);
    auto timedHealth = [&](const char* when) {
        QElapsedTimer clock;
        clock.start();
        const auto a = Get(server.BaseUrl() + "/api/health", ondel::test::DevCaFile());
        const qint64 ms = clock.elapsed();
        std::printf("health %s a burst of 1000 silent connections: %lld ms\n", when, static_cast<long long>(ms));
        EXPECT_EQ(a.code, CURLE_OK) << when;
        EXPECT_EQ(a.status, 200) << when;
        // The goal is 100 ms (see the figure printed); the limit here only catches a server that stopped.
        EXPECT_LT(ms, 2000) << when;
    };
    timedHealth("during");
    // After the handshake time-out the server has dropped them all.
    auto open = [&] {
        return std::count_if(burst.begin(), burst.end(), [](const auto& s) {
            s->read(1);
            return s->state() == QAbstractSocket::ConnectedState;
        });
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return open() == 0; }, 10000)) << open() << " still open";
    timedHealth("after");
}

namespace {

struct BurstClient {
    std::unique_ptr<QSslSocket> Socket = std::make_unique<QSslSocket>();
    QByteArray In;
    bool Failed = false;
    bool Answered() const { return In.contains(R"({"status":"ok"})"); }
};

// Clients that all start TLS at once, each asking for the health route once its handshake is done.
std::vector<BurstClient> StartBurst(quint16 port, int clients) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(QSslCertificate::fromPath(ondel::test::DevCaFile()));
    std::vector<BurstClient> burst(static_cast<size_t>(clients));
    for (BurstClient& c : burst) {
        c.Socket->setSslConfiguration(config);
        QSslSocket* socket = c.Socket.get();
        QObject::connect(socket, &QSslSocket::encrypted, socket, [socket] {
            socket->write("GET /api/health HTTP/1.1\r\nHost: trade.ondel.localhost\r\nConnection: close\r\n\r\n");
        });
        QObject::connect(socket, &QIODevice::readyRead, socket, [&c] { c.In += c.Socket->readAll(); });
        QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [&c] {
            c.In += c.Socket->readAll();
            c.Failed = !c.Answered();
        });
        socket->connectToHostEncrypted(QStringLiteral("trade.ondel.localhost"), port);
    }
    return burst;
}

// Waits until every client is answered or cut; gives the count answered.
qsizetype AnsweredOf(std::vector<BurstClient>& burst, int waitMs) {
    const auto count = [&](auto test) { return std::count_if(burst.begin(), burst.end(), test); };
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return count([](const BurstClient& c) { return c.Failed || c.Answered(); }) == qsizetype(burst.size());
    }, waitMs)) << count([](const BurstClient& c) { return c.Answered(); }) << " answered";
    return count([](const BurstClient& c) { return c.Answered(); });
}

}  // namespace

// A burst of 500 clients that all start TLS at once is answered in full: the server takes them a few at a time,
// and the time one waits for the others is not counted against its handshake limit. One thread plays every
// client here, so the limit leaves room for it to send all 500 hellos on a loaded machine; the whole burst
// still takes several limits.
TEST(DevServer, AnswersEveryConnectionOfABurstThatStartsTlsAtOnce) {
    DevServerProcess server({"--handshake-ms", "3000"});
    ASSERT_TRUE(server.Start());
    auto burst = StartBurst(server.Port(), 500);
    EXPECT_EQ(AnsweredOf(burst, 60000), 500);
}

namespace {

// A TLS client's first flight, as a QSslSocket sends it: read off a plain listener the client takes for a server.
QByteArray ClientHello() {
    QTcpServer listener;
    listener.listen(QHostAddress::LocalHost);
    QSslSocket client;
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), listener.serverPort(), QStringLiteral("trade.ondel.localhost"));
    if (!QTest::qWaitFor([&] { return listener.hasPendingConnections(); }, 5000))
        return {};
    const std::unique_ptr<QTcpSocket> side(listener.nextPendingConnection());
    // One record: five bytes of header, the last two its length.
    QByteArray hello;
    const auto whole = [&] { return hello.size() >= 5 && hello.size() >= 5 + (quint8(hello[3]) << 8 | quint8(hello[4])); };
    return QTest::qWaitFor([&] {
        hello += side->readAll();
        return whole();
    }, 5000) ? hello : QByteArray();
}

}  // namespace

// Clients that stall in their handshake hold no turn an honest client needs: 50 that send the first 10 bytes of
// a hello and stop (their handshake never begins), and 50 that send a whole hello and never finish (their turn ends
// with the server's answer), sit beside a burst of 500 honest clients at the terminal's 5 s limit, and every
// honest client is answered; the stalled ones are closed at their limit.
// ConnectionBurstBench (BM_HonestClientsBesideStalledHandshakes) shows how soon.
TEST(DevServer, ClientsThatStallInTheirHandshakeHoldNoTurnAnHonestClientNeeds) {
    constexpr int limitMs = 5000;
    DevServerProcess server({"--handshake-ms", QString::number(limitMs)});
    ASSERT_TRUE(server.Start());
    const QByteArray hello = ClientHello();
    ASSERT_GT(hello.size(), 10);
    ASSERT_EQ(hello[0], 0x16);    // a handshake record
    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    for (int i = 0; i < 100; ++i) {
        stalled.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket* socket = stalled.back().get();
        const QByteArray sent = i % 2 ? hello : hello.left(10);
        QObject::connect(socket, &QAbstractSocket::connected, socket, [socket, sent] { socket->write(sent); });
        // Each loopback has its own listener: either may take the honest clients.
        socket->connectToHost(i / 2 % 2 ? QHostAddress::LocalHost : QHostAddress::LocalHostIPv6, server.Port());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(stalled.begin(), stalled.end(),
                           [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() == 0; });
    }, 5000));
    QTest::qWait(100);

    QElapsedTimer clock;
    clock.start();
    auto burst = StartBurst(server.Port(), 500);
    EXPECT_EQ(AnsweredOf(burst, 60000), 500);
    std::printf("500 honest clients beside 100 stalled answered in %lld ms\n", static_cast<long long>(clock.elapsed()));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::none_of(stalled.begin(), stalled.end(), [](const auto& s) {
            s->readAll();
            return s->state() == QAbstractSocket::ConnectedState;
        });
    }, limitMs * 3)) << "a stalled client was never closed";
}

TEST(DevServer, EscapesControlCharactersInItsLog) {
    DevServerProcess server;
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(Get(server.BaseUrl() + "/api/trade/alerts/x%0D%0Aforged%20line%1B", ondel::test::DevCaFile(), false, "DELETE").status,
              401);
    server.Stop();
    const QString log = server.Log();
    EXPECT_FALSE(log.contains(QStringLiteral("\nforged line"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("DELETE /api/trade/alerts/x\\x0d\\x0aforged line\\x1b 401"))) << log.toStdString();
}

namespace {

struct ServerRun {
    int Code = -1;
    QString Err;
};

// Runs the dev server with these arguments until it exits (or 5 s pass).
ServerRun RunServer(const QStringList& args, const QByteArray& input = {}, bool certs = true) {
    QProcess p;
    QStringList all = args;
    if (certs)
        all += {"--cert", ondel::test::DevCertDir() + "/server.crt", "--key", ondel::test::DevCertDir() + "/server.key"};
    if (!certs) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("ONDEL_DEV_CERT_DIR"));
        p.setProcessEnvironment(env);
    }
    p.start(QStringLiteral(ONDEL_DEVSERVER_PATH), all);
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

QString Seed(QTemporaryDir& dir, const QByteArray& text) {
    static int n = 0;
    const QString path = dir.filePath(QStringLiteral("seed-%1.json").arg(++n));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

}  // namespace

// The .localhost names resolve to both loopbacks: a port another program holds on ::1 is never half-served.
TEST(DevServer, NeverServesOneLoopbackOfAPortAnotherProgramHoldsOnTheOther) {
    QTcpServer six;
    if (!six.listen(QHostAddress::LocalHostIPv6))
        GTEST_SKIP() << "no IPv6 loopback";
    {
        QTcpServer four;
        if (!four.listen(QHostAddress::LocalHost, six.serverPort()))
            GTEST_SKIP() << "the port is taken on 127.0.0.1 too";
    }
    const ServerRun run = RunServer({"--port", QString::number(six.serverPort())});
    EXPECT_EQ(run.Code, 1) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("taken on ::1")) << run.Err.toStdString();
}

// A test program that dies, however it dies, takes the dev servers it started with it. The child is this
// program again, running only the test below: it starts a server, says its process id and waits to be killed.
TEST(DevServer, EndsWhenTheTestProgramThatStartedItDies) {
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("ONDEL_TEST_SERVER_CHILD", "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DevServer.ChildStartsAServerAndWaits"});
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        out += child.readAllStandardOutput();
        return out.contains("server pid ") && out.indexOf('\n', out.indexOf("server pid ")) > 0;
    }, 20000)) << out.toStdString();
    const qsizetype at = out.indexOf("server pid ") + 11;
    const pid_t server = pid_t(out.mid(at, out.indexOf('\n', at) - at).trimmed().toLongLong());
    ASSERT_GT(server, 0);
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(5000);
    // Ended (a zombie until whoever adopted it reaps it).
    const auto runs = [server] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(server));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close > 0 && line.mid(close + 2, 1) != "Z";
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !runs(); }, 10000)) << "the dev server still runs";
}

TEST(DevServer, ChildStartsAServerAndWaits) {
    if (qEnvironmentVariable("ONDEL_TEST_SERVER_CHILD") != "1")
        GTEST_SKIP() << "the child of EndsWhenTheTestProgramThatStartedItDies";
    DevServerProcess server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    std::printf("server pid %lld\n", static_cast<long long>(server.Pid()));
    std::fflush(stdout);
    QTest::qWait(60000);
}

TEST(DevServer, RefusesEveryOptionOutOfShapeWithAReason) {
    QTemporaryDir dir;
    struct Case {
        QStringList args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {{"--port", "-1"}, 2, "--port takes a whole number from 0 to 65535"},
        {{"--port", "99999"}, 2, "--port takes a whole number from 0 to 65535"},
        {{"--gateway-port", "70000"}, 2, "--gateway-port takes a whole number from 0 to 65535"},
        {{"--tick-ms", "abc"}, 2, "--tick-ms takes a whole number"},
        {{"--keepalive-ms", "abc"}, 2, "--keepalive-ms takes a whole number"},
        {{"--keepalive-ms", "0"}, 2, "--keepalive-ms takes a whole number from 100"},
        {{"--market-seed", "1.5"}, 2, "--market-seed takes a whole number"},
        {{"--load-symbols", "5001"}, 2, "--load-symbols takes a whole number from 0 to 5000"},
        {{"--handshake-ms", "0"}, 2, "--handshake-ms takes a whole number"},
        {{"--port-file", dir.filePath("missing/port")}, 1, "cannot write the port file"},
        {{"--seed", Seed(dir, R"([{"accountNumber":"1","password":"p"}])")}, 1, "is not a JSON object"},
        {{"--seed", Seed(dir, R"({"accounts":[{"accountNumber":"1","password":"p"})")}, 1, "is not a JSON object (is it complete?)"},
        {{"--seed", Seed(dir, R"({"acounts":[]})")}, 1, "unknown member \"acounts\""},
        {{"--seed", Seed(dir, R"({"accounts":{"accountNumber":"1"}})")}, 1, "\"accounts\" is not an array"},
        {{"--seed", Seed(dir, R"({"accounts":[{"accountNumber":1,"password":"p"}]})")}, 1, "account 1: \"accountNumber\" is not a string"},
        {{"--seed", Seed(dir, R"({"accounts":[{"accountNumber":"1","password":"p","balance":"lots"}]})")}, 1,
         "\"balance\" is not a finite number"},
        {{"--seed", Seed(dir, R"({"accounts":[{"accountNumber":"1","password":"p","accountMode":"GOLD"}]})")}, 1,
         "accountMode is DEMO or LIVE"},
        {{"--account", "1:secret"}, 1, "Unknown option 'account'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').left(120).toStdString());
        const ServerRun r = RunServer(c.args);
        EXPECT_EQ(r.Code, c.code) << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains(QString::fromUtf8(c.message))) << r.Err.toStdString();
    }
    const ServerRun noCerts = RunServer({}, {}, false);
    EXPECT_EQ(noCerts.Code, 2);
    EXPECT_TRUE(noCerts.Err.contains("ONDEL_DEV_CERT_DIR")) << noCerts.Err.toStdString();
}

TEST(DevServer, TakesPasswordsFromStandardInputAndWarnsWithoutAccounts) {
    QTemporaryDir dir;
    {
        DevServerProcess empty({"--seed", Seed(dir, R"({"accounts":[]})")});
        ASSERT_TRUE(empty.Start());
        empty.Stop();
        EXPECT_TRUE(empty.Log().contains("warning: no accounts")) << empty.Log().toStdString();
    }
    // A wrong line on standard input stops the start, naming the line, not the password.
    const ServerRun bad = RunServer({"--accounts-stdin"}, "7001:pw-one\n7002\n");
    EXPECT_EQ(bad.Code, 1);
    EXPECT_TRUE(bad.Err.contains("standard input, line 2")) << bad.Err.toStdString();
    EXPECT_FALSE(bad.Err.contains("pw-one"));

    QProcess p;
    p.start(QStringLiteral(ONDEL_DEVSERVER_PATH),
            {"--accounts-stdin", "--cert", ondel::test::DevCertDir() + "/server.crt", "--key", ondel::test::DevCertDir() + "/server.key"});
    ASSERT_TRUE(p.waitForStarted());
    p.write("7001:pw-from-stdin\n");
    p.closeWriteChannel();
    QByteArray out;
    for (int i = 0; i < 100 && !out.contains('\n'); ++i) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    const quint16 port = quint16(out.mid(out.indexOf("port ") + 5).trimmed().toUInt());
    ASSERT_NE(port, 0) << out.toStdString() << p.readAllStandardError().toStdString();
    ondel::api::ApiClient client;
    client.SetHost(QStringLiteral("trade.ondel.localhost:%1").arg(port));
    const auto login = QCoro::waitFor(client.LoginAsync(QStringLiteral("7001"), QStringLiteral("pw-from-stdin"), false));
    EXPECT_TRUE(login.Ok()) << login.Error().toStdString();
    p.terminate();
    p.waitForFinished();
    EXPECT_FALSE(p.readAllStandardError().contains("warning: no accounts"));
}
