#pragma once

#include "app/services/OrderSend.h"
#include "app/services/ServiceConcern.h"
#include "shared/api/records/OrderInfo.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/api/records/SlTpChange.h"

#include <QCoroTask>
#include <QList>
#include <QString>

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

private:
    bool ApplyModifyResponse(const trading::OwnTradeActionPtr& own, const QString& positionId,
                             const api::ApiResult<io::JsonElement>& r);
    QCoro::Task<TradeOutcome> ResolveNoAnswerModifyAsync(trading::OwnTradeActionPtr own, api::PositionInfo p, bool touchSl,
                                                         std::optional<double> sl, bool touchTp, std::optional<double> tp,
                                                         QString okMessage);
    double ReferenceFor(const api::PositionInfo& p) const;
    static QString OrderWhat(const api::OrderInfo& o);
};

}  // namespace ondel::app
