#pragma once

#include "shared/backoffice/records/BoFields.h"
#include "shared/backoffice/records/ManageExecution.h"
#include "shared/trading/quotes/SpreadRule.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// A client order in the dealing queue: an opening order or a request to close (part of) a position.
// Prices are decimal texts as sent; only FillPriceAt computes, with the caller's quote.
struct DealingOrder {
    QString Id;
    QString AccountNumber;
    QString AccountFullName;
    QString Symbol;
    int Digits = 5;
    QString Side;
    double Volume = 0;
    QString RequestedPrice;
    QString RequotedPrice;
    QString CreatedAt;
    QString LiveBid;
    QString LiveAsk;
    QString Kind = QStringLiteral("OPEN");  // "OPEN" or "CLOSE"
    std::optional<QDateTime> ExpiresAt;     // UTC; a text without an offset is UTC
    qint64 ClosesTicket = 0;
    double PositionVolume = 0;
    QString PositionOpenPrice;
    std::optional<trading::SpreadRule> AskRule;

    bool IsClose() const { return Kind == u"CLOSE"; }
    // A close of less than the whole position, within 1e-9 lots.
    bool IsPartial() const { return IsClose() && PositionVolume > 0 && PositionVolume - 0.000000001 > Volume; }
    // The price the order fills at against the raw quote: buys (opening buys, closes of sells) at the client's
    // ask, sells at the client's bid, with the order's spread rule or none.
    double FillPriceAt(double bid, double ask) const;

    BO_RECORD(DealingOrder)
    // Never refuses.
    static DealingOrder FromJson(const io::JsonElement& row);
};

// The dealing queue; built by the back-office client.
struct DealingQueue {
    QList<DealingOrder> Pending;
    QList<DealingOrder> Requoted;

    BO_RECORD(DealingQueue)
};

// A pending order of an account the dealing desk deals.
struct RestingOrder {
    QString OrderId;
    QString AccountNumber;
    QString AccountFullName;
    QString Symbol;
    int Digits = 5;
    QString Side;
    double Volume = 0;
    QString OrderType;
    QString RequestedPrice;
    QString SlPrice;
    QString TpPrice;
    QString CreatedAt;

    BO_RECORD(RestingOrder)
    // Never refuses.
    static RestingOrder FromJson(const io::JsonElement& row);
};

// The dealing desk's overview; built by the back-office client.
struct DealingDesk {
    int DealingAccounts = 0;
    QList<RestingOrder> RestingOrders;
    QList<DealerFeedRow> Feed;

    BO_RECORD(DealingDesk)
};

}  // namespace ondel::backoffice
