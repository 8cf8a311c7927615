#pragma once

#include "shared/backoffice/records/ManageAccount.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// What the signed-in staff user may do in one account's funds window.
struct FundsContext {
    bool ReadOnly = false;
    bool CanRecordFunds = false;
    std::optional<bool> StaffFundsServer;   // none until the server's support is learnt
    bool CanFinance = false;
    bool CanTransfer = false;
    bool CanHistory = false;
    bool HasOtherAccount = false;
    bool BrokerAdmin = false;

    bool operator==(const FundsContext&) const = default;
};

// (key, label) pairs in window order.
using FundsTabList = QList<std::pair<QString, QString>>;

// The texts of one account's funds window.
class FundsWindowText {
public:
    static inline const QString MenuFunds = QStringLiteral("Funds\u2026");
    static inline const QString WindowTitle = QStringLiteral("FUNDS");
    static inline const QString AdjustmentLabel = QStringLiteral("Adjustment");
    static inline const QString Deposit = QStringLiteral("DEPOSIT");
    static inline const QString Withdraw = QStringLiteral("WITHDRAWAL");
    static inline const QString Adjustment = QStringLiteral("ADJUSTMENT");
    static inline const QString Credit = QStringLiteral("CREDIT");
    static inline const QString Transfer = QStringLiteral("TRANSFER");
    static inline const QString History = QStringLiteral("HISTORY");
    static inline const QString AdjustAdd = QStringLiteral("ADD");
    static inline const QString AdjustDeduct = QStringLiteral("DEDUCT");
    static inline const QString AdjustButton = QStringLiteral("APPLY ADJUSTMENT");
    static inline const QString AdjustTitle = QStringLiteral("ADJUSTMENT");
    static inline const QString AdjustNote =
        QStringLiteral("An adjustment is a correction, not a deposit: it is not counted in deposit totals.");
    static inline const QString CreditAdd = QStringLiteral("ADD");
    static inline const QString CreditRemove = QStringLiteral("REMOVE");
    static inline const QString CreditButton = QStringLiteral("APPLY CREDIT");
    static inline const QString CreditTitle = QStringLiteral("CREDIT");
    static inline const QString TransferTitle = QStringLiteral("TRANSFER");
    static inline const QString TransferButton = QStringLiteral("TRANSFER");
    static inline const QString ToLabel = QStringLiteral("To account");
    static inline const QString SameClientRefusal = QStringLiteral("Transfers are only between accounts of the same client.");
    static inline const QString NoOwnAccounts = QStringLiteral("This client has no other account to transfer to.");
    static inline const QString NotActiveTarget = QStringLiteral("The other account must be active.");
    static inline const QString DemoLiveRefusal =
        QStringLiteral("A demo account and a live account cannot transfer to each other.");

    static const FundsTabList& AllTabs();
    // "Balance · Credit · Equity [· Free margin]", then the currency; equity defaults to balance + credit.
    static QString Header(double balance, double credit, std::optional<double> equity, std::optional<double> freeMargin,
                          const QString& currency);
    static QString CrossCurrencyRefusal(const QString& from, const QString& to);
};

// Which tabs of the funds window an account offers the signed-in staff user.
class FundsTabs {
public:
    static FundsTabList For(const ManageAccount& account, const FundsContext& context);
    // The wanted tab when offered, else the first; empty for no tabs.
    static QString Opening(const FundsTabList& tabs, const QString& wanted);
};

}  // namespace ondel::backoffice
