#include "app/viewmodels/ChartGridCellViewModel.h"

namespace ondel::app {

const QList<std::pair<QString, QString>>& ChartGridCellViewModel::Timeframes() {
    static const QList<std::pair<QString, QString>> chips = {
        {QStringLiteral("M1"), QStringLiteral("1M")},   {QStringLiteral("M5"), QStringLiteral("5M")},
        {QStringLiteral("M15"), QStringLiteral("15M")}, {QStringLiteral("M30"), QStringLiteral("30M")},
        {QStringLiteral("H1"), QStringLiteral("1H")},   {QStringLiteral("H4"), QStringLiteral("4H")},
        {QStringLiteral("D1"), QStringLiteral("D")}};
    return chips;
}

QString ChartGridCellViewModel::SymbolLabel() const {
    return (_symbol.isEmpty() ? QStringLiteral("--") : _symbol) + QStringLiteral("  \u25BE");
}

void ChartGridCellViewModel::FilterSymbols(const QString& query) {
    QStringList shown;
    for (const QString& symbol : _availableSymbols)
        if (query.isEmpty() || symbol.contains(query, Qt::CaseInsensitive))
            shown << symbol;
    // The list is rebuilt on every call, so a view re-reads it even when it holds the same symbols.
    _shownSymbols = shown;
    emit ShownSymbolsChanged();
}

}  // namespace ondel::app
