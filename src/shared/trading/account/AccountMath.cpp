/*
 * Turns open positions and their quotes into equity, margin and profit, with helpers for closed
 * profit and spreads. Both ComputeAccountSummary versions walk the positions once: one without a
 * usable quote or rate is merely counted as unpriced, while the others add profit to equity and
 * margin to the hedged sums. Used margin is worked out after the walk, because a symbol's buys and
 * sells must be seen together, and FromSums derives the remaining figures. The scratch lists are
 * thread-local and cleared on entry, which reuses their memory without sharing it between threads.
 */
#include "shared/trading/account/AccountMath.h"

#include "shared/core/Decimal.h"
#include "shared/trading/quotes/FxMoney.h"
#include "shared/trading/account/HedgedMargin.h"

#include <cmath>
#include <vector>

namespace ondel::trading {

AccountSummary AccountMath::FromSums(double balance, double equity, double used, double floating, int unpriced) {
    AccountSummary s;
    s.Balance = balance;
    s.Equity = equity;
    s.UsedMargin = used;
    s.FreeMargin = equity - used;
    // Without used margin there is nothing to divide by, and this flag tells that 0 from a real
    // level of 0 percent. Equity 1500 with 300 used gives 1200 free and a level of 500.
    s.HasMarginLevel = used > 0;
    s.MarginLevel = used > 0 ? equity / used * 100 : 0;
    s.FloatingPnl = floating;
    s.UnpricedPositions = unpriced;
    return s;
}

AccountSummary AccountMath::ComputeAccountSummary(double balance, int leverage, const QList<OpenPosition>& positions, const Quotes& quotes,
                                                  double credit, const PctFor& hedgedPctFor, const RateFor& rateFor) {
    thread_local QList<HedgedMargin::Leg> legs;
    legs.clear();
    double equity = balance + credit;
    double floating = 0;
    int unpriced = 0;

    const QString* previous = nullptr;
    std::optional<double> rate;
    std::optional<double> pct;
    for (const OpenPosition& p : positions) {
        // The rate is looked up again only when the symbol differs from the previous position's,
        // so positions grouped by symbol cost one look-up per group.
        if (!previous || *previous != p.Symbol) {
            rate = rateFor ? rateFor(p.Symbol) : std::optional<double>(1.0);
            pct.reset();
            previous = &p.Symbol;
        }
        const auto tick = quotes.constFind(p.Symbol);
        // Written as a negated comparison so that a NaN bid counts as unpriced too. The skip comes
        // before any sum is touched.
        if (tick == quotes.constEnd() || !(tick->Bid > 0) || !rate) {
            ++unpriced;
            continue;
        }
        const double closeBid = tick->CloseBid();
        const double closeAsk = tick->CloseAsk();
        const double pnl = *FxMoney::Pnl(p.IsBuy, p.OpenPrice, closeBid, closeAsk, p.ContractSize, p.Volume, rate);
        equity += pnl;
        floating += pnl;
        const double margin = *FxMoney::Margin(p.IsBuy, p.Volume, p.ContractSize, closeBid, closeAsk, leverage, rate);
        // Asked for at most once per run of equal symbols, and not at all while none of the run is
        // priced.
        if (!pct)
            pct = hedgedPctFor ? hedgedPctFor(p.Symbol) : 200.0;
        legs.append({p.Symbol, p.IsBuy, p.Volume, margin, *pct});
    }
    const double used = HedgedMargin::UsedMargin(legs);
    return FromSums(balance, equity, used, floating, unpriced);
}

namespace {

// One symbol's sums for the hedged margin, in the order its first priced leg came.
struct PricedBook {
    int Symbol = 0;
    double BuyVolume = 0;
    double BuyMargin = 0;
    double SellVolume = 0;
    double SellMargin = 0;
    double Pct = 0;
};

}  // namespace

AccountSummary AccountMath::ComputeAccountSummary(double balance, int leverage, std::span<const PricedLeg> legs, double credit) {
    // The sums run in the order of the look-up version above (HedgedMargin::UsedMargin's books included), so
    // both give the same doubles.
    thread_local std::vector<PricedBook> books;
    books.clear();
    double equity = balance + credit;
    double floating = 0;
    int unpriced = 0;
    for (const PricedLeg& p : legs) {
        if (!p.Tick || !(p.Tick->Bid > 0) || !p.Rate) {
            ++unpriced;
            continue;
        }
        const double closeBid = p.Tick->CloseBid();
        const double closeAsk = p.Tick->CloseAsk();
        const double pnl = *FxMoney::Pnl(p.IsBuy, p.OpenPrice, closeBid, closeAsk, p.ContractSize, p.Volume, p.Rate);
        equity += pnl;
        floating += pnl;
        const double margin = *FxMoney::Margin(p.IsBuy, p.Volume, p.ContractSize, closeBid, closeAsk, leverage, p.Rate);
        PricedBook* book = nullptr;
        for (PricedBook& b : books) {
            if (b.Symbol == p.Symbol) {
                book = &b;
                break;
            }
        }
        // A new book takes the percentage of its first priced leg; later legs of the symbol don't
        // change it.
        if (!book)
            book = &books.emplace_back(PricedBook{p.Symbol, 0, 0, 0, 0, p.HedgedPct});
        if (p.IsBuy) {
            book->BuyVolume += p.Volume;
            book->BuyMargin += margin;
        } else {
            book->SellVolume += p.Volume;
            book->SellMargin += margin;
        }
    }
    double used = 0;
    for (const PricedBook& b : books)
        used += HedgedMargin::BookMargin(b.BuyVolume, b.BuyMargin, b.SellVolume, b.SellMargin, b.Pct);
    return FromSums(balance, equity, used, floating, unpriced);
}

std::pair<QDateTime, QDateTime> AccountMath::PnlWindows(const QDateTime& now) {
    const QDate date = now.toUTC().date();
    const QDateTime dayStart(date, QTime(0, 0), Qt::UTC);
    const int dayOfWeek = date.dayOfWeek() % 7;  // Sunday 0 … Saturday 6
    // Days back to Monday: Wednesday is 3, so (3 + 6) % 7 = 2 days; Sunday is 0 and goes back 6,
    // ending the week rather than starting it.
    return {dayStart, dayStart.addDays(-((dayOfWeek + 6) % 7))};
}

double AccountMath::RealizedSince(const QList<Close>& closes, const QDateTime& since) {
    double sum = 0;
    for (const Close& c : closes) {
        // A close exactly at the start counts. Amount3 is subtracted whatever its sign: 100, -3
        // and either 7 or -7 come to 90.
        if (c.At.toMSecsSinceEpoch() >= since.toMSecsSinceEpoch())
            sum += c.Amount1 + c.Amount2 - std::fabs(c.Amount3);
    }
    return sum;
}

AccountMath::PositionPnl AccountMath::TryComputePositionPnl(const OpenPosition& position, const Quotes& quotes, std::optional<double> rate) {
    PositionPnl out;
    const auto tick = quotes.constFind(position.Symbol);
    if (tick == quotes.constEnd())
        return out;
    // Set before the profit is tried, so a caller can get a price while Ok is still false, for
    // example without a rate.
    out.CurrentPrice = tick->ClosePrice(position.IsBuy);
    const auto pnl = FxMoney::Pnl(position.IsBuy, position.OpenPrice, tick->CloseBid(), tick->CloseAsk(), position.ContractSize, position.Volume, rate);
    if (!pnl)
        return out;
    out.Pnl = *pnl;
    out.Ok = true;
    return out;
}

double AccountMath::PriceDistanceToPoints(double distance, int digits) {
    return distance * std::pow(10.0, digits);
}

double AccountMath::SpreadPoints(double ask, double bid, int digits) {
    return PriceDistanceToPoints(ask - bid, digits);
}

QString AccountMath::SpreadPointsText(double ask, double bid, int digits) {
    // Rounding comes first, so a difference with floating-point noise, such as 15.0000001, still
    // ends in ".0" and loses it.
    QString text = Decimal::Format(SpreadPoints(ask, bid, digits), 1);
    if (text.endsWith(u".0"))
        text.chop(2);
    return text;
}

}  // namespace ondel::trading
