/*
 * Picks from the book the positions that can offset one given position and returns them in a
 * repeatable order.
 */
#include "shared/backoffice/dealing/StaffCloseBy.h"

#include <algorithm>

namespace ondel::backoffice {

QList<ManagePosition> StaffCloseBy::Candidates(const QList<ManagePosition>& positions, const ManagePosition& position) {
    QList<ManagePosition> out;
    for (const ManagePosition& x : positions)
        if (x.Id != position.Id && x.AccountId == position.AccountId &&
            x.SymbolName.compare(position.SymbolName, Qt::CaseInsensitive) == 0 && x.Side != position.Side)
            out.append(x);
    std::stable_sort(out.begin(), out.end(), [](const ManagePosition& a, const ManagePosition& b) {
        if (a.Ticket != b.Ticket)
            return a.Ticket < b.Ticket;
        // OpenedAt is compared as text, so equal tickets fall in time order only if the strings
        // share one sortable format.
        return QString::compare(a.OpenedAt, b.OpenedAt, Qt::CaseSensitive) < 0;
    });
    return out;
}

}  // namespace ondel::backoffice
