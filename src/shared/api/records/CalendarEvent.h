#pragma once

#include "shared/io/Json.h"

#include <QString>

namespace ondel::api {

// One economic-calendar event; every member is display text.
struct CalendarEvent {
    QString Time;
    QString Country;
    QString Event;
    QString Impact;     // lower case
    QString Actual;
    QString Estimate;
    QString Previous;

    bool operator==(const CalendarEvent&) const = default;

    static CalendarEvent FromJson(const io::JsonElement& row);
};

}  // namespace ondel::api
