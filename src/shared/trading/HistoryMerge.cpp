/*
 * Merges history rows by id into one list, newest first, and works out how far back a fetched page
 * reaches. Merge picks the rows through pointers and copies them only when the order is settled.
 * An incoming row replaces the held one, except that a known reason is not lost to an empty one.
 * CoveredFrom gives the start of the covered period, from which OlderWindow derives the stretch
 * still to be fetched.
 */
#include "shared/trading/HistoryMerge.h"

#include "shared/trading/HistoryDeals.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace ondel::trading {

QList<api::HistoryRow> HistoryMerge::Merge(const QList<api::HistoryRow>& held, const QList<api::HistoryRow>& incoming) {
    // The chosen row per id, in first-seen order, and the reason word it inherits; rows are copied once.
    struct Slot {
        // Both pointers lead into the caller's lists, which must stay unchanged until the result
        // is built. A null Reason means the row's own reason stands.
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
            // A repeated id takes the later row but keeps the place of the first.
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
        // heldReason refers to a string inside a source row, not inside the slot, so it outlives
        // the overwrite below and can pass through several incoming rows with the same id.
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
        // Compares the times as text; an empty list gives an empty string.
        if (row.LastAt() > newest)
            newest = row.LastAt();
    }
    return newest;
}

QDateTime HistoryMerge::CoveredFrom(const QList<api::HistoryRow>& page, int limit, const QDateTime& requestedStart) {
    // A page below its limit means the server had no more rows: 40 rows at a limit of 100 cover
    // everything back to the requested start. A full page covers only back to its oldest row.
    if (page.size() < limit)
        return requestedStart;
    std::optional<QDateTime> earliest;
    for (const api::HistoryRow& row : page) {
        const auto t = HistoryDeals::At(row.LastAt());
        // Unreadable times are skipped, and if none can be read the requested start is returned.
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
