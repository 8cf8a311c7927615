#pragma once

#include "app/services/MarketDataService.h"
#include "app/services/ServiceConcern.h"

#include "shared/api/ApiClient.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stop_token>

namespace ondel::app {

// Switching to another account in the same window: the other account signs in on a probe client while the
// live session stays untouched; the window then commits the staged switch, or abandons it.
class AccountSwitch : public ServiceConcern {
public:
    static constexpr qint64 LogoutLimitMs = 5000;

    using ServiceConcern::ServiceConcern;
    ~AccountSwitch() override;

    QCoro::Task<SignInResult> SwitchSignInAsync(QString host, QString account, QString password, std::stop_token ct = {},
                                                std::optional<QString> accountMode = std::nullopt, bool remember = false);
    QCoro::Task<SignInResult> SwitchTwoFactorAsync(QString pendingToken, QString code, bool remember,
                                                   std::optional<QString> chosenKind = std::nullopt,
                                                   std::stop_token ct = {});
    // Stages a remembered session; sets the resume refusal, actual kind and unreachable flag.
    QCoro::Task<bool> SwitchResumeAsync(QString host, QString account, QString sessionCookie, std::stop_token ct = {},
                                        QString expectedKind = {});
    // None on success, else the error to show.
    QCoro::Task<std::optional<QString>> CommitSwitchAsync(bool revokeOld, std::stop_token ct = {});
    // Forgets the probe without a server call.
    void DropProbe();
    // Forgets the probe and logs its session out in the background.
    void AbandonSwitch();
    bool IsStaged() const;
    // Forgets remembered accounts of the live host that no longer belong to this sign-in.
    void PruneRememberedAccounts(const QStringList& linkedAccounts);

    std::unique_ptr<api::ApiClient> NewProbe(const QString& host) const;

private:
    QCoro::Task<SignInResult> AcceptProbeAsync(QString host, QString account, std::unique_ptr<api::ApiClient> probe,
                                               std::optional<QString> chosenKind, QString answeredKind,
                                               std::stop_token ct);
    QCoro::Task<SignInResult> RefuseProbeAsync(std::unique_ptr<api::ApiClient> probe, QString actualKind);
    SignInResult StageSwitch(const QString& host, const QString& account, std::unique_ptr<api::ApiClient> probe);
    // Logs a client's session out within the time limit, ignoring failures, then lets the client go.
    static QCoro::Task<void> LogoutAndDisposeAsync(std::unique_ptr<api::ApiClient> client, async::Dispatcher* ui);
    void StopAccountWork();
    // Gone with this object: a switch answered after its window closed stops at its next step.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
