#pragma once

#include "app/services/ServiceConcern.h"
#include "app/services/ServiceState.h"
#include "shared/api/ApiClient.h"
#include "shared/async/Cancel.h"
#include "shared/io/Json.h"
#include "shared/trading/account/AccountMath.h"
#include "shared/trading/account/AccountValuation.h"
#include "shared/trading/journal/TradeActionLedger.h"
#include "shared/trading/ticket/PreTradeGate.h"
#include "shared/trading/ticket/PreparedOrder.h"
#include "shared/trading/ticket/TradeError.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>
#include <utility>

namespace ondel::app {

using trading::PreparedOrder;

// What a trade action tells the trader, and whether it went through.
using TradeOutcome = std::pair<QString, bool>;
// What an operation answered after its window closed reports: not done; nothing more was sent or written.
inline TradeOutcome WindowClosedOutcome() { return {WindowClosedText(), false}; }

// Trade calls and their send slots, order placement, fill follow-up and the no-answer look-up.
class OrderSend : public ServiceConcern {
public:
    static inline qint64 TradeCallTimeoutMs = 9000;
    static inline const QString TradeTimeoutCode = QStringLiteral("TRADE_TIMEOUT");
    static inline const QString TradeTimeoutText = QStringLiteral("No response - check your positions");
    // A look-up for an unanswered order that got no list back says nothing of the order: it is still held.
    static inline const QString UnreachableText =
        QStringLiteral(" · no response · the server could not be reached · the order is being checked");
    static constexpr int MaxOrdersInFlight = 8;
    static inline qint64 OrderQueueMaxWaitMs = 8000;
    static inline int FillRefreshMinGapMs = 1000;
    static inline const QString NotSentText =
        QStringLiteral("Not sent: earlier orders are still waiting for the server. Try again.");

    OrderSend(ServiceState& state, MarketDataService& service);

    // Bounds one request to TradeCallTimeoutMs; running out of time becomes the failed result
    // "TRADE_TIMEOUT" (status 0). The caller's own cancellation propagates unchanged.
    template <typename T>
    QCoro::Task<api::ApiResult<T>> TradeCall(std::function<QCoro::Task<api::ApiResult<T>>(std::stop_token)> call,
                                             std::stop_token ct) {
        async::CancelScope scope(*_s.Ui, TradeCallTimeoutMs, ct);
        bool timedOut = false;
        // Named, not temporaries of the await: this compiler destroys those twice.
        const std::stop_token token = scope.Token();
        try {
            auto task = call(token);
            api::ApiResult<T> result = co_await std::move(task);
            co_return result;
        } catch (const api::RequestCancelled&) {
            if (ct.stop_requested() || scope.Ended() != async::Ending::TimedOut)
                throw;
            timedOut = true;
        }
        Q_ASSERT(timedOut);
        co_return api::ApiResult<T>::Fail(TradeTimeoutCode, 0, QString());
    }

    // An answer that does not say what became of the change (trading::TradeError::IsNoAnswer): it may still
    // have been carried out, so it is looked up, never sent again.
    using Answer = trading::TradeError::Answer;
    static bool NoAnswer(const api::ApiResult<io::JsonElement>& result, Answer kind) {
        return trading::TradeError::IsNoAnswer(result, kind);
    }
    template <typename T>
    static QString TradeFail(const api::ApiResult<T>& result) {
        return TradeFailOf(result.Error(), result.Status(), result.ErrorBody(), result.Headers());
    }
    template <typename T>
    static QString TradeFailForLog(const api::ApiResult<T>& result) {
        return TradeFailForLogOf(result.Error(), result.Status(), result.ErrorBody(), result.Headers());
    }
    static QString TradeFailOf(const QString& error, int status, const QString& body, const api::ApiHeaders& headers);
    static QString TradeFailForLogOf(const QString& error, int status, const QString& body, const api::ApiHeaders& headers);
    static QString Friendly(const QString& error, const std::optional<QString>& body = std::nullopt);

    // Send slots: taken at once, after waiting, or not within OrderQueueMaxWaitMs.
    enum class Slot { Now, AfterWait, NotTaken };
    QCoro::Task<Slot> TakeSendSlotAsync(std::stop_token ct);
    void ReleaseSendSlot();
    int FreeSendSlots() const { return _s.SendGate->Available(); }

    // Placement.
    QCoro::Task<TradeOutcome> PlaceTicketOrderAsync(PreparedOrder order, std::stop_token ct = {});
    QCoro::Task<TradeOutcome> PlaceTicketOrderCoreAsync(PreparedOrder order, std::stop_token ct);
    static bool IsPriceStale(const QString& text);
    static bool IsSlippageExceeded(const QString& text);
    // An id taken from a server answer goes into a request path only as one segment: never empty, ".", ".."
    // or holding a "/" or "\\".
    static bool IsPathSafeId(const QString& id);
    static inline const QString UnsafeIdText = QStringLiteral("Refused: the id from the server is not valid");
    // 128 random bits as 32 lower-case hex digits.
    static QString NewIdempotencyKey();

    // Fill follow-up and the no-answer look-up.
    QCoro::Task<bool> FinishFillAsync(trading::OwnTradeActionPtr own, QString orderId, api::ApiResult<io::JsonElement> result,
                                      bool accepted, std::stop_token ct);
    bool ApplyFillResponse(const trading::OwnTradeActionPtr& own, const QString& orderId,
                           const api::ApiResult<io::JsonElement>& result);
    qint64 FirstArrival(const trading::OwnTradeActionPtr& own, const QString& orderId, const QString& positionId,
                        qint64 fallbackMs) const;
    void RequestFillRefresh();
    QCoro::Task<void> RunFillRefreshAsync();
    // holdsFile: the held-trades file of the account the order was sent under.
    QCoro::Task<TradeOutcome> ResolveNoAnswerOrderAsync(PreparedOrder order, QString key, QString volumeText, double price,
                                                        int digits, trading::OwnTradeActionPtr own, QString holdsFile);
    // An order of the same symbol and side told "No response" earlier and not settled since: it is looked up
    // now, the trader told what became of it, and nothing is sent on this press.
    QCoro::Task<std::optional<TradeOutcome>> SettleEarlierOrdersAsync(PreparedOrder order);
    static QString HoldKey(const PreparedOrder& order) { return order.Symbol.toUpper() + u'|' + order.Side; }
    // The key this press sends with: a held order's that a read showed absent when the press is that order again
    // (symbol, side, type, lots, and a pending order's price), else a new one.
    QString KeyFor(const PreparedOrder& order, const QString& volumeText, double price);
    void KeepAbsentKey(const trading::HeldOrder& held);
    // A press the window's own gates refused (the ticket's margin check, a chart order's checks) while an earlier
    // order of its symbol and side is held: that order is settled all the same, and the ticket told what it became.
    void SettleAfterRefusedPress(const QString& side, const QString& symbol);

    // Held trades, kept per account (server and login) in the data folder. Going live reads the account's own,
    // and SettleHeldAfterGoLiveAsync settles what it found there by one read of the books.
    void UseHoldsOf(const QString& host, const QString& account);
    // The account's scope ends: its holds leave the window, its file keeps them.
    void ForgetHolds();
    QCoro::Task<void> SettleHeldAfterGoLiveAsync();
    // Keeps a hold in the file it was made for: the live account's, or the one a send started under.
    void HoldOrder(const QString& file, const trading::HeldOrder& held);
    void HoldClose(const QString& file, const trading::HeldClose& held);
    void HoldCancel(const QString& file, const trading::HeldCancel& held);
    void SaveHolds();
    // A read of every order that shows a held order's key settles it; the journal tells what it became.
    void SettleHeldFrom(const QList<api::OrderInfo>& all);
    // The trading stream showed a fill while an order is held (or before it was, for the held one's own press):
    // the orders are read again soon, and that read settles by the key what it shows.
    void SettleHeldByReadLater();
    // While the account's held-trades file could not be read, a press reads the books first and sends nothing;
    // none once it was read.
    QCoro::Task<std::optional<TradeOutcome>> ReadFirstWhileHoldsUnreadableAsync();
    // The next read of every order: whether it could be read (only then may it show the key absent), and the
    // order that carries the key.
    QCoro::Task<trading::OrderLookup::Found> FindOrderByKeyAsync(QString key);
    QCoro::Task<std::optional<QList<api::OrderInfo>>> ReadBookForLookupAsync();
    // One fresh read of the books after an answer that said nothing, and which of its lists could be read: only a
    // list that was read settles what became of the change. Orders: this read's own list of every order.
    struct BookRead {
        bool Positions = false;
        bool Orders = false;
    };
    QCoro::Task<BookRead> ReadBooksAfterNoAnswerAsync();
    static inline const QString UnreadBookLine = QStringLiteral(" · no response · the books could not be read, check Positions");

    qint64 NowMs() const { return _s.Ui->Time().MonotonicMs(); }

    using Call = std::function<QCoro::Task<api::ApiResult<io::JsonElement>>(std::stop_token)>;

    // The client price a buy (true) or a sell (false) would trade at now; 0 when there is none.
    double SidePrice(const QString& symbol, bool isBuy) const;

    // Local gates of a new order: the side restrictions of the account and the symbol, then the margin the
    // account would have left. The refusal text, or empty when the order may go.
    QString OpenGateFor(const QString& symbol, bool isBuy, double volume, double price);
    // The margin projection with the order added; none when it cannot be computed (no account, price,
    // volume or contract size).
    std::optional<trading::PreTradeGate::Result> MarginGateFor(const QString& symbol, bool isBuy, double volume, double price);

    // Pending orders placed from the active chart: the reason it cannot go, or none; then the send itself,
    // once, straight to the server (no send slot, no re-send, no look-up).
    std::optional<QString> CheckChartOrder(const QString& side, const QString& type, double price, const QString& volumeText);
    QCoro::Task<TradeOutcome> PlaceChartOrderAsync(QString side, QString type, double price, QString volumeText,
                                                   std::stop_token ct = {});

private:
    QCoro::Task<api::ApiResult<io::JsonElement>> SendOnceAsync(const PreparedOrder& order, const QString& volumeText,
                                                               double price, const QString& slText, const QString& tpText,
                                                               const QString& key, std::stop_token ct);
    TradeOutcome Refuse(const QString& text);
    // Tells and journals an order a look-up found on the server after no answer.
    // journal: false when another read journaled it already; since: how a hold came back ("after a restart").
    TradeOutcome TellFoundOrder(const PreparedOrder& order, const api::OrderInfo& found, const QString& volumeText, double price,
                                const trading::OwnTradeActionPtr& own, bool journal = true, const QString& since = {});
    static QString HeldHead(const trading::HeldOrder& e);
    // What became of an order a look-up found, in the trader's words and as the journal's line.
    static QString FoundText(const PreparedOrder& order, const api::OrderInfo& found, const QString& volumeText, double price);
    static QString FoundLine(const PreparedOrder& order, const api::OrderInfo& found, const QString& volumeText, double price,
                             const QString& since);
    bool StillHeld(const QString& hold, const QString& key) const;
    // Adds to the held trades of an account that is not live, in its file; a file that cannot be read is left alone.
    static void HoldInOther(const QString& file, const std::function<void(trading::HeldTrades&)>& add);
    void Journal(const QString& message, const QString& source);

    // An order or look-up whose answer comes after the window closed leaves the closed service alone.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
    bool _heldReadArmed = false, _heldReadAgain = false;
    // The open positions indexed for the margin gate, again only when their list changed; the ticket's
    // preview asks often.
    trading::AccountValuation _mgValuation;
    QList<api::PositionInfo> _mgFrom;
    bool _mgValued = false;
    trading::AccountMath::PctFor _mgPctFn;
    trading::AccountMath::RateFor _rateForFn;
};

}  // namespace ondel::app
