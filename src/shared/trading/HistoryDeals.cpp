#include "shared/trading/HistoryDeals.h"

#include "shared/trading/TimeText.h"

#include <QHash>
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
    if (from == Lowest() && to == Highest())
        return true;
    const auto t = TimeText::ParseUtcMs(timeText);
    return t && from.toMSecsSinceEpoch() <= *t && *t < to.toMSecsSinceEpoch();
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
    return {row.Volume, row.RealizedPnl.value_or(0), row.Swap, row.Commission};
}

QList<api::HistoryRow> HistoryMerge::Merge(const QList<api::HistoryRow>& held, const QList<api::HistoryRow>& incoming) {
    // The chosen row per id, in first-seen order, and the reason word it inherits; rows are copied once.
    struct Slot {
        const api::HistoryRow* Row;
        const QString* Reason;
    };
    QHash<QString, qsizetype> index;
    index.reserve(held.size() + incoming.size());
    std::vector<Slot> chosen;
    chosen.reserve(static_cast<size_t>(held.size() + incoming.size()));
    for (const api::HistoryRow& row : held) {
        const auto it = index.constFind(row.Id);
        if (it == index.constEnd()) {
            index.insert(row.Id, static_cast<qsizetype>(chosen.size()));
            chosen.push_back({&row, nullptr});
        } else {
            chosen[static_cast<size_t>(*it)] = {&row, nullptr};
        }
    }
    for (const api::HistoryRow& row : incoming) {
        const auto it = index.constFind(row.Id);
        if (it == index.constEnd()) {
            index.insert(row.Id, static_cast<qsizetype>(chosen.size()));
            chosen.push_back({&row, nullptr});
            continue;
        }
        Slot& slot = chosen[static_cast<size_t>(*it)];
        // The closing event's reason word survives a later server page that lacks it.
        const QString& heldReason = slot.Reason ? *slot.Reason : slot.Row->EventReason;
        const bool keepReason = row.EventReason.isEmpty() && !heldReason.isEmpty();
        slot = {&row, keepReason ? &heldReason : nullptr};
    }
    std::vector<size_t> order(chosen.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return chosen[a].Row->LastAt() > chosen[b].Row->LastAt(); });
    QList<api::HistoryRow> out;
    out.reserve(static_cast<qsizetype>(chosen.size()));
    for (size_t i : order) {
        out.append(*chosen[i].Row);
        if (chosen[i].Reason)
            out.back().EventReason = *chosen[i].Reason;
    }
    return out;
}

QString HistoryMerge::Newest(const QList<api::HistoryRow>& rows) {
    QString newest;
    for (const api::HistoryRow& row : rows) {
        if (row.LastAt() > newest)
            newest = row.LastAt();
    }
    return newest;
}

QDateTime HistoryMerge::CoveredFrom(const QList<api::HistoryRow>& page, int limit, const QDateTime& requestedStart) {
    if (page.size() < limit)
        return requestedStart;
    std::optional<QDateTime> earliest;
    for (const api::HistoryRow& row : page) {
        const auto t = HistoryDeals::At(row.LastAt());
        if (t && (!earliest || *t < *earliest))
            earliest = t;
    }
    return earliest.value_or(requestedStart);
}

std::optional<std::pair<QDateTime, QDateTime>> HistoryMerge::OlderWindow(const QDateTime& requestedStart,
                                                                         const QDateTime& coveredStart) {
    if (requestedStart < coveredStart)
        return std::make_pair(requestedStart, coveredStart);
    return std::nullopt;
}

}  // namespace ondel::trading
