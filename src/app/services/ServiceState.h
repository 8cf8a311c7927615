#pragma once

#include "app/services/CloseId.h"
#include "shared/api/ApiClient.h"
#include "shared/api/PollScheduler.h"
#include "shared/api/PriceStreamClient.h"
#include "shared/api/TickBuffer.h"
#include "shared/api/TradingEventStreamClient.h"
#include "shared/async/Await.h"
#include "shared/async/Clock.h"
#include "shared/client/FeedStaleness.h"
#include "shared/client/ShellCache.h"
#include "shared/trading/quotes/FxRateBook.h"
#include "shared/trading/account/AccountMath.h"
#include "shared/trading/history/HistoryRows.h"
#include "shared/trading/history/HistoryTotals.h"
#include "shared/trading/quotes/SpreadRule.h"
#include "shared/settings/TerminalSettings.h"
#include "shared/trading/journal/TradeActionLedger.h"
#include "shared/trading/ticket/HeldTrades.h"
#include "shared/trading/ticket/OrderLookup.h"
#include "shared/trading/ticket/PreTradeGate.h"
#include "shared/trading/ticket/PreparedOrder.h"
#include "shared/audio/CloseSounds.h"

#include "shared/api/records/AccountInfo.h"
#include "shared/api/records/HistoryRow.h"
#include "shared/api/records/PeriodSummary.h"
#include "shared/api/records/TransactionRow.h"
#include "shared/api/records/OrderInfo.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/api/records/SymbolInfo.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace ondel::charting {
class ChartAccountScope;
}

namespace ondel::app {

class MainViewModel;
class OrderTicketViewModel;

// What one window's terminal service shares between its concerns. Each concern owns its own section: add
// members only inside your section, so that work on different concerns merges cleanly. Everything here is
// touched on the UI thread unless a member says otherwise.
struct ServiceState {
    // -- collaborators ------------------------------------------------------------------------------------
    // Created by the facade in this order; the streams talk through Api.
    MainViewModel* Vm = nullptr;
    async::Dispatcher* Ui = nullptr;                 // posts to the UI thread; virtual in tests
    std::unique_ptr<api::ApiClient> Api;
    api::ApiClient::Options ApiOptions;             // the same for probe clients of an account switch
    std::unique_ptr<api::PollScheduler> Polls;
    bool PollingEnabled = true;
    settings::TerminalSettings Settings;
    std::unique_ptr<api::PriceStreamClient> Stream;
    std::unique_ptr<api::TradingEventStreamClient> Events;
    // Nanoseconds of a steady high-resolution clock; replaceable so that tests can drive it.
    std::function<qint64()> HiResNowNs;

    // -- end collaborators --

    // -- session (SessionFlow) ----------------------------------------------------------------------------
    std::atomic<bool> IsLive{false};                 // read by the tick intake on the stream thread
    bool ShellActive = false;
    QString LiveHost, LiveAccount;                   // kept after sign-out
    std::atomic<bool> SessionIsLost{false};          // tested and set in one step from any thread
    QString SessionLostText;
    std::atomic<bool> UpdateIsRequired{false};       // never cleared
    bool IsSwitching = false;
    qint32 SwitchCount = 0;
    QString ResumeRefusal, ResumeActualKind;
    bool ResumeUnreachable = false;
    std::unique_ptr<api::ApiClient> SwitchProbe;
    QString SwitchHost, PendingSwitchAccount, PendingSwitchCookie;
    std::atomic<qint32> GoLiveGen{0};                // background work of an older generation stops touching state
    qint64 SignInStartedTs = 0;                      // HiResNowNs at sign-in start; 0 when none
    double ChartReadyMs = -1;
    double ListsReadyMs = -1;
    bool FirstLoadFromCache = false;
    bool DeferDayLevels = false;
    qint64 LastConnectChimeMs = -30000;              // system tick count; the first chime may play at once
    // The account's symbols by upper-cased name, and their order as the server listed them.
    QHash<QString, api::SymbolInfo> Symbols;
    QStringList SymbolOrder;
    QString BrokerDisplayName;
    api::ApiFailure UpdateFailure;                   // the refusal that asked for a newer version
    async::TimerHandle SymbolsRetry;                 // the next try of a failed fresh symbol list
    qint32 ConnectChimes = 0;                        // connected chimes played in this window
    std::optional<api::AccountInfo> Account;         // the signed-in account as last fetched

    // -- end session --

    // -- ticks (TickPipeline) -----------------------------------------------------------------------------
    // Filled on the price stream's thread, drained on the UI thread.
    api::TickBuffer Ticks;
    struct Quote {
        double Bid = 0;
        double Ask = 0;
    };
    // The latest raw quote by upper-cased symbol. Every write notes its symbol with the quote it left, so that the
    // account panel re-values only the symbols that moved since it last looked, without looking them up again.
    class QuoteMap {
    public:
        using Map = QHash<QString, Quote>;
        // A symbol written since the last look: a number of its own (the same for the symbol until the numbers
        // start again, NumbersRound() changing; KeyOf gives its key) and its quote now, none once removed. No
        // text in it: a flush of hundreds of ticks copies and frees none.
        struct Moved {
            int Number = 0;
            std::optional<Quote> Now;
        };
        QuoteMap() = default;
        QuoteMap(const QuoteMap& other) : _map(other._map) {}
        QuoteMap& operator=(const QuoteMap& other) {
            _map = other._map;
            MovedAll();
            return *this;
        }
        Map::const_iterator constFind(const QString& key) const { return _map.constFind(key); }
        Map::const_iterator constEnd() const { return _map.constEnd(); }
        Map::const_iterator cend() const { return _map.cend(); }
        bool contains(const QString& key) const { return _map.contains(key); }
        Quote value(const QString& key) const { return _map.value(key); }
        bool isEmpty() const { return _map.isEmpty(); }
        qsizetype size() const { return _map.size(); }
        void insert(const QString& key, const Quote& quote) {
            _map.insert(key, quote);
            Note(key, quote);
        }
        bool remove(const QString& key) {
            Note(key, std::nullopt);
            return _map.remove(key);
        }
        Quote take(const QString& key) {
            Note(key, std::nullopt);
            return _map.take(key);
        }
        void clear() {
            _map.clear();
            MovedAll();
        }
        // Hands over the symbols written since the last call, each once with its latest quote; all is set when any
        // may have moved. Both lists keep their storage, so a flush allocates nothing here.
        void TakeMoved(std::vector<Moved>& moved, bool& all) {
            all = all || _allMoved;
            moved.clear();
            moved.swap(_moved);
            ++_round;
            _allMoved = false;
        }
        // Changes whenever the symbols' numbers start again.
        quint64 NumbersRound() const { return _numbersRound; }
        // The key of a number handed over in this round of numbers.
        const QString& KeyOf(int number) const { return _keys[size_t(number)]; }

    private:
        struct Noted {
            int Number = 0;
            quint64 Round = 0;  // the round it was last noted in
            int At = 0;         // its place in _moved in that round
        };
        void Note(const QString& key, const std::optional<Quote>& now) {
            if (_allMoved)
                return;
            auto it = _noted.find(key);
            if (it == _noted.end()) {
                it = _noted.insert(key, {int(_keys.size()), 0, 0});
                _keys.push_back(key);
            }
            if (it->Round == _round) {
                _moved[size_t(it->At)].Now = now;
                return;
            }
            it->Round = _round;
            it->At = int(_moved.size());
            _moved.push_back({it->Number, now});
            if (_moved.size() > 4096)
                MovedAll();
        }
        void MovedAll() {
            _allMoved = true;
            _moved.clear();
            _noted.clear();
            _keys.clear();
            ++_numbersRound;
        }
        Map _map;
        std::vector<Moved> _moved;
        QHash<QString, Noted> _noted;
        std::vector<QString> _keys;  // by number
        quint64 _round = 1;
        quint64 _numbersRound = 1;
        bool _allMoved = true;
    };
    QuoteMap Quotes;
    QHash<QString, qint64> TickAppliedAt;            // UTC ms of the last applied tick by upper-cased symbol
    QSet<QString> Seeded;                            // quotes that are last-known seeds, not live ticks
    std::atomic<qint64> TicksIn{0}, TicksApplied{0};
    QHash<QString, trading::SpreadRule> SpreadRules; // from the price snapshot, by upper-cased symbol
    QSet<QString> MarketClosed;                      // upper-cased symbols the last snapshot said are closed
    trading::FxRateBook Fx;                          // server rates and live FX quotes
    bool RepriceDirty = false;                       // a tick moved a conversion quote: a full repricing is due

    // -- end ticks --

    // -- feed (FeedState) ---------------------------------------------------------------------------------
    client::FeedStaleness Staleness;
    client::ConnectionSoundPolicy ConnectionSound;
    QString StaleShown;                              // the stale label last pushed to the views
    std::optional<QDateTime> SeedDataAt;             // when the last-known prices shown before sign-in were saved
    QString FeedStateText;                           // "FEED LIVE" and so on, for the market watch
    QString StaleNotice;                             // the tickets' trading-paused notice; empty when fresh
    qint32 DisconnectSounds = 0;                     // disconnect sounds played in this window

    // -- end feed --

    // -- polls and configuration (PollsAndConfig) ---------------------------------------------------------
    async::TimerHandle PollHeartbeat;                // the 1 s heartbeat of the polls; empty while not live
    async::TimerHandle ConfigDebounce;               // the 250 ms gathering of configuration re-reads
    QStringList PendingConfigScopes;                 // as received; one per scope whatever its letter case
    int PendingRefetch = 0;                          // Refetch flags asked for since the last run took them
    bool RefetchArmed = false;                       // a run is scheduled and has not taken the flags yet
    int StaleTabs = 0;                               // tab flags whose data changed while the tab was hidden
    QList<QPointer<OrderTicketViewModel>> BoundTickets;  // further tickets that follow the service's terms

    // -- end polls and configuration --

    // -- journal (TradingJournal) -------------------------------------------------------------------------
    QString JournalKey;                              // the account key whose journal is shown

    // -- end journal --

    // -- order send (OrderSend) ---------------------------------------------------------------------------
    std::unique_ptr<async::AsyncSemaphore> SendGate; // the 8 send slots; made by OrderSend, lives with the window
    trading::TradeActionLedger Ledger;               // own trade actions and arrival keys (answers and events)
    QString LastOrderId;                             // null until an order send succeeded
    QString LastFilledPositionId;
    struct DealerQueuedOrder {
        QString Side;
        double Lots = 0;
        QString Symbol;
        QString PriceText;
    };
    QHash<QString, DealerQueuedOrder> DealerQueued;  // market orders the dealer holds for review, by order id
    QSet<QString> KnownPendingIds;                   // order ids known as pending; only grows
    qint64 LastFillRefreshMs = 0;                    // monotonic; shared by fill refreshes and key look-ups
    bool FillRefreshArmed = false;
    std::unique_ptr<trading::OrderLookup> Lookup;    // made on first use
    quint32 AllOrdersReads = 0;                      // reads of every order's status that could be read
    QHash<QString, QString> OrderStatusById;         // each order's status as the latest of those reads showed it
    // Orders told "No response" that no read has settled yet, by symbol and side: the next press of the same
    // symbol and side reads the server's orders first and sends nothing.
    using UnsettledOrder = trading::HeldOrder;
    QHash<QString, QList<UnsettledOrder>> UnsettledOrders;
    // Closes told "No response" whose position could not be read, by position id: the next close of that
    // position reads the positions first and sends nothing.
    using UnsettledClose = trading::HeldClose;
    QHash<QString, UnsettledClose> UnsettledCloses;
    // These and the held cancels below are the live account's, kept in its file (trading::HeldTrades) with every
    // change; empty while no account is live. A send that ends after its account left keeps its hold in that account's file.
    QString HoldsFile;
    bool HoldsUnreadable = false;                    // the file could not be read in full: the next press reads the books first
    QSet<QString> HoldsLoaded;                       // the files this window read before, for the words of a settle
    // Cancels told "No response" that no read has settled yet, by the order's id: the next cancel or change of that
    // order reads every order's status first and sends nothing. Kept in the account's file with the others.
    using UnsettledCancel = trading::HeldCancel;
    QHash<QString, UnsettledCancel> UnsettledCancels;
    // Held orders a read of every order then showed absent, by symbol and side: the press that sends the same
    // order again sends it with the held key, so that a server that took it after all answers with its first
    // answer instead of placing a second. The live account's only; not kept in the file.
    QHash<QString, QList<UnsettledOrder>> AbsentOrders;
    // One order send that came back with an answer, for diagnosing execution.
    struct SendRecord {
        int Seq = 0;
        qint64 ClickAtMs = 0;                        // UTC
        double Reference = 0;
        double SentPrice = 0;
        double MovedPts = 0;
        qint64 TickAgeMs = -1;
        qint64 RoundTripMs = 0;
        int Status = 0;
        QString Result;                              // "OK" or the answer's error
        double FillPrice = 0;
        QString ErrorBody;
        QString OrderId;
        bool operator==(const SendRecord&) const = default;
    };
    static constexpr int SendLogCap = 1000;          // the oldest records go first
    QList<SendRecord> SendLog;
    int SendSeq = 0;
    struct LastSendRecord {
        double Reference = 0, SentPrice = 0, MovedPts = 0;
        qint64 TickAgeMs = -1, AnswerAtMs = 0, ClickAtMs = 0;
        QString Result;                              // "accepted", "rejected: …" or the failure wording
    };
    std::optional<LastSendRecord> LastSend;

    // -- end order send --

    // -- position closes (PositionCloses) -----------------------------------------------------------------
    QHash<QString, qint64> BulkClosed;               // position ids an own bulk close closed, monotonic ms

    // -- end position closes --

    // -- order changes (OrderChanges) ---------------------------------------------------------------------

    // -- end order changes --

    // -- trading events (TradingEvents) -------------------------------------------------------------------
    bool EventsEverConnected = false;                // kept by ResetLocal, cleared by ResetAccountScope
    QSet<QString> PendingRejectReported;             // order ids whose rejection was journaled; only grows
    struct CloseRowNote {
        CloseId Close;
        QString Time, Message;                       // the journal row written for the close
        bool Own = false;
        QDateTime NotedAt;                           // UTC
    };
    QHash<QString, QList<CloseRowNote>> CloseRows;   // by position id, a note per close; pruned past 500 notes
    QString OrderLineFor;                            // the last refusal the service journaled itself
    qint64 OrderLineAtMs = 0;                        // monotonic
    trading::PreTradeGate::RefusalLog Refusals;      // one refusal line per 2 minutes
    std::unique_ptr<audio::CloseSounds> CloseSounds; // made on first use
    std::atomic<quint32> AccountScope{0};             // moves on whenever the account.s books are emptied

    // -- end trading events --

    // -- books (Books) ------------------------------------------------------------------------------------
    QList<api::PositionInfo> Positions;
    QList<api::OrderInfo> Orders;
    QHash<QString, qint64> TicketById;               // kept after a position closes, for close texts
    quint32 PositionsSeq = 0, PositionsApplied = 0;  // an answer below PositionsApplied is outdated
    quint32 OrdersSeq = 0, OrdersApplied = 0;
    quint32 AllOrdersSeq = 0, AllOrdersApplied = 0;
    // Readable answers to reads of the positions and of the orders so far: a look-up counts only a list it could read.
    quint32 PositionsReads = 0, OrdersReads = 0;
    trading::HistoryRows HistoryAll;                 // one row per id, LastAt descending
    bool HistoryLoaded = false;
    quint32 HistorySeq = 0, HistoryApplied = 0;
    // Every read of the history and every row a trading event adds takes the next number as it starts; each held
    // row keeps the number of what brought it (trading::HistoryMerge::ReadStarts).
    quint64 HistoryReads = 0;
    QHash<QString, quint64> HistoryReadOf;
    QDateTime HistoryCoveredFrom = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);  // nothing known
    bool HistoryOlderInFlight = false;
    bool FullHistoryQueued = false;
    QString ClosesFrom;                              // earliest close from events not yet confirmed by the server
    quint32 HistoryVersion = 0;
    QHash<QString, QString> CloseReasons;            // position id -> reason of its last close event
    qint64 HistoryAppliedAtMs = std::numeric_limits<qint64>::min() / 2;
    QDateTime HistorySince, HistoryUntil;            // the range applied last
    // The rows that passed the symbol filter at the last rebuild: the statement cuts its deal rows from them
    // when asked, so a rebuild never copies a row per deal.
    trading::HistoryRows HistoryFiltered;
    QList<trading::HistoryTotals::Deal> HistoryTotalsDeals;
    std::optional<api::PeriodSummary> HistorySummary;
    QString HistorySummaryKey, HistorySummaryWanted;
    quint32 HistorySummarySeq = 0;
    QList<api::TransactionRow> CashLedger;
    quint32 LedgerVersion = 0;
    quint32 BalanceSeq = 0, BalanceApplied = 0;
    quint32 AccountSeq = 0, AccountApplied = 0;
    std::optional<api::TradePeriods> Periods;
    QDateTime PeriodsAt;
    bool PeriodsBusy = false, PeriodsStale = false;
    bool PanelDirty = false;
    bool FooterDirty = false;
    // The dock rows' P/L summed by symbol (upper case): made by the footer's full refresh, and a symbol's sum again
    // by every tick of it, so that the footer after ticks adds 50 sums instead of 1,000 rows. The sums stand side
    // by side, so adding them up walks one array rather than the hash.
    class SymbolSums {
    public:
        double& operator[](const QString& key) {
            const auto it = _index.constFind(key);
            if (it != _index.cend())
                return _values[*it];
            _index.insert(key, _values.size());
            return _values.emplace_back(0.0);
        }
        void insert(const QString& key, double value) { (*this)[key] = value; }
        void clear() {
            _index.clear();
            _values.clear();
        }
        double Total() const {
            double total = 0;
            for (const double value : _values)
                total += value;
            return total;
        }

    private:
        QHash<QString, qsizetype> _index;
        QList<double> _values;
    };
    SymbolSums FooterPnlBySymbol;
    qint64 LastPanelMs = 0;
    std::optional<trading::AccountSummary> LastSummary;
    qint64 PanelRecomputes = 0;

    // -- end books --

    // -- smart rules (SmartRulesEngine) -------------------------------------------------------------------

    // -- end smart rules --

    // -- chart feed (ChartFeed) ---------------------------------------------------------------------------
    QHash<QString, client::CachedChart> ChartCache;  // by "symbol|tf": the newest candles of each chart shown
    QHash<QString, api::PriceTickEvent> LastTick;    // the latest stream tick by upper-cased symbol
    charting::ChartAccountScope* ChartScope = nullptr;   // where the per-account chart files live

    // -- end chart feed --

    // -- market side (MarketSide) -------------------------------------------------------------------------

    // -- end market side --
};

}  // namespace ondel::app
