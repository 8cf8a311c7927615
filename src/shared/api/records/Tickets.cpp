/*
 * Reads and labels ticket numbers; 0 stands for no ticket, so a row without one gets an empty
 * label.
 */
#include "shared/api/records/Tickets.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::api {

qint64 Tickets::Read(const io::JsonElement& row) { return fields::WholeJsonNumber(row, u"ticket"); }

QString Tickets::Label(qint64 ticket) {
    return ticket > 0 ? QStringLiteral("#") + QString::number(ticket) : QString();
}

}  // namespace ondel::api
