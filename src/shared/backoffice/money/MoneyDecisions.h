#pragma once

#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/framework/SendOnce.h"

#include "shared/core/ExactDecimal.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// What pressing a money button did.
using MoneyRun = DecisionRun;

// What the server shows of one account's adjustments of one amount and note: booked ledger entries (or the credit
// now) and the approval requests that hold such a change.
struct AdjustSeen {
    int Booked = 0;
    core::ExactDecimal Credit;
    QSet<QString> Held;
};

// The guard of the balance and credit buttons: one send in flight per account and kind, and a send whose answer was
// lost is settled from what the server shows before the next one leaves. Outlives every call made with it.
class AdjustOnce {
public:
    bool Busy(const QString& accountId, const QString& kind) const { return Sends.Busy(Key(accountId, kind)); }
    static QString Key(const QString& accountId, const QString& kind) { return kind + u'\n' + accountId; }

    struct Lost {
        core::ExactDecimal Amount;
        QString Note;
        AdjustSeen Before;
    };
    SendOnce Sends;
    QHash<QString, Lost> Unsettled;   // by Key
};

// Funds decisions, approval reviews, balance and credit changes and transfers: one send in flight per item, and an
// answer lost on the way is settled by reading the server again, never by sending again. The client and the guard
// outlive the call.
class MoneyDecisions {
public:
    static QCoro::Task<MoneyRun> DecideAsync(BackOfficeClient& client, SendOnce& once, QString requestId, QString action, QString note);
    static QCoro::Task<MoneyRun> ReviewAsync(BackOfficeClient& client, SendOnce& once, QString requestId, bool approve, QString note);
    static inline const QString Adjustment = QStringLiteral("ADJUSTMENT");
    static inline const QString Credit = QStringLiteral("CREDIT");
    // A balance adjustment (kind Adjustment) or a credit change (kind Credit) of the typed amount. Done with status
    // "COMPLETED" once booked, "PENDING" with the holding request's id once a second staff member must approve it.
    static QCoro::Task<MoneyRun> AdjustAsync(BackOfficeClient& client, AdjustOnce& once, QString accountId, QString kind, QString amount,
                                             QString currency, QString note);
    // Guarded by the from account; the typed amount leaves as plain decimal text, and one with more decimals than
    // the from account's currency has never leaves.
    static QCoro::Task<MoneyRun> TransferAsync(BackOfficeClient& client, SendOnce& once, QString fromAccountId, QString fromAccountNumber,
                                               QString toAccountId, QString amount, QString currency, QString note);
};

}  // namespace ondel::backoffice
