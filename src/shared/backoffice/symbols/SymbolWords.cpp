/*
 * Turns a symbol's stored codes into display words, steps codes to their next value and describes
 * where its prices come from. The word functions for codes share one lookup, and NotSet stands in
 * wherever a value is absent. The stepping functions take and return stored values, so their
 * results can be passed straight back to the word functions. The two price source functions read
 * the same routing rules and connections, one as separate lines and the other as a single cell.
 */
#include "shared/backoffice/symbols/SymbolWords.h"

#include <algorithm>

namespace ondel::backoffice {

namespace {

QString WordOf(const std::optional<QString>& code, std::initializer_list<std::pair<const char*, const char*>> words) {
    if (!code || code->isEmpty())
        return SymbolWords::NotSet;
    for (const auto& [c, w] : words)
        if (*code == QLatin1String(c))
            return QString::fromUtf8(w);
    // A code missing from the table is shown as it is, so an unfamiliar value stays visible
    // instead of looking unset.
    return *code;
}

}  // namespace

const QStringList& SymbolWords::TradeModes() {
    static const QStringList modes{"BOTH", "BUY_ONLY", "SELL_ONLY", "CLOSE_ONLY"};
    return modes;
}

// Sunday comes first because TripleDay uses the day number, 0 to 6, as an index into this list.
const QStringList& SymbolWords::DayNames() {
    static const QStringList days{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return days;
}

QString SymbolWords::TradeMode(const std::optional<QString>& code) {
    return WordOf(code, {{"BOTH", "Full"}, {"BUY_ONLY", "Long only"}, {"SELL_ONLY", "Short only"}, {"CLOSE_ONLY", "Close only"}});
}

QString SymbolWords::Execution(const std::optional<QString>& code) { return WordOf(code, {{"MARKET", "Market"}, {"INSTANT", "Instant"}}); }

QString SymbolWords::Fill(const std::optional<QString>& code) { return WordOf(code, {{"FOK", "Fill or kill"}, {"IOC", "Immediate or cancel"}}); }

QString SymbolWords::SwapKind(const std::optional<QString>& code) {
    return WordOf(code, {{"POINTS", "Points"}, {"PERCENT", "Percent"}, {"MONEY", "Money"}});
}

QString SymbolWords::Book(const std::optional<QString>& code) { return WordOf(code, {{"A_BOOK", "A-book"}, {"B_BOOK", "B-book"}}); }

QString SymbolWords::TripleDay(std::optional<int> day) { return day && *day >= 0 && *day <= 6 ? DayNames()[*day] : NotSet; }

// Blank text counts as unset, but any other text comes back with its outer spaces intact.
QString SymbolWords::Or(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty() ? *text : NotSet; }

QString SymbolWords::Or(std::optional<int> number) { return number ? QString::number(*number) : NotSet; }

QString SymbolWords::NextTradeMode(const std::optional<QString>& code) {
    // An absent or unknown code gives -1 and restarts at BOTH; CLOSE_ONLY at index 3 wraps to (3 +
    // 1) % 4 = 0, BOTH again.
    const qsizetype i = code ? TradeModes().indexOf(*code) : -1;
    return i < 0 ? TradeModes().first() : TradeModes()[(i + 1) % TradeModes().size()];
}

// With the options FOK and IOC the cycle runs none, FOK, IOC, none. An unknown code also goes to
// none, so the following step starts at the first option.
std::optional<QString> SymbolWords::NextOf(const std::optional<QString>& code, const QStringList& options) {
    if (!code || code->isEmpty())
        return options.isEmpty() ? std::nullopt : std::optional(options.first());
    const qsizetype i = options.indexOf(*code);
    if (i < 0 || i + 1 >= options.size())
        return std::nullopt;
    return options[i + 1];
}

// Runs from none to 0, up to 6 and back to none; a number outside 0 to 6 also becomes none.
std::optional<int> SymbolWords::NextTripleDay(std::optional<int> day) {
    if (!day)
        return 0;
    if (*day >= 0 && *day <= 5)
        return *day + 1;
    return std::nullopt;
}

// The length is measured after trimming, so outer spaces do not count towards the 80. The name
// itself is not changed, and an empty result means it is acceptable.
QString SymbolWords::CheckLpName(const QString& name) {
    const QString t = name.trimmed();
    if (t.isEmpty())
        return QStringLiteral("Name: 1 to 80 characters");
    if (t.size() > 80)
        return QStringLiteral("Name: at most 80 characters");
    return {};
}

QString SymbolWords::LpNameOf(const QString& text) {
    const qsizetype at = text.indexOf(QStringLiteral(" \u00B7 "));
    return at < 0 ? text : text.left(at);
}

QList<SymbolWords::SourceLine> SymbolWords::PriceSource(const BrokerSymbol& s) {
    QList<SymbolLpRouting> rules = s.LpRouting;
    // Lowest priority number first; the stable sort keeps rules of equal priority in their stored
    // order.
    std::stable_sort(rules.begin(), rules.end(), [](const SymbolLpRouting& a, const SymbolLpRouting& b) { return a.Priority < b.Priority; });
    const auto state = [](bool on) { return on ? QStringLiteral(" \u00B7 enabled") : QStringLiteral(" \u00B7 disabled"); };
    QList<SourceLine> out;
    // The link prefers the provider's id and falls back to its name when the id is empty.
    for (const SymbolLpRouting& r : rules)
        out.append({QStringLiteral("LP routing"), r.ProviderName + state(r.Enabled),
                    r.ProviderId.isEmpty() ? QStringLiteral("lpname:") + r.ProviderName : QStringLiteral("lp:") + r.ProviderId});
    for (const SymbolLpConnection& c : s.LpConnections)
        out.append({QStringLiteral("LP connection"),
                    c.ProviderName + (c.Role.isEmpty() ? QString() : QStringLiteral(" \u00B7 ") + c.Role.toLower()) + state(c.Enabled),
                    QStringLiteral("lpname:") + c.ProviderName});
    return out;
}

QString SymbolWords::PriceSourceCell(const BrokerSymbol& s) {
    QStringList names;
    // Compares the finished text, so a provider that is enabled in both lists appears once, while
    // one that is on in one place and off in another appears as both "X" and "X (off)".
    const auto add = [&names](const QString& name, bool enabled) {
        const QString text = enabled ? name : name + QStringLiteral(" (off)");
        if (!names.contains(text))
            names.append(text);
    };
    for (const SymbolLpRouting& r : s.LpRouting)
        add(r.ProviderName, r.Enabled);
    for (const SymbolLpConnection& c : s.LpConnections)
        add(c.ProviderName, c.Enabled);
    return names.isEmpty() ? NotSet : names.join(QStringLiteral(", "));
}

}  // namespace ondel::backoffice
