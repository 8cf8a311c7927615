/*
 * Decides whether a market is open and when it opens next, working in UTC throughout. IsClosed
 * sets the order: continuously traded categories come first, then the given weekly windows, then a
 * default FX week built around the New York close. NextOpen starts from IsClosed and follows the
 * same choice, so a change to one must be matched in the other. The text lines describe the same
 * rules, while the session clock runs on its own fixed UTC hours.
 */
#include "shared/trading/schedule/MarketSchedule.h"

#include <QLocale>
#include <algorithm>

namespace ondel::trading {

namespace {

// 0 = Sunday … 6 = Saturday.
int DayNumber(const QDate& d) { return d.dayOfWeek() % 7; }

QDateTime Midnight(const QDate& d) { return QDateTime(d, QTime(0, 0), Qt::UTC); }

// Invariant integer: surrounding blanks and a leading sign allowed; nothing on failure.
std::optional<int> ParseInt(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith(u'+'))
        t = t.mid(1);
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

bool NoWindows(const TradingWindows& windows) { return !windows || windows->isEmpty(); }

}  // namespace

bool MarketSchedule::IsContinuouslyTraded(const QString& category) {
    return category.compare(u"crypto", Qt::CaseInsensitive) == 0;
}

bool MarketSchedule::HasDailyBreak(const QString& category) {
    return category.compare(u"metals", Qt::CaseInsensitive) == 0;
}

QDateTime MarketSchedule::NthSundayOfMonthUtc(int year, int month, int n) {
    const QDate first(year, month, 1);
    // The first term is the number of days from the 1st to the first Sunday. If the 1st is a
    // Saturday (6), it is 1, so n = 1 gives the 2nd and n = 2 the 9th.
    const int day = ((7 - DayNumber(first)) % 7) + 7 * n - 6;
    return Midnight(QDate(year, month, day));
}

bool MarketSchedule::UsEasternIsDst(const QDateTime& t) {
    const QDateTime u = t.toUTC();
    const int year = u.date().year();
    // US clocks change at 02:00 local time, which is 07:00 UTC in March, coming from standard
    // time, and 06:00 UTC in November, coming from daylight time.
    const QDateTime start = NthSundayOfMonthUtc(year, 3, 2).addSecs(7 * 3600);
    const QDateTime end = NthSundayOfMonthUtc(year, 11, 1).addSecs(6 * 3600);
    return u >= start && u < end;
}

// 17:00 in New York as a UTC hour: 21 in daylight time, 22 in standard time.
int MarketSchedule::NyCloseHourUtc(const QDateTime& t) { return UsEasternIsDst(t) ? 21 : 22; }

bool MarketSchedule::IsDefaultFxSessionClosed(const QDateTime& t) {
    const QDateTime u = t.toUTC();
    const int c = NyCloseHourUtc(u);
    const int hour = u.time().hour();
    // The default week closes on Friday at the New York close, stays closed through Saturday and
    // reopens on Sunday at the same New York hour.
    switch (DayNumber(u.date())) {
    case 6:
        return true;
    case 5:
        return hour >= c;
    case 0:
        return hour < c;
    default:
        return false;
    }
}

bool MarketSchedule::IsInDailyBreak(const QDateTime& t, const QString& category) {
    if (!HasDailyBreak(category))
        return false;
    const QDateTime u = t.toUTC();
    const int day = DayNumber(u.date());
    // The break is the whole hour that starts at the New York close, 21:00 to 21:59 UTC in summer.
    // Friday is left out because the weekly closure begins at that hour.
    return day >= 1 && day <= 4 && u.time().hour() == NyCloseHourUtc(u);
}

std::pair<QDateTime, QDateTime> MarketSchedule::WeeklyClosure(const QDate& friday) {
    const QDate sunday = friday.addDays(2);
    // Noon is used to ask for the close hour because the clocks change on a Sunday morning in UTC,
    // so Sunday noon already has the new offset. On the March weekend the closure runs from Friday
    // 22:00 to Sunday 21:00, 47 hours.
    const QDateTime start = Midnight(friday).addSecs(NyCloseHourUtc(Midnight(friday).addSecs(12 * 3600)) * 3600);
    const QDateTime end = Midnight(sunday).addSecs(NyCloseHourUtc(Midnight(sunday).addSecs(12 * 3600)) * 3600);
    return {start, end};
}

QDateTime MarketSchedule::NextWeeklyReopen(const QDateTime& t) {
    const QDateTime u = t.toUTC();
    // If today is a Sunday whose reopening has passed, the next one is seven days on, still within
    // the nine days tried.
    for (int i = 0; i < 9; ++i) {
        const QDate d = u.date().addDays(i);
        if (DayNumber(d) != 0)
            continue;
        const QDateTime reopen = Midnight(d).addSecs(NyCloseHourUtc(Midnight(d).addSecs(12 * 3600)) * 3600);
        if (reopen > u)
            return reopen;
    }
    return {};
}

int MarketSchedule::ToMinutes(const QString& text) {
    // "H:MM" or "HH:MM", as servers send them, without a list of parts: this runs for every window on every tick.
    const qsizetype n = text.size();
    const auto digit = [&text](qsizetype i) { return text[i] >= u'0' && text[i] <= u'9' ? text[i].unicode() - u'0' : -1; };
    // The colon is found from the end, so one test covers both lengths: "8:30" gives 510 and
    // "24:00" gives 1440, which lets a window run to the end of its day. Other shapes fall through
    // to the slower split, where an unreadable part counts as 0.
    if ((n == 4 || n == 5) && text[n - 3] == u':') {
        const int h1 = digit(0), h2 = n == 5 ? digit(1) : 0, m1 = digit(n - 2), m2 = digit(n - 1);
        if (h1 >= 0 && h2 >= 0 && m1 >= 0 && m2 >= 0)
            return (n == 5 ? h1 * 10 + h2 : h1) * 60 + m1 * 10 + m2;
    }
    const QStringList parts = text.split(u':');
    int minutes = ParseInt(parts.value(0)).value_or(0) * 60;
    if (parts.size() > 1)
        minutes += ParseInt(parts.at(1)).value_or(0);
    return minutes;
}

bool MarketSchedule::IsClosed(const TradingWindows& windows, const QString& category, const QDateTime& t) {
    // Tested before the windows, so windows given for such a category have no effect.
    if (IsContinuouslyTraded(category))
        return false;
    const QDateTime u = t.toUTC();
    if (NoWindows(windows))
        return IsDefaultFxSessionClosed(u) || IsInDailyBreak(u, category);
    const int m = u.time().hour() * 60 + u.time().minute();
    const int day = DayNumber(u.date());
    // The opening minute belongs to the window and the closing minute doesn't: 08:00-17:00 is open
    // at 08:00 and closed at 17:00. Times are compared within one day, so trading across midnight
    // takes two windows, the first ending at "24:00".
    for (const TradingWindow& w : *windows)
        if (w.DayOfWeek == day && ToMinutes(w.OpenTime) <= m && m < ToMinutes(w.CloseTime))
            return false;
    return true;
}

std::pair<bool, QDateTime> MarketSchedule::NextOpen(const TradingWindows& windows, const QString& category,
                                                    const QDateTime& t) {
    const QDateTime u = t.toUTC();
    // The time in the result means something only when the flag is true. The flag is false both
    // when the market is open now and when no later opening is found in the windows.
    if (!IsClosed(windows, category, u))
        return {false, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)};
    if (!NoWindows(windows)) {
        // Day 7 is the same weekday again, needed when the only window is today's and its opening
        // has already passed.
        for (int i = 0; i <= 7; ++i) {
            const QDate d = u.date().addDays(i);
            std::optional<QDateTime> best;
            for (const TradingWindow& w : *windows) {
                if (w.DayOfWeek != DayNumber(d))
                    continue;
                const QDateTime candidate = Midnight(d).addSecs(qint64(ToMinutes(w.OpenTime)) * 60);
                if (candidate > u && (!best || candidate < *best))
                    best = candidate;
            }
            if (best)
                return {true, *best};
        }
        return {false, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)};
    }
    // The break ends at the next full hour, so 21:30 gives 22:00. A closure outside the break is
    // the weekend's and ends at the Sunday reopening.
    if (IsInDailyBreak(u, category) && !IsDefaultFxSessionClosed(u))
        return {true, QDateTime(u.date(), QTime(u.time().hour(), 0), Qt::UTC).addSecs(3600)};
    return {true, NextWeeklyReopen(u)};
}

QString MarketSchedule::Describe(const QDateTime& t) {
    // The C locale keeps the day name in English whatever the user's language.
    return QLocale::c().toString(t.toUTC(), QStringLiteral("dddd HH:mm")) + QStringLiteral(" UTC");
}

const QStringList& TradingHoursText::Days() {
    static const QStringList days{QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
                                  QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"),
                                  QStringLiteral("Sat")};
    return days;
}

QStringList TradingHoursText::Lines(const QString& category, const TradingWindows& windows) {
    if (MarketSchedule::IsContinuouslyTraded(category))
        return {QStringLiteral("24/7 (traded continuously)")};
    // Absent windows and an empty list read differently here, as "not reported" and as the default
    // week, although IsClosed treats both alike.
    if (!windows)
        return {QStringLiteral("not reported by this server")};
    if (windows->isEmpty()) {
        QStringList lines{QStringLiteral(
            "Default week: Sunday 17:00 to Friday 17:00 New York (21:00 UTC summer, 22:00 UTC winter)")};
        if (MarketSchedule::HasDailyBreak(category))
            lines << QStringLiteral("Daily break Mon to Thu: the 17:00 New York hour");
        return lines;
    }
    QList<int> days;
    for (const TradingWindow& w : *windows)
        if (!days.contains(w.DayOfWeek))
            days << w.DayOfWeek;
    // Shifts the numbers so that Monday sorts first: 1 becomes 0 and Sunday's 0 becomes 6. The
    // added 7 keeps the result from going negative for a day below the usual range.
    std::sort(days.begin(), days.end(), [](int a, int b) { return ((a + 6) % 7 + 7) % 7 < ((b + 6) % 7 + 7) % 7; });
    QStringList lines;
    for (const int day : days) {
        QList<TradingWindow> ofDay;
        for (const TradingWindow& w : *windows)
            if (w.DayOfWeek == day)
                ofDay << w;
        std::stable_sort(ofDay.begin(), ofDay.end(),
                         [](const TradingWindow& a, const TradingWindow& b) { return a.OpenTime < b.OpenTime; });
        QStringList spans;
        for (const TradingWindow& w : ofDay)
            spans << w.OpenTime + u'-' + w.CloseTime;
        // The clamp keeps the index inside the seven names if a window carries a day outside 0 to
        // 6.
        lines << Days().at(std::clamp(day, 0, 6)) + u' ' + spans.join(QStringLiteral(", ")) + QStringLiteral(" UTC");
    }
    return lines;
}

const QList<SessionClock::Session>& SessionClock::Sessions() {
    // Hours are whole UTC hours and don't follow daylight time. A close below the open, as for
    // Sydney, means the session runs past midnight.
    static const QList<Session> sessions{
        {QStringLiteral("SYDNEY"), QStringLiteral("SYD"), 22, 7},
        {QStringLiteral("TOKYO"), QStringLiteral("TOK"), 0, 9},
        {QStringLiteral("LONDON"), QStringLiteral("LON"), 8, 17},
        {QStringLiteral("NEW YORK"), QStringLiteral("NY"), 13, 22},
    };
    return sessions;
}

bool SessionClock::IsOpen(const Session& s, const QDateTime& now) {
    const int h = now.toUTC().time().hour();
    if (s.OpenUtc < s.CloseUtc)
        return s.OpenUtc <= h && h < s.CloseUtc;
    // For a session over midnight either side is enough: with 22 to 7, hours 23 and 3 are open and
    // 12 is closed.
    return h >= s.OpenUtc || h < s.CloseUtc;
}

QString SessionClock::Describe(const Session& s, const QDateTime& now) {
    if (IsOpen(s, now))
        return QStringLiteral("OPEN");
    const QDateTime u = now.toUTC();
    QDateTime o = Midnight(u.date()).addSecs(qint64(s.OpenUtc) * 3600);
    // Today's opening may have gone by, so the countdown then runs to tomorrow's. For London at
    // 18:00 UTC the text is "08:00 · 14H00M".
    if (u >= o)
        o = o.addDays(1);
    const qint64 left = u.secsTo(o);
    return QStringLiteral("%1:00 · %2H%3M")
        .arg(s.OpenUtc, 2, 10, QLatin1Char('0'))
        .arg(left / 3600)
        .arg((left % 3600) / 60, 2, 10, QLatin1Char('0'));
}

QStringList SessionClock::OpenShortNames(const QDateTime& now) {
    QStringList names;
    for (const Session& s : Sessions())
        if (IsOpen(s, now))
            names << s.Short;
    return names;
}

}  // namespace ondel::trading
