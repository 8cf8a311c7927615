#pragma once

#include "shared/api/records/HistoryRow.h"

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

    static QList<api::HistoryRow> Merge(const QList<api::HistoryRow>& held, const QList<api::HistoryRow>& incoming);
    // The same, moving the rows out of lists the caller no longer needs.
    static QList<api::HistoryRow> Merge(QList<api::HistoryRow>&& held, QList<api::HistoryRow>&& incoming);
    static QString Newest(const QList<api::HistoryRow>& rows);
    static QDateTime CoveredFrom(const QList<api::HistoryRow>& page, int limit, const QDateTime& requestedStart);
    static std::optional<std::pair<QDateTime, QDateTime>> OlderWindow(const QDateTime& requestedStart,
                                                                      const QDateTime& coveredStart);
};

}  // namespace ondel::trading
