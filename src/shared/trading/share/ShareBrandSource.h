#pragma once

#include "shared/client/ShareBrandPlan.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stop_token>

namespace ondel::async {
class Clock;
}
namespace ondel::api {
class ApiClient;
}

namespace ondel::trading {

// The brand look of a share card: the build's own brand files first, the trading server's broker branding
// (with its logo) where those fall short. Never throws: every failure leaves the part it would have given out.
class ShareBrandSource {
public:
    static constexpr qint64 MaxLogoBytes = 2'000'000;
    static constexpr int TimeoutMs = 3000;
    // A failed branding request is not repeated before this.
    static constexpr qint64 RetryAfterMs = 120'000;
    static constexpr quint32 DefaultAccent = 0xFFF26A1B;
    static constexpr quint32 DefaultAccent2 = 0xFFFF9A4D;

    static client::ShareBrandPlan Plan(const QString& name, const std::optional<client::ServerBrand>& server);
    static QCoro::Task<client::ShareBrandPlan> ResolveAsync(QString name, api::ApiClient& api);
    // The server's branding for the client's host, from the run's cache when it may be used.
    static QCoro::Task<std::optional<client::ServerBrand>> LoadAsync(api::ApiClient& api);
    // A logo's bytes: a data URL decoded, an absolute http(s) address fetched, anything else as a path on `host`.
    static QCoro::Task<std::optional<QByteArray>> DownloadAsync(QString url, QString host, std::stop_token cancel);
    // The address a logo text is fetched from; none for a data URL or a text that forms no address.
    static std::optional<QString> LogoAddress(const QString& url, const QString& host);

    // Tests: the clock the cache ages by (the system clock when null), and an empty cache.
    static void SetClock(const async::Clock* clock);
    static void ClearCache();
};

}  // namespace ondel::trading
