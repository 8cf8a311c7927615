#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ondel::app {

class CalendarFeed;

// What the calendar panel asks of the window: the filter as stored, the countries on offer, a new filter
// and a retry; each goes to the window's calendar feed.
class EcoPanelHost : public QObject {
    Q_OBJECT
public:
    EcoPanelHost(CalendarFeed& feed, QObject* parent = nullptr) : QObject(parent), _feed(feed) {}

    // { countries: [...], impact: "..." }
    Q_INVOKABLE QVariantMap filter() const;
    Q_INVOKABLE QStringList countries() const;
    Q_INVOKABLE void setFilter(const QStringList& countries, const QString& impact);
    Q_INVOKABLE void retry();

private:
    CalendarFeed& _feed;
};

}  // namespace ondel::app
