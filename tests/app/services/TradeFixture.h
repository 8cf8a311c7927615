#pragma once

// A signed-in window service over the dev server, with the market held still and helpers that run trade
// calls: the server's answers come on the Qt loop, the service's timers on virtual time.
#include "ServiceFixture.h"

#include "app/services/Books.h"
#include "app/services/OrderSend.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/DockViewModel.h"
#include "shared/io/Json.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <exception>
#include <optional>

namespace ondel::test {

using api::ApiResult;
using app::OrderSend;
using app::PreparedOrder;
using app::TradeOutcome;
using io::JsonElement;

inline constexpr double Bid = 1.08500, Ask = 1.08510;

template <typename T>
inline QCoro::Task<void> Into(QCoro::Task<T> task, std::optional<T>* out, std::exception_ptr* error) {
    try {
        *out = co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}

class TradeFixture : public ServiceFixture {
protected:
    QStringList ServerArgs() const override { return {QStringLiteral("--tick-ms"), QStringLiteral("0"), QStringLiteral("--always-open")}; }

    void SetUp() override {
        ServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        control = std::make_unique<ondel::api::ApiClient>();
        control->SetHost(Host());
        Control("/dev/market", QStringLiteral(R"({"symbol":"EURUSD","bid":%1,"ask":%2})").arg(Bid, 0, 'f', 5).arg(Ask, 0, 'f', 5));
        BeforeSignIn();
        if (HasFatalFailure())
            return;
        GoLive();
    }

    // Signs in and goes live as the window's sign-in does, and waits until the window holds still.
    void GoLive() {
        const app::SignInResult signedIn = Drive(SignInTask());
        ASSERT_EQ(signedIn.Kind, app::SignInKind::Success) << signedIn.Message.toStdString();
        ASSERT_TRUE(Until([this] { return service->Ticks().BuyPriceFor(QStringLiteral("EURUSD")) > 0; }))
            << "no EURUSD tick from the stream";
        // Going live leaves the books' loads and the trading events' connection running: a test starts once
        // they are done, so what it counts and reads is its own.
        ASSERT_TRUE(Until([this] { return State().SignInStartedTs == 0; })) << "the sign-in lists never loaded";
        ASSERT_TRUE(Until([this] { return State().Events->State() == ondel::api::StreamState::Connected; }))
            << "the trading events never connected";
    }

    // Signs out as the window's sign-out does: the server session ends and the window resets.
    void SignOut() {
        Drive(service->Session().SignOutAsync());
        ASSERT_FALSE(State().IsLive.load());
    }

    // The server as the test needs it before the window goes live (its first loads read it).
    virtual void BeforeSignIn() {}

    // Moves the server's market and waits until the service's tick stream has it.
    void SetMarket(double bid, double ask, const QString& symbol = QStringLiteral("EURUSD")) {
        Control("/dev/market", QStringLiteral(R"({"symbol":"%1","bid":%2,"ask":%3})")
                                   .arg(symbol)
                                   .arg(bid, 0, 'f', 5)
                                   .arg(ask, 0, 'f', 5));
        ASSERT_TRUE(Until([&] { return qAbs(service->Ticks().BuyPriceFor(symbol) - ask) < 1e-9; }))
            << "tick " << bid << "/" << ask << " never reached the service";
    }

    OrderSend& Send() { return service->Send(); }

    void Control(const char* path, const QString& json) {
        const auto r = Drive(control->PostJsonAsync(QString::fromLatin1(path), ondel::io::ParseJson(json.toUtf8())));
        ASSERT_EQ(r.Status(), 200) << path << " " << json.toStdString();
    }
    void Fault(const QString& json) { Control("/dev/fault", json); }

    // Runs the task to its end: the server's answers come on the Qt loop, the service's timers on virtual time.
    // Virtual time runs at most 2.5 times as fast as real time, so that a loopback answer beats the 9 s bound.
    template <typename T>
    T Drive(QCoro::Task<T>&& task, qint64 stepMs = 5) {
        std::optional<T> out;
        std::exception_ptr error;
        Into(std::move(task), &out, &error);
        while (!out && !error) {
            QTest::qWait(2);
            ui.RunPosted();
            if (!out && !error)
                ui.Advance(stepMs);
        }
        if (error)
            std::rethrow_exception(error);
        return std::move(*out);
    }

    void Drive(QCoro::Task<void>&& task) {
        Drive([](QCoro::Task<void> t) -> QCoro::Task<bool> {
            co_await std::move(t);
            co_return true;
        }(std::move(task)));
    }

    // Turns the Qt loop and the posted work until the condition holds, without moving virtual time.
    bool Until(const std::function<bool()>& done, int realMs = 5000) {
        return QTest::qWaitFor([&] {
            ui.RunPosted();
            return done();
        }, realMs);
    }

    // As Until, with virtual time moving too: the service's debounced refetches run.
    bool UntilAdvancing(const std::function<bool()>& done, int realMs = 5000) {
        return QTest::qWaitFor([&] {
            ui.RunPosted();
            ui.Advance(5);
            return done();
        }, realMs);
    }
    // Whether the dock's log holds the line; the trading events of the test's own trades add theirs around it.
    bool LogHas(const QString& message) {
        const auto& items = State().Vm->Dock()->Log().Items();
        return std::any_of(items.begin(), items.end(), [&](const auto& row) { return row.Message == message; });
    }

    static PreparedOrder Market(const QString& side = QStringLiteral("BUY"), double lots = 0.10) {
        PreparedOrder o;
        o.Symbol = QStringLiteral("EURUSD");
        o.Side = side;
        o.Volume = lots;
        o.Reference = side == u"BUY" ? Ask : Bid;
        o.Digits = 5;
        o.Source = QStringLiteral("ticket");
        return o;
    }

    // The server's orders of every status.
    QList<ondel::api::OrderInfo> ServerOrders() {
        const auto r = Drive(State().Api->FetchOrdersAsync(true));
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        return r.Value();
    }
    QHash<QString, int> FilledByKey() {
        QHash<QString, int> n;
        for (const auto& o : ServerOrders())
            if (o.Status == u"FILLED")
                ++n[o.IdempotencyKey];
        return n;
    }

    std::unique_ptr<ondel::api::ApiClient> control;
};

}  // namespace ondel::test
