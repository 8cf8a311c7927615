#include "shared/trading/history/HistoryMerge.h"

#include "shared/trading/history/HistoryDeals.h"
#include "shared/trading/history/TextOrderKey.h"

#include <QHash>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

namespace ondel::trading {

namespace {

// Rows of a list the caller gives up may be moved out, unless others still share it.
template <typename Rows>
api::HistoryRow* MovableRows(Rows& rows) {
    if constexpr (!std::is_const_v<Rows>) {
        if (rows.isDetached())
            return rows.data();
    }
    return nullptr;
}

template <typename Held, typename Incoming>
QList<api::HistoryRow> MergeOf(Held& held, Incoming& incoming) {
    // The chosen row per id, in first-seen order, and the reason word it inherits; each row is copied
    // or moved once.
    struct Slot {
        const api::HistoryRow* Row;
        api::HistoryRow* Movable;
        const QString* Reason;
    };
    api::HistoryRow* const heldMovable = MovableRows(held);
    api::HistoryRow* const incomingMovable = MovableRows(incoming);
    QHash<QString, qsizetype> index;
    index.reserve(held.size() + incoming.size());
    std::vector<Slot> chosen;
    chosen.reserve(static_cast<size_t>(held.size() + incoming.size()));
    for (qsizetype i = 0; i < held.size(); ++i) {
        const api::HistoryRow& row = std::as_const(held)[i];
        const Slot slot{&row, heldMovable ? heldMovable + i : nullptr, nullptr};
        const auto it = index.constFind(row.Id);
        if (it == index.constEnd()) {
            index.insert(row.Id, static_cast<qsizetype>(chosen.size()));
            chosen.push_back(slot);
        } else {
            chosen[static_cast<size_t>(*it)] = slot;
        }
    }
    for (qsizetype i = 0; i < incoming.size(); ++i) {
        const api::HistoryRow& row = std::as_const(incoming)[i];
        api::HistoryRow* const movable = incomingMovable ? incomingMovable + i : nullptr;
        const auto it = index.constFind(row.Id);
        if (it == index.constEnd()) {
            index.insert(row.Id, static_cast<qsizetype>(chosen.size()));
            chosen.push_back({&row, movable, nullptr});
            continue;
        }
        Slot& slot = chosen[static_cast<size_t>(*it)];
        // The closing event's reason word survives a later server page that lacks it.
        const QString& heldReason = slot.Reason ? *slot.Reason : slot.Row->EventReason;
        const bool keepReason = row.EventReason.isEmpty() && !heldReason.isEmpty();
        slot = {&row, movable, keepReason ? &heldReason : nullptr};
    }
    std::vector<TextOrderKey> keys;
    keys.reserve(chosen.size());
    for (const Slot& slot : chosen)
        keys.emplace_back(slot.Row->LastAt());
    std::vector<size_t> order(chosen.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] > keys[b]; });
    // A reason points into a row that lost its slot, so moving the chosen rows leaves it intact.
    QList<api::HistoryRow> out;
    out.reserve(static_cast<qsizetype>(chosen.size()));
    for (size_t i : order) {
        const Slot& slot = chosen[i];
        if (slot.Movable)
            out.append(std::move(*slot.Movable));
        else
            out.append(*slot.Row);
        if (slot.Reason)
            out.back().EventReason = *slot.Reason;
    }
    return out;
}

}  // namespace

QList<api::HistoryRow> HistoryMerge::Merge(const QList<api::HistoryRow>& held, const QList<api::HistoryRow>& incoming) {
    return MergeOf(held, incoming);
}

QList<api::HistoryRow> HistoryMerge::Merge(QList<api::HistoryRow>&& held, QList<api::HistoryRow>&& incoming) {
    return MergeOf(held, incoming);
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
