#include "shared/backoffice/accounts/GroupsAndSymbols.h"

namespace ondel::backoffice {

QString GroupText::HaltManyTitle(int n) {
    return n == 1 ? QStringLiteral("HALT GROUP TRADING") : QStringLiteral("HALT TRADING IN %1 GROUPS").arg(n);
}

QString GroupText::ResumeManyTitle(int n) {
    return n == 1 ? QStringLiteral("RESUME GROUP TRADING") : QStringLiteral("RESUME TRADING IN %1 GROUPS").arg(n);
}

std::optional<QString> GroupText::Handling(const std::optional<QString>& category) {
    if (!category)
        return std::nullopt;
    const QString& c = *category;
    if (c == u"A_BOOK")
        return QStringLiteral("A-book");
    if (c == u"B_BOOK" || c == u"DEALING")
        return QStringLiteral("B-book");
    if (c == u"REVERSAL")
        return QStringLiteral("Reverse trading");
    if (c == u"COVERAGE")
        return QStringLiteral("Hedge account");
    return c;
}

QString GroupText::Handling(const ManageGroup& g) {
    const QString& c = g.Category;
    if (c == u"B_BOOK")
        return QStringLiteral("B-book");
    if (c == u"DEALING")
        return QStringLiteral("Dealing");
    if (c == u"A_BOOK")
        return QStringLiteral("A-book");
    if (c == u"REVERSAL")
        return QStringLiteral("Reverse trading");
    if (c == u"COVERAGE")
        return QStringLiteral("Hedge account");
    return {};
}

QString GroupText::Sides(const QString& restriction) {
    if (restriction == u"BUY_ONLY")
        return QStringLiteral("BUY ONLY");
    if (restriction == u"SELL_ONLY")
        return QStringLiteral("SELL ONLY");
    return QStringLiteral("BOTH SIDES");
}

QString GroupText::Status(const ManageGroup& g) {
    if (g.TradingHalted)
        return QStringLiteral("TRADING HALTED");
    return g.CloseOnly ? QStringLiteral("CLOSE-ONLY") : QStringLiteral("TRADING");
}

std::pair<QList<ManageGroup>, QList<ManageGroup>> GroupImpact::Plan(const QList<ManageGroup>& selected, bool halt) {
    std::pair<QList<ManageGroup>, QList<ManageGroup>> out;
    for (const ManageGroup& g : selected) {
        if (!GroupMenu::Selectable(g))
            continue;
        (g.TradingHalted != halt ? out.first : out.second).append(g);
    }
    return out;
}

QString SymbolText::Sides(const QString& tradingMode) {
    if (tradingMode == u"BUY_ONLY")
        return QStringLiteral("BUY ONLY");
    if (tradingMode == u"SELL_ONLY")
        return QStringLiteral("SELL ONLY");
    if (tradingMode == u"CLOSE_ONLY")
        return QStringLiteral("CLOSE ONLY");
    return QStringLiteral("BOTH SIDES");
}

QString SymbolMenu::Header(const BrokerSymbol& s) { return s.SymbolName + QStringLiteral(" \u00B7 ") + s.Category.toUpper(); }

std::pair<QList<BrokerSymbol>, QList<BrokerSymbol>> SymbolMenu::Plan(const QList<BrokerSymbol>& selected, bool enable) {
    std::pair<QList<BrokerSymbol>, QList<BrokerSymbol>> out;
    for (const BrokerSymbol& s : selected)
        (s.Enabled != enable && (!enable || s.Supported) ? out.first : out.second).append(s);
    return out;
}

}  // namespace ondel::backoffice
