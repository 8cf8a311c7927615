/*
 * Picks the starting-balance bookings out of a funds history by type, status and note, and adds up
 * those within a time span.
 */
#include "shared/backoffice/statements/InitialBalance.h"

#include "shared/backoffice/statements/StatementMoney.h"
#include "shared/core/TimeText.h"
#include "shared/trading/history/HistorySummary.h"

#include <algorithm>

namespace ondel::backoffice {

const QStringList& InitialBalance::Notes() { return trading::InitialFunding::Notes(); }

bool InitialBalance::Is(const FundsHistoryRow& row) {
    // Both codes must match exactly; only the note ignores letter case.
    if (row.Type != u"ADJUSTMENT" || row.Status != u"COMPLETED")
        return false;
    return std::any_of(Notes().begin(), Notes().end(), [&](const QString& n) { return row.Note.startsWith(n, Qt::CaseInsensitive); });
}

double InitialBalance::In(const QList<FundsHistoryRow>& rows, const QDateTime& start, const QDateTime& end) {
    // Summed as exact decimals and turned into a double once at the end, so 0.1 and 0.2 add up
    // without binary drift.
    core::ExactDecimal sum;
    for (const FundsHistoryRow& row : rows) {
        if (!Is(row))
            continue;
        const auto at = core::TimeText::ParseUtc(row.At);
        if (at && *at >= start && *at <= end)
            sum += StatementMoney::Of(row.Amount);
    }
    return sum.ToDouble();
}

}  // namespace ondel::backoffice
