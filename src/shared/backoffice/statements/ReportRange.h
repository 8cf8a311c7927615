#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace ondel::backoffice {

// The list CSV writer of back-office exports. It guards nothing itself: callers pass cells already through the
// formula guard where they hold server or typed text.
class ReportRange {
public:
    // Header and rows, cells joined with ","; a cell holding a comma, a quote, CR or LF is quoted (quotes
    // doubled); every line ends with "\n".
    static QString Csv(const QStringList& header, const QList<QStringList>& rows);
};

// The window of a history range key ("TODAY", "3D", "7D", "30D", "90D", "1Y", "CUSTOM"; others read "90D").
class HistoryRange {
public:
    struct Window {
        bool Ok = false;
        QDateTime From;
        QDateTime To;
        bool operator==(const Window&) const = default;
    };
    static Window Resolve(const QString& key, const QDateTime& nowUtc, const QString& customFrom, const QString& customTo);
};

}  // namespace ondel::backoffice
