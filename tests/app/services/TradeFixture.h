#pragma once

// A signed-in window service over the dev server, with the market held still and helpers that run trade
// calls: the server's answers come on the Qt loop, the service's timers on virtual time.
#include "ServiceFixture.h"

#include "app/services/AccountSwitch.h"
#include "app/services/Books.h"
#include "app/services/OrderChanges.h"
#include "app/services/OrderSend.h"
#include "app/services/PositionCloses.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/DockViewModel.h"
#include "shared/api/GatewayExec.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared/io/Json.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

#include <chrono>
#include <exception>
#include <optional>
#include "support/RawWrites.h"

namespace ondel::test {

using api::ApiResult;
using app::OrderSend;
using trading::PreparedOrder;
using app::TradeOutcome;
using io::JsonElement;

inline constexpr double Bid = 1.08500, Ask = 1.08510;

// A market order of EURUSD at the held price, as the ticket prepares it.
inline PreparedOrder MarketOrder(const QString& side = QStringLiteral("BUY"), double lots = 0.10) {
    PreparedOrder o;
    o.Symbol = QStringLiteral("EURUSD");
    o.Side = side;
    o.Type = QStringLiteral("MARKET");
    o.Volume = lots;
    o.Reference = side == u"BUY" ? Ask : Bid;
    o.Digits = 5;
    o.Source = QStringLiteral("ticket");
    return o;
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

    // Goes live and waits for the stream's EURUSD price too.
    void GoLive() {
        ServiceFixture::GoLive();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Until([this] { return service->Ticks().BuyPriceFor(QStringLiteral("EURUSD")) > 0; }))
            << "no EURUSD tick from the stream";
    }

    // The terminal started again in this process: the saves are on disk, a new window goes live on the seed account.
    void RestartWindow() {
        ASSERT_TRUE(ondel::io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5)));
        Rebuild();
        GoLive();
    }
    // An in-place switch as the account menu makes it: staged, then committed.
    void StageSwitch(const QString& number, const QString& password) {
        const auto staged = Drive(service->Session().SignInAsync(Host(), number, password, {}, std::nullopt, false, true));
        ASSERT_EQ(staged.Kind, ondel::app::SignInKind::Success) << staged.Message.toStdString();
    }
    void CommitSwitch(const QString& number) {
        const auto error = Drive(service->Switch().CommitSwitchAsync(false));
        ASSERT_FALSE(error.has_value()) << error->toStdString();
        ASSERT_EQ(State().LiveAccount, number);
        ASSERT_TRUE(Until([this] { return State().Events->State() == ondel::api::StreamState::Connected; }));
        ASSERT_TRUE(Until([this] { return service->Ticks().BuyPriceFor(QStringLiteral("EURUSD")) > 0; }));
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
    ondel::app::PositionCloses& Closes() { return service->Closes(); }
    ondel::app::OrderChanges& Changes() { return service->Changes(); }
    bool Held(const QString& id) { return Changes().FindPosition(id) != nullptr; }

    void Control(const char* path, const QString& json) {
        const auto r = Drive(ondel::api::Raw(*control).PostJsonAsync(QString::fromLatin1(path), ondel::io::ParseJson(json.toUtf8())));
        ASSERT_EQ(r.Status(), 200) << path << " " << json.toStdString();
    }
    void Fault(const QString& json) { Control("/dev/fault", json); }

    // The dock log's newest line of this window's own actions: the trading events of the test's trades add
    // theirs around it as they come.
    QString LastOwnLine() {
        for (const auto& row : State().Vm->Dock()->Log().Items())
            if (row.Source != u"event")
                return row.Message;
        return {};
    }

    static PreparedOrder Market(const QString& side = QStringLiteral("BUY"), double lots = 0.10) { return MarketOrder(side, lots); }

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
    int Filled() {
        int n = 0;
        for (int count : FilledByKey())
            n += count;
        return n;
    }
    // The FILLED orders of an account of this server, read through a session of its own.
    int FilledOnAccount(const QString& number, const QString& password) {
        ondel::api::ApiClient c;
        c.SetHost(Host());
        EXPECT_TRUE(Drive(c.LoginAsync(number, password, false)).Ok());
        const auto r = Drive(c.FetchOrdersAsync(true));
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        int n = 0;
        for (const auto& o : r.Value())
            n += o.Status == u"FILLED" ? 1 : 0;
        return n;
    }
    std::optional<ondel::api::OrderInfo> ServerOrder(const QString& id) {
        for (const auto& o : ServerOrders())
            if (o.Id == id)
                return o;
        return std::nullopt;
    }
    // The server's open positions, by id.
    QHash<QString, ondel::api::PositionInfo> ServerPositions() {
        QHash<QString, ondel::api::PositionInfo> out;
        const auto r = Drive(State().Api->FetchPositionsAsync());
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        for (const auto& p : r.Value())
            out.insert(p.Id, p);
        return out;
    }
    std::optional<ondel::api::PositionInfo> ServerPosition(const QString& id) {
        const auto open = ServerPositions();
        const auto it = open.constFind(id);
        if (it == open.cend())
            return std::nullopt;
        return *it;
    }

    // A buy limit of 0.01 EURUSD at price, in the window's book once placed; its id, empty when it was not placed.
    QString PlaceLimit(double price) {
        PreparedOrder limit = Market(QStringLiteral("BUY"), 0.01);
        limit.Type = QStringLiteral("LIMIT");
        limit.Price = price;
        const TradeOutcome placed = Drive(Send().PlaceTicketOrderAsync(limit));
        EXPECT_TRUE(placed.second) << placed.first.toStdString();
        Drive(service->Book().RefreshOrdersAsync({}));
        return placed.second ? State().LastOrderId : QString();
    }

    // Sends the account's orders and closes through the dev server's execution gateway: set before sign-in, undone
    // by LeaveGateway.
    void ThroughGateway() {
        const auto r = Drive(control->GetJsonAsync(QStringLiteral("/dev/gateway")));
        ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
        const QString gateway = QStringLiteral("gateway.ondel.localhost:%1").arg(r.Value().Get(u"port").Int64().value_or(0));
        const QString number = account.Number;
        ondel::api::GatewayExec::SetSettings({QString(), QStringLiteral("ondeldevbroker")});
        ondel::api::GatewayExec::SetEnv([gateway, number](const QString& name) -> std::optional<QString> {
            if (name == u"ONDEL_GATEWAY_EXEC_ACCOUNTS")
                return number;
            if (name == u"ONDEL_GATEWAY_EXEC_HOST")
                return gateway;
            return std::nullopt;
        });
    }
    static void LeaveGateway() {
        ondel::api::GatewayExec::SetEnv({});
        ondel::api::GatewayExec::SetSettings({});
    }

    // The staff member the dealing desk signs in as, for SeedStaff.
    static QString DeskStaff() {
        return QStringLiteral(R"({"email":"admin@ondel.localhost","password":"staff-pass-1","role":"BROKER_ADMIN"})");
    }
    // Signs the dealing desk in as DeskStaff, with dealing mode on and the dealer on or off.
    void OpenDesk(bool dealerOn) {
        dealer = std::make_unique<ondel::api::ApiClient>();
        dealer->SetHost(Host());
        Desk("POST", "/dev/staff-session", R"({"email":"admin@ondel.localhost","password":"staff-pass-1"})");
        Desk("PATCH", "/api/manage/risk", R"({"dealingMode":true})");
        Desk("PATCH", "/api/manage/dealing-desk-toggle", dealerOn ? R"({"dealerOn":true})" : R"({"dealerOn":false})");
    }
    void Desk(const char* method, const QString& path, const char* json) {
        const auto r = Drive(ondel::api::Raw(*dealer).SendJsonAsync(QString::fromLatin1(method), path, ondel::io::ParseJson(QByteArray(json))));
        ASSERT_TRUE(r.Ok()) << path.toStdString() << ": " << r.Error().toStdString();
    }

    std::unique_ptr<ondel::api::ApiClient> control;
    std::unique_ptr<ondel::api::ApiClient> dealer;   // the dealing desk, once OpenDesk signed it in
};

}  // namespace ondel::test
