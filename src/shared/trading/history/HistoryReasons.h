#pragma once

#include "shared/api/records/HistoryRow.h"

#include <QString>

namespace ondel::trading {

enum class HistoryReasonKind { Manual = 0, StopLoss = 1, TakeProfit = 2, StopOut = 3, Partial = 4, CloseBy = 5, Dealer = 6 };

// Why a history row, or one of its closes, was closed, and the word for it.
class HistoryReasons {
public:
    static HistoryReasonKind FromEvent(const QString& reasonWord);
    static HistoryReasonKind Final(const api::HistoryRow& row);
    // close: one of row.Closes (by address) or a deal's close; null for the row as a whole.
    static HistoryReasonKind Of(const api::HistoryRow& row, const api::HistoryClose* close);
    static QString Text(HistoryReasonKind kind, qint64 closedByTicket);
    static QString Text(const api::HistoryRow& row, const api::HistoryClose* close);
};

}  // namespace ondel::trading
