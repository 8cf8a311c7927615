/*
 * Finds out why a row or one of its closes ended and gives the short word for it. Text for a row
 * asks Of, which settles close-by and partial cases itself and leaves the rest to Final. Final
 * tries the event's word first, then the admin flag, then the row's reason code.
 */
#include "shared/trading/history/HistoryReasons.h"

#include "shared/api/records/Tickets.h"

namespace ondel::trading {

HistoryReasonKind HistoryReasons::FromEvent(const QString& reasonWord) {
    // Case is ignored. An empty or unknown word ends as Manual, which Final takes as no specific
    // answer.
    const QString w = reasonWord.toLower();
    if (w == QLatin1String("take_profit"))
        return HistoryReasonKind::TakeProfit;
    if (w == QLatin1String("stop_loss"))
        return HistoryReasonKind::StopLoss;
    if (w == QLatin1String("stop_out"))
        return HistoryReasonKind::StopOut;
    if (w == QLatin1String("dealer") || w == QLatin1String("admin"))
        return HistoryReasonKind::Dealer;
    return HistoryReasonKind::Manual;
}

HistoryReasonKind HistoryReasons::Final(const api::HistoryRow& row) {
    const HistoryReasonKind fromEvent = FromEvent(row.EventReason);
    // Manual doesn't settle it, so even an event that gave no known word can still end as Dealer
    // or StopOut through the checks below.
    if (fromEvent != HistoryReasonKind::Manual)
        return fromEvent;
    if (row.ClosedByAdmin)
        return HistoryReasonKind::Dealer;
    // The two enumerations number take-profit and stop-loss the other way round: map by name.
    switch (row.Reason()) {
    case api::CloseReason::TakeProfit: return HistoryReasonKind::TakeProfit;
    case api::CloseReason::StopLoss: return HistoryReasonKind::StopLoss;
    case api::CloseReason::StopOut: return HistoryReasonKind::StopOut;
    default: return HistoryReasonKind::Manual;
    }
}

HistoryReasonKind HistoryReasons::Of(const api::HistoryRow& row, const api::HistoryClose* close) {
    if (close) {
        // Comes before the open check, so a close against another ticket keeps that reason even
        // while the position is still open.
        if (close->ClosedByTicket > 0)
            return HistoryReasonKind::CloseBy;
        // While the position is open, none of its closes has ended it.
        if (row.IsOpen())
            return HistoryReasonKind::Partial;
        // The last close is found by address; a deal's separate close has another address and
        // relies on its Final flag. Of three closes on a closed row, with no flag on the first
        // two, those are Partial and the third gets the row's final reason.
        if (close->Final || (!row.Closes.isEmpty() && close == &row.Closes.last()))
            return Final(row);
        return HistoryReasonKind::Partial;
    }
    // With no close given, the last one speaks for the whole row.
    if (!row.Closes.isEmpty() && row.Closes.last().ClosedByTicket > 0)
        return HistoryReasonKind::CloseBy;
    return Final(row);
}

QString HistoryReasons::Text(HistoryReasonKind kind, qint64 closedByTicket) {
    switch (kind) {
    case HistoryReasonKind::StopLoss: return QStringLiteral("SL");
    case HistoryReasonKind::TakeProfit: return QStringLiteral("TP");
    case HistoryReasonKind::StopOut: return QStringLiteral("SO");
    case HistoryReasonKind::Partial: return QStringLiteral("Partial");
    case HistoryReasonKind::CloseBy:
        return closedByTicket > 0 ? QStringLiteral("Close by ") + api::Tickets::Label(closedByTicket) : QStringLiteral("Close by");
    case HistoryReasonKind::Dealer: return QStringLiteral("Dealer");
    default: return QStringLiteral("Manual");
    }
}

QString HistoryReasons::Text(const api::HistoryRow& row, const api::HistoryClose* close) {
    const HistoryReasonKind kind = Of(row, close);
    // The ticket is passed only for a given close, so a whole row reads "Close by" without a
    // number.
    return Text(kind, kind == HistoryReasonKind::CloseBy && close ? close->ClosedByTicket : 0);
}

}  // namespace ondel::trading
