/*
 * Declares the vocabulary for order routing: fixed label texts plus static helpers that turn a
 * group's category, the desk state and the hedging switch into words or yes/no answers. Neither
 * class has instance data, so callers pass in what they know on each call. States that may not be
 * known travel as std::optional, which keeps "no answer yet" apart from a plain false.
 */
#pragma once
#include "shared/backoffice/records/ManageGroup.h"

#include <QList>
#include <QString>
#include <optional>

namespace ondel::backoffice {

// How a back-office trading group routes its orders, in words and table cells.
class GroupRouting {
public:
    // An inline static gives the whole program one shared string, so this header can be included
    // anywhere without a duplicate definition.
    static inline const QString AlwaysSendLabel = QStringLiteral("Always send to dealer");
    static inline const QString AlwaysSendHint =
        QStringLiteral("Queue this group's orders for the dealer even when the desk is off.");

    static QString Describe(const std::optional<QString>& category);
    // An empty optional is a third input beside on and off, so a caller need not pass false for a
    // state it does not have.
    static QString DescribeMarketBook(std::optional<bool> hedgingOn);
    static bool ShowsAlwaysSendToDealer(const QString& category);
    static bool IsManualDealing(const ManageGroup& group);
    static bool Queues(const ManageGroup& group, bool deskOn);
    static QList<ManageGroup> AccountPickerGroups(const QList<ManageGroup>& groups);
    static QString DealerCell(const std::optional<ManageGroup>& group, std::optional<bool> deskOn);
    static QString NoAccountsReason(const ManageGroup& group);
};

// Liquidity-provider routing and the broker's process-wide hedging switch.
class LpRouting {
public:
    static inline const QString RulesNotApplied =
        QStringLiteral("Not applied: hedging is not switched on. Orders route by the group's category.");
    static inline const QString FilledHedged = QStringLiteral("Filled in the book · hedged");
    static inline const QString RefusedNoHedging = QStringLiteral("Refused: hedging is not switched on");
    static inline const QString MarketBookNeutral = QStringLiteral("A-book");

    // Returns an optional as well, so callers must handle the empty case before reading a bool
    // from it.
    static std::optional<bool> HedgingOn();
    static void SetHedgingOn(std::optional<bool> on);

    static bool IsConnected(const QString& status);
    static QString MarketBook(std::optional<bool> hedgingOn);
    static QString EffectiveRouting(const std::optional<QString>& category, bool forceDealing,
                                    std::optional<bool> deskOn, std::optional<bool> hedgingOn);
};

}  // namespace ondel::backoffice
