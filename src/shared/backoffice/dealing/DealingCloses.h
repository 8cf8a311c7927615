#pragma once

#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/dealing/DealingOnce.h"
#include "shared/backoffice/dealing/DeskAnswers.h"
#include "shared/backoffice/dealing/PositionTotals.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

namespace ondel::backoffice {

// What a close press did.
struct DealingCloseRun {
    bool Sent = false;   // false: nothing was sent (another close was in flight, or the same close was just sent)
    QString Text;
    bool Ok = false;     // only when every requested position closed
    bool operator==(const DealingCloseRun&) const = default;
};

// A close whose outcome stayed unknown: the positions it meant and the accounts that hold them.
struct DealingCloseLost {
    QString Press;
    QStringList Meant;
    QStringList Accounts;
    bool MeantKnown = true;   // false: the positions could not be read before it was sent
    // A close-by: the volumes of the two positions before the send, by id.
    QHash<QString, double> Volumes;
};

// The guard of the desk's closes, shared by every close of one screen.
using CloseOnce = DealingPresses<DealingCloseLost>;

// The desk's closes, sent at most once at a time: while one is in flight a second press sends nothing and the
// confirm button stays off (Busy). A close whose answer was lost, or said nothing, is told from the positions the
// server holds when they are read again: those meant that are gone closed, those still open did not; when they
// cannot be read, the next close reads them first and sends nothing until they can.
class DealingCloses {
public:
    static inline const QString Key = QStringLiteral("dealing-close");
    // The reason of a position a look-up still finds open.
    static inline const QString StillOpen = QStringLiteral("STILL_OPEN");
    static inline const QString LostUnread = QStringLiteral(
        "Sent, but the answer was lost and the positions could not be read again. Refresh them before closing again.");
    // What a press that settled an earlier close of the same positions adds to what that close did: it sent nothing.
    static inline const QString EarlierClose = QStringLiteral(" (earlier close) \u00B7 nothing new sent");
    // ... and what it adds when positions it would close are open now (opened since, or left by the earlier close).
    static inline const QString PressAgainToClose = QStringLiteral(", press again to close the %1 open now");
    // An earlier close whose positions could not be read before it was sent, read now: what it closed is not known.
    static inline const QString EarlierUnknown = QStringLiteral(
        "The earlier close was sent unread and its answer was lost, so what it closed is not known: %1 open now \u00B7 nothing new sent, press again to close them");
    // A close-by as the answer or the positions read again tell it.
    static inline const QString CloseByDone = QStringLiteral("Close by: done");
    static inline const QString CloseByNotDone = QStringLiteral("Close by: not carried out, both positions are still open");

    using Run = DealingCloseRun;

    static bool Busy(const CloseOnce& once) { return once.Busy(Key); }
    // One bulk close of an account's positions (every account's when the id is empty), unguarded. After a lost answer
    // the result is the look-up's; it fails as not known only when the positions could not be read again.
    static QCoro::Task<api::ApiResult<BulkCloseResult>> BulkAsync(BackOfficeClient& client, QString accountId, QString scope, QString symbol);
    // An account's positions (scope "ALL", "SYMBOL", "PROFIT" or "LOSS").
    static QCoro::Task<Run> CloseAccountAsync(BackOfficeClient& client, CloseOnce& once, QString accountId, QString accountNumber,
                                              QString scope, QString symbol, BulkCloseResult::Label label);
    // The rows of the plan; rows the answer does not report closed count as not closed.
    static QCoro::Task<Run> CloseShownAsync(BackOfficeClient& client, CloseOnce& once, CloseShownPlan::Plan plan);
    // One position closed against another of its account. Done once the smaller is gone (or both are); a lost answer
    // is told from the two positions read again, and the next press of it reads them before it may send.
    static QCoro::Task<Run> CloseByAsync(BackOfficeClient& client, CloseOnce& once, QString accountId, QString positionId,
                                         QString oppositeId);
};

}  // namespace ondel::backoffice
