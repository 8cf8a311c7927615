/*
 * Reads one JSON value in two ways: as a funds history with a period summary, which feed the
 * summary bar, and as a table of texts, which feeds the report totals and the client columns. The
 * two ways share only the root value, and their results are dropped.
 */
#include "StatementsFuzz.h"

#include "shared/api/records/PeriodSummary.h"
#include "shared/backoffice/money/FundsHistory.h"
#include "shared/backoffice/statements/ReportTotals.h"
#include "shared/backoffice/statements/SummaryBar.h"

namespace ondel::fuzz {

using namespace backoffice;

void ReadStatements(const io::JsonElement& root) {
    const FundsHistory history = FundsHistory::FromJson(root);
    for (const FundsHistoryRow& row : history.Rows)
        (void)FundsHistory::TypeLabel(FundsHistory::Group(row.Type));
    // The amount is 0 for an empty history, because first() must not be called on an empty list.
    const SummaryBar::Model bar = SummaryBar::Build(api::PeriodSummary::FromJson(root), history.Rows.isEmpty() ? 0 : history.Rows.first().Amount,
                                                    root[u"opened"].String());
    (void)SummaryBar::Cells(bar);
    (void)SummaryBar::OpenedLabel(root[u"opened"].String(), root[u"from"].String(), root[u"to"].String());

    // A table: the first array of texts is the header, the rest are rows of any length.
    QStringList headers;
    QList<QStringList> rows;
    bool first = true;
    for (const io::JsonElement& line : root.Items()) {
        QStringList cells;
        for (const io::JsonElement& cell : line.Items())
            cells << (cell.IsString() ? cell.String() : QString::fromUtf8(cell.ToJson()));
        // [["Login","Profit"],["7",5]] gives the headers Login and Profit and one row of 7 and 5,
        // the number having become text above. A line without items still counts, as an empty
        // header or row.
        if (first)
            headers = cells;
        else
            rows << cells;
        first = false;
    }
    for (const ReportTotals::Total& t : ReportTotals::Of(headers, rows))
        (void)ReportTotals::Unsigned(t.Value);
    ManageAccount account;
    account.FullName = QStringLiteral("A");
    // The one key is taken from the table itself: a first cell of " 7 " gives "7". Both emptiness
    // tests must come before the first() calls, and with no such cell the key is an empty text.
    const QHash<QString, ManageAccount> accounts = {{rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first().trimmed(), account}};
    (void)ReportTotals::WithClient(headers, rows, accounts);
}

}  // namespace ondel::fuzz
