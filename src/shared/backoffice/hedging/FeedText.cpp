/*
 * Turns price feed statistics into the words, tones, menus, figure rows and CSV text that staff
 * read. The cell, state, order and status texts share one precedence: market closed first, then
 * off quotes, and the age of the last price counts only when neither holds. Staleness comes from
 * FeedText::IsStale, while the tone of an age uses the separate limits in FeedAge. The functions
 * keep no state between calls, so each result depends only on its arguments.
 */
#include "shared/backoffice/hedging/FeedText.h"

#include "shared/backoffice/framework/DashboardTexts.h"
#include "shared/backoffice/hedging/HedgingMenus.h"
#include "shared/backoffice/statements/ReportRange.h"
#include "shared/core/Decimal.h"
#include "shared/core/FormulaGuard.h"

#include <algorithm>
#include <cmath>

namespace ondel::backoffice {

using core::Decimal;

namespace {
// Tone for what is neither good nor bad, such as a closed market, so that an old price there
// raises no alarm.
const QString FeedMu = QStringLiteral("mu");

// Rounds down, so a unit shows only once it is complete: 1999 ms gives "1 s", not "2 s". The cast
// needs a finite value, which Text ensures before calling.
QString FeedWhole(double v) { return QString::number(qint64(std::floor(v))); }
}  // namespace

// Both limits are exclusive: 4999 is "ok", 5000 is "am" and 30000 is "dn". NaN fails both
// comparisons and so ends as "dn".
QString FeedAge::Tone(double ms) {
    if (ms < GreenBelowMs)
        return QStringLiteral("ok");
    return ms < AmberBelowMs ? QStringLiteral("am") : QStringLiteral("dn");
}

// Negative, infinite and NaN ages all read as 0 ms. Above that the largest fitting unit is used
// without decimals: 59,999 gives "59 s" and 60,000 gives "1 m". Hours are the last unit, so two
// days read "48 h".
QString FeedAge::Text(double ms) {
    const double v = std::isfinite(ms) ? std::max(0.0, ms) : 0.0;
    if (v < 1000)
        return Decimal::Format(v, 0) + QStringLiteral(" ms");
    if (v < 60000)
        return FeedWhole(v / 1000) + QStringLiteral(" s");
    if (v < 3'600'000)
        return FeedWhole(v / 60000) + QStringLiteral(" m");
    return FeedWhole(v / 3'600'000) + QStringLiteral(" h");
}

// Halves go to the even neighbour before grouping, so 1234.5 gives "1,234 ms" and 1235.5 gives
// "1,236 ms".
QString FeedAge::PingText(double ms) { return Decimal::Format(Decimal::RoundHalfEven(ms, 0), u"#,##0") + QStringLiteral(" ms"); }

QString FeedAge::DelayText(double ms) { return QStringLiteral("95% within ") + PingText(ms); }

// None means there is no delay to show, which differs from a delay of 0. A value sent as a string
// is not parsed and also gives none.
std::optional<double> FeedAge::Delay95(const std::optional<io::JsonElement>& stats) {
    if (!stats || !stats->IsObject())
        return std::nullopt;
    const io::JsonElement v = stats->Get(u"ea_to_engine_ms_p95");
    return v.IsNumber() ? v.Double() : std::nullopt;
}

// Returns the text first and its tone second. For a closed or off-quotes symbol the age is left
// out altogether, because it grows without anything being wrong.
std::pair<QString, QString> FeedAge::Cell(const FeedSymbolStat& s) {
    if (s.MarketClosed())
        return {FeedText::MarketClosed, FeedMu};
    if (s.OffQuotes())
        return {FeedText::OffQuotes, FeedMu};
    return {Text(s.LastTickAgeMs), Tone(s.LastTickAgeMs)};
}

QString FeedText::State(const FeedSymbolStat& s) {
    if (s.MarketClosed())
        return MarketClosed;
    if (s.OffQuotes())
        return OffQuotes;
    return State(s.LastTickAgeMs);
}

// Follows the same limit as IsStale: at exactly 15,000 ms an order can still fill, just above it
// waits.
QString FeedText::Orders(double ms) {
    return IsStale(ms) ? QStringLiteral("wait for a fresh price (older than 15 s)") : QStringLiteral("can fill at this price");
}

QString FeedText::Orders(const FeedSymbolStat& s) {
    // The opening time is added only when it is known; otherwise the sentence ends after "closed",
    // with no dangling "opens".
    if (s.MarketClosed())
        return QStringLiteral("the market is closed") +
               (s.NextOpenAt.isEmpty() ? QString() : QStringLiteral(", opens ") + DayLabels::DayTime(s.NextOpenAt) + QStringLiteral(" UTC"));
    if (s.OffQuotes())
        return QStringLiteral("this symbol is not quoting");
    return Orders(s.LastTickAgeMs);
}

// With trading down the counts are ignored, since they would describe prices nobody can trade on.
// Otherwise live and stale show even at 0, but closed only above 0: 12, 1, 0 gives "12 LIVE · 1
// STALE".
QString FeedText::Stat(bool tradingUp, int live, int stale, int closed) {
    if (!tradingUp)
        return QStringLiteral("TRADING OFFLINE");
    QString s = QString::number(live) + QStringLiteral(" LIVE \u00B7 ") + QString::number(stale) + QStringLiteral(" STALE");
    if (closed > 0)
        s += QStringLiteral(" \u00B7 ") + QString::number(closed) + QStringLiteral(" CLOSED");
    return s;
}

QString FeedText::AckTile(const QString& typical, const QString& slow) {
    return typical.isEmpty() && slow.isEmpty() ? NoOrdersYet : typical + QStringLiteral(" / ") + slow;
}

// Sorts a copy, so the caller's list keeps its order. Stale symbols come first, then names
// ascending. Closed and off-quotes symbols are not stale and therefore sort among the live ones.
QList<FeedSymbolStat> FeedText::Order(const QList<FeedSymbolStat>& symbols) {
    QList<FeedSymbolStat> out = symbols;
    std::stable_sort(out.begin(), out.end(), [](const FeedSymbolStat& a, const FeedSymbolStat& b) {
        const bool sa = IsStale(a), sb = IsStale(b);
        if (sa != sb)
            return sa;
        return a.Symbol < b.Symbol;
    });
    return out;
}

// Finer than FeedAge::Text: seconds and hours carry one decimal, so 12,300 gives "12.3 s" and
// 5,400,000 gives "1.5 h". Hours run up to 48, and 172,800,000 is the first value shown in days,
// as "2 d".
QString FeedText::Age(double ms) {
    if (ms < 1000)   // not clamped: a negative age shows as it is
        return Decimal::Format(ms, 0) + QStringLiteral(" ms");
    if (ms < 60000)
        return Decimal::Format(ms / 1000, 1) + QStringLiteral(" s");
    if (ms < 3'600'000)
        return Decimal::Format(ms / 60000, 0) + QStringLiteral(" m");
    if (ms < 172'800'000)
        return Decimal::Format(ms / 3'600'000, 1) + QStringLiteral(" h");
    return Decimal::Format(ms / 86'400'000, 0) + QStringLiteral(" d");
}

// The title uses the state of the whole symbol, so a closed market reads as closed there and not
// as stale.
EntityMenuDef FeedMenu::Build(const FeedSymbolStat& s, const std::function<bool(const QString&)>& canOpen) {
    return {s.Symbol + QStringLiteral(" \u00B7 ") + FeedText::State(s),
            {HedgingNavItem(QStringLiteral("settings"), QStringLiteral("Symbol settings"), true, canOpen, "SYM"),
             HedgingNavItem(QStringLiteral("exposure"), QStringLiteral("Live exposure for this symbol"), false, canOpen, "EXP")}};
}

PickerModel FeedMenu::CopyItems(const FeedSymbolStat& s) {
    // A missing price keeps its row, with an empty value and the reason "no price", so the list
    // has the same rows for every symbol.
    const auto price = [](const QString& id, const QString& label, const QString& value, bool has) {
        return PickerItem{id, label, has ? value : QString(), has, has ? QString() : QStringLiteral("no price")};
    };
    return {{{QStringLiteral("symbol"), QStringLiteral("Symbol"), s.Symbol},
             price(QStringLiteral("bid"), QStringLiteral("Bid"), s.Bid, !s.Bid.isEmpty()),
             price(QStringLiteral("ask"), QStringLiteral("Ask"), s.Ask, !s.Ask.isEmpty()),
             price(QStringLiteral("both"), QStringLiteral("Bid / ask"), s.Bid + QStringLiteral(" / ") + s.Ask, !s.Bid.isEmpty())},
            QString()};
}

// The ids must match those in CopyItems. No id, or one not known here, falls through to the symbol
// name.
QString FeedMenu::CopyValue(const FeedSymbolStat& s, const std::optional<QString>& itemId) {
    if (itemId == QStringLiteral("bid"))
        return s.Bid;
    if (itemId == QStringLiteral("ask"))
        return s.Ask;
    if (itemId == QStringLiteral("both"))
        return s.Bid + QStringLiteral(" / ") + s.Ask;
    return s.Symbol;
}

QList<Figure> FeedFigures::For(const FeedSymbolStat& s, const QString& lastUpdate) {
    const bool stale = FeedText::IsStale(s);
    // Never true together with stale, because IsStale already excludes both of these states. The
    // tones below can therefore test stale first.
    const bool quiet = s.MarketClosed() || s.OffQuotes();
    const QString status = s.MarketClosed() ? FeedText::MarketClosed : s.OffQuotes() ? FeedText::OffQuotes : stale ? QStringLiteral("Stale") : QStringLiteral("Live");
    return {{QStringLiteral("Status"), status, stale ? QStringLiteral("dn") : quiet ? FeedMu : QStringLiteral("ok"), {}},
            {QStringLiteral("Last price update"), FeedText::Age(s.LastTickAgeMs) + QStringLiteral(" ago"), stale ? QStringLiteral("dn") : QString(), {}},
            {QStringLiteral("Last price update (UTC)"), lastUpdate, FeedMu, {}},
            {QStringLiteral("Updates (60 s)"), Decimal::Format(s.Ticks60s, u"#,##0"), s.Ticks60s > 0 ? QString() : FeedMu, {}},
            {QStringLiteral("Bid"), s.Bid, QString(), {}},
            {QStringLiteral("Ask"), s.Ask, QString(), {}},
            {QStringLiteral("Orders"), FeedText::Orders(s), stale ? QStringLiteral("am") : FeedMu, {}}};
}

// The column order must match the cells appended in Build.
QStringList FeedCsv::Header() {
    return {QStringLiteral("Symbol"), QStringLiteral("Last price update (ms ago)"), QStringLiteral("Updates (60 s)"), QStringLiteral("Bid"),
            QStringLiteral("Ask")};
}

// Ages and counts are written without units or thousands separators, so a spreadsheet can read
// them as numbers. An empty list still yields the header.
QString FeedCsv::Build(const QList<FeedSymbolStat>& symbols) {
    QList<QStringList> rows;
    rows.reserve(symbols.size());
    // Symbol and prices are server text: guarded like every other export.
    for (const FeedSymbolStat& s : symbols)
        rows.append({core::FormulaGuard::Cell(s.Symbol), Decimal::Format(s.LastTickAgeMs, 0), QString::number(s.Ticks60s),
                     core::FormulaGuard::Cell(s.Bid), core::FormulaGuard::Cell(s.Ask)});
    return ReportRange::Csv(Header(), rows);
}

}  // namespace ondel::backoffice
