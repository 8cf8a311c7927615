/*
 * Chooses which journal lines to keep and forgets notes of positions long gone, working only on
 * the data passed in. For the notes, lastSeen holds the day number on which each id was last seen
 * open, and this day count decides when a note expires.
 */
#include "shared/trading/JournalKeep.h"

#include "shared/trading/TimeText.h"

#include <algorithm>

namespace ondel::trading {

QString JournalKeep::FileName(const QString& accountKey) {
    QString key = accountKey;
    // Letters and digits of any script pass; all else, path separators included, becomes an
    // underscore, so "a/b 1" gives "a_b_1".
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
        // A line whose time cannot be read is kept, as its age is unknown.
        if (at && *at < oldest)
            continue;
        const QString key = l.Time + u'|' + l.Message;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(l);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Line& a, const Line& b) { return a.Time > b.Time; });
    // Cutting after the sort makes the oldest lines the ones that go.
    if (kept.size() > MaxLines)
        kept.resize(MaxLines);
    return kept;
}

qint64 TradeNotePrune::DayOf(const QDateTime& instant) {
    // Whole UTC days since the epoch: second 86399 is day 0, second 86400 is day 1.
    return instant.toSecsSinceEpoch() / 86400;
}

bool TradeNotePrune::Apply(QHash<QString, QString>& notesA, QHash<QString, QString>& notesB, QHash<QString, qint64>& lastSeen,
                           const QSet<QString>& openIds, qint64 today, int keepDays) {
    bool changed = false;
    QStringList ids = notesA.keys();
    for (const QString& id : notesB.keys()) {
        if (!notesA.contains(id))
            ids.append(id);
    }
    for (const QString& id : ids) {
        const auto seen = lastSeen.constFind(id);
        if (!openIds.contains(id) && seen != lastSeen.constEnd()) {
            // With keepDays 30 and a last sighting on day 100, the note stays through day 130 and
            // goes on day 131. An id without a sighting is first stamped with today below.
            if (today - seen.value() > keepDays) {
                notesA.remove(id);
                notesB.remove(id);
                lastSeen.remove(id);
                changed = true;
            }
        } else if (seen == lastSeen.constEnd() || seen.value() != today) {
            lastSeen.insert(id, today);
            changed = true;
        }
    }
    for (auto it = lastSeen.begin(); it != lastSeen.end();) {
        if (!notesA.contains(it.key()) && !notesB.contains(it.key())) {
            it = lastSeen.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    return changed;
}

}  // namespace ondel::trading
