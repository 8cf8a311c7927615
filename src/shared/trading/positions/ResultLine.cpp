/*
 * Words the outcome of an action on many items as one line of counts, with an optional detail text
 * of grouped reasons below it. Pack joins the two with a newline and Unpack splits them at the
 * first newline, so the line itself must not contain one. IsLine recognises the shape that the
 * count builders produce, and Shorten with IsShortened deals with text too long for a narrow bar.
 * The functions hold no state between calls.
 */
#include "shared/trading/positions/ResultLine.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace ondel::trading {

namespace {

// Matches a label of 2 to 40 characters without a colon, then counts with lower-case words, as in
// "Close all: 3 closed · 1 failed". The match may end at a newline, so packed text with a detail
// part passes too. A new count word must stay within a-z or IsLine will miss it.
const QRegularExpression& Shape() {
    static const QRegularExpression rx(QStringLiteral("^[^:\\n]{2,40}: \\d+ [a-z]+( \u00B7 \\d+ [a-z]+)*(\\n|$)"));
    return rx;
}

// Dropping final dots and spaces lets "No money." and "No money" fall into one group.
QString CleanReason(const QString& reason) {
    QString r = reason.trimmed();
    while (!r.isEmpty() && (r.back() == u'.' || r.back().isSpace()))
        r.chop(1);
    return r;
}

struct ReasonGroup {
    QString Shown;
    int Order = 0;
    QStringList Labels;
    int Count = 0;
};

// Groups in order of count (highest first), then of first appearance.
QList<ReasonGroup> Group(const QList<std::pair<QString, QString>>& items) {
    QList<ReasonGroup> groups;
    QHash<QString, int> index;
    for (const auto& [reason, label] : items) {
        const QString shown = CleanReason(reason);
        if (shown.isEmpty())
            continue;
        // The key ignores case, while the group shows the spelling that came first.
        const QString key = shown.toLower();
        auto it = index.constFind(key);
        if (it == index.constEnd()) {
            it = index.insert(key, static_cast<int>(groups.size()));
            groups.append({shown, static_cast<int>(groups.size()), {}, 0});
        }
        // The reference is taken after the append above, which may move the list's storage.
        ReasonGroup& g = groups[it.value()];
        ++g.Count;
        g.Labels.append(label);
    }
    // Sorting has to wait until the loop is done, because the index map holds list positions. The
    // stable sort keeps groups of equal count in order of first appearance.
    std::stable_sort(groups.begin(), groups.end(), [](const ReasonGroup& a, const ReasonGroup& b) { return a.Count > b.Count; });
    return groups;
}

QString CountOf(const ReasonGroup& g) {
    return QString::number(g.Count) + QStringLiteral(" \u00D7 ") + g.Shown;
}

}  // namespace

// The first count is shown even at zero, the second only above zero: 0 set and 2 skipped give "SL:
// 0 set · 2 skipped" for the label "SL".
QString ResultLine::Counts(const QString& label, int first, const QString& firstWord, int second, const QString& secondWord) {
    QString s = label + QStringLiteral(": ") + QString::number(first) + u' ' + firstWord;
    if (second > 0)
        s += Dot + QString::number(second) + u' ' + secondWord;
    return s;
}

QString ResultLine::Set(const QString& label, int set, int skipped) {
    return Counts(label, set, QStringLiteral("set"), skipped, QStringLiteral("skipped"));
}

QString ResultLine::Closed(const QString& label, int closed, int failed) {
    return Counts(label, closed, QStringLiteral("closed"), failed, QStringLiteral("failed"));
}

QString ResultLine::Done(const QString& label, int done, int failed) {
    return Counts(label, done, QStringLiteral("done"), failed, QStringLiteral("failed"));
}

QString ResultLine::Done(const QString& label, int done, int failed, int skipped) {
    QString s = label + QStringLiteral(": ") + QString::number(done) + QStringLiteral(" done");
    if (failed > 0)
        s += Dot + QString::number(failed) + QStringLiteral(" failed");
    if (skipped > 0)
        s += Dot + QString::number(skipped) + QStringLiteral(" skipped");
    return s;
}

QStringList ResultLine::GroupReasons(const QStringList& reasons) {
    QList<std::pair<QString, QString>> items;
    items.reserve(reasons.size());
    for (const QString& r : reasons)
        items.append({r, QString()});
    QStringList out;
    for (const ReasonGroup& g : Group(items))
        out.append(CountOf(g));
    return out;
}

QString ResultLine::Why(const QStringList& reasons) {
    return GroupReasons(reasons).join(u'\n');
}

QString ResultLine::WhyWithLabels(const QList<std::pair<QString, QString>>& items, int maxLabels) {
    QStringList lines;
    for (const ReasonGroup& g : Group(items)) {
        QString line = CountOf(g);
        QStringList labels;
        // Items without a label still add to the group's count but are not listed.
        for (const QString& l : g.Labels) {
            if (!l.isEmpty())
                labels.append(l);
        }
        if (!labels.isEmpty()) {
            const int shown = std::max(0, std::min(maxLabels, static_cast<int>(labels.size())));
            line += QStringLiteral(" (") + labels.mid(0, shown).join(QStringLiteral(", "));
            // With three labels A, B, C and a limit of 2, the line ends in "(A, B, +1 more)".
            if (labels.size() > shown)
                line += QStringLiteral(", +") + QString::number(labels.size() - shown) + QStringLiteral(" more");
            line += u')';
        }
        lines.append(line);
    }
    return lines.join(u'\n');
}

QString ResultLine::Cap(const QString& text) {
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}

QString ResultLine::Pack(const QString& line, const QString& detail) {
    return detail.isEmpty() ? line : line + u'\n' + detail;
}

std::pair<QString, QString> ResultLine::Unpack(const QString& text) {
    const qsizetype nl = text.indexOf(u'\n');
    if (nl < 0)
        return {text.trimmed(), QString()};
    return {text.left(nl).trimmed(), text.mid(nl + 1).trimmed()};
}

bool ResultLine::IsLine(const std::optional<QString>& text) {
    return text && Shape().match(*text).hasMatch();
}

QString ResultLine::Shorten(const QString& text, int max) {
    max = std::max(1, max);
    QString t = text;
    t.remove(u'\r');
    const qsizetype nl = t.indexOf(u'\n');
    if (nl >= 0)
        t.truncate(nl);
    t = t.trimmed();
    if (t.size() <= max)
        return t;
    // Cuts at the last space that leaves room for the ellipsis. With max 12, "Close all: 3 closed"
    // is cut at index 10, loses its colon and becomes "Close all…". A space in the first half
    // would waste too much room, so the text is then cut mid-word at max - 1.
    qsizetype cut = t.lastIndexOf(u' ', max - 1);
    if (cut < 0 || cut < max / 2)
        cut = max - 1;
    QString head = t.left(cut);
    static const QString trailing = QStringLiteral(" ,;:\u00B7");
    while (!head.isEmpty() && trailing.contains(head.back()))
        head.chop(1);
    return head + QChar(0x2026);
}

bool ResultLine::IsShortened(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return false;
    // Any newline counts, however short the first line, because Shorten drops what follows it.
    return text->contains(u'\n') || text->trimmed().size() > MaxBarChars;
}

}  // namespace ondel::trading
