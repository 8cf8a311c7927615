// Feeds arbitrary bytes to the symbol file reader, the file check, the import answer and the bulk-edit answer:
// none may crash, rows must begin on ever later lines, and any cell table written by the list CSV writer must
// read back unchanged.
#include "shared/backoffice/statements/ReportRange.h"
#include "shared/backoffice/symbols/BulkEdit.h"
#include "shared/backoffice/symbols/ImportPreview.h"
#include "shared/backoffice/symbols/SymbolCsv.h"
#include "shared/io/Json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace ondel;
using backoffice::SymbolCsv;

namespace {

void ReadSymbolFile(const QString& text) {
    const SymbolCsv::Parsed p = SymbolCsv::Parse(text);
    int last = 0;
    for (const SymbolCsv::Row& r : p.Rows) {
        if (r.Line <= last || r.Cells.isEmpty())
            std::abort();
        last = r.Line;
    }
    const SymbolCsv::FileCheck check = SymbolCsv::CheckFile(text);
    if (check.Rows < 0 || (check.Error.isEmpty() && check.Rows != p.Rows.size() - 1))
        std::abort();
}

// The input as a table: U+001E ends a row, U+001F a cell. A row of no cells or one empty cell writes an empty
// line, which the reader rightly skips; a leading byte-order mark is not a cell's text.
void RoundTrip(const QString& text) {
    QList<QStringList> table;
    for (const QString& line : text.split(QChar(0x1E))) {
        const QStringList cells = line.split(QChar(0x1F));
        if (cells.size() == 1 && cells.first().isEmpty())
            continue;
        table.append(cells);
    }
    if (table.isEmpty())
        return;
    if (table.first().first().startsWith(QChar(0xFEFF)))
        return;
    const QStringList header = table.takeFirst();
    const QList<SymbolCsv::Row> rows = SymbolCsv::Read(backoffice::ReportRange::Csv(header, table));
    if (rows.size() != table.size() + 1 || rows.first().Cells != header)
        std::abort();
    for (qsizetype i = 0; i < table.size(); ++i)
        if (rows[i + 1].Cells != table[i])
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    ReadSymbolFile(text);
    RoundTrip(text);
    const io::JsonElement root = io::ParseJson(bytes);
    const backoffice::ImportPreview preview = backoffice::ImportPreview::FromJson(root);
    (void)preview.Summary();
    const backoffice::ImportPreview matched = preview.MatchedTo(text);
    if (matched.Rows.size() < preview.Rows.size())
        std::abort();
    // Every id sent gets exactly its row or more (an answer may name others); none is lost.
    const QStringList ids{QStringLiteral("a"), QStringLiteral("b"), QString()};
    backoffice::BulkOutcome outcome;
    outcome.AddCall(ids, root, {{QStringLiteral("a"), QStringLiteral("EURUSD")}});
    if (outcome.Rows.size() < ids.size() || outcome.Changed() + outcome.Failed() != outcome.Rows.size())
        std::abort();
    (void)outcome.Toast();
    (void)outcome.SameReason();
    return 0;
}
