/*
 * Declares the calendar's filter, row and state types and the stateless functions that connect
 * them. A CalendarFilter and the current time go into Build, which returns rows together with
 * counts, or into Next, which returns a single event. The caller supplies the time, so results for
 * the same display mode can be repeated.
 */
#pragma once
#include "shared/api/records/CalendarEvent.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <tuple>

namespace ondel::trading {

// CalendarLoader starts in Loading and reports its progress with these values.
enum class CalendarLoadState { Loading = 0, Loaded = 1, Failed = 2 };
// Relative to the time given to Build, so a row's state goes out of date as time passes until the
// rows are built again.
enum class CalendarRowState { Past = 0, Next = 1, Future = 2 };

// The calendar filter: countries to show (empty: all) and the impact setting ("LOW", "MED", "HIGH"
// for that level and above, or "set:" and exact levels joined by ",").
struct CalendarFilter {
    QStringList Countries;
    QString MinImpact = QStringLiteral("LOW");

    // Compares the text as stored: "low" and "LOW" select the same levels but make two filters
    // unequal.
    bool operator==(const CalendarFilter&) const = default;
    static CalendarFilter All() { return {}; }
};

// Holds finished display text beside the raw time, so a view needs no formatting of its own.
struct CalendarRow {
    QDateTime At;
    QString Time;
    QString Title;
    QString Impact;
    QString Country;
    QString Detail;
    QString Event;
    QString Values;
    CalendarRowState State = CalendarRowState::Future;

    // Compares all fields, State included, so a row that only moves from Future to Next counts as
    // changed.
    bool operator==(const CalendarRow&) const = default;
};

// Pure functions that turn calendar events, the time and the filter into rows, counts and texts.
class CalendarView {
public:
    using Event = api::CalendarEvent;

    static const QStringList& ImpactLevels();
    static inline const QString SetPrefix = QStringLiteral("set:");
    // Counted in whole UTC days from the start of today, so the span ahead of now is between six
    // and seven days.
    static constexpr int WeekDays = 7;
    // Events stay listed this long after their start; one exactly two hours old is still kept.
    static constexpr std::chrono::hours KeepPast{2};

    static std::chrono::seconds RetryDelay(int n);
    static QString ImpactOf(const QString& impact);
    static int Rank(const QString& level);
    static QSet<QString> ImpactSet(const QString& setting);
    static QString ImpactSetting(const QStringList& chosen);
    static QString ImpactButton(const QString& setting);
    static QString ImpactName(const QString& level);
    static QString BadgeToken(const QString& level);
    static CalendarRowState StateOf(const QDateTime& at, const QDateTime& now, const std::optional<QDateTime>& next);
    static double ValuesRoom(double width, double a, double b, double minimum);
    static bool TryTime(const Event& e, QDateTime& at);
    static QStringList Countries(const QList<Event>& events);

    // Total and High cover all events that pass the filter, even those too far ahead for Rows, so
    // Total can exceed the row count.
    struct Built {
        QList<CalendarRow> Rows;
        int Total = 0;
        int High = 0;
    };
    static Built Build(const QList<Event>& events, const QDateTime& now, const CalendarFilter& filter);
    static QString Header(int shown, int total, int high);
    static QString Stale(const QDateTime& okAt, const QString& error);

    // Item and At have meaning only when Found is true.
    struct Upcoming {
        bool Found = false;
        Event Item;
        QDateTime At;
    };
    static Upcoming Next(const QList<Event>& events, const QDateTime& now, const CalendarFilter& filter);
    static QString Remaining(std::chrono::milliseconds left);
    static QString Countdown(const QList<Event>& events, const QDateTime& now, const CalendarFilter& filter);
};

}  // namespace ondel::trading
