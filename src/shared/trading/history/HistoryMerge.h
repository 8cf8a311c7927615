#pragma once

#include "shared/api/records/HistoryRow.h"
#include "shared/trading/history/HistoryRows.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::trading {

// Merging of fetched history pages into the held list.
class HistoryMerge {
public:
    static constexpr int ServerDefaultLimit = 1000;

    // The rows by id (a later row replaces an earlier one), newest first; the rows are shared, not copied.
    static HistoryRows Merge(const HistoryRows& held, const HistoryRows& incoming);
    static QString Newest(const HistoryRows& rows);
    static QDateTime CoveredFrom(const HistoryRows& page, int limit, const QDateTime& requestedStart);
    static std::optional<std::pair<QDateTime, QDateTime>> OlderWindow(const QDateTime& requestedStart,
                                                                      const QDateTime& coveredStart);
};

}  // namespace ondel::trading
