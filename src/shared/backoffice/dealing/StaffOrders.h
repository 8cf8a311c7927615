#pragma once

#include "shared/api/records/JsonBody.h"
#include "shared/backoffice/dealing/ManualRecords.h"
#include "shared/backoffice/records/ShellInfo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::backoffice {

// Who may trade for a client from the ticket, and the body and question of a staff market order.
class StaffTicket {
public:
    static inline const QString MenuLabel = QStringLiteral("Order ticket\u2026");
    static inline const QString NotAllowedReason = QStringLiteral("Needs the Client trading permission");
    static inline const QStringList Modes{QStringLiteral("MARKET"), QStringLiteral("LIMIT"), QStringLiteral("STOP"),
                                          QStringLiteral("MANUAL")};

    // Never for a missing or read-only shell; the role is compared ignoring case.
    static bool Is(const std::optional<ShellInfo>& shell, const QString& role);
    static bool CanUse(const std::optional<ShellInfo>& shell);
    static bool CanManual(const std::optional<ShellInfo>& shell) { return Is(shell, QStringLiteral("BROKER_ADMIN")); }
    // Every mode for a broker administrator; the others get no manual positions.
    static QStringList ModesFor(const std::optional<ShellInfo>& shell);
    static bool Available(const QString& mode) { return Modes.contains(mode); }
    // The error line of a volume outside its bounds, or none; a bound that is not a positive number is skipped.
    static std::optional<QString> CheckLots(const std::optional<QString>& lots, const std::optional<QString>& minimum,
                                            const std::optional<QString>& maximum);
    // The simple manual-position checks: reason, lots, price and an open time "yyyy-MM-dd HH:mm[:ss]" in UTC,
    // at most one minute ahead of now.
    static std::optional<QString> CheckManual(const QString& reason, const std::optional<QString>& lots,
                                              const std::optional<QString>& openPrice, const QString& openTime,
                                              const QDateTime& now);
    static QDateTime DefaultOpenTime(const QDateTime& now);
    static QString OpenTimeText(const QDateTime& time);
    static QString ConfirmManual(const QString& side, const QString& lots, const QString& symbol, const QString& price,
                                 const QString& account, const QString& floatingPnl);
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
    // The server's refusal in one user line.
    static QString Refusal(const std::optional<QString>& error, const std::optional<QString>& body, int status);
    // Adds the price legs, then the extra key with its trimmed value when both are not empty.
    static void Legs(api::JsonBody::Object& body, const QString& sl, const QString& tp, const QString& extraKey,
                     const QString& extraValue);
};

}  // namespace ondel::backoffice
