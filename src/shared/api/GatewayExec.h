#pragma once

#include "shared/api/ApiResult.h"
#include "shared/api/records/JsonBody.h"
#include "shared/io/Json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

namespace ondel::api {

// Routing of market orders and full closes through the broker's execution gateway, with the REST route
// as the fall-back; scope, flag and host come from the environment on every order.
class GatewayExec {
public:
    using Ms = std::chrono::milliseconds;

    struct Target {
        QString Host;       // lower case, optionally ":port"
        QString BrokerId;

        bool operator==(const Target&) const = default;
    };

    struct Reply {
        int Status = 0;
        io::JsonElement Body;
        QString Raw;
        QString Transport;               // empty when an answer came
        std::optional<Ms> RetryAfter;
        bool MaybeSent = false;          // a failure after the request may have reached the gateway

        bool Failed() const { return !Transport.isEmpty(); }
        QString StringField(QStringView name) const;
        // sent: whether the request may have gone out before the failure.
        static Reply Network(const QString& detail, bool sent = true);
        static Reply Timeout();

        bool operator==(const Reply&) const = default;
    };

    struct Outcome {
        QString Kind;        // "open", "close" or "close-bulk"
        QString Route;       // "gateway" or "vercel"
        QString Reason;
        qint64 GatewayMs = 0;
        qint64 TotalMs = 0;
        int GatewayStatus = 0;

        bool operator==(const Outcome&) const = default;
    };

    // Deployment settings: the brand configuration fills them at start (no built-in values here).
    struct Deployment {
        QString DefaultHost;
        QString BrokerId;
    };

    static constexpr int BulkMaxIds = 500;

    static Ms GatewayBudget();
    static void SetGatewayBudget(Ms budget);
    static Ms BulkBudget();
    static void SetBulkBudget(Ms budget);
    using EnvReader = std::function<std::optional<QString>(const QString& name)>;
    static EnvReader Env();
    static void SetEnv(EnvReader reader);     // none: the process environment
    static Deployment Settings();
    static void SetSettings(Deployment settings);

    static bool FlagOn();
    static QStringList ScopedAccounts();
    static std::pair<std::optional<Target>, QString> Resolve(const std::optional<QString>& accountNumber);
    static bool ValidHost(const QString& text, bool portAllowed);
    // Whether a gateway host lies in the API host's registrable domain (by the public suffix list), so
    // that the session credential never leaves the broker's domain.
    static bool SameDomain(const QString& gatewayHost, const QString& apiHost);

    static JsonBody::Object OpenBody(const QString& symbol, const QString& side, const QString& volume, const QString& price,
                                     const QString& idempotencyKey, const QString& slPrice, const QString& tpPrice,
                                     const QString& maxSlippagePoints, const QString& maxSlippagePips);
    static JsonBody::Object CloseBody(const QString& closePrice, const QString& idempotencyKey,
                                      const QString& maxSlippagePoints, const QString& maxSlippagePips);
    static JsonBody::Object CloseBulkBody(const QString& scope, const QString& idempotencyKey, const QString& symbol,
                                          const std::optional<QStringList>& positionIds);
    static QString NewIdempotencyKey();

    static io::JsonElement OpenFilled(const Reply& reply);
    static io::JsonElement OpenRejected(const Reply& reply);
    static ApiResult<io::JsonElement> Business(const Reply& reply);

    using GatewayCall = std::function<QCoro::Task<Reply>(std::stop_token)>;
    using RestCall = std::function<QCoro::Task<ApiResult<io::JsonElement>>(std::stop_token)>;
    using LogSink = std::function<void(const QString&)>;
    using Delay = std::function<QCoro::Task<void>(Ms, std::stop_token)>;
    // A close's look-up after an unreadable 2xx: whether the position is still open and not with the dealer;
    // none when the look-up failed.
    using StillOpen = std::function<QCoro::Task<std::optional<bool>>(std::stop_token)>;

    // Throws RequestCancelled when the caller's token is cancelled.
    static QCoro::Task<std::pair<Outcome, ApiResult<io::JsonElement>>> RouteAsync(
        bool open, GatewayCall gateway, RestCall rest, LogSink log, std::stop_token cancel, Delay delay = {},
        QString kind = {}, std::optional<Ms> budget = std::nullopt, StillOpen stillOpen = {});

    // A timer wait that ends early, by throwing RequestCancelled, when the token is cancelled.
    static QCoro::Task<void> PlainDelay(Ms span, std::stop_token cancel);
};

}  // namespace ondel::api
