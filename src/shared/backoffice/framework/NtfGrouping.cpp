/*
 * Folds a flat list of notifications into display events by walking the rows from oldest to newest
 * and keeping groups open until another row, or the end of the list, closes them.
 * NtfGrouping::Build reads each row's time once into an NtfTimed, and hands every finished group
 * to NtfMarginCallOf, NtfStopOutOf or NtfPriceDownOf, which write its title, body and detail
 * lines. Account, level and ticket are read out of the English text of titles and bodies, so the
 * patterns here depend on that wording. Those three builders need at least one row; the public
 * wrappers return a default event for an empty list.
 */
#include "shared/backoffice/framework/NtfGrouping.h"

#include "shared/backoffice/framework/DashboardTexts.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace ondel::backoffice {

namespace {

// Gives the first capture group, or an empty string when nothing matches; callers take empty to
// mean "not found".
QString NtfCapture(const QRegularExpression& re, const QString& text) {
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The number comes without its percent sign and stays text: "Margin level is 87.5%" gives "87.5".
// Levels are later compared as strings, so "87.5" and "87.50" count as different.
const QRegularExpression& NtfLevel() {
    static const QRegularExpression re(QStringLiteral("margin level is (-?\\d+(?:\\.\\d+)?)%"), QRegularExpression::CaseInsensitiveOption);
    return re;
}
// The account must be followed by 's or " hit": "Account 1001's margin" and "Account 1001 hit"
// both give 1001, while "Account 1001 was" gives nothing.
const QRegularExpression& NtfAccountOfBody() {
    static const QRegularExpression re(QStringLiteral("Account (\\w+)(?:'s| hit)"));
    return re;
}
// "Stop-out: 1001 #55" gives 1001. The match is case-sensitive.
const QRegularExpression& NtfAccountOfStopOutTitle() {
    static const QRegularExpression re(QStringLiteral("Stop-out: (\\w+) #"));
    return re;
}
// The capture keeps the # sign, so a ticket can be listed as captured.
const QRegularExpression& NtfTicket() {
    static const QRegularExpression re(QStringLiteral("(#\\d+)"));
    return re;
}
// Takes three words and the ticket from between the colon and the verb: ": BUY 0.10 EURUSD #55 was
// force-closed" gives "BUY 0.10 EURUSD #55".
const QRegularExpression& NtfClosed() {
    static const QRegularExpression re(QStringLiteral(": (\\S+ \\S+ \\S+ #\\d+) was force-closed"));
    return re;
}

// A row with its time read once; Valid is false when its text does not read (it then sorts first).
struct NtfTimed {
    ManageNotification Row;
    QDateTime At;
    bool Valid = false;
};

// A valid date in year 1, so a row without a readable time can be compared like any other and
// lands at the old end.
const QDateTime& NtfEarliest() {
    static const QDateTime earliest(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return earliest;
}

NtfTimed NtfTime(const ManageNotification& r) {
    const QDateTime at = DayLabels::ParseUtc(r.CreatedAt);
    return at.isValid() ? NtfTimed{r, at, true} : NtfTimed{r, NtfEarliest(), false};
}

QList<NtfTimed> NtfTimes(const QList<ManageNotification>& rows) {
    QList<NtfTimed> out;
    out.reserve(rows.size());
    for (const ManageNotification& r : rows)
        out.append(NtfTime(r));
    return out;
}

// Takes the list by value and sorts that copy, leaving the caller's order alone. The stable sort
// keeps rows of equal time in the order they came.
QList<NtfTimed> NtfByTime(QList<NtfTimed> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const NtfTimed& a, const NtfTimed& b) { return a.At < b.At; });
    return rows;
}

QList<ManageNotification> NtfRowsOf(const QList<NtfTimed>& rows) {
    QList<ManageNotification> out;
    out.reserve(rows.size());
    for (const NtfTimed& t : rows)
        out.append(t.Row);
    return out;
}

// Falls back to the raw text, so a row whose time did not parse is not shown with the year 1 time
// as "00:00 UTC".
QString NtfClock(const NtfTimed& t) { return t.Valid ? NtfGrouping::Hm(t.At) : t.Row.CreatedAt; }

QString NtfIso(const QDateTime& at) {
    // ISO 8601 with seven fractional digits and the offset (times here are UTC).
    return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("0000+00:00");
}

bool NtfAllRead(const QList<NtfTimed>& rows) {
    return std::all_of(rows.cbegin(), rows.cend(), [](const NtfTimed& t) { return t.Row.Read; });
}

// Finds the earliest and latest time in one pass, whatever the row order. An empty list yields two
// invalid times.
std::pair<QDateTime, QDateTime> NtfSpan(const QList<NtfTimed>& rows) {
    QDateTime first, last;
    for (const NtfTimed& t : rows) {
        if (!first.isValid() || t.At < first)
            first = t.At;
        if (!last.isValid() || t.At > last)
            last = t.At;
    }
    return {first, last};
}

// Requires a non-empty list and returns a reference into it, so the list must outlive the result.
// Of equal times the smaller Id wins, which makes the choice independent of row order.
const ManageNotification& NtfNewest(const QList<NtfTimed>& rows) {
    const NtfTimed* best = &rows.front();
    for (const NtfTimed& t : rows)
        if (t.At > best->At || (t.At == best->At && t.Row.Id < best->Row.Id))
            best = &t;
    return best->Row;
}

// Builds one event from a margin-call run. The calls are put in time order to find the first and
// last level, while the newest row of either type supplies the remaining display fields.
NtfEvent NtfMarginCallOf(const QList<NtfTimed>& rows) {
    QList<NtfTimed> calls;
    for (const NtfTimed& t : NtfByTime(rows))
        if (t.Row.Type == u"MARGIN_CALL")
            calls.append(t);
    // Points into rows, not into a copy, so it stays valid to the end of the method. The first
    // cleared row in list order is taken; Build closes a run on its first one.
    const NtfTimed* cleared = nullptr;
    for (const NtfTimed& t : rows) {
        if (t.Row.Type == u"MARGIN_CALL_CLEARED") {
            cleared = &t;
            break;
        }
    }
    const ManageNotification& newest = NtfNewest(rows);
    // A run without any call, possible through the public MarginCall, uses its first row here
    // instead of reading from an empty list.
    const ManageNotification& firstCall = calls.isEmpty() ? rows.front().Row : calls.front().Row;
    const ManageNotification& lastCall = calls.isEmpty() ? rows.front().Row : calls.back().Row;
    const QString account = NtfGrouping::AccountOf(firstCall);
    const QString firstLevel = NtfGrouping::LevelOf(firstCall);
    const QString lastLevel = NtfGrouping::LevelOf(lastCall);
    QString body;
    // A lone call that is still open keeps its own text. Otherwise a summary is written: calls at
    // 95 and 80 followed by a cleared row give "Account 1001: margin level 95% → 80% · 2 updates ·
    // over".
    if (calls.size() <= 1 && !cleared) {
        body = NtfWording::Broker(newest.Body);
    } else {
        // Stays empty when the first call has no level. If the last level is missing or equal to
        // the first, only the first is shown, without an arrow.
        QString level;
        if (!firstLevel.isEmpty())
            level = lastLevel.isEmpty() || lastLevel == firstLevel
                        ? QStringLiteral("margin level ") + firstLevel + QStringLiteral("% \u00B7 ")
                        : QStringLiteral("margin level ") + firstLevel + QStringLiteral("% \u2192 ") + lastLevel + QStringLiteral("% \u00B7 ");
        const QString updates = calls.size() > 1 ? QStringLiteral("%1 updates").arg(calls.size()) : QStringLiteral("1 update");
        body = QStringLiteral("Account ") + account + QStringLiteral(": ") + level + updates + (cleared ? QStringLiteral(" \u00B7 over") : QString());
    }
    ManageNotification display = newest;
    display.Title = QStringLiteral("Margin call");
    display.Body = body;
    // The folded line counts as read only once each of its rows is read, the cleared row included.
    display.Read = NtfAllRead(rows);
    display.EntityType = QStringLiteral("Account");
    display.EntityId = newest.EntityId;
    QStringList lines;
    for (const NtfTimed& c : calls)
        lines.append(NtfClock(c) + QStringLiteral("  margin level ") + NtfGrouping::LevelOf(c.Row) + u'%');
    if (cleared)
        lines.append(NtfClock(*cleared) + QStringLiteral("  margin call over"));
    const auto [first, last] = NtfSpan(rows);
    // Count holds the calls alone, while Rows also carries the cleared row, so the two can differ
    // by one for a run from Build.
    return {NtfGrouping::KindMarginCall, display, NtfRowsOf(rows), int(calls.size()), NtfIso(first), NtfIso(last), lines};
}

// Account and hedge wording come from the first row, so the rows must share one type and account;
// Build ensures this through its type|account key.
NtfEvent NtfStopOutOf(const QList<NtfTimed>& rows) {
    const QString account = NtfGrouping::AccountOf(rows.front().Row);
    const bool hedge = rows.front().Row.Type == u"COVERAGE_STOP_OUT";
    const ManageNotification& newest = NtfNewest(rows);
    const QList<NtfTimed> timed = NtfByTime(rows);
    QStringList tickets;
    for (const NtfTimed& t : timed) {
        // A row without a ticket in its title still counts as a position in the body, and a
        // repeated ticket is listed once, so the list can be shorter than the stated number.
        const QString ticket = NtfCapture(NtfTicket(), t.Row.Title);
        if (!ticket.isEmpty() && !tickets.contains(ticket))
            tickets.append(ticket);
    }
    ManageNotification display = newest;
    if (rows.size() == 1) {
        display.Body = NtfWording::Broker(newest.Body);
        display.Title = NtfWording::Broker(newest.Title);
    } else {
        // Names at most six tickets: eight rows with tickets #1 to #8 give "8 positions
        // force-closed (#1, #2, #3, #4, #5, #6, …)".
        display.Body = (hedge ? QStringLiteral("Hedge account") : QStringLiteral("Account")) + u' ' + account + QStringLiteral(" was stopped out: ") +
                       QString::number(rows.size()) + QStringLiteral(" positions force-closed (") + tickets.mid(0, 6).join(QStringLiteral(", ")) +
                       (tickets.size() > 6 ? QStringLiteral(", \u2026") : QString()) + u')';
        display.Title = (hedge ? QStringLiteral("Hedge stop-out: ") : QStringLiteral("Stop-out: ")) + account;
    }
    display.Read = NtfAllRead(rows);
    QStringList lines;
    for (const NtfTimed& t : timed) {
        // Each row gets one line from the best text available: the closed position from the body,
        // else the ticket from the title, else the whole title in the broker's words.
        if (const QString closed = NtfCapture(NtfClosed(), t.Row.Body); !closed.isEmpty())
            lines.append(closed + QStringLiteral(" force-closed"));
        else if (const QString ticket = NtfCapture(NtfTicket(), t.Row.Title); !ticket.isEmpty())
            lines.append(ticket + QStringLiteral(" force-closed"));
        else
            lines.append(NtfWording::Broker(t.Row.Title));
    }
    const auto [first, last] = NtfSpan(rows);
    return {NtfGrouping::KindStopOut, display, NtfRowsOf(rows), int(rows.size()), NtfIso(first), NtfIso(last), lines};
}

// Summarises the down alerts of one outage. A single alert keeps its own body; several become the
// first and last clock time and the number of alerts.
NtfEvent NtfPriceDownOf(const QList<NtfTimed>& rows) {
    const ManageNotification& newest = NtfNewest(rows);
    const auto [first, last] = NtfSpan(rows);
    ManageNotification display = newest;
    display.Title = QStringLiteral("Live prices unavailable");
    display.Body = rows.size() == 1 ? NtfWording::Broker(newest.Body)
                                    : QStringLiteral("First alert ") + NtfGrouping::Hm(first) + QStringLiteral(", last ") + NtfGrouping::Hm(last) +
                                          QStringLiteral(" \u00B7 ") + QString::number(rows.size()) + QStringLiteral(" alerts");
    display.Read = NtfAllRead(rows);
    QStringList lines;
    for (const NtfTimed& t : NtfByTime(rows))
        lines.append(NtfClock(t) + QStringLiteral("  alert sent"));
    return {NtfGrouping::KindPriceDown, display, NtfRowsOf(rows), int(rows.size()), NtfIso(first), NtfIso(last), lines};
}

}  // namespace

// Looks at the source rows, so one unread row makes the whole event unread. An event without rows
// is not unread.
bool NtfEvent::Unread() const {
    return std::any_of(Rows.cbegin(), Rows.cend(), [](const ManageNotification& r) { return !r.Read; });
}

QDateTime NtfGrouping::At(const ManageNotification& n) { return NtfTime(n).At; }

// Tries the stop-out title, then the body, and uses EntityId only when the row is about an
// Account. An empty result means the row cannot be grouped by account, and Build then emits it as
// a single event.
QString NtfGrouping::AccountOf(const ManageNotification& n) {
    if (QString a = NtfCapture(NtfAccountOfStopOutTitle(), n.Title); !a.isEmpty())
        return a;
    if (QString a = NtfCapture(NtfAccountOfBody(), n.Body); !a.isEmpty())
        return a;
    return n.EntityType == u"Account" ? n.EntityId : QString();
}

QString NtfGrouping::LevelOf(const ManageNotification& n) { return NtfCapture(NtfLevel(), n.Body); }

// Text that does not parse as a time is returned unchanged.
QString NtfGrouping::Hm(const QString& text) {
    const QDateTime at = DayLabels::ParseUtc(text);
    return at.isValid() ? Hm(at) : text;
}

QString NtfGrouping::Hm(const QDateTime& at) { return at.toUTC().toString(QStringLiteral("HH:mm")) + QStringLiteral(" UTC"); }

// Only Display is reworded; Rows keeps the notification as received. FirstAt and LastAt are the
// raw CreatedAt text, without the NtfIso format used by folded events.
NtfEvent NtfGrouping::One(const ManageNotification& n) {
    ManageNotification display = n;
    display.Title = NtfWording::Broker(n.Title);
    display.Body = NtfWording::Broker(n.Body);
    return {KindSingle, display, {n}, 1, n.CreatedAt, n.CreatedAt, {}};
}

// The temporary list lives until the end of the full expression, so the row is copied out before
// the list it belongs to is destroyed.
ManageNotification NtfGrouping::Newest(const QList<ManageNotification>& rows) {
    return rows.isEmpty() ? ManageNotification() : NtfNewest(NtfTimes(rows));
}

NtfEvent NtfGrouping::MarginCall(const QList<ManageNotification>& rows) { return rows.isEmpty() ? NtfEvent() : NtfMarginCallOf(NtfTimes(rows)); }
NtfEvent NtfGrouping::StopOut(const QList<ManageNotification>& rows) { return rows.isEmpty() ? NtfEvent() : NtfStopOutOf(NtfTimes(rows)); }
NtfEvent NtfGrouping::PriceDown(const QList<ManageNotification>& rows) { return rows.isEmpty() ? NtfEvent() : NtfPriceDownOf(NtfTimes(rows)); }

QList<NtfEvent> NtfGrouping::Build(const QList<ManageNotification>& rows) {
    // Each time is read once. Oldest first; of equal times the later input row first.
    QList<NtfTimed> walk;
    // Walking the input backwards sets up the order of ties, which the stable sort then preserves.
    walk.reserve(rows.size());
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        walk.append(NtfTime(rows[i]));
    std::stable_sort(walk.begin(), walk.end(), [](const NtfTimed& a, const NtfTimed& b) { return a.At < b.At; });

    struct Emitted {
        NtfEvent Event;
        QDateTime SortAt;
        int Seq = 0;
    };
    QList<Emitted> emitted;
    emitted.reserve(walk.size());
    // Seq is the number of events pushed before this one. It is unique and later decides between
    // events with equal times.
    const auto push = [&emitted](NtfEvent e, const QDateTime& at) { emitted.append({std::move(e), at, int(emitted.size())}); };
    const auto latest = [](const QList<NtfTimed>& group) { return NtfSpan(group).second; };

    // An account is in calls exactly when it is in callOrder, and the same holds for bursts and
    // burstOrder. The hashes have no fixed order, so the lists make the final flush repeatable;
    // change both together.
    QHash<QString, QList<NtfTimed>> calls;   // by account
    QStringList callOrder;                   // accounts in opening order
    QHash<QString, QList<NtfTimed>> bursts;  // by type|account
    QStringList burstOrder;
    std::optional<QList<NtfTimed>> down;
    // Ends the open run of an account and does nothing if there is none, so callers need not check
    // first.
    const auto closeCall = [&](const QString& account) {
        const auto it = calls.find(account);
        if (it == calls.end())
            return;
        // The rows are moved out before erase, which destroys the entry that the iterator points
        // to.
        const QList<NtfTimed> run = std::move(*it);
        calls.erase(it);
        callOrder.removeOne(account);
        push(NtfMarginCallOf(run), latest(run));
    };

    for (const NtfTimed& t : std::as_const(walk)) {
        const ManageNotification& n = t.Row;
        // A run has no time limit: it stays open until the account is cleared, is stopped out or
        // the list ends.
        if (n.Type == u"MARGIN_CALL") {
            const QString account = AccountOf(n);
            if (account.isEmpty()) {
                push(One(n), t.At);
                continue;
            }
            auto it = calls.find(account);
            if (it == calls.end()) {
                calls.insert(account, {t});
                callOrder.append(account);
            } else {
                it->append(t);
            }
        } else if (n.Type == u"MARGIN_CALL_CLEARED") {
            const QString account = AccountOf(n);
            // Without an account, or without an open run to close, the cleared row becomes an
            // event of its own.
            const auto it = account.isEmpty() ? calls.end() : calls.find(account);
            if (it == calls.end()) {
                push(One(n), t.At);
                continue;
            }
            // The row has to join the run before closeCall, which builds the event and removes the
            // run.
            it->append(t);
            closeCall(account);
        } else if (n.Type == u"STOP_OUT" || n.Type == u"COVERAGE_STOP_OUT") {
            const QString account = AccountOf(n);
            if (account.isEmpty()) {
                push(One(n), t.At);
                continue;
            }
            // A stop-out ends the margin-call run of the account, so a later margin call starts a
            // new event.
            closeCall(account);
            const QString key = n.Type + u'|' + account;
            auto it = bursts.find(key);
            // The gap is measured from the latest row of the burst, not from its start: stop-outs
            // at 10:00, 10:25 and 10:50 stay together, and one at 11:21 starts a new burst. A gap
            // of exactly 30 minutes still joins.
            if (it != bursts.end() && latest(*it).msecsTo(t.At) > StopOutBurstMs) {
                const QList<NtfTimed> burst = std::move(*it);
                bursts.erase(it);
                burstOrder.removeOne(key);
                push(NtfStopOutOf(burst), latest(burst));
                // Leads into the next branch, which opens a new burst with this row under the same
                // key.
                it = bursts.end();
            }
            if (it == bursts.end()) {
                bursts.insert(key, {t});
                burstOrder.append(key);
            } else {
                it->append(t);
            }
        } else if (n.Type == u"PRICE_SOURCE_DOWN") {
            // Outages are not split by account: one group at a time collects the down alerts until
            // a back alert arrives.
            if (!down)
                down.emplace();
            down->append(t);
        } else if (n.Type == u"PRICE_SOURCE_BACK") {
            if (down) {
                push(NtfPriceDownOf(*down), latest(*down));
                down.reset();
            }
            // The back alert is also an event of its own. Pushed after the outage, it has the
            // higher Seq and is listed above it even at the same time.
            push(One(n), t.At);
        } else {
            push(One(n), t.At);
        }
    }
    // closeCall removes accounts from callOrder, so the loop runs over a copy that does not change
    // under it.
    const QStringList openCalls = callOrder;
    for (const QString& account : openCalls)
        closeCall(account);
    for (const QString& key : std::as_const(burstOrder)) {
        const QList<NtfTimed>& burst = bursts[key];
        push(NtfStopOutOf(burst), latest(burst));
    }
    // An outage with no back alert by the end of the list is still shown.
    if (down)
        push(NtfPriceDownOf(*down), latest(*down));

    // Newest first, and of equal times the later pushed first. This undoes the backward walk:
    // single rows A, B of equal time are pushed as B, A and come out as A, B. With unique Seq
    // values no two entries tie, so an unstable sort is enough.
    std::sort(emitted.begin(), emitted.end(), [](const Emitted& a, const Emitted& b) {
        return a.SortAt != b.SortAt ? a.SortAt > b.SortAt : a.Seq > b.Seq;
    });
    QList<NtfEvent> out;
    out.reserve(emitted.size());
    for (Emitted& e : emitted)
        out.append(std::move(e.Event));
    return out;
}

// Counts events, not rows: five unread margin calls in one run add 1.
int NtfGrouping::UnreadEvents(const QList<ManageNotification>& rows) {
    int n = 0;
    for (const NtfEvent& e : Build(rows))
        n += e.Unread() ? 1 : 0;
    return n;
}

// Replaces the raw part of the total with its grouped count: total 12, raw 10 and grouped 3 give
// 12 - 10 + 3 = 5. Without a grouped count, or when raw is negative or above total, the total is
// returned as it is.
int NtfGrouping::UnreadShown(int total, std::optional<int> grouped, int raw) {
    if (grouped && raw >= 0 && total >= raw)
        return total - raw + *grouped;
    return total;
}

// Replaces each term wherever it occurs, ignoring case, also inside longer words. The pairs are
// applied in order to the same text, so a later pair sees the results of earlier ones.
QString NtfWording::Broker(const QString& text) {
    if (text.isEmpty())
        return text;
    static const QList<std::pair<QString, QString>> map{
        {"coverage leg", "hedge"}, {"price engine", "live prices"}, {"Smart Dealer Manager", "Dealing"}};
    QString out = text;
    for (const auto& [from, to] : map) {
        qsizetype at = 0;
        while ((at = out.indexOf(from, at, Qt::CaseInsensitive)) >= 0) {
            QString word = to;
            // Keeps a capital at the start: "Coverage leg" becomes "Hedge" and "coverage leg"
            // becomes "hedge". Reading word[0] relies on no replacement in the table being empty.
            if (out[at].isUpper() && word[0].isLower())
                word[0] = word[0].toUpper();
            out.replace(at, from.size(), word);
            // Continues after the inserted word, so a replacement is not searched again for the
            // same term and the loop ends.
            at += word.size();
        }
    }
    return out;
}

}  // namespace ondel::backoffice
