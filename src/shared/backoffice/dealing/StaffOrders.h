#pragma once

#include "shared/api/records/JsonBody.h"
#include "shared/backoffice/dealing/ManualRecords.h"
#include "shared/backoffice/records/ShellInfo.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// Who may trade for a client from the ticket, and the body and question of a staff market order.
class StaffTicket {
public:
    // Never for a missing or read-only shell; the role is compared ignoring case.
    static bool Is(const std::optional<ShellInfo>& shell, const QString& role);
    static bool CanUse(const std::optional<ShellInfo>& shell);
    static bool CanManual(const std::optional<ShellInfo>& shell) { return Is(shell, QStringLiteral("BROKER_ADMIN")); }
    static QString ConfirmMarket(const QString& side, const QString& lots, const QString& symbol, const QString& account);
    static api::JsonBody::Object MarketBody(const QString& accountId, const QString& symbolId, const QString& side,
                                            const QString& volume, const QString& sl, const QString& tp, const QString& note,
                                            const QString& slAmount, const QString& tpAmount);
};

// Bodies and questions of staff pending orders and manual positions.
class StaffOrders {
public:
    static QString ConfirmPending(const QString& side, const QString& type, const QString& lots, const QString& symbol,
                                  const QString& price, const QString& account);
    static QString ConfirmManual(const QString& side, const QString& lots, const QString& symbol, const QString& price,
                                 const QString& openTime, const QString& account, const std::optional<ManualPreview>& preview);
    static api::JsonBody::Object PendingBody(const QString& symbolId, const QString& side, const QString& type,
                                             const QString& volume, const QString& price, const QString& sl, const QString& tp,
                                             const QString& note, const QString& slAmount, const QString& tpAmount);
    static api::JsonBody::Object ManualBody(const QString& symbolId, const QString& side, const QString& volume,
                                            const QString& openPrice, const std::optional<QDateTime>& openedAt,
                                            const QString& source, const QString& sl, const QString& tp, const QString& reason,
                                            bool dryRun);
    // Adds the price legs, then the extra key with its trimmed value when both are not empty.
    static void Legs(api::JsonBody::Object& body, const QString& sl, const QString& tp, const QString& extraKey,
                     const QString& extraValue);
};

}  // namespace ondel::backoffice
