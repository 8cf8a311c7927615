#pragma once

#include "shared/backoffice/records/BrokerSymbol.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ondel::backoffice {

// The column catalogue of the broker's symbol list: a column's key on the symbol screen, its server field (the
// CSV header) and its label. Server field names in refusals are shown through the same catalogue. The same
// class writes the symbol list as CSV and reads a symbol file back before it is sent for import.
class SymbolCsv {
public:
    struct Column {
        QString Key;
        QString Field;
        QString Label;
    };
    static const QList<Column>& Columns();

    // The label of a server field: the catalogue's (field compared ignoring case), else the camel-case name as
    // words ("maxOpenPositions" → "Max open positions"); empty for an empty name.
    static QString LabelOfKey(const QString& serverKey);
    // The server field of a catalogue column key; none for a key outside the catalogue (a caller's mistake,
    // refused rather than written as an empty header).
    static std::optional<QString> HeaderOf(const QString& columnKey);

    // One cell of a symbol; empty for a missing key or one outside the catalogue. The last-tick age (ms) is
    // only used by "lasttick".
    static QString Raw(const std::optional<QString>& key, const BrokerSymbol& symbol, std::optional<double> lastTickMs);
    using LastTick = std::function<std::optional<double>(const QString& symbolName)>;
    // "symbol" first, then the given catalogue keys in order (unknown ones dropped, repeats kept). No cell is
    // guarded: the import reads these cells back raw, and quoting alone keeps them exact.
    static QString Export(const QList<BrokerSymbol>& symbols, const QStringList& keys, const LastTick& lastTick = {});

    // A row of a read file: its cells and the 1-based line on which it begins.
    struct Row {
        QStringList Cells;
        int Line = 1;
        bool operator==(const Row&) const = default;
    };
    struct Parsed {
        QList<Row> Rows;
        int OpenQuoteLine = 0;   // the line of a quote never closed; 0 when every quote closes
        bool operator==(const Parsed&) const = default;
    };
    // Reads the whole text: quoted cells may hold commas, quotes ("") and line breaks; lines with nothing on
    // them are dropped; a leading byte-order mark is ignored; cells are kept as written (blanks too).
    static QList<Row> Read(const QString& text) { return Parse(text).Rows; }
    static Parsed Parse(const QString& text);

    struct FileCheck {
        QString Error;   // empty: the file may be sent
        int Rows = 0;    // the data rows after the header
        bool operator==(const FileCheck&) const = default;
    };
    static constexpr int MaxRows = 2000;
    // What can be told before sending: an empty file, a quote never closed (else every later line would be
    // swallowed into one cell), no symbolName header, no rows or too many. Values are the server's dry run.
    static FileCheck CheckFile(const QString& text);
    // The index of the "symbolName" header cell (blanks around it ignored); -1 when there is none.
    static qsizetype NameColumn(const QStringList& header);
};

}  // namespace ondel::backoffice
