/*
 * Reads the server's answer to a symbol import into rows, counts them for the summaries and lays
 * them over the lines of the file that was sent. FromJson comes first; MatchedTo then returns a
 * new preview and leaves the old one as it was. Counts come from Rows each time, so a matched
 * preview also counts unanswered lines as errors.
 */
#include "shared/backoffice/symbols/ImportPreview.h"

#include "shared/backoffice/records/BoFields.h"
#include "shared/backoffice/symbols/SymbolCsv.h"

#include <algorithm>

namespace ondel::backoffice {

using io::JsonElement;

QString ImportRowView::Verdict() const {
    // Ok goes before Action: a refused row with "create" reads "Not imported", not "To add".
    if (!Ok)
        return QStringLiteral("Not imported");
    if (Action == u"create")
        return QStringLiteral("To add");
    if (Action == u"update")
        return QStringLiteral("To update");
    return QStringLiteral("No change");
}

int ImportPreview::Count(bool ok, const QString& action) const {
    return int(std::count_if(Rows.cbegin(), Rows.cend(), [&](const ImportRowView& r) { return r.Ok == ok && r.Action == action; }));
}

int ImportPreview::Errors() const {
    return int(std::count_if(Rows.cbegin(), Rows.cend(), [](const ImportRowView& r) { return !r.Ok; }));
}

QString ImportPreview::Summary() const {
    return QStringLiteral("%1 to add · %2 to update · %3 unchanged · %4 with errors").arg(Adds()).arg(Updates()).arg(Unchanged()).arg(Errors());
}

QString ImportPreview::AppliedSummary() const {
    return QStringLiteral("%1 added · %2 updated · %3 unchanged · %4 not imported").arg(Adds()).arg(Updates()).arg(Unchanged()).arg(Errors());
}

ImportPreview ImportPreview::FromJson(const JsonElement& root) {
    ImportPreview p;
    if (!root.IsObject())
        return p;
    p.Rows = bo::ItemsOf<ImportRowView>(root.Get(u"rows"), [](const JsonElement& item) {
        ImportRowView r;
        r.Line = bo::Int(item.Get(u"line"));
        r.Symbol = bo::Str(item.Get(u"symbol"));
        r.Action = bo::Str(item.Get(u"action"), QStringLiteral("skip"));
        r.Ok = bo::Flag(item.Get(u"ok"));
        for (const JsonElement& e : item.Get(u"errors").Items())
            if (e.IsString())
                r.Errors.append(e.String());
        return r;
    });
    return p;
}

ImportPreview ImportPreview::MatchedTo(const QString& csv) const {
    const QList<SymbolCsv::Row> rows = SymbolCsv::Read(csv);
    // Text without any rows gives nothing to match against, so the answer is returned unchanged.
    if (rows.isEmpty())
        return *this;
    const qsizetype nameColumn = SymbolCsv::NameColumn(rows.first().Cells);
    ImportPreview out;
    QList<bool> used(Rows.size(), false);
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const SymbolCsv::Row& data = rows[r];
        bool answered = false;
        for (qsizetype i = 0; i < Rows.size(); ++i)
            if (!used[i] && Rows[i].Line == data.Line) {
                out.Rows.append(Rows[i]);
                used[i] = true;
                answered = true;
            }
        if (!answered) {
            // Action keeps its default "skip", but with Ok false the row counts as an error and
            // not as unchanged. A row too short to reach the name column gets an empty symbol.
            ImportRowView missing;
            missing.Line = data.Line;
            missing.Symbol = nameColumn >= 0 ? data.Cells.value(nameColumn).trimmed() : QString();
            missing.Ok = false;
            missing.Errors = {QStringLiteral("no answer for this line")};
            out.Rows.append(missing);
        }
    }
    for (qsizetype i = 0; i < Rows.size(); ++i)
        if (!used[i])
            out.Rows.append(Rows[i]);
    return out;
}

}  // namespace ondel::backoffice
