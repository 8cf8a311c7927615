/*
 * Ages out notes held in two maps under a shared id, using the day each id was last seen open.
 * Every pass refreshes the day of open ids, removes closed ones that are too old, then clears days
 * that no longer belong to a note.
 */
#include "shared/trading/journal/TradeNotePrune.h"

#include <QStringList>

namespace ondel::trading {

// Counts whole UTC days since the epoch: second 86399 is day 0, second 86400 is day 1.
qint64 TradeNotePrune::DayOf(const QDateTime& instant) {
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
            // With keepDays 30 and last seen on day 100, the notes stay through day 130 and go on
            // day 131.
            if (today - seen.value() > keepDays) {
                notesA.remove(id);
                notesB.remove(id);
                lastSeen.remove(id);
                changed = true;
            }
        } else if (seen == lastSeen.constEnd() || seen.value() != today) {
            // A closed id without a recorded day also starts at today, so its notes get the full
            // keeping time.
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
