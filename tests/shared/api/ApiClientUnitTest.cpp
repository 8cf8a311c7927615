/*
 * Checks the API client's rules on plain values, without a server: the bodies it writes, the
 * headers and errors it reads, the cookies it returns, its process id, its proxy choice and how it
 * judges a failed request. Cases are mostly tables of input and expected result. What would depend
 * on the machine is passed in: the cookie jar gets its time as an argument, and the proxy decision
 * gets the function that reads the configuration.
 */
#include "shared/api/ApiClient.h"
#include "shared/api/ClientInstance.h"
#include "shared/api/CookieJar.h"
#include "shared/api/ProxyDecision.h"

#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using namespace ondel::api;

namespace {

// The bodies are compared as text and not as parsed values, so the order of the keys and the
// digits as typed ("0.10") are part of each expectation.
QString Json(const JsonBody::Object& body) { return *JsonBody::Serialize(JsonBody::Value(body)); }

}  // namespace

TEST(TradeBodies, WriteTheirKeysInWireOrderAndLeaveOutEmptyOnes) {
    // Values that are empty or not given leave no key behind, with one exception: CloseBody
    // without a source writes DESKTOP_NATIVE, while CloseBulkBody without one leaves the source
    // out. In the second order the source is passed before the two amounts but written after them.
    const std::pair<JsonBody::Object, QString> cases[] = {
        {ApiClient::MarketOrderBody("EURUSD", "BUY", "0.10", "1.08450", "", "", "k-1", "", "", ""),
         R"({"symbol":"EURUSD","side":"BUY","type":"MARKET","volume":"0.10","price":"1.08450","idempotencyKey":"k-1"})"},
        {ApiClient::MarketOrderBody("EURUSD", "SELL", "1", "1.1", "1.2", "1.0", "k-2", "CHART", "50", "75"),
         R"({"symbol":"EURUSD","side":"SELL","type":"MARKET","volume":"1","price":"1.1","idempotencyKey":"k-2","slPrice":"1.2","tpPrice":"1.0","slAmount":"50","tpAmount":"75","source":"CHART"})"},
        {ApiClient::CloseBody("1.2345", std::nullopt, std::nullopt), R"({"closePrice":"1.2345","source":"DESKTOP_NATIVE"})"},
        {ApiClient::CloseBody("1.2345", "0.05", "HOTKEY"), R"({"closePrice":"1.2345","source":"HOTKEY","volume":"0.05"})"},
        {ApiClient::CloseBulkBody("ALL", "", std::nullopt, QStringList{}), R"({"scope":"ALL"})"},
        {ApiClient::CloseBulkBody("SYMBOL", "XAUUSD", "DESKTOP_NATIVE", QStringList{"p1", "p2"}),
         R"({"scope":"SYMBOL","symbol":"XAUUSD","source":"DESKTOP_NATIVE","positionIds":["p1","p2"]})"},
    };
    for (const auto& [body, json] : cases) {
        SCOPED_TRACE(json.toStdString());
        EXPECT_EQ(Json(body), json);
    }
}

TEST(ApiClientReading, TakesTheAppTimeFromServerTiming) {
    // Entries are split at commas, and the name is matched whole and without regard to case, so
    // "apps" does not count. An app entry without a usable duration is passed over: "app;desc=x,
    // app;dur=2" gives 2. A negative duration is refused, yet a later one in the same entry still
    // counts, so "app;dur=-1;dur=2" gives 2 as well.
    const std::pair<QString, std::optional<double>> cases[] = {
        {"db;dur=3, app;dur=12.5", 12.5},
        {" APP ; DUR = \"7\" ", 7.0},
        {"db;dur=3", std::nullopt},
        {"app;dur=-1", std::nullopt},
        {"app;desc=x, app;dur=2", 2.0},
        {"db;dur=3, app;desc=x;dur=\"7\"", 7.0},
        {"app;dur=\"9", 9.0},
        {"app;dur=-1;dur=2", 2.0},
        {"apps;dur=5", std::nullopt},
        {"  ", std::nullopt},
    };
    for (const auto& [header, ms] : cases) {
        SCOPED_TRACE(header.toStdString());
        EXPECT_EQ(ApiClient::ServerAppMs(header), ms);
    }
}

TEST(ApiClientReading, KeepsOnlyXHeadersLowerCasedAndSharesOneEmptyMap) {
    // X-Trace comes three times in two spellings. Lower-cased they are one key, and the last
    // value, "c", stays.
    const auto headers = ApiClient::XHeaders({{"Content-Type", "application/json"}, {"X-Total-Count", "5"},
                                              {"x-row-limit", "100"}, {"Server-Timing", "app;dur=1"},
                                              {"X-Trace", "a"}, {"X-Trace", "b"}, {"x-TRACE", "c"}});
    EXPECT_EQ(*headers, (ApiHeaders{{"x-total-count", "5"}, {"x-row-limit", "100"}, {"x-trace", "c"}}));
    // This compares pointers: with no x- header at all the result is the shared empty map itself,
    // not another empty one.
    EXPECT_EQ(ApiClient::XHeaders({{"Content-Type", "text/plain"}}), ApiResult<ondel::io::JsonElement>::EmptyHeaders());
}

TEST(ApiClientReading, WordsMarketClosedWithTheNextOpeningInUtc) {
    // The second row is 01:05 on Tuesday at +04:00, which is 21:05 on Monday in UTC. A time
    // without a zone is taken as UTC. If the time is missing or unreadable the bare code remains,
    // and a body without an error code gives the general text with the status.
    const std::pair<QString, QString> cases[] = {
        {R"({"error":"MARKET_CLOSED","nextOpenAt":"2024-06-03T21:05:00Z"})", "Market closed, opens Monday 21:05 UTC"},
        {R"({"error":"MARKET_CLOSED","nextOpenAt":"2024-06-04T01:05:00+04:00"})", "Market closed, opens Monday 21:05 UTC"},
        {R"({"error":"MARKET_CLOSED","nextOpenAt":"2024-06-03T21:05:00"})", "Market closed, opens Monday 21:05 UTC"},
        {R"({"error":"MARKET_CLOSED","nextOpenAt":"soon"})", "MARKET_CLOSED"},
        {R"({"error":"MARKET_CLOSED"})", "MARKET_CLOSED"},
        {R"({"message":"x"})", "request failed (409)"},
        {R"(["error"])", "request failed (409)"},
    };
    for (const auto& [body, text] : cases) {
        SCOPED_TRACE(body.toStdString());
        EXPECT_EQ(ApiClient::ErrorFromBody(ondel::io::ParseJson(body.toUtf8()), 409), text);
    }
    // A body that could not be read at all still gives a text, built from the status alone.
    EXPECT_EQ(ApiClient::ErrorFromBody(std::nullopt, 500), "request failed (500)");
}

TEST(CookieJarMatching, SendsCookiesOnlyToTheirHostPathAndSchemeUntilTheyExpire) {
    CookieJar jar;
    // One fixed time is used for storing and for reading, so the expiry checks do not depend on
    // how fast the test runs.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    jar.SetFromHeader(QUrl("https://trade.ondel.localhost/api/login"), "s=1; Path=/; Secure; HttpOnly", now);
    jar.SetFromHeader(QUrl("https://trade.ondel.localhost/api/login"), "scoped=2", now);           // path /api
    jar.SetFromHeader(QUrl("https://trade.ondel.localhost/"), "wide=3; Domain=.ondel.localhost; Path=/", now);
    jar.SetFromHeader(QUrl("https://trade.ondel.localhost/"), "foreign=4; Domain=other.localhost", now);
    // A Max-Age of 0 has run out as soon as it is set, so this cookie appears in none of the
    // headers below.
    jar.SetFromHeader(QUrl("https://trade.ondel.localhost/"), "gone=5; Max-Age=0", now);
    jar.SetFromHeader(QUrl("https://trade.ondel.localhost/"), "brief=6; Path=/; Max-Age=60", now);
    jar.SetFromHeader(QUrl("https://trade.ondel.localhost/"), "old=7; Path=/; Expires=Wed, 21 Oct 2015 07:28:00 GMT", now);
    jar.SetFromHeader(QUrl("https://trade.ondel.localhost/"), "=nameless; Path=/", now);
    // The cookie with the longer path goes first, and the rest follow in the order they were set.
    // "/apix" does not get the /api cookie, because a path matches only at a segment boundary.
    // Plain http loses the Secure one, and the feed host gets only the one set with a Domain. The
    // other host gets nothing, since trade.ondel.localhost may not set a cookie for it.
    const std::pair<QString, QByteArray> cases[] = {
        {"https://trade.ondel.localhost/api/trade/me", "scoped=2; s=1; wide=3; brief=6"},
        {"https://trade.ondel.localhost/apix", "s=1; wide=3; brief=6"},
        {"http://trade.ondel.localhost/", "wide=3; brief=6"},
        {"https://feed.ondel.localhost/", "wide=3"},
        {"https://other.localhost/", ""},
    };
    for (const auto& [url, header] : cases) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_EQ(jar.HeaderFor(QUrl(url), now), header);
    }
    EXPECT_EQ(jar.HeaderFor(QUrl("https://feed.ondel.localhost/"), now.addSecs(120)), "wide=3");
    // One second past its Max-Age of 60 the brief cookie is gone, while those without an expiry
    // stay.
    EXPECT_EQ(jar.HeaderFor(QUrl("https://trade.ondel.localhost/"), now.addSecs(61)), "s=1; wide=3");
}

TEST(ClientInstanceId, IsOneRandomHexIdPerProcessComparedExactly) {
    const QString id = ClientInstance::Id();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(id).hasMatch()) << id.toStdString();
    // Asked from a pool thread, so the id must belong to the process and not to the thread.
    EXPECT_EQ(QtConcurrent::run([] { return ClientInstance::Id(); }).result(), id);
    EXPECT_TRUE(ClientInstance::IsMine(id));
    EXPECT_FALSE(ClientInstance::IsMine(id.toUpper()));
    EXPECT_TRUE(ClientInstance::IsOther(id.toUpper()));
    // An empty id is neither mine nor another's, so IsOther is not simply the opposite of IsMine;
    // a caller has to pick the question it means.
    EXPECT_FALSE(ClientInstance::IsMine(""));
    EXPECT_FALSE(ClientInstance::IsOther(""));
}

TEST(ProxyDecisionRule, ConnectsDirectlyOnlyWhenNoProxyIsConfigured) {
    ProxyDecision none([] { return ProxyDecision::Config{}; });
    EXPECT_EQ(none.GetProxy("trade.example.com"), std::nullopt);
    EXPECT_TRUE(none.IsBypassed("trade.example.com"));

    // The second text is the bypass list, separated by commas. The entry with a leading dot covers
    // hosts below that domain, such as db.internal.example; "localhost" covers that name.
    ProxyDecision manual([] { return ProxyDecision::Config{"http://proxy.localhost:3128", "localhost,.internal.example"}; });
    EXPECT_EQ(manual.GetProxy("trade.example.com"), "http://proxy.localhost:3128");
    EXPECT_FALSE(manual.IsBypassed("trade.example.com"));
    EXPECT_TRUE(manual.IsBypassed("db.internal.example"));
    EXPECT_EQ(manual.GetProxy("localhost"), std::nullopt);

    // An unreadable configuration means the user's proxy, never a silent direct connection.
    qputenv("https_proxy", "http://proxy.localhost:3128");
    ProxyDecision unreadable([]() -> std::optional<ProxyDecision::Config> { throw std::runtime_error("no access"); });
    // A reader that throws has still finished, so the wait succeeds and the proxy is taken from
    // the environment variable set above.
    EXPECT_TRUE(unreadable.Wait());
    EXPECT_EQ(unreadable.GetProxy("trade.example.com"), "http://proxy.localhost:3128");
    // The environment belongs to the whole process; left set, the variable would reach the tests
    // that run after this one.
    qunsetenv("https_proxy");
}

TEST(ProxyDecisionRule, StartsOnceAndLetsARequestWaitAtMostTheLimit) {
    std::atomic<int> runs{0};
    std::atomic<bool> release{false};
    // The reader blocks until it is released and counts its runs. Both variables are atomic
    // because it runs on another thread than the test.
    ProxyDecision slow([&] {
        ++runs;
        while (!release)
            QThread::msleep(5);
        return ProxyDecision::Config{};
    });
    QList<QFuture<void>> starts;
    for (int i = 0; i < 8; ++i)
        starts << QtConcurrent::run([&] { slow.StartCore(); });
    // The reader is still blocked here, so these waits end only if StartCore returns without
    // waiting for it.
    for (auto& f : starts)
        f.waitForFinished();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(slow.Wait());
    // The 50 ms allowance covers a timer that fires a little early. A much shorter time would mean
    // that Wait gave up without waiting.
    EXPECT_GE(clock.elapsed(), ProxyDecision::MaxWaitMs - 50);
    // The reader uses `runs` and `release` by reference, so it must be let go before they leave
    // scope. The second wait then gets the result of the same run, and the count stays 1 after
    // eight starts and two waits.
    release = true;
    EXPECT_TRUE(slow.Wait());
    EXPECT_EQ(runs, 1);
}

TEST(ApiClientReading, TellsARequestNeverSentFromOneOfUnknownOutcome) {
    using Outcome = HttpResponse::Outcome;
    struct Case {
        const char* name;
        const char* method;
        Outcome result;
        int status;
        const char* body;
        bool sent;
        Delivery delivery;
        bool reworded;      // the unknown-outcome wording replaces the error
    };
    // A 409 is not one thing: DUPLICATE_REQUEST, as error or as code, says an earlier copy arrived
    // but not how it ended, so the outcome is unknown, while CLOSE_PENDING is a plain refusal.
    // Without an answer the `sent` flag decides: a POST that failed unsent is NotSent, the same
    // failure after sending is OutcomeUnknown.
    const Case cases[] = {
        {"repeated key", "POST", Outcome::Answered, 409, R"({"error":"DUPLICATE_REQUEST"})", true, Delivery::OutcomeUnknown, true},
        {"repeated key as code", "PATCH", Outcome::Answered, 409, R"({"code":"DUPLICATE_REQUEST"})", true, Delivery::OutcomeUnknown, true},
        {"other conflict", "POST", Outcome::Answered, 409, R"({"error":"CLOSE_PENDING"})", true, Delivery::Known, false},
        {"refusal", "POST", Outcome::Answered, 400, R"({"error":"NOT_ENOUGH_MARGIN"})", true, Delivery::Known, false},
        {"connection refused", "POST", Outcome::Failed, 0, "", false, Delivery::NotSent, false},
        {"dropped after sending", "POST", Outcome::Failed, 0, "", true, Delivery::OutcomeUnknown, true},
        {"time-out after sending", "DELETE", Outcome::TimedOut, 0, "", true, Delivery::OutcomeUnknown, true},
        {"time-out before sending", "POST", Outcome::TimedOut, 0, "", false, Delivery::NotSent, false},
        // A read is simply asked again: its wording stays.
        {"read timed out", "GET", Outcome::TimedOut, 0, "", true, Delivery::Known, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpResponse answer;
        answer.Result = c.result;
        answer.Status = c.status;
        answer.Body = c.body;
        answer.RequestSent = c.sent;
        // Only an answered request has a body to read. The others all get the same failure text,
        // even those that did not time out, because here it only has to show whether Classify
        // replaced it.
        const auto read = c.result == Outcome::Answered ? ApiClient::ReadResult(answer)
                                                        : ApiResult<ondel::io::JsonElement>::Fail("request timed out", 0, "");
        const auto r = ApiClient::Classify(QString::fromLatin1(c.method), answer, read);
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.DeliveryState(), c.delivery);
        EXPECT_EQ(r.Error(), c.reworded ? ApiResult<ondel::io::JsonElement>::OutcomeUnknownText() : read.Error());
    }
}
