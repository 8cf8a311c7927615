#pragma once

#include "shared/api/ApiClient.h"
#include "support/DevServerProcess.h"

#include <QCoroTask>
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <memory>

namespace ondel::test {

// The dev broker with a plain trader (5001) and a trader with a second factor (5002), from a seed file;
// markets always open. One per test suite.
class EndpointBroker {
public:
    static constexpr const char* Trader = "5001";
    static constexpr const char* TraderPassword = "trader-pass-1";
    static constexpr const char* SecondTrader = "5002";
    static constexpr const char* SecondPassword = "second-pass";
    static constexpr const char* SecondCode = "246810";

    bool Start(QString* error);
    QString Host() const;                      // trade.ondel.localhost:port
    quint16 GatewayPort();
    // A dev control call on the main port; the answer's status.
    int Control(const QString& path, const QString& json);
    // A client of the main host, not signed in.
    std::unique_ptr<api::ApiClient> NewClient() const;
    // A client signed in as the plain trader; null when the sign-in fails.
    std::unique_ptr<api::ApiClient> SignedIn() const;

private:
    QTemporaryDir _dir;
    std::unique_ptr<DevServerProcess> _server;
    quint16 _gatewayPort = 0;
};

// A suite with one dev broker for all its tests, reset before each test.
class BrokerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        broker = new EndpointBroker();
        QString error;
        ASSERT_TRUE(broker->Start(&error)) << error.toStdString();
    }
    static void TearDownTestSuite() {
        delete broker;
        broker = nullptr;
    }
    void SetUp() override { broker->Control(QStringLiteral("/dev/reset"), QStringLiteral("{}")); }

    static inline EndpointBroker* broker = nullptr;
};

// Drives a task to its end from the test's thread.
template <typename T>
T Await(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}

// Runs a call and tells whether it ended as the caller's cancellation.
QCoro::Task<bool> EndsCancelled(QCoro::Task<api::ApiResult<io::JsonElement>> call);

}  // namespace ondel::test
