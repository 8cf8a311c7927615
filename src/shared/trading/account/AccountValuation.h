#pragma once
#include "shared/trading/account/AccountMath.h"
#include "shared/trading/account/HedgedMargin.h"
#include "shared/trading/quotes/PriceTick.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace ondel::trading {

// An account's open positions indexed by symbol once, so that re-valuing them at every tick looks no
// symbol up by name: each tick is kept under its symbol's index, and the summary walks the positions
// with the arithmetic of AccountMath::ComputeAccountSummary and gives the same figures.
class AccountValuation {
public:
    AccountValuation() = default;
    // Index again whenever the open positions change; ticks set before are dropped.
    explicit AccountValuation(const QList<OpenPosition>& positions);

    // The positions' symbols in first-seen order: index i stands for Symbols()[i].
    const QStringList& Symbols() const { return _symbols; }
    // -1 for a symbol no position has.
    int IndexOf(const QString& symbol) const { return _indexOf.value(symbol, -1); }

    // The latest tick of a symbol; a symbol no position has is ignored.
    void SetTick(int index, const PriceTick& tick);
    void SetTick(const QString& symbol, const PriceTick& tick) { SetTick(IndexOf(symbol), tick); }
    void ClearTick(int index);

    // As ComputeAccountSummary over the positions and the ticks set so far; rateFor and hedgedPctFor are
    // asked once per symbol.
    AccountSummary Summary(double balance, int leverage, double credit = 0, const AccountMath::PctFor& hedgedPctFor = {},
                           const AccountMath::RateFor& rateFor = {}) const;
    // As Summary, and the used margin once one more leg (a new order's) joins its symbol's book, or a book of
    // its own after the others; written to usedMarginAfter.
    AccountSummary Summary(double balance, int leverage, double credit, const AccountMath::PctFor& hedgedPctFor,
                           const AccountMath::RateFor& rateFor, const HedgedMargin::Leg& extra, double& usedMarginAfter) const;

private:
    AccountSummary Walk(double balance, int leverage, double credit, const AccountMath::PctFor& hedgedPctFor,
                        const AccountMath::RateFor& rateFor, const HedgedMargin::Leg* extra, double* usedMarginAfter) const;

    struct Position {
        int Symbol = 0;
        int Book = 0;  // symbols equal ignoring case share one book of hedged margin
        bool IsBuy = false;
        double Volume = 0;
        double OpenPrice = 0;
        double ContractSize = 0;
    };
    struct Tick {
        bool Priced = false;  // a tick with a raw bid above 0
        double CloseBid = 0;
        double CloseAsk = 0;
    };

    QStringList _symbols;
    QHash<QString, int> _indexOf;
    std::vector<int> _bookOf;  // per symbol
    int _books = 0;
    std::vector<Position> _positions;
    std::vector<Tick> _ticks;  // per symbol
};

}  // namespace ondel::trading
