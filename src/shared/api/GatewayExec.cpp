/*
 * Sends an order or close to the gateway and decides whether its answer is final or the REST route
 * must be asked. RouteAsync drives this: it calls the gateway through Attempt, which bounds the
 * wait, classes the Reply by status and body, and calls REST only when a fall-back reason was set.
 * An order whose fate cannot be told ends as Unknown, not as a refusal. Resolve picks the target
 * host beforehand from the environment and the deployment settings. Budgets, environment reader
 * and deployment sit in one process-wide store behind a mutex.
 */
#include "shared/api/GatewayExec.h"

#include "shared/api/ApiClient.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

#include <libpsl.h>

#include <mutex>

namespace ondel::api {

using io::JsonElement;
using Ms = GatewayExec::Ms;

namespace {

// The gate guards the other fields. The accessors copy values in and out under it, so no reference
// to a field leaves the lock. An empty env stands for the process environment.
struct SettingsStore {
    std::mutex gate;
    Ms gatewayBudget{4000};
    Ms bulkBudget{15000};
    GatewayExec::EnvReader env;
    GatewayExec::Deployment deployment;
};

SettingsStore& Store() {
    static SettingsStore store;
    return store;
}

std::optional<QString> ProcessEnv(const QString& name) {
    const QByteArray key = name.toLocal8Bit();
    // Keeps an unset variable (none) apart from one that is set but empty.
    if (!qEnvironmentVariableIsSet(key.constData()))
        return std::nullopt;
    return qEnvironmentVariable(key.constData());
}

// Cuts the port: "gw:8443" gives "gw", and the bracketed "[::1]:443" gives "::1", whose own colons
// must not be taken for the port's.
QString HostOnly(const QString& hostPort) {
    if (hostPort.startsWith(u'['))
        return hostPort.mid(1, hostPort.indexOf(u']') - 1);
    const qsizetype colon = hostPort.lastIndexOf(u':');
    return colon < 0 ? hostPort : hostPort.left(colon);
}

// Goes through JSON text so that a locally built answer has the same type as a parsed server
// answer. A body that cannot be serialized becomes an empty object.
JsonElement Reparse(const JsonBody::Object& body) {
    return io::ParseJson(JsonBody::Serialize(JsonBody::Value(body)).value_or(QStringLiteral("{}")).toUtf8());
}

// One gateway attempt cut off after the budget; only the caller's own cancellation escapes.
QCoro::Task<GatewayExec::Reply> Attempt(const GatewayExec::GatewayCall& gateway, Ms budget, std::stop_token cancel) {
    // A stop source of its own lets the budget end this attempt without cancelling the caller's
    // token. The declaration order matters: guard is destroyed first, which drops a pending timer,
    // then link, so neither callback can reach attempt after it is gone.
    std::stop_source attempt;
    std::stop_callback link(cancel, [&attempt] { attempt.request_stop(); });
    QObject guard;
    QTimer::singleShot(budget, Qt::PreciseTimer, &guard, [&attempt] { attempt.request_stop(); });
    try {
        co_return co_await gateway(attempt.get_token());
    } catch (const RequestCancelled&) {
        // Both stops arrive as the same exception, and the caller's token tells them apart. If
        // both happened, the caller's cancellation wins.
        if (cancel.stop_requested())
            throw;
        co_return GatewayExec::Reply::Timeout();
    } catch (const std::exception& e) {
        // Network assumes by default that the request was sent, so an unexpected exception counts
        // as a gateway that may have acted.
        co_return GatewayExec::Reply::Network(QString::fromLatin1(e.what()));
    }
}

// A REST refusal that tells only that the request was not handled now (rate limit, server failure), not
// what became of the key.
bool RestLeftKeyUnhandled(const ApiResult<JsonElement>& result) {
    const int status = result.Status();
    return !result.Ok() && (status == 408 || status == 429 || status >= 500);
}

}  // namespace

// A missing field, a non-string value and a body that is no object all read as empty, so callers
// need no check of their own.
QString GatewayExec::Reply::StringField(QStringView name) const {
    if (!Body.IsObject())
        return {};
    const JsonElement v = Body.Get(name);
    return v.IsString() ? v.String() : QString();
}

GatewayExec::Reply GatewayExec::Reply::Network(const QString& detail, bool sent) {
    Reply r;
    // The prefix keeps Transport non-empty even without a detail, which is what Failed tests.
    r.Transport = QStringLiteral("network:") + detail;
    r.MaybeSent = sent;
    return r;
}

GatewayExec::Reply GatewayExec::Reply::Timeout() {
    Reply r;
    r.Transport = QStringLiteral("timeout");
    // A spent budget does not tell how far the request got, so the order must be treated as
    // possibly placed.
    r.MaybeSent = true;
    return r;
}

Ms GatewayExec::GatewayBudget() {
    std::lock_guard lock(Store().gate);
    return Store().gatewayBudget;
}
void GatewayExec::SetGatewayBudget(Ms budget) {
    std::lock_guard lock(Store().gate);
    Store().gatewayBudget = budget;
}
Ms GatewayExec::BulkBudget() {
    std::lock_guard lock(Store().gate);
    return Store().bulkBudget;
}
void GatewayExec::SetBulkBudget(Ms budget) {
    std::lock_guard lock(Store().gate);
    Store().bulkBudget = budget;
}
GatewayExec::EnvReader GatewayExec::Env() {
    std::lock_guard lock(Store().gate);
    // Hands out a copy, so the reader runs after the lock is released and may itself call these
    // accessors.
    return Store().env ? Store().env : EnvReader(&ProcessEnv);
}
void GatewayExec::SetEnv(EnvReader reader) {
    std::lock_guard lock(Store().gate);
    Store().env = std::move(reader);
}
GatewayExec::Deployment GatewayExec::Settings() {
    std::lock_guard lock(Store().gate);
    return Store().deployment;
}
void GatewayExec::SetSettings(Deployment settings) {
    std::lock_guard lock(Store().gate);
    Store().deployment = std::move(settings);
}

// Only the exact value "0" turns routing off; unset, empty or "false" leave it on.
bool GatewayExec::FlagOn() { return Env()(QStringLiteral("ONDEL_GATEWAY_EXEC")).value_or(QString()) != u"0"; }

QStringList GatewayExec::ScopedAccounts() {
    // "1001, 1002;;1003" gives three accounts, as empty pieces are dropped. An unset variable
    // gives an empty list, and then no account is routed to the gateway.
    const QString value = Env()(QStringLiteral("ONDEL_GATEWAY_EXEC_ACCOUNTS")).value_or(QString());
    QStringList out;
    for (const QString& piece : value.split(QRegularExpression(QStringLiteral("[,; ]"))))
        if (const QString p = piece.trimmed(); !p.isEmpty())
            out << p;
    return out;
}

// Gives either a target with an empty reason, or no target with the reason. The environment is
// read on each call, so a changed flag or scope counts from the next order.
std::pair<std::optional<GatewayExec::Target>, QString> GatewayExec::Resolve(const std::optional<QString>& accountNumber) {
    if (!FlagOn())
        return {std::nullopt, QStringLiteral("flag-off")};
    if (!accountNumber || accountNumber->isEmpty() || !ScopedAccounts().contains(*accountNumber))
        return {std::nullopt, QStringLiteral("not-scoped")};
    QString host = Env()(QStringLiteral("ONDEL_GATEWAY_EXEC_HOST")).value_or(QString()).trimmed();
    // Only the https scheme is cut, in any letter case. Another scheme stays in the text and makes
    // ValidHost refuse it.
    if (host.size() >= 8 && host.left(5).compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && host.mid(5, 3) == u"://")
        host = host.mid(8);
    while (host.endsWith(u'/'))
        host.chop(1);
    const Deployment deployment = Settings();
    // The default stands in only for an empty setting. A malformed host is refused instead of
    // being quietly replaced, and the default has to pass the same check.
    if (host.isEmpty())
        host = deployment.DefaultHost;
    if (!ValidHost(host, true))
        return {std::nullopt, QStringLiteral("bad-dev-host")};
    return {Target{host.toLower(), deployment.BrokerId}, QString()};
}

bool GatewayExec::ValidHost(const QString& text, bool portAllowed) {
    if (text.isEmpty() || text.size() > 253)
        return false;
    QString host = text;
    // The last colon splits off the port: "gw:8443" passes when ports are allowed, "gw:70000" does
    // not. A further colon fails the character check below, so IPv6 literals are refused.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon >= 0) {
        if (!portAllowed)
            return false;
        bool ok = false;
        const int port = text.mid(colon + 1).trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return false;
        host = text.left(colon);
    }
    if (host.isEmpty() || host.startsWith(u'.') || host.startsWith(u'-') || host.endsWith(u'.'))
        return false;
    for (const QChar c : host) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'.';
        if (!ok)
            return false;
    }
    return true;
}

// Ports and letter case play no part in the comparison, and an empty host on either side matches
// nothing.
bool GatewayExec::SameDomain(const QString& gatewayHost, const QString& apiHost) {
    const QString gateway = HostOnly(gatewayHost).toLower();
    const QString api = HostOnly(apiHost.trimmed()).toLower();
    if (gateway.isEmpty() || api.isEmpty())
        return false;
    // An IP address has no registrable domain, so only the identical address matches.
    if (QHostAddress address; address.setAddress(api))
        return gateway == api;
    // The registrable domain comes from the public suffix list, so "co.uk"-style suffixes are never
    // taken for a broker's domain. A host that is itself a public suffix stands only for itself.
    static const psl_ctx_t* const list = [] {
        // Loaded once and kept for the life of the process. Without any list, the code below
        // accepts only identical hosts.
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    const QByteArray apiName = api.toUtf8();
    // The result points into apiName, so that array must stay alive until the text is copied.
    const char* registrable = list ? psl_registrable_domain(list, apiName.constData()) : nullptr;
    if (!registrable)
        return gateway == api;
    const QString domain = QString::fromUtf8(registrable);
    // The added dot keeps the match on a label border: for the domain example.co.uk,
    // "gw.example.co.uk" passes and "myexample.co.uk" does not.
    return gateway == domain || gateway.endsWith(u'.' + domain);
}

JsonBody::Object GatewayExec::OpenBody(const QString& symbol, const QString& side, const QString& volume, const QString& price,
                                       const QString& idempotencyKey, const QString& slPrice, const QString& tpPrice,
                                       const QString& maxSlippagePoints, const QString& maxSlippagePips) {
    JsonBody::Object body = {
        {"symbol", symbol}, {"side", side}, {"volume", volume}, {"price", price}, {"idempotencyKey", idempotencyKey}};
    // Optional limits left empty are omitted from the body, not sent as empty strings.
    for (const auto& [key, text] : {std::pair{"sl_price", slPrice}, {"tp_price", tpPrice},
                                    {"maxSlippagePoints", maxSlippagePoints}, {"maxSlippagePips", maxSlippagePips}})
        if (!text.isEmpty())
            body.emplace_back(QString::fromLatin1(key), text);
    return body;
}

JsonBody::Object GatewayExec::CloseBody(const QString& closePrice, const QString& idempotencyKey,
                                        const QString& maxSlippagePoints, const QString& maxSlippagePips) {
    JsonBody::Object body = {{"closePrice", closePrice}, {"idempotencyKey", idempotencyKey}};
    if (!maxSlippagePoints.isEmpty())
        body.emplace_back(QStringLiteral("maxSlippagePoints"), maxSlippagePoints);
    if (!maxSlippagePips.isEmpty())
        body.emplace_back(QStringLiteral("maxSlippagePips"), maxSlippagePips);
    return body;
}

JsonBody::Object GatewayExec::CloseBulkBody(const QString& scope, const QString& idempotencyKey, const QString& symbol,
                                            const std::optional<QStringList>& positionIds) {
    JsonBody::Object body = {{"scope", scope}, {"idempotencyKey", idempotencyKey}};
    if (!symbol.isEmpty())
        body.emplace_back(QStringLiteral("symbol"), symbol);
    // An empty id list is left out just like an absent one, so the scope and symbol alone then
    // describe the request.
    if (positionIds && !positionIds->isEmpty())
        body.emplace_back(QStringLiteral("positionIds"), JsonBody::Value(*positionIds));
    return body;
}

// Id128 writes the UUID as 32 hex digits without braces or hyphens.
QString GatewayExec::NewIdempotencyKey() { return QUuid::createUuid().toString(QUuid::Id128); }

JsonElement GatewayExec::OpenFilled(const Reply& reply) {
    JsonBody::Value fill;
    const JsonElement price = reply.Body.IsObject() ? reply.Body.Get(u"fill_price") : JsonElement();
    if (price.IsString())
        fill = price.String();
    else if (price.IsNumber())
        fill = price.RawNumber();
    else if (!price.IsUndefined())
        fill = QString::fromUtf8(price.ToJson());
    // The gateway's flat fields are regrouped into an order and a position, both carrying the same
    // fill price.
    JsonBody::Object order = {{"id", reply.StringField(u"order_id")}, {"status", "FILLED"}, {"filledPrice", fill}};
    JsonBody::Object position = {{"id", reply.StringField(u"position_id")}, {"openPrice", fill}};
    return Reparse({{"order", JsonBody::Value(order)}, {"position", JsonBody::Value(position)}, {"executedBy", "engine"}});
}

// Carries an order but no position. RouteAsync returns it as a Success, so callers must read the
// order's status to see the rejection.
JsonElement GatewayExec::OpenRejected(const Reply& reply) {
    JsonBody::Object order = {
        {"id", reply.StringField(u"order_id")}, {"status", "REJECTED"}, {"rejectionReason", reply.StringField(u"reason")}};
    return Reparse({{"order", JsonBody::Value(order)}});
}

ApiResult<JsonElement> GatewayExec::Business(const Reply& reply) {
    // A body that is no object is passed as none, while the raw text still goes along with the
    // failure.
    const std::optional<JsonElement> body = reply.Body.IsObject() ? std::optional<JsonElement>(reply.Body) : std::nullopt;
    return ApiResult<JsonElement>::Fail(ApiClient::ErrorFromBody(body, reply.Status), reply.Status, reply.Raw);
}

QCoro::Task<void> GatewayExec::PlainDelay(Ms span, std::stop_token cancel) {
    QElapsedTimer clock;
    clock.start();
    while (!cancel.stop_requested()) {
        // Measures against the clock instead of adding up the sleeps, so late wake-ups do not
        // accumulate. Slices of at most 20 ms let a cancellation during a 300 ms pause be noticed
        // early.
        const qint64 left = span.count() - clock.elapsed();
        if (left <= 0)
            co_return;
        co_await QCoro::sleepFor(Ms(std::min<qint64>(left, 20)));
    }
    throw RequestCancelled();
}

// The gateway and rest calls must carry the same idempotency key, since both may be sent for one
// order. A non-empty kind overrides open, and the rules below look only at kind. When the caller
// cancels, the exception leaves here without an outcome or a log line.
QCoro::Task<std::pair<GatewayExec::Outcome, ApiResult<JsonElement>>> GatewayExec::RouteAsync(
    bool open, GatewayCall gateway, RestCall rest, LogSink log, std::stop_token cancel, Delay delay, QString kind,
    std::optional<Ms> budget, StillOpen stillOpen) {
    QElapsedTimer total;
    total.start();
    if (kind.isEmpty())
        kind = open ? QStringLiteral("open") : QStringLiteral("close");
    const Ms attemptBudget = budget.value_or(GatewayBudget());
    if (!delay)
        delay = &GatewayExec::PlainDelay;

    Reply reply = co_await Attempt(gateway, attemptBudget, cancel);
    if (reply.Status == 429) {
        // A requested wait of 5 s is cut to 1 s, and a missing or zero one becomes 300 ms. The
        // second attempt gets a full budget again, so with 4 s budgets the gateway phase can take
        // about 9 s.
        const Ms pause = reply.RetryAfter && reply.RetryAfter->count() > 0 ? std::min(*reply.RetryAfter, Ms(1000)) : Ms(300);
        co_await delay(pause, cancel);
        reply = co_await Attempt(gateway, attemptBudget, cancel);
    }
    qint64 gatewayMs = total.elapsed();

    std::optional<QString> fallBack;   // the reason, when the REST route answers
    QString reason;
    ApiResult<JsonElement> result;
    const QString error = reply.StringField(u"error");
    const int status = reply.Status;
    // Tested before the status, because a transport failure leaves Status at 0 and would otherwise
    // end in the last branch as a refusal.
    if (reply.Failed()) {
        fallBack = reply.Transport.startsWith(QLatin1String("timeout")) ? QStringLiteral("timeout") : QStringLiteral("network");
    } else if (status >= 500) {
        // This error keeps its own reason and is also exempted below from the server failures
        // after which the gateway may have acted.
        fallBack = error == u"EXECUTION_UNAVAILABLE" ? error : QStringLiteral("5xx");
    } else if (status == 403) {
        fallBack = QStringLiteral("403-scope");
    } else if (status == 401 || status == 404) {
        fallBack = QString::number(status);
    } else if (status == 429) {
        // A 429 here is the answer to the second attempt. It is final and does not go on to REST.
        reason = QStringLiteral("429");
        result = Business(reply);
    } else if (status == 409) {
        // The key was seen before: an earlier send of this order (a transport's re-send on a fresh
        // connection) reached the gateway, so the order may well be filled. Never a refusal.
        reason = QStringLiteral("409-unknown");
        result = ApiResult<JsonElement>::Unknown(reply.Raw);
    } else if (status == 400 && error == u"SLIPPAGE_EXCEEDED") {
        // Only an open with requoteRequired present and true goes on to REST. A missing flag or a
        // close makes the slippage refusal final.
        if (kind == u"open" && reply.Body.IsObject() && reply.Body.Get(u"requoteRequired").Bool() == std::optional<bool>(true)) {
            fallBack = QStringLiteral("requote");
        } else {
            reason = QStringLiteral("slippage-reject");
            result = Business(reply);
        }
    } else if (status == 400 && error == u"invalid request body") {
        fallBack = QStringLiteral("400-validation");
    } else if (status == 400) {
        reason = QStringLiteral("400-") + (error.isEmpty() ? QStringLiteral("refused") : error);
        result = Business(reply);
    } else if (status >= 200 && status <= 299) {
        const QString answer = reply.StringField(u"status");
        if (kind != u"open" && !reply.Body.IsObject()) {
            // A 2xx close that cannot be read (empty, cut short, a proxy's page) may have closed or not: it is
            // looked up, and closed through REST with the same key only while the position is still open.
            const std::optional<bool> stillThere = stillOpen ? co_await stillOpen(cancel) : std::nullopt;
            // Only a firm yes allows the REST close. A position that is gone, a failed look-up and
            // a missing stillOpen all end as Unknown.
            if (stillThere == std::optional<bool>(true)) {
                fallBack = QStringLiteral("unreadable-open");
            } else {
                reason = QStringLiteral("unreadable-answer");
                result = ApiResult<JsonElement>::Unknown(reply.Raw);
            }
        } else if (kind != u"open") {
            // Any readable object in a 2xx counts as a close; its status field is not consulted.
            reason = QStringLiteral("closed");
            result = ApiResult<JsonElement>::Success(reply.Body, status);
        } else if (answer == u"FILLED") {
            reason = QStringLiteral("filled");
            result = ApiResult<JsonElement>::Success(OpenFilled(reply), status);
        } else if (answer == u"REJECTED") {
            reason = QStringLiteral("rejected-") + reply.StringField(u"reason");
            result = ApiResult<JsonElement>::Success(OpenRejected(reply), status);
        } else {
            // An open with an unreadable body lands here too, since its status then reads as
            // empty. REST is asked, and the 2xx still counts below as a gateway that may have
            // acted.
            fallBack = QStringLiteral("unexpected-answer");
        }
    } else {
        reason = QStringLiteral("status-") + QString::number(status);
        result = Business(reply);
    }

    QString route = QStringLiteral("gateway");
    if (fallBack) {
        // Taken again so that a stillOpen look-up counts as gateway time; the rest of the total is
        // then the REST call.
        gatewayMs = total.elapsed();
        route = QStringLiteral("vercel");
        reason = *fallBack;
        result = co_await rest(cancel);
        // The REST route shares the key. When the gateway may have acted, a REST answer that did not
        // handle the key (unreachable, busy, failed) says nothing about the order: its outcome is looked up.
        // A 2xx says the gateway took the request, whatever its answer made of it.
        const bool gatewayMayHaveActed = reply.Failed() ? reply.MaybeSent
                                                        : (status >= 500 && error != u"EXECUTION_UNAVAILABLE")
                                                              || (status >= 200 && status <= 299);
        // A close the gateway may have done finds the position gone on the REST route: looked up too.
        const bool goneAfterClose = kind != u"open" && !result.Ok() && result.Status() == 404;
        // After a timeout, a REST 503 becomes Unknown, while a REST 400 stands as the answer.
        // After a gateway 403 the same 503 stays a plain failure, because the gateway did not act.
        if (gatewayMayHaveActed && (result.NotSent() || RestLeftKeyUnhandled(result) || goneAfterClose))
            result = ApiResult<JsonElement>::Unknown(result.ErrorBody());
    }
    // GatewayStatus is that of the last attempt, and 0 when no answer came.
    Outcome outcome{kind, route, reason, gatewayMs, total.elapsed(), reply.Status};
    if (log)
        log(QStringLiteral("exec %1 route=%2 reason=%3 gateway-status=%4 gateway-ms=%5 total-ms=%6")
                .arg(kind, route, reason)
                .arg(outcome.GatewayStatus)
                .arg(outcome.GatewayMs)
                .arg(outcome.TotalMs));
    co_return std::pair{outcome, result};
}

}  // namespace ondel::api
