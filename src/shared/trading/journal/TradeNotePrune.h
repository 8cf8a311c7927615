#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

namespace ondel::trading {

// Forgets the notes kept per position some days after the position is gone.
class TradeNotePrune {
public:
    static qint64 DayOf(const QDateTime& instant);
    // Changes the maps in place; true when anything was removed or set.
    static bool Apply(QHash<QString, QString>& notesA, QHash<QString, QString>& notesB, QHash<QString, qint64>& lastSeen,
                      const QSet<QString>& openIds, qint64 today, int keepDays);
};

}  // namespace ondel::trading
