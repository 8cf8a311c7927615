#pragma once

#include "app/services/ServiceConcern.h"
#include "app/services/ServiceState.h"

#include "shared/api/records/AccountInfo.h"
#include "shared/api/records/AuditRow.h"
#include "shared/api/records/HistoryRow.h"
#include "shared/api/records/OrderInfo.h"
#include "shared/api/records/PeriodSummary.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/api/records/SymbolInfo.h"
#include "shared/async/Clock.h"
#include "shared/io/Json.h"
#include "shared/trading/account/AccountMath.h"
#include "shared/trading/account/AccountValuation.h"
#include "shared/trading/history/HistoryRows.h"
#include "shared/trading/quotes/ClientQuote.h"
#include "shared/trading/quotes/SpreadRule.h"
#include "shared/trading/statement/StatementExport.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>
#include <stop_token>

namespace ondel::app {

// One book a refresh step reloads.
enum class BookPart { Positions, Orders, History, Balance, Account };

// The account's books: positions and orders, history and its range, balance transactions, audit and account figures.
class Books : public QObject, public ServiceConcern {
    Q_OBJECT
public:
    Books(ServiceState& state, MarketDataService& service);

    // -- positions and orders --
    const QList<api::PositionInfo>& Positions() const;
    // The open positions; event patches and own answers change it in place, then call PositionsApplied.
    QList<api::PositionInfo>& Positions();
    const QList<api::OrderInfo>& Orders() const;
    // Takes an order off the pending book at once (the next refresh confirms it) and rebinds the dock.
    void RemoveOrder(const QString& orderId);
    // Whether the history book holds a row of this position.
    bool HistoryHolds(const QString& positionId) const;
    // Reloads the parts in the order given, stopping once the caller's window token `life` is gone; answers
    // whether it still holds, so the caller may touch its members again. Not a coroutine itself: GCC 12 cannot
    // keep a braced list alive across a suspension.
    template <typename... Parts>
    QCoro::Task<bool> RefreshAsync(std::weak_ptr<int> life, std::stop_token ct, Parts... parts) {
        return RefreshInOrderAsync(QList<BookPart>{parts...}, std::move(life), std::move(ct));
    }
    QCoro::Task<void> RefreshPositionsAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshOrdersAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshAllOrdersAsync(std::stop_token ct = {});
    void ApplyAllOrders(const QList<api::OrderInfo>& all);
    // The positions book was changed here: publish it and outdate every positions answer still on its way.
    void PositionsApplied();
    void DropClosedLocally(const QString& positionId);
    void PositionsToUi();
    static constexpr int TradeNoteKeepDays = 45;
    void PruneTradeNotes();
    void BindDockPositions();
    void BindDockOrders();
    void RefreshDockFooter();
    // After ticks, which move only the rows' P/L: the sums by symbol the ticks left; the rest of the footer stands
    // while the rows are the ones the last full refresh summed (every change of a row's position ends in one).
    void RefreshDockFooterPnl();
    void TickDurations();
    void BindColumns();
    QString CloseRef(const QString& positionId, const std::optional<api::PositionInfo>& position) const;

    // -- history and the statement built from it (BookHistory.cpp) --
    QCoro::Task<void> RefreshHistoryAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshHistoryFullAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshHistoryVisibleFirstAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshHistoryRestAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshHistoryClosesAsync(std::stop_token ct = {});
    void ScheduleFullHistoryReload();
    // Empties the history book and forgets what it covered (another account goes live here).
    void ResetHistory();
    QCoro::Task<void> FetchOlderHistoryAsync(QDateTime since, std::stop_token ct = {});
    void AddClosedToHistory(const io::JsonElement& position);
    // A partial close the server's history does not show yet: appended to the position's row (made from the
    // position as held before the close when there is none), and the server's closes are asked for.
    void AddPartialToHistory(const api::PositionInfo& held, const io::JsonElement& position, const io::JsonElement& deal);
    void SetHistory(trading::HistoryRows rows);
    // Re-applies the dock's history range; stamps when the dock's history view was last rebuilt.
    void ApplyHistoryRange(const QString& range);
    // The start of a dock history range; the smallest moment when the range has none.
    QDateTime HistoryRangeSince(const QString& range) const;
    void ApplyHistoryRangeRest(const QString& range, const QDateTime& since, const QDateTime& until);
    static std::optional<QDate> HistoryDay(const QString& text);
    QDateTime ThisWeekStart(const QString& range) const;
    void SetHistorySort(const QString& sort);
    QString HistorySummaryKey() const;
    void ApplyHistorySummary();
    QCoro::Task<void> FetchHistorySummaryAsync(QString key, QDateTime since, QDateTime until, quint32 seq);
    void RenderHistorySummary(const api::PeriodSummary& summary);

    static bool SameHistoryRow(const api::HistoryRow& a, const api::HistoryRow& b);
    static bool HistoryUnchanged(const trading::HistoryRows& a, const trading::HistoryRows& b);
    static QString UtcText(const QDateTime& t);
    QString HistoryCsv() const;
    // The statement of the dock's history range from the data held now; none while no account is known.
    std::optional<trading::StatementExport> BuildStatement() const;
    // Reloads the cash ledger and, when the held one does not fit the view, the period summary, then builds.
    QCoro::Task<std::optional<trading::StatementExport>> BuildStatementAsync();
    // The statement's period line for a dock range, its custom day texts and the symbol filter.
    static QString StatementPeriod(const QString& range, const QString& from, const QString& to, const QString& symbol);

    // -- balance, audit and account figures --
    QCoro::Task<void> RefreshBalanceAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshHistoryThenBalanceAsync();
    QCoro::Task<void> RefreshAuditAsync(std::stop_token ct = {});
    // The broker's display name, or the host's first label until it is known.
    QString BrokerLabel() const;
    // Server audit lines merged into the log tab beside the terminal's own.
    void MergeAudit(const QList<api::AuditRow>& rows);
    static bool InLog(const QString& source, const QString& message);

    QCoro::Task<void> RefreshAccountAsync(std::stop_token ct = {});
    // The latest snapshot; also what money stop-losses and take-profits are converted with.
    void SetAccount(const api::AccountInfo& snapshot);
    void RememberAccountHeader(const io::JsonElement& raw);
    void SetBalance(double balance);
    QCoro::Task<void> RefreshPeriodsAsync(bool force);
    void RecomputeAccountPanel();
    QString AccountModeFlag() const;
    static QString BrandFallback(const QString& host);

signals:
    void PositionsChanged();
    void HistoryChanged();
    void OrdersChanged();

private:
    // The answer of the history read numbered `read` merged into the book (whole: the read lists every row).
    void MergeRead(const trading::HistoryRows& answer, quint64 read, bool whole);
    QCoro::Task<bool> RefreshInOrderAsync(QList<BookPart> parts, std::weak_ptr<int> life, std::stop_token ct);
    // A success answer that could not be read is told on the action line; other failures stay quiet.
    void TellIfUnreadable(const QString& error);
    // The statement with the period summary given (fetched for it) or, with none, the held one when it fits.
    std::optional<trading::StatementExport> BuildStatement(const std::optional<api::PeriodSummary>& fetched) const;
    // The one source of the statement's rows in every format.
    QList<api::HistoryRow> StatementRows() const;
    void OnHistoryChanged();
    struct Scope {
        QString Account;
        quint32 Gen = 0;
    };
    Scope ScopeNow() const;
    bool StillFor(const Scope& asked) const;

    async::TimerHandle _fullReloadTimer;
    // The rows the footer's counts, volumes, swap and commission were last summed from.
    struct FooterRows {
        const void* List = nullptr;
        quint64 Revision = 0;
    };
    std::optional<FooterRows> _footerRows;

    // Reused by every panel recompute.
    trading::AccountValuation _valuation;
    QList<api::PositionInfo> _valuedFrom;
    bool _valued = false;
    // The panel's valuation follows what moved: the ticks of the symbols quoted since the last recompute, and
    // rates and hedged percentages only when the FX book, the symbol list or the account currency change, or
    // a rate's quote ages out. The copies below share what they were made from, so any write is seen.
    void ValuePanelTerms(bool reindexed, qint64 nowMs);
    void ValuePanelTicks(bool reindexed);
    QStringList _valuedKeys;                         // the valuation's symbols upper-cased, by index
    QHash<QString, QList<int>> _valuedIndexes;       // upper-cased symbol -> its valuation indexes
    std::vector<trading::SpreadRule> _valuedRules;   // by index, as the spread rules stood at _ticksRules
    std::vector<std::optional<trading::ClientQuote::Split>> _valuedParts;  // by index: each rule's FixedParts
    quint64 _termsFx = 0;
    QString _termsCurrency;
    QHash<QString, api::SymbolInfo> _termsSymbols;
    qint64 _termsUntilMs = 0;
    QHash<QString, trading::SpreadRule> _ticksRules;
    std::vector<ServiceState::QuoteMap::Moved> _movedQuotes;  // scratch of each recompute
    // The valuation indexes of each symbol by its number among the quotes, found once per symbol; good while the
    // quotes' numbers hold (_valuedNumbers) and the positions are not indexed again. They lie side by side in one
    // list, so that a step over many moved symbols reads them in a few cache lines.
    struct ValuedSymbol {
        bool Known = false;
        int First = 0;  // its indexes are _valuedByNumberIndexes[First, First + Count)
        int Count = 0;
    };
    std::vector<ValuedSymbol> _valuedByNumber;
    std::vector<int> _valuedByNumberIndexes;
    quint64 _valuedNumbers = 0;
    std::optional<api::AccountInfo> _rawFor;
    std::optional<double> _rawMarginCall;
    QString _rawMode, _rawGroup;
    double _rawCredit = 0;
    double _rawStopOut = 0;
    double _rawAccountCredit = 0;                    // AccountInfo::Credit of _rawFor
    // Gone with this object: an answer that lands after the window was taken down is dropped.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
