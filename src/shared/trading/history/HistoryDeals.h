#pragma once

#include "shared/api/records/HistoryRow.h"
#include "shared/trading/history/HistoryRows.h"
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
    static HistoryRows InRange(const HistoryRows& rows, const QDateTime& from, const QDateTime& to);
    // The totals of InRange's deals in its order, voided deals left out, without a row built per deal.
    static QList<HistoryTotals::Deal> TotalsInRange(const HistoryRows& rows, const QDateTime& from, const QDateTime& to);
    // The history tab's rows, newest first; a list that is already that view is shared whole.
    static HistoryRows SingleView(const HistoryRows& rows, const QDateTime& from, const QDateTime& to);
    static HistoryTotals::Deal Totals(const api::HistoryRow& row);
};

}  // namespace ondel::trading
