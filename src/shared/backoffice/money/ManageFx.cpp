/*
 * Recalculates open positions from live quotes and carries the change over to the margin rows. For
 * each position LiveFiguresOf picks a price, RateFor a conversion rate, and the result is stored
 * only if it differs from what the row holds. The margin side works by difference: Snapshot
 * records price, P/L and rate at the moment the margin rows belong to, and MarginReprice::Reprice
 * later compares the repriced positions with it. A snapshot from another moment would shift equity
 * by the wrong amount.
 */
#include "shared/backoffice/money/ManageFx.h"

#include "shared/trading/quotes/ClientQuote.h"
#include "shared/core/Decimal.h"
#include "shared/trading/quotes/FxMoney.h"
#include "shared/trading/quotes/FxRates.h"

#include <cmath>

namespace ondel::backoffice {

using trading::ClientQuote;
using trading::FxRateBook;
using trading::FxMoney;
using trading::FxRates;
using trading::SpreadRule;
using core::Decimal;

std::optional<double> ManageFx::RateFor(const ManagePosition& position, const FxRateBook& book, qint64 nowMs) {
    if (!position.HasFx)
        return 1.0;
    const QString quote = position.QuoteCurrency.isEmpty() ? FxRates::QuoteCurrencyFromName(position.SymbolName)
                                                           : position.QuoteCurrency;
    // Once the book has server rates its answer is final, even if it has none for this pair; the
    // rate stored on the position is used only when the book has no server rates.
    if (book.HasServerFx())
        return book.Rate(quote, position.AccountCurrency, nowMs);
    return position.FxRate;
}

namespace {

// The live figures of one position at a quote; nothing when it cannot be priced.
struct LiveFigures {
    double Price = 0;
    std::optional<double> Pnl;
    std::optional<double> Rate;
};

std::optional<LiveFigures> LiveFiguresOf(const ManagePosition& position, const ManageFx::Quote& quote,
                                         const FxRateBook& book, qint64 nowMs) {
    if (position.ContractSize <= 0)
        return std::nullopt;
    const bool isBuy = position.Side.compare(u"buy", Qt::CaseInsensitive) == 0;

    double price = 0;
    // Both sides must be above 0 for the quote to count. Otherwise the last known price is kept,
    // so P/L can still follow a changed rate.
    if (quote && quote->first > 0 && quote->second > 0) {
        const auto [bid, ask] = *quote;
        const SpreadRule rule = position.AskRule.value_or(SpreadRule::Raw);
        // A buy is closed at the bid and a sell at the ask, so each is valued at the side it would
        // close on. A position without a rule uses the raw spread.
        price = isBuy ? ClientQuote::MarkedBid(bid, ClientQuote::Parts(bid, ask, rule).Bid)
                      : ClientQuote::BuyPrice(bid, ask, rule);
    } else if (position.CurrentPrice) {
        price = *position.CurrentPrice;
    } else {
        return std::nullopt;
    }

    const std::optional<double> rate = ManageFx::RateFor(position, book, nowMs);
    // The same price goes in twice because the choice between bid and ask was already made above.
    std::optional<double> pnl = FxMoney::Pnl(isBuy, position.OpenPrice, price, price, position.ContractSize,
                                             position.Volume, rate);
    if (pnl)
        pnl = Decimal::RoundHalfEven(*pnl, 2);
    // Without conversion the stored rate is kept, even none. Storing the 1.0 used in the
    // calculation would make an untouched row look changed.
    return LiveFigures{price, pnl, position.HasFx ? rate : position.FxRate};
}

// Compares exactly, without a tolerance; two missing values count as equal.
bool SameFigures(const ManagePosition& position, const LiveFigures& f) {
    return position.CurrentPrice == f.Price && position.FloatingPnl == f.Pnl && position.FxRate == f.Rate;
}

}  // namespace

ManageFx::Repriced ManageFx::Reprice(const ManagePosition& position, const Quote& quote, const FxRateBook& book,
                                     qint64 nowMs) {
    const std::optional<LiveFigures> f = LiveFiguresOf(position, quote, book, nowMs);
    // A position that cannot be priced comes back as it was, with its old figures and the flag
    // false.
    if (!f || SameFigures(position, *f))
        return {position, false};
    ManagePosition copy = position;
    copy.CurrentPrice = f->Price;
    copy.FloatingPnl = f->Pnl;
    copy.FxRate = f->Rate;
    return {copy, true};
}

int ManageFx::RepriceAll(QList<ManagePosition>& rows, const std::function<Quote(const QString&)>& quoteFor,
                         const FxRateBook& book, qint64 nowMs) {
    // Rows are changed in place (no copy of an unchanged row), and each symbol is asked for its quote once.
    QHash<QString, Quote> quotes;
    int replaced = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Read through a const view, since plain indexing would detach a shared list even when no
        // row changes.
        const ManagePosition& row = std::as_const(rows)[i];
        Quote quote;
        if (quoteFor) {
            auto hit = quotes.constFind(row.SymbolName);
            // An empty quote is remembered too, so a symbol without one is not asked for again in
            // this pass.
            if (hit == quotes.constEnd())
                hit = quotes.insert(row.SymbolName, quoteFor(row.SymbolName));
            quote = *hit;
        }
        const std::optional<LiveFigures> f = LiveFiguresOf(row, quote, book, nowMs);
        if (!f || SameFigures(row, *f))
            continue;
        // The first write may detach the list, so row is not used from here on.
        ManagePosition& changed = rows[i];
        changed.CurrentPrice = f->Price;
        changed.FloatingPnl = f->Pnl;
        changed.FxRate = f->Rate;
        ++replaced;
    }
    return replaced;
}

QHash<QString, PositionSnap> MarginReprice::Snapshot(const QList<ManagePosition>& positions) {
    QHash<QString, PositionSnap> snap;
    // Positions without a price or P/L are left out, and Reprice then skips them. A missing rate
    // is taken as 1, as it is there.
    for (const ManagePosition& p : positions)
        if (p.CurrentPrice && p.FloatingPnl)
            snap.insert(p.Id, {*p.CurrentPrice, *p.FloatingPnl, p.FxRate.value_or(1.0)});
    return snap;
}

QList<MarginRow> MarginReprice::Reprice(const QList<MarginRow>& rows, const QList<ManagePosition>& positions,
                                        const QHash<QString, PositionSnap>& snapshot, bool& countsDiffer) {
    countsDiffer = false;
    QHash<QString, QList<const ManagePosition*>> byAccount;
    // The pointers refer into positions, which has to stay unchanged while they are in use.
    for (const ManagePosition& p : positions)
        byAccount[p.AccountId].append(&p);

    QList<MarginRow> out;
    out.reserve(rows.size());
    for (const MarginRow& row : rows) {
        const QList<const ManagePosition*> group = byAccount.value(row.AccountId);
        // If the row says 3 positions and the list has 2, a difference over the 2 would be wrong.
        // The row is kept as it is and the caller is told through countsDiffer.
        if (group.size() != row.PositionCount) {
            countsDiffer = true;
            out.append(row);
            continue;
        }
        if (group.isEmpty()) {
            out.append(row);
            continue;
        }
        double dPnl = 0;
        double now = 0;
        double then = 0;
        for (const ManagePosition* p : group) {
            const auto it = snapshot.constFind(p->Id);
            // A position with no earlier or no current figures stays out of all three sums, so it
            // affects neither the P/L change nor the margin ratio.
            if (it == snapshot.constEnd() || !p->CurrentPrice || !p->FloatingPnl)
                continue;
            const double units = p->Volume * (p->ContractSize > 0 ? p->ContractSize : 1);
            dPnl += *p->FloatingPnl - it->Pnl;
            now += *p->CurrentPrice * units * p->FxRate.value_or(1.0);
            then += units * it->Price * it->Rate;
        }
        // Less than half a cent of P/L change and no real change in value leave the row untouched.
        if (std::abs(dPnl) < 0.005 && std::abs(now - then) < 1e-9) {
            out.append(row);
            continue;
        }
        MarginRow copy = row;
        copy.Equity = Decimal::RoundHalfEven(row.Equity + dPnl, 2);
        copy.FloatingPnl = Decimal::RoundHalfEven(row.FloatingPnl + dPnl, 2);
        // Margin is scaled by the change in converted position value. With margin 200 and a value
        // going from 10,000 to 10,500 it becomes 210; if equity then stands at 1,050, the level
        // below is 1,050 / 210 * 100 = 500. If no position could be compared, then is 0 and the
        // margin is kept.
        const double m = then > 0 ? row.UsedMargin * now / then : row.UsedMargin;
        copy.UsedMargin = Decimal::RoundHalfEven(m, 2);
        // The level uses the unrounded margin, and is none when there is no margin to divide by.
        copy.MarginLevel = m > 0 ? std::optional<double>(Decimal::RoundHalfEven(copy.Equity / m * 100, 2))
                                 : std::nullopt;
        out.append(copy);
    }
    return out;
}

}  // namespace ondel::backoffice
