/*
 * Drives the staff client against a test broker and checks what money, position and account
 * operations return, what they put on the wire and what the broker holds afterwards. A typical
 * test signs staff in, calls BackOfficeClient, and then reads the broker's request log or fetches
 * balances and lists again. Requests that the client would refuse or shape itself go through the
 * raw API instead. The broker is shared state: injected faults, row limits and the request log
 * outlast a single call. So the log is cleared just before the traffic to be counted, and faults
 * are set just before the call they are meant for.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/client/StaffAmount.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>
#include "support/RawWrites.h"

namespace ondel::test {
namespace {

using api::ApiClient;
using api::ApiResult;
using api::JsonBody;
using backoffice::BackOfficeClient;
using io::JsonElement;

// The helpers record failures with EXPECT and ADD_FAILURE because they return values, and a gtest
// ASSERT can only be used in a function that returns void. After a failure the calling test
// therefore runs on.
class AccountOpsSafetyTest : public StaffSuite {
protected:
    // Opens the smallest position the tests use, 0.01 of eurusd, and returns its id. Callers use
    // it to get something to close, delete, reverse or list.
    static QString Open(BackOfficeClient& office, const char* account, const char* side = "BUY") {
        JsonBody::Object body{{"accountId", account}, {"symbolId", "eurusd"}, {"side", side}, {"volume", "0.01"}};
        const auto r = Await(office.OpenPositionForAccountAsync(body));
        EXPECT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
        return r.Value().Get(u"position").Get(u"id").String();
    }
    // Fetches the accounts list anew on each call, so comparing two results shows what the broker
    // booked in between and not a value kept by the client. A missing account fails the test and
    // gives 0.
    static double Balance(BackOfficeClient& office, const QString& account) {
        const auto r = Await(office.FetchManageAccountsAsync());
        for (const auto& a : r.Value())
            if (a.AccountNumber == account)
                return a.Balance;
        ADD_FAILURE() << "no account " << account.toStdString();
        return 0;
    }
    // Arms a fault on a route and returns the status of the control call itself, which is 200 once
    // it is armed. A status of 0 with a delay holds the answer back without turning it into an
    // error.
    static int Fault(const QString& path, int status, int delayMs = 0) {
        return broker->Control(QStringLiteral("/dev/fault"),
                               QStringLiteral(R"({"path":"%1","status":%2,"delayMs":%3})").arg(path).arg(status).arg(delayMs));
    }
};

// German is set to catch any formatting or parsing that follows the default locale: "12.5" must
// not leave as "12,5", and "12,5" must not be taken for a number.
TEST_F(AccountOpsSafetyTest, TypedAmountsLeaveAsTypedInAnyLocaleAndOnesTheCurrencyCannotHoldNeverLeave) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));   // writes 12,5
    const QString tooFine = QStringLiteral("An amount in USD has at most 2 decimals.");
    const QString notANumber = backoffice::StaffAmount::NotANumber;
    // Balance and credit amounts are written differently. A balance is padded to two decimals, so
    // "3" leaves as "3.00"; a credit drops trailing zeros, so "3.00" leaves as "3". Trailing zeros
    // do not count as decimals either way, which is why " 12.340 " and even thirty zeros after the
    // point are accepted in dollars. Zero is refused with the same text as something that is no
    // number.
    const struct {
        bool Credit;
        const char* Typed;
        const char* Sent;    // nullptr: refused before sending
        QString Error;
    } cases[] = {
        {false, "12.5", "12.50", {}},
        {false, "-1234.5", "-1234.50", {}},
        {false, "3", "3.00", {}},
        {false, " 12.340 ", "12.34", {}},
        {true, "12.34", "12.34", {}},
        {true, "12.5", "12.5", {}},
        {true, "3.00", "3", {}},
        // Rounding them would book a cent the staff member never typed.
        {true, "12.345", nullptr, tooFine},
        {true, "0.125", nullptr, tooFine},
        {false, "10.015", nullptr, tooFine},
        {false, "-0.004", nullptr, tooFine},
        // Past the digits the amount is read with, a last decimal would be rounded away too.
        {false, "1.00000000000000000000000000001", nullptr, tooFine},
        {true, "1.00000000000000000000000000001", nullptr, tooFine},
        {false, "1.000000000000000000000000000000", "1.00", {}},
        {false, "12,5", nullptr, notANumber},
        {false, "NaN", nullptr, notANumber},
        {true, "Infinity", nullptr, notANumber},
        {false, "0.00", nullptr, notANumber},
        {true, "", nullptr, notANumber},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.Typed) + (k.Credit ? " credit" : " balance"));
        // Without this, the single request expected below would be counted together with those of
        // the earlier cases.
        broker->ClearRequests();
        const QString typed = QString::fromLatin1(k.Typed);
        const auto r = Await(k.Credit ? c.Office->AdjustCreditAsync(QStringLiteral("5002"), typed, QStringLiteral("USD"), QStringLiteral("n"))
                                      : c.Office->AdjustBalanceAsync(QStringLiteral("5002"), typed, QStringLiteral("USD"), QStringLiteral("n")));
        const auto log = broker->Requests();
        // The 400 comes from the client, not from the broker: the log stays empty and the delivery
        // state says NotSent, so the caller knows that a corrected retry cannot book twice.
        if (!k.Sent) {
            EXPECT_FALSE(r.Ok());
            EXPECT_EQ(r.Status(), 400);
            EXPECT_EQ(r.Error(), k.Error);
            EXPECT_EQ(r.DeliveryState(), api::Delivery::NotSent);
            EXPECT_TRUE(log.isEmpty());
            continue;
        }
        ASSERT_EQ(log.size(), 1);
        // The whole body is compared. The amount travels as a text and not as a JSON number, which
        // keeps its digits exactly as written.
        EXPECT_EQ(log[0].Body, QStringLiteral(R"({"amount":"%1","note":"n"})").arg(QLatin1String(k.Sent)));
    }
    // The default locale belongs to the process, so the tests that follow would otherwise run in
    // German.
    QLocale::setDefault(before);
}

// The account's currency decides how many decimals a balance, credit or opening amount may have: a yen amount has
// none, a dinar one three. What fits leaves as typed and is booked as typed; what does not never leaves.
TEST_F(AccountOpsSafetyTest, AccountMoneyIsHeldToTheAccountsCurrencyAndBookedAsTyped) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    // New accounts with a balance of 0, so the amount after a first booking equals the amount
    // booked and can be compared as text.
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7601","owner":"cli-kwd","balance":0,"currency":"KWD"})"), 200);
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7602","owner":"cli-jpy","balance":0,"currency":"JPY"})"), 200);
    // Reads the currency from the broker's list, as a caller would, and hands it on to the adjust
    // calls. Both returns must have the same type, since the lambda's return type is deduced;
    // hence the explicit QString().
    const auto currencyOf = [&](const QString& number) {
        const auto accounts = Await(c.Office->FetchManageAccountsAsync());
        for (const auto& a : accounts.Value())
            if (a.AccountNumber == number)
                return a.Currency;
        ADD_FAILURE() << "no account " << number.toStdString();
        return QString();
    };
    // Padding to two decimals is separate from the currency check: 300 yen leaves as "300.00" and
    // comes back as "300". A dinar balance with three decimals keeps them, so "10.015" is not cut
    // to "10.02".
    const struct {
        bool Credit;
        const char* Account;
        const char* Typed;
        const char* Sent;    // nullptr: refused before sending
        const char* Answer;  // the error, or the amount after as the server writes it
    } cases[] = {
        {true, "7601", "1.125", "1.125", "1.125"},
        {false, "7601", "10.015", "10.015", "10.015"},
        {false, "7601", "0.0005", nullptr, "An amount in KWD has at most 3 decimals."},
        {false, "7602", "300", "300.00", "300"},
        {true, "7602", "1.5", nullptr, "An amount in JPY has no decimals."},
        {false, "7602", "-0.5", nullptr, "An amount in JPY has no decimals."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.Account) + " " + k.Typed);
        // currencyOf sends a request of its own, so it has to run before the log is cleared.
        const QString account = QString::fromLatin1(k.Account), currency = currencyOf(account), typed = QString::fromLatin1(k.Typed);
        broker->ClearRequests();
        const auto r = Await(k.Credit ? c.Office->AdjustCreditAsync(account, typed, currency, QStringLiteral("n"))
                                      : c.Office->AdjustBalanceAsync(account, typed, currency, QStringLiteral("n")));
        const auto log = broker->Requests();
        if (!k.Sent) {
            EXPECT_EQ(r.Error(), QString::fromLatin1(k.Answer));
            EXPECT_EQ(r.DeliveryState(), api::Delivery::NotSent);
            EXPECT_TRUE(log.isEmpty());
            continue;
        }
        ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0].Body, QStringLiteral(R"({"amount":"%1","note":"n"})").arg(QLatin1String(k.Sent)));
        EXPECT_EQ(r.Value().After, QString::fromLatin1(k.Answer));
    }
    // The 1.125 put on this account was a credit and is kept apart from the balance, so only the
    // 10.015 shows up here.
    EXPECT_DOUBLE_EQ(Balance(*c.Office, QStringLiteral("7601")), 10.015);

    // An opening balance, in the group's currency, follows the same rule and waits as typed for its approval.
    broker->ClearRequests();
    EXPECT_EQ(Await(c.Office->CreateAccountAsync("A", "a@x.localhost", "pw-pw-pw-pw", "DEMO", {}, {}, backoffice::TypedAmount{"250.005", "USD"}, {}, {})).Error(),
              QStringLiteral("An amount in USD has at most 2 decimals."));
    EXPECT_EQ(Await(c.Office->CreateAccountAsync("A", "a@x.localhost", "pw-pw-pw-pw", "DEMO", {}, {}, backoffice::TypedAmount{"250.5", "JPY"}, {}, {})).Error(),
              QStringLiteral("An amount in JPY has no decimals."));
    // Both refusals come before the accounts list is read, so not even that GET is in the log.
    EXPECT_TRUE(broker->Requests().isEmpty());
    const auto made = Await(c.Office->CreateAccountAsync("A", "a@x.localhost", "pw-pw-pw-pw", "DEMO", {}, {}, backoffice::TypedAmount{"250.05", "USD"}, {}, {}));
    ASSERT_TRUE(made.Ok()) << made.Error().toStdString();
    // The accounts list is read before the send; the opening is the one write.
    const auto log = broker->Requests();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].Method, QStringLiteral("GET"));
    EXPECT_EQ(log[1].Method, QStringLiteral("POST"));
    EXPECT_TRUE(log[1].Body.contains(QStringLiteral(R"("initialBalance":"250.05")")));
    // The new account does not have its money yet: the opening balance must be found among the
    // waiting requests, under the id that the creation returned.
    bool seen = false;
    const auto waiting = Await(c.Office->FetchBalanceAdjustmentRequestsAsync(true));
    for (const auto& request : waiting.Value())
        if (request.Id == made.Value().InitialBalancePendingRequestId) {
            seen = true;
            // The amount arrives as a double, and 250.05 has no exact binary form, so both sides
            // are compared as decimals.
            EXPECT_EQ(core::ExactDecimal::FromDouble(request.Amount), core::ExactDecimal::Parse(u"250.05"));
        }
    EXPECT_TRUE(seen);
}

// An opening answered with a server failure or lost is told from the accounts list read before the send and after it:
// the one new account of this e-mail, name and mode is the opening, with its opening balance held; none is not opened;
// a list that cannot be read, or one that cannot tell the opening from the client's earlier account, leaves it unknown.
TEST_F(AccountOpsSafetyTest, AnOpeningWhoseAnswerIsLostIsToldFromTheAccountsList) {
    enum class Told { Opened, NotOpened, Unknown };
    // ListFaults counts failing reads in order: 1 spoils the list read before the send, 2 spoils
    // the one after it as well. With "after" the broker carries out the opening and then spoils
    // its answer; with "before", or with a bare status, it opens nothing.
    const struct {
        const char* Name;
        bool Earlier;       // the client already has a demo account of this e-mail and name
        int ListFaults;     // reads of the accounts list that fail, the one before the send first
        const char* Fault;  // on the opening
        Told Expected;
    } cases[] = {
        {"500 after opening", false, 0, R"("status":500,"act":"after")", Told::Opened},
        {"500 with its code after opening", false, 0, R"("status":500,"body":{"error":"INTERNAL_ERROR"},"act":"after")", Told::Opened},
        {"proxy page after opening", false, 0, R"("status":503,"body":"<html>503</html>","act":"after")", Told::Opened},
        {"answer lost after opening", false, 0, R"("drop":"after")", Told::Opened},
        {"500 before opening", false, 0, R"("status":500)", Told::NotOpened},
        {"lost before opening", false, 0, R"("drop":"before")", Told::NotOpened},
        {"500 after opening, the client's earlier account listed", true, 0, R"("status":500,"act":"after")", Told::Opened},
        {"500 before opening, the client's earlier account listed", true, 0, R"("status":500)", Told::NotOpened},
        {"500 after opening, the list before unread", true, 1, R"("status":500,"act":"after")", Told::Unknown},
        {"500 after opening, the list unread", false, 2, R"("status":500,"act":"after")", Told::Unknown},
    };
    auto c = broker->Staff(QStringLiteral("admin2"));
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        // A new e-mail for each case, so accounts left by earlier cases can never match this
        // opening.
        const QString email = QStringLiteral("opening-%1@x.localhost").arg(++n);
        // The earlier account and the opening under test come from the same call, so e-mail, name
        // and mode are identical. Only a comparison of the lists before and after can tell them
        // apart.
        const auto open = [&] {
            return Await(c.Office->CreateAccountAsync("Opening Client", email, "pw-pw-pw-pw", "DEMO", {}, {}, backoffice::TypedAmount{"250.00", "USD"},
                                                     {}, {}));
        };
        const auto accountsOf = [&] {
            QStringList numbers;
            const auto accounts = Await(c.Office->FetchManageAccountsAsync());
            EXPECT_TRUE(accounts.Ok());
            for (const auto& a : accounts.Value())
                if (a.Email == email)
                    numbers << a.AccountNumber;
            return numbers;
        };
        if (k.Earlier)
            ASSERT_TRUE(open().Ok());
        // Has to come before the list faults are armed, because this read would use one of them
        // up. With two faults, the client's own two reads take both, and the read after the
        // opening succeeds again.
        const QStringList before = accountsOf();
        if (k.ListFaults > 0)
            ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"/api/manage/accounts","method":"GET","status":503,"count":%1})")
                                                        .arg(k.ListFaults)),
                      200);
        // Same path as the list fault but for POST, so the two can be armed together without using
        // each other up.
        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"/api/manage/accounts","method":"POST",%1})").arg(QLatin1String(k.Fault))),
                  200);
        const auto r = open();
        const QStringList after = accountsOf();
        switch (k.Expected) {
        case Told::Opened: {
            ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
            // Exactly one more account: the client found the opening in the list and did not send
            // it a second time.
            ASSERT_EQ(after.size(), before.size() + 1);
            EXPECT_FALSE(before.contains(r.Value().AccountNumber));
            EXPECT_TRUE(after.contains(r.Value().AccountNumber));
            bool held = false;
            const auto waiting = Await(c.Office->FetchBalanceAdjustmentRequestsAsync(false));
            // The held request must name both the returned request id and the returned account.
            // With an earlier account listed, this shows that the client did not pair the balance
            // with the wrong one.
            for (const auto& q : waiting.Value())
                held = held || (q.Id == r.Value().InitialBalancePendingRequestId && q.AccountNumber == r.Value().AccountNumber &&
                                q.Kind == u"INITIAL_BALANCE");
            EXPECT_TRUE(held);
            break;
        }
        // The client is certain here, so the outcome is not unknown and the staff member can try
        // again without making a second account.
        case Told::NotOpened:
            EXPECT_FALSE(r.Ok());
            EXPECT_FALSE(r.OutcomeUnknown());
            EXPECT_EQ(r.Error(), BackOfficeClient::AccountNotOpened);
            EXPECT_EQ(after, before);
            break;
        // The account does exist in these cases, as the list shows, but the client has no way to
        // be sure. Reporting it as not opened would invite a duplicate.
        case Told::Unknown:
            EXPECT_TRUE(r.OutcomeUnknown());
            EXPECT_EQ(r.Error(), BackOfficeClient::AccountOpenUnknown);
            EXPECT_EQ(after.size(), before.size() + 1);
            break;
        }
        // The broker is reset after each case, while the staff client stays in use for the next
        // one.
        broker->Control("/dev/reset", "{}");
    }
}

// A reason made of spaces is refused, whereas leaving the reason out altogether is allowed and
// sends no body. The empty error body shows that no server answer lies behind the 400.
TEST_F(AccountOpsSafetyTest, LocalRefusalsSendNothing) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    broker->ClearRequests();
    const auto blank = Await(c.Office->CancelOrderAsync(QStringLiteral("ord-1"), QStringLiteral("   ")));
    EXPECT_EQ(blank.Status(), 400);
    EXPECT_EQ(blank.Error(), BackOfficeClient::CancelReasonRequired);
    EXPECT_TRUE(blank.ErrorBody().isEmpty());
    // An empty "positionIds" could read as every position on a server: never sent.
    const auto none = Await(c.Office->CloseShownPositionsAsync({}));
    EXPECT_EQ(none.Status(), 400);
    EXPECT_EQ(none.DeliveryState(), api::Delivery::NotSent);
    // One check covers both refusals, since the log was cleared before the first. It must come
    // before the position below is opened, which does send.
    EXPECT_TRUE(broker->Requests().isEmpty());

    // The server refuses an empty list on its own as well, and touches nothing.
    const QString id = Open(*c.Office, "5002");
    // Goes through the raw API because the client method would stop the empty list before it
    // reached the broker.
    const auto raw = Await(ondel::api::Raw(*c.Api).PostJsonAsync(QStringLiteral("/api/manage/positions/close-bulk"), io::ParseJson(R"({"positionIds":[]})")));
    EXPECT_EQ(raw.Status(), 400);
    const auto still = Await(c.Office->FetchAccountPositionsAsync(QStringLiteral("5002")));
    EXPECT_TRUE(std::any_of(still.Value().cbegin(), still.Value().cend(), [&](const auto& p) { return p.Id == id; }));
    // The same client call with a real id goes through, so the refusal above was about the empty
    // list and not about rights.
    EXPECT_TRUE(Await(c.Office->CloseShownPositionsAsync({id})).Ok());

    // The request builder is checked without sending anything. The slash in the id becomes %2F, so
    // "o/1" stays one path segment instead of adding a level, and the reason is trimmed.
    EXPECT_EQ(BackOfficeClient::CancelOrderRequest(QStringLiteral("o/1"), std::nullopt).Body, std::nullopt);
    const auto request = BackOfficeClient::CancelOrderRequest(QStringLiteral("o/1"), QStringLiteral("  late fill "));
    EXPECT_EQ(request.Path, QStringLiteral("/api/manage/orders/o%2F1/cancel"));
    ASSERT_TRUE(request.Body);
    EXPECT_EQ(JsonBody::Serialize(JsonBody::Value(*request.Body)), QStringLiteral(R"({"reason":"late fill"})"));
}

TEST_F(AccountOpsSafetyTest, MoneyTradeDealAndEmergencyRoutesRefuseByRolePermissionScopeAndReadOnly) {
    auto admin = broker->Staff(QStringLiteral("admin2"));
    // The routes need positions in different states: closing, patching and reversing are aimed at
    // open ones, deleting and voiding at a closed one. They exist before the loop, so a refusal
    // cannot be blamed on a missing position.
    const QString open5001 = Open(*admin.Office, "5001");
    const QString open5002 = Open(*admin.Office, "5002");
    const QString closed5002 = Open(*admin.Office, "5002");
    ASSERT_TRUE(Await(admin.Office->AdminClosePositionAsync(closed5002, std::nullopt)).Ok());
    // Read after the setup, since closing a position can move the balance. This is the figure that
    // the end of the test compares with.
    const double balance5002 = Balance(*admin.Office, QStringLiteral("5002"));

    // The order matters: the index of a kind is also the column of E in the table, so a new kind
    // needs its column in the same place.
    const char* kinds[] = {"teller", "manager", "support", "readonly", "none"};
    struct Expect {
        int Status;
        const char* Code;
    };
    constexpr Expect Forbidden{403, "FORBIDDEN"}, ReadOnly{403, "READ_ONLY"}, Scope{403, "ACCOUNT_OUT_OF_SCOPE"}, Unauth{401, "UNAUTHORIZED"};
    // The codes also show which check comes first. The manager is out of scope for 5002 on the
    // close routes, yet gets FORBIDDEN and not a scope error on the money routes, so permission is
    // checked before scope. A request to close everything with an empty accountId is refused as
    // out of scope too, rather than narrowed to the accounts within reach. The read-only user can
    // still read the requests list.
    const struct {
        const char* Method;
        QString Path;
        const char* Body;
        Expect E[5];
    } table[] = {
        {"POST", "/api/manage/accounts/5002/adjust-balance", R"({"amount":"5.00","note":"x"})", {Scope, Forbidden, Forbidden, ReadOnly, Unauth}},
        {"POST", "/api/manage/accounts/5002/credit", R"({"amount":"5","note":"x"})", {Scope, Forbidden, Forbidden, ReadOnly, Unauth}},
        {"POST", "/api/manage/positions/close-bulk", R"({"scope":"ALL","symbol":"","accountId":"5002"})", {Scope, Scope, Forbidden, ReadOnly, Unauth}},
        {"POST", "/api/manage/positions/close-bulk", R"({"scope":"ALL","symbol":"","accountId":""})", {Scope, Scope, Forbidden, ReadOnly, Unauth}},
        {"POST", "/api/manage/positions/" + open5002 + "/close", "{}", {Scope, Scope, Forbidden, ReadOnly, Unauth}},
        {"PATCH", "/api/manage/positions/" + open5002, R"({"reason":"x","slPrice":null})", {Scope, Scope, Forbidden, ReadOnly, Unauth}},
        {"POST", "/api/manage/positions/" + closed5002 + "/delete", R"({"reason":"x"})", {Forbidden, Forbidden, Forbidden, ReadOnly, Unauth}},
        {"POST", "/api/manage/positions/" + closed5002 + "/void", "{}", {Forbidden, Forbidden, Forbidden, ReadOnly, Unauth}},
        {"POST", "/api/manage/positions/" + open5001 + "/reverse", R"({"mode":"X"})", {Forbidden, Forbidden, Forbidden, ReadOnly, Unauth}},
        {"POST", "/api/manage/emergency/sign-out-clients", R"({"confirm":"trade.ondel.localhost","reason":null})",
         {Forbidden, Forbidden, Forbidden, ReadOnly, Unauth}},
        {"PATCH", "/api/manage/accounts/5002", R"({"tradingRights":"READ_ONLY"})", {Scope, Scope, Forbidden, ReadOnly, Unauth}},
        {"GET", "/api/manage/balance-adjustment-requests", nullptr, {{200, ""}, Forbidden, Forbidden, {200, ""}, Unauth}},
    };
    for (size_t k = 0; k < std::size(kinds); ++k) {
        // "none" is a client that has not signed in, which is why its column is 401 throughout.
        auto c = kinds[k] == std::string_view("none") ? broker->NewClient() : broker->Staff(QString::fromLatin1(kinds[k]));
        for (const auto& row : table) {
            SCOPED_TRACE(std::string(kinds[k]) + " " + row.Method + " " + row.Path.toStdString());
            const QString method = QString::fromLatin1(row.Method);
            // Writes go out raw so that the broker's own checks are tested and not the client's.
            // The GET row has a null body, and just the other branch parses the body, so the null
            // is never read.
            const ApiResult<JsonElement> r = method == u"GET"
                ? Await(c.Api->GetJsonAsync(row.Path))
                : Await(ondel::api::Raw(*c.Api).SendJsonAsync(method, row.Path, std::optional<JsonBody::Value>(io::ParseJson(row.Body))));
            EXPECT_EQ(r.Status(), row.E[k].Status) << r.ErrorBody().toStdString();
            // An empty code marks a row that is expected to succeed, where there is no error to
            // compare.
            if (*row.E[k].Code) {
                EXPECT_EQ(r.Error(), QString::fromLatin1(row.E[k].Code));
            }
        }
    }
    // Nothing refused moved money or closed a position; the teller's own account is in reach.
    EXPECT_EQ(Balance(*admin.Office, QStringLiteral("5002")), balance5002);
    const auto positions = Await(admin.Office->FetchAccountPositionsAsync(QStringLiteral("5002")));
    EXPECT_TRUE(std::any_of(positions.Value().cbegin(), positions.Value().cend(), [&](const auto& p) { return p.Id == open5002; }));
    // The same teller may credit and close on 5001, so the refusals above came from the scope of
    // 5002 and not from a missing right.
    auto teller = broker->Staff(QStringLiteral("teller"));
    EXPECT_TRUE(Await(teller.Office->AdjustCreditAsync(QStringLiteral("5001"), QStringLiteral("1"), QStringLiteral("USD"), QStringLiteral("x"))).Ok());
    EXPECT_TRUE(Await(teller.Office->CloseShownPositionsAsync({open5001})).Ok());
}

// Three people are needed: one who asks, one who approves, and a third who tries to approve again.
// If the requester made that last attempt, it could be refused as the requester's own and would
// prove nothing about approving twice.
TEST_F(AccountOpsSafetyTest, PendingChangesMoveNothingUntilASecondStaffMemberApprovesThemOnce) {
    auto teller = broker->Staff(QStringLiteral("teller"));
    auto admin = broker->Staff(QStringLiteral("admin2"));
    auto other = broker->Staff(QStringLiteral("admin"));
    const double before = Balance(*admin.Office, QStringLiteral("5001"));

    // Ok here means that the request was accepted, not that money was booked. Pending tells the
    // two apart, so callers must look at it before they report a new balance.
    const auto big = Await(teller.Office->AdjustBalanceAsync(QStringLiteral("5001"), QStringLiteral("600"), QStringLiteral("USD"), QStringLiteral("goodwill")));
    ASSERT_TRUE(big.Ok());
    EXPECT_TRUE(big.Value().Pending);
    EXPECT_EQ(Balance(*admin.Office, QStringLiteral("5001")), before);
    const auto requests = Await(admin.Api->GetJsonAsync(QStringLiteral("/api/manage/balance-adjustment-requests")));
    QString moneyId;
    for (const JsonElement& r : requests.Value().Items())
        if (r.Get(u"note").String() == u"goodwill")
            moneyId = r.Get(u"id").String();
    // Stops here, since an empty id would build an approval path that points at no request.
    ASSERT_FALSE(moneyId.isEmpty());
    const QString approveMoney = QStringLiteral("/api/manage/balance-adjustment-requests/") + moneyId + QStringLiteral("/approve");
    const JsonBody::Object note{{"reviewNote", "ok"}};
    // Sent raw to show that the broker itself enforces the rule. The balance is read again
    // afterwards, because a refusal that still booked would otherwise go unnoticed.
    const auto own = Await(ondel::api::Raw(*teller.Api).PostJsonAsync(approveMoney, note));
    EXPECT_EQ(own.Status(), 403);
    EXPECT_EQ(own.Error(), QStringLiteral("OWN_REQUEST"));
    EXPECT_EQ(Balance(*admin.Office, QStringLiteral("5001")), before);
    EXPECT_TRUE(Await(ondel::api::Raw(*admin.Api).PostJsonAsync(approveMoney, note)).Ok());
    EXPECT_EQ(Balance(*admin.Office, QStringLiteral("5001")), before + 600);
    // 409 and an unchanged balance: the 600 is booked once, however many people approve.
    EXPECT_EQ(Await(ondel::api::Raw(*other.Api).PostJsonAsync(approveMoney, note)).Status(), 409);
    EXPECT_EQ(Balance(*admin.Office, QStringLiteral("5001")), before + 600);

    // A deal delete waits the same way: refused to its requester, applied once by another admin.
    const QString deal = Open(*admin.Office, "5001");
    ASSERT_TRUE(Await(admin.Office->AdminClosePositionAsync(deal, std::nullopt)).Ok());
    const auto del = Await(admin.Office->DeleteDealAsync(deal, QStringLiteral("booked twice")));
    ASSERT_TRUE(del.Ok());
    EXPECT_TRUE(del.Value().Pending);
    // Fetches the list again on each call. This variant leaves deleted deals out, so a deal that
    // disappears from it has been deleted.
    const auto listed = [&] {
        const auto deals = Await(admin.Office->FetchDealsAsync({}, {}, QStringLiteral("5001"), {}));
        return std::any_of(deals.Value().cbegin(), deals.Value().cend(), [&](const auto& d) { return d.Id == deal; });
    };
    EXPECT_TRUE(listed());
    // The roles have moved: this time admin2 asked for the delete, so admin2 is refused and the
    // other admin has to approve.
    const auto mine = Await(admin.Office->ReviewPositionActionAsync(del.Value().RequestId, true, QStringLiteral("ok")));
    EXPECT_EQ(mine.Status(), 403);
    EXPECT_TRUE(listed());
    EXPECT_TRUE(Await(other.Office->ReviewPositionActionAsync(del.Value().RequestId, true, QStringLiteral("ok"))).Ok());
    EXPECT_FALSE(listed());
    EXPECT_EQ(Await(other.Office->ReviewPositionActionAsync(del.Value().RequestId, true, QStringLiteral("again"))).Status(), 409);
    // The final true includes deleted deals. The deal is marked and keeps the reason given by the
    // requester, so the record is still there after the delete.
    const auto withDeleted = Await(admin.Office->FetchDealsPageAsync({}, {}, QStringLiteral("5001"), true));
    const auto it = std::find_if(withDeleted.Value().cbegin(), withDeleted.Value().cend(), [&](const auto& d) { return d.Id == deal; });
    ASSERT_NE(it, withDeleted.Value().cend());
    EXPECT_TRUE(it->Deleted);
    EXPECT_EQ(it->DeleteReason, QStringLiteral("booked twice"));
}

TEST_F(AccountOpsSafetyTest, TheProbeSignsNobodyOutAndOnlyTheExactConfirmationEndsEveryTraderSession) {
    auto trader = broker->Trader();
    auto admin = broker->Staff(QStringLiteral("admin2"));
    // Asking for the expected text must have no side effect, so the trader's session is tried
    // right after it. The text is also used for the real sign-out further down, which is why its
    // absence ends the test here.
    const auto expected = Await(admin.Office->ExpectedSignOutHostAsync());
    ASSERT_EQ(expected, std::optional<QString>(QStringLiteral("trade.ondel.localhost")));
    EXPECT_TRUE(Await(trader.Api->FetchAccountAsync()).Ok());
    // A support user's probe is refused for its role: no text to learn.
    EXPECT_EQ(Await(broker->Staff(QStringLiteral("support")).Office->ExpectedSignOutHostAsync()), std::nullopt);
    // Differs from the expected text in upper case and in a trailing space. The confirmation is
    // neither trimmed nor compared without regard to case, and the trader stays signed in.
    EXPECT_EQ(Await(admin.Office->SignOutAllClientsAsync(QStringLiteral("TRADE.ondel.localhost "), std::nullopt)).Status(), 400);
    EXPECT_TRUE(Await(trader.Api->FetchAccountAsync()).Ok());

    const auto done = Await(admin.Office->SignOutAllClientsAsync(*expected, QStringLiteral("breach drill")));
    ASSERT_TRUE(done.Ok()) << done.ErrorBody().toStdString();
    // At least one, not exactly one, because trader sessions from elsewhere on the same broker may
    // end as well. A missing number counts as 0 and fails the check.
    EXPECT_GE(done.Value().Get(u"sessionsEnded").Int64().value_or(0), 1);
    EXPECT_EQ(Await(trader.Api->FetchAccountAsync()).Status(), 401);
    const auto incidents = Await(admin.Office->FetchIncidentsAsync());
    ASSERT_TRUE(incidents.Ok());
    // The sign-out just made is expected at the head of the incident list.
    EXPECT_EQ(incidents.Value().first().Kind, QStringLiteral("SIGN_OUT_CLIENTS"));
    EXPECT_TRUE(Await(broker->Trader().Api->FetchAccountAsync()).Ok());   // a new sign-in works
}

TEST_F(AccountOpsSafetyTest, TheSliceSendsAllThreeAtOnceReportsTheFirstFailureAndFeedsTheRateBookOnlyOnSuccess) {
    auto admin = broker->Staff(QStringLiteral("admin2"));
    // Positions on two accounts, so the check that the slice holds only those of 5001 has
    // something to filter out.
    Open(*admin.Office, "5001");
    Open(*admin.Office, "5002");
    auto c = broker->Staff(QStringLiteral("admin2"));

    // The positions answer is held back: the other two are on the wire before it comes.
    ASSERT_EQ(Fault(QStringLiteral("/api/manage/positions"), 0, 1500), 200);
    broker->ClearRequests();
    auto task = c.Office->FetchAccountSliceAsync(QStringLiteral("5001"));
    // The wait of 1200 ms is shorter than the 1500 ms for which the positions answer is held.
    // Three requests within that time mean that the other two did not wait for it, and the
    // unfinished task shows that the slice does wait for all three.
    EXPECT_TRUE(QTest::qWaitFor([&] { return broker->Requests().size() == 3; }, 1200));
    EXPECT_FALSE(task.isReady());
    // A QCoro task cannot be copied, so it is moved into the call that waits for it.
    const auto slice = Await(std::move(task));
    ASSERT_TRUE(slice.Ok()) << slice.Error().toStdString();
    EXPECT_EQ(slice.Status(), 200);
    const auto& s = slice.Value();
    EXPECT_EQ(s.AccountId, QStringLiteral("5001"));
    ASSERT_TRUE(s.Account && s.Margin);
    EXPECT_EQ(s.Account->AccountNumber, QStringLiteral("5001"));
    EXPECT_EQ(s.Margin->AccountId, QStringLiteral("5001"));
    EXPECT_FALSE(s.Positions.isEmpty());
    EXPECT_TRUE(std::all_of(s.Positions.cbegin(), s.Positions.cend(), [](const auto& p) { return p.AccountId == u"5001"; }));
    EXPECT_TRUE(c.Office->ManageFx().HasServerFx());
    QStringList targets;
    for (const auto& e : broker->Requests())
        targets << e.Target;
    // Requests sent in parallel can arrive in any order, so the targets are sorted before they are
    // compared.
    targets.sort();
    EXPECT_EQ(targets, (QStringList{"/api/manage/accounts?accountId=5001", "/api/manage/margin?accountId=5001",
                                    "/api/manage/positions?accountId=5001&slim=1"}));

    // Margin and accounts both fail: the margin's failure is the one reported, and the book stays empty.
    auto fresh = broker->Staff(QStringLiteral("admin2"));
    Fault(QStringLiteral("/api/manage/margin"), 500);
    Fault(QStringLiteral("/api/manage/accounts"), 503);
    const auto failed = Await(fresh.Office->FetchAccountSliceAsync(QStringLiteral("5001")));
    EXPECT_FALSE(failed.Ok());
    EXPECT_EQ(failed.Status(), 500);
    EXPECT_FALSE(fresh.Office->ManageFx().HasServerFx());

    // The caller's token ends all three.
    std::stop_source stop;
    // The delay of three seconds keeps the slice in flight, so the stop reaches a running call and
    // not a finished one.
    Fault(QStringLiteral("/api/manage/positions"), 0, 3000);
    auto cancelled = fresh.Office->FetchAccountSliceAsync(QStringLiteral("5001"), stop.get_token());
    stop.request_stop();
    // Turns the cancellation exception into a plain true; any other exception passes through and
    // is not mistaken for a cancellation. The task is a parameter and not a capture, because
    // parameters are kept in the coroutine's frame while captures live in the lambda object.
    const auto endsCancelled = [](QCoro::Task<ApiResult<backoffice::AccountSlice>> call) -> QCoro::Task<bool> {
        try {
            co_await std::move(call);
        } catch (const api::RequestCancelled&) {
            co_return true;
        }
        co_return false;
    };
    EXPECT_TRUE(Await(endsCancelled(std::move(cancelled))));
    EXPECT_FALSE(fresh.Office->ManageFx().HasServerFx());
}

TEST_F(AccountOpsSafetyTest, DealListsShowTheServersCutAndExecutionsKeepItOnAFailure) {
    auto admin = broker->Staff(QStringLiteral("admin2"));
    // Four closed deals against a limit of three, so at least one has to be cut. Deals from other
    // tests may be on this account too, which is why the total is checked as 4 or more.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Await(admin.Office->AdminClosePositionAsync(Open(*admin.Office, "5002"), std::nullopt)).Ok());
    ASSERT_EQ(broker->Control(QStringLiteral("/dev/row-limit"), QStringLiteral(R"({"limit":3})")), 200);
    const auto page = Await(admin.Office->FetchDealsPageAsync({}, {}, QStringLiteral("5002"), false));
    ASSERT_TRUE(page.Ok());
    EXPECT_EQ(page.Value().size(), 3);
    EXPECT_TRUE(page.Truncated());
    EXPECT_GE(page.TotalCount().value_or(0), 4);
    EXPECT_EQ(page.RowLimit(), 3);
    EXPECT_TRUE(Await(admin.Office->FetchDealsWithCapAsync({}, {}, QStringLiteral("5002"), {})).Truncated());
    EXPECT_FALSE(Await(admin.Office->FetchDealsAsync({}, {}, QStringLiteral("5002"), {})).Truncated());   // no headers kept

    Fault(QStringLiteral("/api/manage/deals"), 500);
    // A failed result still carries the row limit next to its status of 500, so a caller can read
    // it without checking for success first.
    const auto failed = Await(admin.Office->FetchDealExecutionsAsync({}, {}, QStringLiteral("5002")));
    EXPECT_FALSE(failed.Ok());
    EXPECT_EQ(failed.Status(), 500);
    EXPECT_EQ(failed.RowLimit(), 3);
    // The limit stays on the broker, and a limit of 3 would cut the lists that later tests read.
    broker->Control(QStringLiteral("/dev/row-limit"), QStringLiteral(R"({"limit":0})"));
}

TEST_F(AccountOpsSafetyTest, ConcurrentCandleCallsGetDistinctIncreasingNumbersFailuresIncluded) {
    auto admin = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *admin.Office;
    // All three calls start before any is awaited, so the numbers must be given out when a call is
    // made and not when its answer comes. A caller can then drop an answer whose number is older
    // than that of its latest call.
    auto a = o.FetchManageCandlesAsync(QStringLiteral("EURUSD"), QStringLiteral("M1"), 3);
    auto b = o.FetchManageCandlesAsync(QStringLiteral("NOPE"), QStringLiteral("M1"), 3);
    auto c = o.FetchManageCandlesAsync(QStringLiteral("EURUSD"), QStringLiteral("H1"));
    const auto ra = Await(std::move(a)), rb = Await(std::move(b)), rc = Await(std::move(c));
    // Counting starts at 1 for a newly signed-in client.
    EXPECT_EQ(QList<int>({ra.RequestId, rb.RequestId, rc.RequestId}), QList<int>({1, 2, 3}));
    EXPECT_TRUE(ra.Candles.Ok());
    EXPECT_EQ(ra.Candles.Value().size(), 3);
    EXPECT_EQ(rb.Candles.Status(), 400);   // a failed one still carries its number
    // The next number is 4, not 3: the failed call used one up, and numbers are not handed out
    // again.
    EXPECT_EQ(Await(o.FetchManageCandlesAsync(QStringLiteral("EURUSD"), QStringLiteral("M1"), 1)).RequestId, 4);
}

TEST_F(AccountOpsSafetyTest, APatchTakesOnlyAccountFieldsAndARightsChangeEndsPendingOrders) {
    auto admin = broker->Staff(QStringLiteral("admin2"));
    // A valid field and a foreign one in the same patch. The refusal names the foreign one, and
    // the leverage read back below shows that a patch is applied as a whole or not at all.
    const auto unknown = Await(admin.Office->PatchAccountAsync(QStringLiteral("5002"), {{"leverage", 50}, {"credit", "99"}}));
    EXPECT_EQ(unknown.Status(), 400);
    EXPECT_TRUE(unknown.ErrorBody().contains(QStringLiteral("\"field\":\"credit\"")));
    const auto accounts = Await(admin.Office->FetchManageAccountsAsync());
    for (const auto& a : accounts.Value()) {
        if (a.AccountNumber == u"5002") {
            EXPECT_NE(a.Leverage, 50);   // nothing of the refused patch was kept
        }
    }
    // A buy limit at 0.50000 lies far below where EURUSD trades, so both orders stay pending
    // instead of filling. They are the 2 that the rights change reports as cancelled.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(Await(admin.Office->PlaceStaffPendingOrderAsync(QStringLiteral("5002"),
            {{"symbolId", "eurusd"}, {"side", "BUY"}, {"type", "LIMIT"}, {"volume", "0.01"}, {"price", "0.50000"}})).Ok());
    const auto rights = Await(admin.Office->SetTradingRightsAsync(QStringLiteral("5002"), QStringLiteral("READ_ONLY")));
    ASSERT_TRUE(rights.Ok());
    EXPECT_EQ(rights.Value(), (backoffice::RightsChange{"READ_ONLY", 2}));
    // Gives the account its full rights back. The count is 0 because the first change has already
    // ended both orders.
    EXPECT_EQ(Await(admin.Office->SetTradingRightsAsync(QStringLiteral("5002"), QStringLiteral("FULL"))).Value().CancelledPendingOrders, 0);
}

TEST_F(AccountOpsSafetyTest, DealTimesWrittenByIsoReachTheBrokerEscapedOnceAndFindTheirDeal) {
    auto admin = broker->Staff(QStringLiteral("admin2"));
    const QString deal = Open(*admin.Office, "5001");
    ASSERT_TRUE(Await(admin.Office->AdminClosePositionAsync(deal, std::nullopt)).Ok());
    const auto all = Await(admin.Office->FetchDealsPageAsync({}, {}, QStringLiteral("5001"), false));
    const auto it = std::find_if(all.Value().cbegin(), all.Value().cend(), [&](const auto& d) { return d.Id == deal; });
    ASSERT_NE(it, all.Value().cend());
    // The close time is taken from the deal itself and not from the local clock, so the narrow
    // window below does not depend on the two clocks agreeing.
    const QDateTime closed = QDateTime::fromString(it->ClosedAt, Qt::ISODateWithMs);
    ASSERT_TRUE(closed.isValid()) << it->ClosedAt.toStdString();

    // A window of two seconds around the close: a time escaped twice reads as a bare day and misses it.
    const QString from = ApiClient::Iso(closed.addSecs(-1)), to = ApiClient::Iso(closed.addSecs(1));
    // Setup calls also hit the deals route, so the log is cleared to leave only the page fetched
    // with the window.
    broker->ClearRequests();
    const auto page = Await(admin.Office->FetchDealsPageAsync(from, to, QStringLiteral("5001"), false));
    ASSERT_TRUE(page.Ok()) << page.ErrorBody().toStdString();
    EXPECT_TRUE(std::any_of(page.Value().cbegin(), page.Value().cend(), [&](const auto& d) { return d.Id == deal; }));
    QStringList targets;
    for (const auto& l : broker->Requests())
        if (l.Target.startsWith(QStringLiteral("/api/manage/deals")))
            targets.append(l.Target);
    ASSERT_EQ(targets.size(), 1);
    // The logged target is still encoded, so it can be compared with times that were escaped
    // exactly once. The colon is the character to watch: escaped once it is %3A, escaped twice it
    // would be %253A, which the check for %25 would catch.
    EXPECT_EQ(targets.first(), QStringLiteral("/api/manage/deals?from=") + ApiClient::Escape(from) + QStringLiteral("&to=") +
                                   ApiClient::Escape(to) + QStringLiteral("&accountId=5001"));
    EXPECT_TRUE(targets.first().contains(QStringLiteral("%3A")));
    EXPECT_FALSE(targets.first().contains(QStringLiteral("%25")));
}

}  // namespace
}  // namespace ondel::test
