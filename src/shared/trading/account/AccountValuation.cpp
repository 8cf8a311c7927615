#include "shared/trading/account/AccountValuation.h"

#include "shared/trading/account/HedgedMargin.h"
#include "shared/trading/quotes/FxMoney.h"

#include <algorithm>

namespace ondel::trading {

AccountValuation::AccountValuation(const QList<OpenPosition>& positions) {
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
            it = _indexOf.insert(p.Symbol, static_cast<int>(_symbols.size()));
            _symbols.append(p.Symbol);
        }
        // Added in the order given, as a full pass adds the lots.
        SymbolState& s = _states[static_cast<size_t>(*it)];
        ++s.Count;
        const double size = p.Volume * p.ContractSize;
        if (p.IsBuy) {
            s.BuyLots += p.Volume;
            s.BuySize += size;
            s.BuyCost += p.OpenPrice * size;
        } else {
            s.SellLots += p.Volume;
            s.SellSize += size;
            s.SellCost += p.OpenPrice * size;
        }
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
    for (SymbolState& state : _states)
        state.OwnBook = _bookFirst[static_cast<size_t>(state.Book) + 1] - _bookFirst[static_cast<size_t>(state.Book)] == 1;
    _bookSymbols.resize(_states.size());
    std::vector<int> fill(_bookFirst.begin(), _bookFirst.end() - 1);
    for (size_t i = 0; i < _states.size(); ++i)
        _bookSymbols[static_cast<size_t>(fill[static_cast<size_t>(_states[i].Book)]++)] = static_cast<int>(i);
    _pnl.Reset(static_cast<int>(_states.size()));
    _margin.Reset(_books);
}

void AccountValuation::LeafSums::Reset(int leaves) {
    const size_t blocks = (static_cast<size_t>(leaves) + BlockSize - 1) / BlockSize;
    _leaves.assign(static_cast<size_t>(leaves), 0.0);
    _blocks.assign(blocks, 0.0);
    _waiting.assign(blocks, 0);
    _waitingList.clear();
    _waitingList.reserve(blocks);
    _total = 0;
}

double AccountValuation::LeafSums::BlockTotal(size_t block, int leaf, double value) const {
    const size_t from = block * BlockSize;
    const size_t to = std::min(from + BlockSize, _leaves.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += i == static_cast<size_t>(leaf) ? value : _leaves[i];
    return sum;
}

void AccountValuation::LeafSums::Settle() {
    if (_waitingList.empty())
        return;
    for (const size_t block : _waitingList) {
        _waiting[block] = 0;
        _blocks[block] = BlockTotal(block, -1, 0);
    }
    _waitingList.clear();
    double total = 0;
    for (const double b : _blocks)
        total += b;
    _total = total;
}

double AccountValuation::LeafSums::TotalWith(int leaf, double value) const {
    // The same additions Settle would make with the leaf set to value.
    const size_t at = static_cast<size_t>(leaf) / BlockSize;
    double total = 0;
    for (size_t b = 0; b < _blocks.size(); ++b)
        total += b == at ? BlockTotal(b, leaf, value) : _blocks[b];
    return total;
}

void AccountValuation::SetTick(int index, const PriceTick& tick) {
    if (index < 0 || index >= static_cast<int>(_states.size()))
        return;
    SetClose(index, tick.Bid > 0, tick.CloseBid(), tick.CloseAsk());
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

void AccountValuation::SumBook(int book) {
    // From zero and in symbol order, as a full pass adds a book's legs up.
    BookSums& b = _bookSums[static_cast<size_t>(book)];
    b.Dirty = false;
    b.Seen = false;
    b.BuyVolume = b.BuyMargin = b.SellVolume = b.SellMargin = 0;
    for (int k = _bookFirst[static_cast<size_t>(book)]; k < _bookFirst[static_cast<size_t>(book) + 1]; ++k) {
        const SymbolState& s = _states[static_cast<size_t>(_bookSymbols[static_cast<size_t>(k)])];
        if (!s.Priced() || s.Count == 0)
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

inline void AccountValuation::SumOwnBook(int book, bool seen, double pct, double buyVolume, double buyMargin,
                                         double sellVolume, double sellMargin) {
    // What SumBook makes of one symbol: its sums added to zero are the sums themselves.
    BookSums& b = _bookSums[static_cast<size_t>(book)];
    b.Seen = seen;
    double margin = 0;
    if (seen) {
        b.Pct = pct;
        b.BuyVolume = buyVolume;
        b.BuyMargin = buyMargin;
        b.SellVolume = sellVolume;
        b.SellMargin = sellMargin;
        margin = HedgedMargin::BookMargin(buyVolume, buyMargin, sellVolume, sellMargin, pct);
    } else {
        b.BuyVolume = b.BuyMargin = b.SellVolume = b.SellMargin = 0;
    }
    b.Margin = margin;
}

AccountSummary AccountValuation::Revalue(double balance, int leverage, double credit) {
    const int lev = FxMoney::Lev(leverage);
    if (lev != _lev) {
        _lev = lev;
        for (size_t i = 0; i < _states.size(); ++i)
            MarkStale(static_cast<int>(i));
    }
    // Only what changed since the last call: its symbols' sums, their books and the blocks of sums they are in.
    for (const int i : _stale) {
        SymbolState& s = _states[static_cast<size_t>(i)];
        s.Stale = false;
        const bool priced = s.Priced();
        double pnl = 0, buyVolume = 0, buyMargin = 0, sellVolume = 0, sellMargin = 0;
        if (priced) {
            const double rate = *s.Rate;
            // FxMoney::Pnl and FxMoney::Margin summed over the side's positions: (bid - open) * size summed is
            // bid * (size summed) - (open * size summed), the price times the side's sums.
            pnl = rate * ((s.CloseBid * s.BuySize - s.BuyCost) + (s.SellCost - s.CloseAsk * s.SellSize));
            buyVolume = s.BuyLots;
            sellVolume = s.SellLots;
            buyMargin = rate * ((s.CloseBid * s.BuySize) / lev);
            sellMargin = rate * ((s.CloseAsk * s.SellSize) / lev);
        }
        s.Pnl = pnl;
        s.BuyVolume = buyVolume;
        s.BuyMargin = buyMargin;
        s.SellVolume = sellVolume;
        s.SellMargin = sellMargin;
        if (priced != s.CountedPriced) {
            s.CountedPriced = priced;
            _unpriced += (priced ? -1 : 1) * s.Count;
        }
        _pnl.Set(i, pnl);
    }
    // A book of its own is summed with its symbol, in loops of their own: a book's margin is a chain of
    // divisions after its symbol's, and in one loop each symbol would wait for the last one's chain to end.
    for (const int i : _stale) {
        const SymbolState& s = _states[static_cast<size_t>(i)];
        if (s.OwnBook)
            SumOwnBook(s.Book, s.CountedPriced && s.Count > 0, s.Pct, s.BuyVolume, s.BuyMargin, s.SellVolume, s.SellMargin);
    }
    for (const int i : _stale) {
        const SymbolState& s = _states[static_cast<size_t>(i)];
        if (s.OwnBook)
            _margin.Set(s.Book, _bookSums[static_cast<size_t>(s.Book)].Margin);
    }
    _stale.clear();
    for (const int b : _dirtyBooks)
        SumBook(b);
    _dirtyBooks.clear();
    _pnl.Settle();
    _margin.Settle();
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
