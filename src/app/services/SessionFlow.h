#pragma once

#include <memory>

#include "app/services/MarketDataService.h"
#include "app/services/ServiceConcern.h"

#include "shared/api/ApiFailure.h"
#include "shared/client/UpdateRequired.h"
#include "shared/io/Json.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stop_token>

namespace ondel::app {

// Sign-in, two-factor and resume, going live, signing out and a lost session.
class SessionFlow : public ServiceConcern {
public:
    static constexpr qint64 SymbolsRetryMs = 30000;

    using ServiceConcern::ServiceConcern;

    QCoro::Task<SignInResult> SignInAsync(QString host, QString account, QString password, std::stop_token ct = {},
                                          std::optional<QString> accountMode = std::nullopt, bool remember = false,
                                          bool inPlace = false);
    QCoro::Task<SignInResult> CompleteTwoFactorAsync(QString pendingToken, QString code, bool remember,
                                                     std::stop_token ct = {}, bool inPlace = false,
                                                     std::optional<QString> chosenKind = std::nullopt);
    QCoro::Task<bool> ResumeAsync(QString host, QString account, QString sessionCookie, std::stop_token ct = {},
                                  QString expectedKind = {});
    QCoro::Task<bool> RefuseIfWrongServerAsync(QString chosenKind);
    // Signs in without a chosen server kind: none on success, else the result's message.
    QCoro::Task<std::optional<QString>> LoginAndGoLiveAsync(QString host, QString account, QString password,
                                                            std::stop_token ct = {});
    static SignInResult Classify(const QString& error, int status, const QString& host);
    // A refused two-factor code: expired, wrong, too many tries, or as any other sign-in failure.
    static SignInResult ClassifyTwoFactor(const QString& error, int status, const QString& host);
    // What a sign-in step answers when its window closed while it waited: a failure that changes nothing.
    static SignInResult WindowClosed();

    // None on success, else the user text of the error that stopped it.
    QCoro::Task<std::optional<QString>> GoLiveAsync(QString host, QString account, std::stop_token ct = {});

    QCoro::Task<void> EndSessionAsync(bool revoke, bool releaseChartScope);
    QCoro::Task<void> SignOutAsync() { return EndSessionAsync(true, true); }
    // Any thread: the handler of the client's RequestFailed.
    void OnApiFailure(const api::ApiFailure& failure);
    void RequireUpdate(const api::ApiFailure& failure, const client::UpdateRequiredInfo& info);

    // The "ondel_trade_session" cookie the client holds for its host.
    std::optional<QString> SessionCookie() const;
    // The folder of the settings file, where the login cache lives.
    QString CacheFolder() const;
    // The account's symbols in the server's order; a repeated name replaces the earlier entry.
    void RebuildSymbols(const QList<api::SymbolInfo>& symbols);

private:
    QCoro::Task<std::optional<QString>> ApplyFreshSymbolsAsync(QCoro::Task<api::ApiResult<io::JsonElement>> fetch,
                                                               QString host, qint32 gen);
    QCoro::Task<void> GoLiveTailAsync(qint32 gen);
    QCoro::Task<void> PricesThenWatchlistAsync(std::stop_token ct);
    // Ends a fresh server session: a logout bounded by 5 s whose failure is ignored.
    QCoro::Task<void> LogoutBoundedAsync();
    bool StillLive(qint32 gen) const;
    // GoLiveAsync that logs out (when asked) and resets on an error or a cancellation before answering.
    QCoro::Task<std::optional<QString>> GoLiveGuardedAsync(QString host, QString account, std::stop_token ct,
                                                           bool revoke);
    void SymbolsRefreshFailed(const QString& error, const QString& host, qint32 gen);
    void RetryFreshSymbols(QString host, qint32 gen);
    // Gone with this object: background work of a window that was taken down stops at its next step.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
