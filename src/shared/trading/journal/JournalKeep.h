#pragma once

#include <QDateTime>
#include <QList>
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

}  // namespace ondel::trading
