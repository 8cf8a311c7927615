#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/money/FundsTabs.h"
#include "shared/backoffice/records/ManageAccount.h"

#include <QString>

#include <functional>
#include <optional>

namespace ondel::backoffice {

// What the signed-in staff member may do, handed to an account's menu. Allows is asked for screen codes
// ("EXP", "KYC", "TRX", "DEP", "WAL"); a missing one allows nothing.
struct AccountMenuContext {
    bool ReadOnly = false;
    std::function<bool(const QString&)> Allows;
    std::optional<int> OpenPositions;
    bool BrokerAdmin = false;
    bool CanRecordFunds = false;
    std::optional<bool> StaffFundsServer;
    bool CanFinance = false;

    bool May(const QString& screen) const { return Allows && Allows(screen); }
    // The funds window's context for this staff member.
    FundsContext Funds() const;
};

// A trading account's context menu and its copy picker. The menu leaves out what does not apply instead of
// disabling it: every item it returns is enabled.
class AccountMenu {
public:
    static inline const QString ReadOnlyReason = QStringLiteral("read-only role");
    static inline const QString SystemReason = QStringLiteral("hedge account");
    static inline const QString NotInMenuReason = QStringLiteral("not in your menu");
    static inline const QString NoPositionsReason = QStringLiteral("no open positions");
    static inline const QString NoIdCheckReason = QStringLiteral("no KYC waiting");
    static inline const QString BrokerAdminReason = QStringLiteral("admin only");
    static inline const QString LiveOnlyReason = QStringLiteral("live accounts only");
    static inline const QString ReferredReason = QStringLiteral("already referred");
    static inline const QString NoTwoFactorReason = QStringLiteral("2FA not set up");
    static inline const QString NoCreditReason = QStringLiteral("no credit to remove");

    static EntityMenuDef Build(const ManageAccount& account, const AccountMenuContext& context);
    static PickerModel CopyItems(const ManageAccount& account);
    static QString CopyValue(const ManageAccount& account, const QString& id);
};

}  // namespace ondel::backoffice
