#include "shared/trading/history/HistoryDeals.h"

#include "shared/core/TimeText.h"
#include "shared/trading/history/TextOrderKey.h"

#include <QTimeZone>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

namespace ondel::trading {

namespace {

// A range read once: both bounds open, or their instants.
struct Range {
    bool All = false;
    qint64 FromMs = 0;
    qint64 ToMs = 0;

    Range(const QDateTime& from, const QDateTime& to)
        : All(from == HistoryDeals::Lowest() && to == HistoryDeals::Highest()), FromMs(from.toMSecsSinceEpoch()), ToMs(to.toMSecsSinceEpoch()) {}

    bool Holds(const QString& timeText) const {
        if (All)
            return true;
        const auto t = TimeText::ParseUtcMs(timeText);
        return t && FromMs <= *t && *t < ToMs;
    }
};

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
    if (row.Deal)
        return {row};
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
        const api::HistoryClose& c = row.Closes[i];
        // A position's costs and closing reason are counted once, on its final (or else last) close.
        const bool carriesCosts = !row.IsOpen() && (c.Final || i == row.Closes.size() - 1);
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
    return Range(from, to).Holds(timeText);
}

bool HistoryDeals::PositionInRange(const api::HistoryRow& row, const QDateTime& from, const QDateTime& to) {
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

template <typename Rows>
QList<api::HistoryRow> HistoryDeals::SingleViewOf(Rows&& rows, const QDateTime& from, const QDateTime& to) {
    // Rows are large: pick and order their positions first, then copy or move each row once into
    // a list sized up front.
    const Range range(from, to);
    // A picked row: one of rows (Index ≥ 0) or one of the deals cut from an open row.
    struct Pick {
        qsizetype Index;
        TextOrderKey Key;
    };
    std::vector<api::HistoryRow> deals;
    std::vector<Pick> picks;
    picks.reserve(static_cast<size_t>(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const api::HistoryRow& row = std::as_const(rows)[i];
        if (row.IsOpen()) {
            for (api::HistoryRow& deal : Of(row)) {
                if (range.Holds(deal.ClosedAt)) {
                    picks.push_back({-1 - static_cast<qsizetype>(deals.size()), TextOrderKey(deal.LastAt())});
                    deals.push_back(std::move(deal));
                }
            }
        } else if (range.Holds(row.ClosedAt)) {
            picks.push_back({i, TextOrderKey(row.LastAt())});
        }
    }
    const auto rowOf = [&](const Pick& p) -> const api::HistoryRow& {
        return p.Index >= 0 ? std::as_const(rows)[p.Index] : deals[static_cast<size_t>(-1 - p.Index)];
    };
    // A list that already is the view is handed back shared.
    if (deals.empty() && static_cast<qsizetype>(picks.size()) == rows.size()
        && std::is_sorted(std::as_const(rows).begin(), std::as_const(rows).end(),
                          [](const api::HistoryRow& a, const api::HistoryRow& b) { return a.LastAt() > b.LastAt(); }))
        return std::forward<Rows>(rows);
    for (Pick& p : picks)
        p.Key.Text = &rowOf(p).LastAt();
    std::stable_sort(picks.begin(), picks.end(), [](const Pick& a, const Pick& b) { return a.Key > b.Key; });

    // Moving out of a list that others still share would copy it whole first.
    api::HistoryRow* movable = nullptr;
    if constexpr (!std::is_const_v<std::remove_reference_t<Rows>>) {
        if (rows.isDetached())
            movable = rows.data();
    }
    QList<api::HistoryRow> out;
    out.reserve(static_cast<qsizetype>(picks.size()));
    for (const Pick& p : picks) {
        if (p.Index < 0)
            out.append(std::move(deals[static_cast<size_t>(-1 - p.Index)]));
        else if (movable)
            out.append(std::move(movable[p.Index]));
        else
            out.append(std::as_const(rows)[p.Index]);
    }
    return out;
}

QList<api::HistoryRow> HistoryDeals::SingleView(const QList<api::HistoryRow>& rows, const QDateTime& from, const QDateTime& to) {
    return SingleViewOf(rows, from, to);
}

QList<api::HistoryRow> HistoryDeals::SingleView(QList<api::HistoryRow>&& rows, const QDateTime& from, const QDateTime& to) {
    return SingleViewOf(std::move(rows), from, to);
}

HistoryTotals::Deal HistoryDeals::Totals(const api::HistoryRow& row) {
    return {row.Volume, row.RealizedPnl.value_or(0), row.Swap, row.Commission};
}

}  // namespace ondel::trading
