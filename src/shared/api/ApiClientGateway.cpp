// The execution-gateway members of the client: target, request, send and the three routed operations.
#include "shared/api/ApiClient.h"

#include "shared/api/Changes.h"
#include "shared/api/PlainError.h"

#include <QCoroFuture>

namespace ondel::api {

using io::JsonElement;

namespace {

// A gateway request as sent, for reading its answer.
SentChange GatewaySent(const QString& path, const JsonBody::Object& body) {
    // The body is serialized and parsed back, so the record holds the same kind of element that
    // parsed answers use. A body that cannot be serialized leaves a default element beside the
    // path.
    const std::optional<QString> text = JsonBody::Serialize(JsonBody::Value(body));
    return {path, text ? io::ParseJson(text->toUtf8()) : JsonElement()};
}

// A header value that could end the header line or start another one is never sent.
bool SafeHeaderValue(const QString& value) {
    // Only 0x20 to 0x7e passes, which covers CR, LF, NUL, DEL and everything beyond ASCII. That
    // also makes the later toLatin1 calls lossless. An empty value passes, so a caller that needs
    // content has to test for emptiness itself.
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() > 0x7e)
            return false;
    return true;
}

// Reads the wait the gateway asks for, given either as whole seconds or as a mail-style date. The
// first header of that name decides: if its text is neither form the result is nullopt, and later
// headers are not looked at.
std::optional<GatewayExec::Ms> RetryAfterOf(const HeaderList& headers) {
    for (const auto& [name, value] : headers) {
        if (name.compare("retry-after", Qt::CaseInsensitive) != 0)
            continue;
        const QString text = QString::fromLatin1(value).trimmed();
        bool ok = false;
        const qint64 seconds = text.toLongLong(&ok);
        // Seconds become milliseconds here: "120" gives 120000.
        if (ok)
            return GatewayExec::Ms(seconds * 1000);
        const QDateTime at = QDateTime::fromString(text, Qt::RFC2822Date);
        // A date is turned into the distance from the current UTC time, so the result depends on
        // this machine's clock.
        if (at.isValid())
            return GatewayExec::Ms(QDateTime::currentDateTimeUtc().msecsTo(at));
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

// Returns a copy made under the lock, so a caller holds no reference into state that another
// thread may replace. The setter and the LastExec pair share this one mutex.
std::optional<QString> ApiClient::ExecAccountNumber() const {
    std::lock_guard lock(_execGate);
    return _execAccount;
}

void ApiClient::SetExecAccountNumber(std::optional<QString> accountNumber) {
    std::lock_guard lock(_execGate);
    _execAccount = std::move(accountNumber);
}

std::optional<GatewayExec::Outcome> ApiClient::LastExec() const {
    std::lock_guard lock(_execGate);
    return _lastExec;
}

void ApiClient::SetLastExec(std::optional<GatewayExec::Outcome> outcome) {
    std::lock_guard lock(_execGate);
    _lastExec = std::move(outcome);
}

void ApiClient::LogExec(const QString& line) {
    // Logging must not change the fate of an order: with no sink the line is dropped, and whatever
    // the sink throws is swallowed. The function uses no member state, which lets
    // RouteGatewayAsync hand it over as a plain function pointer.
    if (const PlainError::Sink sink = PlainError::RawLog()) {
        try {
            sink(line);
        } catch (...) {
        }
    }
}

// Decides whether an operation may go through the gateway. A target comes back only if the account
// resolves to one, its host belongs to the signed-in server's domain and the operation is plain.
// In the other cases the result is nullopt, and a log line may give the reason.
std::optional<GatewayExec::Target> ApiClient::ExecTarget(const QString& operation, bool plain) const {
    const std::optional<QString> account = ExecAccountNumber();
    const QString number = account.value_or(QString());
    auto [target, reason] = GatewayExec::Resolve(account);
    // The session credential goes only to a gateway of the signed-in server's own domain.
    if (target && !GatewayExec::SameDomain(target->Host, Host())) {
        target.reset();
        reason = QStringLiteral("foreign-host");
    }
    // A target that survives to this point was usable, so the operation itself is the only thing
    // left that can rule it out.
    if (target) {
        if (plain)
            return target;
        LogExec(QStringLiteral("exec %1 route=vercel reason=not-eligible account=%2").arg(operation, number));
        return std::nullopt;
    }
    // Keeps the log quiet for accounts the gateway does not concern. With the flag off, a line is
    // written only for an account listed in ScopedAccounts; for the other reasons, only while the
    // flag is on. An unlisted account with reason flag-off therefore logs nothing.
    const bool log = reason == u"flag-off" ? GatewayExec::ScopedAccounts().contains(number) : GatewayExec::FlagOn();
    if (log)
        LogExec(QStringLiteral("exec %1 route=vercel reason=%2 account=%3").arg(operation, reason, number));
    return std::nullopt;
}

// Exactly one half of the pair is set: a request ready to send, or the reply that stands in for an
// answer when nothing may be sent. Callers test the request first and may then dereference the
// reply.
std::pair<std::optional<HttpRequest>, std::optional<GatewayExec::Reply>> ApiClient::BuildGatewayRequest(
    const GatewayExec::Target& target, const WriteRoute& route, const QString& json) const {
    const QUrl url(QStringLiteral("https://") + target.Host + route.Path(), QUrl::StrictMode);
    // The domain is compared again although ExecTarget did so, because this is where the session
    // credential gets attached and the target was passed in by value since then.
    if (!url.isValid() || url.isRelative() || url.scheme() != u"https" || !GatewayExec::SameDomain(target.Host, Host()))
        return {std::nullopt, GatewayExec::Reply::Network(QStringLiteral("bad-url"), false)};
    const std::optional<QString> credential = ExportCookie(TradeSessionCookie);
    // A missing or unusable credential is reported as status 401, the same status a server gives
    // for a refused session, so the caller needs no separate case for it. No request leaves the
    // client.
    if (!credential || credential->isEmpty() || !SafeHeaderValue(*credential)) {
        GatewayExec::Reply unauthorized;
        unauthorized.Status = 401;
        return {std::nullopt, unauthorized};
    }
    if (!SafeHeaderValue(target.BrokerId))
        return {std::nullopt, GatewayExec::Reply::Network(QStringLiteral("bad-header"), false)};
    // MakeRequest supplies the common frame with an empty path; the address is then replaced,
    // since the gateway lives on its own host.
    HttpRequest request = MakeRequest(route.Method().toLatin1(), QString());
    request.Url = url;
    request.Headers.append({QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")});
    request.Headers.append({QByteArray("Authorization"), "Bearer " + credential->toLatin1()});
    request.Headers.append({QByteArray("x-broker-id"), target.BrokerId.toLatin1()});
    request._body = json.toUtf8();
    return {std::move(request), std::nullopt};
}

// Sends one gateway request and turns each outcome except cancellation into a Reply. The
// parameters are taken by value because the coroutine outlives the call that started it.
QCoro::Task<GatewayExec::Reply> ApiClient::GatewaySendAsync(GatewayExec::Target target, Write write, JsonBody::Object body,
                                                            std::stop_token cancel) {
    const std::optional<WriteRoute> route = WriteRoute::Of(write);
    // The false in this and the next refusal says that the request never left, the same flag that
    // the transport's RequestSent fills further down.
    if (!route)
        co_return GatewayExec::Reply::Network(InvalidIdentifier, false);
    const std::optional<QString> json = JsonBody::Serialize(JsonBody::Value(std::move(body)));
    if (!json)
        co_return GatewayExec::Reply::Network(QStringLiteral("invalid request body"), false);
    auto [request, refusal] = BuildGatewayRequest(target, *route, *json);
    if (!request)
        co_return *refusal;
    const HttpResponse answer = co_await _transport->Send(std::move(*request), cancel);
    // Cancellation travels as an exception, so it can't be mistaken for a gateway failure. A
    // timeout and a transport failure stay separate replies, and a failure also carries whether
    // the request had already gone out, which matters for an order that may have been received.
    switch (answer.Result) {
    case HttpResponse::Outcome::Cancelled:
        throw RequestCancelled();
    case HttpResponse::Outcome::TimedOut:
        co_return GatewayExec::Reply::Timeout();
    case HttpResponse::Outcome::Failed:
        co_return GatewayExec::Reply::Network(answer.Error.isEmpty() ? QStringLiteral("transport") : answer.Error,
                                              answer.RequestSent);
    case HttpResponse::Outcome::Answered:
        break;
    }
    GatewayExec::Reply reply;
    reply.Status = answer.Status;
    // A body that is empty or not JSON leaves Body at its default, while Raw keeps the text as
    // received. The status is passed on unjudged, error codes included.
    if (!answer.Body.isEmpty()) {
        const io::JsonDocument doc = io::JsonDocument::Parse(answer.Body);
        if (doc.IsValid())
            reply.Body = doc.Root();
    }
    reply.Raw = QString::fromUtf8(answer.Body);
    reply.RetryAfter = RetryAfterOf(answer.Headers);
    co_return reply;
}

// Common path of the three operations: check the REST route and the update gate, run
// GatewayExec::RouteAsync over both calls, note the outcome, then read and report a gateway
// answer. The REST route names the operation for the gate and for the report even when the gateway
// carries it.
QCoro::Task<ApiResult<JsonElement>> ApiClient::RouteGatewayAsync(Write rest, Change viaGateway, SentChange gatewaySent,
                                                                GatewayExec::GatewayCall gateway, GatewayExec::RestCall restCall,
                                                                bool open, QString kind,
                                                                GatewayExec::Ms budget, std::stop_token cancel,
                                                                GatewayExec::StillOpen stillOpen) {
    const std::optional<WriteRoute> restRoute = WriteRoute::Of(rest);
    if (!restRoute)
        co_return InvalidIdentifierResult();
    const QString restMethod = restRoute->Method();
    const QString restPath = restRoute->Path();
    // The gate is asked before either route starts, so a refused operation sends nothing.
    if (_options.UpdateGate) {
        if (const auto refusal = _options.UpdateGate(restMethod, restPath))
            co_return ApiResult<JsonElement>::Fail(refusal->Error, refusal->Status, refusal->ErrorBody);
    }
    // The window (and this client with it) may close while the order is on its way: neither route is tried
    // through a closed client, and nothing is noted on it.
    const std::shared_ptr<Shared> shared = _shared;
    // The guard holds shared by value and tests it before the inner call touches the client, whose
    // lambdas capture a raw this.
    GatewayExec::GatewayCall guardedGateway = [shared, gateway = std::move(gateway)](std::stop_token t) {
        if (!Alive(shared))
            throw RequestCancelled();
        return gateway(t);
    };
    GatewayExec::RestCall guardedRest = [shared, rest = std::move(restCall)](std::stop_token t) {
        if (!Alive(shared))
            throw RequestCancelled();
        return rest(t);
    };
    auto [outcome, result] = co_await GatewayExec::RouteAsync(open, std::move(guardedGateway), std::move(guardedRest),
                                                              &ApiClient::LogExec, cancel, {}, kind, budget,
                                                              std::move(stillOpen));
    // The client may have been destroyed during the wait, so this test has to come before the
    // first member access after co_await.
    if (!Alive(shared))
        throw RequestCancelled();
    SetLastExec(outcome);
    // The gateway's answer is read by the gateway's own row, the fall-back's by its REST row (already read).
    if (outcome.Route == u"gateway")
        result = ReadChangeResult(viaGateway, result, &gatewaySent);
    // Only gateway failures are reported here, after ReadChangeResult has had its say, since that
    // reading can turn the result into a failure.
    if (outcome.Route == u"gateway" && !result.Ok())
        Report(restMethod, restPath, result);
    co_return result;
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::PlaceMarketOrderViaGatewayAsync(
    GatewayExec::Target target, QString symbol, QString side, QString volume, QString price, QString slPrice, QString tpPrice,
    QString idempotencyKey, QString source, QString slAmount, QString tpAmount, std::stop_token cancel,
    std::optional<QString> maxSlippagePoints) {
    // Both bodies carry the caller's idempotency key, so an attempt over REST after one over the
    // gateway names the same order. The source and the stop and target amounts go only into the
    // REST body, the slippage limit only into the gateway body.
    const Write restWrite{Change::OrderPlace};
    JsonBody::Object gatewayBody = GatewayExec::OpenBody(symbol, side, volume, price, idempotencyKey, slPrice, tpPrice,
                                                         maxSlippagePoints.value_or(QString()), QString());
    JsonBody::Object restBody =
        MarketOrderBody(symbol, side, volume, price, slPrice, tpPrice, idempotencyKey, source, slAmount, tpAmount);
    auto gateway = [this, target, gatewayBody](std::stop_token t) {
        return GatewaySendAsync(target, {Change::OrderPlaceGateway}, gatewayBody, t);
    };
    auto rest = [this, restWrite, restBody](std::stop_token t) { return SendJsonAsync(restWrite, JsonBody::Value(restBody), t); };
    co_return co_await RouteGatewayAsync(restWrite, Change::OrderPlaceGateway,
                                         GatewaySent(*WritePath({Change::OrderPlaceGateway}), gatewayBody), gateway, rest, true,
                                         QStringLiteral("open"), GatewayExec::GatewayBudget(), cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::ClosePositionViaGatewayAsync(GatewayExec::Target target, QString positionId,
                                                                            QString closePrice, std::stop_token cancel,
                                                                            std::optional<QString> maxSlippagePoints) {
    // One key is made per close and put into both bodies, so the two routes describe a single
    // request. It must not be generated inside the lambdas, where each attempt would get a new
    // one.
    const QString key = GatewayExec::NewIdempotencyKey();
    const Write restWrite{Change::PositionClose, positionId};
    const Write gatewayWrite{Change::PositionCloseGateway, positionId};
    JsonBody::Object gatewayBody = GatewayExec::CloseBody(closePrice, key, maxSlippagePoints.value_or(QString()), QString());
    JsonBody::Object restBody = CloseBody(closePrice, std::nullopt, std::nullopt);
    restBody.emplace_back(QStringLiteral("idempotencyKey"), key);
    auto gateway = [this, target, gatewayWrite, gatewayBody](std::stop_token t) {
        return GatewaySendAsync(target, gatewayWrite, gatewayBody, t);
    };
    auto rest = [this, restWrite, restBody](std::stop_token t) { return SendJsonAsync(restWrite, JsonBody::Value(restBody), t); };
    // Answers whether the position still needs closing. This lambda is itself a coroutine, so
    // positionId lives in the closure, which must stay alive until the task ends.
    auto stillOpen = [this, shared = _shared, positionId](std::stop_token t) -> QCoro::Task<std::optional<bool>> {
        if (!Alive(shared))
            throw RequestCancelled();
        const ApiResult<QList<PositionInfo>> book = co_await FetchPositionsAsync(t);
        // An unreadable book gives nullopt, meaning unknown, and is kept apart from false.
        if (!book.Ok())
            co_return std::nullopt;
        // A position found with its close pending counts as no longer open, just like one missing
        // from the book; only one found without a pending close gives true.
        for (const PositionInfo& p : book.Value())
            if (p.Id == positionId)
                co_return !p.ClosePending();
        co_return false;
    };
    co_return co_await RouteGatewayAsync(restWrite, Change::PositionCloseGateway,
                                         GatewaySent(WritePath(gatewayWrite).value_or(QString()), gatewayBody), gateway, rest, false,
                                         QStringLiteral("close"), GatewayExec::GatewayBudget(), cancel, stillOpen);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::CloseBulkViaGatewayAsync(GatewayExec::Target target, QString scope,
                                                                        std::optional<QString> symbol,
                                                                        std::optional<QStringList> positionIds,
                                                                        std::stop_token cancel) {
    // As with a single close, one key serves both routes. No still-open check is passed on, and
    // the bulk budget replaces the ordinary one.
    const QString key = GatewayExec::NewIdempotencyKey();
    const Write restWrite{Change::CloseBulk};
    JsonBody::Object gatewayBody = GatewayExec::CloseBulkBody(scope, key, symbol.value_or(QString()), positionIds);
    JsonBody::Object restBody = CloseBulkBody(scope, symbol, std::nullopt, positionIds);
    restBody.emplace_back(QStringLiteral("idempotencyKey"), key);
    auto gateway = [this, target, gatewayBody](std::stop_token t) {
        return GatewaySendAsync(target, {Change::CloseBulkGateway}, gatewayBody, t);
    };
    auto rest = [this, restWrite, restBody](std::stop_token t) { return SendJsonAsync(restWrite, JsonBody::Value(restBody), t); };
    co_return co_await RouteGatewayAsync(restWrite, Change::CloseBulkGateway,
                                         GatewaySent(*WritePath({Change::CloseBulkGateway}), gatewayBody), gateway, rest, false,
                                         QStringLiteral("close-bulk"), GatewayExec::BulkBudget(), cancel);
}

}  // namespace ondel::api
