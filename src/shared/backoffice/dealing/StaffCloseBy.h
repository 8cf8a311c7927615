#pragma once
#include "shared/backoffice/records/ManagePosition.h"

#include <QList>

namespace ondel::backoffice {

// Close-by on the back office's book: the positions one position may be closed against.
class StaffCloseBy {
public:
    // Same account, same symbol (any case), the other side, by ticket then opening time; no close-pending test.
    static QList<ManagePosition> Candidates(const QList<ManagePosition>& positions, const ManagePosition& position);
};

}  // namespace ondel::backoffice
