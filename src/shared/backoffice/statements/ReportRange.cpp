/*
 * Writes tables as CSV, filters their rows by date and resolves date-range presets to UTC windows.
 * Row filtering first finds the date column by looking at the data, then compares in UTC
 * milliseconds. The two halves treat the end differently: InRange excludes its upper bound, while
 * a resolved window includes its last instant.
 */
#include "shared/backoffice/statements/ReportRange.h"

#include "shared/core/CsvField.h"
#include "shared/core/TimeText.h"

#include <QDate>
#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace ondel::backoffice {

namespace {

// The comma goes before all cells but the first, so no line ends in a stray one. An empty list
// still yields a line break.
void AppendCsvLine(QString& out, const QStringList& cells) {
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i)
            out += u',';
        core::CsvField::AppendWhenNeeded(out, cells[i]);
    }
    out += u'\n';
}

}  // namespace

QString ReportRange::Csv(const QStringList& header, const QList<QStringList>& rows) {
    QString out;
    AppendCsvLine(out, header);
    for (const QStringList& row : rows)
        AppendCsvLine(out, row);
    return out;
}

// Goes column by column, so the leftmost column with even one readable date among the sampled rows
// wins. Rows may be shorter than the header, hence the size check.
int ReportRange::DateColumn(const QStringList& header, const QList<QStringList>& rows) {
    const qsizetype look = std::min<qsizetype>(rows.size(), 20);
    for (qsizetype i = 0; i < header.size(); ++i)
        for (qsizetype r = 0; r < look; ++r)
            if (i < rows[r].size() && rows[r][i].size() >= 10 && core::TimeText::ParseUtcMs(rows[r][i]))
                return int(i);
    return -1;
}

QList<QStringList> ReportRange::InRange(const QStringList& header, const QList<QStringList>& rows, const std::optional<QDateTime>& from,
                                        const std::optional<QDateTime>& toExclusive) {
    const int column = DateColumn(header, rows);
    if (column < 0 || (!from && !toExclusive))
        return rows;
    const qint64 fromMs = from ? from->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    // The flag is needed because the 0 in toMs is only a filler; used as a bound it would drop all
    // rows from 1970 on.
    const bool bounded = toExclusive.has_value();
    const qint64 toMs = bounded ? toExclusive->toMSecsSinceEpoch() : 0;
    QList<QStringList> kept;
    for (const QStringList& row : rows) {
        const auto at = column < row.size() ? core::TimeText::ParseUtcMs(row[column]) : std::nullopt;
        if (at && *at >= fromMs && (!bounded || *at < toMs))
            kept.append(row);
    }
    return kept;
}

const QStringList& HistoryRange::Presets() {
    static const QStringList presets{Today, D3, D7, D30, D90, Y1, Custom};
    return presets;
}

QString HistoryRange::Normalize(const QString& preset) { return Presets().contains(preset) ? preset : Default; }

// Presets other than today count back from the current instant, not from midnight: 7D at 15:00 on
// 10 March starts at 15:00 on 3 March. Unknown keys become 90D.
HistoryRange::Window HistoryRange::Resolve(const QString& key, const QDateTime& nowUtc, const QString& customFrom, const QString& customTo) {
    const QDateTime now = nowUtc.toUTC();
    const QString k = Normalize(key);
    if (k == Today)
        return {true, QDateTime(now.date(), QTime(0, 0), QTimeZone::utc()), now};
    if (k == Custom) {
        auto from = TryDay(customFrom), to = TryDay(customTo);
        if (!from || !to)
            return {};
        // Days given in reverse order are swapped, not refused.
        if (*to < *from)
            std::swap(from, to);
        // The end is the last millisecond of the later day: for "2026-03-03" it is 23:59:59.999 on
        // that day.
        return {true, *from, to->addDays(1).addMSecs(-1)};
    }
    const int days = k == D3 ? 3 : k == D7 ? 7 : k == D30 ? 30 : k == Y1 ? 365 : 90;
    return {true, now.addDays(-days), now};
}

std::optional<QDateTime> HistoryRange::TryDay(const QString& text) {
    const QString day = text.trimmed();
    // Exactly four, two and two digits: Qt's own reader would take "2026-1-5" too.
    if (day.size() != 10 || day[4] != u'-' || day[7] != u'-')
        return std::nullopt;
    for (qsizetype i = 0; i < day.size(); ++i)
        if (i != 4 && i != 7 && !(day[i] >= u'0' && day[i] <= u'9'))
            return std::nullopt;
    // Rejects well-formed days that do not exist, such as "2026-02-30".
    const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, QTime(0, 0), QTimeZone::utc());
}

QString HistoryRange::Label(const QDateTime& from, const QDateTime& to) {
    return from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" \u2192 ") + to.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace ondel::backoffice
