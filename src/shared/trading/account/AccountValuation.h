#pragma once
#include "shared/trading/account/AccountMath.h"
#include "shared/trading/account/HedgedMargin.h"
#include "shared/trading/quotes/PriceTick.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ondel::trading {

// An account's open positions indexed by symbol once, re-valued per symbol: each symbol keeps the sums
// of its positions that no price moves (each side's volume, lots times contract size, and that times the open
// price), so a tick, rate or percentage that changes re-values that symbol in a few operations however many
// positions it has, then its book's margin and the blocks of sums they are in: a step costs what moved, not
// what is open. The figures are those of AccountMath::ComputeAccountSummary, added up in another order: equal
// to the cent.
class AccountValuation {
public:
    AccountValuation() = default;
    // Index again whenever the open positions change; ticks, rates and percentages set before are dropped.
    explicit AccountValuation(const QList<OpenPosition>& positions);

    // The positions' symbols in first-seen order: index i stands for Symbols()[i].
    const QStringList& Symbols() const { return _symbols; }
    // -1 for a symbol no position has.
    int IndexOf(const QString& symbol) const { return _indexOf.value(symbol, -1); }

    // The latest tick of a symbol; a symbol no position has is ignored.
    void SetTick(int index, const PriceTick& tick);
    void SetTick(const QString& symbol, const PriceTick& tick) { SetTick(IndexOf(symbol), tick); }
    // As SetTick with a tick of those close prices, ticked when its raw bid is above 0. Inline: the panel sets
    // every moved symbol's.
    void SetClose(int index, bool ticked, double closeBid, double closeAsk) {
        if (index < 0 || index >= static_cast<int>(_states.size()))
            return;
        SymbolState& s = _states[static_cast<size_t>(index)];
        if (s.Ticked == ticked && s.CloseBid == closeBid && s.CloseAsk == closeAsk)
            return;
        s.Ticked = ticked;
        s.CloseBid = closeBid;
        s.CloseAsk = closeAsk;
        MarkStale(index);
    }
    void ClearTick(int index);
    // The symbol's conversion rate into the account currency (none: its positions are unpriced) and its
    // hedged-margin percentage; 1 and 200 until set.
    void SetRate(int index, std::optional<double> rate);
    void SetHedgedPct(int index, double pct);

    // The account's figures from the terms set so far.
    AccountSummary Revalue(double balance, int leverage, double credit = 0);
    // As ComputeAccountSummary over the positions and the ticks set so far: rateFor and hedgedPctFor are
    // asked once per symbol (absent: 1 and 200) and kept as that symbol's terms.
    AccountSummary Summary(double balance, int leverage, double credit = 0, const AccountMath::PctFor& hedgedPctFor = {},
                           const AccountMath::RateFor& rateFor = {});
    // As Summary, and the used margin once one more leg (a new order's) joins its symbol's book, or a book of
    // its own after the others; written to usedMarginAfter.
    AccountSummary Summary(double balance, int leverage, double credit, const AccountMath::PctFor& hedgedPctFor,
                           const AccountMath::RateFor& rateFor, const HedgedMargin::Leg& extra, double& usedMarginAfter);

private:
    // A symbol's terms, the sums of its positions no price moves, and what they come to at those terms.
    struct SymbolState {
        int Book = 0;   // symbols equal ignoring case share one book of hedged margin
        bool OwnBook = false;  // no other symbol is in its book
        int Count = 0;  // its positions
        // Per side: lots, lots times contract size, and that times the open price.
        double BuyLots = 0, BuySize = 0, BuyCost = 0;
        double SellLots = 0, SellSize = 0, SellCost = 0;
        bool Ticked = false;  // a tick with a raw bid above 0
        double CloseBid = 0;
        double CloseAsk = 0;
        std::optional<double> Rate = 1.0;
        double Pct = 200;
        bool Stale = true;
        bool CountedPriced = false;  // as _unpriced counts it
        double Pnl = 0;
        double BuyVolume = 0;
        double BuyMargin = 0;
        double SellVolume = 0;
        double SellMargin = 0;

        bool Priced() const { return Ticked && Rate.has_value(); }
    };
    // A book's sums over its priced symbols and its margin, kept until one of its symbols changes.
    struct BookSums {
        double BuyVolume = 0;
        double BuyMargin = 0;
        double SellVolume = 0;
        double SellMargin = 0;
        double Pct = 0;
        double Margin = 0;
        bool Seen = false;  // one of its symbols is priced
        bool Dirty = true;
    };
    // Sums of leaves in a fixed grouping: leaves in blocks of BlockSize, each block added up in leaf order and the
    // total in block order. Setting leaves and settling adds up again only the blocks they are in, so a step costs
    // a block and the blocks' sums however many leaves there are, and the total is the same double whatever
    // order the leaves were set in.
    class LeafSums {
    public:
        static constexpr int BlockSize = 16;
        void Reset(int leaves);
        void Set(int leaf, double value) {
            double& kept = _leaves[static_cast<size_t>(leaf)];
            if (kept == value)
                return;
            kept = value;
            const size_t block = static_cast<size_t>(leaf) / BlockSize;
            if (!_waiting[block]) {
                _waiting[block] = 1;
                _waitingList.push_back(block);
            }
        }
        // Adds up the blocks of the leaves set since the last settle, then the total.
        void Settle();
        double Total() const { return _total; }
        // The total with one leaf taken as value, the sums (settled) left as they are.
        double TotalWith(int leaf, double value) const;

    private:
        double BlockTotal(size_t block, int leaf, double value) const;
        std::vector<double> _leaves;
        std::vector<double> _blocks;     // each block's sum
        std::vector<quint8> _waiting;    // by block: to be added up again
        std::vector<size_t> _waitingList;
        double _total = 0;
    };
    void MarkStale(int index) {
        SymbolState& s = _states[static_cast<size_t>(index)];
        if (!s.Stale) {
            s.Stale = true;
            _stale.push_back(index);
        }
        // A book of its own is summed with its symbol.
        if (!s.OwnBook)
            MarkBookDirty(s.Book);
    }
    void MarkBookDirty(int book) {
        BookSums& b = _bookSums[static_cast<size_t>(book)];
        if (!b.Dirty) {
            b.Dirty = true;
            _dirtyBooks.push_back(book);
        }
    }
    void SumBook(int book);
    // SumBook of a book with one symbol, from that symbol's sums just made (seen: the symbol is priced and has
    // positions), but for the margin's leaf, which the caller sets.
    void SumOwnBook(int book, bool seen, double pct, double buyVolume, double buyMargin, double sellVolume, double sellMargin);

    QStringList _symbols;
    QHash<QString, int> _indexOf;
    int _books = 0;
    std::vector<SymbolState> _states;  // per symbol
    std::vector<int> _stale;           // symbols whose sums wait for re-valuing
    int _lev = 0;                      // the leverage the sums were made at
    std::vector<BookSums> _bookSums;   // per book
    std::vector<int> _dirtyBooks;      // books whose sums wait for adding up again
    std::vector<int> _bookSymbols;     // each book's symbols in index order, book after book
    std::vector<int> _bookFirst;       // book b's symbols are _bookSymbols[_bookFirst[b], _bookFirst[b + 1])
    LeafSums _pnl;                      // per symbol: its profit while priced
    LeafSums _margin;                   // per book: its margin while one of its symbols is priced
    int _unpriced = 0;                 // positions of symbols not priced
};

}  // namespace ondel::trading
