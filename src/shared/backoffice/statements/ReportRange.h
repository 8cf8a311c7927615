#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::backoffice {

// The list CSV writer of back-office exports. It guards nothing itself: callers pass cells already through the
// formula guard where they hold server or typed text.
class ReportRange {
public:
    // Header and rows, cells joined with ","; a cell holding a comma, a quote, CR or LF is quoted (quotes
    // doubled); every line ends with "\n".
    static QString Csv(const QStringList& header, const QList<QStringList>& rows);
    // The first column with a date (at least 10 characters) among the first 20 rows; -1 for none.
    static int DateColumn(const QStringList& header, const QList<QStringList>& rows);
    // The rows dated from `from` (inclusive) to `toExclusive`; every row when the table has no date column or
    // no bound is given, and none whose date is missing or unreadable otherwise.
    static QList<QStringList> InRange(const QStringList& header, const QList<QStringList>& rows, const std::optional<QDateTime>& from,
                                      const std::optional<QDateTime>& toExclusive);
};

// The date-range presets of the history screens and the ranged statement.
class HistoryRange {
public:
    static inline const QString Today = QStringLiteral("TODAY");
    static inline const QString D3 = QStringLiteral("3D");
    static inline const QString D7 = QStringLiteral("7D");
    static inline const QString D30 = QStringLiteral("30D");
    static inline const QString D90 = QStringLiteral("90D");
    static inline const QString Y1 = QStringLiteral("1Y");
    static inline const QString Custom = QStringLiteral("CUSTOM");
    static inline const QString Default = D90;
    static const QStringList& Presets();

    // Both ends belong to the window.
    struct Window {
        bool Ok = false;
        QDateTime From;
        QDateTime To;
        bool operator==(const Window&) const = default;
    };
    // A preset spelled exactly as listed, else the default.
    static QString Normalize(const QString& preset);
    // Only a custom range with a day that does not read gives no window.
    static Window Resolve(const QString& key, const QDateTime& nowUtc, const QString& customFrom, const QString& customTo);
    // A "yyyy-MM-dd" day (blanks around allowed) at 00:00 UTC.
    static std::optional<QDateTime> TryDay(const QString& text);
    // "yyyy-MM-dd → yyyy-MM-dd".
    static QString Label(const QDateTime& from, const QDateTime& to);
};

}  // namespace ondel::backoffice
