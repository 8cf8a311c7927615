#include "shared/trading/statement/HistoryCsv.h"

#include "shared/core/CsvField.h"
#include "shared/core/FormulaGuard.h"
#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/statement/StatementExport.h"
#include "shared/trading/history/HistoryGroups.h"
#include "shared/trading/history/HistoryReasons.h"
#include "shared/trading/history/HistoryTotals.h"

namespace ondel::trading {

QString HistoryCsv::Text(const QString& cell) {
    return core::CsvField::Quoted(core::FormulaGuard::Cell(cell));
}

QString HistoryCsv::Build(const Context& context, const QList<api::HistoryRow>& rows) {
    using core::NumberFormat;
    using core::PriceRounding;
    static const QString Eol = QStringLiteral("\r\n");
    QString out;
    out.reserve(256 + int(rows.size()) * 120);
    out += Text(QStringLiteral("# ") + context.Broker + QStringLiteral(" · account ") + context.Account +
                QStringLiteral(" · range ") + context.Range + QStringLiteral(" · exported ") +
                context.Now.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" UTC")) +
           Eol;
    out += QStringLiteral("ticket,symbol,side,lots,open,close,swap,commission,pnl,closed_utc,reason") + Eol;
    // A row of one close (a partial close) is told by that close, in the words of the statement's other formats.
    using E = StatementExport;
    for (const api::HistoryRow& row : rows) {
        const auto close = E::RowClose(row);
        out += (row.Ticket > 0 ? QString::number(row.Ticket) : QString()) + QLatin1Char(',');
        out += Text(row.Symbol) + QLatin1Char(',');
        out += Text(row.IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL")) + QLatin1Char(',');
        out += NumberFormat::Csv(E::RowVolume(row), 2) + QLatin1Char(',');
        out += PriceRounding::Format(row.OpenPrice, row.Digits) + QLatin1Char(',');
        out += (close ? PriceRounding::Format(*close, row.Digits) : QString()) + QLatin1Char(',');
        out += NumberFormat::Csv(row.Swap, 2) + QLatin1Char(',');
        out += NumberFormat::Csv(HistoryTotals::ClientCommission(row.Commission), 2) + QLatin1Char(',');
        out += NumberFormat::Csv(E::RowPnl(row), 2) + QLatin1Char(',');
        out += Text(row.ClosedAt) + QLatin1Char(',');
        // A position closed in parts is one line here, with no lines of its closes under it: it names why it
        // ended, not how many closes it took.
        const bool group = !row.Deal && !row.IsVoided() && HistoryGroups::IsGroup(row);
        out += Text(group ? HistoryReasons::Text(row, nullptr) : E::RowReason(row)) + Eol;
    }
    out += Text(QStringLiteral("# ") + context.Summary) + Eol;
    return out;
}

}  // namespace ondel::trading
