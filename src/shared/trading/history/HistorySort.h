#pragma once

#include "shared/api/records/HistoryRow.h"
#include "shared/trading/history/HistoryRows.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>

namespace ondel::trading {

// Sorting of the history tab by a column header: a key "column:asc" or "column:desc", empty for none.
class HistorySort {
public:
    static inline const QString Default;
    static inline const QString Up = QStringLiteral("\u25B2");
    static inline const QString Down = QStringLiteral("\u25BC");
    static const QStringList& Keys();

    // A column's comparable value: absent, a number, an instant or span in milliseconds, or a text.
    using SortValue = std::variant<std::monostate, double, qint64, QString>;

    static std::optional<std::pair<QString, bool>> Parse(const QString& sortKey);
    static QString Next(const QString& currentKey, const QString& column);
    static QString Mark(const QString& currentKey, const QString& column);
    static SortValue Value(const api::HistoryRow& row, const QString& column);
    static HistoryRows Apply(const HistoryRows& rows, const QString& sortKey);
};

}  // namespace ondel::trading
