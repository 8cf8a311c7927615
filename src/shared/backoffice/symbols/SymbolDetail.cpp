/*
 * Prepares a symbol's detail view, applies a typed change to one of its fields and works out new
 * display order numbers when a symbol is moved. These parts share no changing state: each takes
 * records and returns new values, leaving the caller's symbols as they were. SymbolSections turns
 * a record into titled figures, and SymbolEdit returns either a changed copy or a refusal.
 * SymbolOrder sorts the list, rearranges it and reports just the symbols whose stored number no
 * longer fits their place.
 */
#include "shared/backoffice/symbols/SymbolDetail.h"

#include "shared/backoffice/accounts/GroupsAndSymbols.h"
#include "shared/backoffice/records/BoFields.h"
#include "shared/backoffice/symbols/SymbolWords.h"
#include "shared/trading/numbers/NumberText.h"

#include <algorithm>
#include <climits>

namespace ondel::backoffice {

namespace {

// Letters of either case pass; Apply stores them in capitals, so "usd" becomes "USD".
bool EditCurrency(const QString& text) {
    return text.size() == 3 && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

// Compares each stored number with the 1-based place. An absent number differs as well, and gaps
// are closed: a list stored as 10, 20, 30 comes back as 1, 2, 3, so one move can change symbols
// that were not moved.
QList<SymbolOrder::Change> OrderChanges(const QList<BrokerSymbol>& order) {
    QList<SymbolOrder::Change> out;
    for (qsizetype i = 0; i < order.size(); ++i)
        if (order[i].DisplayOrder != std::optional<int>(int(i + 1)))
            out.append({order[i].BrokerSymbolId, int(i + 1)});
    return out;
}

// Gives -1 for an id that is not in the list, which includes symbols that Sorted left out for
// having no id.
qsizetype OrderIndex(const QList<BrokerSymbol>& order, const QString& id) {
    for (qsizetype i = 0; i < order.size(); ++i)
        if (order[i].BrokerSymbolId == id)
            return i;
    return -1;
}

}  // namespace

// For picks these titles by index, so their order must stay in step with the list it returns.
const QStringList& SymbolSections::Order() {
    static const QStringList titles{"Pricing", "Trading", "Swaps", "Margin", "Sessions"};
    return titles;
}

// A missing or blank value shows as NotSet in the "mu" tone, whatever tone was passed. Any other
// value is shown as stored, without trimming.
Figure SymbolSections::F(const QString& label, const std::optional<QString>& value, const QString& tone) {
    if (!value || value->trimmed().isEmpty())
        return {label, SymbolWords::NotSet, QStringLiteral("mu"), {}};
    return {label, *value, tone, {}};
}

QList<SymbolSection> SymbolSections::For(const BrokerSymbol& s) {
    // The stored text decides, not the shown one: an empty value becomes nullopt, which F then
    // writes as NotSet, even if the formatter made some text of it.
    const auto whenText = [](const QString& text, const QString& shown) { return text.isEmpty() ? std::nullopt : std::optional(shown); };
    const auto optText = [](const std::optional<QString>& v, auto word) -> std::optional<QString> {
        return v && !v->isEmpty() ? std::optional(word(*v)) : std::nullopt;
    };
    const auto number = [](const std::optional<int>& v) { return v ? std::optional(QString::number(*v)) : std::nullopt; };
    // Goes by the leading minus of the stored text without reading a number: "-1.5" gets "dn",
    // "1.5" gets no tone.
    const auto down = [](const QString& stored) { return stored.startsWith(u'-') ? QStringLiteral("dn") : QString(); };

    // The last figure prefers the effective slippage cap and falls back to the symbol's own one
    // when that is empty.
    QList<Figure> pricing{{QStringLiteral("Asset class"), s.Category.toUpper(), {}, {}},
                          {QStringLiteral("Price digits"), QString::number(s.Digits), {}, {}},
                          F(QStringLiteral("Your markup (points)"), SymbolText::MarkupCell(s)),
                          F(QStringLiteral("Commission (per lot)"), whenText(s.CommissionPerLot, SymbolText::Money(s.CommissionPerLot))),
                          F(QStringLiteral("Tick size"), s.TickSize),
                          F(QStringLiteral("Tick value"), s.TickValue),
                          F(QStringLiteral("Slippage cap (points)"),
                            s.EffectiveMaxSlippagePoints.isEmpty() ? s.MaxSlippagePoints : std::optional(s.EffectiveMaxSlippagePoints))};
    // Each source adds a figure of its own, so this section varies in length. With no source a
    // single NotSet figure takes the place.
    const auto sources = SymbolWords::PriceSource(s);
    for (const auto& line : sources)
        pricing.append({line.Kind, line.Text, {}, line.Link});
    if (sources.isEmpty())
        pricing.append({QStringLiteral("Price source"), SymbolWords::NotSet, QStringLiteral("mu"), {}});

    // An empty text and exactly "0" both stand for no limit; the comparison is on the text.
    const bool noLimit = s.MaxExposure.isEmpty() || s.MaxExposure == u"0";
    // A trade mode that is set to anything but BOTH gets the "am" tone. The volume figures do not
    // go through F, so they show the stored text as it is.
    const QList<Figure> trading{
        {QStringLiteral("Trade mode"), SymbolWords::TradeMode(s.TradingMode), s.TradingMode.isEmpty() || s.TradingMode == u"BOTH" ? QString() : QStringLiteral("am"), {}},
        F(QStringLiteral("Execution mode"), optText(s.ExecutionMode, [](const QString& c) { return SymbolWords::Execution(c); })),
        F(QStringLiteral("Fill policy"), optText(s.FillPolicy, [](const QString& c) { return SymbolWords::Fill(c); })),
        {QStringLiteral("Min volume (lots)"), s.MinLot, {}, {}},
        {QStringLiteral("Max volume (lots)"), s.MaxLot, {}, {}},
        {QStringLiteral("Volume step (lots)"), s.LotStep, {}, {}},
        {QStringLiteral("Max lots per account (lots)"), noLimit ? SymbolWords::NoLimit : s.MaxExposure, noLimit ? QStringLiteral("mu") : QString(), {}},
        F(QStringLiteral("Contract size"), s.ContractSize),
        F(QStringLiteral("Base currency"), s.BaseCurrency),
        F(QStringLiteral("Quote currency"), s.QuoteCurrency),
        F(QStringLiteral("Stop level (points)"), number(s.StopLevel)),
        F(QStringLiteral("Freeze level (points)"), number(s.FreezeLevel)),
        F(QStringLiteral("Default book"), whenText(s.DefaultBookType, SymbolWords::Book(s.DefaultBookType))),
        F(QStringLiteral("Display order"), number(s.DisplayOrder)),
        F(QStringLiteral("Description"), s.Description)};
    const QList<Figure> swaps{F(QStringLiteral("Swap type"), optText(s.SwapType, [](const QString& c) { return SymbolWords::SwapKind(c); })),
                              {QStringLiteral("Swap long (per lot)"), SymbolText::Money(s.SwapLong), down(s.SwapLong), {}},
                              {QStringLiteral("Swap short (per lot)"), SymbolText::Money(s.SwapShort), down(s.SwapShort), {}},
                              F(QStringLiteral("Triple swap day"), s.TripleSwapDay ? std::optional(SymbolWords::TripleDay(s.TripleSwapDay)) : std::nullopt)};
    const QList<Figure> margin{F(QStringLiteral("Margin currency"), s.MarginCurrency), F(QStringLiteral("Profit currency"), s.ProfitCurrency),
                               F(QStringLiteral("Initial margin rate"), s.MarginInitial),
                               F(QStringLiteral("Maintenance margin rate"), s.MarginMaintenance),
                               {QStringLiteral("Hedged margin (%)"), s.HedgedMarginPct, {}, {}}};
    // Kinds are compared exactly, so a session of another kind is in neither count.
    const auto count = [&s](const char* kind) {
        return int(std::count_if(s.Sessions.cbegin(), s.Sessions.cend(), [kind](const SymbolSession& x) { return x.Kind == QLatin1String(kind); }));
    };
    const int trade = count("TRADE"), quote = count("QUOTE");
    // A missing time zone and an empty one both show as UTC. value_or covers the missing case, so
    // the optional is read directly only when it holds a value.
    const QList<Figure> sessions{F(QStringLiteral("Hours"), s.HoursSummary),
                                 {QStringLiteral("Trade windows"), QString::number(trade), trade == 0 ? QStringLiteral("mu") : QString(), {}},
                                 {QStringLiteral("Quote windows"), QString::number(quote), quote == 0 ? QStringLiteral("mu") : QString(), {}},
                                 F(QStringLiteral("Time zone"), s.TimeZone.value_or(QString()).isEmpty() ? QStringLiteral("UTC") : *s.TimeZone)};
    return {{Order()[0], pricing}, {Order()[1], trading}, {Order()[2], swaps}, {Order()[3], margin}, {Order()[4], sessions}};
}

// These are the keys Apply has a branch for. A key added here alone would be refused there without
// a message.
const QStringList& SymbolEdit::Keys() {
    static const QStringList keys{"tsize", "tvalue", "mcur", "pcur", "freeze", "minit", "mmaint", "order", "desc"};
    return keys;
}

// Checks a typed decimal and returns the parsed number's own text, not the text as typed. Missing,
// unreadable and negative input and input with too many decimals all give no value, so a caller
// cannot tell them apart.
std::optional<QString> SymbolEdit::DecText(const std::optional<QString>& text, int places) {
    if (!text)
        return std::nullopt;
    QString t = text->trimmed();
    // A trailing sign reads as a leading one.
    if (t.endsWith(u'+') || t.endsWith(u'-')) {
        // "5-" becomes "-5" and is then refused as negative, instead of failing as unreadable.
        t = t.right(1) + t.left(t.size() - 1).trimmed();
    }
    // Counts decimals as typed, trailing zeros included: with 4 places "1.2500" passes this test
    // and "1.00000" does not.
    const qsizetype dot = t.indexOf(u'.');
    if (dot >= 0 && t.size() - dot - 1 > places)
        return std::nullopt;
    const auto v = trading::NumberText::ReadDecimal(t);
    // The scale is tested on the parsed number too, so the limit does not rest on the typed dot
    // alone. Zero is allowed.
    if (!v || !v->IsValid() || v->IsNegative() || v->Scale() > places)
        return std::nullopt;
    return v->ToText();
}

bool SymbolEdit::Dec(const std::optional<QString>& text, int places) { return DecText(text, places).has_value(); }

// Returns the changed copy with an empty message, or no symbol with the reason. Blank input clears
// the field instead of being refused. For an unknown key both parts are empty, so callers must
// look at the symbol, not the message, to know whether the change was made.
std::pair<std::optional<BrokerSymbol>, QString> SymbolEdit::Apply(const BrokerSymbol& symbol, const QString& key, const std::optional<QString>& typed) {
    const QString text = typed.value_or(QString()).trimmed();
    BrokerSymbol s = symbol;
    // The member pointer chooses the field, so one helper serves all decimal fields. It writes to
    // the copy s and returns it; on a refusal the copy is not handed out.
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
        const auto v = bo::DigitsInt32(text);
        if (!v)
            return {std::nullopt, QString::fromUtf8(message)};
        s.*field = *v;
        return {s, {}};
    };
    // The number of places is written twice, as the argument and in the message; both must change
    // together.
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
        // Counted after trimming, in QString's UTF-16 units: 500 pass, 501 are refused.
        if (text.size() > 500)
            return {std::nullopt, QStringLiteral("Description: at most 500 characters")};
        s.Description = text.isEmpty() ? std::nullopt : std::optional(text);
        return {s, {}};
    }
    return {std::nullopt, {}};
}

// Symbols without an id are dropped, since a change is addressed by id. Those without a number go
// last, and equal numbers are ordered by name: A without one, C 2, B 2, D 1 gives D, B, C, A.
QList<BrokerSymbol> SymbolOrder::Sorted(const QList<BrokerSymbol>& symbols) {
    QList<BrokerSymbol> out;
    std::copy_if(symbols.cbegin(), symbols.cend(), std::back_inserter(out), [](const BrokerSymbol& s) { return !s.BrokerSymbolId.isEmpty(); });
    // A stable sort keeps the given order for symbols equal in both number and name, so the result
    // is repeatable.
    std::stable_sort(out.begin(), out.end(), [](const BrokerSymbol& a, const BrokerSymbol& b) {
        const int oa = a.DisplayOrder.value_or(INT_MAX), ob = b.DisplayOrder.value_or(INT_MAX);
        if (oa != ob)
            return oa < ob;
        return a.SymbolName < b.SymbolName;
    });
    return out;
}

// The symbol takes the target's place and those between shift by one. From A, B, C, D, moving A to
// C gives B, C, A, D, while moving D to B gives A, D, B, C. An unknown id or the symbol's own
// place gives no changes.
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
    // The index needs its own test: an unknown id gives -1, and with a step of 1 the other place
    // would be 0, which looks valid.
    if (from < 0 || other < 0 || other >= order.size())
        return {};
    // Swaps the two and leaves those between alone: in A, B, C a step of 2 from A gives C, B, A,
    // where MovedTo would give B, C, A.
    order.swapItemsAt(from, other);
    return OrderChanges(order);
}

}  // namespace ondel::backoffice
