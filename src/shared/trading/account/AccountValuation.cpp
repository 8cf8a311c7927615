#include "shared/trading/account/AccountValuation.h"

#include "shared/trading/account/HedgedMargin.h"
#include "shared/trading/quotes/FxMoney.h"

#include <optional>

namespace ondel::trading {

AccountValuation::AccountValuation(const QList<OpenPosition>& positions) {
    _positions.reserve(static_cast<size_t>(positions.size()));
    for (const OpenPosition& p : positions) {
        auto it = _indexOf.constFind(p.Symbol);
        if (it == _indexOf.constEnd()) {
            // The book of the first symbol equal to this one ignoring case, as HedgedMargin joins them.
            int book = -1;
            for (qsizetype i = 0; i < _symbols.size() && book < 0; ++i) {
                if (_symbols[i].compare(p.Symbol, Qt::CaseInsensitive) == 0)
                    book = _bookOf[static_cast<size_t>(i)];
            }
            _bookOf.push_back(book >= 0 ? book : _books++);
            it = _indexOf.insert(p.Symbol, static_cast<int>(_symbols.size()));
            _symbols.append(p.Symbol);
        }
        const int symbol = *it;
        _positions.push_back({symbol, _bookOf[static_cast<size_t>(symbol)], p.IsBuy, p.Volume, p.OpenPrice, p.ContractSize});
    }
    _ticks.resize(static_cast<size_t>(_symbols.size()));
}

void AccountValuation::SetTick(int index, const PriceTick& tick) {
    if (index < 0 || index >= static_cast<int>(_ticks.size()))
        return;
    _ticks[static_cast<size_t>(index)] = {tick.Bid > 0, tick.CloseBid(), tick.CloseAsk()};
}

void AccountValuation::ClearTick(int index) {
    if (index >= 0 && index < static_cast<int>(_ticks.size()))
        _ticks[static_cast<size_t>(index)] = {};
}

AccountSummary AccountValuation::Summary(double balance, int leverage, double credit, const AccountMath::PctFor& hedgedPctFor,
                                         const AccountMath::RateFor& rateFor) const {
    return Walk(balance, leverage, credit, hedgedPctFor, rateFor, nullptr, nullptr);
}

AccountSummary AccountValuation::Summary(double balance, int leverage, double credit, const AccountMath::PctFor& hedgedPctFor,
                                         const AccountMath::RateFor& rateFor, const HedgedMargin::Leg& extra,
                                         double& usedMarginAfter) const {
    return Walk(balance, leverage, credit, hedgedPctFor, rateFor, &extra, &usedMarginAfter);
}

AccountSummary AccountValuation::Walk(double balance, int leverage, double credit, const AccountMath::PctFor& hedgedPctFor,
                                      const AccountMath::RateFor& rateFor, const HedgedMargin::Leg* extra,
                                      double* usedMarginAfter) const {
    struct SymbolTerms {
        std::optional<double> Rate;
        std::optional<double> Pct;
    };
    // Sums of one book, and where it stands in first-seen order of the priced legs (the order in which
    // the books' margins are added up).
    struct Book {
        double BuyVolume = 0;
        double BuyMargin = 0;
        double SellVolume = 0;
        double SellMargin = 0;
        double Pct = 0;
        bool Seen = false;
    };
    std::vector<SymbolTerms> terms(_symbols.size());
    for (qsizetype i = 0; i < _symbols.size(); ++i)
        terms[static_cast<size_t>(i)].Rate = rateFor ? rateFor(_symbols[i]) : std::optional<double>(1.0);
    std::vector<Book> books(static_cast<size_t>(_books));
    std::vector<int> order;
    order.reserve(static_cast<size_t>(_books));

    const int lev = FxMoney::Lev(leverage);
    double equity = balance + credit;
    double floating = 0;
    int unpriced = 0;
    for (const Position& p : _positions) {
        const Tick& tick = _ticks[static_cast<size_t>(p.Symbol)];
        SymbolTerms& t = terms[static_cast<size_t>(p.Symbol)];
        if (!tick.Priced || !t.Rate) {
            ++unpriced;
            continue;
        }
        // FxMoney::Pnl and FxMoney::Margin, written out so that the walk makes no call per position;
        // the same operations in the same order give the same doubles (the tests hold them equal).
        const double rate = *t.Rate;
        const double pnl = rate * (((p.IsBuy ? tick.CloseBid - p.OpenPrice : p.OpenPrice - tick.CloseAsk) * p.ContractSize) * p.Volume);
        equity += pnl;
        floating += pnl;
        const double margin = rate * (((p.IsBuy ? tick.CloseBid : tick.CloseAsk) * (p.Volume * p.ContractSize)) / lev);
        if (!t.Pct)
            t.Pct = hedgedPctFor ? hedgedPctFor(_symbols[p.Symbol]) : 200.0;
        Book& b = books[static_cast<size_t>(p.Book)];
        if (!b.Seen) {
            b.Seen = true;
            b.Pct = *t.Pct;
            order.push_back(p.Book);
        }
        if (p.IsBuy) {
            b.BuyVolume += p.Volume;
            b.BuyMargin += margin;
        } else {
            b.SellVolume += p.Volume;
            b.SellMargin += margin;
        }
    }
    double used = 0;
    for (const int i : order) {
        const Book& b = books[static_cast<size_t>(i)];
        used += HedgedMargin::BookMargin(b.BuyVolume, b.BuyMargin, b.SellVolume, b.SellMargin, b.Pct);
    }
    if (extra && usedMarginAfter) {
        // The extra leg joins the book of the first symbol equal to its own ignoring case, as HedgedMargin
        // joins them; its sums are added last, as a leg after the positions would be.
        int book = -1;
        for (qsizetype i = 0; i < _symbols.size() && book < 0; ++i)
            if (_symbols[i].compare(extra->Symbol, Qt::CaseInsensitive) == 0)
                book = _bookOf[static_cast<size_t>(i)];
        if (book < 0) {
            book = static_cast<int>(books.size());
            books.push_back({});
        }
        Book& b = books[static_cast<size_t>(book)];
        if (!b.Seen) {
            b.Seen = true;
            b.Pct = extra->HedgedMarginPct;
            order.push_back(book);
        }
        if (extra->IsBuy) {
            b.BuyVolume += extra->Volume;
            b.BuyMargin += extra->Margin;
        } else {
            b.SellVolume += extra->Volume;
            b.SellMargin += extra->Margin;
        }
        double after = 0;
        for (const int i : order) {
            const Book& o = books[static_cast<size_t>(i)];
            after += HedgedMargin::BookMargin(o.BuyVolume, o.BuyMargin, o.SellVolume, o.SellMargin, o.Pct);
        }
        *usedMarginAfter = after;
    }
    AccountSummary s;
    s.Balance = balance;
    s.Equity = equity;
    s.UsedMargin = used;
    s.FreeMargin = equity - used;
    s.HasMarginLevel = used > 0;
    s.MarginLevel = used > 0 ? equity / used * 100 : 0;
    s.FloatingPnl = floating;
    s.UnpricedPositions = unpriced;
    return s;
}

}  // namespace ondel::trading
