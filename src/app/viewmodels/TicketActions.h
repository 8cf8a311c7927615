#pragma once

#include "app/viewmodels/ActionOutcome.h"

#include "shared/api/records/BulkLevel.h"
#include "shared/api/records/BulkModifyResult.h"
#include "shared/api/records/SlTpChange.h"
#include "shared/trading/ticket/PreparedOrder.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <QString>

#include <optional>

namespace ondel::app {

// The answer to a change of every position of a symbol: a summary and one row per answered position.
struct BulkOutcome {
    bool Ok = false;
    QString Text;
    QList<api::BulkModifyRow> Rows;
};

// The trade calls the order ticket and the order and position cards send through; the terminal service
// implements it. Failures come back as outcomes, never as exceptions.
class TicketActions {
public:
    virtual ~TicketActions() = default;

    // Whether ticket orders and closes are confirmed first (the trader's setting).
    virtual bool ConfirmTicketOrders() const = 0;
    virtual QCoro::Task<ActionOutcome> PlaceTicketOrderAsync(trading::PreparedOrder order) = 0;
    virtual QCoro::Task<ActionOutcome> ModifyPositionAsync(QString positionId, api::SlTpChange sl, api::SlTpChange tp) = 0;
    // No lots: the whole position.
    virtual QCoro::Task<ActionOutcome> ClosePositionAsync(QString positionId, std::optional<double> lots) = 0;
    virtual QCoro::Task<ActionOutcome> ModifyPendingOrderAsync(QString orderId, std::optional<double> price, api::SlTpChange sl,
                                                               api::SlTpChange tp) = 0;
    virtual QCoro::Task<BulkOutcome> ModifyBulkAsync(QStringList positionIds, std::optional<api::BulkLevel> sl, std::optional<api::BulkLevel> tp) = 0;
};

}  // namespace ondel::app
