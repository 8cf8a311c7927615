/*
 * Checks how orders and closes are routed between an execution gateway and the REST route, at
 * three levels. The first tests call the decisions directly: which host an account resolves to,
 * whether that host shares the API server's domain, and whether a request gets a target. The
 * middle tests run RouteAsync over scripted replies and count the calls, so no network or waiting
 * is involved. The last tests drive a real client against the broker of EndpointSupport. The
 * settings, the environment reader, the raw log and the time budget are static state of
 * GatewayExec and PlainError, so a test that changes them has to put them back before the next one
 * runs.
 */
#include "EndpointSupport.h"

#include "shared/api/GatewayExec.h"
#include "shared/api/PlainError.h"

#include <QHash>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ondel::api;
using ondel::io::JsonElement;
using ondel::test::Await;
using ondel::test::EndpointBroker;
using Ms = GatewayExec::Ms;

namespace {

// The environment as the routing reads it, replaced for one test.
class ScopedEnv {
public:
    // The reader installed here holds its own copy of the values, so the caller's hash may go away
    // while the reader is still in use.
    explicit ScopedEnv(QHash<QString, QString> values) {
        GatewayExec::SetEnv([values](const QString& name) -> std::optional<QString> {
            // Keeps an unset variable apart from one set to the empty text. QHash::value alone
            // would give an empty string for both, and the cases with an empty flag would no
            // longer differ from those with none.
            if (!values.contains(name))
                return std::nullopt;
            return values.value(name);
        });
    }
    // Clears the reader and does not bring back an earlier one. Two of these must therefore not
    // overlap: the end of the first would also remove the reader of the second.
    ~ScopedEnv() { GatewayExec::SetEnv({}); }
};

// Collects the raw-error log lines.
class LogLines {
public:
    LogLines() {
        // The sink keeps a pointer to this object, so it has to be unregistered before the object
        // dies, which the destructor does. The lock lets lines arrive on a thread other than the
        // one that reads them.
        PlainError::SetRawLog([this](const QString& line) {
            std::lock_guard lock(_gate);
            _lines << line;
        });
    }
    ~LogLines() { PlainError::SetRawLog({}); }
    // Returns a copy taken under the lock, so callers can index it while further lines may still
    // be added.
    QStringList Lines() {
        std::lock_guard lock(_gate);
        return _lines;
    }

private:
    std::mutex _gate;
    QStringList _lines;
};

// Builds a gateway reply as the routing would receive it, from a status, the body text and an
// optional wait hint.
GatewayExec::Reply Answer(int status, const char* json, std::optional<Ms> retryAfter = std::nullopt) {
    GatewayExec::Reply r;
    r.Status = status;
    r.Raw = QString::fromUtf8(json);
    // An empty text is not parsed and Body keeps its default, which stands for an answer without a
    // body. Broken JSON does go through the parser, as the tests for unreadable answers need.
    if (*json)
        r.Body = ondel::io::ParseJson(QByteArray(json));
    r.RetryAfter = retryAfter;
    return r;
}

// Each row fixes the environment and an account, then states either the resolved host with an
// empty reason, or no host with the reason for it. A bad host override is refused with its own
// reason and does not quietly give way to the default host.
TEST(GatewayScope, FlagScopeAndHostAreReadFromTheEnvironment) {
    // The first setting is the default host, used when the environment names none; the second
    // comes back as the target's BrokerId.
    GatewayExec::SetSettings({QStringLiteral("gateway.ondel.localhost"), QStringLiteral("ondelbroker")});
    struct Case {
        const char* name;
        QHash<QString, QString> env;
        const char* account;
        const char* host;      // the resolved host, or null
        const char* reason;
    };
    // Mixes both separators with stray blanks on purpose: the list must read as 1001, 1002 and
    // 1003, which the last check of this test confirms.
    const QString accounts = QStringLiteral(" 1001;1002,  1003 ");
    const Case cases[] = {
        {"flag 0 is off", {{"ONDEL_GATEWAY_EXEC", "0"}, {"ONDEL_GATEWAY_EXEC_ACCOUNTS", accounts}}, "1001", nullptr, "flag-off"},
        {"flag 00 is on", {{"ONDEL_GATEWAY_EXEC", "00"}, {"ONDEL_GATEWAY_EXEC_ACCOUNTS", accounts}}, "1001", "gateway.ondel.localhost", ""},
        {"empty flag is on", {{"ONDEL_GATEWAY_EXEC", ""}, {"ONDEL_GATEWAY_EXEC_ACCOUNTS", accounts}}, "1003", "gateway.ondel.localhost", ""},
        {"no scope", {}, "1001", nullptr, "not-scoped"},
        {"leading zero is another account", {{"ONDEL_GATEWAY_EXEC_ACCOUNTS", accounts}}, "01001", nullptr, "not-scoped"},
        {"no account", {{"ONDEL_GATEWAY_EXEC_ACCOUNTS", accounts}}, "", nullptr, "not-scoped"},
        {"https prefix, case and port",
         {{"ONDEL_GATEWAY_EXEC_ACCOUNTS", accounts}, {"ONDEL_GATEWAY_EXEC_HOST", " HTTPS://Exec.Ondel.Localhost:8443// "}},
         "1002", "exec.ondel.localhost:8443", ""},
        {"http is refused", {{"ONDEL_GATEWAY_EXEC_ACCOUNTS", accounts}, {"ONDEL_GATEWAY_EXEC_HOST", "http://exec.ondel.localhost"}},
         "1002", nullptr, "bad-dev-host"},
        {"port 0", {{"ONDEL_GATEWAY_EXEC_ACCOUNTS", accounts}, {"ONDEL_GATEWAY_EXEC_HOST", "exec.localhost:0"}}, "1002", nullptr, "bad-dev-host"},
        {"port 70000", {{"ONDEL_GATEWAY_EXEC_ACCOUNTS", accounts}, {"ONDEL_GATEWAY_EXEC_HOST", "exec.localhost:70000"}}, "1002", nullptr, "bad-dev-host"},
        {"leading dot", {{"ONDEL_GATEWAY_EXEC_ACCOUNTS", accounts}, {"ONDEL_GATEWAY_EXEC_HOST", ".exec.localhost"}}, "1002", nullptr, "bad-dev-host"},
        {"leading dash", {{"ONDEL_GATEWAY_EXEC_ACCOUNTS", accounts}, {"ONDEL_GATEWAY_EXEC_HOST", "-exec.localhost"}}, "1002", nullptr, "bad-dev-host"},
        {"trailing dot", {{"ONDEL_GATEWAY_EXEC_ACCOUNTS", accounts}, {"ONDEL_GATEWAY_EXEC_HOST", "exec.localhost."}}, "1002", nullptr, "bad-dev-host"},
        {"a path is no host", {{"ONDEL_GATEWAY_EXEC_ACCOUNTS", accounts}, {"ONDEL_GATEWAY_EXEC_HOST", "exec.localhost/x"}}, "1002", nullptr, "bad-dev-host"},
        {"blanks and slashes take the default", {{"ONDEL_GATEWAY_EXEC_ACCOUNTS", accounts}, {"ONDEL_GATEWAY_EXEC_HOST", "  // "}},
         "1002", "gateway.ondel.localhost", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env(c.env);
        const auto [target, reason] = GatewayExec::Resolve(QString::fromUtf8(c.account));
        EXPECT_EQ(reason, QString::fromUtf8(c.reason));
        // A null host in the row means that no target may come back at all, not one with an empty
        // host.
        ASSERT_EQ(target.has_value(), c.host != nullptr);
        if (target) {
            EXPECT_EQ(target->Host, QString::fromUtf8(c.host));
            EXPECT_EQ(target->BrokerId, QStringLiteral("ondelbroker"));
        }
    }
    // Needed again because the last pass of the loop cleared the reader when its own environment
    // went out of scope.
    ScopedEnv env({{"ONDEL_GATEWAY_EXEC_ACCOUNTS", accounts}});
    EXPECT_EQ(GatewayExec::ScopedAccounts(), (QStringList{"1001", "1002", "1003"}));
    GatewayExec::SetSettings({});
}

// SameDomain decides whether a gateway host may be used together with the API host the client
// talks to.
TEST(GatewayScope, TheCredentialGoesOnlyToTheServersOwnDomain) {
    struct Case {
        const char* gateway;
        const char* api;
        bool same;
    };
    // Ports do not count, and names are compared by whole labels, so evilondel.localhost is not
    // under ondel.localhost. IP addresses must be equal as a whole. For exec.broker.co.uk and
    // trade.broker.co.uk the shared part is broker.co.uk, which is enough; evil.co.uk and
    // broker.co.uk share just co.uk, which is not. An empty API host matches nothing.
    const Case cases[] = {
        {"gateway.ondel.localhost:9443", "trade.ondel.localhost:8443", true},
        {"ondel.localhost", "trade.ondel.localhost", true},
        {"a.b.ondel.localhost", "trade.ondel.localhost", true},
        {"gateway.evil.localhost", "trade.ondel.localhost", false},
        {"evilondel.localhost", "trade.ondel.localhost", false},
        {"exec.ondel.com", "ondel.com", true},
        {"ondel.com.evil.net", "trade.ondel.com", false},
        {"127.0.0.1:9000", "127.0.0.1:8443", true},
        {"127.0.0.2", "127.0.0.1", false},
        {"gateway.ondel.localhost", "", false},
        // A public suffix of more than one label is never taken for the broker's domain.
        {"evil.co.uk", "broker.co.uk", false},
        {"exec.broker.co.uk", "broker.co.uk", true},
        {"exec.broker.co.uk", "trade.broker.co.uk", true},
        {"evil.co.uk", "trade.broker.co.uk", false},
        {"co.uk", "broker.co.uk", false},
        {"evil.github.io", "broker.github.io", false},
        {"exec.broker.com.au", "trade.broker.com.au", true},
        {"other.com.au", "trade.broker.com.au", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gateway) + " from " + c.api);
        EXPECT_EQ(GatewayExec::SameDomain(QString::fromUtf8(c.gateway), QString::fromUtf8(c.api)), c.same);
    }
}

// ExecTarget adds two checks to Resolve: the request must be plain, and the host must belong to
// the domain of the client's API host. The table pins down both the answer and the log line for
// it.
TEST(GatewayScope, TheTargetIsGivenOnlyForPlainRequestsAndEverySkipIsLoggedOnce) {
    GatewayExec::SetSettings({QStringLiteral("gateway.ondel.localhost"), QStringLiteral("ondelbroker")});
    ApiClient client;
    // The domain check compares with this host. It makes gateway.ondel.localhost acceptable and
    // gateway.example.localhost foreign.
    client.SetHost(QStringLiteral("trade.ondel.localhost:8443"));
    struct Case {
        const char* name;
        QHash<QString, QString> env;
        const char* account;       // null: none set
        bool plain;
        bool target;
        const char* line;          // the logged line, or empty for none
    };
    // A skip leaves one line with its reason, with one exception: when the flag is off and the
    // account is not scoped, nothing is logged. With the flag off but the account scoped, the line
    // does appear, since that account would otherwise have used the gateway.
    const Case cases[] = {
        {"plain and scoped", {{"ONDEL_GATEWAY_EXEC_ACCOUNTS", "7"}}, "7", true, true, ""},
        {"not plain", {{"ONDEL_GATEWAY_EXEC_ACCOUNTS", "7"}}, "7", false, false, "exec open route=vercel reason=not-eligible account=7"},
        {"scope unset", {}, "7", true, false, "exec open route=vercel reason=not-scoped account=7"},
        {"no account", {{"ONDEL_GATEWAY_EXEC_ACCOUNTS", "7"}}, nullptr, true, false, "exec open route=vercel reason=not-scoped account="},
        {"flag off, scoped", {{"ONDEL_GATEWAY_EXEC", "0"}, {"ONDEL_GATEWAY_EXEC_ACCOUNTS", "7"}}, "7", true, false,
         "exec open route=vercel reason=flag-off account=7"},
        {"flag off, not scoped: silent", {{"ONDEL_GATEWAY_EXEC", "0"}}, "7", true, false, ""},
        {"bad host", {{"ONDEL_GATEWAY_EXEC_ACCOUNTS", "7"}, {"ONDEL_GATEWAY_EXEC_HOST", "http://x.ondel.localhost"}}, "7", true, false,
         "exec open route=vercel reason=bad-dev-host account=7"},
        {"host of another domain", {{"ONDEL_GATEWAY_EXEC_ACCOUNTS", "7"}, {"ONDEL_GATEWAY_EXEC_HOST", "gateway.example.localhost"}}, "7",
         true, false, "exec open route=vercel reason=foreign-host account=7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env(c.env);
        // Made anew for each row, so the list holds the lines of that row alone.
        LogLines log;
        client.SetExecAccountNumber(c.account ? std::optional<QString>(QString::fromUtf8(c.account)) : std::nullopt);
        EXPECT_EQ(client.ExecTarget(QStringLiteral("open"), c.plain).has_value(), c.target);
        // Compares the whole list, so a second line for the same skip would fail as well as a
        // wrong one.
        EXPECT_EQ(log.Lines(), *c.line ? QStringList{QString::fromUtf8(c.line)} : QStringList());
    }
    GatewayExec::SetSettings({});
}

// Runs the routing over scripted gateway replies and a REST call that only counts.
struct Routed {
    GatewayExec::Outcome Outcome;
    ApiResult<JsonElement> Result;
    int GatewayCalls = 0;
    int RestCalls = 0;
    // The waits that the routing asked for, in order. They are recorded and not waited out.
    QList<Ms> Pauses;
};

// Runs one request through RouteAsync and returns the outcome, the result and what was called on
// the way. By default the REST route succeeds with 200, so a test that falls back without naming a
// REST answer ends in success. Without a stillOpen function the routing has no way to look a
// position up.
Routed Route(QList<GatewayExec::Reply> replies, const QString& kind,
             ApiResult<JsonElement> restResult = ApiResult<JsonElement>::Success(ondel::io::ParseJson(R"({"rest":true})"), 200),
             GatewayExec::StillOpen stillOpen = {}) {
    // The three coroutines below write into this object by reference. That holds because Await
    // returns only after the route has ended, before this function does.
    Routed out;
    auto gateway = [&out, replies](std::stop_token) -> QCoro::Task<GatewayExec::Reply> {
        const int i = out.GatewayCalls++;
        // The last reply repeats once the list is used up. With a single 429 the second attempt
        // gets 429 again; with two replies the second attempt gets the second one. An empty list
        // gives index -1, for which QList::value returns a default reply.
        co_return replies.value(std::min<qsizetype>(i, replies.size() - 1));
    };
    auto rest = [&out, restResult](std::stop_token) -> QCoro::Task<ApiResult<JsonElement>> {
        ++out.RestCalls;
        co_return restResult;
    };
    auto delay = [&out](Ms span, std::stop_token) -> QCoro::Task<void> {
        // Notes the span and finishes at once, so tests of the pause take no real time.
        out.Pauses << span;
        co_return;
    };
    // The first argument tells opens from closes and bulk closes, which matters where the same
    // gateway answer is handled differently for the two.
    auto [outcome, result] = Await(GatewayExec::RouteAsync(kind == u"open", gateway, rest, {}, {}, delay, kind, std::nullopt,
                                                           std::move(stillOpen)));
    out.Outcome = outcome;
    out.Result = result;
    return out;
}

// Checks which gateway replies end the request and which hand it to the REST route. The error
// column is filled only where the gateway's refusal is the final result.
TEST(GatewayRouting, EachReplyIsFinalOrFallsBackToTheRestRoute) {
    struct Case {
        const char* kind;
        GatewayExec::Reply reply;
        const char* route;
        const char* reason;
        const char* error;     // of a gateway refusal
    };
    // The kind can change the verdict: SLIPPAGE_EXCEEDED with requoteRequired sends an open to the
    // REST route but is final for a close. Among 400 answers, "invalid request body" falls back,
    // while NOT_ENOUGH_MARGIN or an empty body is a refusal that stands. A 200 whose status is the
    // lower-case "filled" is not recognised as a fill and falls back as unexpected-answer.
    const Case cases[] = {
        {"open", GatewayExec::Reply::Timeout(), "vercel", "timeout", ""},
        {"open", GatewayExec::Reply::Network("reset"), "vercel", "network", ""},
        {"open", Answer(503, R"({"error":"EXECUTION_UNAVAILABLE"})"), "vercel", "EXECUTION_UNAVAILABLE", ""},
        {"close", Answer(500, ""), "vercel", "5xx", ""},
        {"open", Answer(403, "{}"), "vercel", "403-scope", ""},
        {"open", Answer(401, ""), "vercel", "401", ""},
        {"close-bulk", Answer(404, ""), "vercel", "404", ""},
        {"open", Answer(400, R"({"error":"SLIPPAGE_EXCEEDED","requoteRequired":true})"), "vercel", "requote", ""},
        {"close", Answer(400, R"({"error":"SLIPPAGE_EXCEEDED","requoteRequired":true})"), "gateway", "slippage-reject",
         "SLIPPAGE_EXCEEDED"},
        {"open", Answer(400, R"({"error":"invalid request body"})"), "vercel", "400-validation", ""},
        {"open", Answer(400, ""), "gateway", "400-refused", "request failed (400)"},
        {"open", Answer(400, R"({"error":"NOT_ENOUGH_MARGIN"})"), "gateway", "400-NOT_ENOUGH_MARGIN", "NOT_ENOUGH_MARGIN"},
        {"close", Answer(200, R"({"closed":1})"), "gateway", "closed", ""},
        {"open", Answer(200, R"({"status":"FILLED","order_id":"o1","position_id":"p1","fill_price":1.50})"), "gateway", "filled", ""},
        {"open", Answer(200, R"({"status":"REJECTED","order_id":"o1","reason":"MARKET_CLOSED"})"), "gateway",
         "rejected-MARKET_CLOSED", ""},
        {"open", Answer(200, R"({"status":"filled"})"), "vercel", "unexpected-answer", ""},
        {"open", Answer(302, ""), "gateway", "status-302", "request failed (302)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.reason);
        const Routed r = Route({c.reply}, QString::fromUtf8(c.kind));
        EXPECT_EQ(r.Outcome.Route, QString::fromUtf8(c.route));
        EXPECT_EQ(r.Outcome.Reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(r.Outcome.GatewayStatus, c.reply.Status);
        EXPECT_EQ(r.Outcome.Kind, QString::fromUtf8(c.kind));
        // The REST route is asked exactly once on a fallback and not at all when the gateway's
        // answer is final. A second call on either side could send the order twice.
        EXPECT_EQ(r.RestCalls, r.Outcome.Route == u"vercel" ? 1 : 0);
        EXPECT_EQ(r.GatewayCalls, 1);
        // A refusal keeps the gateway's status and its raw body. The error text is the code from
        // the body, or a general "request failed" with the status when there is no code.
        if (*c.error) {
            EXPECT_FALSE(r.Result.Ok());
            EXPECT_EQ(r.Result.Error(), QString::fromUtf8(c.error));
            EXPECT_EQ(r.Result.Status(), c.reply.Status);
            EXPECT_EQ(r.Result.ErrorBody(), c.reply.Raw);
        }
    }
}

// When the gateway may have acted and the REST answer does not settle the matter, the result must
// say that the outcome is unknown. Reporting a plain failure would invite the user to send the
// same order again under a new key.
TEST(GatewayRouting, AnOrderThatMayHaveActedIsNeverARefusal) {
    using Result = ApiResult<JsonElement>;
    // A REST attempt that never left the client. On its own it is harmless, so the delivery
    // expected in each row depends on what the gateway may have done before.
    const Result notSent = Result::Fail(QStringLiteral("network error: could not connect to x"), 0, QString())
                               .WithDelivery(Delivery::NotSent);
    const Result restUnknown = Result::Unknown();
    struct Case {
        const char* name;
        GatewayExec::Reply reply;
        Result rest;
        Delivery delivery;
        int restCalls;
    };
    // The second argument of Network says whether the request had gone out before the connection
    // failed. With true, an unreachable REST route leaves the outcome unknown; with false, the
    // order is known not to have been sent. A bare 502 counts as possibly acted on, whereas 503
    // with EXECUTION_UNAVAILABLE counts as not acted on. A 409 skips the REST route altogether.
    const Case cases[] = {
        // A repeated key: an earlier send reached the gateway, whose answer was lost.
        {"409 for a repeated key", Answer(409, R"({"error":"DUPLICATE_REQUEST"})"), notSent, Delivery::OutcomeUnknown, 0},
        {"409 of a close", Answer(409, ""), notSent, Delivery::OutcomeUnknown, 0},
        // The gateway may have acted and the REST route could not be asked.
        {"time-out, REST unreachable", GatewayExec::Reply::Timeout(), notSent, Delivery::OutcomeUnknown, 1},
        {"dropped after sending, REST unreachable", GatewayExec::Reply::Network("reset", true), notSent,
         Delivery::OutcomeUnknown, 1},
        {"bare 502, REST unreachable", Answer(502, ""), notSent, Delivery::OutcomeUnknown, 1},
        {"REST sent without an answer", GatewayExec::Reply::Network("refused", false), restUnknown, Delivery::OutcomeUnknown, 1},
        // The gateway may have acted and the REST route did not handle the key: busy or failed.
        {"time-out, REST 429", GatewayExec::Reply::Timeout(), Result::Fail(QStringLiteral("Too many requests"), 429, QString()),
         Delivery::OutcomeUnknown, 1},
        {"answer lost, REST 500", GatewayExec::Reply::Network("reset", true), Result::Fail(QStringLiteral("x"), 500, QString()),
         Delivery::OutcomeUnknown, 1},
        {"answer lost, REST 503", GatewayExec::Reply::Network("reset", true), Result::Fail(QStringLiteral("x"), 503, QString()),
         Delivery::OutcomeUnknown, 1},
        {"bare 502, REST 429", Answer(502, ""), Result::Fail(QStringLiteral("x"), 429, QString()), Delivery::OutcomeUnknown, 1},
        // Neither route acted.
        {"never sent anywhere", GatewayExec::Reply::Network("refused", false), notSent, Delivery::NotSent, 1},
        {"unavailable, REST unreachable", Answer(503, R"({"error":"EXECUTION_UNAVAILABLE"})"), notSent, Delivery::NotSent, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Routed r = Route({c.reply}, QStringLiteral("open"), c.rest);
        EXPECT_FALSE(r.Result.Ok());
        EXPECT_EQ(r.Result.DeliveryState(), c.delivery);
        EXPECT_EQ(r.RestCalls, c.restCalls);
        // An unknown outcome drops the REST status and text. After a time-out followed by REST
        // 429, for example, the result shows status 0 and the common text, so nobody reads it as a
        // refusal.
        if (c.delivery == Delivery::OutcomeUnknown) {
            EXPECT_EQ(r.Result.Status(), 0);
            EXPECT_EQ(r.Result.Error(), Result::OutcomeUnknownText());
        }
    }
    // The default REST answer here would be a success, so the reason shows that the 409 was
    // settled without it.
    EXPECT_EQ(Route({Answer(409, "")}, QStringLiteral("close")).Outcome.Reason, QStringLiteral("409-unknown"));

    // A gateway that surely did not act leaves the REST answer as it is, and a REST refusal of the order
    // itself is the outcome.
    const Result busy = Result::Fail(QStringLiteral("Too many requests"), 429, QString());
    const Routed unavailable = Route({Answer(503, R"({"error":"EXECUTION_UNAVAILABLE"})")}, QStringLiteral("open"), busy);
    EXPECT_EQ(unavailable.Result.Status(), 429);
    EXPECT_EQ(unavailable.Result.DeliveryState(), busy.DeliveryState());
    const Result margin = Result::Fail(QStringLiteral("INSUFFICIENT_MARGIN"), 400, QString());
    // Unlike 429 or 500, a 400 about margin is a verdict on this very order, so it stays the
    // result even after a gateway time-out.
    EXPECT_EQ(Route({GatewayExec::Reply::Timeout()}, QStringLiteral("open"), margin).Result.Status(), 400);
}

// A gateway 2xx took the request, whatever its answer: the order is looked up, never told refused. A close
// answered 2xx unreadably is looked up, and sent through REST with its key only while the position is open.
TEST(GatewayRouting, AnUnreadable2xxIsAnUnknownOutcome) {
    using Result = ApiResult<JsonElement>;
    const Result failed = Result::Fail(QStringLiteral("request failed (500)"), 500, QString());
    const Result busy = Result::Fail(QStringLiteral("Too many requests"), 429, QString());
    // For a close, "not found" from the REST route does not prove a refusal: the gateway may have
    // closed the position just before. The row with REST 404 therefore expects an unknown outcome.
    const Result gone = Result::Fail(QStringLiteral("POSITION_NOT_FOUND"), 404, QString());
    const Result closed = Result::Success(ondel::io::ParseJson(R"({"queued":false,"position":{"id":"p1"}})"), 200);
    // Makes a look-up with a fixed finding that counts its calls through the pointer. The counter
    // must outlive the route, which it does as a local of the loop.
    auto lookUp = [](std::optional<bool> open, int* asked) -> GatewayExec::StillOpen {
        return [open, asked](std::stop_token) -> QCoro::Task<std::optional<bool>> {
            ++*asked;
            co_return open;
        };
    };
    // JSON that breaks off inside a string, as when the connection is cut. It begins like a fill,
    // yet must not be read as one.
    const GatewayExec::Reply cut = Answer(200, R"({"status":"FILLED","order_id":"o)");
    const GatewayExec::Reply page = Answer(200, "<html><body>Service check</body></html>");
    // Status 201 with no body shows that the rule covers other 2xx codes than 200.
    const GatewayExec::Reply empty = Answer(201, "");
    struct Case {
        const char* name;
        const char* kind;
        GatewayExec::Reply reply;
        Result rest;
        std::optional<bool> stillOpen;    // the look-up's finding; none: it failed
        const char* reason;
        int restCalls;
        Delivery delivery;
        bool ok;
    };
    // An unreadable open goes to the REST route without a look-up. A close goes there only when
    // the look-up says true; with false, or when the look-up failed, it stays unknown and nothing
    // is sent again. A REST success gives a known result, while a REST failure after an unreadable
    // answer leaves it unknown.
    const Case cases[] = {
        {"open cut short, REST 500", "open", cut, failed, std::nullopt, "unexpected-answer", 1, Delivery::OutcomeUnknown, false},
        {"open proxy page, REST 429", "open", page, busy, std::nullopt, "unexpected-answer", 1, Delivery::OutcomeUnknown, false},
        {"open empty, REST fills", "open", empty, closed, std::nullopt, "unexpected-answer", 1, Delivery::Known, true},
        {"close page, still open", "close", page, closed, true, "unreadable-open", 1, Delivery::Known, true},
        {"close page, still open, REST 500", "close", page, failed, true, "unreadable-open", 1, Delivery::OutcomeUnknown, false},
        {"close page, still open, REST 404", "close", page, gone, true, "unreadable-open", 1, Delivery::OutcomeUnknown, false},
        {"close cut short, gone", "close", cut, closed, false, "unreadable-answer", 0, Delivery::OutcomeUnknown, false},
        {"close empty, look-up failed", "close", empty, closed, std::nullopt, "unreadable-answer", 0, Delivery::OutcomeUnknown, false},
        {"bulk page", "close-bulk", page, closed, true, "unreadable-answer", 0, Delivery::OutcomeUnknown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        const QString kind = QString::fromUtf8(c.kind);
        // Only a single close is given a look-up. The bulk row names a finding of true, but it is
        // never asked for, and the bulk close is not sent again.
        const Routed r = Route({c.reply}, kind, c.rest, kind == u"close" ? lookUp(c.stillOpen, &asked) : GatewayExec::StillOpen{});
        EXPECT_EQ(r.Outcome.Reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(r.RestCalls, c.restCalls);
        EXPECT_EQ(asked, kind == u"close" ? 1 : 0);
        EXPECT_EQ(r.Result.Ok(), c.ok);
        EXPECT_EQ(r.Result.DeliveryState(), c.delivery);
    }
    // Without a look-up a close is never sent again.
    EXPECT_EQ(Route({page}, QStringLiteral("close"), closed).RestCalls, 0);
}

// The gateway's flat answer is turned into the nested shape of an order answer. The fill price
// goes to both filledPrice and openPrice, and executedBy is added to fills but not to rejections.
// A rejection is still a successful result with status 200.
TEST(GatewayRouting, AFillIsReadIntoAnOrderAnswer) {
    struct Case {
        const char* answer;
        const char* json;
    };
    // Prices keep their digits: the JSON number 1.50 comes out as the text "1.50", which a trip
    // through a double would shorten to 1.5. Missing ids become empty texts, while missing prices
    // become null.
    const Case cases[] = {
        {R"({"status":"FILLED","order_id":"o1","position_id":"p1","fill_price":1.50})",
         R"({"order":{"id":"o1","status":"FILLED","filledPrice":"1.50"},"position":{"id":"p1","openPrice":"1.50"},"executedBy":"engine"})"},
        {R"({"status":"FILLED","order_id":"o1","position_id":"p1","fill_price":"1.5000"})",
         R"({"order":{"id":"o1","status":"FILLED","filledPrice":"1.5000"},"position":{"id":"p1","openPrice":"1.5000"},"executedBy":"engine"})"},
        {R"({"status":"FILLED"})",
         R"({"order":{"id":"","status":"FILLED","filledPrice":null},"position":{"id":"","openPrice":null},"executedBy":"engine"})"},
        {R"({"status":"REJECTED","order_id":"o2","reason":"NO_LIQUIDITY"})",
         R"({"order":{"id":"o2","status":"REJECTED","rejectionReason":"NO_LIQUIDITY"}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const Routed r = Route({Answer(200, c.answer)}, QStringLiteral("open"));
        ASSERT_TRUE(r.Result.Ok());
        EXPECT_EQ(r.Result.Status(), 200);
        // Compares the written JSON, so the order of the keys and the exact digits count too.
        EXPECT_EQ(QString::fromUtf8(r.Result.Value().ToJson()), QString::fromUtf8(c.json));
    }
}

// A 429 is the one reply here that leads to a second gateway attempt, after a short wait. If the
// second answer is 429 as well, the request ends on the gateway and the REST route is not asked.
TEST(GatewayRouting, A429PausesOnceThenTriesOnceMore) {
    struct Case {
        std::optional<Ms> retryAfter;
        Ms pause;
    };
    // The hint is capped at 1000 ms: 5000 becomes 1000, and 200 is used as it is. A missing or
    // negative hint gives 300 ms.
    for (const Case& c : {Case{Ms(5000), Ms(1000)}, Case{std::nullopt, Ms(300)}, Case{Ms(-2000), Ms(300)}, Case{Ms(200), Ms(200)}}) {
        SCOPED_TRACE(c.pause.count());
        const Routed twice = Route({Answer(429, "", c.retryAfter)}, QStringLiteral("open"));
        EXPECT_EQ(twice.GatewayCalls, 2);
        EXPECT_EQ(twice.Pauses, QList<Ms>{c.pause});
        EXPECT_EQ(twice.Outcome.Route, QStringLiteral("gateway"));
        EXPECT_EQ(twice.Outcome.Reason, QStringLiteral("429"));
        EXPECT_EQ(twice.RestCalls, 0);
    }
    // The second answer is judged like a first one: a 503 without a code is 5xx and falls back to
    // the REST route.
    const Routed then = Route({Answer(429, ""), Answer(503, "")}, QStringLiteral("close"));
    EXPECT_EQ(then.Outcome.Reason, QStringLiteral("5xx"));
    EXPECT_EQ(then.RestCalls, 1);
}

// Orders of the plain trader against the dev server's gateway port.
class GatewayAgainstBroker : public ondel::test::BrokerSuite {
protected:
    // The base set-up comes first because the gateway port is read from the broker it provides.
    void SetUp() override {
        BrokerSuite::SetUp();
        // The default host is left empty, so the host comes from the environment that
        // UseGatewayHost installs.
        GatewayExec::SetSettings({QString(), QStringLiteral("ondeldevbroker")});
        UseGatewayHost(QStringLiteral("gateway.ondel.localhost:%1").arg(broker->GatewayPort()));
        trader = broker->SignedIn();
        ASSERT_TRUE(trader);
        // Has to be the account that UseGatewayHost puts in scope; with another one the orders
        // would skip the gateway.
        trader->SetExecAccountNumber(QString::fromLatin1(EndpointBroker::Trader));
    }
    // Draining comes first, so that an answer still being delayed does not hold up the gateway for
    // the next test. The budget is set back because the time-out test lowers it.
    void TearDown() override {
        DrainGateway();
        env.reset();
        GatewayExec::SetSettings({});
        GatewayExec::SetGatewayBudget(Ms(4000));
    }
    // Returns once the gateway has sent every delayed answer (it answers one request at a time).
    void DrainGateway() {
        // Uses a client of its own, as the trader may already be gone when this is called. The
        // answer itself does not matter, only that it has arrived.
        ApiClient probe;
        probe.SetHost(QStringLiteral("gateway.ondel.localhost:%1").arg(broker->GatewayPort()));
        Await(probe.GetJsonAsync(QStringLiteral("/v1/drain")));
    }
    void UseGatewayHost(const QString& host) {
        // The old environment must be destroyed before the new one is built. A plain assignment
        // would build the new one first, and the destructor of the old one would then clear the
        // reader just installed.
        env.reset();
        env = std::make_unique<ScopedEnv>(QHash<QString, QString>{{"ONDEL_GATEWAY_EXEC_ACCOUNTS", EndpointBroker::Trader},
                                                                  {"ONDEL_GATEWAY_EXEC_HOST", host}});
    }
    // Tells the dev server to disturb a gateway path. Status 0 with a delay leaves the request
    // itself to be handled and only holds back the answer; a real status replaces the answer.
    int Fault(const QString& path, int status, const QString& error, int delayMs = 0) {
        return broker->Control(QStringLiteral("/dev/fault"),
                               QStringLiteral(R"({"path":"%1","status":%2,"error":"%3","delayMs":%4})").arg(path).arg(status).arg(error).arg(delayMs));
    }
    // Sends a market buy of 0.10 EURUSD under the given key. With the defaults the order is plain
    // and may use the gateway; a source makes it ineligible. Repeating a key repeats the same
    // order, so tests that want a new fill need a new key.
    QCoro::Task<ApiResult<JsonElement>> Buy(const QString& key, const QString& source = {}, std::stop_token cancel = {}) {
        return trader->PlaceMarketOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("0.10"),
                                             QStringLiteral("0"), QString(), QString(), key, source, cancel, QString(), QString());
    }
    // Asks the server afresh on every call, so a count taken before and after an order shows how
    // many times it was filled.
    QStringList PositionIds() {
        const auto r = Await(trader->FetchPositionsAsync());
        QStringList ids;
        for (const PositionInfo& p : r.Value())
            ids << p.Id;
        return ids;
    }

    std::unique_ptr<ScopedEnv> env;
    std::unique_ptr<ApiClient> trader;
};

TEST_F(GatewayAgainstBroker, APlainOrderFillsOnTheGatewayAndAReplayIsFinal) {
    LogLines log;
    const auto filled = Await(Buy(QStringLiteral("gw-1")));
    ASSERT_TRUE(filled.Ok()) << filled.Error().toStdString();
    // This field marks a fill made by the gateway; the REST fill in the next test lacks it.
    EXPECT_EQ(filled.Value()["executedBy"].String(), QStringLiteral("engine"));
    const QString position = filled.Value()["position"]["id"].String();
    EXPECT_TRUE(PositionIds().contains(position));
    ASSERT_TRUE(trader->LastExec());
    EXPECT_EQ(trader->LastExec()->Route, QStringLiteral("gateway"));
    EXPECT_EQ(trader->LastExec()->Reason, QStringLiteral("filled"));
    EXPECT_EQ(trader->LastExec()->GatewayStatus, 200);
    ASSERT_EQ(log.Lines().size(), 1);
    // Only the start is compared, since the measured milliseconds differ from run to run.
    EXPECT_TRUE(log.Lines()[0].startsWith(QStringLiteral("exec open route=gateway reason=filled gateway-status=200 gateway-ms=")));
    EXPECT_FALSE(log.Lines()[0].contains(trader->ExportCookie(ApiClient::TradeSessionCookie).value_or("?")));

    // A re-send of the same key gets the first answer back and fills nothing more.
    const int count = PositionIds().size();
    const auto replay = Await(Buy(QStringLiteral("gw-1")));
    ASSERT_TRUE(replay.Ok()) << replay.Error().toStdString();
    EXPECT_EQ(replay.Value()["position"]["id"].String(), position);
    EXPECT_EQ(trader->LastExec()->Reason, QStringLiteral("filled"));
    EXPECT_EQ(PositionIds().size(), count);

    // Clears the recorded outcome, so that a later check can tell "the gateway was not tried" from
    // a leftover of an earlier order.
    trader->LastExecReset();
    EXPECT_FALSE(trader->LastExec());
}

TEST_F(GatewayAgainstBroker, AnOrderThatIsNotPlainGoesToTheRestRoute) {
    LogLines log;
    const auto r = Await(Buy(QStringLiteral("gw-src"), QStringLiteral("CHART")));
    ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
    EXPECT_FALSE(r.Value().Has(u"executedBy"));
    // No outcome is recorded because the gateway was never tried, which differs from an attempt
    // that fell back.
    EXPECT_FALSE(trader->LastExec());
    EXPECT_EQ(log.Lines(), QStringList{QStringLiteral("exec open route=vercel reason=not-eligible account=5001")});
}

TEST_F(GatewayAgainstBroker, AGatewayTimeoutFallsBackWithTheSameKeyAndFillsOnce) {
    // Must stay well below the 1200 ms delay set below, so that the client gives up while the
    // gateway has already filled the order.
    GatewayExec::SetGatewayBudget(Ms(300));
    // The gateway fills at once and answers late: only the REST route's answer with the same key arrives.
    Fault(QStringLiteral("/v1/orders/market"), 0, QString(), 1200);
    const QStringList before = PositionIds();
    const auto r = Await(Buy(QStringLiteral("gw-timeout")));
    ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
    ASSERT_TRUE(trader->LastExec());
    EXPECT_EQ(trader->LastExec()->Route, QStringLiteral("vercel"));
    EXPECT_EQ(trader->LastExec()->Reason, QStringLiteral("timeout"));
    EXPECT_EQ(trader->LastExec()->GatewayStatus, 0);
    const QStringList after = PositionIds();
    // One more position, not two: the gateway and the REST route both received the order, and the
    // shared key made them a single fill.
    EXPECT_EQ(after.size(), before.size() + 1);
    const QString position = r.Value()["position"]["id"].String();
    EXPECT_TRUE(after.contains(position));

    // A close answered late: the gateway closed it, and the REST re-send with the same key gets that close
    // back instead of "not found".
    DrainGateway();
    Fault(QStringLiteral("/v1/positions/"), 0, QString(), 1200);
    const auto closed = Await(trader->ClosePositionAsync(position, QStringLiteral("0"), std::nullopt, std::nullopt));
    ASSERT_TRUE(closed.Ok()) << closed.Error().toStdString();
    EXPECT_EQ(trader->LastExec()->Reason, QStringLiteral("timeout"));
    EXPECT_FALSE(PositionIds().contains(position));
}

TEST_F(GatewayAgainstBroker, AnUnavailableGatewayFallsBackAndAReSendDoesNotFillAgain) {
    Fault(QStringLiteral("/v1/orders/market"), 503, QStringLiteral("EXECUTION_UNAVAILABLE"));
    const int before = PositionIds().size();
    const auto r = Await(Buy(QStringLiteral("gw-503")));
    ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
    EXPECT_EQ(trader->LastExec()->Reason, QStringLiteral("EXECUTION_UNAVAILABLE"));
    // Here the gateway filled nothing, so the one new position comes from the REST route.
    EXPECT_EQ(PositionIds().size(), before + 1);
    // The same key again, now through the gateway: the REST route's fill comes back, nothing fills again.
    const auto again = Await(Buy(QStringLiteral("gw-503")));
    EXPECT_TRUE(again.Ok()) << again.Error().toStdString();
    EXPECT_EQ(PositionIds().size(), before + 1);
}

TEST_F(GatewayAgainstBroker, ClosesAndBulkClosesRunOnTheGateway) {
    const QString a = Await(Buy(QStringLiteral("gw-c1"))).Value()["position"]["id"].String();
    const QString b = Await(Buy(QStringLiteral("gw-c2"))).Value()["position"]["id"].String();
    const QString c = Await(Buy(QStringLiteral("gw-c3"))).Value()["position"]["id"].String();
    const auto closed = Await(trader->ClosePositionAsync(a, QStringLiteral("0"), std::nullopt, std::nullopt));
    ASSERT_TRUE(closed.Ok()) << closed.Error().toStdString();
    EXPECT_EQ(trader->LastExec()->Kind, QStringLiteral("close"));
    EXPECT_EQ(trader->LastExec()->Reason, QStringLiteral("closed"));
    EXPECT_FALSE(PositionIds().contains(a));

    // Names one id, so the check that the third position is still open shows that the bulk close
    // kept to its list despite the ALL argument.
    const auto bulk = Await(trader->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt, {}, std::nullopt, QStringList{b}));
    ASSERT_TRUE(bulk.Ok()) << bulk.Error().toStdString();
    EXPECT_EQ(trader->LastExec()->Kind, QStringLiteral("close-bulk"));
    EXPECT_EQ(trader->LastExec()->Route, QStringLiteral("gateway"));
    EXPECT_FALSE(PositionIds().contains(b));
    EXPECT_TRUE(PositionIds().contains(c));

    // A partial close is never plain, nor is a bulk close of more than 500 ids.
    trader->LastExecReset();
    ASSERT_TRUE(Await(trader->ClosePositionAsync(c, QStringLiteral("0"), QStringLiteral("0.05"), std::nullopt)).Ok());
    // Stays empty only because the outcome was reset above; otherwise the bulk close would still
    // be recorded.
    EXPECT_FALSE(trader->LastExec());
    // Fills the list to the limit with ids that match nothing; the real id added next makes it one
    // too many.
    QStringList many(GatewayExec::BulkMaxIds, QStringLiteral("none"));
    many << c;
    // Created after the partial close on purpose, so that the skip line of that request is not
    // among those compared below.
    LogLines log;
    // The REST route takes at most 500 too.
    EXPECT_EQ(Await(trader->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt, {}, std::nullopt, many)).Error(),
              QStringLiteral("TOO_MANY_POSITIONS"));
    EXPECT_FALSE(trader->LastExec());
    EXPECT_EQ(log.Lines(), QStringList{QStringLiteral("exec close-bulk route=vercel reason=not-eligible account=5001")});
}

TEST_F(GatewayAgainstBroker, TheCredentialNeverLeavesTheServersDomainNorCarriesALineBreak) {
    LogLines log;
    // The port still leads to the running gateway, so the name of the host is the only thing that
    // keeps the request away from it.
    UseGatewayHost(QStringLiteral("gateway.elsewhere.localhost:%1").arg(broker->GatewayPort()));
    ASSERT_TRUE(Await(Buy(QStringLiteral("gw-foreign"))).Ok());
    EXPECT_FALSE(trader->LastExec());
    EXPECT_EQ(log.Lines(), QStringList{QStringLiteral("exec open route=vercel reason=foreign-host account=5001")});

    UseGatewayHost(QStringLiteral("gateway.ondel.localhost:%1").arg(broker->GatewayPort()));
    // The line break sits in the broker id while the host is valid again, so a target is given and
    // the attempt does begin. It ends as a network failure, after which the REST route fills the
    // order once.
    GatewayExec::SetSettings({QString(), QStringLiteral("broker\r\nX-Injected: 1")});
    const int before = PositionIds().size();
    ASSERT_TRUE(Await(Buy(QStringLiteral("gw-crlf"))).Ok());
    EXPECT_EQ(trader->LastExec()->Route, QStringLiteral("vercel"));
    EXPECT_EQ(trader->LastExec()->Reason, QStringLiteral("network"));
    EXPECT_EQ(PositionIds().size(), before + 1);
}

TEST_F(GatewayAgainstBroker, WithoutASessionTheRestRouteAnswers) {
    auto stranger = broker->NewClient();
    // The account is in scope, so the gateway is tried first even without a session. Its 401
    // causes a fallback, and the 401 that the caller sees is the REST route's own answer.
    stranger->SetExecAccountNumber(QString::fromLatin1(EndpointBroker::Trader));
    const auto r = Await(stranger->PlaceMarketOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("0.10"),
                                                         QStringLiteral("0"), QString(), QString(), QStringLiteral("gw-none")));
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Status(), 401);
    ASSERT_TRUE(stranger->LastExec());
    EXPECT_EQ(stranger->LastExec()->Reason, QStringLiteral("401"));
    EXPECT_EQ(stranger->LastExec()->Route, QStringLiteral("vercel"));
}

// The window closes (and its client with it) while the gateway attempt is under way: the order ends as
// cancelled and the closed client sends nothing to the REST route.
TEST_F(GatewayAgainstBroker, AClientClosedDuringTheGatewayAttemptSendsNothingToTheRestRoute) {
    // The 600 ms delay keeps the gateway attempt open while the client is destroyed. The 503 would
    // normally cause a fallback, so a REST request sent after the close would show up as a new
    // position.
    Fault(QStringLiteral("/v1/orders/market"), 503, QStringLiteral("EXECUTION_UNAVAILABLE"), 600);
    const int before = PositionIds().size();
    auto order = ondel::test::EndsCancelled(Buy(QStringLiteral("gw-closed")));
    // Runs the event loop for 100 ms so the request gets under way, yet ends long before the
    // answer is due.
    QTest::qWait(100);
    trader.reset();
    EXPECT_TRUE(Await(std::move(order)));
    DrainGateway();
    // PositionIds asks through the trader, so a new client is needed for the count. The drain
    // above lets the delayed answer pass first, so the count is not taken too early.
    trader = broker->SignedIn();
    ASSERT_TRUE(trader);
    EXPECT_EQ(PositionIds().size(), before);
}

TEST_F(GatewayAgainstBroker, CancellingDuringTheGatewayAttemptSendsNothingToTheRestRoute) {
    // As in the previous test, the late 503 would lead to a REST order if the cancellation were
    // ignored.
    Fault(QStringLiteral("/v1/orders/market"), 503, QStringLiteral("EXECUTION_UNAVAILABLE"), 600);
    const int before = PositionIds().size();
    std::stop_source cancel;
    // Fires at 100 ms, inside the 600 ms wait for the gateway. Holding the stop source by
    // reference works because Await below keeps this scope alive until the order has ended.
    QTimer::singleShot(100, [&cancel] { cancel.request_stop(); });
    EXPECT_TRUE(Await(ondel::test::EndsCancelled(Buy(QStringLiteral("gw-cancel"), QString(), cancel.get_token()))));
    // A cancelled attempt leaves no outcome behind, neither for the gateway nor for a fallback.
    EXPECT_FALSE(trader->LastExec());
    EXPECT_EQ(PositionIds().size(), before);
}

}  // namespace
