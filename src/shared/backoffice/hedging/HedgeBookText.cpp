/*
 * Words the hedge book and the provider hedges: lots, signed money, coverage, slippage, the result
 * lines of hedge and close actions, and row menus. Money arrives as text and stays text, so its
 * sign and tone are read from the characters and no amount is rounded here. Result lines prefer
 * the rows of an answer over its totals and report the larger failure count when the two disagree.
 * Lots are doubles, so comparisons with zero or with each other allow a small tolerance.
 */
#include "shared/backoffice/hedging/HedgeBookText.h"

#include "shared/backoffice/dealing/DeskAnswers.h"
#include "shared/backoffice/hedging/HedgingMenus.h"
#include "shared/backoffice/hedging/LpRules.h"
#include "shared/core/Decimal.h"
#include "shared/trading/positions/ResultLine.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace ondel::backoffice {

using core::Decimal;
using trading::ResultLine;

namespace {
const QString HedgeDot = QStringLiteral(" \u00B7 ");
// The typographic minus, U+2212. Output for the hedge book uses it, while input may carry either
// it or a plain hyphen, so the sign tests below accept both.
const QString TrueMinus = QStringLiteral("\u2212");

// The word brings its own leading space. Only 1 is singular, so 0 gives "0 groups".
QString Plural(int n, const QString& word, const QString& suffix) { return QString::number(n) + word + (n == 1 ? QString() : suffix); }
}  // namespace

QString HedgeBookText::Lots(double lots) { return Decimal::Format(lots, 2); }

// Positive is BUY and negative is SELL: 1.5 gives "+1.50 BUY" and -0.3 gives "−0.30 SELL".
QString HedgeBookText::Net(double netLots) {
    // Sums of doubles seldom cancel to exactly 0; without the tolerance a flat book could show a
    // sign and a side. NetTone must use the same limit, or a plain "0.00" would be coloured.
    if (std::abs(netLots) < 1e-7)
        return QStringLiteral("0.00");
    return (netLots < 0 ? TrueMinus : QStringLiteral("+")) + Decimal::Format(std::abs(netLots), 2) +
           (netLots < 0 ? QStringLiteral(" SELL") : QStringLiteral(" BUY"));
}

QString HedgeBookText::NetTone(double netLots) {
    if (std::abs(netLots) < 1e-7)
        return QString();
    return netLots < 0 ? QStringLiteral("dn") : QStringLiteral("up");
}

// Looks for a digit other than 0 and does not parse, so "-0.00" and "0.00 USD" are zero whatever
// their format. Text without digits, even empty text, counts as zero too, so callers test for
// empty first where it matters.
bool HedgeBookText::IsZero(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() != QChar::Number_DecimalDigit || c.digitValue() == 0; });
}

// Drops a plus, turns a leading minus into the typographic one and leaves the digits alone:
// "+12.50" gives "12.50" and "-3.10" gives "−3.10". A missing amount stays empty, so it can be
// told from a zero.
QString HedgeBookText::Signed(const std::optional<QString>& money) {
    const QString t = money.value_or(QString()).trimmed();
    if (t.isEmpty())
        return t;
    // Zero has no direction, so all leading signs go: "-0.00" gives "0.00".
    if (IsZero(t)) {
        qsizetype i = 0;
        while (i < t.size() && (t[i] == u'+' || t[i] == u'-' || t[i] == u'\u2212'))
            ++i;
        return t.mid(i);
    }
    if (t.front() == u'+')
        return t.mid(1);
    if (t.front() == u'-' || t.front() == u'\u2212')
        return TrueMinus + t.mid(1);
    return t;
}

// Anything that is not empty, zero or led by a minus counts as a gain, with or without a plus.
QString HedgeBookText::Tone(const std::optional<QString>& money) {
    const QString t = money.value_or(QString()).trimmed();
    if (t.isEmpty() || IsZero(t))
        return QString();
    return t.front() == u'-' || t.front() == u'\u2212' ? QStringLiteral("dn") : QStringLiteral("up");
}

QString HedgeBookText::BookPl(const QList<BookMoney>& list) {
    if (list.isEmpty())
        return QString();
    // A lone amount in USD, or with no currency named, stands without a code. With several rows
    // each one names its currency, for example "10 EUR · −5 USD".
    if (list.size() == 1 && (list[0].Currency.isEmpty() || list[0].Currency == u"USD"))
        return Signed(list[0].Amount);
    QStringList parts;
    for (const BookMoney& m : list)
        parts << (m.Currency.isEmpty() ? Signed(m.Amount) : Signed(m.Amount) + u' ' + m.Currency);
    return parts.join(HedgeDot);
}

// Amounts in different currencies have no common sign, so two or more rows get no tone.
QString HedgeBookText::BookPlTone(const QList<BookMoney>& list) { return list.size() == 1 ? Tone(list[0].Amount) : QString(); }

QString HedgeBookText::HedgeAllLabel(int symbols) { return QStringLiteral("HEDGE ALL \u00B7 ") + Plural(symbols, QStringLiteral(" SYMBOL"), QStringLiteral("S")); }

// Compares sizes only; the directions are dropped. Covered -1.5 against a client net of 2 reads
// "1.50 of 2.00".
QString HedgeBookText::Covers(double covered, double clientNet) { return Lots(std::abs(covered)) + QStringLiteral(" of ") + Lots(std::abs(clientNet)); }

// The tolerance lets 0.3 cover 0.1 + 0.2, which as doubles comes out slightly larger. A client net
// of 0 is always fully covered.
bool HedgeBookText::FullyCovered(double covered, double clientNet) { return std::abs(covered) + 1e-7 >= std::abs(clientNet); }

// Shows the three amounts as received; nothing is added up here, so the equation holds only as far
// as the answer's own figures do.
QString HedgeBookText::PlRelation(const DealerPnlCcy& p) {
    return Signed(p.DealerPnl) + QStringLiteral(" = book ") + Signed(p.BookPnl) + QStringLiteral(" + hedge ") + Signed(p.HedgeAccountPnl);
}

// Counts are kept apart by currency, not summed: "3 USD · 1 EUR". A single row drops the code.
QString HedgeBookText::ClosedCount(const QList<DealerPnlCcy>& list) {
    if (list.isEmpty())
        return QStringLiteral("0");
    if (list.size() == 1)
        return QString::number(list[0].ClosedClientTrades);
    QStringList parts;
    for (const DealerPnlCcy& p : list)
        parts << QString::number(p.ClosedClientTrades) + u' ' + p.Currency;
    return parts.join(HedgeDot);
}

// The last argument is true only for one row with exactly one closed trade; several rows count as
// plural even if each holds one.
QString HedgeBookText::ClosedWord(const QList<DealerPnlCcy>& list, const QString& rangeKey) {
    return Bo1097Words::Closed(rangeKey, ClosedCount(list), list.size() == 1 && list[0].ClosedClientTrades == 1);
}

QString HedgeBookText::ScopeChip(int groups, int accounts) {
    return Scope + HedgeDot + Plural(groups, QStringLiteral(" group"), QStringLiteral("s")) + HedgeDot +
           Plural(accounts, QStringLiteral(" account"), QStringLiteral("s"));
}

// The totals of the answer are used only when it lists no symbols. A listed row that is neither
// hedged nor failed adds to neither count.
OutcomeLine HedgeBookText::HedgeLine(const HedgeSymbolsAnswer& a) {
    int done = a.LegsCreated;
    int failed = a.Failed;
    QStringList reasons;
    if (!a.Results.isEmpty()) {
        done = int(std::count_if(a.Results.cbegin(), a.Results.cend(), [](const HedgeSymbolResult& r) { return r.Hedged(); }));
        int listed = 0;
        for (const HedgeSymbolResult& r : a.Results)
            if (r.IsFailed()) {
                ++listed;
                // Dereferences Error, so IsFailed() may be true only for a row that has one.
                reasons << r.Symbol + u' ' + r.Side + QStringLiteral(": ") + *r.Error;
            }
        // Failures without a row must still show: one failed row with a.Failed at 3 reports 3
        // failed, though only one reason is given.
        failed = std::max(listed, a.Failed);
    }
    QString line = ResultLine::Counts(QStringLiteral("Hedge"), done, QStringLiteral("done"), failed, QStringLiteral("failed"));
    if (const QString why = ResultLine::Why(reasons); !why.isEmpty())
        line += u'\n' + why;
    return {line, failed == 0};
}

OutcomeLine HedgeBookText::CloseLine(const CloseLegsAnswer& a) {
    int closed = a.Successful;
    int failed = a.Failed;
    QStringList reasons;
    // With rows present, closed is counted anew from them and a.Successful is ignored.
    if (!a.Legs.isEmpty()) {
        closed = 0;
        int notClosed = 0;
        for (const CloseLegResult& leg : a.Legs) {
            if (leg.Closed) {
                ++closed;
                continue;
            }
            ++notClosed;
            // Every leg that did not close gives a reason, with "not closed" standing in when the
            // server sent no error.
            reasons << leg.Symbol + u' ' + TicketText(leg) + QStringLiteral(": ") + leg.Error.value_or(QStringLiteral("not closed"));
        }
        // A list that leaves legs out must not read as a full success.
        failed = std::max({notClosed, a.Failed, a.Requested - closed});
    }
    // A missing symbol and an empty one both mean that the request covered all hedges.
    const QString label = a.Symbol && !a.Symbol->isEmpty() ? QStringLiteral("Close ") + *a.Symbol + QStringLiteral(" hedges")
                                                           : QStringLiteral("Close all hedges");
    QString line = ResultLine::Counts(label, closed, QStringLiteral("closed"), failed, QStringLiteral("failed"));
    if (const QString why = ResultLine::Why(reasons); !why.isEmpty())
        line += u'\n' + why;
    return {line, failed == 0};
}

// Empty rather than 0% while nothing has finished, which also avoids dividing by zero. 3 in full
// out of 4 finished gives "75%".
QString HedgeTotals::InFullPct() const {
    if (Finished == 0)
        return QString();
    return Decimal::Format(double(InFull) * 100.0 / double(Finished), 0) + u'%';
}

// Groups thousands, unlike HedgeBookText::Lots: 1250 gives "1,250.00".
QString LpHedgeText::Lots(double lots) { return Decimal::Format(lots, u"#,##0.00"); }

// A code not listed here gives empty text, not the raw code. OutcomeKind switches on the same
// codes, so a new one has to be added to both.
QString LpHedgeText::Outcome(const std::optional<QString>& code) {
    const QString c = code.value_or(QString());
    if (c == u"WAITING")
        return QStringLiteral("Waiting");
    if (c == u"HEDGED")
        return QStringLiteral("Hedged");
    if (c == u"PART_HEDGED")
        return QStringLiteral("Part hedged");
    if (c == u"NOT_HEDGED")
        return QStringLiteral("Not hedged");
    if (c == u"NEEDS_ATTENTION")
        return QStringLiteral("Needs attention");
    return QString();
}

// Part hedged shares the kind of the waiting states, not that of the failed one. Missing or
// unknown codes get the neutral "b".
QString LpHedgeText::OutcomeKind(const std::optional<QString>& code) {
    const QString c = code.value_or(QString());
    if (c == u"HEDGED")
        return QStringLiteral("ok");
    if (c == u"NOT_HEDGED")
        return QStringLiteral("bad");
    if (c == u"WAITING" || c == u"PART_HEDGED" || c == u"NEEDS_ATTENTION")
        return QStringLiteral("wait");
    return QStringLiteral("b");
}

// A side other than BUY or SELL is shown as received. The kind only adds a suffix, as in "Sell ·
// closed"; other kinds add nothing.
QString LpHedgeText::SideText(const std::optional<QString>& side, const std::optional<QString>& kind) {
    const QString s = side.value_or(QString());
    QString out = s == u"BUY" ? QStringLiteral("Buy") : s == u"SELL" ? QStringLiteral("Sell") : s;
    if (kind == QStringLiteral("CLOSE"))
        out += QStringLiteral(" \u00B7 closed");
    else if (kind == QStringLiteral("VOID"))
        out += QStringLiteral(" \u00B7 voided");
    return out;
}

namespace {
// Counts characters, so trailing zeros count: "1.0850" has 4 and "150" has 0.
int DecimalsAfterPoint(const QString& price) {
    const qsizetype dot = price.indexOf(u'.');
    return dot < 0 ? 0 : int(price.size() - dot - 1);
}

// The C locale keeps the decimal point a point on every machine. Text that parses as infinity or
// NaN is refused like unreadable text.
std::optional<double> ReadFloat(const QString& text) {
    bool ok = false;
    const double d = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}
}  // namespace

// Shows the slippage as finely as the more precise of the two prices: "-0.00012" with prices
// "1.08512" and "1.0850" uses 5 decimals. Missing or unreadable slippage gives empty text.
QString LpHedgeText::Slippage(const QString& slippage, const QString& clientPrice, const QString& providerPrice) {
    if (slippage.isEmpty())
        return QString();
    const auto v = ReadFloat(slippage);
    if (!v)
        return QString();
    int digits = std::max(DecimalsAfterPoint(clientPrice), DecimalsAfterPoint(providerPrice));
    // Prices with fewer than three decimals all use two, so whole prices still show "+1.00".
    if (digits < 3)
        digits = 2;
    // A double carries about 15 significant decimal digits; more places would print noise.
    digits = std::min(digits, 15);
    const QString mag = Decimal::Format(std::abs(*v), digits);
    // Tests the rounded text and not the value, so 0.001 at two decimals reads "0.00" without a
    // sign.
    const bool nonZero = ReadFloat(mag).value_or(0) != 0;
    if (!nonZero)
        return mag;
    // Uses the plain hyphen, not TrueMinus. SlippageTip strips exactly this character, so the two
    // must change together.
    return (*v < 0 ? QStringLiteral("-") : QStringLiteral("+")) + mag;
}

// Positive slippage means the provider's price was better for the house than the client's, and the
// word replaces the sign. A value too small to show has no sign to strip, hence the startsWith
// tests. Zero or unreadable slippage has no tip.
QString LpHedgeText::SlippageTip(const QString& slippage, const QString& clientPrice, const QString& providerPrice) {
    const QString s = Slippage(slippage, clientPrice, providerPrice);
    const double v = ReadFloat(slippage).value_or(0);
    if (s.isEmpty() || v == 0)
        return QString();
    if (v > 0)
        return QStringLiteral("Better than the client price by ") + (s.startsWith(u'+') ? s.mid(1) : s);
    return QStringLiteral("Worse than the client price by ") + (s.startsWith(u'-') ? s.mid(1) : s);
}

QString LpHedgeText::NoRuleNote(const QList<ManageGroup>& groups) {
    if (groups.isEmpty())
        return QString();
    QStringList names;
    // At most two names are listed and the rest are counted: five groups give the first two, then
    // " +3". The explicit template type is needed because 2 is an int and size() is not.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, groups.size()); ++i)
        names << groups[i].Name;
    QString out = QStringLiteral("No routing rule: ") + names.join(QStringLiteral(", "));
    if (groups.size() > 2)
        out += QStringLiteral(" +") + QString::number(groups.size() - 2);
    return out;
}

EntityMenuDef LpHedgeMenu::Build(const HedgeRow& row, const std::function<bool(const QString&)>& allows) {
    return {row.Symbol + HedgeDot + row.PositionTicket,
            {HedgingNavItem(QStringLiteral("open"), QStringLiteral("Open account"), true, allows, "CLI"),
             HedgingNavItem(QStringLiteral("exposure"), QStringLiteral("Live exposure for this symbol"), false, allows, "EXP")}};
}

// Only deleting depends on the role. Read-only is tested first, so a read-only admin sees that
// reason; the delete item is on only when no reason is left.
EntityMenuDef LpHedgeMenu::Rule(const LpRoutingRule& rule, bool readOnly, bool isAdmin) {
    const QString reason = readOnly ? QStringLiteral("read-only role") : !isAdmin ? QStringLiteral("admin only") : QString();
    EntityMenuItem edit{QStringLiteral("edit"), QStringLiteral("Edit rule"), MenuSection::Top, true, {}, QStringLiteral("Enter"), false, true};
    EntityMenuItem del{QStringLiteral("delete"), QStringLiteral("Delete rule\u2026"), MenuSection::Manage, reason.isEmpty(), reason, {}, true, false};
    return {LpRules::GroupText(rule) + HedgeDot + LpRules::SymbolText(rule), {edit, del}};
}

}  // namespace ondel::backoffice
