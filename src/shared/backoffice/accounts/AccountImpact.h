#pragma once

#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/KycRequest.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/ManagePosition.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// Equity and free margin of an account: from its margin row when there is one, else balance plus credit.
class AccountMoney {
public:
    static double Equity(const ManageAccount& account, const std::optional<MarginRow>& row);
    static double FreeMargin(const ManageAccount& account, const std::optional<MarginRow>& row);
};

// The confirmation rows of single-account actions.
class AccountImpact {
public:
    // "5001 · Ann Lee", or the number alone without a name.
    static QString Who(const ManageAccount& account);
    // "−1,234.50": the true minus, grouped, two decimals.
    static QString M(double amount);
    static QList<ImpactRow> CloseAll(const ManageAccount& account, const std::optional<MarginRow>& row);
    static QList<ImpactRow> IdCheck(const ManageAccount& account, const std::optional<KycRequest>& check, bool approve);
    static QString DocumentName(const std::optional<QString>& code);
    static QList<ImpactRow> Partner(const ManageAccount& client, const ManageAccount& partner, const QString& payType, const QString& rate);
};

// The outcome line of an action that may wait for a second staff member.
class ActionWording {
public:
    static inline const QString SentForApproval = QStringLiteral("Sent for approval");
    static inline const QString Done = QStringLiteral("Done");
    static QString Outcome(bool pendingApproval, const QString& what);
};

}  // namespace ondel::backoffice
