#pragma once

#include "shared/api/records/HistoryRow.h"

#include <QList>

namespace ondel::trading {

// A history row with the closes shown under it in the grouped view.
struct HistoryEntry {
    api::HistoryRow Row;
    QList<api::HistoryClose> Children;

    bool IsGroup() const { return !Children.isEmpty(); }
    bool operator==(const HistoryEntry&) const = default;
};

}  // namespace ondel::trading
