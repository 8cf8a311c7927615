/*
 * Keeps one table of symbol columns and uses it to label server fields and to write the symbol
 * list as CSV; a parser of its own reads such text back. Export takes the header from HeaderOf and
 * each cell from Raw, both looked up by column key. CheckFile, and Read for its callers, rest on
 * Parse, which records the file line where each row begins so that messages and answers can be
 * tied to it.
 */
#include "shared/backoffice/symbols/SymbolCsv.h"

#include "shared/backoffice/statements/ReportRange.h"

#include <algorithm>
#include <cmath>

namespace ondel::backoffice {

// Built on the first call and shared afterwards. A key added here needs a branch in Raw as well,
// or its column is exported with a header and empty cells.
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
    // Room for four added spaces; a name with more capitals simply makes the text grow.
    out.reserve(serverKey.size() + 4);
    out += serverKey.left(1).toUpper();
    for (qsizetype i = 1; i < serverKey.size(); ++i) {
        const QChar c = serverKey[i];
        // Each capital from A to Z starts a word, so "maxLP" becomes "Max l p". The loop begins at
        // 1, so a leading capital gets no space before it.
        if (c >= u'A' && c <= u'Z') {
            out += QLatin1Char(' ');
            out += c.toLower();
        } else {
            out += c;
        }
    }
    return out;
}

// Keys must match exactly, whereas LabelOfKey ignores case in field names.
std::optional<QString> SymbolCsv::HeaderOf(const QString& columnKey) {
    for (const Column& c : Columns())
        if (c.Key == columnKey)
            return c.Field;
    return std::nullopt;
}

namespace {

// An absent number gives an empty cell, so it stays distinct from a stored 0.
QString CsvIntCell(const std::optional<int>& v) { return v ? QString::number(*v) : QString(); }

// Names each provider once, in the order first met, routing before connections: routing A, B and
// connections B, C give "A; B; C".
QString CsvPriceSources(const BrokerSymbol& s) {
    QStringList names;
    const auto add = [&names](const QString& name) {
        if (!names.contains(name))
            names.append(name);
    };
    for (const SymbolLpRouting& r : s.LpRouting)
        add(r.ProviderName);
    for (const SymbolLpConnection& c : s.LpConnections)
        add(c.ProviderName);
    return names.join(QStringLiteral("; "));
}

}  // namespace

// Cells hold the stored values, not the words or money texts of the detail view. An absent
// optional text and an empty one both give an empty cell.
QString SymbolCsv::Raw(const std::optional<QString>& key, const BrokerSymbol& s, std::optional<double> lastTickMs) {
    if (!key)
        return {};
    const QString& k = *key;
    const auto text = [](const std::optional<QString>& v) { return v.value_or(QString()); };
    if (k == u"symbol") return s.SymbolName;
    if (k == u"cat") return s.Category;
    if (k == u"on") return s.Enabled ? QStringLiteral("true") : QStringLiteral("false");
    if (k == u"mode") return s.TradingMode;
    if (k == u"maxexp") return s.MaxExposure;
    if (k == u"digits") return QString::number(s.Digits);
    if (k == u"markup") return s.SpreadMarkup;
    if (k == u"comm") return s.CommissionPerLot;
    if (k == u"swapl") return s.SwapLong;
    if (k == u"swaps") return s.SwapShort;
    if (k == u"minlot") return s.MinLot;
    if (k == u"maxlot") return s.MaxLot;
    if (k == u"step") return s.LotStep;
    if (k == u"stop") return CsvIntCell(s.StopLevel);
    if (k == u"slip") return text(s.MaxSlippagePoints);
    if (k == u"hedged") return s.HedgedMarginPct;
    if (k == u"sessions") return s.HoursSummary;
    if (k == u"book") return s.DefaultBookType;
    if (k == u"tsize") return text(s.TickSize);
    if (k == u"tvalue") return text(s.TickValue);
    if (k == u"mcur") return text(s.MarginCurrency);
    if (k == u"pcur") return text(s.ProfitCurrency);
    if (k == u"exec") return text(s.ExecutionMode);
    if (k == u"fill") return text(s.FillPolicy);
    if (k == u"swaptype") return text(s.SwapType);
    if (k == u"triple") return CsvIntCell(s.TripleSwapDay);
    if (k == u"freeze") return CsvIntCell(s.FreezeLevel);
    if (k == u"minit") return text(s.MarginInitial);
    if (k == u"mmaint") return text(s.MarginMaintenance);
    if (k == u"desc") return text(s.Description);
    if (k == u"order") return CsvIntCell(s.DisplayOrder);
    if (k == u"lp") return CsvPriceSources(s);
    if (k == u"csize") return text(s.ContractSize);
    if (k == u"bcur") return text(s.BaseCurrency);
    if (k == u"qcur") return text(s.QuoteCurrency);
    if (k == u"lasttick") {
        // Halves go to the even whole number (the default rounding mode).
        if (!lastTickMs || !std::isfinite(*lastTickMs))
            return {};
        // The 'f' format keeps a long age in plain digits: 12000000 and not 1.2e+07.
        return QString::number(std::nearbyint(*lastTickMs), 'f', 0);
    }
    return {};
}

// Keys "digits", "nope", "symbol", "digits" give the columns symbol, digits, digits: the unknown
// key goes, and "symbol" is not written a second time.
QString SymbolCsv::Export(const QList<BrokerSymbol>& symbols, const QStringList& keys, const LastTick& lastTick) {
    QStringList columns{QStringLiteral("symbol")};
    for (const QString& k : keys)
        if (k != u"symbol" && HeaderOf(k))
            columns.append(k);
    QStringList header;
    // Reading the optional without a test holds only because the loop above let catalogue keys
    // through.
    for (const QString& k : columns)
        header.append(*HeaderOf(k));
    QList<QStringList> rows;
    rows.reserve(symbols.size());
    for (const BrokerSymbol& s : symbols) {
        QStringList cells;
        for (const QString& k : columns) {
            // The callback is asked just for the "lasttick" column; without one the age stays
            // missing and the cell is empty.
            std::optional<double> age;
            if (k == u"lasttick" && lastTick)
                age = lastTick(s.SymbolName);
            cells.append(Raw(k, s, age));
        }
        rows.append(cells);
    }
    return ReportRange::Csv(header, rows);
}

// One pass over the text with two states, inside and outside quotes. Line feeds are counted in
// both, so a row's Line stays the line in the file even after a cell that spans several.
SymbolCsv::Parsed SymbolCsv::Parse(const QString& text) {
    Parsed out;
    QString cell;
    QStringList cells;
    // Tells a row with empty cells from a blank line: a line holding only "," or a pair of quotes
    // is kept, a blank one is dropped.
    bool touched = false;
    bool quoted = false;
    int line = 1;
    int rowLine = 1;
    int quoteLine = 0;
    // Adds the pending cell first, so "a," ends as two cells, "a" and an empty one. It then clears
    // the cell state for the next row but leaves rowLine to the caller.
    const auto endRow = [&] {
        cells.append(cell);
        const bool anyText = std::any_of(cells.cbegin(), cells.cend(), [](const QString& c) { return !c.isEmpty(); });
        if (touched || anyText)
            out.Rows.append(Row{cells, rowLine});
        cells = {};
        cell.clear();
        touched = false;
    };
    // A byte-order mark left in place would become part of the first header cell, and NameColumn
    // would not find symbolName there.
    qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // A doubled quote stands for one: "a""b" reads as a"b. The extra step skips the
                // second quote, which would otherwise close the cell.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
                continue;
            }
            cell += c;
            if (c == u'\n')
                ++line;
            continue;
        }
        if (c == u'"') {
            quoted = true;
            quoteLine = line;
            touched = true;
        } else if (c == u',') {
            cells.append(cell);
            cell.clear();
            touched = true;
        } else if (c == u'\r') {
            // dropped outside quotes
        } else if (c == u'\n') {
            // The row must be closed before rowLine moves on, because endRow stores rowLine as the
            // row's own line.
            endRow();
            ++line;
            rowLine = line;
        } else {
            cell += c;
            touched = true;
        }
    }
    // Takes in a last row without a line break. After a final line break everything is cleared, so
    // no extra row appears.
    if (!cell.isEmpty() || !cells.isEmpty() || touched)
        endRow();
    if (quoted)
        out.OpenQuoteLine = quoteLine;
    return out;
}

// Case counts here, and the first match wins when the column is repeated.
qsizetype SymbolCsv::NameColumn(const QStringList& header) {
    for (qsizetype i = 0; i < header.size(); ++i)
        if (header[i].trimmed() == u"symbolName")
            return i;
    return -1;
}

// The tests run in this order for a reason: an open quote may swallow the rest of the header, so
// it is reported before a missing symbolName column.
SymbolCsv::FileCheck SymbolCsv::CheckFile(const QString& text) {
    const Parsed p = Parse(text);
    if (p.Rows.isEmpty())
        return {QStringLiteral("The file is empty"), 0};
    const int rows = int(p.Rows.size()) - 1;
    if (p.OpenQuoteLine > 0)
        return {QStringLiteral("A quoted value opened on line %1 is never closed").arg(p.OpenQuoteLine), rows};
    if (NameColumn(p.Rows.first().Cells) < 0)
        return {QStringLiteral("The first line needs a symbolName column"), 0};
    if (rows == 0)
        return {QStringLiteral("The file has a header but no rows"), 0};
    // Exactly 2,000 data rows pass and 2,001 are refused. The message spells the limit out, so it
    // has to change along with MaxRows.
    if (rows > MaxRows)
        return {QStringLiteral("At most 2,000 rows in one import"), rows};
    return {QString(), rows};
}

}  // namespace ondel::backoffice
