#pragma once

#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/dealing/DeskAnswers.h"
#include "shared/backoffice/dealing/PositionTotals.h"
#include "shared/backoffice/framework/SendOnce.h"

#include <QCoroTask>
#include <QString>

namespace ondel::backoffice {

// The desk's closes, sent at most once at a time: while one is in flight a second press sends nothing and the
// confirm button stays off (Busy). A close whose answer was lost is told from the positions the server holds when
// they are read again: those meant that are gone closed, those still open did not.
class DealingCloses {
public:
    static inline const QString Key = QStringLiteral("dealing-close");
    // The reason of a position a look-up still finds open.
    static inline const QString StillOpen = QStringLiteral("STILL_OPEN");
    static inline const QString LostUnread = QStringLiteral(
        "Sent, but the answer was lost and the positions could not be read again. Refresh them before closing again.");

    struct Run {
        bool Sent = false;   // false: another close was in flight, nothing was sent
        QString Text;
        bool Ok = false;     // only when every requested position closed
        bool operator==(const Run&) const = default;
    };

    static bool Busy(const SendOnce& once) { return once.Busy(Key); }
    // One bulk close of an account's positions (every account's when the id is empty), unguarded. After a lost answer
    // the result is the look-up's; it fails as not known only when the positions could not be read again.
    static QCoro::Task<api::ApiResult<BulkCloseResult>> BulkAsync(BackOfficeClient& client, QString accountId, QString scope, QString symbol);
    // An account's positions (scope "ALL", "SYMBOL", "PROFIT" or "LOSS").
    static QCoro::Task<Run> CloseAccountAsync(BackOfficeClient& client, SendOnce& once, QString accountId, QString accountNumber,
                                              QString scope, QString symbol, BulkCloseResult::Label label);
    // The rows of the plan; rows the answer does not report closed count as not closed.
    static QCoro::Task<Run> CloseShownAsync(BackOfficeClient& client, SendOnce& once, CloseShownPlan::Plan plan);
};

}  // namespace ondel::backoffice
