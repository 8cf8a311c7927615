#pragma once

#include "shared/backoffice/money/StaffFundsFormData.h"
#include "shared/backoffice/records/ManageAccount.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// The fixed wording of the staff deposit and withdrawal form and the entries that open it.
class StaffFundsText {
public:
    static inline const QString MenuDeposit = QStringLiteral("Deposit\u2026");
    static inline const QString MenuWithdraw = QStringLiteral("Withdraw\u2026");
    static inline const QString MenuHistory = QStringLiteral("Deposit & withdrawal history");
    static inline const QString NewDeposit = QStringLiteral("NEW DEPOSIT\u2026");
    static inline const QString NewWithdrawal = QStringLiteral("NEW WITHDRAWAL\u2026");
    static inline const QString MenuDepositWithdraw = QStringLiteral("Deposit / Withdraw\u2026");
    static inline const QString NewFunds = QStringLiteral("NEW DEPOSIT / WITHDRAWAL\u2026");
    static inline const QString NewFundsLink = QStringLiteral("New deposit / withdrawal\u2026");
    static inline const QString TabDeposit = QStringLiteral("DEPOSIT");
    static inline const QString TabWithdraw = QStringLiteral("WITHDRAW");
    static inline const QString NotActiveBlock = QStringLiteral("Account not active");
    static inline const QString NewFundsTitle = QStringLiteral("NEW DEPOSIT / WITHDRAWAL");
    static inline const QString DepositTitle = QStringLiteral("RECORD DEPOSIT");
    static inline const QString WithdrawTitle = QStringLiteral("RECORD WITHDRAWAL");
    static inline const QString DepositButton = QStringLiteral("RECORD DEPOSIT");
    static inline const QString WithdrawButton = QStringLiteral("RECORD WITHDRAWAL");
    static inline const QString MethodLabel = QStringLiteral("Payment method");
    static inline const QString ReferenceLabel = QStringLiteral("Reference (optional)");
    static inline const QString ReasonLabel = QStringLiteral("Reason");
    static inline const QString ReferenceHint = QStringLiteral("The bank's transfer reference.");
    static inline const QString ReferencePlaceholder = QStringLiteral("BT-48213");
    static inline const QString ReasonHint = QStringLiteral("Saved with the transaction and the audit log.");
    static inline const QString ManualId = QStringLiteral("MANUAL");
    static inline const QString ManualLabel = QStringLiteral("Manual / Bank transfer");
    static inline const QString PickAccountTitle = QStringLiteral("Pick the account");
    static inline const QString CompletesAtOnce = QStringLiteral("Completes at once");
    static inline const QString GoesToWaiting = QStringLiteral("Goes to Waiting for a second admin");
    static inline const QString NoRightReason = QStringLiteral("needs Deposit & withdrawal approval right");
    static inline const QString ServerUpdateReason = QStringLiteral("server update needed");
    static inline const QString NotActiveReason = QStringLiteral("account not active");
    static inline const QString EmptyNone = QStringLiteral("No deposits or withdrawals");
    static inline const QString EmptyWaiting = QStringLiteral("Nothing pending");
    static inline const QString EmptyFiltered = QStringLiteral("No requests match these filters");
    static inline const QString ClearFilters = QStringLiteral("Clear filters");
    static inline const QString NewDepositLink = QStringLiteral("New deposit\u2026");

    // (type code, label)
    static const QList<std::pair<QString, QString>>& Tabs();
    static QString DepositRefused(const QString& status);
    static QString BlockFor(const QString& reason);
    static QString RecordedBy(const QString& name);
    static QString EmptyAccount(const QString& label) {
        return QStringLiteral("No deposits or withdrawals for ") + label + QStringLiteral(" yet");
    }
    static QString AccountChip(const QString& number) { return QStringLiteral("Account ") + number; }
};

// What the staff deposit and withdrawal form checks and shows. Nothing here blocks what the server decides.
class StaffFundsForm {
public:
    // The server's methods, or the manual method alone.
    static QList<std::pair<QString, QString>> MethodChoices(const std::optional<StaffFundsFormData>& data);
    // Outside a method's limits: a warning that never blocks.
    static std::optional<QString> LimitWarning(const std::optional<StaffFundsMethod>& method, double amount);
    // A trimmed invariant number above 0 ("0x10", "NaN" and "Infinity" are not).
    static std::optional<double> TryAmount(const QString& text);
    // The first problem in the typed entry, in field order; none when it may be sent. The amount may have as many
    // decimals as the account's currency has (two when none is given).
    static std::optional<QString> Validate(const QString& amount, const QString& reference, const QString& reason,
                                           const QString& currency = {});
    static QString Preview(const QString& type, double balance, const QString& amount, const QString& currency);
    static QString FreeMarginLine(const std::optional<StaffFundsFormData>& data, const QString& amount,
                                  const QString& currency);
    static QString CompletionLine(const std::optional<StaffFundsFormData>& data, const QString& type);
    static QString Detail(const ManageAccount& account, const std::optional<StaffFundsFormData>& data,
                          const QString& type, bool withBalance);
    static QString Money(double value);
};

}  // namespace ondel::backoffice
