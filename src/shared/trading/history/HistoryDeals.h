#pragma once

#include "shared/api/records/HistoryRow.h"
#include "shared/trading/history/HistoryTotals.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ondel::trading {

// History rows as deals (one per close), and their selection by time range.
class HistoryDeals {
public:
    // The open bounds of a range.
    static const QDateTime& Lowest();
    static const QDateTime& Highest();

    static std::optional<QDateTime> At(const QString& timeText);
    static QList<api::HistoryRow> Of(const api::HistoryRow& row);
    // From inclusive, to exclusive.
    static bool InRange(const QString& timeText, const QDateTime& from, const QDateTime& to);
    static bool PositionInRange(const api::HistoryRow& row, const QDateTime& from, const QDateTime& to);
    static QList<api::HistoryRow> InRange(const QList<api::HistoryRow>& rows, const QDateTime& from, const QDateTime& to);
    // The history tab's rows, newest first; a list that is already that view is shared, not copied.
    static QList<api::HistoryRow> SingleView(const QList<api::HistoryRow>& rows, const QDateTime& from, const QDateTime& to);
    // The same, moving the rows out of a list the caller no longer needs.
    static QList<api::HistoryRow> SingleView(QList<api::HistoryRow>&& rows, const QDateTime& from, const QDateTime& to);
    static HistoryTotals::Deal Totals(const api::HistoryRow& row);

private:
    template <typename Rows>
    static QList<api::HistoryRow> SingleViewOf(Rows&& rows, const QDateTime& from, const QDateTime& to);
};

}  // namespace ondel::trading
