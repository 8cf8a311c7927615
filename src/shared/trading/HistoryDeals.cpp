/*
 * Splits position rows into one row per closing deal and filters positions or deals by time. Of
 * does the splitting; the list-building methods call it, keep what falls in the range and sort the
 * newest first. A range includes its start and excludes its end, and Lowest with Highest together
 * mean no limit. Sorting compares the time texts themselves, so the order relies on their sharing
 * one format.
 */
#include "shared/trading/HistoryDeals.h"

#include "shared/trading/TimeText.h"

#include <QTimeZone>

#include <algorithm>
#include <vector>

namespace ondel::trading {

namespace {

// Rows are large: sort their positions and move each row once.
void SortByLastAtDescending(QList<api::HistoryRow>& rows) {
    std::vector<qsizetype> order(static_cast<size_t>(rows.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<qsizetype>(i);
    // The comparison reads the rows by index, so the sort must finish before the loop below moves
    // them out.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return rows[a].LastAt() > rows[b].LastAt(); });
    QList<api::HistoryRow> sorted;
    sorted.reserve(rows.size());
    for (qsizetype i : order)
        sorted.append(std::move(rows[i]));
    rows = std::move(sorted);
}

}  // namespace

const QDateTime& HistoryDeals::Lowest() {
    static const QDateTime t(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
    return t;
}

const QDateTime& HistoryDeals::Highest() {
    static const QDateTime t(QDate(9999, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc());
    return t;
}

std::optional<QDateTime> HistoryDeals::At(const QString& timeText) {
    return TimeText::ParseUtc(timeText);
}

QList<api::HistoryRow> HistoryDeals::Of(const api::HistoryRow& row) {
    // A row that is already a deal comes back unchanged, so splitting twice does no harm.
    if (row.Deal)
        return {row};
    // Without recorded closes an open position has no deals, while a closed one becomes a single
    // deal built from its own closing values.
    if (row.Closes.isEmpty()) {
        if (row.IsOpen())
            return {};
        api::HistoryRow deal = row;
        deal.Deal = api::HistoryClose{row.ClosedAt, row.Volume, row.ClosePrice, row.RealizedPnl.value_or(0), 0, true};
        return {deal};
    }
    QList<api::HistoryRow> deals;
    deals.reserve(row.Closes.size());
    const bool voided = row.IsVoided();
    for (qsizetype i = 0; i < row.Closes.size(); ++i) {
        // For a closed row with commission -7 and two closes, the last one final, the first deal
        // gets 0 and the second -7, so the deals add up to the position. While the position is
        // open no deal carries costs.
        const api::HistoryClose& c = row.Closes[i];
        // A position's costs and closing reason are counted once, on its final (or else last) close.
        const bool carriesCosts = !row.IsOpen() && (c.Final || i == row.Closes.size() - 1);
        // Starts from a full copy so the position's other fields carry over, then replaces what
        // belongs to this close and clears the position-wide figures, which would be wrong on a
        // single deal.
        api::HistoryRow deal = row;
        deal.Volume = c.Volume;
        deal.ClosePrice = c.Price;
        deal.RealizedPnl = c.Pnl;
        deal.ClosedAt = c.At;
        deal.LastCloseAt = c.At;
        deal.Commission = carriesCosts ? row.Commission : 0;
        deal.Swap = carriesCosts ? row.Swap : 0;
        deal.EventReason = carriesCosts ? row.EventReason : QString();
        deal.Closes.clear();
        deal.ClosedVolume.reset();
        deal.RemainingVolume.reset();
        deal.ClosedPnl.reset();
        deal.AvgClosePrice.reset();
        deal.Status = voided ? QStringLiteral("VOIDED") : QStringLiteral("CLOSED");
        deal.Deal = c;
        deals.append(deal);
    }
    return deals;
}

bool HistoryDeals::InRange(const QString& timeText, const QDateTime& from, const QDateTime& to) {
    // The unlimited range also lets through rows whose time cannot be read; any narrower range
    // drops them.
    if (from == Lowest() && to == Highest())
        return true;
    const auto t = TimeText::ParseUtcMs(timeText);
    return t && from.toMSecsSinceEpoch() <= *t && *t < to.toMSecsSinceEpoch();
}

bool HistoryDeals::PositionInRange(const api::HistoryRow& row, const QDateTime& from, const QDateTime& to) {
    // An open position counts as soon as one partial close is in range. A closed one is judged by
    // its closing time alone, even if an earlier partial close falls inside.
    if (row.IsOpen()) {
        return std::any_of(row.Closes.begin(), row.Closes.end(),
                           [&](const api::HistoryClose& c) { return InRange(c.At, from, to); });
    }
    return InRange(row.ClosedAt, from, to);
}

QList<api::HistoryRow> HistoryDeals::InRange(const QList<api::HistoryRow>& rows, const QDateTime& from, const QDateTime& to) {
    QList<api::HistoryRow> out;
    for (const api::HistoryRow& row : rows) {
        for (api::HistoryRow& deal : Of(row)) {
            if (InRange(deal.ClosedAt, from, to))
                out.append(std::move(deal));
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const api::HistoryRow& a, const api::HistoryRow& b) { return a.ClosedAt > b.ClosedAt; });
    return out;
}

// Closed positions stay whole here, and only open ones are broken into their partial closes.
QList<api::HistoryRow> HistoryDeals::SingleView(const QList<api::HistoryRow>& rows, const QDateTime& from, const QDateTime& to) {
    QList<api::HistoryRow> out;
    for (const api::HistoryRow& row : rows) {
        if (row.IsOpen()) {
            for (api::HistoryRow& deal : Of(row)) {
                if (InRange(deal.ClosedAt, from, to))
                    out.append(std::move(deal));
            }
        } else if (InRange(row.ClosedAt, from, to)) {
            out.append(row);
        }
    }
    SortByLastAtDescending(out);
    return out;
}

HistoryTotals::Deal HistoryDeals::Totals(const api::HistoryRow& row) {
    // A missing profit counts as 0 in the totals.
    return {row.Volume, row.RealizedPnl.value_or(0), row.Swap, row.Commission};
}

}  // namespace ondel::trading
