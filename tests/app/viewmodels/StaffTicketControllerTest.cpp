/*
 * Drives the staff order ticket against a real development server process, from binding a client
 * to the server's answer. A test signs a staff user in, binds the ticket to a client and a symbol
 * list, fills in fields and calls SendAsync, which checks the input and hands over a question; the
 * order goes out when that question is accepted. Rights are checked twice: by the ticket from the
 * staff details given to Bind, and by the server from the session. The server is started once and
 * shared, so quotes, orders and its request log carry over from test to test. A test therefore
 * posts the quote it needs before it relies on a price.
 */
#include "support/DevServerProcess.h"

#include "app/viewmodels/StaffOrderClient.h"
#include "app/viewmodels/StaffTicketController.h"
#include "shared/api/ApiClient.h"
#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/backoffice/dealing/StaffOrders.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include "support/RawWrites.h"

using namespace ondel::app;
using namespace ondel::backoffice;
using ondel::api::ApiClient;
using ondel::api::JsonBody;
using ondel::test::DevServerProcess;

namespace {

// Must equal the password of the staff entries in the seed below, because SignedIn sends it for
// whichever user it is given.
const QString kPassword = QStringLiteral("staff-pass-1");

// Staff users of the dev server: who they are decides what the server lets them do.
const char* kSeed = R"({"accounts":[
  {"accountNumber":"5001","password":"p-5001","fullName":"Ana Lima","balance":10000},
  {"accountNumber":"5002","password":"p-5002","balance":10000}],
 "staff":[
  {"email":"admin@ondel.localhost","password":"staff-pass-1","role":"BROKER_ADMIN"},
  {"email":"manager@ondel.localhost","password":"staff-pass-1","role":"MANAGER","permissions":["client_trading"],"accounts":["5001"]},
  {"email":"viewer@ondel.localhost","password":"staff-pass-1","role":"MANAGER","permissions":["CLIENT_VIEW"]},
  {"email":"support@ondel.localhost","password":"staff-pass-1","role":"SUPPORT","permissions":["CLIENT_TRADING"]},
  {"email":"readonly@ondel.localhost","password":"staff-pass-1","role":"BROKER_ADMIN","readOnly":true}]})";

// The id and the account number are the same text, matching the accounts in the seed. Only 5001
// gets a name, as in the seed.
ManageAccount Client(const QString& number = "5001") {
    ManageAccount a;
    a.Id = number;
    a.AccountNumber = number;
    a.FullName = number == "5001" ? "Ana Lima" : "";
    a.Currency = "USD";
    a.Balance = 10000;
    a.Leverage = 100;
    return a;
}

// The lot terms and the contract size are text, so a test can replace them with empty or
// unreadable values and see what the ticket makes of them.
BrokerSymbol Symbol(const QString& id, const QString& name, int digits = 5, bool enabled = true) {
    BrokerSymbol s;
    s.SymbolId = id;
    s.SymbolName = name;
    s.Digits = digits;
    s.MinLot = "0.01";
    s.MaxLot = "100";
    s.LotStep = "0.01";
    s.Enabled = enabled;
    s.StopLevel = 0;
    s.ContractSize = "100000";
    return s;
}

QList<BrokerSymbol> Symbols() { return {Symbol("xauusd", "XAUUSD", 2), Symbol("eurusd", "EURUSD"), Symbol("gbpusd", "GBPUSD")}; }

// What the ticket itself believes about the staff user. It is separate from the signed-in session,
// so a test can give Bind other rights than the server knows.
ShellInfo Staff(const QString& role, const QStringList& permissions, bool readOnly) {
    ShellInfo shell;
    shell.Role = role;
    shell.Permissions = permissions;
    shell.ReadOnly = readOnly;
    return shell;
}

// The admin has no permissions listed: the role alone has to be enough for trading and for manual
// positions.
ShellInfo Admin() { return Staff("BROKER_ADMIN", {}, false); }
ShellInfo Manager() { return Staff("MANAGER", {"CLIENT_TRADING"}, false); }

// A confirmation the controller asked for. The action is what runs on acceptance; keeping it lets
// a test change the ticket between the question and the answer.
struct Question {
    QString title, message, accept;
    StaffTicketController::AcceptFn action;
};

class StaffTicketTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set before the server and the first client exist, and only if the environment names no
        // certificate file of its own.
        if (qEnvironmentVariableIsEmpty("SSL_CERT_FILE"))
            qputenv("SSL_CERT_FILE", ondel::test::DevCaFile().toUtf8());
        dir = new QTemporaryDir;
        QFile f(dir->filePath("seed.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kSeed);
        f.close();
        server = new DevServerProcess({"--seed", dir->filePath("seed.json"), "--always-open"});
        QString error;
        ASSERT_TRUE(server->Start(&error)) << error.toStdString();
    }
    static void TearDownTestSuite() {
        // The server goes first, because it was started with a seed file that lies in the
        // temporary directory.
        delete server;
        delete dir;
    }

    // A server client signed in as the staff member with this e-mail.
    std::unique_ptr<ApiClient> SignedIn(const QString& user) {
        auto client = std::make_unique<ApiClient>();
        client->SetHost(QStringLiteral("trade.ondel.localhost:%1").arg(server->Port()));
        const auto r = QCoro::waitFor(ondel::api::Raw(*client).PostJsonAsync(
            "/dev/staff-session", JsonBody::Value(JsonBody::Object{{"email", user + "@ondel.localhost"}, {"password", kPassword}})));
        // A failed sign-in is recorded with EXPECT, since an ASSERT can't be used in a function
        // that returns a value. The test goes on with a client that has no session.
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        return client;
    }
    // Sets the market price on the server. The ticket doesn't learn of it from here, so tests that
    // need a price on the ticket also call SetPrice on the controller.
    void Quote(ApiClient& client, double bid, double ask) {
        const auto r = QCoro::waitFor(ondel::api::Raw(client).PostJsonAsync(
            "/dev/market", JsonBody::Value(JsonBody::Object{{"symbol", "EURUSD"}, {"bid", bid}, {"ask", ask}})));
        ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
    }

    // A controller over the staff member's session; questions are kept for the test to accept.
    struct Desk {
        std::unique_ptr<ApiClient> client;
        std::unique_ptr<StaffOrderClient> api;
        QList<Question> asked;
        std::unique_ptr<StaffTicketController> ctl;
        // The question callback keeps the address of this object. A Desk must therefore stay where
        // it was built: moving it would leave the callback pointing at the old place. Returning it
        // straight from For is fine, because the object is then built directly in the caller's
        // variable.
        Desk(std::unique_ptr<ApiClient> c) : client(std::move(c)), api(std::make_unique<StaffOrderClient>(*client)) {
            ctl = std::make_unique<StaffTicketController>(
                *api, [this](const QString& t, const QString& m, const QString& a, StaffTicketController::AcceptFn f) { asked << Question{t, m, a, f}; },
                nullptr, [](int, std::stop_token) -> QCoro::Task<void> { co_return; }, nullptr);
        }
        OrderTicketViewModel& vm() { return ctl->Vm(); }
        // Runs the newest question's action to its end. There must be at least one question, which
        // is why tests assert the size of the list first. The outcome holds a text and whether the
        // order succeeded.
        StaffTicketController::Outcome Accept() { return QCoro::waitFor(asked.last().action()); }
    };
    Desk For(const QString& user) { return Desk(SignedIn(user)); }
    // A manual position of 1.00 EURUSD at a price the market traded, once its open time has been looked up.
    StaffTicketState& ManualAtTradedPrice(Desk& d) {
        Quote(*d.client, 1.10000, 1.10010);
        d.ctl->Bind(Admin(), Client(), Symbols(), nullptr);
        d.ctl->SetSymbol("EURUSD");
        d.ctl->SetType("MANUAL");
        StaffTicketState& st = *d.vm().Staff();
        d.vm().SetVolume("1.00");
        d.vm().SetPrice("1.10000");
        EXPECT_TRUE(QTest::qWaitFor([&] { return st.HasTimeNote(); }, 5000));
        return st;
    }

    static DevServerProcess* server;
    static QTemporaryDir* dir;
};

DevServerProcess* StaffTicketTest::server = nullptr;
QTemporaryDir* StaffTicketTest::dir = nullptr;

}  // namespace

TEST_F(StaffTicketTest, BindPicksTheSymbolAndReadsTheLotTermsWithFallbacks) {
    Desk d = For("admin");
    d.vm().SetSymbol("USDJPY");  // not in the list: gold, even written in lower case, comes first
    d.ctl->Bind(Admin(), Client(), {Symbol("eurusd", "EURUSD"), Symbol("xau", "xauusd", 2), Symbol("aud", "audusd", 5, false)}, nullptr);
    // The disabled symbol is left out, and the names keep the spelling they came with.
    EXPECT_EQ(d.ctl->SymbolNames(), (QStringList{"EURUSD", "xauusd"}));
    EXPECT_EQ(d.vm().Symbol(), "xauusd");
    EXPECT_EQ(d.vm().StaffHeader(), QString::fromUtf8("5001 \u00B7 Ana Lima"));
    EXPECT_EQ(d.vm().AmountScope(), "5001");

    // Minimum lot, maximum lot and lot step fall back to 0.01, 100 and 0.01 when the text is
    // empty, unreadable or zero. The contract size has no such fallback: an unreadable one becomes
    // 0.
    BrokerSymbol odd = Symbol("gbp", "GBPUSD");
    odd.MinLot = "";
    odd.MaxLot = "many";
    odd.LotStep = "0";
    odd.ContractSize = "abc";
    d.ctl->Bind(Admin(), Client("5002"), {Symbol("eurusd", "EURUSD"), odd}, nullptr);
    EXPECT_EQ(d.vm().Symbol(), "EURUSD");  // no gold: the first of the sorted list
    d.ctl->SetSymbol("GBPUSD");
    EXPECT_DOUBLE_EQ(d.vm().MinLot(), 0.01);
    EXPECT_DOUBLE_EQ(d.vm().MaxLot(), 100);
    EXPECT_DOUBLE_EQ(d.vm().LotStep(), 0.01);
    EXPECT_DOUBLE_EQ(d.vm().ContractSize(), 0);

    d.ctl->Bind(Admin(), Client(), Symbols(), nullptr);
    EXPECT_EQ(d.vm().Symbol(), "GBPUSD");  // a second client keeps the symbol it also trades
    d.ctl->SetPrice("gbpusd", 1.27, 1.2701);
    EXPECT_TRUE(d.vm().HasPrice());
    // A price is accepted for a symbol written in another case, as the line above shows, but
    // SymbolOf wants the exact name. It doesn't go by the symbol id either, which is "gbpusd"
    // here.
    EXPECT_FALSE(d.ctl->SymbolOf("gbpusd"));

    // With no enabled symbol left, the ticket has nothing to trade, and sending must end in a
    // message and not use the symbol kept from the client before.
    d.ctl->Bind(Admin(), Client(), {Symbol("aud", "AUDUSD", 5, false)}, nullptr);
    EXPECT_TRUE(d.ctl->SymbolNames().isEmpty());
    QCoro::waitFor(d.ctl->SendAsync("BUY"));
    EXPECT_EQ(d.vm().Error(), "Pick a symbol");
}

TEST_F(StaffTicketTest, TheClientRefusesWhatTheRoleDoesNotAllow) {
    Desk d = For("manager");
    QCoro::waitFor(d.ctl->SendAsync("BUY"));
    EXPECT_EQ(d.vm().Error(), "Open a client to use the ticket");

    d.ctl->Bind(Manager(), Client(), Symbols(), nullptr);
    EXPECT_FALSE(d.vm().ShowManualTab());
    // Without the right to add manual positions the change of type is ignored, so the ticket stays
    // on a type the user may send.
    d.ctl->SetType("MANUAL");
    EXPECT_EQ(d.vm().OrderType(), "MARKET");

    // Three ways to lack the right: a missing permission, an admin with read-only access, and no
    // staff details at all. The last one counts as no rights. The session belongs to a manager who
    // may trade, so these refusals come from what Bind was given.
    const std::optional<ShellInfo> refused[] = {Staff("MANAGER", {"CLIENT_VIEW"}, false), Staff("BROKER_ADMIN", {}, true),
                                                std::nullopt};
    for (const auto& shell : refused) {
        d.ctl->Bind(shell, Client(), Symbols(), nullptr);
        QCoro::waitFor(d.ctl->SendAsync("BUY"));
        EXPECT_EQ(d.vm().Error(), "Not allowed for this role");
        EXPECT_FALSE(d.vm().ShowManualTab());
    }
    EXPECT_TRUE(d.asked.isEmpty());
}

TEST_F(StaffTicketTest, AnAdminOpensAtMarketAfterTheQuestion) {
    Desk d = For("admin");
    Quote(*d.client, 1.10000, 1.10010);
    d.ctl->Bind(Admin(), Client(), Symbols(), nullptr);
    d.ctl->SetSymbol("EURUSD");
    // The server already has this quote from the call above; this gives the same prices to the
    // ticket, which doesn't fetch them in this test.
    d.ctl->SetPrice("EURUSD", 1.10000, 1.10010);
    d.vm().SetVolume("0.10");
    d.vm().Staff()->SetReason(" client called ");
    QSignalSpy sent(d.ctl.get(), &StaffTicketController::Sent);

    QCoro::waitFor(d.ctl->SendAsync("BUY"));
    ASSERT_EQ(d.asked.size(), 1) << d.vm().Error().toStdString();
    EXPECT_EQ(d.asked[0].title, "OPEN POSITION");
    EXPECT_EQ(d.asked[0].message, "Open BUY 0.10 EURUSD for 5001 at market?");
    EXPECT_EQ(d.asked[0].accept, "BUY");
    // The order was fixed when the question was asked. The status below must therefore name 0.10
    // and not the 0.50 now in the field, or the user would have confirmed something else than what
    // was sent.
    d.vm().SetVolume("0.50");  // edits while the question is open change nothing
    const auto outcome = d.Accept();
    EXPECT_TRUE(outcome.second) << outcome.first.toStdString();
    EXPECT_EQ(d.vm().Status(), "Opened BUY 0.10 EURUSD for 5001");
    EXPECT_TRUE(d.vm().StatusOk());
    // The reason belongs to one order and is emptied once that order went through, so it can't end
    // up on the next one by accident.
    EXPECT_EQ(d.vm().Staff()->Reason(), "");
    EXPECT_EQ(sent.count(), 1);
}

TEST_F(StaffTicketTest, AManagerPlacesAPendingOrderForAClientInScopeOnly) {
    Desk d = For("manager");
    Quote(*d.client, 1.10000, 1.10010);
    d.ctl->Bind(Manager(), Client(), Symbols(), nullptr);
    d.ctl->SetSymbol("EURUSD");
    d.ctl->SetPrice("EURUSD", 1.10000, 1.10010);
    d.ctl->SetType("LIMIT");
    // A buy limit has to lie below the market of 1.10000 / 1.10010. The question writes the price
    // with the five digits of the symbol, 1.09000.
    d.vm().SetPrice("1.09");
    d.vm().SetVolume("0.20");
    QCoro::waitFor(d.ctl->SendAsync("BUY"));
    ASSERT_EQ(d.asked.size(), 1) << d.vm().Error().toStdString();
    EXPECT_EQ(d.asked[0].message, "Place BUY LIMIT 0.20 EURUSD @ 1.09000 for 5001?");
    EXPECT_EQ(d.asked[0].accept, "PLACE ORDER");
    EXPECT_TRUE(d.Accept().second) << d.vm().Error().toStdString();
    EXPECT_EQ(d.vm().Status(), "Placed BUY LIMIT 0.20 EURUSD @ 1.09000 for 5001");

    // The same order for a client outside the manager's accounts passes the client's checks and is
    // refused by the server; the reason stays for another try.
    QSignalSpy sent(d.ctl.get(), &StaffTicketController::Sent);
    d.ctl->Bind(Manager(), Client("5002"), Symbols(), nullptr);
    d.ctl->SetPrice("EURUSD", 1.10000, 1.10010);
    d.ctl->SetType("LIMIT");
    d.vm().SetPrice("1.09");
    d.vm().Staff()->SetReason("hedge");
    QCoro::waitFor(d.ctl->SendAsync("BUY"));
    ASSERT_EQ(d.asked.size(), 2);
    const auto outcome = d.Accept();
    EXPECT_FALSE(outcome.second);
    EXPECT_EQ(d.vm().Error(), ServerRefusal::OutOfScopeText);
    EXPECT_EQ(outcome.first, d.vm().Error());
    EXPECT_EQ(d.vm().Status(), "");
    EXPECT_EQ(d.vm().Staff()->Reason(), "hedge");
    EXPECT_EQ(sent.count(), 0);
}

TEST_F(StaffTicketTest, AnAdminAddsAManualPositionAtTheLookedUpTimeAfterAPreview) {
    Desk d = For("admin");
    StaffTicketState& st = ManualAtTradedPrice(d);
    ASSERT_TRUE(st.HasTimeNote());
    EXPECT_TRUE(st.OpenTimeNote().startsWith("to the minute"));
    EXPECT_EQ(st.OpenTime().Source(), "price-lookup");
    st.SetReason("booked by phone");

    QCoro::waitFor(d.ctl->SendAsync("BUY"));
    ASSERT_EQ(d.asked.size(), 1) << d.vm().Error().toStdString();
    EXPECT_EQ(d.asked[0].title, "MANUAL POSITION");
    EXPECT_EQ(d.asked[0].accept, "ADD POSITION");
    // Compared by its start, because the floating profit that follows depends on the server's
    // price at that moment and is checked for presence only.
    EXPECT_TRUE(d.asked[0].message.startsWith("Add manual BUY 1.00 EURUSD @ 1.10000 at " + st.OpenTimeValue() + " UTC for 5001?"));
    EXPECT_TRUE(d.asked[0].message.contains(" Floating P/L now: ")) << d.asked[0].message.toStdString();
    EXPECT_TRUE(d.Accept().second) << d.vm().Error().toStdString();
    EXPECT_EQ(d.vm().Status(), "Manual BUY 1.00 EURUSD @ 1.10000 added for 5001");
}

TEST_F(StaffTicketTest, ALookUpAnsweredWithAServerErrorLeavesTheOpenTimeAsItStands) {
    Desk d = For("admin");
    StaffTicketState& st = ManualAtTradedPrice(d);
    ASSERT_TRUE(st.HasTimeNote());
    const QString time = st.OpenTimeValue();
    const QString note = st.OpenTimeNote();

    // The next look-up meets a server error: that says nothing about the price, so nothing moves.
    const auto fault = QCoro::waitFor(ondel::api::Raw(*d.client).PostJsonAsync(
        "/dev/fault", JsonBody::Value(JsonBody::Object{{"path", "/api/manage/accounts/"}, {"method", "GET"}, {"status", 500}})));
    ASSERT_TRUE(fault.Ok());
    // Counts the look-ups in the server's request log. The log already holds the one made while
    // the position was set up, so what counts is the increase and not the number itself.
    const auto lookUps = [&] {
        int n = 0;
        const auto log = QCoro::waitFor(d.client->GetJsonAsync("/dev/requests"));
        for (const auto& e : log.Value().Get(u"entries").Items())
            n += e.Get(u"target").String().contains(u"/price-time") ? 1 : 0;
        return n;
    };
    const int before = lookUps();
    d.vm().SetPrice("1.10005");
    // Nothing visible changes when a look-up fails, so the log is the proof that the request was
    // made. Without this wait the checks below could pass before the server was even asked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookUps() > before; }, 5000));
    QTest::qWait(100);  // the refused answer's way back to the field
    EXPECT_EQ(st.OpenTimeValue(), time);
    EXPECT_EQ(st.OpenTimeNote(), note);
    EXPECT_FALSE(st.OpenTime().NotFound());
    EXPECT_EQ(st.OpenTime().Source(), "price-lookup");
}

TEST_F(StaffTicketTest, TheServerAuthorisesEveryCallFromTheStaffSession) {
    auto admin = SignedIn("admin");
    Quote(*admin, 1.10000, 1.10010);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Builds the body of a manual position with a chosen price and open time; all else is valid,
    // so a refusal can be put down to one of the two.
    const auto manual = [&](const QString& price, std::optional<QDateTime> at) {
        return StaffOrders::ManualBody("eurusd", "BUY", "0.10", price, at, "edited", "", "", "desk", false);
    };
    const auto market = StaffTicket::MarketBody("5001", "eurusd", "BUY", "0.01", "", "", "", "", "");
    struct Case {
        const char* name;
        const char* user;
        bool manualCall;
        QString account;
        JsonBody::Object body;
        int status;
        QString message;
    };
    const QString trading = "You need the \"Client trading\" permission to do this.";
    // These calls go straight to the order client and bypass the ticket's own checks, so each
    // refusal is the server's. Missing role, permission and write access share one message, while
    // an account out of scope has its own. The manual cases vary one value each: 600 seconds
    // ahead, two years back, a price far from the 1.10 market, and zero.
    const Case cases[] = {
        {"allowed", "admin", false, "5001", market, 200, ""},
        {"wrong role", "support", false, "5001", market, 403, trading},
        {"no trading right", "viewer", false, "5001", market, 403, trading},
        {"read-only", "readonly", false, "5001", market, 403, trading},
        {"account out of scope", "manager", false, "5002",
         StaffTicket::MarketBody("5002", "eurusd", "BUY", "0.01", "", "", "", "", ""), 403, ServerRefusal::OutOfScopeText},
        {"manual by a manager", "manager", true, "5001", manual("1.10000", now), 403,
         "You need the \"Manual positions\" permission to do this."},
        {"open time in the future", "admin", true, "5001", manual("1.10000", now.addSecs(600)), 400, "Opened at cannot be in the future"},
        {"open time long ago", "admin", true, "5001", manual("1.10000", now.addYears(-2)), 400, "Opened at more than a year ago"},
        {"price never traded", "admin", true, "5001", manual("1.50000", now), 400,
         "Open price the market did not trade at this price at the open time"},
        {"price not above zero", "admin", true, "5001", manual("0", now), 400, "Open price a price above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = SignedIn(c.user);
        StaffOrderClient api(*client);
        const auto r = QCoro::waitFor(c.manualCall ? api.ManualAsync(c.account, c.body) : api.OpenMarketAsync(c.body));
        EXPECT_EQ(r.Status(), c.status) << r.ErrorBody().toStdString();
        // An empty message marks the accepted case, for which there is no refusal to read.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(ServerRefusal::From(r).Message, c.message);
        }
    }

    // No staff session at all: nothing is authorised.
    ApiClient anonymous;
    anonymous.SetHost(QStringLiteral("trade.ondel.localhost:%1").arg(server->Port()));
    // Without a session the answer is 401, not the 403 given to a known user who lacks the right.
    EXPECT_EQ(QCoro::waitFor(StaffOrderClient(anonymous).OpenMarketAsync(market)).Status(), 401);
}

TEST_F(StaffTicketTest, ThePriceTimeLookupFindsTheMinuteOfAPriceTheMarketTraded) {
    auto admin = SignedIn("admin");
    Quote(*admin, 1.10000, 1.10010);
    StaffOrderClient api(*admin);
    const auto found = QCoro::waitFor(api.PriceTimeAsync("5001", "eurusd", "BUY", "1.10000", {}));
    // Two things are checked: that an answer came at all, and that it names a time. The second
    // call below gets an answer that says the price was not found, which is not the same as no
    // answer.
    ASSERT_TRUE(found && found->Found());
    EXPECT_EQ(found->Precision, "minute");
    EXPECT_EQ(found->Series, "bid");
    EXPECT_LE(*found->At, QDateTime::currentDateTimeUtc());
    const auto missing = QCoro::waitFor(api.PriceTimeAsync("5001", "eurusd", "BUY", "9.99999", {}));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->Found());
    // A manager may not look up times for manual positions: a refused look-up is no answer, not "not found", so the
    // open time is left as it stands instead of reading "price not found in history".
    auto manager = SignedIn("manager");
    EXPECT_FALSE(QCoro::waitFor(StaffOrderClient(*manager).PriceTimeAsync("5001", "eurusd", "BUY", "1.10000", {})).has_value());
}
