#pragma once

#include "shared/api/records/HistoryRow.h"
#include "shared/trading/history/HistoryRows.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::trading {

// Merging of fetched history pages into the held list.
class HistoryMerge {
public:
    static constexpr int ServerDefaultLimit = 1000;

    // Where each held copy of a row came from: the number the book gave the read (or the trading event) that
    // brought it, counted up as reads start. Answers come in any order; reads are numbered as they start.
    using ReadStarts = QHash<QString, quint64>;

    // The rows by id, newest first; the rows are shared, not copied. A copy replaces the one held unless the held
    // one is further on (Progress); incoming copies count as read after the held ones.
    static HistoryRows Merge(const HistoryRows& held, const HistoryRows& incoming);
    // The same for the answer of the read numbered `start`; of two copies equally far on, the later read's wins.
    // A whole read (the full history) drops the held rows it does not list, but not those a later read brought.
    // `starts` follows the rows kept.
    static HistoryRows Merge(const HistoryRows& held, ReadStarts& starts, const HistoryRows& incoming, quint64 start,
                             bool whole);
    // How far on a copy of a position's row is in the server's own order, which only goes forward: open, then
    // closed, then voided, and within each by the deals it lists. Below 0 when `a` is the older copy.
    static int Progress(const api::HistoryRow& a, const api::HistoryRow& b);
    static QString Newest(const HistoryRows& rows);
    static QDateTime CoveredFrom(const HistoryRows& page, int limit, const QDateTime& requestedStart);
    static std::optional<std::pair<QDateTime, QDateTime>> OlderWindow(const QDateTime& requestedStart,
                                                                      const QDateTime& coveredStart);
};

}  // namespace ondel::trading
