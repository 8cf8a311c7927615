#pragma once

#include "app/services/OrderSend.h"
#include "app/services/ServiceConcern.h"
#include "app/services/ServiceState.h"
#include "shared/api/records/BulkLevel.h"
#include "shared/api/records/BulkModifyResult.h"
#include "shared/api/records/OrderInfo.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/api/records/SlTpChange.h"

#include <QCoroTask>

#include <functional>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>

namespace ondel::app {

// Stop-loss and take-profit changes of a position: validated against the live close price, sent once within
// the trade call, applied once whichever of answer and event comes first, and looked up when unanswered.
class OrderChanges : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;

    // Ids compare with case, symbols without.
    const api::PositionInfo* FindPosition(const QString& id);
    QList<api::PositionInfo> PositionsOfSymbol(const QString& symbol);

    QCoro::Task<TradeOutcome> ModifyPositionAsync(QString id, api::SlTpChange sl, api::SlTpChange tp, std::stop_token ct = {},
                                                  bool refresh = true, bool breakEven = false);
    QCoro::Task<TradeOutcome> ModifyPositionLegAsync(QString id, bool isSl, std::optional<double> price,
                                                     std::stop_token ct = {});
    // Null when the leg change may be sent, else why not.
    std::optional<QString> CheckLegChange(const QString& id, bool isSl, std::optional<double> price);
    QString DescribeLegChange(const QString& id, bool isSl, std::optional<double> price);

    static QString Legs(const api::SlTpChange& sl, const api::SlTpChange& tp, int digits);

    // Pending orders, withdrawals of closes queued at the dealer, and requote answers: one request each,
    // bounded by the client's own time-out, never looked up.
    const api::OrderInfo* FindOrder(const QString& id);
    QString DescribeCancel(const QString& id);
    QCoro::Task<TradeOutcome> ModifyPendingOrderAsync(QString id, std::optional<double> newEntry, api::SlTpChange sl,
                                                      api::SlTpChange tp, std::stop_token ct = {});
    QCoro::Task<TradeOutcome> CancelOrderAsync(QString id, std::stop_token ct = {});
    QCoro::Task<TradeOutcome> CancelPendingCloseAsync(QString positionId, std::stop_token ct = {});
    QCoro::Task<TradeOutcome> AcceptRequoteAsync(QString id, std::stop_token ct = {});
    QCoro::Task<TradeOutcome> RejectRequoteAsync(QString id, std::stop_token ct = {});

    // Modify-all: one level change for many positions, in one request, or one per position when a level is a
    // money amount (converted here per position).
    struct BulkOutcome {
        QString Text;
        QList<api::BulkModifyRow> Rows;
        bool Ok = false;
    };
    QCoro::Task<BulkOutcome> ModifyBulkAsync(QStringList ids, std::optional<api::BulkLevel> sl, std::optional<api::BulkLevel> tp,
                                             std::stop_token ct = {});
    // Moves each position's stop-loss to its open price, one change per position, after local checks.
    QCoro::Task<TradeOutcome> BreakEvenAsync(QStringList ids, std::stop_token ct = {});

    // Local notes of a position, kept in the settings and shown on its dock rows.
    void SetComment(const QString& positionId, const QString& comment);
    void ApplyComments();
    void SetOrigin(const QString& positionId, const QString& origin);

    // Rejections of dealer-queued market orders seen in an all-orders read: each reported once.
    void ReportQueuedRejects(const QList<api::OrderInfo>& orders);
    static ServiceState::DealerQueuedOrder QueuedOf(const api::OrderInfo& o);

private:
    QCoro::Task<TradeOutcome> ModifyPositionCoreAsync(QString id, api::SlTpChange sl, api::SlTpChange tp, std::stop_token ct,
                                                      bool refresh, bool breakEven);
    bool ApplyModifyResponse(const trading::OwnTradeActionPtr& own, const QString& positionId,
                             const api::ApiResult<io::JsonElement>& r);
    QCoro::Task<TradeOutcome> ResolveNoAnswerModifyAsync(trading::OwnTradeActionPtr own, api::PositionInfo p, bool touchSl,
                                                         std::optional<double> sl, bool touchTp, std::optional<double> tp,
                                                         QString okMessage);
    // A pending order's change or cancel whose answer said nothing: the re-read book tells whether it holds what
    // was asked (a cancel, given no check: whether it is gone).
    QCoro::Task<TradeOutcome> ResolveNoAnswerOrderChangeAsync(QString id, QString what, QString doneLine, QString okMessage,
                                                              std::function<bool(const api::OrderInfo&)> asked);
    // A cancel or requote answer whose answer said nothing: settled only by the order's status in a read of every
    // order, done when it is one of `done`, unknown while it is `waiting` or the order is not there at all.
    QCoro::Task<TradeOutcome> ResolveByStatusAsync(QString id, QString what, QString doneLine, QString okMessage, QString waiting,
                                                   QStringList done);
    // A cancel or change of an order whose earlier cancel was told "No response": every order's status is read
    // first and nothing is sent; none when no cancel of that order is held.
    QCoro::Task<std::optional<TradeOutcome>> SettleEarlierCancelAsync(QString id, bool cancelling);
    // Modify-all rows whose answer said nothing, told from the positions read again: set when a position holds the
    // asked levels; not known when it does not or the read could not be read.
    QCoro::Task<QList<api::BulkModifyRow>> BulkRowsFromBookAsync(QString symbol, QList<api::PositionInfo> sent,
                                                                 std::optional<api::BulkLevel> sl,
                                                                 std::optional<api::BulkLevel> tp);
    static bool LevelHeld(const std::optional<double>& now, const std::optional<double>& was,
                          const std::optional<api::BulkLevel>& level, const api::PositionInfo& before);
    double ReferenceFor(const api::PositionInfo& p) const;
    static QString OrderWhat(const api::OrderInfo& o);

    // An answer that comes after the window closed finds this gone and leaves the window's memory alone.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
