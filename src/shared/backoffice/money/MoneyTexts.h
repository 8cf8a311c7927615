#pragma once

#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/PaymentMethod.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// Giving or taking credit: counted toward equity and margin, never withdrawable.
class CreditText {
public:
    static inline const QString Note = QStringLiteral(
        "Credit counts toward equity and margin but can never be withdrawn. A removal is refused if open positions would fall to margin call.");
    // "#,##0.00" with an ASCII "-".
    static QString M(double value);
    static QString Ccy(const ManageAccount& account);
    static QString AmountLabel(const ManageAccount& account) { return QStringLiteral("Amount") + Ccy(account); }
    static QList<ImpactRow> Impact(const ManageAccount& account, double change);
    // A removal of the whole credit passes; whether open positions allow it is the server's decision. An amount with
    // more decimals than the account's currency has (two when none is given) is refused.
    static std::optional<QString> Validate(const std::optional<QString>& amount, bool removal, double credit,
                                           const QString& currency = {});
};

// The balance-adjustments list.
class AdjustmentsText {
public:
    static inline const QString Title = QStringLiteral("BALANCE ADJUSTMENTS");
    static inline const QString When = QStringLiteral("FILED (UTC)");
    static inline const QString Client = QStringLiteral("CLIENT");
    static inline const QString Account = QStringLiteral("ACCOUNT");
    static inline const QString Status = QStringLiteral("STATUS");
    static inline const QString Amount = QStringLiteral("AMOUNT");
    static inline const QString Reason = QStringLiteral("REASON");
    static inline const QString FiledBy = QStringLiteral("FILED BY");
    static inline const QString ReviewedBy = QStringLiteral("REVIEWED BY");
    static inline const QString Empty = QStringLiteral("No balance adjustments");

    static const QList<std::pair<QString, QString>>& Chips();
    static QString StatusText(const QString& status) { return status == u"PENDING" ? QStringLiteral("WAITING") : status; }
    static QString StatusChip(const QString& status);
    static QString Stat(int total, int waiting);
};

// What saving a payment method changes.
class PspImpact {
public:
    static QString Or(const QString& text) { return text.isEmpty() ? QStringLiteral("(empty)") : text; }
    // The tail (a currency) follows the three money labels only.
    static QList<ImpactRow> Save(const PaymentMethod& stored, const PaymentMethod& edited, const QString& tail);
    static int Changed(const PaymentMethod& stored, const PaymentMethod& edited);
};

// The questions before a money operation on the broker's hedge account.
class HedgeConfirmText {
public:
    static inline const QString Title = QStringLiteral("HEDGE ACCOUNT");
    static QString Cc(const QString& currency);
    static QString Deposit(const QString& amount, const QString& currency, const QString& account);
    static QString Withdraw(const QString& amount, const QString& currency, const QString& account);
    static QString Adjust(bool deduct, const QString& amount, const QString& currency, const QString& account);
    static QString Leverage(int leverage, const QString& account);
};

class ClientActions {
public:
    // Client actions are never offered on the hedge account.
    static bool ClientActionsAllowed(const ManageAccount& account) { return !account.IsCoverage; }
};

}  // namespace ondel::backoffice
