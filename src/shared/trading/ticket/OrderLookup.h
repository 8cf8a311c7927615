#pragma once

#include "shared/api/records/OrderInfo.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ondel::trading {

// Finds out whether the server took an order that got no answer, by its idempotency key, without
// ever sending it again. Requests that come close together share one read of the order book.
class OrderLookup {
public:
    using Orders = std::optional<QList<api::OrderInfo>>;
    // What one request's read showed: whether the book could be read, and the first order that carries the key.
    struct Found {
        bool Read = false;
        std::optional<api::OrderInfo> Order;
    };
    using ReadFn = std::function<QCoro::Task<Orders>()>;
    using DelayFn = std::function<QCoro::Task<>(int)>;

    static constexpr int CoalesceMs = 100;

    // The loop runs on the thread that creates the lookup; that thread needs an event loop.
    OrderLookup(ReadFn read, std::function<int()> gapMs, std::function<qint64()> now, std::function<qint64()> lastReadMs,
                std::function<void(qint64)> markRead, DelayFn delay = {});
    ~OrderLookup();

    OrderLookup(const OrderLookup&) = delete;
    OrderLookup& operator=(const OrderLookup&) = delete;

    // The next read (one that starts after this request): whether it could be read, and its first order that
    // carries the key. Only a read that could be read shows an order absent. Callable from any thread.
    QCoro::Task<Found> FindAsync(const QString& key);

    int Runs() const;
    void SetRuns(int runs);

private:
    struct State;
    static QCoro::Task<> RunAsync(std::shared_ptr<State> state);
    std::shared_ptr<State> _state;
};

}  // namespace ondel::trading
