/*
 * Reads leads and report figures from JSON, and splits a downloaded CSV report into a header and
 * rows. The JSON readers fill their records field by field. The CSV reader walks the text once,
 * collecting characters into a cell, cells into a line and lines into a list, then takes the first
 * line as the header.
 */
#include "shared/backoffice/records/Lead.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::backoffice {

namespace f = api::fields;

Lead Lead::FromJson(const io::JsonElement& e) {
    Lead lead{f::Text(e, u"id"),     f::Text(e, u"fullName"), f::Text(e, u"email"), f::Text(e, u"phone"),
              f::Text(e, u"country"), f::Text(e, u"source"),  f::Text(e, u"status"), f::Text(e, u"notes"),
              f::Text(e, u"convertedAccountNumber"), f::Text(e, u"createdAt")};
    lead.AssignedAdminId = f::Text(e, u"assignedAdminId");
    lead.AssignedAdminEmail = f::Text(e, u"assignedAdminEmail");
    return lead;
}

ReportSummary ReportSummary::FromJson(const io::JsonElement& e) {
    return {f::Number(e, u"tradingVolume"), f::Number(e, u"commissionRevenue"), f::Number(e, u"netDeposits"),
            f::Whole(e, u"newClients", 0)};
}

ReportTable ReportTable::FromCsv(const QString& kind, const QString& csv) {
    QList<QStringList> lines;
    QStringList cells;
    QString cell;
    bool quoted = false;
    const qsizetype n = csv.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = csv[i];
        if (quoted) {
            // Inside quotes, commas and line ends are cell text. A doubled quote gives one quote
            // and a single one closes, so "a ""b"", c" becomes the one cell a "b", c.
            if (c != u'"')
                cell += c;
            else if (i + 1 < n && csv[i + 1] == u'"')
                cell += csv[++i];
            else
                quoted = false;
        } else if (c == u'"') {
            // A quote opens quoting in mid-cell too: x"1,2" reads as x1,2.
            quoted = true;
        } else if (c == u',') {
            cells.append(std::exchange(cell, QString()));
        } else if (c == u'\r' || c == u'\n') {
            // CR LF is taken as one line end; otherwise the LF would add a blank line.
            if (c == u'\r' && i + 1 < n && csv[i + 1] == u'\n')
                ++i;
            cells.append(std::exchange(cell, QString()));
            lines.append(std::exchange(cells, QStringList()));
        } else {
            cell += c;
        }
    }
    // A last line without its line end still counts; a text ending in a line end has no further line.
    if (!cell.isEmpty() || !cells.isEmpty() || quoted || (n > 0 && csv[n - 1] != u'\n' && csv[n - 1] != u'\r')) {
        // Adds the pending cell even when empty, so a final "a," gives two cells.
        cells.append(cell);
        lines.append(cells);
    }
    ReportTable table{kind, csv, {}, {}};
    if (lines.isEmpty())
        return table;
    table.Header = lines.first();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList& line = lines[i];
        // A row "," has two empty cells and is kept.
        if (line.isEmpty() || (line.size() == 1 && line.first().isEmpty()))
            continue;
        table.Rows.append(line);
    }
    return table;
}

}  // namespace ondel::backoffice
