/*
 * Reads the bridge's status answer from JSON and words it for a badge and a detail panel.
 * BridgeStatus::FromJson takes the top-level members and passes the same answer on to
 * BridgeConsole::FromJson for the nested part, which may be absent. The text functions then work
 * on the finished structs, with the current time handed in by the caller. Codes are turned into a
 * label and a tone through fixed tables or comparisons, with a fallback for codes they do not
 * know.
 */
#include "shared/backoffice/hedging/BridgeStatus.h"

#include "shared/backoffice/records/BoFields.h"

#include <QLocale>
#include <QTimeZone>

namespace ondel::backoffice {

using io::JsonElement;

int BridgeConsole::Int(const JsonElement& e, QStringView key) { return bo::WholeInt32(e.Get(key)).value_or(0); }

// None means that no detailed status came with the answer. An object with missing members still
// yields a console with zeros and empty texts, so the two cases stay distinguishable.
std::optional<BridgeConsole> BridgeConsole::FromJson(const JsonElement& answer) {
    const JsonElement console = answer.Get(u"console");
    if (!console.IsObject())
        return std::nullopt;
    BridgeConsole c;
    c.Health = bo::Str(console.Get(u"health"));
    const JsonElement held = console.Get(u"held");
    c.HeldTotal = Int(held, u"total");
    // Every reason is kept in the order of the members, including unknown codes and zero counts;
    // Held filters them later. HeldTotal is read on its own and is not the sum of these counts.
    for (const auto& [reason, count] : held.Get(u"byReason").Members())
        c.HeldByReason.append({reason, bo::WholeInt32(count).value_or(0)});
    // The values below are matched by position with BridgeLane's fields, so a reordered field
    // there must be reordered here too. Delivered is filled from "completedSinceStart".
    const JsonElement lanes = console.Get(u"lanes");
    if (lanes.IsArray())
        for (const JsonElement& l : lanes.Items())
            if (l.IsObject())   // anything else in the list is no lane
                c.Lanes.append({bo::Str(l.Get(u"id")), bo::Str(l.Get(u"name")), bo::Str(l.Get(u"state")), Int(l, u"inFlight"),
                                Int(l, u"completedSinceStart"), Int(l, u"logonRejects"), Int(l, u"maintenanceRefusals")});
    return c;
}

std::optional<QDateTime> BridgeStatus::Ts(const JsonElement& e, QStringView key) {
    const JsonElement v = e.Get(key);
    if (!v.IsString())
        return std::nullopt;
    QDateTime at = QDateTime::fromString(v.String().trimmed(), Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    // A text without zone is parsed as local time. Setting the zone keeps the clock reading, so
    // 10:00 stays 10:00 and becomes UTC; converting at once would shift it by the machine's
    // offset. A text with its own offset skips this and is only converted.
    if (at.timeSpec() == Qt::LocalTime)
        at.setTimeZone(QTimeZone::utc());
    return at.toUTC();
}

BridgeStatus BridgeStatus::FromJson(const JsonElement& answer) {
    BridgeStatus s;
    s.Badge = bo::Str(answer.Get(u"badge"));
    s.Text = bo::Str(answer.Get(u"text"));
    s.Since = Ts(answer, u"since");
    s.LastReportAt = Ts(answer, u"lastReportAt");
    s.Console = BridgeConsole::FromJson(answer);
    return s;
}

// Two names stand for the same event, and case is ignored for both. BridgeStatusSource reads the
// status again only when this returns true.
bool BridgeBadgeText::IsBridgeEvent(const QString& type) {
    return type.compare(EventType, Qt::CaseInsensitive) == 0 || type.compare(u"BridgeStatusChanged", Qt::CaseInsensitive) == 0;
}

// Only the two known badges pass through as sent. Any other value, an empty one included, reads as
// not connected, so an unknown state never looks like a working link.
QString BridgeBadgeText::Tag(const BridgeStatus& s) {
    if (s.Badge == u"CONNECTED" || s.Badge == u"DEGRADED")
        return s.Badge;
    return QStringLiteral("NOT CONNECTED");
}

QString BridgeBadgeText::Kind(const BridgeStatus& s) {
    if (s.Badge == u"CONNECTED")
        return QStringLiteral("ok");
    if (s.Badge == u"DEGRADED")
        return QStringLiteral("wait");
    // A bridge that has reported before and is now gone is "bad"; one without any report gets the
    // milder "b".
    return s.LastReportAt ? QStringLiteral("bad") : QStringLiteral("b");
}

QString BridgeBadgeText::Detail(const BridgeStatus& s, const QDateTime& now) {
    QStringList parts;
    const QString text = s.Text.trimmed();
    // Text that only repeats the badge is dropped. With badge "LINK_DOWN" the text "Link down"
    // adds nothing, though the tag reads "NOT CONNECTED", so both forms are compared. The badge is
    // copied first because replace changes the string in place.
    if (!text.isEmpty() && text.compare(Tag(s), Qt::CaseInsensitive) != 0 &&
        text.compare(QString(s.Badge).replace(u'_', u' '), Qt::CaseInsensitive) != 0)
        parts << text;
    // The start time is shown for CONNECTED only; a degraded bridge shows its last report even if
    // Since is set. A connected bridge with neither time adds nothing.
    if (s.Badge == u"CONNECTED" && s.Since)
        parts << QStringLiteral("since ") + Clock(*s.Since, now);
    else if (s.LastReportAt)
        parts << QStringLiteral("last report ") + Ago(*s.LastReportAt, now);
    else if (s.Badge != u"CONNECTED")
        parts << QStringLiteral("no bridge has reported");
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString BridgeBadgeText::Clock(const QDateTime& at, const QDateTime& now) {
    const QDateTime t = at.toUTC();
    // Both dates are taken in UTC, so the day changes at midnight UTC: 23:50 seen at 00:10 already
    // shows its date.
    const bool sameDay = t.date() == now.toUTC().date();
    return QLocale::c().toString(t, sameDay ? QStringLiteral("HH:mm") : QStringLiteral("d MMM HH:mm")) + QStringLiteral(" UTC");
}

QString BridgeBadgeText::Ago(const QDateTime& at, const QDateTime& now) {
    // A time ahead of now, as clocks that differ can give, counts as zero and reads "0 s ago". The
    // divisions below cut off: 119 seconds read "1 min ago". From 24 hours on, the clock time is
    // shown instead.
    const qint64 ms = std::max<qint64>(0, at.msecsTo(now));
    const qint64 s = ms / 1000;
    if (s < 60)
        return QString::number(s) + QStringLiteral(" s ago");
    if (s < 3600)
        return QString::number(s / 60) + QStringLiteral(" min ago");
    if (s < 86400)
        return QString::number(s / 3600) + QStringLiteral(" h ago");
    return Clock(at, now);
}

const QList<std::pair<QString, QString>>& BridgeConsoleText::Reasons() {
    static const QList<std::pair<QString, QString>> reasons = {{QStringLiteral("market_closed"), QStringLiteral("Market closed")},
                                                               {QStringLiteral("lp_reconnecting"), QStringLiteral("LP reconnecting")},
                                                               {QStringLiteral("no_lp_up"), QStringLiteral("No LP connected")},
                                                               {QStringLiteral("db_error"), QStringLiteral("System error")},
                                                               {QStringLiteral("lane_stopped"), QStringLiteral("LP session stopped")}};
    return reasons;
}

const QList<std::pair<QString, std::pair<QString, QString>>>& BridgeConsoleText::States() {
    static const QList<std::pair<QString, std::pair<QString, QString>>> states = {
        {QStringLiteral("ready"), {QStringLiteral("Ready"), QStringLiteral("ok")}},
        {QStringLiteral("connecting"), {QStringLiteral("Connecting"), QStringLiteral("wait")}},
        {QStringLiteral("reconciling"), {QStringLiteral("Reconciling"), QStringLiteral("wait")}},
        {QStringLiteral("disconnected"), {QStringLiteral("Disconnected"), QStringLiteral("bad")}},
        {QStringLiteral("logging_out"), {QStringLiteral("Logging out"), QStringLiteral("wait")}},
        {QStringLiteral("maintenance"), {QStringLiteral("Maintenance"), QStringLiteral("wait")}},
        {QStringLiteral("market_closed"), {QStringLiteral("Market closed"), QStringLiteral("b")}},
        {QStringLiteral("halted"), {QStringLiteral("Halted"), QStringLiteral("bad")}},
        {QStringLiteral("auth_halted"), {QStringLiteral("Login refused"), QStringLiteral("bad")}},
        {QStringLiteral("stopped"), {QStringLiteral("Stopped"), QStringLiteral("bad")}}};
    return states;
}

// Codes must match exactly, in lower case; a missing health arrives as an empty text and reads
// "Unknown".
std::pair<QString, QString> BridgeConsoleText::Health(const QString& health) {
    if (health == u"ok")
        return {QStringLiteral("Healthy"), QStringLiteral("ok")};
    if (health == u"degraded")
        return {QStringLiteral("Degraded"), QStringLiteral("wait")};
    if (health == u"down")
        return {QStringLiteral("Down"), QStringLiteral("bad")};
    return {QStringLiteral("Unknown"), QStringLiteral("b")};
}

QString BridgeConsoleText::Held(const BridgeConsole& c) {
    QStringList parts;
    for (const auto& [code, count] : c.HeldByReason) {
        if (count <= 0)
            continue;
        // An unlisted code stays readable: "price_stale" shows as "price stale". A match in
        // Reasons replaces this text.
        QString label = QString(code).replace(u'_', u' ');
        for (const auto& [known, text] : Reasons())
            if (known == code)
                label = text;
        parts << label + u' ' + QString::number(count);
    }
    // The result rests on the counts by reason alone, so it reads "none" when they are all zero,
    // whatever HeldTotal says.
    return parts.isEmpty() ? None : parts.join(QStringLiteral(" \u00B7 "));
}

// Unlike Held, an unknown code is not shown itself; an unlisted or empty state reads "unknown".
std::pair<QString, QString> BridgeConsoleText::LaneState(const QString& state) {
    for (const auto& [code, labelTone] : States())
        if (code == state)
            return labelTone;
    return {QStringLiteral("unknown"), QStringLiteral("b")};
}

// The name sent with the lane wins, then the caller's table by id, then the id itself. An empty
// name in the table counts as no name.
QString BridgeConsoleText::LaneName(const BridgeLane& lane, const QHash<QString, QString>& names) {
    if (!lane.Name.isEmpty())
        return lane.Name;
    if (const QString n = names.value(lane.Id); !n.isEmpty())
        return n;
    return lane.Id;
}

}  // namespace ondel::backoffice
