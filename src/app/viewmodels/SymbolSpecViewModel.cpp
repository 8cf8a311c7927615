/*
 * Builds the symbol details card from label and value pairs, copying each pair into one row in the
 * given order.
 */
#include "app/viewmodels/SymbolSpecViewModel.h"

namespace ondel::app {

SymbolSpecViewModel::SymbolSpecViewModel(const QString& title, const QList<std::pair<QString, QString>>& rows, const QString& note,
                                         QObject* parent)
    : QObject(parent), _title(title), _note(note) {
    for (const auto& [label, value] : rows)
        _rows.Append(KeyRow{label, value, QStringLiteral("default")});
}

// Labels come in row order, repeated ones included.
QStringList SymbolSpecViewModel::RowLabels() const {
    QStringList labels;
    for (const KeyRow& row : _rows.Items())
        labels << row.Label;
    return labels;
}

}  // namespace ondel::app
