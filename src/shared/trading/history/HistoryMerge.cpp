#include "shared/trading/history/HistoryMerge.h"

#include "shared/trading/history/HistoryDeals.h"
#include "shared/trading/history/TextOrderKey.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace ondel::trading {

namespace {

int StatusRank(const api::HistoryRow& row) { return row.IsVoided() ? 2 : row.IsOpen() ? 0 : 1; }

// Without `starts`, every incoming copy counts as read after the held ones.
HistoryRows MergeRows(const HistoryRows& held, HistoryMerge::ReadStarts* starts, const HistoryRows& incoming,
                      quint64 start, bool whole) {
    // The chosen row per id, in first-seen order, the reason word it inherits, and where it came from.
    struct Slot {
        const HistoryRows::Shared* Row;
        const QString* Reason;
        bool Incoming;
        bool Listed;
    };
    QHash<QString, qsizetype> index;
    index.reserve(held.size() + incoming.size());
    std::vector<Slot> chosen;
    chosen.reserve(static_cast<size_t>(held.size() + incoming.size()));
    for (const HistoryRows::Shared& row : held.Shares()) {
        const auto it = index.constFind(row->Id);
        if (it == index.constEnd()) {
            index.insert(row->Id, static_cast<qsizetype>(chosen.size()));
            chosen.push_back({&row, nullptr, false, false});
        } else {
            chosen[static_cast<size_t>(*it)] = {&row, nullptr, false, false};
        }
    }
    for (const HistoryRows::Shared& row : incoming.Shares()) {
        const auto it = index.constFind(row->Id);
        if (it == index.constEnd()) {
            index.insert(row->Id, static_cast<qsizetype>(chosen.size()));
            chosen.push_back({&row, nullptr, true, true});
            continue;
        }
        Slot& slot = chosen[static_cast<size_t>(*it)];
        slot.Listed = true;
        if (!slot.Incoming) {
            // An answer that comes late carries an older copy: it never takes the place of a newer one.
            const int progress = HistoryMerge::Progress(*row, **slot.Row);
            const bool laterRead = !starts || start >= starts->value(row->Id, 0);
            if (progress < 0 || (progress == 0 && !laterRead))
                continue;
        }
        // The closing event's reason word survives a later server page that lacks it.
        const QString& heldReason = slot.Reason ? *slot.Reason : (*slot.Row)->EventReason;
        const bool keepReason = row->EventReason.isEmpty() && !heldReason.isEmpty();
        slot = {&row, keepReason ? &heldReason : nullptr, true, true};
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
        const QString& id = (*slot.Row)->Id;
        if (starts) {
            // A whole read no longer lists what the server dropped; a row read after it began is newer than it.
            if (whole && !slot.Listed && starts->value(id, 0) <= start) {
                starts->remove(id);
                continue;
            }
            if (slot.Incoming)
                starts->insert(id, start);
        }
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

}  // namespace

HistoryRows HistoryMerge::Merge(const HistoryRows& held, const HistoryRows& incoming) {
    return MergeRows(held, nullptr, incoming, 0, false);
}

HistoryRows HistoryMerge::Merge(const HistoryRows& held, ReadStarts& starts, const HistoryRows& incoming, quint64 start,
                                bool whole) {
    return MergeRows(held, &starts, incoming, start, whole);
}

int HistoryMerge::Progress(const api::HistoryRow& a, const api::HistoryRow& b) {
    if (const int rank = StatusRank(a) - StatusRank(b); rank != 0)
        return rank;
    return a.Closes.size() < b.Closes.size() ? -1 : a.Closes.size() > b.Closes.size() ? 1 : 0;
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
