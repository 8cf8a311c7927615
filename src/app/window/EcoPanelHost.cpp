/*
 * Passes the calendar panel's filter, country list and retry to the window's calendar feed and
 * keeps no state, so each read shows the feed's present filter; retry returns before the request
 * ends.
 */
#include "app/window/EcoPanelHost.h"

#include "app/services/CalendarFeed.h"

#include <QCoroTask>

namespace ondel::app {

QVariantMap EcoPanelHost::filter() const {
    const trading::CalendarFilter f = _feed.Filter();
    return {{QStringLiteral("countries"), f.Countries}, {QStringLiteral("impact"), f.MinImpact}};
}

QStringList EcoPanelHost::countries() const { return _feed.CalendarCountries(); }

void EcoPanelHost::setFilter(const QStringList& countries, const QString& impact) { _feed.SetCalendarFilter(countries, impact); }

void EcoPanelHost::retry() { QCoro::connect(_feed.RetryCalendar(), this, [] {}); }

}  // namespace ondel::app
