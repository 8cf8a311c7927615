#pragma once

#include "shared/api/records/HistoryRow.h"
#include "shared/trading/history/HistoryRows.h"

#include <QList>

namespace ondel::trading {

// A history row with the closes shown under it in the grouped view.
struct HistoryEntry {
    HistoryRows::Shared Held;
    api::HistoryCloses Children;

    const api::HistoryRow& Row() const { return *Held; }
    bool IsGroup() const { return !Children.isEmpty(); }
    friend bool operator==(const HistoryEntry& a, const HistoryEntry& b) {
        return (a.Held == b.Held || *a.Held == *b.Held) && a.Children == b.Children;
    }
};

}  // namespace ondel::trading
