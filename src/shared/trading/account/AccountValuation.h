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
// of its positions (profit, both sides' volume and margin), and a tick, rate or percentage that changes
// re-values only that symbol's positions, its book's margin and their ways up two trees of sums: a step
// costs what moved, not what is open. The figures are those of AccountMath::ComputeAccountSummary, added
// up in another order: equal to the cent.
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
    struct Position {
        bool IsBuy = false;
        double Volume = 0;
        double OpenPrice = 0;
        double ContractSize = 0;
    };
    // A symbol's terms and the sums of its positions at those terms.
    struct SymbolState {
        int Book = 0;  // symbols equal ignoring case share one book of hedged margin
        int First = 0; // its positions are _positions[First, End)
        int End = 0;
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
    // Sums of leaves in a fixed pairing: setting a leaf adds up only its way to the root, and the total is
    // the same double whatever order the leaves were set in.
    class SumTree {
    public:
        void Reset(int leaves);
        void Set(int leaf, double value);
        double Total() const { return _nodes.size() > 1 ? _nodes[1] : 0; }
        // The total with one leaf taken as value, the tree left as it is.
        double TotalWith(int leaf, double value) const;

    private:
        size_t _width = 1;
        std::vector<double> _nodes;  // node k sums nodes 2k and 2k+1; the leaves from _width on
    };
    void MarkStale(int index);
    void MarkBookDirty(int book);
    void Resum(SymbolState& s, int lev) const;
    void SumBook(int book);

    QStringList _symbols;
    QHash<QString, int> _indexOf;
    int _books = 0;
    std::vector<Position> _positions;  // grouped by symbol, each group in the order given
    std::vector<SymbolState> _states;  // per symbol
    std::vector<int> _stale;           // symbols whose sums wait for re-valuing
    int _lev = 0;                      // the leverage the sums were made at
    std::vector<BookSums> _bookSums;   // per book
    std::vector<int> _dirtyBooks;      // books whose sums wait for adding up again
    std::vector<int> _bookSymbols;     // each book's symbols in index order, book after book
    std::vector<int> _bookFirst;       // book b's symbols are _bookSymbols[_bookFirst[b], _bookFirst[b + 1])
    SumTree _pnl;                      // per symbol: its profit while priced
    SumTree _margin;                   // per book: its margin while one of its symbols is priced
    int _unpriced = 0;                 // positions of symbols not priced
};

}  // namespace ondel::trading
