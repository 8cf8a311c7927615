/*
 * Reads, edits, checks and previews a symbol's weekly trading windows, with days numbered from
 * Sunday as 0 and times held as HH:MM text. SymbolSessions handles the one-line text form and the
 * wording of the default week. HoursModel holds the editable rows as shared pointers: Prepare
 * brings them into shape and marks errors, PayloadRows gives the order for sending, and
 * MarkServerErrors uses that same list to put answers back on rows. HoursPreview shifts windows
 * into a time zone and prints them by day. HoursModel::Minutes is the common reader of times.
 */
#include "shared/backoffice/symbols/TradingHours.h"

#include "shared/io/Json.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace ondel::backoffice {

namespace {

bool SameCategory(const QString& category, const char* code) { return category.compare(QLatin1String(code), Qt::CaseInsensitive) == 0; }

// An unreadable open time counts as 00:00, so rows can be sorted while they are still being
// edited.
int HoursOpenMinutes(const HoursRow& r) { return HoursModel::Minutes(r.Open, false).value_or(0); }

}  // namespace

// The position in this list is the day number that Parse stores, so the order must not change.
const QStringList& SymbolSessions::Days() {
    static const QStringList days{"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    return days;
}

bool SymbolSessions::IgnoresSessions(const QString& category) { return SameCategory(category, "CRYPTO"); }

bool SymbolSessions::HasDailyBreak(const QString& category) { return SameCategory(category, "METALS"); }

// The category wins over own sessions: a crypto symbol shows 24/7 even when windows are saved for
// it.
QString SymbolSessions::CellText(const QString& category, bool ownSessions) {
    if (IgnoresSessions(category))
        return QStringLiteral("24/7 \u00B7 CRYPTO");
    if (ownSessions)
        return QStringLiteral("EDIT\u2026");
    return HasDailyBreak(category) ? QStringLiteral("FX WEEK + BREAK") : QStringLiteral("FX WEEK");
}

// Written without a capital or a full stop because DialogHelp places it in the middle of a
// sentence.
QString SymbolSessions::DefaultRule(const QString& category) {
    if (IgnoresSessions(category))
        return QStringLiteral("trades 24/7");
    QString rule = QStringLiteral("the default FX week: closed from Friday 17:00 to Sunday 17:00 New York time (21:00 UTC in US summer time, "
                                  "22:00 UTC in winter)");
    if (HasDailyBreak(category))
        rule += QStringLiteral(", plus the daily break 17:00 to 18:00 New York, Monday to Thursday");
    return rule;
}

QString SymbolSessions::DialogHelp(const QString& category) {
    if (IgnoresSessions(category))
        return QStringLiteral("CRYPTO trades 24/7: trading sessions are ignored for this category, so windows saved here have no effect. "
                              "Windows (UTC), e.g. \"MON 00:00-24:00 ; TUE 00:00-24:00\".");
    return QStringLiteral("Windows (UTC), e.g. \"MON 00:00-24:00 ; TUE 00:00-24:00\" (24:00 = end of the day). A window cannot cross "
                          "midnight: split it into two days. Empty = ") +
           DefaultRule(category) + QStringLiteral("; any saved window replaces that default completely.");
}

// Refuses 24:00, which Parse therefore accepts separately, and only as a closing time.
bool SymbolSessions::TimeOk(const QString& text) { return HoursModel::Minutes(text, false).has_value(); }

// Stops at the first bad piece and returns the windows read so far with the message, so callers
// must look at the message before using the list. Empty text gives no windows and no message.
std::pair<QList<SymbolSession>, QString> SymbolSessions::Parse(const QString& text) {
    QList<SymbolSession> windows;
    for (const QString& raw : text.split(u';', Qt::SkipEmptyParts)) {
        const QString piece = raw.trimmed();
        const QStringList words = piece.split(u' ', Qt::SkipEmptyParts);
        // Spaces separate the day from the times, so "MON 09:00 - 17:00" splits into four words
        // and is refused.
        if (words.size() != 2)
            return {windows, QStringLiteral("'%1' is not 'DAY HH:MM-HH:MM'").arg(piece)};
        const int day = int(Days().indexOf(words[0].toUpper()));
        if (day < 0)
            return {windows, QStringLiteral("'%1' is not a day (SUN\u2026SAT)").arg(words[0])};
        const QStringList times = words[1].split(u'-');
        if (times.size() != 2 || !TimeOk(times[0]) || !(TimeOk(times[1]) || times[1] == u"24:00"))
            return {windows, QStringLiteral("'%1' is not HH:MM-HH:MM (00:00 to 24:00)").arg(words[1])};
        const QString& open = times[0];
        const QString& close = times[1];
        // Plain text comparison gives time order because both times are zero-padded to five
        // characters. "FRI 22:00-02:00" is refused with the suggestion "FRI 22:00-24:00 ; SAT
        // 00:00-02:00", and the modulo takes Saturday on to Sunday.
        if (close <= open)
            return {windows, QStringLiteral("'%1 %2' closes before it opens: a window cannot cross midnight yet. Split it: %3 %4-24:00 ; %5 00:00-%6")
                                 .arg(words[0], words[1], Days()[day], open, Days()[(day + 1) % 7], close)};
        windows.append({QString(), day, open, close});
    }
    return {windows, QString()};
}

// Weeks are listed from Monday, while the numbers keep Sunday as 0. The preview and the payload
// order both depend on this list.
const QList<int>& HoursModel::DayOrder() {
    static const QList<int> order{1, 2, 3, 4, 5, 6, 0};
    return order;
}

const QStringList& HoursModel::DayShort() {
    static const QStringList names{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return names;
}

// A session without a kind becomes a trade row, so later comparisons of Kind need no case for
// empty.
HoursModel::HoursModel(const QList<SymbolSession>& sessions) {
    for (const SymbolSession& s : sessions)
        Rows.append(std::make_shared<HoursRow>(s.Kind.isEmpty() ? TradeKind : s.Kind, s.DayOfWeek, s.OpenTime, s.CloseTime));
}

// The list is new but the rows in it are the model's own, so editing one changes the model, while
// sorting leaves Rows in its order.
QList<HoursRowPtr> HoursModel::For(const QString& kind, int day) const {
    QList<HoursRowPtr> out;
    for (const HoursRowPtr& r : Rows)
        if (r->Kind == kind && r->Day == day)
            out.append(r);
    std::stable_sort(out.begin(), out.end(), [](const HoursRowPtr& a, const HoursRowPtr& b) { return HoursOpenMinutes(*a) < HoursOpenMinutes(*b); });
    return out;
}

int HoursModel::Count(const QString& kind) const {
    return int(std::count_if(Rows.cbegin(), Rows.cend(), [&](const HoursRowPtr& r) { return r->Kind == kind; }));
}

HoursRowPtr HoursModel::Add(const QString& kind, int day, const QString& open, const QString& close) {
    Rows.append(std::make_shared<HoursRow>(kind, day, open, close));
    return Rows.last();
}

// Matches the pointer, not the contents: another row with the same day and times stays, and a row
// that is not in the model gives false.
bool HoursModel::Remove(const HoursRowPtr& row) { return Rows.removeOne(row); }

void HoursModel::Clear(const QString& kind) {
    Rows.removeIf([&](const HoursRowPtr& r) { return r->Kind == kind; });
}

// Replaces the trade rows only; rows of other kinds keep their times but lose their error marks.
void HoursModel::ApplyPreset(const SymbolHoursPreset& preset) {
    Clear(TradeKind);
    for (const SymbolSession& s : preset.Sessions)
        if (s.Kind.isEmpty() || s.Kind == TradeKind)
            Add(TradeKind, s.DayOfWeek, s.OpenTime, s.CloseTime);
    for (const HoursRowPtr& r : Rows)
        r->Error.clear();
}

void HoursModel::LockQuote(const QString& reason) {
    QuoteLocked = true;
    QuoteLockReason = reason;
}

// Accepts exactly five characters, so "09:30" gives 9 * 60 + 30 = 570 and "9:30" gives none. 24:00
// is 1440 and is valid only where endOfDay permits it, which callers do for closing times.
std::optional<int> HoursModel::Minutes(const QString& text, bool endOfDay) {
    if (text.size() != 5 || text[2] != u':')
        return std::nullopt;
    // Only the digits 0 to 9 may pass, because the arithmetic below subtracts '0' from each
    // character.
    for (int i : {0, 1, 3, 4})
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    const int h = (text[0].unicode() - '0') * 10 + (text[1].unicode() - '0');
    const int m = (text[3].unicode() - '0') * 10 + (text[4].unicode() - '0');
    if (m > 59)
        return std::nullopt;
    if (h == 24 && m == 0)
        return endOfDay ? std::optional(1440) : std::nullopt;
    if (h > 23)
        return std::nullopt;
    return h * 60 + m;
}

// The reverse of Minutes: 570 gives "09:30", and 1440 or more gives "24:00" rather than starting a
// new day.
QString HoursModel::Hhmm(int minutes) {
    if (minutes >= 1440)
        return QStringLiteral("24:00");
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Cuts each window that closes before it opens at midnight: Friday 22:00-02:00 becomes Friday
// 22:00-24:00 and Saturday 00:00-02:00. Equal times are left for Validate to report, and
// unreadable ones are passed over. A second run changes nothing, because a close of 24:00 is later
// than any open time.
int HoursModel::Normalize() {
    int split = 0;
    // Add appends to Rows, so the loop walks a copy of the list. The copied pointers still lead to
    // the model's rows, which is how the new close takes effect.
    const QList<HoursRowPtr> snapshot = Rows;
    for (const HoursRowPtr& r : snapshot) {
        const auto open = Minutes(r->Open, false);
        const auto close = Minutes(r->Close, true);
        if (!open || !close || *close >= *open)
            continue;
        r->Close = QStringLiteral("24:00");
        // A close of 00:00 has nothing left for the next day, so the row only becomes 24:00 and
        // still counts as split.
        if (*close > 0)
            Add(r->Kind, (r->Day + 1) % 7, QStringLiteral("00:00"), Hhmm(*close));
        ++split;
    }
    return split;
}

// Works in two passes: rows whose own times are wrong are reported first, and only the rest are
// compared with each other. Normalize should have run before, because a row that still crosses
// midnight is left out of the overlap comparison.
QList<std::pair<HoursRowPtr, QString>> HoursModel::Validate() const {
    QList<std::pair<HoursRowPtr, QString>> rowErrors;
    QList<HoursRowPtr> sound;
    for (const HoursRowPtr& r : Rows) {
        if (Skipped(*r))
            continue;
        const auto open = Minutes(r->Open, false);
        const auto close = Minutes(r->Close, true);
        if (!open)
            rowErrors.append({r, QStringLiteral("Open must be a time like 09:30")});
        else if (!close)
            rowErrors.append({r, QStringLiteral("Close must be a time like 17:00, or 24:00")});
        else if (*open == *close)
            rowErrors.append({r, QStringLiteral("Open and close must differ (use 00:00 to 24:00 for the whole day)")});
        else
            sound.append(r);
    }
    QList<std::pair<QString, int>> groups;
    for (const HoursRowPtr& r : sound)
        if (!groups.contains(std::pair(r->Kind, r->Day)))
            groups.append({r->Kind, r->Day});
    for (const auto& [kind, day] : groups) {
        QList<HoursRowPtr> windows;
        // Rows in sound have readable times, which is what permits the dereferences here and below
        // without a check.
        for (const HoursRowPtr& r : sound)
            if (r->Kind == kind && r->Day == day && *Minutes(r->Open, false) < *Minutes(r->Close, true))
                windows.append(r);
        std::stable_sort(windows.begin(), windows.end(), [](const HoursRowPtr& a, const HoursRowPtr& b) { return HoursOpenMinutes(*a) < HoursOpenMinutes(*b); });
        for (qsizetype i = 1; i < windows.size(); ++i) {
            const int open = *Minutes(windows[i]->Open, false);
            const int close = *Minutes(windows[i]->Close, true);
            // Every earlier window is compared, not just the neighbour: after 08:00-18:00 and
            // 09:00-10:00, a window 11:00-12:00 clears the second but overlaps the first. The
            // break limits a row to one message.
            for (qsizetype j = 0; j < i; ++j) {
                const HoursRow& earlier = *windows[j];
                // Windows that only touch do not overlap: 12:00-15:00 after 09:00-12:00 fails the
                // test, since 720 < 720 is false.
                if (*Minutes(earlier.Open, false) < close && open < *Minutes(earlier.Close, true)) {
                    rowErrors.append({windows[i], QStringLiteral("Overlaps %1-%2").arg(earlier.Open, earlier.Close)});
                    break;
                }
            }
        }
    }
    return rowErrors;
}

// Old messages go first, and splitting comes before checking so that windows over midnight are
// compared on both of their days. The rows may have been split even when the result is false.
bool HoursModel::Prepare() {
    for (const HoursRowPtr& r : Rows)
        r->Error.clear();
    Normalize();
    const auto errors = Validate();
    for (const auto& [row, message] : errors)
        row->Error = message;
    return errors.isEmpty();
}

// The position in this list is the index that MarkServerErrors expects, so keep the list that was
// sent rather than building it again after an edit.
QList<HoursRowPtr> HoursModel::PayloadRows() const {
    QList<HoursRowPtr> out;
    for (const HoursRowPtr& r : Rows)
        if (!Skipped(*r))
            out.append(r);
    std::stable_sort(out.begin(), out.end(), [](const HoursRowPtr& a, const HoursRowPtr& b) {
        if (a->Kind != b->Kind)
            return a->Kind < b->Kind;   // "QUOTE" before "TRADE"
        // Days are compared by their place in DayOrder, which puts Sunday, number 0, last.
        const qsizetype da = DayOrder().indexOf(a->Day), db = DayOrder().indexOf(b->Day);
        if (da != db)
            return da < db;
        return HoursOpenMinutes(*a) < HoursOpenMinutes(*b);
    });
    return out;
}

// The sent list must have the same order as the request. An index outside it still yields its
// message, just without a row to mark.
QStringList HoursModel::MarkServerErrors(const QList<HoursRowPtr>& sent, const QList<std::pair<int, QString>>& errors) {
    QStringList out;
    for (const auto& [index, message] : errors) {
        if (index < 0 || index >= sent.size()) {
            out.append(message);
            continue;
        }
        // The row is shared with the model, so the message appears on the row being edited.
        HoursRow& r = *sent[index];
        r.Error = message;
        out.append(QStringLiteral("%1 %2-%3: %4").arg(DayShort().value(r.Day), r.Open, r.Close, message));
    }
    return out;
}

// Takes the row index out of names such as "sessions[2].open": with the reason "bad" this gives 2
// and "open: bad", and plain "sessions[2]" gives 2 and "bad". Errors for other fields are left
// out. The limit of six digits keeps the index within an int.
QList<std::pair<int, QString>> HoursModel::ServerRowErrors(const QString& errorBody) {
    static const QRegularExpression rowField(QStringLiteral("^sessions\\[([0-9]{1,6})\\]\\.?(.*)$"));
    QList<std::pair<int, QString>> out;
    const io::JsonElement root = io::ParseJson(errorBody.toUtf8());
    for (const io::JsonElement& e : root[u"fieldErrors"].Items()) {
        const auto m = rowField.match(e[u"field"].String());
        if (!m.hasMatch())
            continue;
        const QString field = m.captured(2);
        const QString reason = e[u"reason"].String();
        out.append({m.captured(1).toInt(), field.isEmpty() ? reason : field + QStringLiteral(": ") + reason});
    }
    return out;
}

// Tries the id as an IANA name first and then as a Windows name. An empty or unknown id gives UTC,
// so callers get no sign that the lookup failed.
QTimeZone HoursPreview::Zone(const QString& id) {
    const QByteArray key = id.trimmed().toUtf8();
    if (key.isEmpty())
        return QTimeZone::utc();
    if (QTimeZone::isTimeZoneIdAvailable(key))
        return QTimeZone(key);
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(key);
    if (!iana.isEmpty() && QTimeZone::isTimeZoneIdAvailable(iana))
        return QTimeZone(iana);
    return QTimeZone::utc();
}

// The offset is the one in force at the given moment, so a zone with summer time changes its label
// over the year. 19800 seconds gives "UTC+5:30", and whole hours omit the minutes.
QString HoursPreview::ZoneLabel(const QTimeZone& zone, const QDateTime& at) {
    const int offset = zone.offsetFromUtc(at.toUTC());
    if (offset == 0)
        return QStringLiteral("UTC");
    // The sign is written separately, so the division and remainder must work on the absolute
    // value.
    const int abs = std::abs(offset);
    QString label = QStringLiteral("UTC") + (offset < 0 ? u'-' : u'+') + QString::number(abs / 3600);
    if (abs % 3600 / 60)
        label += QStringLiteral(":%1").arg(abs % 3600 / 60, 2, 10, QLatin1Char('0'));
    return label;
}

QList<HoursPreview::Window> HoursPreview::Merge(QList<Window> windows) {
    std::stable_sort(windows.begin(), windows.end(), [](const Window& a, const Window& b) { return a.first < b.first; });
    QList<Window> out;
    for (const Window& w : windows) {
        // Sorting by start means only the last merged window can meet the next one. Touching
        // windows join as well, and the maximum keeps the longer end when one window lies inside
        // another.
        if (!out.isEmpty() && w.first <= out.last().second)
            out.last().second = std::max(out.last().second, w.second);
        else
            out.append(w);
    }
    return out;
}

QString HoursPreview::Text(const QList<Window>& windows) {
    const QList<Window> merged = Merge(windows);
    if (merged.isEmpty())
        return QStringLiteral("Closed");
    // Tested after merging, so 00:00-12:00 and 12:00-24:00 together also read "24h".
    if (merged.size() == 1 && merged[0] == Window{0, 1440})
        return QStringLiteral("24h");
    QStringList parts;
    for (const Window& w : merged)
        parts.append(HoursModel::Hhmm(w.first) + u'-' + HoursModel::Hhmm(w.second));
    return parts.join(QStringLiteral(", "));
}

// Returns windows in minutes by local day number, and days without any have no entry. The offset
// at the given moment is applied to the whole week.
QMap<int, QList<HoursPreview::Window>> HoursPreview::InZone(const QList<SymbolSession>& sessions, const QTimeZone& zone, const QDateTime& now) {
    const QDate today = now.toUTC().date();
    // Qt numbers Monday 1 to Sunday 7, so the remainder gives the days since Sunday: a Wednesday
    // goes back 3 and a Sunday 0. The anchor is that Sunday at 00:00 UTC.
    const QDateTime anchor(today.addDays(-(today.dayOfWeek() % 7)), QTime(0, 0), QTimeZone::utc());
    const qint64 offset = zone.offsetFromUtc(now.toUTC());
    QMap<int, QList<Window>> days;
    for (const SymbolSession& s : sessions) {
        const auto open = HoursModel::Minutes(s.OpenTime, false);
        const auto close = HoursModel::Minutes(s.CloseTime, true);
        if (!open || !close || *close <= *open)
            continue;
        // Local wall times, held as UTC values shifted by the zone's offset.
        const QDateTime start = anchor.addDays(s.DayOfWeek).addSecs(qint64(*open) * 60 + offset);
        const QDateTime end = anchor.addDays(s.DayOfWeek).addSecs(qint64(*close) * 60 + offset);
        // Cuts the shifted window at local midnight: Monday 20:00-24:00 at UTC+2 runs from Monday
        // 22:00 to Tuesday 02:00, giving 1320 to 1440 on Monday and 0 to 120 on Tuesday.
        for (QDate d = start.date(); d <= end.date(); d = d.addDays(1)) {
            const int from = d == start.date() ? start.time().hour() * 60 + start.time().minute() : 0;
            const int to = d == end.date() ? end.time().hour() * 60 + end.time().minute() : 1440;
            // An end at exactly midnight carries the next day's date, and that day holds no part
            // of the window.
            if (d == end.date() && to == 0)
                break;
            // The remainder folds dates beyond Saturday back to day 0, so the result reads as a
            // repeating week.
            if (from < to)
                days[d.dayOfWeek() % 7].append({from, to});
        }
    }
    return days;
}

QList<HoursPreview::DayLine> HoursPreview::Week(const QList<SymbolSession>& sessions, const QString& kind, const QString& brokerZoneId,
                                                const QTimeZone& local, const QDateTime& now) {
    const QString wanted = kind.isEmpty() ? HoursModel::TradeKind : kind;
    QList<SymbolSession> chosen;
    // An empty kind means trade here too, matching the default for the requested kind.
    for (const SymbolSession& s : sessions)
        if ((s.Kind.isEmpty() ? HoursModel::TradeKind : s.Kind) == wanted)
            chosen.append(s);
    const auto utc = InZone(chosen, QTimeZone::utc(), now);
    const auto broker = InZone(chosen, Zone(brokerZoneId), now);
    const auto mine = InZone(chosen, local, now);
    QList<DayLine> out;
    // A day missing from a map yields an empty list, which Text prints as "Closed", so all seven
    // days get a line.
    for (int day : HoursModel::DayOrder())
        out.append({day, HoursModel::DayShort()[day], Text(utc.value(day)), Text(broker.value(day)), Text(mine.value(day))});
    return out;
}

}  // namespace ondel::backoffice
