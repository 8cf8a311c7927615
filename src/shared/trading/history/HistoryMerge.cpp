#include "shared/trading/history/HistoryMerge.h"

#include "shared/trading/history/HistoryDeals.h"
#include "shared/trading/history/TextOrderKey.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace ondel::trading {

HistoryRows HistoryMerge::Merge(const HistoryRows& held, const HistoryRows& incoming) {
    // The chosen row per id, in first-seen order, and the reason word it inherits.
    struct Slot {
        const HistoryRows::Shared* Row;
        const QString* Reason;
    };
    QHash<QString, qsizetype> index;
    index.reserve(held.size() + incoming.size());
    std::vector<Slot> chosen;
    chosen.reserve(static_cast<size_t>(held.size() + incoming.size()));
    for (const HistoryRows::Shared& row : held.Shares()) {
        const auto it = index.constFind(row->Id);
        if (it == index.constEnd()) {
            index.insert(row->Id, static_cast<qsizetype>(chosen.size()));
            chosen.push_back({&row, nullptr});
        } else {
            chosen[static_cast<size_t>(*it)] = {&row, nullptr};
        }
    }
    for (const HistoryRows::Shared& row : incoming.Shares()) {
        const auto it = index.constFind(row->Id);
        if (it == index.constEnd()) {
            index.insert(row->Id, static_cast<qsizetype>(chosen.size()));
            chosen.push_back({&row, nullptr});
            continue;
        }
        Slot& slot = chosen[static_cast<size_t>(*it)];
        // The closing event's reason word survives a later server page that lacks it.
        const QString& heldReason = slot.Reason ? *slot.Reason : (*slot.Row)->EventReason;
        const bool keepReason = row->EventReason.isEmpty() && !heldReason.isEmpty();
        slot = {&row, keepReason ? &heldReason : nullptr};
    }
    std::vector<TextOrderKey> keys;
    keys.reserve(chosen.size());
    for (const Slot& slot : chosen)
        keys.emplace_back((*slot.Row)->LastAt());
    std::vector<size_t> order(chosen.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] > keys[b]; });
    HistoryRows out;
    out.reserve(static_cast<qsizetype>(chosen.size()));
    for (size_t i : order) {
        const Slot& slot = chosen[i];
        if (!slot.Reason) {
            out.append(*slot.Row);
            continue;
        }
        // Held rows never change: a row that inherits a reason is a new row.
        api::HistoryRow row = **slot.Row;
        row.EventReason = *slot.Reason;
        out.append(std::move(row));
    }
    return out;
}

QString HistoryMerge::Newest(const HistoryRows& rows) {
    QString newest;
    for (const api::HistoryRow& row : rows) {
        if (row.LastAt() > newest)
            newest = row.LastAt();
    }
    return newest;
}

QDateTime HistoryMerge::CoveredFrom(const HistoryRows& page, int limit, const QDateTime& requestedStart) {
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
