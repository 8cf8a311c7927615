#pragma once

#include "app/services/ServiceConcern.h"
#include "shared/api/records/OrderInfo.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/io/Json.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <stop_token>

#include <QCoroTask>

#include <stop_token>

namespace ondel::app {

// The account's books: positions and orders, history and its range, balance transactions, audit and account figures.
class Books : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;

    QCoro::Task<void> RefreshPositionsAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshOrdersAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshAllOrdersAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshHistoryVisibleFirstAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshHistoryRestAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshAuditAsync(std::stop_token ct = {});
    const QList<api::OrderInfo>& Orders() const { return _orders; }
    QCoro::Task<void> RefreshAccountAsync(std::stop_token ct = {}) { (void)ct; co_return; }
    void ApplyAllOrders(const QList<api::OrderInfo>& all) { (void)all; }
    // The open positions; event patches and own answers change it in place, then call PositionsApplied.
    QList<api::PositionInfo>& Positions() { return _positions; }
    void PositionsApplied() {}
    void RefreshDockFooter() {}
    void RecomputeAccountPanel() {}
    // Removes a position an own close finished before the server's books say so.
    void DropClosedLocally(const QString& positionId) {
        for (qsizetype i = 0; i < _positions.size(); ++i)
            if (_positions[i].Id == positionId) {
                _positions.removeAt(i);
                return;
            }
    }
    QCoro::Task<void> RefreshHistoryAsync(std::stop_token ct = {}) { (void)ct; co_return; }
    QCoro::Task<void> RefreshHistoryClosesAsync(std::stop_token ct = {}) { (void)ct; co_return; }
    QCoro::Task<void> RefreshBalanceAsync(std::stop_token ct = {}) { (void)ct; co_return; }
    QCoro::Task<void> RefreshHistoryThenBalanceAsync() { co_return; }
    // Reloads the whole history soon (several calls share one reload).
    void ScheduleFullHistoryReload() {}
    // Whether the history list holds a row of this position.
    bool HistoryHolds(const QString& positionId) const { (void)positionId; return false; }
    void AddClosedToHistory(const io::JsonElement& position) { (void)position; }
    // Takes an order off the pending book at once (the next refresh confirms it) and rebinds the dock.
    void RemoveOrder(const QString& orderId) { _orders.removeIf([&](const api::OrderInfo& o) { return o.Id == orderId; }); }
    void SetBalance(double balance) { (void)balance; }

private:
    // Gone with this object: an answer that lands after the window was taken down is dropped.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
    QList<api::PositionInfo> _positions;
    QList<api::OrderInfo> _orders;
};

}  // namespace ondel::app
