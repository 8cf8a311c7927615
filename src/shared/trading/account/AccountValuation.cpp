#include "shared/trading/account/AccountValuation.h"

#include "shared/trading/account/HedgedMargin.h"
#include "shared/trading/quotes/FxMoney.h"

#include <algorithm>

namespace ondel::trading {

AccountValuation::AccountValuation(const QList<OpenPosition>& positions) {
    std::vector<int> symbolOf;
    symbolOf.reserve(static_cast<size_t>(positions.size()));
    std::vector<int> counts;
    for (const OpenPosition& p : positions) {
        auto it = _indexOf.constFind(p.Symbol);
        if (it == _indexOf.constEnd()) {
            // The book of the first symbol equal to this one ignoring case, as HedgedMargin joins them.
            int book = -1;
            for (qsizetype i = 0; i < _symbols.size() && book < 0; ++i) {
                if (_symbols[i].compare(p.Symbol, Qt::CaseInsensitive) == 0)
                    book = _states[static_cast<size_t>(i)].Book;
            }
            SymbolState state;
            state.Book = book >= 0 ? book : _books++;
            _states.push_back(state);
            counts.push_back(0);
            it = _indexOf.insert(p.Symbol, static_cast<int>(_symbols.size()));
            _symbols.append(p.Symbol);
        }
        symbolOf.push_back(*it);
        ++counts[static_cast<size_t>(*it)];
    }
    // Each symbol's positions side by side, in the order given.
    int next = 0;
    for (size_t i = 0; i < _states.size(); ++i) {
        _states[i].First = _states[i].End = next;
        next += counts[i];
    }
    _positions.resize(static_cast<size_t>(positions.size()));
    for (qsizetype k = 0; k < positions.size(); ++k) {
        const OpenPosition& p = positions[k];
        SymbolState& s = _states[static_cast<size_t>(symbolOf[static_cast<size_t>(k)])];
        _positions[static_cast<size_t>(s.End++)] = {p.IsBuy, p.Volume, p.OpenPrice, p.ContractSize};
    }
    _stale.reserve(_states.size());
    for (size_t i = 0; i < _states.size(); ++i)
        _stale.push_back(static_cast<int>(i));
    _unpriced = static_cast<int>(positions.size());
    _bookSums.resize(static_cast<size_t>(_books));
    _dirtyBooks.reserve(static_cast<size_t>(_books));
    for (int b = 0; b < _books; ++b)
        _dirtyBooks.push_back(b);
    // Each book's symbols side by side, in index order.
    _bookFirst.assign(static_cast<size_t>(_books) + 1, 0);
    for (const SymbolState& state : _states)
        ++_bookFirst[static_cast<size_t>(state.Book) + 1];
    for (size_t b = 0; b < static_cast<size_t>(_books); ++b)
        _bookFirst[b + 1] += _bookFirst[b];
    _bookSymbols.resize(_states.size());
    std::vector<int> fill(_bookFirst.begin(), _bookFirst.end() - 1);
    for (size_t i = 0; i < _states.size(); ++i)
        _bookSymbols[static_cast<size_t>(fill[static_cast<size_t>(_states[i].Book)]++)] = static_cast<int>(i);
    _pnl.Reset(static_cast<int>(_states.size()));
    _margin.Reset(_books);
}

void AccountValuation::SumTree::Reset(int leaves) {
    _width = 1;
    while (_width < static_cast<size_t>(leaves))
        _width *= 2;
    _nodes.assign(2 * _width, 0.0);
}

void AccountValuation::SumTree::Set(int leaf, double value) {
    size_t k = _width + static_cast<size_t>(leaf);
    if (_nodes[k] == value)
        return;
    _nodes[k] = value;
    for (k /= 2; k >= 1; k /= 2)
        _nodes[k] = _nodes[2 * k] + _nodes[2 * k + 1];
}

double AccountValuation::SumTree::TotalWith(int leaf, double value) const {
    size_t k = _width + static_cast<size_t>(leaf);
    double sum = value;
    // The same additions Set would make, each node's two children in their order.
    for (; k > 1; k /= 2)
        sum = k % 2 == 0 ? sum + _nodes[k + 1] : _nodes[k - 1] + sum;
    return sum;
}

void AccountValuation::MarkStale(int index) {
    SymbolState& s = _states[static_cast<size_t>(index)];
    if (!s.Stale) {
        s.Stale = true;
        _stale.push_back(index);
    }
    MarkBookDirty(s.Book);
}

void AccountValuation::MarkBookDirty(int book) {
    BookSums& b = _bookSums[static_cast<size_t>(book)];
    if (!b.Dirty) {
        b.Dirty = true;
        _dirtyBooks.push_back(book);
    }
}

void AccountValuation::SetTick(int index, const PriceTick& tick) {
    if (index < 0 || index >= static_cast<int>(_states.size()))
        return;
    SymbolState& s = _states[static_cast<size_t>(index)];
    const bool ticked = tick.Bid > 0;
    const double bid = tick.CloseBid();
    const double ask = tick.CloseAsk();
    if (s.Ticked == ticked && s.CloseBid == bid && s.CloseAsk == ask)
        return;
    s.Ticked = ticked;
    s.CloseBid = bid;
    s.CloseAsk = ask;
    MarkStale(index);
}

void AccountValuation::ClearTick(int index) {
    if (index < 0 || index >= static_cast<int>(_states.size()))
        return;
    SymbolState& s = _states[static_cast<size_t>(index)];
    if (!s.Ticked && s.CloseBid == 0 && s.CloseAsk == 0)
        return;
    s.Ticked = false;
    s.CloseBid = s.CloseAsk = 0;
    MarkStale(index);
}

void AccountValuation::SetRate(int index, std::optional<double> rate) {
    if (index < 0 || index >= static_cast<int>(_states.size()))
        return;
    SymbolState& s = _states[static_cast<size_t>(index)];
    if (s.Rate == rate)
        return;
    s.Rate = rate;
    MarkStale(index);
}

void AccountValuation::SetHedgedPct(int index, double pct) {
    if (index < 0 || index >= static_cast<int>(_states.size()))
        return;
    // The percentage joins the book's margin, not the symbol's sums: no re-valuing needed.
    SymbolState& s = _states[static_cast<size_t>(index)];
    if (s.Pct == pct)
        return;
    s.Pct = pct;
    MarkBookDirty(s.Book);
}

void AccountValuation::Resum(SymbolState& s, int lev) const {
    s.Stale = false;
    s.Pnl = s.BuyVolume = s.BuyMargin = s.SellVolume = s.SellMargin = 0;
    if (!s.Priced())
        return;
    const double rate = *s.Rate;
    const double bid = s.CloseBid;
    const double ask = s.CloseAsk;
    for (int k = s.First; k < s.End; ++k) {
        const Position& p = _positions[static_cast<size_t>(k)];
        // FxMoney::Pnl and FxMoney::Margin written out, the same operations in the same order.
        s.Pnl += rate * (((p.IsBuy ? bid - p.OpenPrice : p.OpenPrice - ask) * p.ContractSize) * p.Volume);
        const double margin = rate * (((p.IsBuy ? bid : ask) * (p.Volume * p.ContractSize)) / lev);
        if (p.IsBuy) {
            s.BuyVolume += p.Volume;
            s.BuyMargin += margin;
        } else {
            s.SellVolume += p.Volume;
            s.SellMargin += margin;
        }
    }
}

void AccountValuation::SumBook(int book) {
    // From zero and in symbol order, as a full pass adds a book's legs up.
    BookSums& b = _bookSums[static_cast<size_t>(book)];
    b.Dirty = false;
    b.Seen = false;
    b.BuyVolume = b.BuyMargin = b.SellVolume = b.SellMargin = 0;
    for (int k = _bookFirst[static_cast<size_t>(book)]; k < _bookFirst[static_cast<size_t>(book) + 1]; ++k) {
        const SymbolState& s = _states[static_cast<size_t>(_bookSymbols[static_cast<size_t>(k)])];
        if (!s.Priced() || s.End == s.First)
            continue;
        if (!b.Seen) {
            b.Seen = true;
            b.Pct = s.Pct;
        }
        b.BuyVolume += s.BuyVolume;
        b.BuyMargin += s.BuyMargin;
        b.SellVolume += s.SellVolume;
        b.SellMargin += s.SellMargin;
    }
    b.Margin = b.Seen ? HedgedMargin::BookMargin(b.BuyVolume, b.BuyMargin, b.SellVolume, b.SellMargin, b.Pct) : 0;
    _margin.Set(book, b.Margin);
}

AccountSummary AccountValuation::Revalue(double balance, int leverage, double credit) {
    const int lev = FxMoney::Lev(leverage);
    if (lev != _lev) {
        _lev = lev;
        for (size_t i = 0; i < _states.size(); ++i)
            MarkStale(static_cast<int>(i));
    }
    // Only what changed since the last call: its symbols' sums, their books and their ways up the trees.
    for (const int i : _stale) {
        SymbolState& s = _states[static_cast<size_t>(i)];
        Resum(s, lev);
        const bool priced = s.Priced();
        if (priced != s.CountedPriced) {
            s.CountedPriced = priced;
            _unpriced += (priced ? -1 : 1) * (s.End - s.First);
        }
        _pnl.Set(i, s.Pnl);
    }
    _stale.clear();
    for (const int b : _dirtyBooks)
        SumBook(b);
    _dirtyBooks.clear();
    const double floating = _pnl.Total();
    return AccountMath::FromSums(balance, balance + credit + floating, _margin.Total(), floating, _unpriced);
}

AccountSummary AccountValuation::Summary(double balance, int leverage, double credit, const AccountMath::PctFor& hedgedPctFor,
                                         const AccountMath::RateFor& rateFor) {
    for (qsizetype i = 0; i < _symbols.size(); ++i) {
        SetRate(static_cast<int>(i), rateFor ? rateFor(_symbols[i]) : std::optional<double>(1.0));
        SetHedgedPct(static_cast<int>(i), hedgedPctFor ? hedgedPctFor(_symbols[i]) : 200.0);
    }
    return Revalue(balance, leverage, credit);
}

AccountSummary AccountValuation::Summary(double balance, int leverage, double credit, const AccountMath::PctFor& hedgedPctFor,
                                         const AccountMath::RateFor& rateFor, const HedgedMargin::Leg& extra,
                                         double& usedMarginAfter) {
    const AccountSummary now = Summary(balance, leverage, credit, hedgedPctFor, rateFor);
    // The extra leg joins the book of the first symbol equal to its own ignoring case, as HedgedMargin joins
    // them; its sums are added last, as a leg after the positions would be, to a copy of the kept book.
    int book = -1;
    for (qsizetype i = 0; i < _symbols.size() && book < 0; ++i)
        if (_symbols[i].compare(extra.Symbol, Qt::CaseInsensitive) == 0)
            book = _states[static_cast<size_t>(i)].Book;
    BookSums joined;
    if (book >= 0 && _bookSums[static_cast<size_t>(book)].Seen)
        joined = _bookSums[static_cast<size_t>(book)];
    else
        joined.Pct = extra.HedgedMarginPct;
    if (extra.IsBuy) {
        joined.BuyVolume += extra.Volume;
        joined.BuyMargin += extra.Margin;
    } else {
        joined.SellVolume += extra.Volume;
        joined.SellMargin += extra.Margin;
    }
    const double joinedMargin = HedgedMargin::BookMargin(joined.BuyVolume, joined.BuyMargin, joined.SellVolume, joined.SellMargin, joined.Pct);
    // In a kept book it takes that book's place among the sums; otherwise its book comes after the others.
    usedMarginAfter = book >= 0 ? _margin.TotalWith(book, joinedMargin) : _margin.Total() + joinedMargin;
    return now;
}

}  // namespace ondel::trading
