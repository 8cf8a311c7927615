/*
 * Keeps one display mode for the whole process and turns instants into the clock times, trading
 * dates and texts shown for it. A mode name passes through Normalize and Zone to become a time
 * zone, and the conversions, day boundaries and labels are built on that zone. Overloads without a
 * mode read the current one on each call, so a result depends on the mode at that moment. The mode
 * sits in an atomic and the cached zones behind a mutex. Day starts go the other way, from a clock
 * time back to a UTC instant, which is where daylight saving gaps and overlaps need care.
 */
#include "shared/core/DisplayTime.h"

#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <atomic>
#include <cstdlib>
#include <set>

namespace ondel::core {

namespace {

// Index into Modes(), so the order of that list matters: 0 is UTC, the mode until SetMode is
// called.
std::atomic<int> g_modeIndex{0};

// Guards both cached zones below; each is empty until first asked for.
QMutex g_zoneLock;
std::optional<QTimeZone> g_localZone;
std::optional<QTimeZone> g_newYork;

struct Abbreviations {
    QString Standard;
    QString Daylight;
};

// Windows and IANA identifiers, keyed lower-cased so lookups ignore case.
const QHash<QString, Abbreviations>& Known() {
    // Built once, on first use. Keys are stored in lower case, so a lookup has to lower its
    // identifier too.
    static const QHash<QString, Abbreviations> table = [] {
        QHash<QString, Abbreviations> t;
        auto add = [&t](std::initializer_list<const char*> ids, const char* standard, const char* daylight) {
            for (const char* id : ids)
                t.insert(QString::fromUtf8(id).toLower(), {QString::fromUtf8(standard), QString::fromUtf8(daylight)});
        };
        // A zone listed without daylight saving repeats its text, so Abbrev can pick either field
        // without a special case.
        add({"Pakistan Standard Time", "Asia/Karachi"}, "PKT", "PKT");
        add({"India Standard Time", "Asia/Kolkata"}, "IST", "IST");
        add({"Arabian Standard Time", "Asia/Dubai"}, "GST", "GST");
        add({"Arab Standard Time", "Asia/Riyadh"}, "AST", "AST");
        add({"GMT Standard Time", "Europe/London"}, "GMT", "BST");
        add({"W. Europe Standard Time", "Romance Standard Time", "Central Europe Standard Time",
             "Central European Standard Time", "Europe/Berlin", "Europe/Paris"},
            "CET", "CEST");
        add({"E. Europe Standard Time", "GTB Standard Time", "FLE Standard Time", "Egypt Standard Time"}, "EET",
            "EEST");
        add({"Russian Standard Time", "Europe/Moscow"}, "MSK", "MSK");
        add({"Turkey Standard Time", "Europe/Istanbul"}, "TRT", "TRT");
        add({"South Africa Standard Time"}, "SAST", "SAST");
        add({"Singapore Standard Time", "Asia/Singapore"}, "SGT", "SGT");
        // The same text also stands for US Central winter time below, so an abbreviation cannot be
        // turned back into a zone.
        add({"China Standard Time", "Asia/Shanghai"}, "CST", "CST");
        add({"Tokyo Standard Time", "Asia/Tokyo"}, "JST", "JST");
        add({"AUS Eastern Standard Time", "Australia/Sydney"}, "AEST", "AEDT");
        add({"Eastern Standard Time", "America/New_York"}, "EST", "EDT");
        add({"Central Standard Time", "America/Chicago"}, "CST", "CDT");
        add({"Mountain Standard Time", "America/Denver"}, "MST", "MDT");
        add({"Pacific Standard Time", "America/Los_Angeles"}, "PST", "PDT");
        add({"UTC", "Etc/UTC", "Coordinated Universal Time"}, "UTC", "UTC");
        return t;
    }();
    return table;
}

QTimeZone UtcZone() { return QTimeZone::utc(); }

QDateTime AsUtc(const QDateTime& t) { return t.toUTC(); }

}  // namespace

const QStringList& DisplayTime::Modes() {
    static const QStringList modes{Utc, Local, Broker};
    return modes;
}

DisplayTime* DisplayTime::Instance() {
    // Created on first use and not deleted, so it outlives other static objects at exit.
    static DisplayTime* instance = new DisplayTime();
    return instance;
}

// Returns the list's own spelling ("broker" gives "Broker"), which lets callers compare with ==.
// Unknown or empty names become UTC.
QString DisplayTime::Normalize(const QString& mode) {
    for (const QString& m : Modes())
        if (m.compare(mode, Qt::CaseInsensitive) == 0)
            return m;
    return Utc;
}

QString DisplayTime::ModeLabel(const QString& mode) {
    const QString m = Normalize(mode);
    if (m == Local)
        return QStringLiteral("My computer");
    if (m == Broker)
        return QStringLiteral("Broker (New York)");
    return Utc;
}

QString DisplayTime::Mode() { return Modes().at(g_modeIndex.load()); }

void DisplayTime::SetMode(const QString& mode) {
    // Normalize yields a member of Modes(), so the index is not -1 and the at() in Mode() stays in
    // range.
    const int index = static_cast<int>(Modes().indexOf(Normalize(mode)));
    // The exchange stores the new index and returns the old one in a single step. Setting the
    // current mode again raises no signal, and slots that read Mode() already see the new value.
    if (g_modeIndex.exchange(index) == index)
        return;
    emit Instance()->Changed();
}

QTimeZone DisplayTime::LocalZone() {
    QMutexLocker lock(&g_zoneLock);
    // The system zone is read once and then kept until SetLocalZone replaces it.
    if (!g_localZone)
        g_localZone = QTimeZone::systemTimeZone();
    return *g_localZone;
}

void DisplayTime::SetLocalZone(const QTimeZone& zone) {
    QMutexLocker lock(&g_zoneLock);
    g_localZone = zone;
}

QTimeZone DisplayTime::NewYork() {
    {
        QMutexLocker lock(&g_zoneLock);
        if (g_newYork)
            return *g_newYork;
    }
    // The lookup runs without the lock. Two threads may both do it, but the second check below
    // keeps the first stored result. If neither identifier is found, UTC is cached in its place.
    const QTimeZone found =
        Find({QStringLiteral("America/New_York"), QStringLiteral("Eastern Standard Time")}).value_or(UtcZone());
    QMutexLocker lock(&g_zoneLock);
    if (!g_newYork)
        g_newYork = found;
    return *g_newYork;
}

// Identifiers are tried in order and the first usable one wins, so callers list the preferred one
// first.
std::optional<QTimeZone> DisplayTime::Find(const QStringList& identifiers) {
    for (const QString& id : identifiers) {
        QByteArray iana = id.toUtf8();
        if (!QTimeZone::isTimeZoneIdAvailable(iana)) {
            // A Windows identifier: take its default IANA zone.
            iana = QTimeZone::windowsIdToDefaultIanaId(iana);
            if (iana.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(iana))
                continue;
        }
        QTimeZone zone(iana);
        if (zone.isValid())
            return zone;
    }
    return std::nullopt;
}

QTimeZone DisplayTime::Zone(const QString& mode) {
    const QString m = Normalize(mode);
    if (m == Local)
        return LocalZone();
    if (m == Broker)
        return NewYork();
    return UtcZone();
}

QDateTime DisplayTime::Of(const QDateTime& t) { return Of(t, Mode()); }

QDateTime DisplayTime::Of(const QDateTime& t, const QString& mode) { return AsUtc(t).toTimeZone(Zone(mode)); }

QDateTime DisplayTime::OfMs(qint64 ms) { return Of(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)); }

// In Broker mode the date moves on at 17:00 New York time: Monday 16:59 is Monday, Monday 17:00 is
// already Tuesday. Weekends are not skipped, so Friday 17:00 gives Saturday.
QDate DisplayTime::TradingDate(const QDateTime& t, const QString& mode) {
    const QDateTime c = Of(t, mode);
    if (Normalize(mode) == Broker && c.time() >= QTime(BrokerRolloverHours, 0))
        return c.date().addDays(1);
    return c.date();
}

QDateTime DisplayTime::DayStart(const QDate& date, const QString& mode) {
    const QTimeZone z = Zone(mode);
    // The start as a clock time, held in a UTC value only to do clock arithmetic.
    QDateTime s(date, QTime(0, 0), Qt::UTC);
    // The broker's day begins on the evening before: Tuesday starts on Monday at 17:00.
    if (Normalize(mode) == Broker)
        s = s.addDays(-1).addSecs(BrokerRolloverHours * 3600);

    // The offsets the zone may give this clock time: those around it cover any transition that day.
    auto mappings = [&z](const QDateTime& clock) {
        std::set<int> offsets;
        for (const qint64 around : {-86400LL, 0LL, 86400LL})
            offsets.insert(z.offsetFromUtc(clock.addSecs(around)));
        std::set<int> valid;
        // An offset counts only if the instant it leads to really has it. An ordinary clock time
        // keeps one offset, a repeated one keeps two, and one skipped by a forward change keeps
        // none.
        for (const int o : offsets)
            if (z.offsetFromUtc(clock.addSecs(-o)) == o)
                valid.insert(o);
        return valid;
    };

    std::set<int> valid = mappings(s);
    // A skipped start moves forward minute by minute to the first clock time that exists, for at
    // most one day. If clocks jump from 00:00 to 01:00, 60 steps lead to 01:00.
    for (int added = 0; valid.empty() && added < 1440; ++added) {
        s = s.addSecs(60);
        valid = mappings(s);
    }
    // In the repeated hour the largest offset gives the earlier instant.
    const int offset = valid.empty() ? z.offsetFromUtc(s) : *valid.rbegin();
    // Turns the clock time into the real instant: 17:00 at an offset of -18000 seconds becomes
    // 22:00 UTC.
    return s.addSecs(-offset);
}

QDateTime DisplayTime::StartOfToday(const QDateTime& now) { return StartOfToday(now, Mode()); }

QDateTime DisplayTime::StartOfToday(const QDateTime& now, const QString& mode) {
    // The trading date has to come first: at 18:00 on Monday in New York it is Tuesday, whose
    // start is Monday 17:00, an hour earlier.
    return DayStart(TradingDate(now, mode), mode);
}

QString DisplayTime::Format(const QDateTime& t, const QString& format) {
    // The C locale keeps month and day names in English whatever the computer's language.
    return QLocale::c().toString(Of(t), format);
}

QString DisplayTime::FormatIso(const QString& text, const QString& format) {
    const auto parsed = ParseUtc(text);
    // Text that cannot be read is returned unchanged.
    return parsed ? Format(*parsed, format) : text;
}

QString DisplayTime::Offset(int offsetSeconds) {
    if (offsetSeconds == 0)
        return Utc;
    // The sign is written separately, so the parts come from the absolute value: -12600 seconds is
    // 210 minutes, shown as 03:30 after the minus. Leftover seconds are dropped.
    const int minutes = std::abs(offsetSeconds) / 60;
    return Utc + (offsetSeconds > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) +
           QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString DisplayTime::Abbrev() { return Abbrev(Mode(), QDateTime::currentDateTimeUtc()); }

QString DisplayTime::Abbrev(const QString& mode, const QDateTime& at) {
    if (Normalize(mode) == Utc)
        return Utc;
    const QTimeZone z = Zone(mode);
    const auto it = Known().constFind(QString::fromUtf8(z.id()).toLower());
    if (it != Known().constEnd())
        return z.isDaylightTime(at) ? it->Daylight : it->Standard;
    // A zone outside the table shows its offset at that instant, such as UTC+03:30.
    return Offset(z.offsetFromUtc(at));
}

QString DisplayTime::Explain() { return Explain(Mode(), QDateTime::currentDateTimeUtc()); }

QString DisplayTime::Explain(const QString& mode, const QDateTime& at) {
    const QString m = Normalize(mode);
    const QTimeZone z = Zone(m);
    const QString o = Offset(z.offsetFromUtc(at));
    if (m == Local) {
        const QString name = z.displayName(z.isDaylightTime(at) ? QTimeZone::DaylightTime : QTimeZone::StandardTime,
                                           QTimeZone::LongName);
        return QStringLiteral("Times in your computer's zone: ") + name + QStringLiteral(" (") + o +
               QStringLiteral("). Settings › Workspace › Time zone.");
    }
    if (m == Broker)
        return QStringLiteral("Times in the broker's zone: New York (") + o +
               QStringLiteral("), the clock the trading day runs on. Settings › Workspace › Time zone.");
    return QStringLiteral("Times in UTC. Settings › Workspace › Time zone.");
}

std::optional<QDateTime> DisplayTime::ParseUtc(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // ISO 8601 with a "T" or a blank between date and time, optional fraction and offset or "Z".
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,7}))?)?)?\s*(Z|[+-]\d{2}:?\d{2})?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = iso.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    int ms = 0;
    // Padding then cutting gives milliseconds from a fraction of any length: "5" becomes "5000"
    // and then 500, while "1234567" is cut to 123, not rounded.
    if (m.hasCaptured(7))
        ms = (m.captured(7) + QStringLiteral("000")).left(3).toInt();
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.hasCaptured(6) ? m.captured(6).toInt() : 0, ms);
        // The pattern checks only digit counts, so an hour such as 25 is rejected here, as an
        // impossible date is above.
        if (!time.isValid())
            return std::nullopt;
    }
    QDateTime dt(date, time, Qt::UTC);
    const QString zone = m.captured(8);
    if (!zone.isEmpty() && zone.compare(u"Z", Qt::CaseInsensitive) != 0) {
        // Without sign and colon, "+05:30" and "+0530" read the same.
        QString digits = zone.mid(1);
        digits.remove(u':');
        const int offset = (digits.left(2).toInt() * 60 + digits.mid(2, 2).toInt()) * 60;
        // Local time is ahead of UTC for a plus sign, so the offset is subtracted: 10:00+05:30 is
        // 04:30 UTC.
        dt = dt.addSecs(zone.startsWith(u'-') ? offset : -offset);
    }
    return dt;
}

}  // namespace ondel::core
