/*
 * Declares the wording, menus, price steps, confirmation rows and small layout rules of the
 * dealing screen, kept apart from any widget. The classes hold only constants and static methods,
 * so none needs an instance and calls can come in any order. Menu builders take an order or
 * position plus the role's rights and return a ready menu definition. The impact methods take the
 * records a decision touches and return label and value rows for its confirmation. Time-dependent
 * methods receive the current time as an argument instead of reading a clock, so one tick can use
 * the same moment for a whole list.
 */
#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/BrokerSymbol.h"
#include "shared/backoffice/records/DealingOrder.h"
#include "shared/backoffice/records/ManagePosition.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// The dealing screen's fixed words and queue columns.
class DealingText {
public:
    static inline const QString Queue = QStringLiteral("WAITING ORDERS");
    static inline const QString Activity = QStringLiteral("DEALING ACTIVITY");
    static inline const QString Hedge = QStringLiteral("HEDGE ACCOUNT");
    static inline const QString Mode = QStringLiteral("DEALING");
    static inline const QString BookPositions = QStringLiteral("BOOK POSITIONS");
    static inline const QString Ticket = QStringLiteral("HEDGE ORDER");
    static inline const QString Panic = QStringLiteral("TRADING HALT");
    static inline const QString HedgeManager = QStringLiteral("HEDGE MANAGER");
    static inline const QString WaitingDealer = QStringLiteral("WAITING FOR DEALER");
    static inline const QString WaitingClient = QStringLiteral("WAITING FOR CLIENT");
    static inline const QString PendingOrder = QStringLiteral("PENDING ORDER");
    static inline const QString QueueActions = QStringLiteral("ACTIONS");
    static inline const QString NothingWaiting = QStringLiteral("Nothing pending");
    static inline const QString NoBookPositions =
        QStringLiteral("No open book positions (live clients in B-book, dealing-desk and reversal groups)");
    static inline const QString NoExposure = QStringLiteral("No open positions");
    static inline const QString NoClosedInRange = QStringLiteral("No closed trades in this range");
    static inline const QString NoHedgeAccount = QStringLiteral("No hedge account yet: the first Hedge now creates it");
    static inline const QString NoHedgePositions = QStringLiteral("No open hedge positions");
    static inline const QString NoClosedHedges = QStringLiteral("No closed hedge positions in this range");
    static inline const QString NoActivity = QStringLiteral("No dealing activity");
    static inline const QString NoneInSection = QStringLiteral("None");

    // Plain description of one queue column. Field order matters, because QueueColumns fills it by
    // position.
    struct Column {
        QString Key;
        QString Header;
        int Width = 0;
        bool Numeric = false;   // the volume and requested-price columns
        // Compares field by field, so two columns are equal only if key, header, width and
        // alignment flag all match.
        bool operator==(const Column&) const = default;
    };
    static const QList<Column>& QueueColumns();

    // Narrow form of a column head; a head without one comes back unchanged.
    static QString ShortHead(const QString& head);
    static QString QueueStat(int waiting, const QString& oldestAge);
    // Renames only TRADES and HISTORY; other keys serve as their own label.
    static QString ViewChip(const QString& key);
};

// The dealer's "Offer new price" steps: each step moves the price against the client.
class RequoteSteps {
public:
    // Id of the picker entry that lets the dealer type a price; it carries no price of its own.
    static inline const QString CustomId = QStringLiteral("custom");
    // Price the order would fill at now, or nothing unless both live quotes are positive numbers.
    static std::optional<double> LiveFill(const DealingOrder& o);
    static bool Buys(const DealingOrder& o);
    // The base price: the requested price, else the live fill; none without either.
    static std::optional<double> Base(const DealingOrder& o);
    // Empty when the order has no price to step from.
    static QString Price(const DealingOrder& o, int steps, int stepPoints);
    // Three fixed steps and a custom entry; stepPoints of zero or less means 10.
    static PickerModel Items(const DealingOrder& o, int stepPoints);
};

// Menus of the queue's rows; allows(code) tells whether the dealer's role may open a screen.
class QueueMenu {
public:
    using Allows = std::function<bool(const QString& code)>;
    // Also used by the reject and withdraw confirmations, so a change of wording shows there too.
    static QString Header(const DealingOrder& o);
    static QString RestingHeader(const RestingOrder& r);
    static EntityMenuDef Waiting(const DealingOrder& o, bool readOnly, const Allows& allows);
    static EntityMenuDef Offered(const DealingOrder& o, bool readOnly, const Allows& allows);
    static EntityMenuDef Resting(const RestingOrder& r, bool readOnly, const Allows& allows);
    // Links to the client and exposure screens, appended by the three queue menus above.
    static QList<EntityMenuItem> Nav(const Allows& allows);
};

// Menus around hedging: one item added to a client position's menu, and the full menu of the hedge
// position.
class HedgeMenu {
public:
    // The leg is the hedge position belonging to p; pass none when it can't be found, which
    // disables the removal of the hedge.
    static EntityMenuDef WithHedge(const EntityMenuDef& def, const ManagePosition& p, const std::optional<ManagePosition>& leg, bool readOnly);
    static QString LegHeader(const ManagePosition& leg);
    static EntityMenuDef Leg(const ManagePosition& leg, bool readOnly);
};

class DealingSymbolMenu {
public:
    static EntityMenuDef Build(const QString& symbol, const QueueMenu::Allows& allows);
};

// What each dealer decision will change, shown in its confirmation.
class DealingImpact {
public:
    // Short account list for the confirmations, without duplicates.
    static QString Who(const QList<DealingOrder>& os);
    static QList<ImpactRow> Accept(const QList<DealingOrder>& os);
    static QList<ImpactRow> Reject(const QList<DealingOrder>& os);
    static QList<ImpactRow> Withdraw(const DealingOrder& o);
    static QList<ImpactRow> CancelResting(const RestingOrder& r);
    // An empty hedgeAccount stands for an account still to be created.
    static QList<ImpactRow> Hedge(const QList<ManagePosition>& ps, const QString& hedgeAccount);
    static QList<ImpactRow> CloseLeg(const ManagePosition& leg, const std::optional<ManagePosition>& client);
};

// Chooses which symbols the watchlist shows, so that symbols with exposure appear even if nobody
// listed them.
class WatchlistRows {
public:
    // Without an exposure list only the enabled watchlist entries are returned.
    static QStringList Shown(const QStringList& watchlist, const QList<BrokerSymbol>& symbols, const std::optional<QStringList>& exposure);
};

class DealingRightColumn {
public:
    // Panel width below which the close buttons wrap; the limit itself does not wrap.
    static constexpr double CloseWrapBelow = 380;
    static QStringList Sizes(bool covEmpty);
    static int MinHeight(bool empty);
    // (shown, wrapped)
    static std::pair<bool, bool> CloseButtons(bool hasLegs, double panelWidth);
};

// An offer's countdown to its expiry.
class QueueExpiry {
public:
    // DealingText::ShortHead shortens this exact text to LEFT, so the two must be changed
    // together.
    static inline const QString Head = QStringLiteral("EXPIRES IN");
    static inline const QString Expired = QStringLiteral("Expired");
    static inline const QString Refusal = QStringLiteral("This offer expired");
    // Last seconds of an offer that count as urgent, this value included.
    static constexpr int UrgentSeconds = 10;

    // The other four methods build on this one, so text, tone and expiry agree when given the same
    // now.
    static std::optional<qint64> SecondsLeft(const std::optional<QDateTime>& expiresAt, const QDateTime& now);
    static bool IsExpired(const std::optional<QDateTime>& expiresAt, const QDateTime& now);
    static bool IsUrgent(const std::optional<QDateTime>& expiresAt, const QDateTime& now);
    static QString Text(const std::optional<QDateTime>& expiresAt, const QDateTime& now);
    static QString Tone(const std::optional<QDateTime>& expiresAt, const QDateTime& now);
};

}  // namespace ondel::backoffice
