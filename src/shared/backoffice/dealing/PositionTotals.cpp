/*
 * Does the arithmetic and wording around a list of positions: footer totals, the plan and result
 * text of a bulk close, the check of a partial close amount and the ranking of a ticket search. It
 * works on values handed in and sends nothing itself. For a bulk close, Of splits the rows first,
 * and the same plan then goes to Answered or FailedCall, which count what was not closed against
 * it. For a search, Digits cleans the typed text before Rank compares it with each ticket.
 */
#include "shared/backoffice/dealing/PositionTotals.h"

#include "shared/backoffice/dealing/PositionMenu.h"
#include "shared/core/Decimal.h"
#include "shared/core/NumberFormat.h"
#include "shared/trading/numbers/NumberText.h"

#include <algorithm>
#include <cmath>

namespace ondel::backoffice {

namespace {

QString TotalsLots(double v) { return core::Decimal::Format(v, u"0.00"); }
QString TotalsFigure(const core::ExactDecimal& d) { return d.Format(u"0.########"); }

}  // namespace

QString PositionTotals::AvgText() const { return AvgOpen ? core::Decimal::Format(*AvgOpen, AvgDigits) : QString(); }

// Doubles are compared exactly, so even a difference too small to be displayed makes two totals
// unequal.
bool PositionTotals::operator==(const PositionTotals& o) const {
    return Count == o.Count && BuyLots == o.BuyLots && SellLots == o.SellLots && NetLots == o.NetLots && AvgOpen == o.AvgOpen &&
           AvgDigits == o.AvgDigits && Pnl.Parts() == o.Pnl.Parts() && Pnl.Unpriced() == o.Pnl.Unpriced() && Swap == o.Swap;
}

PositionTotals PositionTotals::Of(const QList<ManagePosition>& rows) {
    PositionTotals t;
    double volume = 0, weighted = 0;
    core::ExactDecimal swap;   // money: summed as the decimals the server wrote
    bool oneSymbol = true;
    for (const ManagePosition& p : rows) {
        if (p.Side == u"BUY")
            t.BuyLots += p.Volume;
        else if (p.Side == u"SELL")
            t.SellLots += p.Volume;
        // Volume is gross, both sides added, so the average does not follow NetLots: BUY 1.00 at
        // 1.10 and SELL 1.00 at 1.20 net to 0 lots but average 1.15.
        volume += p.Volume;
        weighted += p.OpenPrice * p.Volume;
        oneSymbol = oneSymbol && p.SymbolName == rows.front().SymbolName;
        // A swap that cannot be turned into an exact decimal is left out of the sum, while its row
        // still counts in the other totals.
        if (const auto s = core::ExactDecimal::FromDouble(p.Swap))
            swap += *s;
    }
    t.Swap = swap.ToDouble();
    t.Count = int(rows.size());
    t.NetLots = t.BuyLots - t.SellLots;
    // Prices of different symbols have no common average, so a mixed list leaves AvgOpen unset and
    // AvgText empty. The volume test keeps the division away from zero.
    if (!rows.isEmpty() && oneSymbol && volume > 0)
        t.AvgOpen = weighted / volume;
    t.AvgDigits = rows.isEmpty() ? 2 : rows.front().Digits;
    t.Pnl = trading::CurrencyTotals::Of(rows, [](const ManagePosition& p) { return p.PnlCurrency(); },
                                        [](const ManagePosition& p) { return p.FloatingPnl; });
    return t;
}

trading::CurrencyTotals PositionTotals::NoPnl() {
    return trading::CurrencyTotals::Of(QList<ManagePosition>(), [](const ManagePosition& p) { return p.PnlCurrency(); },
                                       [](const ManagePosition& p) { return p.FloatingPnl; });
}

QString PositionTotals::Lots(double v) { return TotalsLots(v); }

QString PositionTotals::SignedLots(double v) {
    // Rounded before the sign is chosen: -0.004 becomes 0 and reads "0.00", not a signed zero.
    const double r = core::Decimal::RoundHalfEven(v, 2);
    if (r == 0)
        return QStringLiteral("0.00");
    return (r > 0 ? QStringLiteral("+") : core::NumberFormat::MinusText) + TotalsLots(std::abs(r));
}

QString PositionTotals::Shown(int shownClient, int totalClient, int shownHedge, int shownInternal) {
    QString text = QString::number(shownClient) + QStringLiteral(" SHOWN OF ") + QString::number(totalClient);
    if (shownHedge > 0)
        text += QStringLiteral(" + ") + QString::number(shownHedge) + (shownHedge == 1 ? QStringLiteral(" HEDGE LEG") : QStringLiteral(" HEDGE LEGS"));
    if (shownInternal > 0)
        text += QStringLiteral(" + ") + QString::number(shownInternal) + QStringLiteral(" INTERNAL");
    return text;
}

// The chip appears from 80% of the limit: with a limit of 10, 8.5 lots gives "Volume 8.50 / 10.00"
// and 7 lots gives an empty string. A zero or negative limit means no chip.
QString PositionTotals::LimitChip(double openLots, double limit) {
    if (!(limit > 0) || openLots < 0.8 * limit)
        return {};
    return QStringLiteral("Volume ") + TotalsLots(openLots) + QStringLiteral(" / ") + TotalsLots(limit);
}

CloseShownPlan::Plan CloseShownPlan::Of(const QList<ManagePosition>& rows) {
    Plan plan;
    for (const ManagePosition& p : rows) {
        // Internal positions pass this test and are closed with the rest; a hedge leg fails it and
        // is counted below instead.
        if (PositionMenu::Selectable(p))
            plan.Close.append(p);
        if (p.IsCoverageLeg)
            ++plan.HedgeLegsSkipped;
    }
    return plan;
}

QString CloseShownPlan::NothingToClose(int hedgeLegsSkipped) {
    if (hedgeLegsSkipped <= 0)
        return QStringLiteral("No positions in the current filter");
    return QStringLiteral("Nothing to close. ") + QString::number(hedgeLegsSkipped) +
           (hedgeLegsSkipped == 1 ? QStringLiteral(" row is a hedge leg") : QStringLiteral(" rows are hedge legs")) + QStringLiteral(", ") +
           HedgeLegsHint;
}

// Turns a server code into words, so "MARKET_CLOSED" reads "market closed"; a blank code still
// yields a sentence.
QString CloseShownPlan::ReasonText(const QString& error) {
    const QString code = error.trimmed();
    if (code.isEmpty())
        return QStringLiteral("the server gave no reason");
    return QString(code).replace(u'_', u' ').toLower();
}

namespace {

// Joins the closed, not closed and skipped parts, leaving out the last two when their count is
// zero. Equal reasons are merged: "market closed", "no price", "no price" gives "3 not closed: no
// price (2), market closed (1)".
QString ClosePlanSummary(int closed, int failedCount, const QStringList& failedTexts, const QString& noReasons, int hedgeLegsSkipped) {
    QStringList parts{QString::number(closed) + QStringLiteral(" closed")};
    if (failedCount > 0) {
        QList<std::pair<QString, int>> groups;
        for (const QString& text : failedTexts) {
            auto it = std::find_if(groups.begin(), groups.end(), [&text](const auto& g) { return g.first == text; });
            if (it == groups.end())
                groups.append({text, 1});
            else
                ++it->second;
        }
        // The stable sort keeps reasons with equal counts in the order they first came up.
        std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        QString detail;
        if (groups.isEmpty()) {
            detail = noReasons;
        } else if (groups.size() == 1) {
            // A single shared reason needs no count, since the total already stands in front of
            // it.
            detail = groups.front().first;
        } else {
            QStringList each;
            for (const auto& [text, size] : groups)
                each << text + QStringLiteral(" (") + QString::number(size) + u')';
            detail = each.join(QStringLiteral(", "));
        }
        parts << QString::number(failedCount) + QStringLiteral(" not closed: ") + detail;
    }
    if (hedgeLegsSkipped > 0)
        parts << QString::number(hedgeLegsSkipped) + QStringLiteral(" skipped \u2014 ") + CloseShownPlan::HedgeLegsReason;
    return parts.join(QStringLiteral(" \u00B7 "));
}

}  // namespace

QString CloseShownPlan::Summary(int closed, int failedCount, const QStringList& failedReasons, int hedgeLegsSkipped, const QString& serverError) {
    QStringList texts;
    for (const QString& r : failedReasons)
        texts << ReasonText(r);
    return ClosePlanSummary(closed, failedCount, texts, ReasonText(serverError), hedgeLegsSkipped);
}

QString CloseShownPlan::Answered(const Plan& plan, const BulkCloseResult& result) {
    const int planned = int(plan.Close.size());
    // The server's count is held within the plan, so the closed and not closed figures cannot go
    // negative and add up to the planned rows.
    const int closed = std::clamp(result.Successful, 0, planned);
    QStringList reasons;
    for (const auto& failure : result.Failures)
        reasons << failure.second;
    // Rows the answer neither closed nor refused went without a reason.
    while (reasons.size() < planned - closed)
        reasons << QString();
    // Surplus failures are cut so the grouped counts match the rows not closed. With 5 planned, 3
    // closed and 1 failure listed, the padding above gives 2 reasons, one of them blank.
    reasons = reasons.mid(0, planned - closed);
    return Summary(closed, planned - closed, reasons, plan.HedgeLegsSkipped, QString());
}

QString CloseShownPlan::FailedCall(const Plan& plan, const QString& refusalMessage) {
    const int planned = int(plan.Close.size());
    // The refusal is already a sentence, so it keeps its case and underscores and does not go
    // through ReasonText, except when blank.
    const QString reason = refusalMessage.trimmed().isEmpty() ? ReasonText(QString()) : refusalMessage.trimmed();
    return ClosePlanSummary(0, planned, QStringList(planned, reason), reason, plan.HedgeLegsSkipped);
}

// Returns nothing when the amount may be closed, otherwise the text to show.
std::optional<QString> PartialCloseRule::Check(const core::ExactDecimal& requested, const core::ExactDecimal& positionVolume,
                                               const core::ExactDecimal& minLot, const core::ExactDecimal& lotStep) {
    const core::ExactDecimal zero;
    if (!(requested > zero && requested <= positionVolume))
        return QStringLiteral("lots must be more than 0 and at most ") + TotalsFigure(positionVolume);
    // A full close is accepted before the lot rules, so a position smaller than the minimum or off
    // the step can still be closed.
    if (requested == positionVolume)
        return std::nullopt;
    // Steps are counted from the minimum, not from zero: with minimum 0.10 and step 0.05, 0.25
    // fits and 0.12 does not. A step of zero or less switches the test off and is never used as a
    // divisor.
    const bool onStep = lotStep <= zero || ((requested - minLot) % lotStep).IsZero();
    // The minimum needs its own test, because 0.05 in that example lies a whole step below it and
    // passes the step test.
    if (onStep && requested >= minLot) {
        const core::ExactDecimal remainder = positionVolume - requested;
        // What stays open must itself reach the minimum: closing 0.95 of 1.00 with a minimum of
        // 0.10 would leave 0.05 and is refused.
        if (remainder <= zero || remainder >= minLot)
            return std::nullopt;
        return QStringLiteral("closing this amount would leave ") + TotalsFigure(remainder) +
               QStringLiteral(" lots open, below this symbol's minimum of ") + TotalsFigure(minLot) +
               QStringLiteral(". Close the full position instead");
    }
    return QStringLiteral("a partial close must be ") + TotalsFigure(minLot) + QStringLiteral(" lots plus a multiple of ") + TotalsFigure(lotStep);
}

std::optional<core::ExactDecimal> PartialCloseRule::TryParse(const QString& s) { return trading::NumberText::ReadDecimal(s.trimmed()); }

// Accepts ASCII digits only, after leading # signs and outer spaces: "# 1042" gives "1042", while
// "12a" or a lone "#" gives nothing.
std::optional<QString> TicketSearch::Digits(const QString& q) {
    QString t = q.trimmed();
    while (t.startsWith(u'#'))
        t.remove(0, 1);
    t = t.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return t;
}

// A lower rank is a closer match. For ticket 1042, "1042" ranks 0, "10" ranks 1, "42" ranks 2 and
// "7" has no rank. The digits must not be empty, as an empty string would count as a prefix of
// every ticket; Digits never returns one.
std::optional<int> TicketSearch::Rank(qint64 ticket, const QString& digits) {
    if (ticket <= 0)
        return std::nullopt;
    const QString text = QString::number(ticket);
    if (text == digits)
        return 0;
    if (text.startsWith(digits))
        return 1;
    if (text.contains(digits))
        return 2;
    return std::nullopt;
}

}  // namespace ondel::backoffice
