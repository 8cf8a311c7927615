/*
 * Prepares journal lines for keeping by age, repetition and count, and derives a file name from
 * the account key.
 */
#include "shared/trading/journal/JournalKeep.h"

#include "shared/core/TimeText.h"

#include <algorithm>

namespace ondel::trading {

// Characters outside letters, digits and "-._" become underscores, so "host|A1" gives
// "journal-host_A1.json".
QString JournalKeep::FileName(const QString& accountKey) {
    QString key = accountKey;
    for (QChar& c : key) {
        if (!c.isLetter() && !c.isDigit() && c != u'-' && c != u'.' && c != u'_')
            c = u'_';
    }
    return QStringLiteral("journal-") + key + QStringLiteral(".json");
}

QList<JournalKeep::Line> JournalKeep::Trim(const QList<Line>& lines, const QDateTime& now) {
    const QDateTime oldest = now.addDays(-MaxAgeDays);
    QSet<QString> seen;
    QList<Line> kept;
    for (const Line& l : lines) {
        const auto at = TimeText::ParseUtc(l.Time);
        // A line whose time cannot be read has no age to judge and is kept.
        if (at && *at < oldest)
            continue;
        const QString key = l.Time + u'|' + l.Message;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(l);
    }
    // Sorting compares the time texts, not parsed instants. It must precede the cut, which drops
    // the tail and so the oldest lines.
    std::stable_sort(kept.begin(), kept.end(), [](const Line& a, const Line& b) { return a.Time > b.Time; });
    if (kept.size() > MaxLines)
        kept.resize(MaxLines);
    return kept;
}

}  // namespace ondel::trading
