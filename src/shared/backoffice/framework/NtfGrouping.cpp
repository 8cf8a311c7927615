#include "shared/backoffice/framework/NtfGrouping.h"

#include "shared/backoffice/framework/DashboardTexts.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace ondel::backoffice {

namespace {

QString NtfCapture(const QRegularExpression& re, const QString& text) {
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

const QRegularExpression& NtfLevel() {
    static const QRegularExpression re(QStringLiteral("margin level is (-?\\d+(?:\\.\\d+)?)%"), QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression& NtfAccountOfBody() {
    static const QRegularExpression re(QStringLiteral("Account (\\w+)(?:'s| hit)"));
    return re;
}
const QRegularExpression& NtfAccountOfStopOutTitle() {
    static const QRegularExpression re(QStringLiteral("Stop-out: (\\w+) #"));
    return re;
}
const QRegularExpression& NtfTicket() {
    static const QRegularExpression re(QStringLiteral("(#\\d+)"));
    return re;
}
const QRegularExpression& NtfClosed() {
    static const QRegularExpression re(QStringLiteral(": (\\S+ \\S+ \\S+ #\\d+) was force-closed"));
    return re;
}

// A row with its time read once.
struct NtfTimed {
    ManageNotification Row;
    QDateTime At;
};

QList<NtfTimed> NtfByTime(const QList<ManageNotification>& rows) {
    QList<NtfTimed> out;
    out.reserve(rows.size());
    for (const ManageNotification& r : rows)
        out.append({r, NtfGrouping::At(r)});
    std::stable_sort(out.begin(), out.end(), [](const NtfTimed& a, const NtfTimed& b) { return a.At < b.At; });
    return out;
}

QString NtfIso(const QDateTime& at) {
    // ISO 8601 with seven fractional digits and the offset (times here are UTC).
    return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("0000+00:00");
}

bool NtfAllRead(const QList<ManageNotification>& rows) {
    return std::all_of(rows.cbegin(), rows.cend(), [](const ManageNotification& r) { return r.Read; });
}

std::pair<QDateTime, QDateTime> NtfSpan(const QList<ManageNotification>& rows) {
    QDateTime first, last;
    for (const ManageNotification& r : rows) {
        const QDateTime at = NtfGrouping::At(r);
        if (!first.isValid() || at < first)
            first = at;
        if (!last.isValid() || at > last)
            last = at;
    }
    return {first, last};
}

}  // namespace

bool NtfEvent::Unread() const {
    return std::any_of(Rows.cbegin(), Rows.cend(), [](const ManageNotification& r) { return !r.Read; });
}

QDateTime NtfGrouping::At(const ManageNotification& n) {
    const QDateTime at = DayLabels::ParseUtc(n.CreatedAt);
    return at.isValid() ? at : QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QString NtfGrouping::AccountOf(const ManageNotification& n) {
    if (QString a = NtfCapture(NtfAccountOfStopOutTitle(), n.Title); !a.isEmpty())
        return a;
    if (QString a = NtfCapture(NtfAccountOfBody(), n.Body); !a.isEmpty())
        return a;
    return n.EntityType == u"Account" ? n.EntityId : QString();
}

QString NtfGrouping::LevelOf(const ManageNotification& n) { return NtfCapture(NtfLevel(), n.Body); }

QString NtfGrouping::Hm(const QString& text) {
    const QDateTime at = DayLabels::ParseUtc(text);
    return at.isValid() ? Hm(at) : text;
}

QString NtfGrouping::Hm(const QDateTime& at) { return at.toUTC().toString(QStringLiteral("HH:mm")) + QStringLiteral(" UTC"); }

NtfEvent NtfGrouping::One(const ManageNotification& n) {
    ManageNotification display = n;
    display.Title = NtfWording::Broker(n.Title);
    display.Body = NtfWording::Broker(n.Body);
    return {KindSingle, display, {n}, 1, n.CreatedAt, n.CreatedAt, {}};
}

ManageNotification NtfGrouping::Newest(const QList<ManageNotification>& rows) {
    const ManageNotification* best = nullptr;
    QDateTime bestAt;
    for (const ManageNotification& r : rows) {
        const QDateTime at = At(r);
        if (!best || at > bestAt || (at == bestAt && r.Id < best->Id)) {
            best = &r;
            bestAt = at;
        }
    }
    return best ? *best : ManageNotification();
}

NtfEvent NtfGrouping::MarginCall(const QList<ManageNotification>& rows) {
    QList<ManageNotification> calls;
    std::optional<ManageNotification> cleared;
    for (const NtfTimed& t : NtfByTime(rows)) {
        if (t.Row.Type == u"MARGIN_CALL")
            calls.append(t.Row);
    }
    for (const ManageNotification& r : rows) {
        if (r.Type == u"MARGIN_CALL_CLEARED") {
            cleared = r;
            break;
        }
    }
    const ManageNotification newest = Newest(rows);
    const ManageNotification& firstCall = calls.isEmpty() ? rows.front() : calls.front();
    const ManageNotification& lastCall = calls.isEmpty() ? rows.front() : calls.back();
    const QString account = AccountOf(firstCall);
    const QString firstLevel = LevelOf(firstCall);
    const QString lastLevel = LevelOf(lastCall);
    QString body;
    if (calls.size() <= 1 && !cleared) {
        body = NtfWording::Broker(newest.Body);
    } else {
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
    display.Read = NtfAllRead(rows);
    display.EntityType = QStringLiteral("Account");
    display.EntityId = newest.EntityId;
    QStringList lines;
    for (const ManageNotification& c : calls)
        lines.append(Hm(c.CreatedAt) + QStringLiteral("  margin level ") + LevelOf(c) + u'%');
    if (cleared)
        lines.append(Hm(cleared->CreatedAt) + QStringLiteral("  margin call over"));
    const auto [first, last] = NtfSpan(rows);
    return {KindMarginCall, display, rows, int(calls.size()), NtfIso(first), NtfIso(last), lines};
}

NtfEvent NtfGrouping::StopOut(const QList<ManageNotification>& rows) {
    const QString account = AccountOf(rows.front());
    const bool hedge = rows.front().Type == u"COVERAGE_STOP_OUT";
    const ManageNotification newest = Newest(rows);
    const QList<NtfTimed> timed = NtfByTime(rows);
    QStringList tickets;
    for (const NtfTimed& t : timed) {
        const QString ticket = NtfCapture(NtfTicket(), t.Row.Title);
        if (!ticket.isEmpty() && !tickets.contains(ticket))
            tickets.append(ticket);
    }
    ManageNotification display = newest;
    if (rows.size() == 1) {
        display.Body = NtfWording::Broker(newest.Body);
        display.Title = NtfWording::Broker(newest.Title);
    } else {
        display.Body = (hedge ? QStringLiteral("Hedge account") : QStringLiteral("Account")) + u' ' + account + QStringLiteral(" was stopped out: ") +
                       QString::number(rows.size()) + QStringLiteral(" positions force-closed (") + tickets.mid(0, 6).join(QStringLiteral(", ")) +
                       (tickets.size() > 6 ? QStringLiteral(", \u2026") : QString()) + u')';
        display.Title = (hedge ? QStringLiteral("Hedge stop-out: ") : QStringLiteral("Stop-out: ")) + account;
    }
    display.Read = NtfAllRead(rows);
    QStringList lines;
    for (const NtfTimed& t : timed) {
        if (const QString closed = NtfCapture(NtfClosed(), t.Row.Body); !closed.isEmpty())
            lines.append(closed + QStringLiteral(" force-closed"));
        else if (const QString ticket = NtfCapture(NtfTicket(), t.Row.Title); !ticket.isEmpty())
            lines.append(ticket + QStringLiteral(" force-closed"));
        else
            lines.append(NtfWording::Broker(t.Row.Title));
    }
    const auto [first, last] = NtfSpan(rows);
    return {KindStopOut, display, rows, int(rows.size()), NtfIso(first), NtfIso(last), lines};
}

NtfEvent NtfGrouping::PriceDown(const QList<ManageNotification>& rows) {
    const ManageNotification newest = Newest(rows);
    const auto [first, last] = NtfSpan(rows);
    ManageNotification display = newest;
    display.Title = QStringLiteral("Live prices unavailable");
    display.Body = rows.size() == 1 ? NtfWording::Broker(newest.Body)
                                    : QStringLiteral("First alert ") + Hm(first) + QStringLiteral(", last ") + Hm(last) + QStringLiteral(" \u00B7 ") +
                                          QString::number(rows.size()) + QStringLiteral(" alerts");
    display.Read = NtfAllRead(rows);
    QStringList lines;
    for (const NtfTimed& t : NtfByTime(rows))
        lines.append(Hm(t.Row.CreatedAt) + QStringLiteral("  alert sent"));
    return {KindPriceDown, display, rows, int(rows.size()), NtfIso(first), NtfIso(last), lines};
}

QList<NtfEvent> NtfGrouping::Build(const QList<ManageNotification>& rows) {
    // Oldest first; of equal times the later input row first.
    QList<qsizetype> order(rows.size());
    QList<QDateTime> times(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        order[i] = rows.size() - 1 - i;
        times[i] = At(rows[i]);
    }
    std::stable_sort(order.begin(), order.end(), [&times](qsizetype a, qsizetype b) { return times[a] < times[b]; });

    struct Emitted {
        NtfEvent Event;
        QDateTime SortAt;
        int Seq = 0;
    };
    QList<Emitted> emitted;
    const auto push = [&emitted](NtfEvent e, const QDateTime& at) { emitted.append({std::move(e), at, int(emitted.size())}); };
    const auto latest = [](const QList<ManageNotification>& group) { return NtfSpan(group).second; };

    QList<std::pair<QString, QList<ManageNotification>>> calls;   // by account, in opening order
    QList<std::pair<QString, QList<ManageNotification>>> bursts;  // by type|account
    std::optional<QList<ManageNotification>> down;
    const auto findRun = [](auto& runs, const QString& key) {
        return std::find_if(runs.begin(), runs.end(), [&key](const auto& run) { return run.first == key; });
    };
    const auto closeCall = [&](const QString& account) {
        const auto it = findRun(calls, account);
        if (it == calls.end())
            return false;
        const QList<ManageNotification> run = it->second;
        calls.erase(it);
        push(MarginCall(run), latest(run));
        return true;
    };

    for (const qsizetype i : order) {
        const ManageNotification& n = rows[i];
        const QDateTime& at = times[i];
        if (n.Type == u"MARGIN_CALL") {
            const QString account = AccountOf(n);
            if (account.isEmpty()) {
                push(One(n), at);
                continue;
            }
            const auto it = findRun(calls, account);
            if (it == calls.end())
                calls.append({account, {n}});
            else
                it->second.append(n);
        } else if (n.Type == u"MARGIN_CALL_CLEARED") {
            const QString account = AccountOf(n);
            const auto it = account.isEmpty() ? calls.end() : findRun(calls, account);
            if (it == calls.end()) {
                push(One(n), at);
                continue;
            }
            it->second.append(n);
            closeCall(account);
        } else if (n.Type == u"STOP_OUT" || n.Type == u"COVERAGE_STOP_OUT") {
            const QString account = AccountOf(n);
            if (account.isEmpty()) {
                push(One(n), at);
                continue;
            }
            closeCall(account);
            const QString key = n.Type + u'|' + account;
            auto it = findRun(bursts, key);
            if (it != bursts.end() && latest(it->second).msecsTo(at) > StopOutBurstMs) {
                const QList<ManageNotification> burst = it->second;
                bursts.erase(it);
                push(StopOut(burst), latest(burst));
                it = bursts.end();
            }
            if (it == bursts.end())
                bursts.append({key, {n}});
            else
                it->second.append(n);
        } else if (n.Type == u"PRICE_SOURCE_DOWN") {
            if (!down)
                down.emplace();
            down->append(n);
        } else if (n.Type == u"PRICE_SOURCE_BACK") {
            if (down) {
                push(PriceDown(*down), latest(*down));
                down.reset();
            }
            push(One(n), at);
        } else {
            push(One(n), at);
        }
    }
    while (!calls.isEmpty())
        closeCall(calls.front().first);
    for (const auto& [key, burst] : bursts)
        push(StopOut(burst), latest(burst));
    if (down)
        push(PriceDown(*down), latest(*down));

    std::sort(emitted.begin(), emitted.end(), [](const Emitted& a, const Emitted& b) {
        return a.SortAt != b.SortAt ? a.SortAt > b.SortAt : a.Seq > b.Seq;
    });
    QList<NtfEvent> out;
    out.reserve(emitted.size());
    for (Emitted& e : emitted)
        out.append(std::move(e.Event));
    return out;
}

int NtfGrouping::UnreadEvents(const QList<ManageNotification>& rows) {
    int n = 0;
    for (const NtfEvent& e : Build(rows))
        n += e.Unread() ? 1 : 0;
    return n;
}

int NtfGrouping::UnreadShown(int total, std::optional<int> grouped, int raw) {
    if (grouped && raw >= 0 && total >= raw)
        return total - raw + *grouped;
    return total;
}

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
            if (out[at].isUpper() && word[0].isLower())
                word[0] = word[0].toUpper();
            out.replace(at, from.size(), word);
            at += word.size();
        }
    }
    return out;
}

}  // namespace ondel::backoffice
