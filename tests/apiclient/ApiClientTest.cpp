/*
 * Drives the HTTP client, and for two tests its transport alone, over real sockets: most requests
 * go to one development server process that the fixture starts for the suite, the rest to small
 * TCP servers inside a test that hold a connection open or record exact bytes. A test builds a
 * client from shared options, sends a call through the event loop of its own thread, and checks
 * the result, the failure signal, the timing or what the server echoes back. Name look-ups go
 * through replaceable functions, which lets tests hang, fail, count or redirect them. The resolver
 * state, the activity clock and SSL_CERT_FILE are process-wide, so tests put them back or count
 * from a starting value.
 */
#include "shared/api/ApiClient.h"
#include "shared/api/ClientInstance.h"
#include "shared/api/HttpTransport.h"
#include "shared/api/UserActivity.h"
#include "shared/diagnostics/PerfLog.h"
#include "support/DevServerProcess.h"
#include "support/RawWrites.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <netdb.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include "support/RawWrites.h"

using namespace ondel::api;
using ondel::io::JsonElement;
using ondel::test::DevServerProcess;

namespace {

// Names under ".invalid" never resolve, without asking a name server; every other name resolves as usual.
int LoopbackOnlyLookup(const char* host, addrinfo** out) {
    // EAI_NONAME is the code getaddrinfo itself gives for an unknown name, so the client words it
    // like a real failure: the transport test expects "Name or service not known
    // (nowhere.invalid:443)".
    if (QByteArray(host).endsWith(".invalid"))
        return EAI_NONAME;
    addrinfo hints = {};
    // Both address families are wanted. No service is passed, so the addresses carry port 0 and
    // the port has to come from the caller. The list must be released with freeaddrinfo by whoever
    // receives it.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    return ::getaddrinfo(host, nullptr, &hints, out);
}

// Runs a call to its end and tells whether it was passed on as a cancellation.
QCoro::Task<bool> EndsCancelled(QCoro::Task<ApiResult<JsonElement>> call) {
    // The result itself is dropped: an ordinary end, successful or failed, gives false, and
    // RequestCancelled gives true. Another exception passes on to the awaiting code. The task is
    // taken by value so that it lives in this coroutine's frame while the call is under way.
    try {
        co_await std::move(call);
    } catch (const RequestCancelled&) {
        co_return true;
    }
    co_return false;
}

// "both.localhost" resolves to ::1 first and 127.0.0.1 second, as a name server may order them.
int SixFirstLookup(const char* host, addrinfo** out) {
    if (QByteArray(host) != "both.localhost")
        return LoopbackOnlyLookup(host, out);
    addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    // The addresses are given as numbers, so this flag turns them into structures without a query.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo *six = nullptr, *four = nullptr;
    if (::getaddrinfo("::1", nullptr, &hints, &six) != 0 || ::getaddrinfo("127.0.0.1", nullptr, &hints, &four) != 0)
        return EAI_FAIL;
    addrinfo* last = six;
    // A getaddrinfo list can hold several nodes, so the second list is linked at the tail of the
    // first. Freeing the head later releases both, because freeaddrinfo follows ai_next.
    while (last->ai_next)
        last = last->ai_next;
    last->ai_next = four;
    *out = six;
    return 0;
}

// The server is shared by the suite, while clients belong to a single test. What the server
// records can outlive a test, which is why the test that counts requests clears the record before
// it starts.
class ApiClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A client takes its CA file from this variable while it is being constructed, so it has
        // to be set before the first client exists. A value already in the environment is kept.
        if (qEnvironmentVariableIsEmpty("SSL_CERT_FILE"))
            qputenv("SSL_CERT_FILE", ondel::test::DevCaFile().toUtf8());
        server = new DevServerProcess();
        QString error;
        // The pointer is set before the start is tried, so a failed start still leaves an object
        // for TearDownTestSuite to delete.
        ASSERT_TRUE(server->Start(&error)) << error.toStdString();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // A clock set by a test would otherwise stay for the tests after it. This runs even when a
    // test stopped at a failed ASSERT.
    void TearDown() override { UserActivity::SetClock(nullptr); }

    // The port is read from the running server at the time of the call, so the host cannot be
    // built before the suite is set up.
    static QString Host() { return QStringLiteral("trade.ondel.localhost:%1").arg(server->Port()); }

    // The default argument is evaluated anew for each call, so a test may change its own options
    // without touching another's. The host is a separate step; tests that need a different one
    // construct ApiClient directly.
    static std::unique_ptr<ApiClient> Client(ApiClient::Options options = MakeOptions()) {
        auto client = std::make_unique<ApiClient>(std::move(options));
        client->SetHost(Host());
        return client;
    }
    static ApiClient::Options MakeOptions() {
        ApiClient::Options o;
        o.BuildId = QStringLiteral("b-123");
        o.Lookup = &LoopbackOnlyLookup;
        return o;
    }
    static ApiResult<JsonElement> Get(ApiClient& client, const QString& path, std::stop_token cancel = {}) {
        // waitFor runs the event loop of this thread until the task ends, so timers and in-test
        // servers keep working during the call.
        return QCoro::waitFor(client.GetJsonAsync(path, cancel));
    }

    static DevServerProcess* server;
};

DevServerProcess* ApiClientTest::server = nullptr;

}  // namespace

// The echo route answers with the request as the server received it, so these checks read what
// went over the wire and not what the client meant to send.
TEST_F(ApiClientTest, SendsTheClientHeadersOnEveryRequestAndTheIdleMarkerOnlyWhenIdle) {
    auto client = Client();
    // Without a fresh touch, the idle time would depend on how long ago earlier activity was, and
    // the marker expected to be absent below could appear.
    UserActivity::Touch();
    const auto get = Get(*client, "/dev/echo");
    ASSERT_TRUE(get.Ok()) << get.Error().toStdString();
    const JsonElement h = get.Value()["headers"];
    EXPECT_EQ(h["x-client-platform"].String(), "DESKTOP_NATIVE");
    EXPECT_EQ(h["x-client-build"].String(), "b-123");
    EXPECT_EQ(h["x-client-instance"].String(), ClientInstance::Id());
    EXPECT_EQ(h["accept"].String(), "application/json");
    EXPECT_FALSE(h.Has(u"accept-encoding"));     // answers are never compressed
    EXPECT_FALSE(h.Has(u"x-ondel-background"));

    const auto post = QCoro::waitFor(ondel::api::Raw(*client).PostJsonAsync("/dev/echo", JsonBody::Value(JsonBody::Object{{"a", 1}})));
    ASSERT_TRUE(post.Ok());
    EXPECT_EQ(post.Value()["method"].String(), "POST");
    EXPECT_EQ(post.Value()["headers"]["content-type"].String(), "application/json; charset=utf-8");
    EXPECT_EQ(post.Value()["body"].String(), R"({"a":1})");
    EXPECT_EQ(post.Value()["headers"]["x-client-platform"].String(), "DESKTOP_NATIVE");

    // A send without a body still carries an empty JSON-typed content.
    const auto empty = QCoro::waitFor(ondel::api::Raw(*client).SendJsonAsync("DELETE", "/dev/echo", std::nullopt));
    EXPECT_EQ(empty.Value()["method"].String(), "DELETE");
    EXPECT_EQ(empty.Value()["headers"]["content-type"].String(), "application/json; charset=utf-8");
    EXPECT_EQ(empty.Value()["body"].String(), "");

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The limit is exclusive: with activity at now, a request at now + 30000 ms carries no marker
    // and one at now + 30001 ms carries "1". Both clocks are frozen, because a running one would
    // push the first case over the limit. An absent header reads as an empty string.
    for (const auto& [afterMs, marked] : {std::pair{30000, false}, {30001, true}}) {
        SCOPED_TRACE(afterMs);
        UserActivity::SetClock([now] { return now; });
        UserActivity::Touch();
        // This clock stays in place after the loop turn ends, and the request of the second client
        // below still runs under it, so the offset is copied into the lambda and not referenced.
        UserActivity::SetClock([now, afterMs = afterMs] { return now + afterMs; });
        const auto idle = Get(*client, "/dev/echo");
        EXPECT_EQ(idle.Value()["headers"]["x-ondel-background"].String(), marked ? "1" : "");
    }

    // Every client of the process sends the same instance id.
    auto other = Client();
    EXPECT_EQ(Get(*other, "/dev/echo").Value()["headers"]["x-client-instance"].String(), ClientInstance::Id());
}

TEST_F(ApiClientTest, KeepsTheSessionCookieAndExportsImportsAndExpiresIt) {
    const QString name = ApiClient::TradeSessionCookie;
    auto client = Client();
    // With no host set there is nothing to look a cookie up for, and the export has to answer with
    // an empty optional.
    ApiClient hostless;
    EXPECT_FALSE(hostless.ExportCookie(name).has_value());

    // Two views are compared from here on: ExportCookie shows what the client holds, while the
    // check route answers 401 unless the cookie really arrives with the given value.
    ASSERT_TRUE(Get(*client, "/dev/cookie/set?name=ondel_trade_session&value=s1").Ok());
    EXPECT_EQ(client->ExportCookie(name), "s1");
    EXPECT_EQ(client->ExportCookie("ONDEL_TRADE_SESSION"), "s1");    // export ignores letter case
    EXPECT_TRUE(Get(*client, "/dev/cookie/check?name=ondel_trade_session&value=s1").Ok());

    client->ExpireCookies("ONDEL_TRADE_SESSION");                     // expiry does not
    EXPECT_EQ(client->ExportCookie(name), "s1");
    client->ExpireCookies(name);
    EXPECT_FALSE(client->ExportCookie(name).has_value());
    const auto refused = Get(*client, "/dev/cookie/check?name=ondel_trade_session&value=s1");
    EXPECT_EQ(refused.Status(), 401);
    EXPECT_EQ(refused.Error(), "NOT_AUTHENTICATED");

    // A remembered session moves into a fresh client, with blanks around the host removed.
    ApiClient fresh(MakeOptions());
    // Importing a cookie also sets the client's host: there is no SetHost call before it, and yet
    // the base URL is complete afterwards.
    fresh.ImportCookie("  " + Host() + " ", name, "s2");
    EXPECT_EQ(fresh.BaseUrl(), "https://" + Host());
    EXPECT_EQ(fresh.ExportCookie(name), "s2");
    EXPECT_TRUE(Get(fresh, "/dev/cookie/check?name=ondel_trade_session&value=s2").Ok());

    // Cookies stay with the host they were set for.
    fresh.SetHost(QStringLiteral("feed.ondel.localhost:%1").arg(server->Port()));
    // Both host names lead to the same server and port, so the name alone separates their cookies.
    // Changing the host hides the cookie without deleting it: s2 is there again once the first
    // host is set back.
    EXPECT_FALSE(fresh.ExportCookie(name).has_value());
    EXPECT_EQ(Get(fresh, "/dev/cookie/check?name=ondel_trade_session&value=s2").Status(), 401);
    fresh.SetHost(Host());
    EXPECT_EQ(fresh.ExportCookie(name), "s2");
}

TEST_F(ApiClientTest, ReadsAnswersIntoResultsAndReportsEveryFailureOnce) {
    auto client = Client();
    QList<ApiFailure> failures;
    std::mutex gate;
    // The signal can be emitted on the I/O thread. A direct connection runs the lambda there and
    // then, so the list is filled by the time the call returns; a queued one could arrive after
    // the size is checked. The mutex covers the access from that other thread.
    QObject::connect(client.get(), &ApiClient::RequestFailed, client.get(), [&](const ApiFailure& f) {
        std::lock_guard lock(gate);
        failures << f;
    }, Qt::DirectConnection);

    struct Case {
        QString path;
        bool ok;
        int status;
        QString error;
        QString errorBody;
    };
    // An "error" string in the body becomes the error text, and a number there leaves it empty.
    // MARKET_CLOSED is worded from its opening time: 2024-06-03T21:05Z falls on a Monday, giving
    // "opens Monday 21:05 UTC". Without a JSON body the text falls back to the status, as in
    // "request failed (404)".
    const Case cases[] = {
        {"/dev/answer?status=400&body=%7B%22error%22%3A%22INVALID_SLTP%22%7D", false, 400, "INVALID_SLTP", R"({"error":"INVALID_SLTP"})"},
        {"/dev/answer?status=400&body=%7B%22error%22%3A5%7D", false, 400, "", R"({"error":5})"},
        {"/dev/answer?status=422&body=%7B%22error%22%3A%22MARKET_CLOSED%22%2C%22nextOpenAt%22%3A%222024-06-03T21%3A05%3A00Z%22%7D",
         false, 422, "Market closed, opens Monday 21:05 UTC", R"({"error":"MARKET_CLOSED","nextOpenAt":"2024-06-03T21:05:00Z"})"},
        {"/dev/answer?status=404", false, 404, "request failed (404)", ""},
        {"/dev/answer?status=500&type=text/plain&body=boom", false, 500, "request failed (500)", "boom"},
        {"/dev/answer?status=204", true, 204, "", ""},
        // A success that cannot be read is no success: a proxy's page, a read answered with nothing.
        {"/dev/answer?status=200&type=text/html&body=%3Chtml%3E502%3C%2Fhtml%3E", false, 200, "unexpected answer", "<html>502</html>"},
        {"/dev/answer?status=200&body=%7B%22positions%22%3A%5B", false, 200, "unexpected answer", R"({"positions":[)"},
        {"/dev/answer?status=200", false, 200, "unexpected answer", ""},
    };
    int expectedFailures = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto r = Get(*client, c.path);
        EXPECT_EQ(r.Ok(), c.ok);
        EXPECT_EQ(r.Status(), c.status);
        EXPECT_EQ(r.Error(), c.error);
        EXPECT_EQ(r.ErrorBody(), c.errorBody);
        if (c.ok) {
            // A 204 succeeds with an undefined value, so a caller cannot count on fields being
            // there. A 200 with an empty body is a failure instead, as the last case shows.
            EXPECT_TRUE(r.Value().IsUndefined());
        } else {
            ++expectedFailures;
            // Comparing with a running count catches a missing report as well as a doubled one. It
            // has to be an ASSERT, because last() on an empty list is not allowed.
            ASSERT_EQ(failures.size(), expectedFailures);
            EXPECT_EQ(failures.last(), (ApiFailure{"GET", c.path, c.status, c.error, c.errorBody}));
        }
    }
    EXPECT_EQ(failures.size(), expectedFailures);
}

TEST_F(ApiClientTest, ReadsServerTimeAndXHeadersOfTheAnswer) {
    auto client = Client();
    // Two Server-Timing durations are sent, 3 and 12.5, and ServerMs gives 12.5, neither the first
    // nor the sum of 15.5. Header names come back in lower case and sorted, and names that do not
    // start with "x-" are left out.
    const auto r = Get(*client, "/dev/answer?body=%7B%7D&header=X-Total-Count:42&header=x-row-limit:10"
                                "&header=Server-Timing:db;dur=3,%20app;dur=12.5");
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.ServerMs(), 12.5);
    EXPECT_EQ(r.Headers().keys(), (QList<QString>{"x-row-limit", "x-total-count"}));
    EXPECT_EQ(r.TotalCount(), 42);
    EXPECT_EQ(r.RowLimit(), 10);
}

TEST_F(ApiClientTest, WordsTransportFailuresAndReportsThemWithStatusZero) {
    // Listening once and closing again yields a port number that was free a moment ago, so a
    // connection to it is expected to be refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    struct Case {
        QString host;
        QString path;
        QString errorStart;
        bool systemCa = false;
    };
    const Case cases[] = {
        {QStringLiteral("127.0.0.1:%1").arg(closedPort), "/api/trade/me", "network error: could not connect to 127.0.0.1"},
        {"nowhere.invalid", "/api/trade/me", "network error: Name or service not known (nowhere.invalid:443)"},
        {Host(), "/dev/drop", "network error: "},
        {"", "/api/trade/me", "network error: "},
        // A server whose certificate is not trusted is never talked to.
        {Host(), "/dev/answer", "network error: SSL certificate problem", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.toStdString() + c.path.toStdString());
        const QByteArray savedCa = qgetenv("SSL_CERT_FILE");
        // The system bundle does not vouch for the development certificate, so the handshake
        // fails. The variable is swapped just around the constructor, which is when it is read;
        // restoring it afterwards keeps later clients able to reach the server.
        if (c.systemCa)
            qputenv("SSL_CERT_FILE", "/etc/ssl/certs/ca-certificates.crt");
        ApiClient client(MakeOptions());
        qputenv("SSL_CERT_FILE", savedCa);
        client.SetHost(c.host);
        QList<ApiFailure> failures;
        QObject::connect(&client, &ApiClient::RequestFailed, &client, [&](const ApiFailure& f) { failures << f; },
                         Qt::DirectConnection);
        const auto r = Get(client, c.path);
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.Status(), 0);
        EXPECT_TRUE(r.Error().startsWith(c.errorStart)) << r.Error().toStdString();
        // Two cases expect no more than the bare prefix, so this check demands that a reason
        // follows it.
        EXPECT_GT(r.Error().size(), QStringLiteral("network error: ").size());
        EXPECT_EQ(r.ErrorBody(), "");
        ASSERT_EQ(failures.size(), 1);
        EXPECT_EQ(failures[0], (ApiFailure{"GET", c.path, 0, r.Error(), ""}));
    }
}

TEST_F(ApiClientTest, PassesOnTheCallersCancellationButReportsItsOwnTimeOut) {
    ApiClient::Options options = MakeOptions();
    // The limit sits between the other times in this test: far below the 3000 ms the server waits,
    // and above the 350 ms within which the cancelled call must have ended.
    options.TimeoutMs = 400;
    auto client = Client(options);
    int reported = 0;
    QObject::connect(client.get(), &ApiClient::RequestFailed, client.get(), [&](const ApiFailure&) { ++reported; },
                     Qt::DirectConnection);

    // The client's own time-out is a failed result.
    const auto timedOut = Get(*client, "/dev/answer?delayMs=3000&body=%7B%7D");
    EXPECT_FALSE(timedOut.Ok());
    EXPECT_EQ(timedOut.Error(), "request timed out");
    EXPECT_EQ(timedOut.Status(), 0);
    EXPECT_EQ(reported, 1);

    // The caller's cancellation comes back as a cancellation, unreported, long before any time-out.
    std::stop_source cancel;
    QTimer::singleShot(50, [&] { cancel.request_stop(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(QCoro::waitFor(EndsCancelled(client->GetJsonAsync("/dev/answer?delayMs=3000&body=%7B%7D", cancel.get_token()))));
    // Ending before the 400 ms time-out shows that the stop request at about 50 ms ended the call.
    EXPECT_LT(clock.elapsed(), 350);
    // The token is already stopped here, so a call that starts out cancelled has to end the same
    // way as one stopped midway.
    EXPECT_TRUE(QCoro::waitFor(EndsCancelled(ondel::api::Raw(*client).PostJsonAsync("/dev/echo", std::nullopt, cancel.get_token()))));
    EXPECT_EQ(reported, 1);

    // An upload that times out is passed on as a cancellation too.
    EXPECT_TRUE(QCoro::waitFor(EndsCancelled(
        ondel::api::Raw(*client).PostMultipartAsync("/dev/answer?delayMs=3000", {{"note", "x"}}, {{"file", "a.pdf", "%PDF"}}))));
    // The upload ran into the client's own time-out, yet the count stays at one: unlike the
    // timed-out GET above, it is not signalled.
    EXPECT_EQ(reported, 1);
}

TEST_F(ApiClientTest, UploadsAMultipartForm) {
    auto client = Client();
    const auto r = QCoro::waitFor(ondel::api::Raw(*client).PostMultipartAsync("/dev/echo", {{"kind", "ID"}, {"note", "front"}},
                                                             {{"document", "id.png", QByteArray("\x89PNG\r\n", 6)}}));
    ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
    EXPECT_TRUE(r.Value()["headers"]["content-type"].String().startsWith("multipart/form-data; boundary="));
    const QString body = r.Value()["body"].String();
    const qsizetype kind = body.indexOf("name=\"kind\""), note = body.indexOf("name=\"note\""),
                    doc = body.indexOf("name=\"document\"; filename=\"id.png\"");
    // indexOf gives -1 for a missing part, and the chain catches that for all three: kind must be
    // above 0, note above kind and doc above note. The same chain proves that fields come in the
    // order given, with the file last.
    EXPECT_TRUE(kind > 0 && note > kind && doc > note) << body.toStdString();
}

TEST_F(ApiClientTest, RefusesSendsLocallyWhileTheUpdateGateIsOn) {
    ApiClient::Options options = MakeOptions();
    // The gate writes to this list by reference, so the list is declared before the client and
    // outlives it.
    QStringList asked;
    options.UpdateGate = [&](const QString& method, const QString& path) -> std::optional<GateRefusal> {
        asked << method + ' ' + path;
        return GateRefusal{"UPDATE_REQUIRED", R"({"error":"UPDATE_REQUIRED","minVersion":"2.0.0","latestVersion":"2.1.0"})", 426};
    };
    auto client = Client(options);
    int reported = 0;
    QObject::connect(client.get(), &ApiClient::RequestFailed, client.get(), [&](const ApiFailure&) { ++reported; },
                     Qt::DirectConnection);
    const auto post = QCoro::waitFor(ondel::api::Raw(*client).PostJsonAsync("/api/trade/orders", std::nullopt));
    EXPECT_FALSE(post.Ok());
    EXPECT_EQ(post.Status(), 426);
    EXPECT_EQ(post.Error(), "UPDATE_REQUIRED");
    EXPECT_TRUE(post.ErrorBody().contains("minVersion"));
    // A local refusal comes back through the result alone; RequestFailed is not emitted for it.
    EXPECT_EQ(reported, 0);
    EXPECT_TRUE(Get(*client, "/api/health").Ok());     // GET never asks the gate
    EXPECT_EQ(asked, QStringList{"POST /api/trade/orders"});
}

// A trader's write whose id is a dot segment would be resolved by the transport to another route: refused before
// anything is sent (the update gate, asked before every send, is never asked).
TEST_F(ApiClientTest, RefusesAWriteWhoseIdIsNoSegmentBeforeSending) {
    ApiClient::Options options = MakeOptions();
    QStringList asked;
    // Returning nullopt lets the send go ahead, so this gate merely records which writes got as
    // far as being sent.
    options.UpdateGate = [&](const QString& method, const QString& path) -> std::optional<GateRefusal> {
        asked << method + ' ' + path;
        return std::nullopt;
    };
    auto client = Client(options);
    for (const QString& id : {QStringLiteral(".."), QStringLiteral("."), QString()}) {
        SCOPED_TRACE(id.toStdString());
        // Three ids times three kinds of write make nine calls. The braced list is completed first
        // and lives until the loop ends, so the references into it stay valid.
        for (const auto& r : {QCoro::waitFor(client->CancelOrderAsync(id)), QCoro::waitFor(client->DeleteAlertAsync(id)),
                              QCoro::waitFor(client->ClosePositionAsync(id, QStringLiteral("1.08"), std::nullopt, std::nullopt))}) {
            EXPECT_FALSE(r.Ok());
            EXPECT_EQ(r.Error(), ApiClient::InvalidIdentifier);
            EXPECT_EQ(r.Status(), 0);
            EXPECT_EQ(r.DeliveryState(), Delivery::NotSent);
        }
    }
    EXPECT_EQ(asked, QStringList{});
    // An id with a slash is one segment: the write goes to its own route.
    QCoro::waitFor(client->CancelOrderAsync(QStringLiteral("o/1")));
    // The slash in "o/1" is escaped as %2F, which keeps it from splitting the path into two
    // segments. The answer of the server is ignored, since the recorded path is what counts.
    EXPECT_EQ(asked, QStringList{"DELETE /api/trade/orders/o%2F1"});
}

TEST_F(ApiClientTest, IgnoresASubscriberThatThrows) {
    auto client = Client();
    // With a direct connection the exception is thrown into the code that emits the signal, so the
    // client has to absorb it there for the 503 result to reach the caller.
    QObject::connect(client.get(), &ApiClient::RequestFailed, client.get(),
                     [](const ApiFailure&) { throw std::runtime_error("subscriber failed"); }, Qt::DirectConnection);
    const auto r = Get(*client, "/dev/answer?status=503");
    EXPECT_EQ(r.Status(), 503);
    EXPECT_EQ(r.Error(), "request failed (503)");
}

TEST_F(ApiClientTest, NeverBlocksTheUiThreadWhileARequestRuns) {
    auto client = Client();
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longestGap = 0;
    int ticks = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    // A blocked thread cannot run the timer, so blocking shows up as a long gap between ticks. At
    // 10 ms a tick, an 800 ms request allows about 80; asking for more than 40, and gaps under 150
    // ms, leaves room for a busy machine.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - last);
        last = now;
        ++ticks;
    });
    timer.start();
    const auto r = Get(*client, "/dev/answer?delayMs=800&body=%7B%7D");
    timer.stop();
    ASSERT_TRUE(r.Ok());
    EXPECT_GE(clock.elapsed(), 800);
    EXPECT_GT(ticks, 40);
    EXPECT_LT(longestGap, 150);
}

TEST_F(ApiClientTest, TimesCallsIntoThePerformanceLogWithoutQueryOrSecrets) {
    using ondel::diagnostics::PerfLog;
    QTemporaryDir dir;
    ASSERT_TRUE(PerfLog::Start(dir.path()));
    auto client = Client();
    ASSERT_TRUE(Get(*client, "/dev/answer?body=%7B%7D&header=Set-Cookie:ondel_trade_session%3Dtopsecret%3B%20Path%3D%2F").Ok());
    // Proves that the secret really reached the client. Otherwise its absence from the log lines
    // below would say nothing.
    EXPECT_EQ(client->ExportCookie(ApiClient::TradeSessionCookie), "topsecret");
    ASSERT_TRUE(Get(*client, "/dev/answer?status=200&body=%7B%7D").Ok());
    PerfLog::Reset();

    const QStringList files = QDir(dir.path()).entryList({"perf-*.jsonl"});
    ASSERT_EQ(files.size(), 1);
    QFile f(dir.filePath(files[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    for (const QByteArray& line : lines) {
        EXPECT_TRUE(PerfLog::Violations(QString::fromUtf8(line)).isEmpty()) << line.toStdString();
        EXPECT_FALSE(line.contains("topsecret"));
    }
    const JsonElement first = ondel::io::ParseJson(lines[0]), second = ondel::io::ParseJson(lines[1]);
    EXPECT_EQ(first["kind"].String(), "api");
    EXPECT_EQ(first["method"].String(), "GET");
    // The request went to "/dev/answer?body=..."; the logged route stops before the question mark.
    EXPECT_EQ(first["route"].String(), "/dev/answer");
    EXPECT_EQ(first["status"].Int64(), 200);
    // Only the call that opened the connection carries its phases.
    EXPECT_TRUE(first.Has(u"connectMs") && first.Has(u"tlsMs") && first.Has(u"dnsMs")) << lines[0].toStdString();
    EXPECT_FALSE(second.Has(u"connectMs") || second.Has(u"tlsMs") || second.Has(u"dnsMs")) << lines[1].toStdString();
    EXPECT_GE(*first["totalMs"].Double(), *first["ttfbMs"].Double());
}

TEST_F(ApiClientTest, TriesIPv4AddressesBeforeIPv6) {
    QTcpServer four, six;
    ASSERT_TRUE(four.listen(QHostAddress::LocalHost));
    // Both servers need the same port, so that the address alone decides which one is reached. The
    // resolver lists ::1 first, and a client that simply followed its order would connect to the
    // IPv6 server.
    if (!six.listen(QHostAddress::LocalHostIPv6, four.serverPort()))
        GTEST_SKIP() << "no IPv6 loopback";
    ApiClient::Options options = MakeOptions();
    options.Lookup = &SixFirstLookup;
    // The servers accept the connection but do not speak TLS, so the call runs until its limit; a
    // short one keeps the test quick.
    options.TimeoutMs = 300;
    ApiClient client(options);
    client.SetHost(QStringLiteral("both.localhost:%1").arg(four.serverPort()));
    const auto r = Get(client, "/api/health");     // nobody answers: only where it connected matters
    EXPECT_FALSE(r.Ok());
    // The connection may already have been accepted while the call ran the event loop. It is
    // checked first, because waiting then would look for a further connection and time out.
    EXPECT_TRUE(four.hasPendingConnections() || four.waitForNewConnection(100));
    EXPECT_FALSE(six.hasPendingConnections());
}

namespace {

// QCoro tasks start running when they are created, so the calls are already under way together and
// awaiting them one by one does not put them in sequence. Results keep the order of the calls, not
// that of the answers. The vector is taken by value so that the tasks live in the coroutine's
// frame.
QCoro::Task<QList<ApiResult<JsonElement>>> AwaitAll(std::vector<QCoro::Task<ApiResult<JsonElement>>> calls) {
    QList<ApiResult<JsonElement>> results;
    for (auto& call : calls)
        results << co_await std::move(call);
    co_return results;
}

}  // namespace

TEST_F(ApiClientTest, ServesManyConcurrentCallsAndEndsPendingOnesWhenClosed) {
    auto client = Client();
    ASSERT_TRUE(Get(*client, "/dev/cookie/set?name=ondel_trade_session&value=many").Ok());
    std::vector<QCoro::Task<ApiResult<JsonElement>>> calls;
    // Even calls check the cookie and odd ones ask for their own number: i = 13 waits 13 % 7 * 10
    // = 60 ms and gets {"n":13}. arg() fills the lowest-numbered marker first, so %1 takes the
    // delay and %2 the number, while escapes such as %22, %3A and %7B count as higher markers and
    // stay untouched.
    for (int i = 0; i < 40; ++i)
        calls.push_back(i % 2 ? client->GetJsonAsync(QStringLiteral("/dev/answer?delayMs=%1&body=%7B%22n%22%3A%2%7D").arg(i % 7 * 10).arg(i))
                              : client->GetJsonAsync("/dev/cookie/check?name=ondel_trade_session&value=many"));
    const auto results = QCoro::waitFor(AwaitAll(std::move(calls)));
    ASSERT_EQ(results.size(), 40);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(results[i].Ok()) << results[i].Error().toStdString();
        if (i % 2) {
            // Answers arrive in mixed order because of the differing delays; the number proves
            // that each reached the call that asked for it.
            EXPECT_EQ(results[i].Value()["n"].Int64(), i);
        }
    }

    // Closing the client ends what is still under way; nothing is reported by a client that is gone.
    int reported = 0;
    // Without a context object Qt calls the lambda directly in the emitting thread, so a late
    // report would be counted at once and not wait in an event queue.
    QObject::connect(client.get(), &ApiClient::RequestFailed, [&](const ApiFailure&) { ++reported; });
    std::vector<QCoro::Task<ApiResult<JsonElement>>> pending;
    for (int i = 0; i < 5; ++i)
        pending.push_back(client->GetJsonAsync("/dev/answer?delayMs=5000"));
    // Gives the calls time to get under way before the client is destroyed. The server waits 5000
    // ms, so an end within the 2000 ms allowed below comes from the closing and not from an
    // answer.
    QTest::qWait(50);
    QElapsedTimer clock;
    clock.start();
    client.reset();
    const auto ended = QCoro::waitFor(AwaitAll(std::move(pending)));
    EXPECT_LT(clock.elapsed(), 2000);
    for (const auto& r : ended) {
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.Status(), 0);
    }
    EXPECT_EQ(reported, 0);
}

// An answer the UI thread reads itself resumes its caller right inside that read: the caller may send its next
// request from there, and close the client while another of its calls is still under way.
TEST_F(ApiClientTest, ACallerResumedByTheUiThreadsOwnReadMayCallAgainAndCloseTheClient) {
    auto client = Client();
    // Opens a connection beforehand, so that later calls can go out on a pooled one, which is when
    // the UI thread reads the answer itself.
    ASSERT_TRUE(Get(*client, "/dev/echo").Ok());
    auto pending = client->GetJsonAsync("/dev/answer?delayMs=5000");
    // A coroutine lambda reaches its captures through the closure object, not through its own
    // frame. The closure is therefore a named variable that lives until waitFor has finished the
    // task; a temporary would be gone after the first suspension.
    const auto chain = [&]() -> QCoro::Task<int> {
        int answered = 0;
        // Each right answer adds one: the turn with i = 2 asks for {"n":2} and compares what comes
        // back with 2. Four right answers make the expected 4.
        for (int i = 0; i < 4; ++i)
            answered += (co_await client->GetJsonAsync(QStringLiteral("/dev/answer?body=%7B%22n%22%3A%1%7D").arg(i))).Value()["n"].Int64() == i;
        client.reset();
        co_return answered;
    };
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(QCoro::waitFor(chain()), 4);
    const auto ended = QCoro::waitFor(std::move(pending));
    EXPECT_FALSE(ended.Ok());
    EXPECT_EQ(ended.Status(), 0);
    // Well under the 5000 ms delay of the pending call, so closing the client ended it.
    EXPECT_LT(clock.elapsed(), 3000);
}

namespace {

// Names under "slow." hang in the look-up until released (at most 10 s), as behind a name server that does not
// answer; names under "down." fail while the resolver is marked down; every look-up is counted per name.
struct ResolverStub {
    // Guards the flags and the counts below. Look-ups run on helper threads while the test thread
    // changes and reads the same fields.
    std::mutex gate;
    std::condition_variable released;
    bool release = false;
    bool down = false;
    QHash<QByteArray, int> asked;

    static ResolverStub& Get() {
        static ResolverStub* stub = new ResolverStub;     // helper threads may outlive the test
        return *stub;
    }
    static int Lookup(const char* host, addrinfo** out) {
        ResolverStub& s = Get();
        const QByteArray name(host);
        {
            // The lock covers the bookkeeping and the wait, which gives it up while sleeping, but
            // ends before the real look-up, so one name does not hold up another. The count goes
            // up before the wait, so a hanging look-up is already counted.
            std::unique_lock lock(s.gate);
            ++s.asked[name];
            if (name.startsWith("slow.")) {
                // The predicate guards against spurious wake-ups and also lets a look-up that
                // begins after the release pass without waiting. Released or timed out, the name
                // ends as not found.
                s.released.wait_for(lock, std::chrono::seconds(10), [&] { return s.release; });
                return EAI_NONAME;
            }
            if (s.down)
                return EAI_AGAIN;
        }
        return LoopbackOnlyLookup(host, out);
    }
    int Asked(const QByteArray& name) {
        std::lock_guard lock(gate);
        // value() gives 0 for a name that was not asked for and adds no entry.
        return asked.value(name);
    }
    void SetDown(bool value) {
        std::lock_guard lock(gate);
        down = value;
    }
    // Look-ups of "slow." names hang again, and nothing has been asked yet.
    void Hold() {
        std::lock_guard lock(gate);
        release = false;
        down = false;
        asked.clear();
    }
    void Release() {
        {
            // The flag changes under the lock so that a waiter between its check and its sleep
            // cannot miss it. Notifying after the unlock spares the woken threads from blocking on
            // the mutex again.
            std::lock_guard lock(gate);
            release = true;
        }
        released.notify_all();
    }
};

// Lets every hanging look-up go when the test ends, passed or not.
struct ReleaseHangingLookups {
    ~ReleaseHangingLookups() { ResolverStub::Get().Release(); }
};

}  // namespace

TEST_F(ApiClientTest, EveryLimitCoversTheNameLookUp) {
    ResolverStub::Get().Hold();
    // The clients below live in inner blocks and are destroyed while their look-ups still hang, so
    // closing a client must not wait for its look-up. This object goes at the end of the whole
    // test, also after a failed check.
    ReleaseHangingLookups releaseAtEnd;
    ApiClient::Options options = MakeOptions();
    options.Lookup = &ResolverStub::Lookup;
    const QString slowHost = QStringLiteral("slow.ondel.localhost:%1").arg(server->Port());

    // The caller's cancel, 100 ms in.
    {
        ApiClient client(options);
        client.SetHost(slowHost);
        std::stop_source cancel;
        QTimer::singleShot(100, [&] { cancel.request_stop(); });
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(QCoro::waitFor(EndsCancelled(client.GetJsonAsync("/api/health", cancel.get_token()))));
        EXPECT_LT(clock.elapsed(), 1000);
    }
    // The request's own limit.
    {
        ApiClient::Options limited = options;
        limited.TimeoutMs = 300;
        ApiClient client(limited);
        client.SetHost(slowHost);
        QElapsedTimer clock;
        clock.start();
        const auto r = Get(client, "/api/health");
        EXPECT_EQ(r.Error().toStdString(), "request timed out");
        EXPECT_LT(clock.elapsed(), 1500);
    }
    // The gateway's budget: the attempt ends with it, whatever the route then does.
    {
        ApiClient client(options);
        // The import points the client at the working host, while the gateway target names the
        // slow one, so it is the gateway attempt that hangs.
        client.ImportCookie(Host(), ApiClient::TradeSessionCookie, "s1");
        const GatewayExec::Target target{slowHost, "b1"};
        auto gateway = [&](std::stop_token t) {
            return client.GatewaySendAsync(target, {Change::OrderPlaceGateway}, JsonBody::Object{{"symbol", "EURUSD"}}, t);
        };
        // The other route succeeds at once without any network, so the time measured is that of
        // the gateway attempt: about its 300 ms budget and not the 10 s of the hanging look-up.
        auto rest = [](std::stop_token) -> QCoro::Task<ApiResult<JsonElement>> {
            co_return ApiResult<JsonElement>::Success(JsonElement(), 200);
        };
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(GatewayExec::RouteAsync(true, gateway, rest, [](const QString&) {}, {}, {}, "open",
                                               std::chrono::milliseconds(300)));
        EXPECT_LT(clock.elapsed(), 1500);
    }
    // Closing the client ends a call whose look-up still hangs.
    {
        auto client = std::make_unique<ApiClient>(options);
        client->SetHost(slowHost);
        auto call = client->GetJsonAsync("/api/health");
        // Lets the look-up begin, so that the client is closed in the middle of it.
        QTest::qWait(20);
        QElapsedTimer clock;
        clock.start();
        client.reset();
        EXPECT_FALSE(QCoro::waitFor(std::move(call)).Ok());
        EXPECT_LT(clock.elapsed(), 1000);
    }
    // Each of the four blocks must have reached the resolver. If one had ended for another reason,
    // its time check would have passed without testing anything.
    EXPECT_GE(ResolverStub::Get().Asked("slow.ondel.localhost"), 4);
}

TEST_F(ApiClientTest, LooksANameUpWhenAConnectionIsOpenedAndNotWhileOneLives) {
    ResolverStub& resolver = ResolverStub::Get();
    ApiClient::Options options = MakeOptions();
    options.Lookup = &ResolverStub::Lookup;
    ApiClient client(options);
    const QByteArray name = "down.ondel.localhost";
    client.SetHost(QStringLiteral("down.ondel.localhost:%1").arg(server->Port()));
    // The counts belong to a resolver that outlives single tests, so the checks below compare with
    // this starting value.
    const int before = resolver.Asked(name);

    ASSERT_TRUE(Get(client, "/dev/echo").Ok());
    EXPECT_EQ(resolver.Asked(name), before + 1);

    // With the resolver down, the live connection keeps serving.
    resolver.SetDown(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Get(client, "/dev/echo").Ok());
    EXPECT_EQ(resolver.Asked(name), before + 1);

    // Once the server has closed it, a new connection needs the resolver.
    EXPECT_FALSE(Get(client, "/dev/drop").Ok());
    const auto refused = Get(client, "/dev/echo");
    EXPECT_EQ(refused.Error().toStdString(),
              QStringLiteral("network error: Temporary failure in name resolution (down.ondel.localhost:%1)").arg(server->Port()).toStdString());
    EXPECT_EQ(resolver.Asked(name), before + 2);

    // A failed look-up is not remembered: the next request asks again, and the count rises to
    // three above the start.
    resolver.SetDown(false);
    EXPECT_TRUE(Get(client, "/dev/echo").Ok());
    EXPECT_EQ(resolver.Asked(name), before + 3);
}

namespace {

// "moved.ondel.localhost" resolves to the address held here (127.0.0.2 has no server), counting look-ups.
struct MovingHost {
    // Atomic because the test thread changes the address while a look-up may run on another
    // thread. It points to string literals, so no lifetime has to be managed.
    static inline std::atomic<const char*> address{"127.0.0.1"};
    static inline std::atomic<int> asked{0};
    static int Lookup(const char* host, addrinfo** out) {
        if (QByteArray(host) != "moved.ondel.localhost")
            return LoopbackOnlyLookup(host, out);
        ++asked;
        addrinfo hints = {};
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICHOST;
        return ::getaddrinfo(address.load(), nullptr, &hints, out);
    }
};

}  // namespace

// libcurl keeps the addresses it is handed for a host: a new connection after a fresh look-up must go to the
// addresses that look-up found, also after one that failed to connect.
TEST_F(ApiClientTest, ANewConnectionGoesToTheAddressesOfItsOwnLookUp) {
    ApiClient::Options options = MakeOptions();
    options.Lookup = &MovingHost::Lookup;
    ApiClient client(options);
    client.SetHost(QStringLiteral("moved.ondel.localhost:%1").arg(server->Port()));
    MovingHost::address = "127.0.0.1";
    const int before = MovingHost::asked;

    ASSERT_TRUE(Get(client, "/dev/echo").Ok());
    ASSERT_TRUE(Get(client, "/dev/echo").Ok());
    // Two requests and one look-up: the second went out on the connection the first had opened.
    EXPECT_EQ(MovingHost::asked, before + 1);

    MovingHost::address = "127.0.0.2";
    EXPECT_FALSE(Get(client, "/dev/drop").Ok());
    const auto moved = Get(client, "/dev/echo");
    EXPECT_EQ(moved.Error().toStdString(), "network error: could not connect to moved.ondel.localhost");
    EXPECT_EQ(MovingHost::asked, before + 2);

    MovingHost::address = "127.0.0.1";
    EXPECT_TRUE(Get(client, "/dev/echo").Ok());
    EXPECT_TRUE(Get(client, "/dev/echo").Ok());
    // The failed address leaves nothing behind: one more look-up finds the working address again,
    // and the last request reuses that connection.
    EXPECT_EQ(MovingHost::asked, before + 3);
}

namespace {

// Linux limits thread names to 16 bytes with the terminator, so the buffer is large enough; the
// returned array ends at the terminator.
QByteArray ThreadName() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// Awaits one call and notes the thread it continued on.
QCoro::Task<> GetAndNoteThread(ApiClient* client, QString path, std::atomic<QThread*>* resumedOn) {
    // The path is a copy owned by the coroutine across the suspension. The client and the atomic
    // are plain pointers and must stay valid until the thread has been noted.
    co_await client->GetJsonAsync(path);
    *resumedOn = QThread::currentThread();
}

}  // namespace

// The UI thread reads a small answer to a request it sent on a pooled connection itself (one thread wake-up
// fewer); a new connection and a large answer are read on the I/O thread, so a big body never holds up the UI.
TEST_F(ApiClientTest, TheUiThreadReadsSmallPooledAnswersItselfAndTheIoThreadTheRest) {
    auto client = Client();
    const QByteArray uiThread = ThreadName();
    QByteArray reportedOn;
    // RequestFailed is emitted on the thread that read the answer, and a direct connection notes
    // that thread's name. That is why the cases below ask for 404: a successful answer would emit
    // nothing.
    QObject::connect(client.get(), &ApiClient::RequestFailed, client.get(),
                     [&](const ApiFailure&) { reportedOn = ThreadName(); }, Qt::DirectConnection);
    // The order matters: the first case opens the connection that the following ones reuse. The
    // last two differ in size alone, 300000 against 1000, which decides the thread.
    const struct {
        const char* path;
        QByteArray readOn;
    } cases[] = {
        {"/dev/answer?status=404", "http-io"},                  // a new connection
        {"/dev/answer?status=404", uiThread},                   // a pooled one
        {"/dev/answer?status=404&size=300000", "http-io"},      // a large answer on a pooled one
        {"/dev/answer?status=404&size=1000", uiThread},
    };
    for (const auto& c : cases) {
        reportedOn.clear();
        EXPECT_EQ(Get(*client, c.path).Status(), 404) << c.path;
        EXPECT_EQ(reportedOn, c.readOn) << c.path;
    }
    // A large answer handed over half-read arrives whole.
    const auto large = Get(*client, "/dev/answer?size=300000");
    ASSERT_TRUE(large.Ok()) << large.Error().toStdString();
    // The size asked for covers the whole body. The frame {"pad":""} takes 10 characters, which
    // leaves 299990 for the padding.
    EXPECT_EQ(large.Value().Get(u"pad").String().size(), 300000 - 10);

    // A caller on a thread of its own with an event loop continues there, whether it sends itself or not.
    QThread worker;
    worker.start();
    for (int i = 0; i < 2; ++i) {
        std::atomic<QThread*> resumedOn{nullptr};
        // Held outside the posted lambda so that the task object survives the lambda's return and
        // lasts until the answer has come.
        std::optional<QCoro::Task<>> call;
        QObject context;
        context.moveToThread(&worker);
        // Blocks until the lambda has returned on the worker, so its references to locals are
        // valid while it runs and the call has started before the wait below begins. The worker
        // must be another thread, since this connection type deadlocks within one.
        QMetaObject::invokeMethod(&context, [&] { call.emplace(GetAndNoteThread(client.get(), "/dev/echo", &resumedOn)); },
                                  Qt::BlockingQueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return resumedOn.load() != nullptr; }, 5000));
        EXPECT_EQ(resumedOn.load(), &worker);
    }
    // The event loop has to be ended and the thread joined before the QThread object goes:
    // destroying one that still runs is a fatal error.
    worker.quit();
    worker.wait();
}

// libcurl sends a request again on a fresh connection when a reused one closes unanswered. A change goes to
// the server once: a lost answer stays lost, for the caller to look up. A read may go again.
TEST_F(ApiClientTest, AChangeWhoseAnswerIsLostIsNeverSentAgainButAReadIs) {
    auto client = Client();
    auto control = [&](const char* path, const QByteArray& json) {
        const auto r = QCoro::waitFor(ondel::api::Raw(*client).PostJsonAsync(QString::fromLatin1(path), ondel::io::ParseJson(json)));
        // An ASSERT leaves just this lambda, so after a failed control the test itself carries on.
        ASSERT_EQ(r.Status(), 200) << path;
    };
    // Counts the entries of the server's own record that match "METHOD path" exactly. Fetching the
    // record is a GET to a different path, so it does not change the counts that are asked for.
    auto sent = [&](const QString& line) {
        const auto r = Get(*client, QStringLiteral("/dev/requests"));
        int n = 0;
        for (const JsonElement& e : r.Value().Get(u"requests").Items())
            n += e.String() == line;
        return n;
    };
    control("/dev/requests/clear", "{}");
    // The controls go over the same pooled connection, so each faulted request goes out on a reused one.
    control("/dev/fault", R"({"path":"/api/trade/orders","method":"POST","drop":"before"})");
    const auto post = QCoro::waitFor(ondel::api::Raw(*client).PostJsonAsync("/api/trade/orders", JsonBody::Value(JsonBody::Object{{"a", 1}})));
    EXPECT_TRUE(post.OutcomeUnknown()) << post.Error().toStdString();
    EXPECT_EQ(sent("POST /api/trade/orders"), 1);

    control("/dev/fault", R"({"path":"/api/trade/me","method":"GET","drop":"before"})");
    Get(*client, QStringLiteral("/api/trade/me"));
    // Two entries for one call: the first try, whose connection was dropped, and the repeat on a
    // new one. The result is not looked at, because the count is what differs from the POST above.
    EXPECT_EQ(sent("GET /api/trade/me"), 2);
}

// A body beyond the request's limit ends the transfer with TooLarge and no body kept: at the head when its length
// is announced (the body is never waited for), else at the first piece past the limit. The server below sends
// what the case says and then holds the connection open, so only the limit can end the transfer before its
// time-out.
TEST_F(ApiClientTest, ABodyBeyondItsLimitEndsTheTransferAtOnceAndKeepsNothing) {
    // 1048576 bytes. The announced 10485760 is ten times as much, while the last case sends
    // exactly the limit and passes, so the limit itself is still allowed.
    constexpr qsizetype limit = 1024 * 1024;
    const struct {
        const char* name;
        QByteArray head;
        qsizetype bodyBytes;
        HttpResponse::Outcome outcome;
        bool tooLarge;
    } cases[] = {
        {"announced beyond the limit, never sent", "Content-Length: 10485760\r\n", 0, HttpResponse::Outcome::Failed, true},
        {"announced beyond the limit in other letters", "content-LENGTH:10485760 \r\n", 0, HttpResponse::Outcome::Failed, true},
        {"no length, read past the limit", "Connection: close\r\n", 2 * limit, HttpResponse::Outcome::Failed, true},
        {"announced at the limit", "Content-Length: 1048576\r\n", limit, HttpResponse::Outcome::Answered, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            QTcpSocket* socket = server.nextPendingConnection();     // the server's child: held open until it goes
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &c] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n" + c.head + "\r\n");
                socket->write(QByteArray(c.bodyBytes, 'x'));
            });
        });
        HttpTransport::Options options;
        // Shorter than the 30000 ms the test waits, so a transfer that the size limit failed to
        // end would still finish, as a time-out, and show up in the checks on its result.
        options.TimeoutMs = 20000;
        HttpTransport transport(options);
        HttpRequest request;
        request.Url = QUrl(QStringLiteral("http://127.0.0.1:%1/file").arg(server.serverPort()));
        request.MaxBodyBytes = limit;
        QFuture<HttpResponse> answer = transport.Send(request, {});
        // The server lives in this same thread, so the wait has to run the event loop. Blocking on
        // the future would keep the server from accepting the connection.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 30000));
        const HttpResponse r = answer.result();
        EXPECT_EQ(r.Result, c.outcome) << r.Error.toStdString();
        EXPECT_EQ(r.TooLarge, c.tooLarge);
        EXPECT_EQ(r.Body.size(), c.tooLarge ? 0 : limit);
    }
}

// A handle that served a GET serves the next GET without being set up anew; whatever a request set (a body, a
// method, a cookie, its own headers) goes with it, so every request's head and body are the same bytes as on
// a handle set up from scratch.
TEST_F(ApiClientTest, EveryRequestOnAReusedHandleSendsExactlyItsOwnBytes) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QList<QByteArray> received;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        // One buffer for each connection, since a request may arrive in pieces. The shared pointer
        // keeps it alive for the read handler after the connection handler has returned.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, &received] {
            *buffer += socket->readAll();
            // Takes as many complete requests as the buffer holds and leaves an unfinished one for
            // the next read.
            for (;;) {
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                qsizetype length = 0;
                // The header name with its colon is 15 characters long, so mid(15) starts at the
                // value, and trimming drops the carriage return left by the split. For the POST of
                // "xyz" the length is 3 and the request ends at end + 4 + 3; without the header
                // the length stays 0.
                for (const QByteArray& line : buffer->left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                if (buffer->size() < end + 4 + length)
                    return;
                received << buffer->left(end + 4 + length);
                buffer->remove(0, end + 4 + length);
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
            }
        });
    });
    CookieJar jar;
    // The transport gets the jar by pointer, so the jar is declared first and outlives it. The
    // test changes cookies through the same jar between requests.
    HttpTransport transport({20000, 5000, 300, 120, &jar, nullptr, {}});
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(server.serverPort()) + "\r\n";
    const HeaderList mine = {{"X-One", "1"}, {"Accept", "application/json"}};
    const auto request = [&](QByteArray method, const char* path, HeaderList headers = {}, std::optional<QByteArray> body = {}) {
        return RawRequests::Make(std::move(method), QUrl(base + QString::fromLatin1(path)), std::move(headers), std::move(body));
    };
    // Setting a cookie with the same name, domain and path replaces the old one: after v1 and then
    // v2, the expected head holds just "s=v2".
    const auto cookieFor = [&](const char* value) {
        CookieJar::Cookie c;
        c.Name = QStringLiteral("s");
        c.Value = QString::fromLatin1(value);
        c.Domain = QStringLiteral("127.0.0.1");
        jar.Set(c);
    };
    const struct {
        const char* name;
        // Runs right before the row's request is sent. The requests were all built together with
        // the table, so a cookie set here can appear in the head only because the jar is read at
        // sending time.
        std::function<void()> before;
        HttpRequest request;
        QByteArray head;    // after the request line and the host
    } cases[] = {
        {"a GET", {}, request("GET", "/a?x=1", mine), "X-One: 1\r\nAccept: application/json\r\n\r\n"},
        {"the same GET again", {}, request("GET", "/a?x=1", mine), "X-One: 1\r\nAccept: application/json\r\n\r\n"},
        {"a GET with other headers", {}, request("GET", "/b/c?y=%20z"), "Accept: */*\r\n\r\n"},
        {"a GET of an encoded path and query", {}, request("GET", "/s%2Fp/%C3%A9?q=a%2Fb&r=%C3%A9+1", mine),
         "X-One: 1\r\nAccept: application/json\r\n\r\n"},
        {"a GET with an empty query", {}, request("GET", "/e?", mine), "X-One: 1\r\nAccept: application/json\r\n\r\n"},
        {"a GET with a run of X- headers, one of them empty", {},
         request("GET", "/x", {{"X-One", "1"}, {"x-two", " 2"}, {"X-Empty", " "}, {"X-Three", "3"}, {"Accept", "text/plain"}}),
         "X-One: 1\r\nx-two:  2\r\nX-Three: 3\r\nAccept: text/plain\r\n\r\n"},
        {"a GET whose Accept leads a run of X- headers", {},
         request("GET", "/x", {{"Accept", "application/json"}, {"X-One", "1"}, {"x-two", "2"}}),
         "Accept: application/json\r\nX-One: 1\r\nx-two: 2\r\n\r\n"},
        {"a GET with an empty Accept before an X- header", {}, request("GET", "/x", {{"Accept", ""}, {"X-One", "1"}}),
         "X-One: 1\r\n\r\n"},
        {"a GET with a cookie", [&] { cookieFor("v1"); }, request("GET", "/a?x=1", mine),
         "Cookie: s=v1\r\nX-One: 1\r\nAccept: application/json\r\n\r\n"},
        {"a GET with a cookie and Accept first", [&] { cookieFor("v2"); },
         request("GET", "/a?x=1", {{"Accept", "application/json"}, {"X-One", "1"}}),
         "Cookie: s=v2\r\nAccept: application/json\r\nX-One: 1\r\n\r\n"},
        {"a GET after the cookie went",
         [&] { jar.Expire(QUrl(base + "/"), QStringLiteral("s"), QDateTime::currentDateTimeUtc()); },
         request("GET", "/a?x=1", mine), "X-One: 1\r\nAccept: application/json\r\n\r\n"},
        {"a POST", {}, request("POST", "/p", mine, QByteArray("xyz")),
         "X-One: 1\r\nAccept: application/json\r\nContent-Length: 3\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\nxyz"},
        {"a GET after the POST", {}, request("GET", "/g", mine), "X-One: 1\r\nAccept: application/json\r\n\r\n"},
        {"a DELETE", {}, request("DELETE", "/d"), "Accept: */*\r\n\r\n"},
        {"a HEAD", {}, request("HEAD", "/h"), "Accept: */*\r\n\r\n"},
        {"a GET after the HEAD", {}, request("GET", "/g"), "Accept: */*\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            c.before();
        received.clear();
        QFuture<HttpResponse> answer = transport.Send(c.request, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 10000));
        EXPECT_EQ(answer.result().Result, HttpResponse::Outcome::Answered) << answer.result().Error.toStdString();
        // Shows that the request was sent once, and guards first() below against an empty list.
        ASSERT_EQ(received.size(), 1);
        // For "/a?x=1" this gives "GET /a?x=1 HTTP/1.1". The URL is written in its encoded form,
        // so escapes such as %2F must reach the server unchanged, and "/e?" keeps its question
        // mark.
        const QByteArray line = c.request.Method() + ' ' + c.request.Url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + " HTTP/1.1\r\n";
        EXPECT_EQ(received.first().toStdString(), (line + host + c.head).toStdString());
    }
}
