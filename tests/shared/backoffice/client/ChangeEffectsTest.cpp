/*
 * Makes the product's changes against a development broker and compares what each request moved
 * there with the Money flag of its row in the change table. The first test runs an ordered list of
 * drivers; after each one it reads the broker's request log, maps the requests other than GET to
 * rows and collects what they moved. A move without a row, a move under a row that is not a money
 * row, and a row that no driver reached are failures. Drivers pass ids and signed-in clients to
 * later ones, so their order matters. The second test checks the log itself under injected faults,
 * since the first relies on it.
 */
#include "BackOfficeSupport.h"

#include "shared/api/Changes.h"
#include "shared/api/GatewayExec.h"
#include "shared/api/records/BulkLevel.h"
#include "shared/api/records/SlTpChange.h"
#include "shared/backoffice/dealing/DealingQueue.h"
#include "shared/backoffice/dealing/StaffOrders.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace ondel::test {
namespace {

using api::ApiClient;
using api::BulkLevel;
using api::GatewayExec;
using api::JsonBody;
using api::SlTpChange;
using backoffice::BackOfficeClient;
using backoffice::StaffOrders;
using C = api::Change;

// What the call a driver makes was answered: it proves something only when done.
struct Answer {
    bool Done = false;
    // Goes into the failure message only; no check reads it.
    QString Said;
};

// Reduces a client result to done or not done. The range keeps out a result without an HTTP
// status, such as the 0 of a request that was not sent, while a 202 for a change held for approval
// still counts. Drivers that need more than an accepted request, such as a leg really opened, test
// that themselves.
template <typename T>
Answer Of(const api::ApiResult<T>& r) {
    return {r.Ok() && r.Status() >= 200 && r.Status() <= 299, QStringLiteral("HTTP %1 %2 %3").arg(r.Status()).arg(r.Error(), r.ErrorBody())};
}

// For drivers whose outcome is not a plain ApiResult: a sign-out judged by a later call, a result
// type with its own status, or a precondition that failed.
Answer Answered(bool done, const QString& said) { return {done, said}; }

// One row's call through the product's own client, with what the call needs made first.
struct Driver {
    // Names the driver in traces and messages. It does not mark the row as reached: that comes
    // from the requests found in the log, so a driver that sends something else leaves its row
    // open.
    C Row;
    // Runs once, in list order. The lambdas capture the test's locals by reference, so they must
    // not be called after the test body has ended.
    std::function<Answer()> Run;
};

// Market orders and full closes of trader 5001 go through the broker's execution gateway while this lives.
class GatewayRoute {
public:
    // Settings and environment are set through static calls and are not tied to this trader; only
    // the account number belongs to the client. Keep the object to the scope of the calls that
    // should be routed, and let only one live at a time.
    GatewayRoute(ApiClient& trader, quint16 port) : _trader(trader) {
        GatewayExec::SetSettings({QString(), QStringLiteral("ondeldevbroker")});
        const QString host = QStringLiteral("gateway.ondel.localhost:%1").arg(port);
        // The host is captured by value because the function may be called after the constructor
        // has returned. Names other than the two below answer nullopt, so this lookup passes on
        // nothing from the machine's real environment.
        GatewayExec::SetEnv([host](const QString& name) -> std::optional<QString> {
            if (name == u"ONDEL_GATEWAY_EXEC_ACCOUNTS")
                return QStringLiteral("5001");
            if (name == u"ONDEL_GATEWAY_EXEC_HOST")
                return host;
            return std::nullopt;
        });
        // As the session does once the trader signed in.
        _trader.SetExecAccountNumber(QStringLiteral("5001"));
    }
    // Sets empty values and does not restore what was there before. A second route nested inside a
    // first would therefore leave the outer one switched off when it ends.
    ~GatewayRoute() {
        _trader.SetExecAccountNumber(std::nullopt);
        GatewayExec::SetEnv({});
        GatewayExec::SetSettings({});
    }

private:
    // Not owned: the client has to outlive the route, because the destructor still calls it.
    ApiClient& _trader;
};

// Adds a broker with one extra trader and short helpers that create what a driver needs first. The
// helpers check with EXPECT, so a failed one records the failure and still returns whatever id the
// answer held; the driver's own call then runs on that id.
class ChangeEffectsTest : public StaffSuite {
protected:
    // Used twice and must agree: once to create account 5003 on the broker, once to answer that
    // account's second sign-in step.
    static constexpr const char* TraderCode = "246810";

    // Runs once, before the first test of the suite, so the tests share this broker and everything
    // done to it. Both placeholders are filled by one arg call, which keeps a "%2" inside the
    // first value from being replaced in its turn.
    static void SetUpTestSuite() {
        broker = new StaffBroker();
        QString error;
        // A trader with a second sign-in step, for the terminal's own two-factor call.
        const QString coded = QStringLiteral(R"({"accountNumber":"5003","password":"%1","fullName":"Cy Code","twoFactorCode":"%2"})")
                                  .arg(QLatin1String(StaffBroker::TraderPassword), QLatin1String(TraderCode));
        ASSERT_TRUE(broker->Start(&error, coded)) << error.toStdString();
    }

    static QString Password() { return QString::fromLatin1(StaffBroker::StaffPassword); }
    // The path in the message tells which control failed; the test goes on either way.
    static void Dev(const char* path, const QString& json) { EXPECT_EQ(broker->Control(QLatin1String(path), json), 200) << path; }

    // A client account of its own with money to trade; accounts of one owner may move money to each other.
    static QString Account(const QString& owner = {}) {
        // The counter is raised first, so the first account of a run is 7801. Without an owner its
        // owner becomes "cli-ce-7801", which a caller can rebuild to make a second account for the
        // same owner.
        const QString number = QString::number(++nextAccount);
        EXPECT_EQ(broker->Control(QStringLiteral("/dev/client-account"),
                                  QStringLiteral(R"({"number":"%1","owner":"%2","balance":10000})")
                                      .arg(number, owner.isEmpty() ? QStringLiteral("cli-ce-") + number : owner)),
                  200);
        return number;
    }
    // Not checked here: an answer without a port gives 0, and the trouble then shows in the order
    // routed through it.
    static quint16 GatewayPort() {
        auto c = broker->NewClient();
        return quint16(Await(c.Api->GetJsonAsync(QStringLiteral("/dev/gateway"))).Value().Get(u"port").Int64().value_or(0));
    }
    // A staff market order on the account; the position it opened.
    static QString Opened(BackOfficeClient& o, const QString& account, const char* side = "BUY", const char* symbol = "eurusd") {
        // Requests made by the helpers are logged like any other. When a driver calls this, the
        // opening order is examined together with the driver's own call, under whichever row it
        // maps to.
        JsonBody::Object body{{"accountId", account}, {"symbolId", symbol}, {"side", side}, {"volume", "0.10"}};
        const auto r = Await(o.OpenPositionForAccountAsync(body));
        EXPECT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
        return r.Value().Get(u"position").Get(u"id").String();
    }
    static QString Resting(BackOfficeClient& o, const QString& account) {
        const auto r = Await(o.PlaceStaffPendingOrderAsync(account, Limit()));
        EXPECT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
        return r.Value().Get(u"order").Get(u"id").String();
    }
    // A buy limit far below the market: it rests until something ends it.
    static JsonBody::Object Limit() { return StaffOrders::PendingBody("eurusd", "BUY", "LIMIT", "0.10", "0.50000", "", "", "", "", ""); }
    // Deletes and voids are asked for by the id the position had while open, so that id is
    // returned after the full close.
    static QString Closed(BackOfficeClient& o, const QString& account) {
        const QString id = Opened(o, account);
        EXPECT_TRUE(Await(o.AdminClosePositionAsync(id, std::nullopt)).Ok());
        return id;
    }
    // A market order of the trader; its position, or its order while it waits for the dealer.
    static api::ApiResult<io::JsonElement> TraderOrder(ApiClient& trader, const char* symbol, const char* side) {
        // The last argument differs on each call (ce-1, ce-2, ...), from a counter shared with
        // TraderLimit, so that two orders otherwise alike can still be told apart. The whole
        // result is returned because the caller may need the position or the queued order.
        return Await(trader.PlaceMarketOrderAsync(QLatin1String(symbol), QLatin1String(side), QStringLiteral("0.10"), QString(), QString(),
                                                  QString(), QStringLiteral("ce-%1").arg(++orders)));
    }
    // Only for times when orders fill at once. While the dealer holds them the answer carries an
    // order and no position; TraderQueues is the helper for that.
    static QString TraderOpens(ApiClient& trader, const char* symbol, const char* side = "BUY") {
        const auto r = TraderOrder(trader, symbol, side);
        EXPECT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
        return r.Value().Get(u"position").Get(u"id").String();
    }
    // The drivers need this order still pending: one modifies it and leaves it to be filled,
    // another cancels it right away.
    static api::ApiResult<io::JsonElement> TraderLimit(ApiClient& trader) {
        return Await(trader.PlacePendingOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("LIMIT"), QStringLiteral("0.10"),
                                                   QStringLiteral("0.90000"), QString(), QString(), QStringLiteral("ce-%1").arg(++orders)));
    }
    // Needs dealing mode and the desk switched on. An order that filled at once fails the check on
    // "queued", since a dealer would have nothing to decide.
    static QString TraderQueues(ApiClient& trader) {
        const auto r = TraderOrder(trader, "EURUSD", "BUY");
        EXPECT_TRUE(r.Ok() && r.Value().Get(u"queued").Bool().value_or(false)) << r.ErrorBody().toStdString();
        return r.Value().Get(u"order").Get(u"id").String();
    }

    // Holds the picture for the KYC upload and is removed with the fixture object at the end of
    // the test.
    QTemporaryDir _files;
    // Both counters are static because gtest makes a new fixture object for each test while the
    // broker lives on; starting again would repeat numbers that the broker already knows.
    static inline int nextAccount = 7800;
    static inline int orders = 0;
};

// Every row of the change table, driven through the product's own calls: a call that moves a balance, a position
// or an order on the server must be read as money moves are (strictly, its outcome looked up when unknown).
TEST_F(ChangeEffectsTest, EveryCallThatMovesMoneyIsAMoneyRow) {
    const QString traderPassword = QString::fromLatin1(StaffBroker::TraderPassword);
    // Declared here and not in the drivers, so that a session opened by one driver serves the
    // later ones. staff asks for changes and second, another staff member, decides them; enrol and
    // victim are for users whose own security settings or sessions are changed.
    StaffBroker::Client trader, staff, second, enrol, victim;
    // Ids handed from one driver to later ones. Operator [] creates an empty string for a key not
    // yet set, so a driver moved ahead of the one that fills its key would run with an empty id
    // and no crash.
    QHash<QString, QString> v;
    // Here b gets the owner that Account derived for a: with a = 7801 that is "cli-ce-7801". The
    // transfer driver needs two accounts of one owner.
    const QString a = Account(), b = Account(QStringLiteral("cli-ce-") + a);
    // A function and not a value, because the one-time codes must be made from the time at which
    // their driver runs.
    const auto now = [] { return QDateTime::currentMSecsSinceEpoch(); };

    // Building the list sends nothing; the loop below runs it from top to bottom. Sign-ins come
    // first because the rest borrow their clients. A row may have several drivers when different
    // calls or states lead to it, as AccountUpdate does. Put a new driver after those that fill
    // the keys it reads.
    const std::vector<Driver> drivers = {
        // Sign-in: the staff member who asks, the one who approves, the trader.
        {C::StaffLogin, [&] {
             staff = broker->NewClient();
             const auto r = Await(staff.Office->ManageLoginAsync(StaffBroker::Email("admin2"), Password(), false));
             return Of(r);
         }},
        {C::StaffVerifyTwoFactor, [&] {
             second = broker->NewClient();
             // This user has to stop at the second step. A login that completes at once gives no
             // pending token to verify, so it is reported as not done.
             const auto first = Await(second.Office->ManageLoginAsync(StaffBroker::Email("admin"), Password(), false));
             if (!first.Ok() || !first.Value().RequiresTwoFactor)
                 return Answered(false, QStringLiteral("no second step: ") + first.Error());
             // A time-based code is good only for a short window, so it is worked out between the
             // two calls.
             const QString code = StaffBroker::Totp(QString::fromLatin1(StaffBroker::AdminSecret), now());
             return Of(Await(second.Office->ManageVerifyTwoFactorAsync(first.Value().PendingToken, code, false, false)));
         }},
        {C::TradeLogin, [&] {
             trader = broker->NewClient();
             return Of(Await(trader.Api->LoginAsync(QStringLiteral("5001"), traderPassword, false)));
         }},
        {C::TradeVerifyTwoFactor, [&] {
             auto c = broker->NewClient();
             // 5003 is the account created with a code in SetUpTestSuite; 5001 signs in above with
             // the password alone.
             const auto first = Await(c.Api->LoginAsync(QStringLiteral("5003"), traderPassword, false));
             if (!first.Ok() || !first.Value().RequiresTwoFactor)
                 return Answered(false, QStringLiteral("no second step: ") + first.Error());
             return Of(Await(c.Api->VerifyTwoFactorAsync(first.Value().PendingToken, QLatin1String(TraderCode), false)));
         }},
        {C::TradeForgotPassword, [&] {
             // Asked from a client that has not signed in, the position of somebody who is locked
             // out.
             auto c = broker->NewClient();
             return Of(Await(c.Api->ForgotPasswordAsync(QStringLiteral("5001"), QStringLiteral("locked out"))));
         }},
        {C::StaffForgotPassword, [&] {
             auto c = broker->NewClient();
             return Of(Await(c.Office->ManageForgotPasswordAsync(StaffBroker::Email("support"), QStringLiteral("locked out"))));
         }},

        // The terminal's session documents.
        {C::WsTicket, [&] { return Of(Await(trader.Api->FetchWsTicketAsync({}))); }},
        {C::WatchlistAdd, [&] {
             // The id comes from the server's own list and is kept for WatchlistRemove. With no
             // symbols no add is sent, which the check for unreached rows at the end then reports.
             const auto symbols = Await(trader.Api->FetchAllSymbolsAsync());
             if (!symbols.Ok() || symbols.Value().isEmpty())
                 return Of(symbols);
             v["watched"] = symbols.Value().last().Id;
             return Of(Await(trader.Api->AddToWatchlistAsync(v["watched"])));
         }},
        {C::WatchlistRemove, [&] { return Of(Await(trader.Api->RemoveFromWatchlistAsync(v["watched"]))); }},
        {C::WatchlistCollapsed, [&] { return Of(Await(trader.Api->SaveWatchlistCollapsedAsync({QStringLiteral("Crypto")}))); }},
        {C::AlertCreate, [&] {
             return Of(Await(trader.Api->CreateAlertAsync(QStringLiteral("EURUSD"), QStringLiteral("ABOVE"), QStringLiteral("1.20000"))));
         }},
        {C::AlertDelete, [&] {
             // Relies on AlertCreate having run just before, so that the list holds an alert to
             // delete.
             const auto alerts = Await(trader.Api->FetchAlertsAsync(false));
             if (!alerts.Ok() || alerts.Value().isEmpty())
                 return Of(alerts);
             return Of(Await(trader.Api->DeleteAlertAsync(alerts.Value().last().Id)));
         }},
        {C::ChartSettingsPut, [&] { return Of(Await(trader.Api->PutChartSettingsAsync(io::ParseJson(R"({"grid":false})")))); }},
        {C::DrawingsPut, [&] {
             // This call answers with a type of its own that is no ApiResult, so the 2xx range is
             // tested by hand.
             const auto put = Await(trader.Api->DrawingsRemote()->PutAsync(QStringLiteral("EURUSD"), 1000, {}, {}));
             return Answered(put.Status >= 200 && put.Status <= 299, QStringLiteral("HTTP %1").arg(put.Status));
         }},

        // The terminal's trading.
        {C::OrderPlace, [&] {
             // The position stays open as "buy" for the drivers that modify it, close part of it
             // and change it in bulk.
             const auto r = TraderOrder(*trader.Api, "EURUSD", "BUY");
             v["buy"] = r.Value().Get(u"position").Get(u"id").String();
             return Of(r);
         }},
        {C::PositionModify, [&] {
             return Of(Await(trader.Api->ModifyPositionAsync(v["buy"], std::nullopt, SlTpChange::Set(0.5), SlTpChange::Keep, 5)));
         }},
        {C::OrderModify, [&] {
             // Places the order it is about to modify and leaves it under "pending". The price it
             // sets, 0.91000, is the one at which the next driver fills it.
             v["pending"] = TraderLimit(*trader.Api).Value().Get(u"order").Get(u"id").String();
             return Of(Await(trader.Api->ModifyPendingOrderAsync(v["pending"], QStringLiteral("0.91000"), std::nullopt, SlTpChange::Set(0.9),
                                                                 SlTpChange::Keep, 5)));
         }},
        {C::OrderFill, [&] {
             // The fill turns the order into a position, kept as "filled" for the bulk change.
             const auto r = Await(trader.Api->FillTriggeredOrderAsync(v["pending"], QStringLiteral("0.91000")));
             v["filled"] = r.Value().Get(u"position").Get(u"id").String();
             return Of(r);
         }},
        {C::OrderCancel, [&] {
             // Makes a limit order of its own, since the "pending" one has just been filled and
             // can't be cancelled any more.
             return Of(Await(trader.Api->CancelOrderAsync(TraderLimit(*trader.Api).Value().Get(u"order").Get(u"id").String())));
         }},
        {C::PositionClose, [&] {
             // Takes 0.05 out of the 0.10 opened, so the rest is still there for ModifyBulk.
             return Of(Await(trader.Api->ClosePositionAsync(v["buy"], QStringLiteral("0"), QStringLiteral("0.05"), std::nullopt)));
         }},
        {C::CloseBy, [&] {
             // A close-by sets two opposite positions in one symbol against each other, hence a
             // buy and a sell in USDJPY.
             const QString buy = TraderOpens(*trader.Api, "USDJPY", "BUY"), sell = TraderOpens(*trader.Api, "USDJPY", "SELL");
             return Of(Await(trader.Api->CloseByAsync(buy, sell)));
         }},
        {C::ModifyBulk, [&] {
             // Depends on both earlier positions still being open: the rest of "buy" and the one
             // filled from the limit order.
             return Of(Await(trader.Api->ModifyBulkAsync({v["buy"], v["filled"]}, BulkLevel::Points(QStringLiteral("500")), std::nullopt)));
         }},
        {C::CloseBulk, [&] {
             // Closes by symbol, so it uses GBPUSD, which no trader driver before it touches, and
             // leaves the EURUSD positions alone.
             TraderOpens(*trader.Api, "GBPUSD");
             return Of(Await(trader.Api->CloseBulkAsync(QStringLiteral("SYMBOL"), QStringLiteral("GBPUSD"))));
         }},
        {C::OrderPlaceGateway, [&] {
             // The route ends with this lambda, after the answer has been awaited and read, so the
             // trader's later orders go the ordinary way again.
             GatewayRoute route(*trader.Api, GatewayPort());
             const auto r = TraderOrder(*trader.Api, "EURUSD", "BUY");
             v["viaGateway"] = r.Value().Get(u"position").Get(u"id").String();
             return Of(r);
         }},
        {C::PositionCloseGateway, [&] {
             // Closes in full, without a volume, because partial closes are not among the calls
             // the gateway takes.
             GatewayRoute route(*trader.Api, GatewayPort());
             return Of(Await(trader.Api->ClosePositionAsync(v["viaGateway"], QStringLiteral("0"), std::nullopt, std::nullopt)));
         }},
        {C::CloseBulkGateway, [&] {
             // Opened before the route exists: the opening goes the ordinary way and only the bulk
             // close passes through the gateway.
             TraderOpens(*trader.Api, "AUDUSD");
             GatewayRoute route(*trader.Api, GatewayPort());
             return Of(Await(trader.Api->CloseBulkAsync(QStringLiteral("SYMBOL"), QStringLiteral("AUDUSD"))));
         }},

        // The dealing desk: market orders wait for the dealer, who fills, requotes, or lets them fill on switching off.
        {C::RiskSettings, [&] {
             // From here until the second RiskSettings driver the trader's market orders wait for
             // a dealer, which TraderQueues depends on. The 600 seconds leave ample time between a
             // requote and the trader's answer to it.
             return Of(Await(staff.Office->PatchRiskAsync({{"dealingMode", true}, {"offerExpirySeconds", 600}})));
         }},
        {C::DeskToggle, [&] { return Of(Await(staff.Office->SetDealerOnAsync(true))); }},
        {C::DealingDecision, [&] {
             // Each decision gets a newly queued order, since an accepted one no longer waits.
             const QString id = TraderQueues(*trader.Api);
             return Of(Await(staff.Office->DealingActionAsync(id, QStringLiteral("ACCEPT"), JsonBody::Value(), QString(),
                                                              QStringLiteral("MARKET"))));
         }},
        {C::RequoteAnswer, [&] {
             const QString id = TraderQueues(*trader.Api);
             QString price;
             // The new price is worked out from the queue's own entry for this order. Entries are
             // compared by id because other orders could be waiting too.
             const auto queue = Await(staff.Office->FetchDealingQueueAsync());
             for (const auto& o : queue.Value().Pending)
                 if (o.Id == id)
                     price = backoffice::RequoteSteps::Price(o, 1, 0);
             // A requote that failed is returned as it is, so the message speaks of the dealer's
             // step and not of an answer to an offer that was never made.
             const auto offered =
                 Await(staff.Office->DealingActionAsync(id, QStringLiteral("REQUOTE"), JsonBody::Value(price), QString(), QString()));
             if (!offered.Ok())
                 return Of(offered);
             return Of(Await(trader.Api->RequoteResponseAsync(id, true)));
         }},
        {C::DeskToggle, [&] {
             // Leaves one order waiting on purpose: switching the desk off fills what is queued,
             // and with an empty queue this request would have nothing to move.
             TraderQueues(*trader.Api);
             return Of(Await(staff.Office->SetDealerOnWithFlushAsync(false)));
         }},
        {C::RiskSettings, [&] { return Of(Await(staff.Office->PatchRiskAsync({{"dealingMode", false}}))); }},

        // The desk's trades on a client's account.
        {C::StaffPositionOpen, [&] {
             // The staff body names the symbol by its id, eurusd, where the trader's calls use
             // EURUSD. The position is kept for the drivers that book and modify it.
             JsonBody::Object body{{"accountId", a}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "0.10"}};
             const auto r = Await(staff.Office->OpenPositionForAccountAsync(body));
             v["staffBuy"] = r.Value().Get(u"position").Get(u"id").String();
             return Of(r);
         }},
        {C::StaffAccountOrder, [&] {
             // Rests far below the market, so it is still there for StaffOrderCancel right after.
             const auto r = Await(staff.Office->PlaceStaffPendingOrderAsync(a, Limit()));
             v["staffOrder"] = r.Value().Get(u"order").Get(u"id").String();
             return Of(r);
         }},
        {C::StaffOrderCancel, [&] { return Of(Await(staff.Office->CancelOrderAsync(v["staffOrder"], QStringLiteral("client asked")))); }},
        {C::StaffManualPosition, [&] {
             // Booked at a price the market showed.
             Dev("/dev/market", QStringLiteral(R"({"symbol":"EURUSD","hold":true,"bid":1.1,"ask":1.1001})"));
             // The booked price of 1.10010 equals the held ask of 1.1001, the side at which a buy
             // is filled.
             const auto r = Await(staff.Office->AddManualPositionAsync(
                 a, StaffOrders::ManualBody("eurusd", "BUY", "0.10", "1.10010", std::nullopt, "edited", "", "", "desk", false)));
             // Released before returning, whatever the booking's answer was, so that later drivers
             // don't trade on a frozen market.
             Dev("/dev/market", QStringLiteral(R"({"symbol":"EURUSD","hold":false})"));
             return Of(r);
         }},
        {C::StaffPositionBook, [&] { return Of(Await(staff.Office->BookPositionAsync(v["staffBuy"]))); }},
        {C::StaffPositionModify, [&] {
             return Of(Await(staff.Office->AdminModifyPositionAsync(v["staffBuy"], QStringLiteral("0.50000"), std::nullopt,
                                                                    QStringLiteral("desk"))));
         }},
        {C::StaffPositionClose, [&] { return Of(Await(staff.Office->AdminClosePositionAsync(Opened(*staff.Office, a), std::nullopt))); }},
        {C::StaffCloseBy, [&] {
             const QString buy = Opened(*staff.Office, a, "BUY", "gbpusd"), sell = Opened(*staff.Office, a, "SELL", "gbpusd");
             return Of(Await(staff.Office->AdminCloseByAsync(buy, sell)));
         }},
        {C::StaffCloseBulk, [&] { return Of(Await(staff.Office->CloseShownPositionsAsync({Opened(*staff.Office, a)}))); }},
        {C::StaffCloseBulk, [&] {
             // The second way to close in bulk: the driver above passes position ids, this one a
             // symbol, confined to account a by the last argument. The sell gives it something to
             // close.
             Opened(*staff.Office, a, "SELL", "usdjpy");
             return Of(Await(staff.Office->CloseBulkAsync(QStringLiteral("SYMBOL"), QStringLiteral("USDJPY"), a)));
         }},
        // Deletes, voids and reverses wait for a second staff member, who approves or rejects them.
        {C::PositionDelete, [&] {
             // The answer holds the request's id, not a finished delete; the next driver approves
             // it by that id.
             const auto r = Await(staff.Office->DeleteDealAsync(Closed(*staff.Office, a), QStringLiteral("duplicate booking")));
             v["deleteRequest"] = r.Value().RequestId;
             return Of(r);
         }},
        {C::ActionRequestApprove, [&] {
             // Sent by second, not by staff who asked. As the delete waits for this approval, what
             // it moves is expected in the log of this request.
             return Of(Await(second.Office->ReviewPositionActionAsync(v["deleteRequest"], true, QStringLiteral("checked"))));
         }},
        {C::PositionVoid, [&] {
             // Held like the delete, but meant to be rejected, so that the reject row is driven by
             // a real request.
             const auto r = Await(staff.Office->VoidDealAsync(Closed(*staff.Office, a)));
             v["voidRequest"] = r.Value().RequestId;
             return Of(r);
         }},
        {C::ActionRequestReject, [&] {
             return Of(Await(second.Office->ReviewPositionActionAsync(v["voidRequest"], false, QStringLiteral("not this one"))));
         }},
        {C::PositionReverse, [&] {
             // The request's id is not taken from this answer; the next driver finds it in the
             // list.
             return Of(Await(staff.Office->ReversePositionAsync(Opened(*staff.Office, a), QStringLiteral("CLOSE_AND_OPEN"),
                                                               QStringLiteral("desk error"), {})));
         }},
        {C::ActionRequestApprove, [&] {
             // Taking the first entry counts on the delete and void requests being decided by now,
             // which leaves the reverse as the one waiting. A driver that leaves another request
             // open must not be put in between.
             const auto held = Await(second.Office->FetchPositionActionRequestsAsync(false));
             if (!held.Ok() || held.Value().isEmpty())
                 return Of(held);
             return Of(Await(second.Office->ReviewPositionActionAsync(held.Value().first().Id, true, QStringLiteral("checked"))));
         }},

        // Client money.
        {C::FundsDecision, [&] {
             // Made creates the client's deposit request through a /dev path and returns its id,
             // so the approval has a real request whose money can arrive.
             const QString id = broker->Made(QStringLiteral("/dev/funds-request"),
                                             QStringLiteral(R"({"account":"%1","type":"DEPOSIT","amount":"100.00","note":"by client"})").arg(a));
             return Of(Await(staff.Office->FundsRequestActionAsync(id, QStringLiteral("APPROVE"), QStringLiteral("arrived"))));
         }},
        {C::StaffFunds, [&] {
             // This call returns a result and an error side by side, so done means that there is a
             // result.
             const auto [result, error] =
                 Await(staff.Office->RecordStaffFundsAsync(a, {"DEPOSIT", 5, "pm-bank", "", "cash desk", "ce-funds-1"}));
             return Answered(result.has_value(), error ? error->Message : QString());
         }},
        {C::TransferCreate, [&] {
             // Without the second approval the transfer is carried out in this one request, and
             // the money it moves is logged with it. The setting is put back before the result is
             // returned.
             Dev("/dev/transfers", QStringLiteral(R"({"dual":false})"));
             const auto r = Await(staff.Office->CreateTransferAsync(a, b, QStringLiteral("100.00"), QStringLiteral("move")));
             Dev("/dev/transfers", QStringLiteral(R"({"dual":true})"));
             return Of(r);
         }},
        {C::PaymentMethods, [&] {
             return Of(Await(staff.Office->SavePaymentMethodAsync({"ignored-id", "CARD", true, "", "", "1.5", "0.30", "", ""})));
         }},
        {C::BalanceAdjust, [&] {
             return Of(Await(staff.Office->AdjustBalanceAsync(a, QStringLiteral("12.5"), QStringLiteral("USD"), QStringLiteral("fee refund"))));
         }},
        {C::BalanceAdjustmentApprove, [&] {
             // An amount of this size is held for a second staff member, unlike the small
             // correction above. An answer that is not pending has no request to approve, so the
             // driver stops there.
             const auto held = Await(staff.Office->AdjustBalanceAsync(a, QStringLiteral("600"), QStringLiteral("USD"), QStringLiteral("gift")));
             if (!held.Ok() || !held.Value().Pending)
                 return Answered(false, QStringLiteral("not held: ") + held.Error());
             return Of(Await(second.Office->ReviewBalanceAdjustmentAsync(held.Value().RequestId, true, QStringLiteral("checked"))));
         }},
        {C::BalanceAdjustmentReject, [&] {
             // Needs a held request of its own, because the one before has already been approved.
             const auto held = Await(staff.Office->AdjustBalanceAsync(a, QStringLiteral("700"), QStringLiteral("USD"), QStringLiteral("gift")));
             if (!held.Ok() || !held.Value().Pending)
                 return Answered(false, QStringLiteral("not held: ") + held.Error());
             return Of(Await(second.Office->ReviewBalanceAdjustmentAsync(held.Value().RequestId, false, QStringLiteral("too much"))));
         }},
        {C::CreditChange, [&] {
             return Of(Await(staff.Office->AdjustCreditAsync(a, QStringLiteral("3.00"), QStringLiteral("USD"), QStringLiteral("bonus"))));
         }},

        // Accounts.
        {C::AccountCreate, [&] {
             // The password, sign-out and two-factor drivers below work on this new account, which
             // keeps them away from the accounts and sessions used for trading.
             const auto r = Await(staff.Office->CreateAccountAsync(QStringLiteral("New Client"), QStringLiteral("new.client@x.localhost"),
                                                                   QStringLiteral("client-pass-9"), QStringLiteral("DEMO"), {}, 100, std::nullopt,
                                                                   QStringLiteral("DE"), {}));
             v["new"] = r.Value().Id;
             return Of(r);
         }},
        {C::AccountUpdate, [&] {
             return Of(Await(staff.Office->PatchAccountAsync(v["new"], {{"fullName", "New Client é"}, {"leverage", 200}})));
         }},
        // Rights that forbid opening end the account's resting orders.
        {C::AccountUpdate, [&] {
             // Uses a separate account because CLOSE_ONLY on a would get in the way of later
             // drivers that open positions there. The open position and the resting order give the
             // change both kinds of holding to act on.
             const QString account = Account();
             Opened(*staff.Office, account);
             Resting(*staff.Office, account);
             return Of(Await(staff.Office->SetTradingRightsAsync(account, QStringLiteral("CLOSE_ONLY"))));
         }},
        {C::AccountSetPassword, [&] {
             return Of(Await(staff.Office->SetAccountPasswordAsync(v["new"], QStringLiteral("new-client-pass-1"), false)));
         }},
        {C::AccountPasswordRevealed, [&] { return Of(Await(staff.Office->PasswordRevealedAsync(v["new"]))); }},
        {C::AccountResetPassword, [&] { return Of(Await(staff.Office->ResetVurizePasswordAsync(v["new"]))); }},
        {C::AccountSignOut, [&] { return Of(Await(staff.Office->SignOutAccountAsync(v["new"]))); }},
        {C::AccountResetTwoFactor, [&] { return Of(Await(staff.Office->ResetAccountTwoFactorAsync(v["new"]))); }},
        {C::AccountEngineLive, [&] { return Of(Await(staff.Office->SetEngineLiveAsync(a, true, QStringLiteral("pilot")))); }},

        // Groups, with an account that trades in the group.
        {C::GroupCreate, [&] {
             // After the group is made, a member account is set up with an open position and a
             // resting order, so that moving it into the group and changing the group meet an
             // account that trades. Only the creation's answer is returned.
             const auto r = Await(staff.Office->CreateGroupAsync({{"name", "Desk A"}, {"leverage", 300}}));
             v["group"] = r.Value().Get(u"id").String();
             v["member"] = Account();
             Opened(*staff.Office, v["member"]);
             Resting(*staff.Office, v["member"]);
             return Of(r);
         }},
        {C::AccountUpdate, [&] { return Of(Await(staff.Office->PatchAccountAsync(v["member"], {{"groupId", v["group"]}}))); }},
        {C::GroupUpdate, [&] { return Of(Await(staff.Office->PatchGroupAsync(v["group"], {{"leverage", 200}, {"maxLotSize", "50.00"}}))); }},
        {C::GroupPricing, [&] {
             return Of(Await(staff.Office->UpdateGroupPricingAsync(v["group"], QStringLiteral("eurusd"), QStringLiteral("0.5"), std::nullopt,
                                                                   QStringLiteral("3.50"), std::nullopt, QStringLiteral("-1.25"), false)));
         }},
        {C::GroupSymbols, [&] {
             return Of(Await(staff.Office->UpdateGroupSymbolsAsync(v["group"], true, {QStringLiteral("eurusd"), QStringLiteral("gbpusd")})));
         }},
        {C::GroupHalt, [&] { return Of(Await(staff.Office->SetGroupHaltAsync(v["group"], true, QStringLiteral("feed gap")))); }},
        {C::GroupHalt, [&] { return Of(Await(staff.Office->SetGroupCloseOnlyAsync(v["group"], true, QStringLiteral("wind down")))); }},
        {C::GroupApplyLeverage, [&] {
             // The preview is read first. The 200 applied is the leverage that GroupUpdate gave
             // the group, down from the 300 it was created with.
             EXPECT_TRUE(Await(staff.Office->FetchLeverageApplyPreviewAsync(v["group"])).Ok());
             return Of(Await(staff.Office->ApplyGroupLeverageAsync(v["group"], 200, true)));
         }},
        {C::GroupDelete, [&] {
             // The group's only member is moved to grp-std first, so the group is empty when it is
             // deleted.
             EXPECT_TRUE(Await(staff.Office->PatchAccountAsync(v["member"], {{"groupId", "grp-std"}})).Ok());
             return Of(Await(staff.Office->DeleteGroupAsync(v["group"])));
         }},

        // Risk marks, settings, notifications.
        {C::RiskMark, [&] { return Of(Await(staff.Office->PutRiskMarkAsync(a, {{"flagged", true}, {"note", "scalps the open"}}))); }},
        {C::SettingsUpdate, [&] { return Of(Await(staff.Office->PatchSettingsAsync({{"name", "Dev Broker é"}}))); }},
        {C::NotificationUpdate, [&] { return Of(Await(staff.Office->MarkNotificationReadAsync(QStringLiteral("ntf-2")))); }},
        {C::NotificationsUpdate, [&] { return Of(Await(staff.Office->MarkAllNotificationsReadAsync())); }},

        // Onboarding: KYC, applications, registrations.
        {C::KycDecision, [&] {
             const QString kyc =
                 broker->Made(QStringLiteral("/dev/kyc-submission"), QStringLiteral(R"({"account":"5002","documentType":"passport"})"));
             return Of(Await(staff.Office->KycActionAsync(kyc, QStringLiteral("APPROVE"), QString())));
         }},
        {C::ClientKycDecision, [&] {
             // This registered client is used again below, for the live account application, the
             // verification mail and the support ticket, so it has to be made before them.
             v["client"] =
                 broker->Made(QStringLiteral("/dev/registration"), QStringLiteral(R"({"email":"ana@portal.localhost","fullName":"Ana Portal"})"));
             const QString kyc = broker->Made(QStringLiteral("/dev/kyc-submission"),
                                              QStringLiteral(R"({"clientId":"%1","documentType":"national_id"})").arg(v["client"]));
             return Of(Await(staff.Office->ClientKycActionAsync(kyc, QStringLiteral("APPROVE"), QString())));
         }},
        {C::LiveAccountDecision, [&] {
             const QString lar = broker->Made(QStringLiteral("/dev/application"), QStringLiteral(R"({"clientId":"%1"})").arg(v["client"]));
             return Of(Await(staff.Office->ApproveLiveAccountRequestAsync(lar, QString(), std::nullopt, QString())));
         }},
        {C::KycUpload, [&] {
             // A file is needed on disk because the upload takes a path and not the bytes.
             const QString front = _files.filePath(QStringLiteral("front.png"));
             QFile f(front);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             // The eight leading bytes are the standard PNG signature and the 300 that follow are
             // filler. The length is given outright so that exactly these eight are taken.
             f.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, 'a'));
             // Closed before the upload: QFile buffers its writes, and the call reads the file by
             // its path.
             f.close();
             return Of(Await(staff.Office->UploadAccountKycAsync(a, QStringLiteral("passport"), front, QString(), QString())));
         }},
        {C::ResendVerification, [&] {
             // Another result type of its own: Sent decides, and status, code and error only fill
             // the message.
             const auto r = Await(staff.Office->ResendClientVerificationAsync(v["client"]));
             return Answered(r.Sent, QStringLiteral("HTTP %1 %2 %3").arg(r.Status).arg(r.Code, r.Error));
         }},

        // Partners: a link earns commission, paid at once or held for a second staff member.
        {C::IbCreate, [&] {
             // The partner's account and the link get separate keys, because suspending, resuming
             // and releasing go by the account while commission and payment go by the link.
             v["ib"] = Account();
             const auto r = Await(staff.Office->CreateIbRelationshipAsync(v["ib"], Account(), QStringLiteral("PER_LOT"), 2));
             v["link"] = r.Value().Get(u"id").String();
             return Of(r);
         }},
        {C::IbUpdate, [&] {
             return Of(Await(staff.Office->SetIbCommissionAsync(v["link"], QStringLiteral("PERCENTAGE"), QStringLiteral("0.5"))));
         }},
        {C::IbUpdate, [&] {
             // The commission is booked first so that there are 25.00 to pay. With the second
             // approval off, the payment happens in this request, and a money move under IbUpdate
             // becomes visible.
             Dev("/dev/ib-commission", QStringLiteral(R"({"relationshipId":"%1","amount":"25.00"})").arg(v["link"]));
             Dev("/dev/ib-payouts", QStringLiteral(R"({"dual":false})"));
             const auto r = Await(staff.Office->PayIbCommissionAsync(v["link"]));
             Dev("/dev/ib-payouts", QStringLiteral(R"({"dual":true})"));
             return Of(r);
         }},
        {C::PartnerSuspend, [&] { return Of(Await(staff.Office->SuspendPartnerAsync(v["ib"], QStringLiteral("audit")))); }},
        {C::PartnerResume, [&] { return Of(Await(staff.Office->ResumePartnerAsync(v["ib"]))); }},
        {C::PartnerReleaseOwed, [&] {
             // The second approval is on again by now, so these 10.00 are held and the answer
             // names the request that second approves in the next driver.
             Dev("/dev/ib-commission", QStringLiteral(R"({"relationshipId":"%1","amount":"10.00"})").arg(v["link"]));
             const auto r = Await(staff.Office->ReleaseOwedAsync(v["ib"], QStringLiteral("q3")));
             v["payout"] = r.Value().Get(u"requestId").String();
             return Of(r);
         }},
        {C::CrmIbPayoutRequests, [&] { return Of(Await(second.Office->ReviewCrmIbPayoutAsync(v["payout"], QStringLiteral("APPROVE")))); }},

        // Staff administration.
        {C::AdminCreate, [&] {
             // The role, password, two-factor and sign-out drivers act on this new member, so the
             // sessions of staff and second survive them.
             const auto r = Await(staff.Office->CreateAdminAsync(QStringLiteral("new@ondel.localhost"), QStringLiteral("a-long-password-1"),
                                                                 QStringLiteral("SUPPORT")));
             v["admin"] = r.Value().Get(u"id").String();
             return Of(r);
         }},
        {C::AdminUpdate, [&] { return Of(Await(staff.Office->SetAdminRoleAsync(v["admin"], QStringLiteral("MANAGER")))); }},
        {C::AdminResetPassword, [&] { return Of(Await(staff.Office->ResetStaffPasswordAsync(v["admin"]))); }},
        {C::AdminResetTwoFactor, [&] { return Of(Await(staff.Office->ResetStaffTwoFactorAsync(v["admin"]))); }},
        {C::AdminSignOut, [&] { return Of(Await(staff.Office->SignOutStaffAsync(v["admin"]))); }},

        // Symbols.
        {C::SymbolsUpdate, [&] {
             // Saving sends a whole symbol record, so the current one is fetched and a single
             // field changed. The loop takes a copy because that field is written to.
             const auto symbols = Await(staff.Office->FetchBrokerSymbolsAsync());
             for (backoffice::BrokerSymbol s : symbols.Value())
                 if (s.SymbolId == u"audusd") {
                     s.SpreadMarkup = QStringLiteral("0.7");
                     return Of(Await(staff.Office->SaveBrokerSymbolAsync(s)));
                 }
             return Answered(false, QStringLiteral("no audusd: ") + symbols.Error());
         }},
        {C::SymbolCreate, [&] { return Of(Await(staff.Office->AddSymbolAsync(QStringLiteral("EURGBP"), QString()))); }},
        {C::SymbolsBulk, [&] {
             return Of(Await(staff.Office->PatchSymbolsBulkAsync({QStringLiteral("gbpusd"), QStringLiteral("audusd")}, {{"swapLong", "-2.5"}})));
         }},
        {C::SymbolsOrder, [&] {
             return Of(Await(staff.Office->SaveSymbolOrderAsync({{QStringLiteral("audusd"), 1}, {QStringLiteral("eurusd"), 2}})));
         }},
        {C::SymbolSessions, [&] {
             // This call takes the id bs-gbpusd, not the gbpusd that the bulk change above uses.
             return Of(Await(staff.Office->SaveSymbolSessionsAsync(QStringLiteral("bs-gbpusd"), {{"s1", 1, "00:00", "24:00"}})));
         }},
        {C::SymbolsImport, [&] {
             return Of(Await(staff.Office->ImportSymbolsAsync(QStringLiteral("symbolName,category,spreadMarkup\nNEWSYM,Custom,0.1\n"), false)));
         }},

        // Coverage: the coverage account's own positions are the hedge legs.
        {C::CoverageAccount, [&] { return Of(Await(staff.Office->SetCoverageAccountAsync(Account()))); }},
        {C::HedgeSymbols, [&] {
             // Hedging needs client exposure to cover, so 0.30 is opened on a first. The coverage
             // account set by the driver before must be in place.
             JsonBody::Object open{{"accountId", a}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "0.30"}};
             EXPECT_TRUE(Await(staff.Office->OpenPositionForAccountAsync(open)).Ok());
             const auto r = Await(staff.Office->HedgeSymbolsAsync(QStringList{QStringLiteral("EURUSD")}));
             // A successful answer with no leg created proves nothing about what a hedge moves, so
             // it counts as not done.
             return r.Ok() && r.Value().LegsCreated < 1 ? Answered(false, QStringLiteral("no leg opened")) : Of(r);
         }},
        {C::CoverageOrder, [&] {
             return Of(Await(staff.Office->PlaceCoverageOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("SELL"), QStringLiteral("0.10"),
                                                                   QString(), QString(), {}, QStringLiteral("MARKET"))));
         }},
        {C::CloseLegs, [&] {
             // Needs legs left open by the two drivers above; an answer that closed none is not
             // accepted as proof.
             const auto r = Await(staff.Office->CloseLegsAsync(std::nullopt));
             return r.Ok() && r.Value().Successful < 1 ? Answered(false, QStringLiteral("no leg closed")) : Of(r);
         }},
        {C::DeskToggle, [&] {
             // Turned on and off again, so the drivers that follow run without automatic hedging.
             EXPECT_TRUE(Await(staff.Office->SetAutoHedgeAsync(true)).Ok());
             return Of(Await(staff.Office->SetAutoHedgeAsync(false)));
         }},

        // Liquidity providers, their connections and symbols, routing and mirror rules.
        {C::ProviderCreate, [&] {
             // The connection and the routing rule below belong to this provider. It is deleted
             // only after both of them are gone.
             const auto r = Await(staff.Office->CreateLiquidityProviderAsync(QStringLiteral("Deep Two"), QStringLiteral("FIX"),
                                                                             QStringLiteral("Ann"), QStringLiteral("ann@deep.localhost"),
                                                                             QStringLiteral("+1 555"), QString()));
             v["lp"] = r.Value().Get(u"id").String();
             return Of(r);
         }},
        {C::ProviderUpdate, [&] {
             return Of(Await(staff.Office->PatchLiquidityProviderAsync(v["lp"], QStringLiteral("PAUSED"), std::nullopt)));
         }},
        {C::LpConnectionCreate, [&] {
             // Its id is kept for the symbol drivers, which work inside this connection; the
             // connection is deleted after its symbol.
             JsonBody::Object body{{"liquidityProviderId", v["lp"]}, {"role", "TRADE"},         {"enabled", true},
                                   {"host", "fix.deep.localhost"},  {"port", 9443},            {"senderCompId", "ONDEL"},
                                   {"targetCompId", "DEEP"},        {"password", "fix-secret-9"}};
             const auto r = Await(staff.Office->CreateLpConnectionAsync(body));
             v["conn"] = r.Value().Get(u"id").String();
             return Of(r);
         }},
        {C::LpConnectionUpdate, [&] { return Of(Await(staff.Office->PatchLpConnectionAsync(v["conn"], {{"heartbeatSecs", 15}}))); }},
        {C::LpSymbolAdd, [&] {
             const auto r = Await(staff.Office->AddLpConnectionSymbolAsync(v["conn"], QStringLiteral("eurusd"), QStringLiteral("EUR/USD"),
                                                                           QStringLiteral("100000"), QStringLiteral("1000"),
                                                                           QStringLiteral("1000")));
             v["lpSymbol"] = r.Value().Get(u"id").String();
             return Of(r);
         }},
        {C::LpSymbolUpdate, [&] {
             return Of(Await(staff.Office->PatchLpConnectionSymbolAsync(v["conn"], v["lpSymbol"], {{"minUnits", "2000"}})));
         }},
        {C::LpSymbolDelete, [&] { return Of(Await(staff.Office->DeleteLpConnectionSymbolAsync(v["conn"], v["lpSymbol"]))); }},
        {C::LpConnectionDelete, [&] { return Of(Await(staff.Office->DeleteLpConnectionAsync(v["conn"]))); }},
        {C::RoutingCreate, [&] {
             const auto r =
                 Await(staff.Office->CreateRoutingRuleAsync(v["lp"], QStringLiteral("eurusd"), 1, QString(), std::nullopt, std::nullopt, true));
             v["route"] = r.Value().Get(u"id").String();
             return Of(r);
         }},
        {C::RoutingUpdate, [&] { return Of(Await(staff.Office->PatchRoutingRuleAsync(v["route"], {{"priority", 2}}))); }},
        {C::RoutingDelete, [&] { return Of(Await(staff.Office->DeleteRoutingRuleAsync(v["route"]))); }},
        {C::MirrorCreate, [&] {
             // The rule is enabled from the start and points from a to b. The next two drivers
             // stop and delete it, so it doesn't stay active for the rest of the run.
             JsonBody::Object body{{"sourceType", "ACCOUNT"}, {"sourceId", a},          {"targetAccountId", b}, {"direction", "SAME"},
                                   {"multiplier", "1.0"},     {"fillPriceMode", "SOURCE"}, {"enabled", true}};
             const auto r = Await(staff.Office->CreateMirrorRuleAsync(body));
             v["mirror"] = r.Value().Get(u"id").String();
             return Of(r);
         }},
        {C::MirrorUpdate, [&] { return Of(Await(staff.Office->PatchMirrorRuleAsync(v["mirror"], {{"status", "KILLED"}}))); }},
        {C::MirrorDelete, [&] { return Of(Await(staff.Office->DeleteMirrorRuleAsync(v["mirror"]))); }},
        {C::ProviderDelete, [&] { return Of(Await(staff.Office->DeleteLiquidityProviderAsync(v["lp"]))); }},

        // The CRM and the plain lead list.
        {C::CrmLeadCreate, [&] {
             // The status, note, task and conversion drivers all act on this lead, so it has to
             // come first among them.
             const auto r = Await(staff.Office->CreateCrmLeadAsync(QStringLiteral("Lee Lead"), QStringLiteral("lee@x.localhost"), QString(),
                                                                   QStringLiteral("GB"), QStringLiteral("WEB"), QStringLiteral("stf-crm")));
             v["lead"] = r.Value().Get(u"id").String();
             return Of(r);
         }},
        {C::CrmLeadUpdate, [&] { return Of(Await(staff.Office->SetCrmLeadStatusAsync(v["lead"], QStringLiteral("CONTACTED")))); }},
        {C::CrmNote, [&] { return Of(Await(staff.Office->AddCrmNoteAsync(QStringLiteral("LEAD"), v["lead"], QStringLiteral("call again")))); }},
        {C::CrmTaskCreate, [&] {
             const auto r = Await(staff.Office->AddCrmTaskAsync(QStringLiteral("LEAD"), v["lead"], QStringLiteral("call back"),
                                                                QStringLiteral("2030-01-01T09:00:00.000Z"), QStringLiteral("stf-crm")));
             v["task"] = r.Value().Get(u"id").String();
             return Of(r);
         }},
        {C::CrmTaskUpdate, [&] { return Of(Await(staff.Office->SetCrmTaskDoneAsync(v["task"], true))); }},
        {C::CrmLeadAction, [&] {
             // The conversion answers with a new client's id, which is the client assigned by the
             // next driver.
             const auto r = Await(staff.Office->ConvertCrmLeadAsync(v["lead"]));
             v["converted"] = r.Value().ClientId;
             return Of(r);
         }},
        {C::CrmClientUpdate, [&] { return Of(Await(staff.Office->AssignCrmClientAsync(v["converted"], QStringLiteral("stf-crm")))); }},
        {C::CrmTicketReply, [&] {
             // The ticket is opened for the client registered in the onboarding part; the reply
             // goes first and the status change then works on the same ticket.
             v["ticket"] = broker->Made(QStringLiteral("/dev/ticket"),
                                        QStringLiteral(R"({"clientId":"%1","subject":"Withdrawal","body":"where is it?"})").arg(v["client"]));
             return Of(Await(staff.Office->ReplyCrmTicketAsync(v["ticket"], QStringLiteral("paid today"), true)));
         }},
        {C::CrmTicketUpdate, [&] { return Of(Await(staff.Office->SetCrmTicketStatusAsync(v["ticket"], QStringLiteral("OPEN")))); }},
        {C::CrmLeverageRequests, [&] {
             const QString asked = broker->Made(QStringLiteral("/dev/leverage-request"), QStringLiteral(R"({"account":"%1","to":200})").arg(a));
             return Of(Await(staff.Office->ReviewCrmLeverageAsync(asked, QStringLiteral("APPROVE"), QString())));
         }},
        {C::LeadCreate, [&] {
             const auto r = Await(staff.Office->CreateLeadAsync(QStringLiteral("Pat Plain"), QStringLiteral("pat@x.localhost"), QString(),
                                                                QStringLiteral("DE"), QStringLiteral("EXPO"), QStringLiteral("met")));
             v["plain"] = r.Value().Get(u"id").String();
             return Of(r);
         }},
        {C::LeadUpdate, [&] { return Of(Await(staff.Office->SetLeadStatusAsync(v["plain"], QStringLiteral("CONVERTED"), a))); }},

        // A staff member's own two-factor and password: users of their own, since these end or change sessions.
        {C::StaffTwoFactorSetup, [&] {
             enrol = broker->NewClient();
             EXPECT_TRUE(Await(enrol.Office->ManageLoginAsync(StaffBroker::Email("enrol"), Password(), false)).Ok());
             const auto r = Await(enrol.Office->StartTwoFactorSetupAsync(std::nullopt));
             // The confirm step makes its code from this secret, and only a confirmed setup leaves
             // something for the disable driver to end.
             v["secret"] = r.Value().Secret;
             return Of(r);
         }},
        {C::StaffTwoFactorConfirm, [&] { return Of(Await(enrol.Office->ConfirmTwoFactorAsync(StaffBroker::Totp(v["secret"], now())))); }},
        {C::StaffTwoFactorDisable, [&] { return Of(Await(enrol.Office->DisableTwoFactorAsync(Password()))); }},
        {C::StaffChangePassword, [&] {
             auto c = broker->NewClient();
             EXPECT_TRUE(Await(c.Office->ManageLoginAsync(StaffBroker::Email("changer"), Password(), false)).Ok());
             return Of(Await(c.Office->ChangeOwnPasswordAsync(Password(), QStringLiteral("a-new-staff-pass-9"))));
         }},
        {C::StaffSessionEnd, [&] {
             victim = broker->NewClient();
             // Signs the same user in twice, because a session must be revoked from another one.
             // Ending the session that is not current keeps victim signed in for the sign-out
             // driver after this.
             auto other = broker->NewClient();
             EXPECT_TRUE(Await(victim.Office->ManageLoginAsync(StaffBroker::Email("victim"), Password(), false)).Ok());
             EXPECT_TRUE(Await(other.Office->ManageLoginAsync(StaffBroker::Email("victim"), Password(), false)).Ok());
             QString session;
             const auto sessions = Await(victim.Office->FetchAdminSessionsAsync());
             for (const auto& s : sessions.Value())
                 if (!s.Current)
                     session = s.SessionId;
             return Of(Await(victim.Office->RevokeAdminSessionAsync(session)));
         }},
        // Sign-out never fails on the client: that the session is gone on the server says it was done.
        {C::StaffLogout, [&] {
             // The small coroutine gives a call without a result something for Await to return.
             // The office comes in as a parameter because a coroutine lambda's captures live in
             // the lambda object and not in the coroutine's frame.
             Await([](BackOfficeClient& office) -> QCoro::Task<bool> {
                 co_await office.RevokeManageSessionAsync();
                 co_return true;
             }(*victim.Office));
             const auto after = Await(victim.Office->FetchShellInfoAsync());
             return Answered(after.Status() == 401, QStringLiteral("still signed in: HTTP %1").arg(after.Status()));
         }},
        {C::TradeLogout, [&] {
             // Signs 5001 in again on a client of its own, so the sign-out is tried on that
             // session and not on the one the trading drivers used.
             auto c = broker->NewClient();
             EXPECT_TRUE(Await(c.Api->LoginAsync(QStringLiteral("5001"), traderPassword, false)).Ok());
             Await([](ApiClient& api) -> QCoro::Task<bool> {
                 co_await api.LogoutAsync();
                 co_return true;
             }(*c.Api));
             const auto after = Await(c.Api->FetchAccountAsync());
             return Answered(after.Status() == 401, QStringLiteral("still signed in: HTTP %1").arg(after.Status()));
         }},
        // Last: it ends every trader's session.
        {C::EmergencySignOutClients, [&] {
             // The sign-out has to be given the host that the client expects, so it is asked for
             // first; without one nothing is sent.
             const std::optional<QString> host = Await(staff.Office->ExpectedSignOutHostAsync());
             if (!host)
                 return Answered(false, QStringLiteral("no expected host"));
             return Of(Await(staff.Office->SignOutAllClientsAsync(*host, QStringLiteral("drill"))));
         }},
    };

    // Creating accounts a and b has been logged already; without this it would count towards the
    // first driver.
    broker->ClearRequests();
    QSet<C> reached;
    // Feeds the printed table only. The failures come from reached and wrong.
    QMap<C, QSet<QString>> movedBy;
    QMap<QString, QString> wrong;   // "<row> moves <what>" -> the request that showed it
    for (const Driver& d : drivers) {
        const char* name = api::RowOf(d.Row).Name;
        SCOPED_TRACE(name);
        const Answer answer = d.Run();
        // EXPECT and not ASSERT: a driver that failed doesn't stop the others, and what it did
        // send is still examined below.
        EXPECT_TRUE(answer.Done) << name << ": its call was not done: " << answer.Said.toStdString();
        for (const StaffBroker::Logged& e : broker->Requests()) {
            if (e.Method == u"GET")
                continue;
            // The row is looked up from the method and target that went over the wire, not from
            // the driver's own Row. That also covers the preparing requests a driver makes.
            const std::optional<C> row = api::ChangeOfRequest(e.Method, e.Target);
            const QString moved = e.Moved.join(u", ");
            if (!row) {
                // A request without a row is passed over as long as it moved nothing; once it
                // moves something, it has escaped the table and is a failure. The line already
                // names the request, so the value stays empty.
                if (!moved.isEmpty())
                    wrong.insert(e.Method + u' ' + e.Target + QStringLiteral(" moves ") + moved + QStringLiteral(" and has no row"), {});
                continue;
            }
            // Counts as reached even when the request moved nothing or was refused.
            reached.insert(*row);
            for (const QString& what : e.Moved)
                movedBy[*row].insert(what);
            // Checked in one direction only: a money row whose call moved nothing here is
            // accepted, since its effect may depend on the state. A request that moved a position
            // and an order under another row gives "<row> moves position, order and is not a money
            // row".
            if (!moved.isEmpty() && !api::RowOf(*row).Money) {
                const QString line =
                    QString::fromLatin1(api::RowOf(*row).Name) + QStringLiteral(" moves ") + moved + QStringLiteral(" and is not a money row");
                // insert would replace an earlier entry, so this check keeps the first request
                // that showed the mismatch and reports equal ones once.
                if (!wrong.contains(line))
                    wrong.insert(line, e.Method + u' ' + e.Target + QStringLiteral(" (driving ") + QLatin1String(name) + u')');
            }
        }
        // Emptied after each driver so that the next one is judged by its own requests alone.
        broker->ClearRequests();
    }

    // A row added to the table without a driver fails here. The row for the development server's
    // own controls is exempt.
    for (const api::ChangeRow& row : api::ChangeTable())
        if (row.Id != C::DevServerControl && !reached.contains(row.Id))
            ADD_FAILURE() << row.Name << " was reached by no driver";
    std::printf("%zu drivers reached %lld rows; the rows whose calls moved something:\n  %-26s %-26s %s\n", drivers.size(),
                qlonglong(reached.size()), "row", "moved", "money");
    for (auto it = movedBy.cbegin(); it != movedBy.cend(); ++it) {
        // A QSet has no fixed order; sorting makes the printed line the same from run to run.
        QStringList what = it.value().values();
        what.sort();
        std::printf("  %-26s %-26s %s\n", api::RowOf(it.key()).Name, qPrintable(what.join(u", ")), api::RowOf(it.key()).Money ? "yes" : "no");
    }
    std::fflush(stdout);
    // Reported after all drivers have run, so one run shows every mismatch and not just the first.
    for (auto it = wrong.cbegin(); it != wrong.cend(); ++it)
        ADD_FAILURE() << it.key().toStdString() << (it.value().isEmpty() ? "" : ": " + it.value().toStdString());
}

// What a request moved is logged with it whatever answer went out in its place: dropped or late after acting, or
// replaced by a server failure. Nothing is logged as moved for a request dropped before acting, or refused.
TEST_F(ChangeEffectsTest, TheRequestLogTellsWhatTheHandlerMovedWhateverTheAnswer) {
    auto trader = broker->Trader();
    const struct {
        const char* Name;
        const char* Fault;   // members of the fault after "path" and "method"; none: answered as it is
        // What the log must hold for the first send, joined by commas in the order the broker
        // lists it; empty when nothing may have moved.
        const char* Moved;
    } cases[] = {
        {"answered", nullptr, "position,order"},
        {"answer lost after acting", R"(,"drop":"after")", "position,order"},
        {"late answer", R"(,"delayMs":200)", "position,order"},
        {"500 after acting", R"(,"status":500,"act":"after")", "position,order"},
        {"page after acting", R"(,"body":"<html>Bad Gateway</html>","status":502,"act":"after")", "position,order"},
        {"dropped before acting", R"(,"drop":"before")", ""},
        {"500 before acting", R"(,"status":500)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The case's text is appended behind "method", which is why it begins with a comma. The
        // lost answer gives {"path":"/api/trade/orders","method":"POST","drop":"after"}.
        if (c.Fault)
            ASSERT_EQ(broker->Control(QStringLiteral("/dev/fault"),
                                      QStringLiteral(R"({"path":"/api/trade/orders","method":"POST"%1})").arg(QLatin1String(c.Fault))),
                      200);
        // Cleared after the fault is set and just before the order, so the log starts with the
        // order's own requests.
        broker->ClearRequests();
        (void)TraderOrder(*trader.Api, "EURUSD", "BUY");
        // One entry for each send of the order, in log order; look-ups and other requests are left
        // out.
        QStringList moved;
        for (const auto& e : broker->Requests())
            if (e.Method == u"POST" && e.Target == u"/api/trade/orders")
                moved.append(e.Moved.join(u','));
        // The first send is the one the fault met; a press whose outcome is unknown may look it up or send it again.
        ASSERT_FALSE(moved.isEmpty());
        // With the answer dropped after acting, the client learns nothing, yet the entry must read
        // "position,order". Dropped before acting, the entry is there but empty.
        EXPECT_EQ(moved[0], QLatin1String(c.Moved));
    }
    // A refusal moves nothing.
    broker->ClearRequests();
    EXPECT_FALSE(Await(trader.Api->CancelOrderAsync(QStringLiteral("no-such-order"))).Ok());
    const auto log = broker->Requests();
    // Exactly one entry: a clear refusal is neither sent again nor looked up. ASSERT also protects
    // the access to log[0] below.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].Moved.isEmpty());
}

}  // namespace
}  // namespace ondel::test
