#include "shared/backoffice/symbols/SymbolCsv.h"

namespace ondel::backoffice {

const QList<SymbolCsv::Column>& SymbolCsv::Columns() {
    static const QList<Column> columns{
        {"symbol", "symbolName", "Symbol"},
        {"cat", "category", "Asset class"},
        {"on", "enabled", "Enabled"},
        {"mode", "tradingMode", "Trade mode"},
        {"maxexp", "maxExposure", "Max lots per account"},
        {"digits", "digits", "Price digits"},
        {"markup", "spreadMarkup", "Markup"},
        {"comm", "commissionPerLot", "Commission"},
        {"swapl", "swapLong", "Swap long"},
        {"swaps", "swapShort", "Swap short"},
        {"minlot", "minLot", "Min volume"},
        {"maxlot", "maxLot", "Max volume"},
        {"step", "lotStep", "Volume step"},
        {"stop", "stopLevel", "Stop level"},
        {"slip", "maxSlippagePoints", "Slippage cap"},
        {"hedged", "hedgedMarginPct", "Hedged margin"},
        {"sessions", "hoursSummary", "Hours"},
        {"book", "defaultBookType", "Default book"},
        {"tsize", "tickSize", "Tick size"},
        {"tvalue", "tickValue", "Tick value"},
        {"mcur", "marginCurrency", "Margin currency"},
        {"pcur", "profitCurrency", "Profit currency"},
        {"exec", "executionMode", "Execution mode"},
        {"fill", "fillPolicy", "Fill policy"},
        {"swaptype", "swapType", "Swap type"},
        {"triple", "tripleSwapDay", "Triple swap day"},
        {"freeze", "freezeLevel", "Freeze level"},
        {"minit", "marginInitial", "Initial margin rate"},
        {"mmaint", "marginMaintenance", "Maintenance margin rate"},
        {"desc", "description", "Description"},
        {"order", "displayOrder", "Display order"},
        {"lp", "priceSource", "Price source"},
        {"csize", "contractSize", "Contract size"},
        {"bcur", "baseCurrency", "Base currency"},
        {"qcur", "quoteCurrency", "Quote currency"},
        {"lasttick", "lastTickAgeMs", "Last tick"},
    };
    return columns;
}

QString SymbolCsv::LabelOfKey(const QString& serverKey) {
    for (const Column& c : Columns())
        if (c.Field.compare(serverKey, Qt::CaseInsensitive) == 0)
            return c.Label;
    if (serverKey.isEmpty())
        return {};
    QString out;
    out.reserve(serverKey.size() + 4);
    out += serverKey.left(1).toUpper();
    for (qsizetype i = 1; i < serverKey.size(); ++i) {
        const QChar c = serverKey[i];
        if (c >= u'A' && c <= u'Z') {
            out += QLatin1Char(' ');
            out += c.toLower();
        } else {
            out += c;
        }
    }
    return out;
}

QString SymbolCsv::HeaderOf(const QString& columnKey) {
    for (const Column& c : Columns())
        if (c.Key == columnKey)
            return c.Field;
    return {};
}

}  // namespace ondel::backoffice
