/*
 * Drives the back-office client through one long ordered table of staff calls against a test
 * broker, then compares the broker's request log with the table, entry by entry. A row pairs the
 * method, target and body expected on the wire with a closure that makes the call and checks the
 * decoded answer. The closures share one map of ids handed out by the server: earlier rows fill
 * it, later rows read it, and the expected texts are expanded from it after the run. Rows also
 * depend on the server state left by those before them, so moving, adding or removing one can
 * change the counts and statuses expected further down.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/dealing/StaffOrders.h"

#include <QDateTime>
#include <QHash>

#include <cmath>
#include <functional>

namespace ondel::test {
namespace {

using api::JsonBody;
using backoffice::BackOfficeClient;

// Adds nothing to StaffSuite; it only gives these tests a suite name of their own.
class AccountOpsTableTest : public StaffSuite {};

// The position opened by a staff market order, from the book's answer.
QString OpenedId(const api::ApiResult<io::JsonElement>& r) { return r.Value().Get(u"position").Get(u"id").String(); }

TEST_F(AccountOpsTableTest, EveryAccountPositionAndDealingOperationSendsItsRequestAndReadsItsResult) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    // Refers into c, so c has to stay alive for the whole test. The row closures capture this
    // reference and run long after the table has been built.
    BackOfficeClient& o = *c.Office;
    // Values the answers hand out, put into the expected targets and bodies where {name} stands.
    QHash<QString, QString> v;
    // The odd time with 500 ms makes the expected query depend on how Iso writes hours, minutes,
    // seconds and milliseconds.
    const QDateTime from = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 500), Qt::UTC);
    // One day ahead, so that the range still covers everything the test does while it runs. The
    // value depends on the clock and can't be a literal in the table, so it is read once and the
    // same value goes to the calls and into v.
    const QDateTime to = QDateTime::currentDateTimeUtc().addDays(1);
    v["from"] = api::ApiClient::Escape(api::ApiClient::Iso(from));
    v["to"] = api::ApiClient::Escape(api::ApiClient::Iso(to));
    // Builds the body that is sent, while marketLog below writes the same body as the text
    // expected in the log. The bodies are compared as text, so the two must name their fields in
    // the same order.
    const auto market = [](const char* account, const char* side, const char* volume) {
        return JsonBody::Object{{"accountId", account}, {"symbolId", "eurusd"}, {"side", side}, {"volume", volume}};
    };
    // Returns a closure for a row and sends nothing itself. The four parameters are captured by
    // value because they are gone once this call returns; o, v and market are captured by
    // reference and live until the test ends.
    const auto open = [&](const char* name, const char* account, const char* side, const char* volume) {
        return [&, name, account, side, volume] {
            const auto r = Await(o.OpenPositionForAccountAsync(market(account, side, volume)));
            // A failed ASSERT leaves only this closure. The loop goes on with the next row, and
            // rows that need the missing id then fail as well.
            ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
            v[name] = OpenedId(r);
        };
    };
    const auto marketLog = [](const char* account, const char* side, const char* volume) {
        return QStringLiteral(R"({"accountId":"%1","symbolId":"eurusd","side":"%2","volume":"%3"})").arg(account, side, volume);
    };

    // One expected request and the call that causes it. The log is matched by position, so a call
    // that sends two requests needs two rows, the first of them with an empty Run.
    struct Row {
        QString Method;
        // Path and query exactly as sent, with escapes such as %2C left in place. {name} stands
        // for a value from v.
        QString Target;
        // Exact body text. An empty string means that no body is logged, which differs from "{}",
        // an empty JSON object.
        QString Body;
        std::function<void()> Run;
    };
    // Building the table sends nothing. Ids are looked up in v inside the closures, when their row
    // runs; reading them here would give empty strings, since no position has been opened yet.
    const std::vector<Row> rows = {
        // Staff trade operations that give the rest something to act on.
        {"POST", "/api/manage/positions", marketLog("5001", "BUY", "0.10"), open("posA", "5001", "BUY", "0.10")},
        {"POST", "/api/manage/positions", marketLog("5001", "SELL", "0.10"), open("posB", "5001", "SELL", "0.10")},
        {"POST", "/api/manage/positions", marketLog("5001", "BUY", "0.20"), open("posC", "5001", "BUY", "0.20")},
        {"POST", "/api/manage/positions", marketLog("5001", "BUY", "0.10"), open("posE", "5001", "BUY", "0.10")},
        {"POST", "/api/manage/positions", marketLog("5001", "BUY", "0.10"), open("posF", "5001", "BUY", "0.10")},
        {"POST", "/api/manage/positions", marketLog("5002", "SELL", "0.10"), open("posD", "5002", "SELL", "0.10")},
        {"POST", "/api/manage/accounts/5001/orders", R"({"symbolId":"eurusd","side":"BUY","type":"LIMIT","volume":"0.10","price":"0.50000"})", [&] {
             // The five empty arguments don't show up in the expected body, so unset optional
             // fields are left out and not sent as empty strings. The account goes into the path
             // here, unlike the market orders above, which carry it in the body.
             const auto r = Await(o.PlaceStaffPendingOrderAsync(QStringLiteral("5001"), backoffice::StaffOrders::PendingBody(
                 "eurusd", "BUY", "LIMIT", "0.10", "0.50000", "", "", "", "", "")));
             ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
             v["order1"] = r.Value().Get(u"order").Get(u"id").String();
         }},
        {"POST", "/api/manage/accounts/5001/orders", R"({"symbolId":"eurusd","side":"BUY","type":"LIMIT","volume":"0.10","price":"0.50000"})", [&] {
             // A second, identical order, so that the later change of trading rights has two
             // orders to cancel.
             const auto r = Await(o.PlaceStaffPendingOrderAsync(QStringLiteral("5001"), backoffice::StaffOrders::PendingBody(
                 "eurusd", "BUY", "LIMIT", "0.10", "0.50000", "", "", "", "", "")));
             v["order2"] = r.Value().Get(u"order").Get(u"id").String();
         }},
        {"GET", "/api/manage/accounts/5001/manual-positions/price-time?symbolId=eurusd&side=BUY&price=9.99999", "", [&] {
             // A price with no matching time is a successful answer with nothing found, whereas
             // the unknown symbol in the next row is an error.
             const auto r = Await(o.FetchPriceTimeAsync(QStringLiteral("5001"), QStringLiteral("eurusd"), QStringLiteral("BUY"),
                                                        QStringLiteral("9.99999")));
             ASSERT_TRUE(r.Ok());
             EXPECT_FALSE(r.Value().Found());
         }},
        {"GET", "/api/manage/accounts/5001/manual-positions/price-time?symbolId=nope&side=BUY&price=1", "", [&] {
             const auto r = Await(o.FetchPriceTimeAsync(QStringLiteral("5001"), QStringLiteral("nope"), QStringLiteral("BUY"), QStringLiteral("1")));
             EXPECT_EQ(r.Status(), 400);
             EXPECT_TRUE(r.ErrorBody().contains(QStringLiteral("symbolId")));   // kept with its body
         }},
        {"POST", "/api/manage/accounts/5001/manual-positions", R"({"symbolId":"nope","dryRun":true})", [&] {
             // Even as a dry run, an unknown symbol is refused with 400.
             JsonBody::Object body{{"symbolId", "nope"}, {"dryRun", true}};
             EXPECT_EQ(Await(o.AddManualPositionAsync(QStringLiteral("5001"), body)).Status(), 400);
         }},

        // Accounts and the client page.
        {"GET", "/api/manage/accounts", "", [&] {
             const auto r = Await(o.FetchManageAccountsAsync());
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             EXPECT_TRUE(std::any_of(r.Value().cbegin(), r.Value().cend(), [](const auto& a) { return a.AccountNumber == u"5001"; }));
         }},
        {"GET", "/api/manage/search?q=5001", "", [&] {
             // The blanks around the number are trimmed before sending, as the target holds
             // q=5001. The answer can be successful and still hold no account, so both are checked
             // before the value is read.
             const auto r = Await(o.FindAccountByNumberAsync(QStringLiteral(" 5001 ")));
             ASSERT_TRUE(r.Ok() && r.Value());
             EXPECT_EQ(r.Value()->Title, QStringLiteral("5001"));
         }},
        {"GET", "/api/manage/accounts/5001/summary?from={from}&to={to}", "", [&] {
             const auto r = Await(o.FetchAccountSummaryAsync(QStringLiteral("5001"), from, to));
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             EXPECT_EQ(r.Value().AccountNumber, QStringLiteral("5001"));
         }},
        {"GET", "/api/manage/accounts/summary?from={from}&to={to}&accountIds=5001%2C5002", "", [&] {
             // A group of only blanks counts as none and is left out of the query. The two ids
             // travel as one parameter, their comma escaped as %2C.
             const auto r = Await(o.FetchAccountsSummaryAsync(QStringList{"5001", "5002"}, QStringLiteral(" "), from, to));
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             EXPECT_EQ(r.Value().Accounts.size(), 2);
         }},
        {"GET", "/api/manage/accounts/summary?from={from}&to={to}&groupId=grp-std", "", [&] {
             // The reverse case: an empty id list leaves accountIds out, and the group is sent.
             EXPECT_TRUE(Await(o.FetchAccountsSummaryAsync(QStringList{}, QStringLiteral("grp-std"), from, to)).Ok());
         }},
        {"GET", "/api/manage/accounts/5001/summary/periods", "", [&] {
             // Day.Closes is still 0 because posC is closed further down. Put after those closes,
             // this row would no longer hold.
             const auto r = Await(o.FetchAccountPeriodsAsync(QStringLiteral("5001")));
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             EXPECT_EQ(r.Value().Day.Closes, 0);
             EXPECT_FALSE(r.Value().DayStart.isEmpty());
         }},
        {"GET", "/api/manage/accounts/5001/equity-curve?kind=equity&days=3", "", [&] {
             // Three days give four points, and the seven days asked for below give eight, so a
             // curve has one point more than its days. This call adds kind=equity to the path that
             // the other one uses without it.
             const auto r = Await(o.FetchAccountEquityLineAsync(QStringLiteral("5001"), 3));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().Kind, QStringLiteral("equity"));
             EXPECT_EQ(r.Value().Points.size(), 4);
         }},
        {"GET", "/api/manage/accounts/5001/activity", "", [&] { EXPECT_TRUE(Await(o.FetchAccountActivityAsync(QStringLiteral("5001"))).Ok()); }},
        {"GET", "/api/manage/accounts/5001/security", "", [&] {
             EXPECT_TRUE(Await(o.FetchAccountSecurityAsync(QStringLiteral("5001"))).Ok());
         }},
        {"GET", "/api/manage/accounts/5001/risk", "", [&] {
             // Still 0 although positions are open on the account, so an opening alone isn't
             // counted as a trade.
             EXPECT_EQ(Await(o.FetchAccountRiskAsync(QStringLiteral("5001"))).Value().Trades30d, 0);
         }},
        {"GET", "/api/manage/accounts/5001/equity-curve?days=7", "", [&] {
             const auto r = Await(o.FetchAccountEquityCurveAsync(QStringLiteral("5001"), 7));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().size(), 8);
         }},

        // Account administration, balance and credit. An opening reads the accounts list before it is sent (its row
        // below makes both requests), so that a lost answer can be told from the list.
        {"GET", "/api/manage/accounts", "", [] {}},
        {"POST", "/api/manage/accounts",
         R"({"fullName":"New Client","email":"new.client@x.localhost","password":"[redacted]","accountMode":"DEMO","leverage":100,"initialBalance":"250.00","country":"DE"})",
         [&] {
             // The typed amount "250" in USD goes out as "250.00". The two {} arguments have no
             // field in the expected body. The starting balance isn't booked at once: the answer
             // names a pending request for it.
             const auto r = Await(o.CreateAccountAsync(QStringLiteral("New Client"), QStringLiteral("new.client@x.localhost"),
                                                       QStringLiteral("client-pass-9"), QStringLiteral("DEMO"), {}, 100,
                                                       backoffice::TypedAmount{QStringLiteral("250"), QStringLiteral("USD")},
                                                       QStringLiteral("DE"), {}));
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             EXPECT_EQ(r.Status(), 201);
             EXPECT_EQ(r.Value().Id, r.Value().AccountNumber);
             EXPECT_FALSE(r.Value().InitialBalancePendingRequestId.isEmpty());
             // The password, sign-out and two-factor rows below act on this new account, which
             // leaves the sign-ins of 5001 and 5002 alone.
             v["new"] = r.Value().Id;
         }},
        {"GET", "/api/manage/accounts", "", [] {}},
        {"POST", "/api/manage/accounts", R"({"fullName":"X","email":"no-at-sign","password":"[redacted]","accountMode":"LIVE"})", [&] {
             // Without a leverage or an opening balance, neither field is sent. The address has no
             // @ sign, which makes the server answer with field errors.
             const auto r = Await(o.CreateAccountWithLeverageAsync(QStringLiteral("X"), QStringLiteral("no-at-sign"), QStringLiteral("pw-pw-pw-pw"),
                                                                   QStringLiteral("LIVE"), {}, std::nullopt, std::nullopt, {}, {}));
             EXPECT_EQ(r.Status(), 400);
             EXPECT_TRUE(r.ErrorBody().contains(QStringLiteral("fieldErrors")));   // this form keeps the body
         }},
        {"GET", "/api/manage/accounts", "", [] {}},
        {"POST", "/api/manage/accounts", R"({"fullName":"X","email":"no-at-sign","password":"[redacted]","accountMode":"LIVE"})", [&] {
             // The same refused input through the other method: the request is identical, but here
             // the caller gets only the status and an empty error body.
             const auto r = Await(o.CreateAccountAsync(QStringLiteral("X"), QStringLiteral("no-at-sign"), QStringLiteral("pw-pw-pw-pw"),
                                                       QStringLiteral("LIVE"), {}, std::nullopt, std::nullopt, {}, {}));
             EXPECT_EQ(r.Status(), 400);
             EXPECT_TRUE(r.ErrorBody().isEmpty());
         }},
        {"PATCH", "/api/manage/accounts/5002", R"({"fullName":"Bo Live é","leverage":200})", [&] {
             // The é checks that text outside ASCII arrives unchanged and unescaped in the body.
             // The leverage is sent as a number, not as a string.
             EXPECT_TRUE(Await(o.PatchAccountAsync(QStringLiteral("5002"), {{"fullName", "Bo Live é"}, {"leverage", 200}})).Ok());
         }},
        {"PATCH", "/api/manage/accounts/5002", R"({"balance":"1000000"})", [&] {
             // The balance can't be set by a patch. The server refuses the field, and the client
             // keeps the error body for the caller.
             const auto r = Await(o.PatchAccountAsync(QStringLiteral("5002"), {{"balance", "1000000"}}));
             EXPECT_EQ(r.Status(), 400);
             EXPECT_TRUE(r.ErrorBody().contains(QStringLiteral("fieldErrors")));
         }},
        {"PATCH", "/api/manage/accounts/5002", R"({"status":"ACTIVE"})", [&] {
             EXPECT_TRUE(Await(o.SetAccountStatusAsync(QStringLiteral("5002"), QStringLiteral("ACTIVE"))).Ok());
         }},
        {"PATCH", "/api/manage/accounts/5001", R"({"tradingRights":"CLOSE_ONLY"})", [&] {
             // The 2 counts order1 and order2, both cancelled by this change. The attempt to
             // cancel order1 near the end of the table expects 400 for that reason.
             const auto r = Await(o.SetTradingRightsAsync(QStringLiteral("5001"), QStringLiteral("CLOSE_ONLY")));
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             EXPECT_EQ(r.Value(), (backoffice::RightsChange{"CLOSE_ONLY", 2}));   // both resting orders
         }},
        {"PATCH", "/api/manage/accounts/5001", R"({"tradingRights":"FULL"})", [&] {
             // Giving the rights back cancels nothing, hence 0, and it doesn't bring the two
             // orders back.
             EXPECT_EQ(Await(o.SetTradingRightsAsync(QStringLiteral("5001"), QStringLiteral("FULL"))).Value(),
                       (backoffice::RightsChange{"FULL", 0}));
         }},
        {"PATCH", "/api/manage/accounts/5002", R"({"isInternal":true})", [&] {
             EXPECT_TRUE(Await(o.SetAccountInternalAsync(QStringLiteral("5002"), true)).Ok());
         }},
        {"POST", "/api/manage/accounts/5001/adjust-balance", R"({"amount":"12.50","note":"fee refund"})", [&] {
             // Balance amounts are padded to the currency's two decimals, so "12.5" is sent as
             // "12.50". This one is booked at once, so the answer holds the balance after it.
             const auto r = Await(o.AdjustBalanceAsync(QStringLiteral("5001"), QStringLiteral("12.5"), QStringLiteral("USD"), QStringLiteral("fee refund")));
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             EXPECT_FALSE(r.Value().Pending);
             EXPECT_FALSE(r.Value().After.isEmpty());
         }},
        {"POST", "/api/manage/accounts/5001/adjust-balance", R"({"amount":"-1234.50","note":"correction"})", [&] {
             // The sign survives the formatting: "-1234.5" becomes "-1234.50". This change is held
             // with 202, so there is no balance after it yet, only the id of the request.
             const auto r = Await(o.AdjustBalanceAsync(QStringLiteral("5001"), QStringLiteral("-1234.5"), QStringLiteral("USD"), QStringLiteral("correction")));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Status(), 202);
             EXPECT_TRUE(r.Value().Pending);
             EXPECT_TRUE(r.Value().After.isEmpty());
             EXPECT_TRUE(r.Value().RequestId.startsWith(u"bar-")) << r.Value().RequestId.toStdString();   // the held request, by name
         }},
        {"POST", "/api/manage/accounts/5001/credit", R"({"amount":"3","note":"bonus"})", [&] {
             // Credit is written differently from balance: trailing zeros are dropped, so "3.00"
             // is sent as "3" and the "12.5" below stays as it is. The answer still shows two
             // decimals.
             const auto r = Await(o.AdjustCreditAsync(QStringLiteral("5001"), QStringLiteral("3.00"), QStringLiteral("USD"), QStringLiteral("bonus")));
             EXPECT_EQ(r.Value(), (backoffice::MoneyChange{"3.00", false}));
         }},
        {"POST", "/api/manage/accounts/5001/credit", R"({"amount":"12.5","note":"bonus"})", [&] {
             // The answer is the running total, 3.00 + 12.50 = 15.50, so this row relies on the
             // one before it.
             EXPECT_EQ(Await(o.AdjustCreditAsync(QStringLiteral("5001"), QStringLiteral("12.5"), QStringLiteral("USD"), QStringLiteral("bonus"))).Value(),
                       (backoffice::MoneyChange{"15.50", false}));
         }},
        {"POST", "/api/manage/accounts/{new}/set-password", R"({"password":"[redacted]","emailToClient":true})", [&] {
             EXPECT_TRUE(Await(o.SetAccountPasswordAsync(v["new"], QStringLiteral("new-client-pass-1"), true)).Ok());
         }},
        {"POST", "/api/manage/accounts/{new}/password-revealed", "", [&] {
             EXPECT_TRUE(Await(o.PasswordRevealedAsync(v["new"])).Ok());
         }},
        {"POST", "/api/manage/accounts/{new}/reset-password", "", [&] {
             const auto r = Await(o.ResetVurizePasswordAsync(v["new"]));
             ASSERT_TRUE(r.Ok());
             EXPECT_FALSE(r.Value().Has(u"password"));   // the new password goes to the client only
         }},
        {"POST", "/api/manage/accounts/{new}/sign-out", "{}", [&] { EXPECT_TRUE(Await(o.SignOutAccountAsync(v["new"])).Ok()); }},
        {"POST", "/api/manage/accounts/{new}/reset-2fa", "{}", [&] { EXPECT_TRUE(Await(o.ResetAccountTwoFactorAsync(v["new"])).Ok()); }},
        {"POST", "/api/manage/emergency/sign-out-clients", R"({"confirm":"wrong","reason":"drill"})", [&] {
             // A wrong confirmation is refused, and the error body that says what was expected
             // must reach the caller.
             const auto r = Await(o.SignOutAllClientsAsync(QStringLiteral("wrong"), QStringLiteral("drill")));
             EXPECT_EQ(r.Status(), 400);
             EXPECT_TRUE(r.ErrorBody().contains(QStringLiteral("expected")));
         }},
        {"POST", "/api/manage/emergency/sign-out-clients", R"({"confirm":"","reason":null})", [&] {
             // Finds the host name to be typed by sending the same request with an empty
             // confirmation and a null reason, and reading the name from the answer.
             EXPECT_EQ(Await(o.ExpectedSignOutHostAsync()), std::optional<QString>(QStringLiteral("trade.ondel.localhost")));
         }},

        // Positions, margin, deals and deal actions.
        {"GET", "/api/manage/positions", "", [&] {
             // Without an account filter the list spans accounts, so posD on 5002 must be in it.
             // After this call the client must also report that it has the server's FX data.
             const auto r = Await(o.FetchManagePositionsAsync());
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             EXPECT_TRUE(std::any_of(r.Value().cbegin(), r.Value().cend(), [&](const auto& p) { return p.Id == v["posD"]; }));
             EXPECT_TRUE(o.ManageFx().HasServerFx());
         }},
        {"GET", "/api/manage/positions?accountId=5001", "", [&] {
             // The five are posA, posB, posC, posE and posF; posD belongs to 5002. This row and
             // the two after it must run before the first close.
             const auto r = Await(o.FetchAccountManagePositionsAsync(QStringLiteral("5001")));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().size(), 5);
             EXPECT_TRUE(std::all_of(r.Value().cbegin(), r.Value().cend(), [](const auto& p) { return p.AccountId == u"5001"; }));
         }},
        {"GET", "/api/manage/accounts/5001/positions", "", [&] {
             const auto r = Await(o.FetchAccountPositionsAsync(QStringLiteral("5001")));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().size(), 5);
             EXPECT_GT(r.Value().first().Ticket, 0);
         }},
        {"GET", "/api/manage/margin", "", [&] {
             const auto r = Await(o.FetchMarginAsync());
             ASSERT_TRUE(r.Ok());
             EXPECT_TRUE(std::any_of(r.Value().cbegin(), r.Value().cend(), [](const auto& m) { return m.AccountId == u"5001" && m.PositionCount == 5; }));
         }},
        {"POST", "/api/manage/positions/{posC}/close", R"({"volume":"0.10"})", [&] {
             // Closes 0.10 of the 0.20 in posC, so the position stays open with 0.10 left.
             EXPECT_TRUE(Await(o.AdminClosePositionAsync(v["posC"], JsonBody::Value("0.10"))).Ok());
         }},
        {"POST", "/api/manage/positions/{posC}/close", "{}", [&] {
             // With no volume the body is "{}" and the rest of the position is closed.
             EXPECT_TRUE(Await(o.AdminClosePositionAsync(v["posC"], std::nullopt)).Ok());
         }},
        {"GET", "/api/manage/deals", "", [&] {
             // Two partial closes of posC give a single deal, listed under the id of the position.
             const auto r = Await(o.FetchDealsAsync());
             ASSERT_TRUE(r.Ok());
             ASSERT_EQ(r.Value().size(), 1);
             EXPECT_EQ(r.Value().first().Id, v["posC"]);
         }},
        {"GET", "/api/manage/deals?accountId=5002", "", [&] {
             // A blank date is left out of the query like an absent one, so only the account
             // remains in the target.
             EXPECT_TRUE(Await(o.FetchDealsAsync({}, QStringLiteral(" "), QStringLiteral("5002"), {})).Value().isEmpty());
         }},
        {"GET", "/api/manage/deals?from=2024-03-05&accountId=5001&groupId=grp-std", "", [&] {
             const auto r = Await(o.FetchDealsWithCapAsync(QStringLiteral("2024-03-05"), {}, QStringLiteral("5001"), QStringLiteral("grp-std")));
             EXPECT_EQ(r.Value().size(), 1);
             EXPECT_EQ(r.TotalCount(), 1);
         }},
        {"GET", "/api/manage/deals?deleted=1", "", [&] {
             // Nothing has been deleted yet and the one deal is still returned, so the flag
             // doesn't limit the answer to deleted deals.
             EXPECT_EQ(Await(o.FetchDealsPageAsync({}, {}, {}, true)).Value().size(), 1);
         }},
        {"GET", "/api/manage/deals?view=deals&accountId=5001", "", [&] {
             // This view counts executions and not positions: posC alone gives three, where the
             // plain list gives one deal.
             const auto r = Await(o.FetchDealExecutionsAsync({}, {}, QStringLiteral("5001")));
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             EXPECT_EQ(r.Value().size(), 3);   // the two closes and the open
         }},
        {"GET", "/api/manage/positions/{posC}/replay", "", [&] {
             // There is a close price because posC was fully closed above.
             const auto r = Await(o.FetchPositionReplayAsync(v["posC"]));
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             EXPECT_EQ(r.Value().AccountNumber, QStringLiteral("5001"));
             EXPECT_FALSE(r.Value().ClosePrice.isEmpty());
         }},
        {"POST", "/api/manage/positions/{posC}/delete", R"({"reason":"duplicate booking"})", [&] {
             // The deletion isn't carried out; it waits for approval. Its request id is kept for
             // the approval attempt in the last row.
             const auto r = Await(o.DeleteDealAsync(v["posC"], QStringLiteral("duplicate booking")));
             ASSERT_TRUE(r.Ok());
             EXPECT_TRUE(r.Value().Pending);
             v["deleteRequest"] = r.Value().RequestId;
             EXPECT_FALSE(v["deleteRequest"].isEmpty());
         }},
        {"POST", "/api/manage/positions/{posC}/void", "{}", [&] {
             // Also held for approval, as a request of its own beside the deletion of the same
             // deal.
             const auto r = Await(o.VoidDealAsync(v["posC"]));
             EXPECT_TRUE(r.Ok() && r.Value().Pending);
         }},
        {"POST", "/api/manage/positions/{posA}/reverse", R"({"mode":"CLOSE_AND_OPEN","reason":"desk error"})", [&] {
             // The reason is trimmed before sending. This adds the third waiting request, after
             // the deletion and the void.
             const auto r = Await(o.ReversePositionAsync(v["posA"], QStringLiteral("CLOSE_AND_OPEN"), QStringLiteral("  desk error  "), {}));
             EXPECT_TRUE(r.Ok() && r.Value());
         }},
        {"POST", "/api/manage/positions/{posA}/reverse", R"({"mode":"CLOSE_AND_OPEN"})", [&] {
             // Without a reason the field is left out of the body. The 409 means that no further
             // request is added, which keeps the later count at three.
             EXPECT_EQ(Await(o.ReversePositionAsync(v["posA"], QStringLiteral("CLOSE_AND_OPEN"))).Status(), 409);   // one is waiting
         }},
        {"GET", "/api/manage/candles?symbol=EURUSD&tf=M1&limit=5", "", [&] {
             // The client numbers its candle requests, starting at 1. The next row gets 2, so
             // another candle call placed before these would shift both numbers.
             const auto r = Await(o.FetchManageCandlesAsync(QStringLiteral("EURUSD"), QStringLiteral("M1"), 5));
             ASSERT_TRUE(r.Candles.Ok()) << r.Candles.Error().toStdString();
             EXPECT_EQ(r.Candles.Value().size(), 5);
             EXPECT_EQ(r.RequestId, 1);
         }},
        {"GET", "/api/manage/candles?symbol=EURUSD&tf=H1", "", [&] {
             // With no limit given, the parameter is missing from the query.
             EXPECT_EQ(Await(o.FetchManageCandlesAsync(QStringLiteral("EURUSD"), QStringLiteral("H1"))).RequestId, 2);
         }},

        // The dealing desk.
        {"GET", "/api/manage/dealing-queue", "", [&] {
             // The two waiting entries are dq-1 and dq-2, used by the next rows and by the flush
             // further down.
             const auto r = Await(o.FetchDealingQueueAsync());
             ASSERT_TRUE(r.Ok());
             ASSERT_EQ(r.Value().Pending.size(), 2);
             EXPECT_EQ(r.Value().Pending.first().Id, QStringLiteral("dq-1"));
         }},
        {"PATCH", "/api/manage/dealing-queue/dq-2", R"({"action":"REQUOTE","price":1.2345,"reason":"","fillMode":""})", [&] {
             // Unlike the pending order bodies, an empty reason and fill mode are sent here as
             // empty strings. The price goes out as a JSON number.
             EXPECT_TRUE(Await(o.DealingActionAsync(QStringLiteral("dq-2"), QStringLiteral("REQUOTE"), 1.2345, {}, {})).Ok());
         }},
        {"PATCH", "/api/manage/dealing-queue/dq-1", R"({"action":"ACCEPT","price":null,"reason":"","fillMode":"MARKET"})", [&] {
             // A nullptr price is sent as null; the field isn't dropped. Accepting dq-1 takes it
             // out of the queue before the desk is switched off.
             EXPECT_TRUE(Await(o.DealingActionAsync(QStringLiteral("dq-1"), QStringLiteral("ACCEPT"), nullptr, {}, QStringLiteral("MARKET"))).Ok());
         }},
        {"GET", "/api/manage/dealing-desk", "", [&] {
             const auto r = Await(o.FetchDealingDeskAsync());
             ASSERT_TRUE(r.Ok());
             EXPECT_GE(r.Value().DealingAccounts, 3);
             EXPECT_FALSE(r.Value().Feed.isEmpty());
         }},
        {"GET", "/api/manage/dealing-desk-toggle", "", [&] { EXPECT_EQ(Await(o.FetchDealerOnAsync()).Value(), true); }},
        {"GET", "/api/manage/dealing-desk-toggle", "", [&] {
             // The same request as in the row above, but read as the whole desk mode and not just
             // the dealer switch.
             EXPECT_EQ(Await(o.FetchDeskModeAsync()).Value(), (backoffice::DeskMode{true, false}));
         }},
        {"PATCH", "/api/manage/dealing-desk-toggle", R"({"dealerOn":true})", [&] { EXPECT_TRUE(Await(o.SetDealerOnAsync(true)).Ok()); }},
        {"PATCH", "/api/manage/dealing-desk-toggle", R"({"dealerOn":false})", [&] {
             // Switching the desk off fills what is still waiting. That is dq-2 alone: it was
             // requoted but not settled, and dq-1 was accepted earlier.
             const auto r = Await(o.SetDealerOnWithFlushAsync(false));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value(), (QList<backoffice::FlushedOrder>{{"dq-2", "5001", "filled", "AUTO_FILL"}}));
         }},
        {"GET", "/api/manage/audit", "", [&] { EXPECT_FALSE(Await(o.FetchDealingAuditAsync()).Value().isEmpty()); }},
        {"GET", "/api/manage/live-activity", "", [&] { EXPECT_GE(Await(o.FetchLiveActivityAsync()).Value().size(), 3); }},
        {"GET", "/api/manage/order-latency", "", [&] { EXPECT_EQ(Await(o.FetchOrderLatencyAsync()).Value().SampleCount, 0); }},
        {"POST", "/api/manage/positions/{posA}/book", "{}", [&] { EXPECT_TRUE(Await(o.BookPositionAsync(v["posA"])).Ok()); }},
        {"PATCH", "/api/manage/positions/{posB}", R"({"reason":"desk","slPrice":null})", [&] {
             // Two kinds of absence: the null QString is sent as "slPrice":null, while the
             // std::nullopt argument leaves its field out altogether.
             EXPECT_TRUE(Await(o.AdminModifyPositionAsync(v["posB"], QString(), std::nullopt, QStringLiteral("desk"))).Ok());
         }},
        {"POST", "/api/manage/positions/close-by", R"({"positionId":"{posB}","againstPositionId":"{posE}"})", [&] {
             // posB sells 0.10 and posE buys 0.10 of the same symbol on the same account, so the
             // two can close each other.
             EXPECT_TRUE(Await(o.AdminCloseByAsync(v["posB"], v["posE"])).Ok());
         }},
        {"POST", "/api/manage/positions/close-bulk", R"({"scope":"SYMBOL","symbol":"EURUSD","accountId":"5002"})", [&] {
             // posD is the only position opened on 5002, hence one success.
             EXPECT_EQ(Await(o.CloseBulkAsync(QStringLiteral("SYMBOL"), QStringLiteral("EURUSD"), QStringLiteral("5002"))).Value()
                           .Get(u"successful").Int64().value_or(0), 1);
         }},
        {"POST", "/api/manage/positions/close-bulk", R"({"scope":"ALL","symbol":"","accountId":"5002"})", [&] {
             // posD went in the row above, so nothing is left to close and the result equals a
             // default one. The empty symbol is still sent.
             EXPECT_EQ(Await(o.CloseBulkDetailedAsync(QStringLiteral("ALL"), {}, QStringLiteral("5002"))).Value(), BulkCloseResult{});
         }},
        {"POST", "/api/manage/positions/close-bulk", R"({"positionIds":["{posF}"]})", [&] {
             // Closes by a list of ids, with no scope or account in the body.
             EXPECT_TRUE(Await(o.CloseShownPositionsAsync({v["posF"]})).Ok());
         }},
        {"POST", "/api/manage/orders/{order1}/cancel", R"({"reason":"client asked"})", [&] {
             // Cancelled already by the change of rights.
             EXPECT_EQ(Await(o.CancelOrderAsync(v["order1"], QStringLiteral("  client asked  "))).Status(), 400);
         }},
        {"GET", "/api/manage/position-action-requests", "", [&] {
             // Deletion, void and reversal are the three still waiting; the reversal refused with
             // 409 left none behind.
             EXPECT_EQ(Await(o.FetchPositionActionRequestsAsync(false)).Value().size(), 3);
         }},
        {"GET", "/api/manage/position-action-requests?status=ALL", "", [&] {
             // The deletion was the first of the three to be filed and comes last, which fits a
             // list with the newest first.
             const auto r = Await(o.FetchPositionActionRequestsAsync(true));
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             EXPECT_EQ(r.Value().last().ActionType, QStringLiteral("DELETE"));
         }},
        {"POST", "/api/manage/position-action-requests/{deleteRequest}/approve", R"({"reviewNote":"ok"})", [&] {
             // The true selects the approve path. The signed-in user is the one who filed the
             // deletion, so the server refuses.
             const auto r = Await(o.ReviewPositionActionAsync(v["deleteRequest"], true, QStringLiteral("ok")));
             EXPECT_EQ(r.Status(), 403);   // the requester never reviews its own request
             EXPECT_TRUE(r.ErrorBody().contains(QStringLiteral("OWN_REQUEST")));
         }},
    };
    // Drops whatever was logged before this point, so that log entry 0 belongs to row 0.
    broker->ClearRequests();
    for (const Row& row : rows) {
        SCOPED_TRACE((row.Method + u' ' + row.Target).toStdString());
        // Runs strictly in table order and one at a time, as the ids, the server state and the
        // order of the log all depend on it.
        row.Run();
    }
    // Puts the collected ids into an expected text. It can only be used after the run, when v is
    // complete. The text is taken by value, so the row keeps its template. JSON braces are
    // untouched, because only an exact {name} with a known name is replaced:
    // {"positionIds":["{posF}"]} keeps its outer pair.
    const auto fill = [&v](QString text) {
        for (auto it = v.cbegin(); it != v.cend(); ++it)
            text.replace(u'{' + it.key() + u'}', it.value());
        return text;
    };
    const auto log = broker->Requests();
    // Has to stop the test on a mismatch: the loop below indexes the log by row number, and one
    // missing or extra request would shift the entries after it.
    ASSERT_EQ(log.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].Target.toStdString());
        EXPECT_EQ(log[qsizetype(i)].Method, rows[i].Method);
        EXPECT_EQ(log[qsizetype(i)].Target, fill(rows[i].Target));
        EXPECT_EQ(log[qsizetype(i)].Body, fill(rows[i].Body));
    }
    // Passwords never reach the request log or the server's output.
    for (const QString& secret : {QStringLiteral("client-pass-9"), QStringLiteral("new-client-pass-1")}) {
        // The expected bodies already hold [redacted] in place of a password. This looks for the
        // plain text too, in the server's output and in every logged body, whichever row it came
        // from.
        EXPECT_FALSE(broker->Process().Log().contains(secret));
        for (const auto& e : log)
            EXPECT_FALSE(e.Body.contains(secret));
    }
}

}  // namespace
}  // namespace ondel::test
