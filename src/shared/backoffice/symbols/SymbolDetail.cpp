#include "shared/backoffice/symbols/SymbolDetail.h"

#include "shared/trading/numbers/NumberText.h"

#include <algorithm>
#include <climits>

namespace ondel::backoffice {

namespace {

std::optional<int> EditWhole(const QString& text) {
    if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? std::optional(v) : std::nullopt;
}

bool EditCurrency(const QString& text) {
    return text.size() == 3 && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

QList<SymbolOrder::Change> OrderChanges(const QList<BrokerSymbol>& order) {
    QList<SymbolOrder::Change> out;
    for (qsizetype i = 0; i < order.size(); ++i)
        if (order[i].DisplayOrder != std::optional<int>(int(i + 1)))
            out.append({order[i].BrokerSymbolId, int(i + 1)});
    return out;
}

qsizetype OrderIndex(const QList<BrokerSymbol>& order, const QString& id) {
    for (qsizetype i = 0; i < order.size(); ++i)
        if (order[i].BrokerSymbolId == id)
            return i;
    return -1;
}

}  // namespace

const QStringList& SymbolEdit::Keys() {
    static const QStringList keys{"tsize", "tvalue", "mcur", "pcur", "freeze", "minit", "mmaint", "order", "desc"};
    return keys;
}

std::optional<QString> SymbolEdit::DecText(const std::optional<QString>& text, int places) {
    if (!text)
        return std::nullopt;
    QString t = text->trimmed();
    // A trailing sign reads as a leading one.
    if (t.endsWith(u'+') || t.endsWith(u'-')) {
        t = t.right(1) + t.left(t.size() - 1).trimmed();
    }
    const qsizetype dot = t.indexOf(u'.');
    if (dot >= 0 && t.size() - dot - 1 > places)
        return std::nullopt;
    const auto v = trading::NumberText::ReadDecimal(t);
    if (!v || !v->IsValid() || v->IsNegative() || v->Scale() > places)
        return std::nullopt;
    return v->ToText();
}

bool SymbolEdit::Dec(const std::optional<QString>& text, int places) { return DecText(text, places).has_value(); }

std::pair<std::optional<BrokerSymbol>, QString> SymbolEdit::Apply(const BrokerSymbol& symbol, const QString& key, const std::optional<QString>& typed) {
    const QString text = typed.value_or(QString()).trimmed();
    BrokerSymbol s = symbol;
    const auto dec = [&](std::optional<QString> BrokerSymbol::*field, int places, const char* message) -> std::pair<std::optional<BrokerSymbol>, QString> {
        if (text.isEmpty()) {
            s.*field = std::nullopt;
            return {s, {}};
        }
        const auto value = DecText(text, places);
        if (!value)
            return {std::nullopt, QString::fromUtf8(message)};
        s.*field = *value;
        return {s, {}};
    };
    const auto currency = [&](std::optional<QString> BrokerSymbol::*field, const char* label) -> std::pair<std::optional<BrokerSymbol>, QString> {
        if (text.isEmpty()) {
            s.*field = std::nullopt;
            return {s, {}};
        }
        if (!EditCurrency(text))
            return {std::nullopt, QString::fromUtf8(label) + QStringLiteral(": 3 letters like USD")};
        s.*field = text.toUpper();
        return {s, {}};
    };
    const auto whole = [&](std::optional<int> BrokerSymbol::*field, const char* message) -> std::pair<std::optional<BrokerSymbol>, QString> {
        if (text.isEmpty()) {
            s.*field = std::nullopt;
            return {s, {}};
        }
        const auto v = EditWhole(text);
        if (!v)
            return {std::nullopt, QString::fromUtf8(message)};
        s.*field = *v;
        return {s, {}};
    };
    if (key == u"tsize")
        return dec(&BrokerSymbol::TickSize, 10, "Tick size: a number, 0 or more, up to 10 decimals");
    if (key == u"tvalue")
        return dec(&BrokerSymbol::TickValue, 6, "Tick value: a number, 0 or more, up to 6 decimals");
    if (key == u"minit")
        return dec(&BrokerSymbol::MarginInitial, 4, "Initial margin rate: a number, 0 or more, up to 4 decimals");
    if (key == u"mmaint")
        return dec(&BrokerSymbol::MarginMaintenance, 4, "Maintenance margin rate: a number, 0 or more, up to 4 decimals");
    if (key == u"mcur")
        return currency(&BrokerSymbol::MarginCurrency, "Margin currency");
    if (key == u"pcur")
        return currency(&BrokerSymbol::ProfitCurrency, "Profit currency");
    if (key == u"freeze")
        return whole(&BrokerSymbol::FreezeLevel, "Freeze level: a whole number of points");
    if (key == u"order")
        return whole(&BrokerSymbol::DisplayOrder, "Display order: a whole number");
    if (key == u"desc") {
        if (text.size() > 500)
            return {std::nullopt, QStringLiteral("Description: at most 500 characters")};
        s.Description = text.isEmpty() ? std::nullopt : std::optional(text);
        return {s, {}};
    }
    return {std::nullopt, {}};
}

QList<BrokerSymbol> SymbolOrder::Sorted(const QList<BrokerSymbol>& symbols) {
    QList<BrokerSymbol> out;
    std::copy_if(symbols.cbegin(), symbols.cend(), std::back_inserter(out), [](const BrokerSymbol& s) { return !s.BrokerSymbolId.isEmpty(); });
    std::stable_sort(out.begin(), out.end(), [](const BrokerSymbol& a, const BrokerSymbol& b) {
        const int oa = a.DisplayOrder.value_or(INT_MAX), ob = b.DisplayOrder.value_or(INT_MAX);
        if (oa != ob)
            return oa < ob;
        return a.SymbolName < b.SymbolName;
    });
    return out;
}

QList<SymbolOrder::Change> SymbolOrder::MovedTo(const QList<BrokerSymbol>& symbols, const QString& brokerSymbolId, const QString& targetBrokerSymbolId) {
    QList<BrokerSymbol> order = Sorted(symbols);
    const qsizetype from = OrderIndex(order, brokerSymbolId);
    const qsizetype to = OrderIndex(order, targetBrokerSymbolId);
    if (from < 0 || to < 0 || from == to)
        return {};
    order.move(from, to);
    return OrderChanges(order);
}

QList<SymbolOrder::Change> SymbolOrder::Moved(const QList<BrokerSymbol>& symbols, const QString& brokerSymbolId, int step) {
    QList<BrokerSymbol> order = Sorted(symbols);
    const qsizetype from = OrderIndex(order, brokerSymbolId);
    const qsizetype other = from + step;
    if (from < 0 || other < 0 || other >= order.size())
        return {};
    order.swapItemsAt(from, other);
    return OrderChanges(order);
}

}  // namespace ondel::backoffice
