#include "shared/trading/history/HistoryDeals.h"

#include "shared/core/Decimal.h"
#include "shared/core/TimeText.h"
#include "shared/trading/history/HistoryGroups.h"
#include "shared/trading/history/TextOrderKey.h"

#include <QTimeZone>

#include <algorithm>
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

// The part of a closed or voided row that a range holds: the closes made in it, with their figures, so that a
// position closed across two periods is listed in both and each period's rows add up to its totals (which count
// every close in its own period). `in` holds the indexes of the closes in range, some but not all of them.
api::HistoryRow PeriodPart(const api::HistoryRow& row, const std::vector<qsizetype>& in) {
    const qsizetype carrier = [&] {
        for (qsizetype i = 0; i < row.Closes.size(); ++i)
            if (row.Closes[i].Final)
                return i;
        return row.Closes.size() - 1;
    }();
    const bool carries = std::find(in.begin(), in.end(), carrier) != in.end();
    const double opened = HistoryGroups::OriginalVolume(row);
    api::HistoryRow part = row;
    part.Closes.clear();
    double pnl = 0, closedThrough = 0;
    for (qsizetype i : in) {
        part.Closes.append(row.Closes[i]);
        pnl += row.Closes[i].Pnl;
    }
    for (qsizetype i = 0; i <= in.back(); ++i)
        closedThrough += row.Closes[i].Volume;
    const api::HistoryClose& last = row.Closes[in.back()];
    part.RealizedPnl = pnl;
    part.ClosedPnl = pnl;
    part.AvgClosePrice.reset();
    if (carries) {
        // The period of the final close: the position ends here, with its costs and its reason.
        part.ClosedVolume = opened;
        return part;
    }
    // A period before the final close: the position was still partly open at its end.
    part.ClosedAt = last.At;
    part.LastCloseAt = last.At;
    part.ClosePrice = last.Price;
    part.Commission = 0;
    part.Swap = 0;
    part.EventReason.clear();
    if (!row.IsVoided()) {
        part.Status = QStringLiteral("OPEN");
        part.ClosedVolume = Decimal::RoundHalfEven(closedThrough, 2);
        part.RemainingVolume = Decimal::RoundHalfEven(opened - closedThrough, 2);
        part.Volume = *part.RemainingVolume;
    }
    return part;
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

HistoryRows HistoryDeals::InRange(const HistoryRows& rows, const QDateTime& from, const QDateTime& to) {
    const Range range(from, to);
    QList<HistoryRows::Shared> out;
    for (const api::HistoryRow& row : rows) {
        for (api::HistoryRow& deal : Of(row)) {
            if (range.Holds(deal.ClosedAt))
                out.append(std::make_shared<const api::HistoryRow>(std::move(deal)));
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const HistoryRows::Shared& a, const HistoryRows::Shared& b) { return a->ClosedAt > b->ClosedAt; });
    return HistoryRows(std::move(out));
}

QList<HistoryTotals::Deal> HistoryDeals::TotalsInRange(const HistoryRows& rows, const QDateTime& from, const QDateTime& to) {
    // The figures Of would give each deal, read straight from the row.
    const Range range(from, to);
    struct Pick {
        TextOrderKey Key;
        HistoryTotals::Deal Figures;
        bool Voided;
    };
    std::vector<Pick> picks;
    picks.reserve(static_cast<size_t>(rows.size()));
    for (const api::HistoryRow& row : rows) {
        const bool voided = row.IsVoided();
        if (row.Deal || row.Closes.isEmpty()) {
            if (!row.Deal && row.IsOpen())
                continue;
            if (range.Holds(row.ClosedAt))
                picks.push_back({TextOrderKey(row.ClosedAt), Totals(row), voided});
            continue;
        }
        for (qsizetype i = 0; i < row.Closes.size(); ++i) {
            const api::HistoryClose& c = row.Closes[i];
            const bool carriesCosts = !row.IsOpen() && (c.Final || i == row.Closes.size() - 1);
            if (range.Holds(c.At))
                picks.push_back({TextOrderKey(c.At),
                                 {c.Volume, c.Pnl, carriesCosts ? row.Swap : 0, carriesCosts ? row.Commission : 0},
                                 voided});
        }
    }
    std::stable_sort(picks.begin(), picks.end(), [](const Pick& a, const Pick& b) { return a.Key > b.Key; });
    QList<HistoryTotals::Deal> out;
    out.reserve(static_cast<qsizetype>(picks.size()));
    for (const Pick& p : picks)
        if (!p.Voided)
            out.append(p.Figures);
    return out;
}

HistoryRows HistoryDeals::SingleView(const HistoryRows& rows, const QDateTime& from, const QDateTime& to) {
    // Pick and order the rows' positions first, then fill a list sized up front.
    const Range range(from, to);
    // A picked row: one of rows (Index >= 0), or one of the deals cut from an open row or a period's part of a row.
    struct Pick {
        qsizetype Index;
        TextOrderKey Key;
    };
    std::vector<HistoryRows::Shared> deals;
    std::vector<Pick> picks;
    picks.reserve(static_cast<size_t>(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const api::HistoryRow& row = rows[i];
        if (row.IsOpen()) {
            for (api::HistoryRow& deal : Of(row)) {
                if (range.Holds(deal.ClosedAt)) {
                    deals.push_back(std::make_shared<const api::HistoryRow>(std::move(deal)));
                    picks.push_back({-static_cast<qsizetype>(deals.size()), TextOrderKey(deals.back()->LastAt())});
                }
            }
        } else if (row.Deal || row.Closes.isEmpty()) {
            if (range.Holds(row.ClosedAt))
                picks.push_back({i, TextOrderKey(row.LastAt())});
        } else {
            // Chosen by its closes, as the totals count them: whole when the range holds them all.
            qsizetype held = 0;
            if (!range.All)
                for (const api::HistoryClose& c : row.Closes)
                    held += range.Holds(c.At) ? 1 : 0;
            if (range.All || held == row.Closes.size()) {
                picks.push_back({i, TextOrderKey(row.LastAt())});
            } else if (held > 0) {
                std::vector<qsizetype> in;
                for (qsizetype c = 0; c < row.Closes.size(); ++c)
                    if (range.Holds(row.Closes[c].At))
                        in.push_back(c);
                deals.push_back(std::make_shared<const api::HistoryRow>(PeriodPart(row, in)));
                picks.push_back({-static_cast<qsizetype>(deals.size()), TextOrderKey(deals.back()->LastAt())});
            }
        }
    }
    // A list that already is the view is handed back whole.
    if (deals.empty() && static_cast<qsizetype>(picks.size()) == rows.size()
        && std::is_sorted(rows.begin(), rows.end(),
                          [](const api::HistoryRow& a, const api::HistoryRow& b) { return a.LastAt() > b.LastAt(); }))
        return rows;
    std::stable_sort(picks.begin(), picks.end(), [](const Pick& a, const Pick& b) { return a.Key > b.Key; });
    QList<HistoryRows::Shared> out;
    out.reserve(static_cast<qsizetype>(picks.size()));
    for (const Pick& p : picks) {
        if (p.Index >= 0)
            out.append(rows.SharedAt(p.Index));
        else
            out.append(std::move(deals[static_cast<size_t>(-1 - p.Index)]));
    }
    return HistoryRows(std::move(out));
}

HistoryTotals::Deal HistoryDeals::Totals(const api::HistoryRow& row) {
    return {row.Volume, row.RealizedPnl.value_or(0), row.Swap, row.Commission};
}

}  // namespace ondel::trading
