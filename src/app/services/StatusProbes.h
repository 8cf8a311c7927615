#pragma once

#include "app/services/ServiceConcern.h"
#include "shared/trading/market/PingText.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace ondel::api {
class HttpTransport;
}

namespace ondel::app {

// What runs beside the trading work and never reports a failure: the server round trip shown in the
// status bar, the trader's avatar and name, and the broker label of exports and headers.
class StatusProbes : public ServiceConcern {
public:
    static constexpr int PingSamples = 5;
    static constexpr int PingTimeoutMs = 5000;
    static constexpr int AvatarTimeoutMs = 8000;
    static constexpr qint64 AvatarMaxBytes = 1048576;

    StatusProbes(ServiceState& state, MarketDataService& service);
    ~StatusProbes() override;

    // One round trip to "/api/health" on a client of its own; at most one in flight.
    void ProbePingAsync();
    // A measured round trip (milliseconds, at least 1) into the median and the status bar.
    void OnRoundTrip(qint64 ms);
    // Forgets the samples and the status-bar text (the terminal left the live state).
    void ClearPing();
    double PingMs() const { return _pingMs; }
    bool PingBusy() const { return _pingBusy; }

    // The server's avatar address for the signed-in account, asked once per account.
    void RequestAvatar();
    // Shows the picture at the address (from the cache folder or downloaded); none clears it.
    void LoadAvatar(const std::optional<QString>& address);
    // The account scope was reset: the next account asks again, the picture goes.
    void ForgetAvatar();
    static QString AvatarCachePath(const QString& address);
    // A picture from untrusted bytes: known formats only, bounded dimensions; null when refused.
    static QImage DecodeAvatar(const QByteArray& bytes);

    // The trader's name: nickname, else full name, else the account number; empty when signed out.
    QString VurizeDisplayName() const;
    // "Broker · Live" or "Broker · Demo".
    QString BrokerLabel() const;

private:
    QCoro::Task<void> RequestAvatarAsync(QString account);
    QCoro::Task<void> LoadAvatarAsync(QString address);
    QCoro::Task<std::optional<QByteArray>> DownloadAvatarAsync(QString address);

    std::unique_ptr<api::HttpTransport> _pingHttp;
    std::unique_ptr<QNetworkAccessManager> _avatarHttp;
    bool _pingBusy = false;
    double _pingMs = 0;
    trading::PingMedian _ping{PingSamples};
    std::optional<QString> _avatarAccount;
    std::optional<QString> _avatarUrl;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
