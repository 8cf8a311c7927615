#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace ondel::trading {

// Which trading-journal lines are kept between runs, and the journal's file name.
class JournalKeep {
public:
    struct Line {
        QString Time;
        QString Message;
        bool operator==(const Line&) const = default;
    };

    static constexpr int MaxLines = 500;
    static constexpr int MaxAgeDays = 30;

    static QString FileName(const QString& accountKey);
    // Newest first: recent, distinct, at most 500.
    static QList<Line> Trim(const QList<Line>& lines, const QDateTime& now);
};

// Forgets the notes kept per position some days after the position is gone.
class TradeNotePrune {
public:
    static qint64 DayOf(const QDateTime& instant);
    // Changes the maps in place; true when anything was removed or set.
    static bool Apply(QHash<QString, QString>& notesA, QHash<QString, QString>& notesB, QHash<QString, qint64>& lastSeen,
                      const QSet<QString>& openIds, qint64 today, int keepDays);
};

}  // namespace ondel::trading
