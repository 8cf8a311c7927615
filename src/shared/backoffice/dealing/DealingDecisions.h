#pragma once

#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/dealing/DealingOnce.h"

#include <QCoroTask>
#include <QString>

namespace ondel::backoffice {

// The guard of the desk's answers, by order; an order whose answer stayed unknown is kept with the verb pressed.
using DecisionOnce = DealingPresses<QString>;

// The dealer's answers to a queued order: accept, reject, requote, and withdraw (an offer withdrawn rejects the
// order). One send in flight per order; an answer lost on the way (or one that says nothing) is settled by reading
// the queue and, for an order no longer waiting, the desk's audit of what ended it, never by sending again: when
// that read fails, the order's next press reads first and sends only once the order is seen still waiting. The
// client and the guard outlive the call.
class DealingDecisions {
public:
    // What ended an order meanwhile, when it was not this dealer's decision.
    static inline const QString FilledBy = QStringLiteral("Filled by %1 before this answer arrived.");
    static inline const QString FilledAutomatically = QStringLiteral("Filled automatically before this answer arrived.");
    static inline const QString RejectedBy = QStringLiteral("Rejected by %1 before this answer arrived.");
    static inline const QString RejectedAutomatically = QStringLiteral("Rejected automatically before this answer arrived.");
    static inline const QString RequotedBy = QStringLiteral("Requoted by %1 before this answer arrived.");
    static inline const QString OfferTaken = QStringLiteral("The client took the offer before this answer arrived.");
    static inline const QString OfferTurnedDown = QStringLiteral("The client turned the offer down before this answer arrived.");
    static inline const QString Expired = QStringLiteral("The offer expired before this answer arrived.");
    static inline const QString Cancelled = QStringLiteral("The order was cancelled before this answer arrived.");
    // A press while the order's last answer is unknown and the order still cannot be read.
    static inline const QString StillChecking = QStringLiteral(
        "The last answer to this order is still being checked: the queue could not be read yet. Nothing new was sent.");

    // action "ACCEPT", "REJECT" or "REQUOTE"; price only for a requote. Done with the order's status: "ACCEPTED" (it
    // left the queue filled), "REJECTED" or "REQUOTED"; Unknown with "PENDING" when the re-read still shows it
    // waiting; Overtaken with "FILLED", "REJECTED", "REQUOTED", "EXPIRED" or "CANCELLED" when the audit shows that
    // something other than this dealer's decision ended it.
    static QCoro::Task<DecisionRun> DecideAsync(BackOfficeClient& client, DecisionOnce& once, QString orderId, QString action, QString price,
                                                QString reason);
    // Withdraws the dealer's offer on a requoted order (a reject of it). A lost answer with the offer still standing
    // is Unknown with "REQUOTED": the requote that made the offer came before this press and overtakes nothing.
    static QCoro::Task<DecisionRun> WithdrawAsync(BackOfficeClient& client, DecisionOnce& once, QString orderId, QString reason);
};

}  // namespace ondel::backoffice
