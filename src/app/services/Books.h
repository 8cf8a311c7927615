#pragma once

#include "app/services/ServiceConcern.h"

#include <QCoroTask>

#include <stop_token>

namespace ondel::app {

// The account's books: positions and orders, history and its range, balance transactions, audit and account figures.
class Books : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;

    QCoro::Task<void> RefreshAccountAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshPositionsAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshOrdersAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshAllOrdersAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshHistoryVisibleFirstAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshHistoryRestAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshBalanceAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshAuditAsync(std::stop_token ct = {});
};

}  // namespace ondel::app
