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
    if (book.HasServerFx())
        return book.Rate(quote, position.AccountCurrency, nowMs);
    return position.FxRate;
}

ManageFx::Repriced ManageFx::Reprice(const ManagePosition& position, const Quote& quote, const FxRateBook& book,
                                     qint64 nowMs) {
    if (position.ContractSize <= 0)
        return {position, false};
    const bool isBuy = position.Side.compare(u"buy", Qt::CaseInsensitive) == 0;

    double price = 0;
    if (quote && quote->first > 0 && quote->second > 0) {
        const auto [bid, ask] = *quote;
        const SpreadRule rule = position.AskRule.value_or(SpreadRule::Raw);
        price = isBuy ? ClientQuote::MarkedBid(bid, ClientQuote::Parts(bid, ask, rule).Bid)
                      : ClientQuote::BuyPrice(bid, ask, rule);
    } else if (position.CurrentPrice) {
        price = *position.CurrentPrice;
    } else {
        return {position, false};
    }

    const std::optional<double> rate = RateFor(position, book, nowMs);
    std::optional<double> pnl = FxMoney::Pnl(isBuy, position.OpenPrice, price, price, position.ContractSize,
                                             position.Volume, rate);
    if (pnl)
        pnl = Decimal::RoundHalfEven(*pnl, 2);
    const std::optional<double> newRate = position.HasFx ? rate : position.FxRate;

    if (position.CurrentPrice == price && position.FloatingPnl == pnl && position.FxRate == newRate)
        return {position, false};
    ManagePosition copy = position;
    copy.CurrentPrice = price;
    copy.FloatingPnl = pnl;
    copy.FxRate = newRate;
    return {copy, true};
}

int ManageFx::RepriceAll(QList<ManagePosition>& rows, const std::function<Quote(const QString&)>& quoteFor,
                         const FxRateBook& book, qint64 nowMs) {
    int replaced = 0;
    for (ManagePosition& row : rows) {
        Repriced r = Reprice(row, quoteFor ? quoteFor(row.SymbolName) : Quote{}, book, nowMs);
        if (r.Changed) {
            row = std::move(r.Row);
            ++replaced;
        }
    }
    return replaced;
}

QHash<QString, PositionSnap> MarginReprice::Snapshot(const QList<ManagePosition>& positions) {
    QHash<QString, PositionSnap> snap;
    for (const ManagePosition& p : positions)
        if (p.CurrentPrice && p.FloatingPnl)
            snap.insert(p.Id, {*p.CurrentPrice, *p.FloatingPnl, p.FxRate.value_or(1.0)});
    return snap;
}

QList<MarginRow> MarginReprice::Reprice(const QList<MarginRow>& rows, const QList<ManagePosition>& positions,
                                        const QHash<QString, PositionSnap>& snapshot, bool& countsDiffer) {
    countsDiffer = false;
    QHash<QString, QList<const ManagePosition*>> byAccount;
    for (const ManagePosition& p : positions)
        byAccount[p.AccountId].append(&p);

    QList<MarginRow> out;
    out.reserve(rows.size());
    for (const MarginRow& row : rows) {
        const QList<const ManagePosition*> group = byAccount.value(row.AccountId);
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
            if (it == snapshot.constEnd() || !p->CurrentPrice || !p->FloatingPnl)
                continue;
            const double units = p->Volume * (p->ContractSize > 0 ? p->ContractSize : 1);
            dPnl += *p->FloatingPnl - it->Pnl;
            now += *p->CurrentPrice * units * p->FxRate.value_or(1.0);
            then += units * it->Price * it->Rate;
        }
        if (std::abs(dPnl) < 0.005 && std::abs(now - then) < 1e-9) {
            out.append(row);
            continue;
        }
        MarginRow copy = row;
        copy.Equity = Decimal::RoundHalfEven(row.Equity + dPnl, 2);
        copy.FloatingPnl = Decimal::RoundHalfEven(row.FloatingPnl + dPnl, 2);
        const double m = then > 0 ? row.UsedMargin * now / then : row.UsedMargin;
        copy.UsedMargin = Decimal::RoundHalfEven(m, 2);
        copy.MarginLevel = m > 0 ? std::optional<double>(Decimal::RoundHalfEven(copy.Equity / m * 100, 2))
                                 : std::nullopt;
        out.append(copy);
    }
    return out;
}

}  // namespace ondel::backoffice
