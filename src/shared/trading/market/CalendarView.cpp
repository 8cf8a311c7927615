/*
 * Turns raw calendar events into sorted, filtered rows, counts and short display texts. The
 * functions keep no state between calls, though displayed times also depend on the mode that
 * DisplayTime reports. Build and Next apply the same three tests, a time that parses, an impact
 * level in the set and a country in the filter, and Countdown goes through Next. They differ in
 * range: Build drops old events and ends its rows after a week, while Next looks as far ahead as
 * the events go. Impact words pass through ImpactOf before they are compared with the levels that
 * ImpactSet reads from the setting.
 */
#include "shared/trading/market/CalendarView.h"

#include "shared/core/DisplayTime.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace ondel::trading {

namespace {

// Filtering, display and the country list use this one form, so " us " and "US" count as the same
// country.
QString CountryOf(const api::CalendarEvent& e) { return e.Country.trimmed().toUpper(); }

// Upper case matches what CountryOf returns. Callers take an empty set as "no country
// restriction".
QSet<QString> CountrySet(const CalendarFilter& filter) {
    QSet<QString> set;
    for (const QString& c : filter.Countries)
        set.insert(c.toUpper());
    return set;
}

QString Two(qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

// The order from lowest to highest matters, because Rank uses the index as the level's weight.
const QStringList& CalendarView::ImpactLevels() {
    static const QStringList levels{QStringLiteral("LOW"), QStringLiteral("MED"), QStringLiteral("HIGH")};
    return levels;
}

// The first two steps are numbered 0 and 1; any other number, negative ones included, gets the
// longest delay.
std::chrono::seconds CalendarView::RetryDelay(int n) {
    if (n == 0)
        return std::chrono::seconds(30);
    if (n == 1)
        return std::chrono::seconds(120);
    return std::chrono::seconds(300);
}

// An unknown or empty word counts as LOW, so such an event still shows whenever LOW is chosen.
QString CalendarView::ImpactOf(const QString& impact) {
    const QString word = impact.toLower();
    if (word == u"high")
        return QStringLiteral("HIGH");
    if (word == u"medium" || word == u"med")
        return QStringLiteral("MED");
    return QStringLiteral("LOW");
}

// An unlisted level gives index -1, which is raised to 0 and so ranks like LOW.
int CalendarView::Rank(const QString& level) { return std::max<int>(0, ImpactLevels().indexOf(level)); }

// Reads both forms of the setting: "MED" gives MED and HIGH, while "set:MED" gives MED alone.
QSet<QString> CalendarView::ImpactSet(const QString& setting) {
    const QString t = setting.trimmed();
    const QSet<QString> all(ImpactLevels().cbegin(), ImpactLevels().cend());
    if (t.size() > 3 && t.startsWith(SetPrefix, Qt::CaseInsensitive)) {
        QSet<QString> chosen;
        for (const QString& part : t.mid(SetPrefix.size()).split(u',')) {
            const QString level = part.trimmed().toUpper();
            if (!level.isEmpty() && ImpactLevels().contains(level))
                chosen.insert(level);
        }
        // A list without one valid level, such as "set:" or "set:foo", falls back to all levels
        // rather than hiding every event.
        return chosen.isEmpty() ? all : chosen;
    }
    // Empty or unknown text ranks 0 here, so it also selects all levels.
    const int r = Rank(t.toUpper());
    QSet<QString> set;
    for (const QString& level : ImpactLevels())
        if (Rank(level) >= r)
            set.insert(level);
    return set;
}

// The inverse of ImpactSet: picking LOW and HIGH gives "set:HIGH,LOW", which reads back as those
// two levels.
QString CalendarView::ImpactSetting(const QStringList& chosen) {
    QSet<QString> levels;
    for (const QString& c : chosen) {
        const QString level = c.toUpper();
        if (ImpactLevels().contains(level))
            levels.insert(level);
    }
    // Nothing chosen and everything chosen are both stored as "LOW", the threshold that lets all
    // levels through.
    if (levels.isEmpty() || levels.size() == 3)
        return QStringLiteral("LOW");
    // A QSet has no fixed order, so the levels are written in a set sequence; equal choices then
    // give equal strings.
    QStringList ordered;
    for (const char* level : {"HIGH", "MED", "LOW"})
        if (levels.contains(QLatin1String(level)))
            ordered << QLatin1String(level);
    return SetPrefix + ordered.join(u',');
}

QString CalendarView::ImpactButton(const QString& setting) {
    const QSet<QString> set = ImpactSet(setting);
    if (set.size() == 3)
        return QStringLiteral("ALL IMPACT");
    QStringList ordered;
    for (const char* level : {"HIGH", "MED", "LOW"})
        if (set.contains(QLatin1String(level)))
            ordered << QLatin1String(level);
    return ordered.join(QStringLiteral(" · "));
}

QString CalendarView::ImpactName(const QString& level) {
    if (level == u"HIGH")
        return QStringLiteral("High");
    if (level == u"MED")
        return QStringLiteral("Medium");
    return QStringLiteral("Low");
}

QString CalendarView::BadgeToken(const QString& level) {
    if (level == u"HIGH")
        return QStringLiteral("BrushImpactHigh");
    if (level == u"MED")
        return QStringLiteral("BrushImpactMed");
    return QStringLiteral("BrushImpactLow");
}

// An event that starts exactly now is already Past. Events that share the next start time are all
// marked Next, since only the times are compared.
CalendarRowState CalendarView::StateOf(const QDateTime& at, const QDateTime& now,
                                       const std::optional<QDateTime>& next) {
    if (now >= at)
        return CalendarRowState::Past;
    if (next && *next == at)
        return CalendarRowState::Next;
    return CalendarRowState::Future;
}

// Gives all or nothing: width 500 with 120 and 80 taken leaves 300, but if that is below the
// minimum the result is 0.
double CalendarView::ValuesRoom(double width, double a, double b, double minimum) {
    const double room = width - a - b;
    return room >= minimum ? room : 0;
}

// On failure the caller's time is left untouched, so it must not be used unless this returns true.
bool CalendarView::TryTime(const Event& e, QDateTime& at) {
    const auto parsed = DisplayTime::ParseUtc(e.Time);
    if (!parsed)
        return false;
    at = *parsed;
    return true;
}

QStringList CalendarView::Countries(const QList<Event>& events) {
    QStringList out;
    for (const Event& e : events) {
        const QString c = CountryOf(e);
        if (!c.isEmpty() && !out.contains(c))
            out << c;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Filters and formats in time order, then marks row states in a second pass once all rows are
// known.
CalendarView::Built CalendarView::Build(const QList<Event>& events, const QDateTime& now,
                                        const CalendarFilter& filter) {
    const QDateTime utcNow = now.toUTC();
    const QSet<QString> impacts = ImpactSet(filter.MinImpact);
    const QSet<QString> countries = CountrySet(filter);
    // Counted from midnight UTC today, not from now: at 15:30 on a Monday the rows end before
    // 00:00 UTC on the next Monday.
    const QDateTime weekEnd = QDateTime(utcNow.date(), QTime(0, 0), Qt::UTC).addDays(WeekDays);
    const QDateTime cutOff = utcNow.addSecs(-std::chrono::duration_cast<std::chrono::seconds>(KeepPast).count());

    // The pointers refer into the caller's list, which stays unchanged during this call, so no
    // event is copied just for sorting.
    QList<std::pair<QDateTime, const Event*>> timed;
    for (const Event& e : events) {
        QDateTime at;
        if (TryTime(e, at))
            timed.append({at, &e});
    }
    // A stable sort keeps events with the same time in the order they came in.
    std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // Read once, so that today's date and all row times are worked out in the same mode.
    const QString mode = DisplayTime::Mode();
    const QDate today = DisplayTime::Of(utcNow, mode).date();
    const QLocale inv = QLocale::c();
    Built built;
    for (const auto& [at, e] : timed) {
        if (at < cutOff)
            continue;
        const QString level = ImpactOf(e->Impact);
        if (!impacts.contains(level))
            continue;
        const QString country = CountryOf(*e);
        if (!countries.isEmpty() && !countries.contains(country))
            continue;
        // Counted before the week limit below, so Total and High may include events that get no
        // row; Header shows this as "12/20".
        ++built.Total;
        if (level == u"HIGH")
            ++built.High;
        if (at >= weekEnd)
            continue;

        QStringList figures;
        if (!e->Estimate.isEmpty())
            figures << QStringLiteral("F ") + e->Estimate;
        if (!e->Previous.isEmpty())
            figures << QStringLiteral("P ") + e->Previous;
        if (!e->Actual.isEmpty())
            figures << QStringLiteral("A ") + e->Actual;

        CalendarRow row;
        row.At = at;
        row.Impact = level;
        row.Country = country;
        row.Event = e->Event;
        row.Values = figures.join(QStringLiteral(" · "));
        row.Title = (country.isEmpty() ? QString() : country + QStringLiteral(" · ")) + e->Event +
                    (figures.isEmpty() ? QString() : QStringLiteral("  ") + row.Values);
        const QDateTime shown = DisplayTime::Of(at, mode);
        // The weekday is left out only for events on today's date in the display mode, which may
        // differ from the UTC date.
        row.Time = inv.toString(shown, shown.date() == today ? QStringLiteral("HH:mm") : QStringLiteral("ddd HH:mm"));

        QStringList detail{inv.toString(shown, QStringLiteral("ddd dd MMM HH:mm")) + u' ' +
                               DisplayTime::Abbrev(mode, at),
                           level + QStringLiteral(" impact")};
        if (!e->Estimate.isEmpty())
            detail << QStringLiteral("Forecast ") + e->Estimate;
        if (!e->Previous.isEmpty())
            detail << QStringLiteral("Previous ") + e->Previous;
        // Without an actual figure the text depends on the time: a future event is not released
        // yet, a past one has none reported.
        if (!e->Actual.isEmpty())
            detail << QStringLiteral("Actual ") + e->Actual;
        else
            detail << (at > utcNow ? QStringLiteral("not released yet") : QStringLiteral("no actual reported"));
        row.Detail = detail.join(QStringLiteral(" · "));
        built.Rows.append(row);
    }

    // Searched among the finished rows, so an event that was filtered out or lies beyond the week
    // can't take the Next mark.
    std::optional<QDateTime> next;
    for (const CalendarRow& row : built.Rows)
        if (row.At > utcNow && (!next || row.At < *next))
            next = row.At;
    for (CalendarRow& row : built.Rows)
        row.State = StateOf(row.At, utcNow, next);
    return built;
}

// The total appears only when it exceeds the rows shown: 5 of 8 gives "5/8 EVENTS", 8 of 8 gives
// "8 EVENTS".
QString CalendarView::Header(int shown, int total, int high) {
    const QString count = total > shown ? QString::number(shown) + u'/' + QString::number(total)
                                        : QString::number(shown);
    return count + QStringLiteral(" EVENTS · ") + QString::number(high) + QStringLiteral(" HIGH · ") +
           DisplayTime::Abbrev();
}

QString CalendarView::Stale(const QDateTime& okAt, const QString& error) {
    return QStringLiteral("offline · data from ") + DisplayTime::Format(okAt, QStringLiteral("HH:mm")) + u' ' +
           DisplayTime::Abbrev() + QStringLiteral(" (") + error + u')';
}

// Scans the unsorted list once and keeps the earliest match. Found stays false when nothing
// qualifies.
CalendarView::Upcoming CalendarView::Next(const QList<Event>& events, const QDateTime& now,
                                          const CalendarFilter& filter) {
    const QDateTime utcNow = now.toUTC();
    const QSet<QString> impacts = ImpactSet(filter.MinImpact);
    const QSet<QString> countries = CountrySet(filter);
    Upcoming best;
    for (const Event& e : events) {
        QDateTime at;
        // An event starting exactly now is skipped, in line with StateOf, which calls it Past.
        if (!TryTime(e, at) || at <= utcNow)
            continue;
        if (!impacts.contains(ImpactOf(e.Impact)))
            continue;
        if (!countries.isEmpty() && !countries.contains(CountryOf(e)))
            continue;
        // The strict comparison keeps the first listed of several events with the same time.
        if (!best.Found || at < best.At)
            best = {true, e, at};
    }
    return best;
}

QString CalendarView::Remaining(std::chrono::milliseconds left) {
    // Rounding up keeps the text from reaching "0s" early: 1 ms left still shows "1s", and 59.2 s
    // becomes 60 and shows "1m 00s".
    const qint64 s = static_cast<qint64>(std::ceil(double(left.count()) / 1000.0));
    if (s < 60)
        return QString::number(s) + u's';
    if (s < 3600)
        return QString::number(s / 60) + QStringLiteral("m ") + Two(s % 60) + u's';
    if (s < 86400)
        return QString::number(s / 3600) + QStringLiteral("h ") + Two((s % 3600) / 60) + u'm';
    // Smaller units are dropped, not rounded: 90,000 s is one day and 3,600 s, shown as "1d 1h".
    return QString::number(s / 86400) + QStringLiteral("d ") + QString::number((s % 86400) / 3600) + u'h';
}

// Empty when no event is ahead. Next returns only later times, so the remaining span is above
// zero.
QString CalendarView::Countdown(const QList<Event>& events, const QDateTime& now, const CalendarFilter& filter) {
    const Upcoming next = Next(events, now, filter);
    if (!next.Found)
        return {};
    const QString country = CountryOf(next.Item);
    return QStringLiteral("NEXT · ") + (country.isEmpty() ? QString() : country + u' ') + next.Item.Event +
           QStringLiteral(" · in ") + Remaining(std::chrono::milliseconds(now.msecsTo(next.At)));
}

}  // namespace ondel::trading
