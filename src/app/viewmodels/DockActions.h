#pragma once

#include "shared/trading/ticket/SlTpValidation.h"

#include <QCoroTask>
#include <QString>

namespace ondel::app {

// How one dock action ended, as the terminal service reports it.
struct DockActionResult {
    bool Ok = false;
    QString Message;  // the outcome line for the journal; empty when there is nothing to say

    bool operator==(const DockActionResult&) const = default;
};

// What the positions dock asks of the terminal service. Every operation ends with a result, never an
// exception; the service decides what is allowed and words the outcome.
class DockActions {
public:
    virtual ~DockActions() = default;

    virtual QCoro::Task<DockActionResult> ClosePosition(QString positionId) = 0;
    virtual QCoro::Task<DockActionResult> CloseBy(QString positionId, QString oppositeId) = 0;
    virtual QCoro::Task<DockActionResult> CloseFilter(QString filter, QString direction, QString symbol) = 0;
    virtual QCoro::Task<DockActionResult> RowAction(QString positionId, QString action, QString extra) = 0;
    virtual QCoro::Task<DockActionResult> GroupAction(QString symbol, QString action, QString extra) = 0;
    virtual QCoro::Task<DockActionResult> SetLeg(QString positionId, bool isSl, trading::SlTpUnit unit, QString text) = 0;
    virtual QCoro::Task<DockActionResult> SetGroupLeg(QString symbol, bool isSl, QString text) = 0;
    // A level dropped on the chart (`title` names the change on its card); Ok only when the change went through.
    virtual QCoro::Task<DockActionResult> SetLegAtPrice(QString positionId, bool isSl, double price, QString title) {
        Q_UNUSED(positionId);
        Q_UNUSED(isSl);
        Q_UNUSED(price);
        Q_UNUSED(title);
        co_return DockActionResult{false, {}};
    }
    virtual QCoro::Task<DockActionResult> SetComment(QString positionId, QString comment) = 0;
    virtual QCoro::Task<DockActionResult> CancelOrder(QString orderId) = 0;
    virtual QCoro::Task<DockActionResult> AnswerRequote(QString orderId, bool accept) = 0;
    virtual QCoro::Task<DockActionResult> LoadHistory(QString range, QString from, QString to) = 0;
    virtual QCoro::Task<DockActionResult> ExportStatement() = 0;
};

}  // namespace ondel::app
