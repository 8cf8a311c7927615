/*
 * Writes a level as a one-member object: points "50" gives {"points": "50"}, break-even gives
 * {"breakEven": true}.
 */
#include "shared/api/records/BulkLevel.h"

namespace ondel::api {

JsonBody::Object BulkLevel::ToWire() const {
    if (Kind == u"price" || Kind == u"points" || Kind == u"amount")
        return {{Kind, Text}};
    if (Kind == u"breakEven")
        return {{Kind, true}};
    return {{QStringLiteral("clear"), true}};
}

}  // namespace ondel::api
