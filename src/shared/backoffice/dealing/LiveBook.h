#pragma once

#include "shared/backoffice/hedging/CoverageBook.h"
#include "shared/backoffice/records/BrokerSymbol.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/ManagePosition.h"
#include "shared/core/ExactDecimal.h"
#include "shared/trading/account/AccountMath.h"
#include "shared/trading/quotes/FxRateBook.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// The dealer's client book kept current between full loads: positions, accounts, the server's margin rows and
// the symbols' hedged-margin percentages, merged from seeds, per-account slices and ticks. One screen owns
// it and uses it from one thread.
class LiveBook {
public:
    using TickFor = std::function<std::optional<std::pair<double, double>>(const QString& symbol)>;  // (bid, ask)

    struct MergeCounts {
        int Changed = 0;
        int Removed = 0;
        int Added = 0;
        bool operator==(const MergeCounts&) const = default;
    };

    bool PositionsSeeded = false;
    bool AccountsSeeded = false;
    bool HedgedSeeded = false;
    int SlicesApplied = 0;
    int Seeds = 0;

    const QList<ManagePosition>& Positions() const { return _positions; }
    QList<ManageAccount> Accounts() const { return _accounts.values(); }
    bool Complete() const { return PositionsSeeded && AccountsSeeded; }

    void Clear();
    void SeedPositions(const QList<ManagePosition>& positions);
    // Unchanged rows stay untouched (their live prices too); changed rows are replaced where they stand; rows
    // gone are removed; new rows go to the end in the fresh list's order.
    MergeCounts MergePositions(const QList<ManagePosition>& fresh);
    // Whether the two differ at most in the live fields (current price, floating P/L, rate).
    static bool SameStatic(const ManagePosition& a, const ManagePosition& b);
    void SeedAccounts(const QList<ManageAccount>& accounts);
    void SeedLevels(const QList<MarginRow>& rows);
    void SeedHedged(const QList<BrokerSymbol>& symbols);
    void ApplySlice(const QString& accountId, const std::optional<ManageAccount>& account,
                    const QList<ManagePosition>& positions, const std::optional<MarginRow>& margin);
    bool RemovePosition(const QString& positionId, QString& accountId);
    bool TryAccount(const QString& id, ManageAccount& account) const;
    int Reprice(const TickFor& tickFor, const trading::FxRateBook& fx, qint64 nowMs);
    // One row per account with positions, lowest margin level first, rows without a level last.
    QList<MarginRow> MarginRows(const TickFor& tickFor, const trading::FxRateBook& fx, qint64 nowMs) const;
    trading::AccountSummary Summary(const ManageAccount& acc, const QList<ManagePosition>& positions,
                                    const TickFor& tickFor, const trading::FxRateBook& fx, qint64 nowMs) const;

    // The positions grouped by account and their symbols numbered, kept between margin passes until the rows
    // change otherwise than by a reprice.
    struct MarginPlan {
        bool Valid = false;
        QList<QString> Names;     // distinct symbol names as written
        QList<int> KeyOf;         // per name: the number of its upper-cased form
        QList<QString> Keys;      // distinct upper-cased names
        QList<int> NameOf;        // per position
        QList<bool> Buy;          // per position
        QList<qsizetype> Order;   // positions by account, accounts in first-seen order
        QList<qsizetype> Starts;  // group g is Order[Starts[g]] … Order[Starts[g + 1] - 1]
    };

private:
    static bool SameStaticInPlace(ManagePosition& cur, const ManagePosition& fresh);
    void DropPlan() { _plan.Valid = false; }

    QHash<QString, ManageAccount> _accounts;
    QHash<QString, MarginRow> _levels;
    QHash<QString, double> _hedgedPct;  // keyed by the upper-cased symbol
    QList<ManagePosition> _positions;
    mutable MarginPlan _plan;
};

// The floating P/L texts of a coverage book moved by each position's change since the book was loaded.
class LiveBookPnl {
public:
    using NowFloat = std::function<std::optional<double>(const QString& positionId)>;

    static CoverageBook Apply(const CoverageBook& book, const QHash<QString, std::optional<double>>& baseFloat,
                              const NowFloat& nowFloat);
    // The amount text moved by move, two decimals; a grouped text ("1,234.50") reads too, an unreadable one
    // stays as it is.
    static std::optional<QString> Shift(const std::optional<QString>& text, const core::ExactDecimal& move);
    static QString Shift(const QString& text, const core::ExactDecimal& move);
    // Upper-cased and trimmed; a blank currency is "USD".
    static QString CurrencyKey(const QString& currency);
};

}  // namespace ondel::backoffice
