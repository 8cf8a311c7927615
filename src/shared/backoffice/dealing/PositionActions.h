#pragma once

#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/dealing/DealingOnce.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// What a press of delete, void or reverse did.
struct PositionActionRun {
    bool Sent = false;   // false: nothing was sent (one for the position in flight, or the same press just sent)
    QString Text;
    bool Done = false;   // carried out, or held for review (RequestId then names the request)
    QString RequestId;
    bool operator==(const PositionActionRun&) const = default;
};

// A press whose outcome stayed unknown: what it asked of which position.
struct PositionActionLost {
    QString Press;
    QString PositionId;
    QString Type;   // DELETE, VOID or REVERSE
};

// The guard of a screen's position actions, one send in flight per position.
using ActionOnce = DealingPresses<PositionActionLost>;

// Delete, void and reverse, which the server may carry out or hold for a second staff member. An answer that does
// not settle it (lost, empty, without the request that holds it) is settled by reading the position back: a request
// of this staff member for the action on the position holds it, a position that shows the action was carried out
// is done, one that shows neither was not changed. When that cannot be read, the press is kept and the next press
// of the position reads first and sends nothing until it can.
class PositionActions {
public:
    static inline const QString Key = QStringLiteral("position-action\n");
    static inline const QString LostUnread = QStringLiteral(
        "Sent, but the answer was lost and the position could not be read again. Refresh it before pressing again.");
    // What a press that settled the same earlier press adds: it sent nothing.
    static inline const QString EarlierPress = QStringLiteral(" (earlier press) \u00B7 nothing new sent");
    static inline const QString NotDone = QStringLiteral("not carried out, the position is unchanged");

    using Run = PositionActionRun;

    static bool Busy(const ActionOnce& once, const QString& positionId) { return once.Busy(Key + positionId); }
    static QCoro::Task<Run> DeleteAsync(BackOfficeClient& client, ActionOnce& once, QString positionId, QString reason);
    static QCoro::Task<Run> VoidAsync(BackOfficeClient& client, ActionOnce& once, QString positionId);
    static QCoro::Task<Run> ReverseAsync(BackOfficeClient& client, ActionOnce& once, QString positionId, QString mode,
                                         std::optional<QString> reason);

    // "DELETE: held for review, request par-1", "VOID: done", "REVERSE: FAILED · reason".
    static QString Told(const QString& type, const QString& what);
};

}  // namespace ondel::backoffice
