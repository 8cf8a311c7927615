/*
 * Words group and symbol settings for display, and splits a selection for bulk actions into the
 * records to change and those to leave. The functions keep no state and compare codes exactly,
 * including case. The Plan methods return copies and send nothing themselves.
 */
#include "shared/backoffice/accounts/GroupsAndSymbols.h"

#include "shared/core/ExactDecimal.h"
#include "shared/trading/quotes/PricingMath.h"

namespace ondel::backoffice {

QString GroupText::HaltManyTitle(int n) {
    return n == 1 ? HaltTitle : QStringLiteral("HALT TRADING IN %1 GROUPS").arg(n);
}

QString GroupText::ResumeManyTitle(int n) {
    return n == 1 ? ResumeTitle : QStringLiteral("RESUME TRADING IN %1 GROUPS").arg(n);
}

// Works from the bare category and folds "DEALING" into "B-book"; the overload taking a group
// tells the two apart and returns empty for an unknown category.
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

// A halt outranks close-only, so a group with both set reads "TRADING HALTED".
QString GroupText::Status(const ManageGroup& g) {
    if (g.TradingHalted)
        return QStringLiteral("TRADING HALTED");
    return g.CloseOnly ? QStringLiteral("CLOSE-ONLY") : QStringLiteral("TRADING");
}

// With halt true, a trading group goes to the first list and an already halted one to the second,
// in selection order. Hedge groups are dropped, so the two sizes may add up to less than the
// selection.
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

// Parsing first lets "0.00" collapse to "0"; "1.5" becomes "+1.5" and "-2" stays as it is.
QString SymbolText::SignedMarkup(const QString& points) {
    const auto v = core::ExactDecimal::Parse(points);
    if (v && v->IsZero())
        return QStringLiteral("0");
    if (v && v->IsNegative())
        return points;
    return u'+' + points;
}

QString SymbolText::MarkupPoints(const BrokerSymbol& s) { return trading::PricingMath::Pts(trading::PricingMath::PipsToPoints(s.SpreadMarkup, s.Digits)); }

// The empty text is caught here because SignedMarkup would turn it into a lone "+".
QString SymbolText::MarkupCell(const BrokerSymbol& s) {
    const QString points = MarkupPoints(s);
    return points.isEmpty() ? QString() : SignedMarkup(points);
}

// "1234.5" becomes "1,234.50"; a missing value gives an empty text.
QString SymbolText::Money(const std::optional<QString>& text) {
    if (!text)
        return {};
    const auto v = core::ExactDecimal::Parse(*text);
    return v ? v->Format(u"#,##0.00") : *text;
}

QString SymbolMenu::Header(const BrokerSymbol& s) { return s.SymbolName + QStringLiteral(" \u00B7 ") + SymbolText::AssetClass(s.Category); }

// Before the first save the id entry is still listed, but disabled with the reason.
PickerModel SymbolMenu::CopyItems(const BrokerSymbol& s) {
    const bool saved = !s.BrokerSymbolId.isEmpty();
    return {{{QStringLiteral("name"), QStringLiteral("Symbol"), s.SymbolName, true, {}, {}},
             {QStringLiteral("id"), QStringLiteral("Symbol settings ID"), s.BrokerSymbolId, saved,
              saved ? QString() : QStringLiteral("not saved yet"), {}}},
            {}};
}

// Unlike the groups' Plan, every selected symbol lands in one of the two lists.
std::pair<QList<BrokerSymbol>, QList<BrokerSymbol>> SymbolMenu::Plan(const QList<BrokerSymbol>& selected, bool enable) {
    std::pair<QList<BrokerSymbol>, QList<BrokerSymbol>> out;
    // Support matters only for enabling: an unsupported symbol that is off is skipped, while one
    // that is on can still be switched off.
    for (const BrokerSymbol& s : selected)
        (s.Enabled != enable && (!enable || s.Supported) ? out.first : out.second).append(s);
    return out;
}

}  // namespace ondel::backoffice
