#pragma once

#include "BrokerHttp.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class AccountBook;
class Controls;
class Market;
struct Account;
struct SymbolSpec;

struct CloseRecord {
    qint64 AtMs = 0;
    double Volume = 0;
    double Price = 0;
    double Pnl = 0;
    qint64 ClosedByTicket = 0;
    bool Final = false;
};

struct Position {
    QString Id;
    qint64 Ticket = 0;
    QString Account;
    QString Symbol;
    bool IsBuy = true;
    double Volume = 0;          // still open
    double OpenedVolume = 0;
    double OpenPrice = 0;
    std::optional<double> Sl, Tp;
    QString SlAmount, TpAmount;
    QString LevelsBy;           // the client that set the levels: their close is that client's standing order
    double Swap = 0, Commission = 0;
    qint64 OpenedMs = 0;
    QString OrderId;
    QString Source;
    QList<CloseRecord> Closes;
    bool Open = true;
    bool Voided = false;        // the desk reversed the result with an adjustment
};

struct Order {
    QString Id;
    qint64 Ticket = 0;
    QString Account;
    QString Symbol;
    bool IsBuy = true;
    QString Type;               // MARKET, LIMIT, STOP
    double Volume = 0;
    double Price = 0;
    std::optional<double> Sl, Tp;
    QString SlAmount, TpAmount;
    QString Status;             // PENDING, REQUOTED, FILLED, CANCELLED, REJECTED, EXPIRED
    qint64 CreatedMs = 0;
    std::optional<double> Requoted;  // the dealer's offer to a market order that waited for review
    qint64 ExpiresMs = 0;            // when that offer runs out
    std::optional<double> FilledPrice;
    QString Source;
    QString IdempotencyKey;
    QString PositionId;
    QString LevelsBy;           // the client that placed it or last changed it
};

struct Transaction {
    QString Id;
    QString Account;
    QString Type;
    double Amount = 0;
    QString Note;
    qint64 CreatedMs = 0;

    // Credit is not balance: a credit line (given "CREDIT_IN", taken back "CREDIT_OUT", used "CREDIT") changes the
    // account's credit only, and every balance walked back from today's leaves it out.
    bool MovesBalance() const {
        return Type != QLatin1String("CREDIT") && Type != QLatin1String("CREDIT_IN") && Type != QLatin1String("CREDIT_OUT");
    }
};

// Orders, positions, closes and balances of every account, with the trading events they raise.
class TradingBook {
public:
    TradingBook(Market& market, AccountBook& accounts, Controls& controls);

    // A trading event for one account's trading stream: its JSON text.
    std::function<void(const QString& account, const QByteArray& json)> OnEvent;
    // Whether a market order of this account waits for the dealer instead of filling, and who is told when one
    // does (the dealing desk's queue).
    std::function<bool(const QString& account)> DealerReviews;
    std::function<void(const Order& order)> OnQueued;
    // The broker-wide switch over new trades (the risk settings' halt and close-only): "open", "close_only" or
    // "halted".
    QString PlatformState = QStringLiteral("open");

    // A market order waiting for the dealer: filled at a price, requoted until a time, or ended with a status
    // (REJECTED, EXPIRED). Each tells the account's trading stream.
    Reply FillQueued(const QString& orderId, double price);
    void RequoteQueued(const QString& orderId, double price, qint64 expiresMs);
    void EndQueued(const QString& orderId, const QString& status);
    // The client's answer to a requote: accepted fills at the offered price while the offer lasts.
    Reply RequoteResponse(const QString& account, const QString& orderId, bool accept);

    // Answers of the trader routes; origin is the caller's x-client-instance.
    Reply PlaceOrder(const QString& account, const ondel::io::JsonElement& body, const QString& origin);
    // The id the next order placed takes instead of a new one (a desk's fill of a queued entry names that entry).
    QString NextOrderId;
    Reply GatewayOpen(const QString& account, const ondel::io::JsonElement& body, const QString& origin);
    Reply ListOrders(const QString& account, bool all) const;
    Reply ModifyOrder(const QString& account, const QString& id, const ondel::io::JsonElement& body, const QString& origin);
    Reply CancelOrder(const QString& account, const QString& id, const QString& origin);
    Reply FillOrder(const QString& account, const QString& id, const ondel::io::JsonElement& body, const QString& origin);
    Reply ListPositions(const QString& account) const;
    Reply ModifyPosition(const QString& account, const QString& id, const ondel::io::JsonElement& body, const QString& origin);
    Reply ClosePosition(const QString& account, const QString& id, const ondel::io::JsonElement& body, const QString& origin,
                        bool gateway);
    Reply CloseBy(const QString& account, const ondel::io::JsonElement& body, const QString& origin);
    Reply CloseBulk(const QString& account, const ondel::io::JsonElement& body, const QString& origin, bool gateway);
    Reply History(const QString& account, const Call& call) const;
    Reply Transactions(const QString& account) const;
    Reply ModifyBulk(const QString& account, const ondel::io::JsonElement& body, const QString& origin);
    Reply Periods(const QString& account) const;
    // unbooked: a balance movement that no line of the period shows (a fault control's), so that it does not reconcile.
    Reply PeriodSummaryOf(const QString& account, const Call& call, double unbooked = 0) const;
    Reply Audit(const QString& account) const;
    // The staff search's ticket bucket: the positions and orders holding this ticket on the accounts the
    // caller may see, as a JSON array.
    QByteArray TicketHits(qint64 ticket, const std::function<bool(const QString& account)>& visible) const;

    // Money operations of the desk: a deposit, withdrawal or adjustment moves the balance; a "CREDIT" line
    // moves the account's credit only.
    void AddTransaction(const QString& account, const QString& type, double amount, const QString& note);
    // The desk voids a closed trade: its result is reversed by an adjustment.
    Reply Void(const QString& account, const QString& positionId);

    // The desk books a position that did not come from the market, at its own price and open time; a dry
    // run answers with the effect on the account and books nothing. The caller has checked the request.
    Reply AddManual(const QString& account, const SymbolSpec& s, bool isBuy, double volume, double openPrice, qint64 openedMs,
                    std::optional<double> sl, std::optional<double> tp, const QString& reason, bool dryRun, const QString& origin);

    // After the market moved: pending orders, stop-loss, take-profit and stop-out.
    void OnPrices(const QStringList& symbols);

    struct Summary {
        double Balance = 0, Credit = 0, Equity = 0, Margin = 0, FreeMargin = 0, MarginLevel = 0;
    };
    Summary SummaryOf(const Account& account) const;
    QByteArray PositionJson(const Position& p) const;
    QByteArray OrderJson(const Order& o) const;

    static QString IsoTime(qint64 ms);
    static qint64 NowMs();
    // Moves the server's clock ahead (a test's way through an hour without waiting for it).
    static void AdvanceClock(qint64 ms);
    // The server's clock runs ms from the machine's (behind when negative), from now on.
    static void SetClockOffset(qint64 ms);

    // The whole book as the staff routes read it.
    const QList<Position>& AllPositions() const { return _positions; }
    const QList<Order>& AllOrders() const { return _orders; }
    const QList<Transaction>& AllTransactions() const { return _transactions; }
    double PriceNow(const Position& p) const { return ClosePriceOf(p); }
    double ProfitNow(const Position& p) const { return PnlOf(p, ClosePriceOf(p), p.Volume); }

private:
    // A market order of this id that still waits for the dealer or for the client's answer to a requote.
    Order* WaitingForDealer(const QString& orderId);
    struct Stored {
        int Status = 200;
        QByteArray Body;
        QByteArray GatewayBody;   // a fill as the gateway words it; empty: the same as Body
    };
    Reply Open(const QString& account, const ondel::io::JsonElement& body, const QString& origin, bool gateway);
    std::optional<Reply> CheckLevels(const SymbolSpec& s, bool isBuy, double refPrice, std::optional<double> sl,
                                     std::optional<double> tp) const;
    double PnlOf(const Position& p, double closePrice, double volume) const;
    double ToAccount(const QString& quoteCurrency, double amount) const;
    double MarginOf(const SymbolSpec& s, double volume, double price, int leverage) const;
    double ClosePriceOf(const Position& p) const;
    std::optional<double> LevelFromAmount(const Position& p, const QString& amount, bool stopLoss) const;
    Position& Fill(Order& order, double price, const QString& origin, bool raiseEvent);
    // Closes volume of a position; the deal and the new balance go into the answer.
    QByteArray DoClose(Position& p, double volume, double price, const QString& reason, const QString& origin,
                       qint64 closedByTicket, bool emitEvent);
    void CheckMargin(const QString& account);
    Position* FindPosition(const QString& account, const QString& id);
    Order* FindOrder(const QString& account, const QString& id);
    void Emit(const QString& account, const QByteArray& json);

    Market& _market;
    AccountBook& _accounts;
    Controls& _controls;
    QList<Position> _positions;
    QList<Order> _orders;
    QList<Transaction> _transactions;
    QHash<QString, Stored> _done;     // "account|key" -> the first answer
    QHash<QString, QString> _marginState;
    struct AuditEntry {
        QString Account;
        qint64 AtMs = 0;
        QString Message;
    };
    QList<AuditEntry> _audit;
    qint64 _nextTicket = 100001;
    qint64 _nextId = 1;
};

// Lots and prices arrive as decimal texts; numbers are accepted too.
std::optional<double> DecimalOf(const ondel::io::JsonElement& value);
