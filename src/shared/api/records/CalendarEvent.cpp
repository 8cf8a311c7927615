/*
 * Copies one calendar row into display texts in the record's member order, lowering the impact so
 * that "High" and "HIGH" both become "high".
 */
#include "shared/api/records/CalendarEvent.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::api {

CalendarEvent CalendarEvent::FromJson(const io::JsonElement& row) {
    using fields::AnyText;
    return CalendarEvent{AnyText(row, u"time"),     AnyText(row, u"country"),  AnyText(row, u"event"),
                         AnyText(row, u"impact").toLower(), AnyText(row, u"actual"), AnyText(row, u"estimate"),
                         AnyText(row, u"previous")};
}

}  // namespace ondel::api
