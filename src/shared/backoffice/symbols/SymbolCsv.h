#pragma once

#include <QList>
#include <QString>

namespace ondel::backoffice {

// The column catalogue of the broker's symbol list: a column's key on the symbol screen, its server field (the
// CSV header) and its label. Server field names in refusals are shown through the same catalogue.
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
    // The server field of a catalogue column key; empty for a key outside the catalogue.
    static QString HeaderOf(const QString& columnKey);
};

}  // namespace ondel::backoffice
