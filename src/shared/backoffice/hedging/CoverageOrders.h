#pragma once

#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/dealing/DealingOnce.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

namespace ondel::backoffice {

// What a hedge order press did.
struct CoverageOrderRun {
    bool Sent = false;   // false: nothing was sent (one in flight, the same order just sent, or an earlier one read)
    QString Text;
    bool Placed = false;   // the order is on the coverage account: this press's, or the earlier one it read
    bool operator==(const CoverageOrderRun&) const = default;
};

// A hedge order whose outcome stayed unknown: what it asked for, and what the coverage account held before it.
struct CoverageOrderLost {
    QString Press;
    QString AccountId;
    QString AccountNumber;
    QString Symbol, Side, Volume;
    QSet<QString> Before;      // the ids of its positions and orders
    bool BeforeKnown = true;   // false: the account could not be read before the send
};

// The guard of the coverage account's manual hedge orders, shared by every press of one screen.
using CoverageOnce = DealingPresses<CoverageOrderLost>;

// A manual hedge order on the coverage account, sent at most once at a time. The server keys none, so a send whose
// answer was lost or was a server failure is told from the coverage account read again: a position or order of its
// symbol, side and volume that the account did not hold before the send is the order placed; none is not placed.
// When the account cannot be read, the order is kept, and the next press reads the account first and sends nothing
// until it settles.
class CoverageOrders {
public:
    static inline const QString Key = QStringLiteral("coverage-order");
    static inline const QString Placed = QStringLiteral("Hedge order placed");
    static inline const QString NotPlaced =
        QStringLiteral("Hedge order not placed: the server failed, and the coverage account shows no such order");
    static inline const QString LostUnread = QStringLiteral(
        "Sent, but the answer was lost and the coverage account could not be read again. Refresh it before placing the order again.");
    static inline const QString EarlierPlaced = QStringLiteral("Hedge order placed (earlier order) \u00B7 nothing new sent");
    static inline const QString EarlierUnknown = QStringLiteral(
        "The earlier hedge order was sent unread and its answer was lost, so whether it was placed is not known: %1 like it on "
        "the coverage account now \u00B7 nothing new sent, press again to place another");

    static bool Busy(const CoverageOnce& once) { return once.Busy(Key); }
    // The body of PlaceCoverageOrderAsync; the order is known by its symbol, side, volume, type and price.
    static QCoro::Task<CoverageOrderRun> PlaceAsync(BackOfficeClient& client, CoverageOnce& once, QString symbol, QString side,
                                                    QString volume, QString slPrice, QString tpPrice, QString type, QString price);
};

}  // namespace ondel::backoffice
