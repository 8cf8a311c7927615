/*
 * Runs the staff money operations end to end against a test broker: sign in as a staff member,
 * prepare accounts and settings through the /dev controls, call BackOfficeClient or
 * MoneyDecisions, then compare the answer, the requests the broker logged and the balances
 * afterwards. BackOfficeClient sends one operation per call, while MoneyDecisions adds a MoneyOnce
 * guard against repeated presses and a look-up after a lost answer. Steps within a test build on
 * each other, since balances add up and a later step often decides a request made earlier. Faults
 * and request-log clearing must come just before the call they are meant for.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/backoffice/money/FundsFlow.h"
#include "shared/backoffice/money/FundsTabs.h"
#include "shared/backoffice/money/FundsTransfer.h"
#include "shared/backoffice/money/MoneyDecisions.h"
#include "shared/backoffice/money/StaffFundsForm.h"
#include "shared/backoffice/money/StaffFundsSupport.h"

#include <QDateTime>
#include <QHash>
#include <QTest>
#include "support/RawWrites.h"


namespace ondel::test {
namespace {

using backoffice::BackOfficeClient;
using backoffice::StaffFundsRequest;
using backoffice::StaffFundsSupport;
using backoffice::FundsWindowText;
using backoffice::TransferRules;

// The helpers are static and reach the broker through the suite's static member, which is also why
// the counting lambdas in the tests can use it without capturing anything.
class MoneyOpsTest : public StaffSuite {
protected:
    // A client's own request through the dev control; its id.
    static QString ClientAsks(const char* account, const char* type, const char* amount) {
        // The three-argument arg() fills all markers in one pass, so a value that itself contained
        // "%2" would not be expanded again.
        return broker->Made(QStringLiteral("/dev/funds-request"),
                            QStringLiteral(R"({"account":"%1","type":"%2","amount":"%3","note":"by client"})").arg(account, type, amount));
    }
    // Balances are read back as double, so tests compare them with EXPECT_DOUBLE_EQ and not with
    // exact equality.
    static double Balance(BackOfficeClient& o, const char* account) { return StaffBalance(o, QLatin1String(account)); }
    // Sets only the withdrawal approval mode; the other two settings are passed as nullopt. An
    // ASSERT in a helper leaves only the helper, so after a failure here the calling test still
    // runs on in the old mode.
    static void Approval(BackOfficeClient& o, const char* mode) {
        ASSERT_TRUE(Await(o.SaveSettingsAsync(std::nullopt, std::nullopt, QString::fromLatin1(mode))).Ok());
    }
};

// Each row gives the method, target and body expected on the wire, and a closure that makes the
// call and checks the answer. Names in braces are filled from v. The rows need their order: the
// deposit is approved before the history is read, the transfer is made before transfers are
// listed, and the adjustment is made before its id is looked up.
TEST_F(MoneyOpsTest, EveryClientMoneyOperationSendsItsRequestAndReadsItsAnswer) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;
    // Both accounts have the same owner, because a transfer between different clients is refused.
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7001","owner":"cli-table","balance":1000})"), 200);
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7002","owner":"cli-table","balance":0})"), 200);
    ASSERT_EQ(broker->Control("/dev/transfers", R"({"dual":false})"), 200);   // booked at once: its legs are listed
    // Values for the placeholders in the table. It is filled partly here and partly while the
    // table runs: "bar" exists only after the row that lists the adjustment requests.
    QHash<QString, QString> v;
    v["deposit"] = ClientAsks("5001", "DEPOSIT", "100.00");
    v["withdrawal"] = ClientAsks("5001", "WITHDRAWAL", "50.00");
    // One day to each side of now, so that the two requests just made surely fall within the
    // period.
    const QDateTime from = QDateTime::currentDateTimeUtc().addDays(-1);
    const QDateTime to = QDateTime::currentDateTimeUtc().addDays(1);
    v["from"] = from.toString(Qt::ISODateWithMs);
    v["to"] = to.toString(Qt::ISODateWithMs);
    // The client is given the raw timestamps and must escape them itself; the escaped copies serve
    // only the expected target.
    v["fromQ"] = api::ApiClient::Escape(v["from"]);
    v["toQ"] = api::ApiClient::Escape(v["to"]);
    // Read before any row decides something, as the base for the closing sum.
    const double before = Balance(o, "5001");

    const std::vector<OpsRow> rows = {
        {"GET", "/api/manage/funds-requests", "", [&] {
             const auto r = Await(o.FetchFundsRequestsAsync());
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             EXPECT_EQ(r.Value().CurrentAdminId, QStringLiteral("stf-admin2"));
             // Single approval is what the decisions further down count on.
             EXPECT_EQ(r.Value().WithdrawalApproval, QStringLiteral("SINGLE"));
             EXPECT_TRUE(std::any_of(r.Value().Rows.cbegin(), r.Value().Rows.cend(), [&](const auto& f) { return f.Id == v["deposit"]; }));
         }},
        // An account with a blank and a range; a full period wins over a range; half a period sends the range.
        {"GET", "/api/manage/funds-requests?accountId=50%2001&range=30d", "", [&] {
             // No account is called "50 01", so the list is empty but the call succeeds; the point
             // is that the blank leaves as %20.
             const auto r = Await(o.FetchFundsViewAsync("50 01", "", "", "30d"));
             ASSERT_TRUE(r.Ok());
             EXPECT_TRUE(r.Value().Base.Rows.isEmpty());
         }},
        {"GET", "/api/manage/funds-requests?from={fromQ}&to={toQ}", "", [&] {
             const auto r = Await(o.FetchFundsViewAsync("", v["from"], v["to"], "7d"));
             ASSERT_TRUE(r.Ok());
             EXPECT_GE(r.Value().Base.Rows.size(), 2);
         }},
        {"GET", "/api/manage/funds-requests?range=7d", "", [&] { EXPECT_TRUE(Await(o.FetchFundsViewAsync("", v["from"], "", "7d")).Ok()); }},
        {"GET", "/api/manage/funds-requests", "", [&] {
             const auto r = Await(o.FetchFundsViewAsync("", "", "", ""));
             ASSERT_TRUE(r.Ok());
             ASSERT_TRUE(r.Value().Kpis);
             // The figures come with the answer here. They can also be counted from the rows with
             // FundsKpis::FromRows, and the flag tells the two apart.
             EXPECT_TRUE(r.Value().Kpis->FromServer);
             EXPECT_GE(r.Value().Kpis->PendingDepositCount, 1);
             ASSERT_FALSE(r.Value().Kpis->ByCurrency.isEmpty());
             EXPECT_EQ(r.Value().Kpis->ByCurrency[0].Currency, QStringLiteral("USD"));
             ASSERT_TRUE(r.Value().Cards);
             EXPECT_EQ(r.Value().ExtraFor(v["withdrawal"]).KycApproved, true);
         }},
        {"PATCH", "/api/manage/funds-requests/{deposit}", R"({"action":"APPROVE","note":"arrived"})", [&] {
             const auto r = Await(o.FundsRequestActionAsync(v["deposit"], "APPROVE", "arrived"));
             ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
             // The first member is false for this deposit under single approval; in the dual-mode
             // test it is true for both the first and the second approval.
             EXPECT_EQ(r.Value(), std::make_pair(false, QStringLiteral("COMPLETED")));
         }},
        {"PATCH", "/api/manage/funds-requests/{withdrawal}", R"({"action":"REJECT","note":"no"})", [&] {
             EXPECT_EQ(Await(o.FundsRequestActionAsync(v["withdrawal"], "REJECT", "no")).Value().second, QStringLiteral("REJECTED"));
         }},
        {"PATCH", "/api/manage/funds-requests/{withdrawal}", R"({"action":"APPROVE","note":""})", [&] {
             // The row before rejected this withdrawal, so a second decision meets an already
             // decided request and is answered with 409.
             const auto r = Await(o.FundsRequestActionAsync(v["withdrawal"], "APPROVE", ""));
             EXPECT_EQ(r.Status(), 409);
             EXPECT_TRUE(r.ErrorBody().contains(QStringLiteral("ALREADY_DECIDED")));   // kept with its body
         }},
        {"GET", "/api/manage/accounts/5001/funds-history", "", [&] {
             const auto r = Await(o.FetchFundsHistoryAsync("5001"));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().Currency, QStringLiteral("USD"));
             ASSERT_FALSE(r.Value().Rows.isEmpty());
             // Oldest first: the deposit just approved is the last row.
             EXPECT_EQ(r.Value().Rows.constLast().Type, QStringLiteral("DEPOSIT"));
             EXPECT_EQ(r.Value().Rows.constLast().Amount, 100);
         }},
        {"GET", "/api/manage/accounts/5001/funds", "", [&] {
             const auto [form, error] = Await(o.FetchStaffFundsFormAsync("5001"));
             // The text after << is only evaluated when the assertion fails, so error is read only
             // when there is no form.
             ASSERT_TRUE(form) << error->Message.toStdString();
             EXPECT_EQ(form->AccountNumber, QStringLiteral("5001"));
             EXPECT_TRUE(form->KycApproved);
             EXPECT_EQ(form->Methods.size(), 2);   // the disabled method is not offered
         }},
        {"POST", "/api/manage/accounts/5001/funds",
         R"({"type":"DEPOSIT","amount":"5.00","paymentMethodId":"pm-bank","reference":null,"note":"cash desk","idempotencyKey":"table-1"})", [&] {
             // The request holds the number 5 and an empty reference; on the wire these become the
             // text "5.00" and null.
             const auto [result, error] = Await(o.RecordStaffFundsAsync("5001", {"DEPOSIT", 5, "pm-bank", "", "cash desk", "table-1"}));
             ASSERT_TRUE(result) << error->Message.toStdString();
             EXPECT_EQ(result->Status, QStringLiteral("COMPLETED"));
             // A warning does not stop the booking: the amount is below the method's minimum and
             // the status is still COMPLETED.
             EXPECT_EQ(result->Warnings, QStringList{"BELOW_METHOD_MIN"});
         }},
        {"POST", "/api/manage/transfers", R"({"fromAccountId":"7001","toAccountId":"7002","amount":"100.00","note":"move"})", [&] {
             const auto r = Await(o.CreateTransferAsync("7001", "7002", "100.00", "move"));
             // 201 means booked at once, because dual approval of transfers was switched off
             // above; a held transfer is answered with 202.
             EXPECT_EQ(r.Status(), 201) << r.ErrorBody().toStdString();
         }},
        {"GET", "/api/manage/transfers", "", [&] {
             const auto r = Await(o.FetchTransfersAsync());
             ASSERT_TRUE(r.Ok());
             // One transfer is listed as two legs, the incoming one first and the outgoing one
             // after it with a negative amount.
             ASSERT_GE(r.Value().size(), 2);
             EXPECT_EQ(r.Value()[0].Type, QStringLiteral("TRANSFER_IN"));
             EXPECT_EQ(r.Value()[1].Amount, -100);
         }},
        {"PATCH", "/api/manage/payment-methods",
         R"({"type":"CARD","enabled":true,"minAmount":"","maxAmount":null,"feePercent":"1.5","feeFixed":"0.30","instructions":"","walletAddress":""})", [&] {
             // The id is not part of the body, so the method is saved by its type. An empty
             // maximum is sent as null, while the other empty fields stay empty text.
             backoffice::PaymentMethod m{"ignored-id", "CARD", true, "", "", "1.5", "0.30", "", ""};
             EXPECT_TRUE(Await(o.SavePaymentMethodAsync(m)).Ok());
         }},
        {"GET", "/api/manage/payment-methods", "", [&] {
             const auto r = Await(o.FetchPaymentMethodsAsync());
             ASSERT_TRUE(r.Ok());
             const auto card = std::find_if(r.Value().cbegin(), r.Value().cend(), [](const auto& m) { return m.Type == u"CARD"; });
             ASSERT_NE(card, r.Value().cend());
             // The null that was sent for the maximum comes back as empty text, so a form can show
             // and save it again without a change.
             EXPECT_TRUE(card->MaxAmount.isEmpty());
         }},
        {"POST", "/api/manage/accounts/5001/adjust-balance", R"({"amount":"600.00","note":"goodwill"})", [&] {
             // 600 is written as "600.00" and is held for approval, so it does not move the
             // balance and must not appear in the closing sum.
             const auto r = Await(o.AdjustBalanceAsync("5001", "600", "USD", "goodwill"));
             ASSERT_TRUE(r.Value().Pending);
         }},
        {"GET", "/api/manage/balance-adjustment-requests", "", [&] {
             const auto r = Await(o.FetchBalanceAdjustmentRequestsAsync(false));
             ASSERT_TRUE(r.Ok());
             ASSERT_FALSE(r.Value().isEmpty());
             // Takes the first entry as the adjustment just made, so this relies on the newest
             // request being listed first. The two review rows below need this id.
             v["bar"] = r.Value()[0].Id;
         }},
        {"GET", "/api/manage/balance-adjustment-requests?status=ALL", "", [&] { EXPECT_TRUE(Await(o.FetchBalanceAdjustmentRequestsAsync(true)).Ok()); }},
        {"POST", "/api/manage/balance-adjustment-requests/{bar}/reject", R"({"reviewNote":"mine"})", [&] {
             // Rejecting is refused to the requester as well, not only approving.
             EXPECT_EQ(Await(o.ReviewBalanceAdjustmentAsync(v["bar"], false, "mine")).Status(), 403);   // its requester never reviews it
         }},
        {"POST", "/api/manage/balance-adjustment-requests/{bar}/approve", R"({"reviewNote":"mine"})", [&] {
             const auto r = Await(o.ReviewBalanceAdjustmentAsync(v["bar"], true, "mine"));
             EXPECT_TRUE(r.ErrorBody().contains(QStringLiteral("OWN_REQUEST")));
         }},
    };
    // The table must see values that rows add to v while it runs, so placeholders have to be
    // filled row by row and not all at the start.
    RunOpsTable(*broker, rows, v);
    EXPECT_DOUBLE_EQ(Balance(o, "5001"), before + 105);   // the approved deposit and the staff one, nothing else
}

TEST_F(MoneyOpsTest, AWithdrawalInDualModeIsCompletedOnlyByAnotherStaffMemberAndOnlyOnce) {
    auto first = broker->Staff(QStringLiteral("admin2"));
    auto second = broker->Staff(QStringLiteral("admin"));
    // Must be set back to SINGLE at the end, since other tests expect a decision by one person to
    // complete.
    Approval(*first.Office, "DUAL");
    const double before = Balance(*first.Office, "5001");

    const QString id = ClientAsks("5001", "WITHDRAWAL", "40.00");
    // In dual mode the first approval only marks the withdrawal: it stays PENDING and no money
    // leaves.
    auto r = Await(first.Office->FundsRequestActionAsync(id, "APPROVE", ""));
    EXPECT_EQ(r.Value(), std::make_pair(true, QStringLiteral("PENDING")));
    // The same person approving again is refused with OWN_REQUEST, so one staff member cannot
    // supply both approvals. The mark itself stays, as the next approval by the other admin
    // completes it.
    r = Await(first.Office->FundsRequestActionAsync(id, "APPROVE", ""));
    EXPECT_EQ(r.Status(), 403);
    EXPECT_TRUE(r.ErrorBody().contains(QStringLiteral("OWN_REQUEST")));
    r = Await(second.Office->FundsRequestActionAsync(id, "APPROVE", ""));
    EXPECT_EQ(r.Value(), std::make_pair(true, QStringLiteral("COMPLETED")));
    // A third approval finds it decided; without the 409 the withdrawal could be paid twice.
    EXPECT_EQ(Await(second.Office->FundsRequestActionAsync(id, "APPROVE", "")).Status(), 409);

    // A staff-recorded withdrawal waits; its recorder is the first approver.
    const auto [parked, parkError] = Await(first.Office->RecordStaffFundsAsync("5001", {"WITHDRAWAL", 10, "MANUAL", "BT-1", "payout", "dual-1"}));
    ASSERT_TRUE(parked) << parkError->Message.toStdString();
    EXPECT_TRUE(parked->Pending);
    // Recording counts as the first approval, so the entry starts at the second step and needs one
    // more person, not two.
    EXPECT_EQ(parked->Step, QStringLiteral("SECOND_APPROVAL"));
    const auto own = Await(first.Office->FundsRequestActionAsync(parked->TransactionId, "APPROVE", ""));
    // The wording is derived from status, body and error text together, so the body must survive
    // the failed call for the code to become this sentence.
    EXPECT_EQ(backoffice::StaffFundsError::From(own.Status(), own.ErrorBody(), own.Error()).Message,
              QStringLiteral("You recorded this entry, so another admin approves it. You can still reject it."));
    EXPECT_EQ(Await(second.Office->FundsRequestActionAsync(parked->TransactionId, "APPROVE", "")).Value().second,
              QStringLiteral("COMPLETED"));
    // 40 from the client's withdrawal and 10 from the one recorded by staff, each booked once.
    EXPECT_DOUBLE_EQ(Balance(*first.Office, "5001"), before - 50);

    // A client's withdrawal from an account without approved KYC is never paid out.
    const QString blocked = ClientAsks("5002", "WITHDRAWAL", "5.00");
    const auto kyc = Await(first.Office->FundsRequestActionAsync(blocked, "APPROVE", ""));
    EXPECT_EQ(backoffice::StaffFundsError::From(kyc.Status(), kyc.ErrorBody(), kyc.Error()).Code, QStringLiteral("KYC_REQUIRED"));

    // A large balance adjustment: its requester cannot approve it, another admin applies it once.
    ASSERT_TRUE(Await(first.Office->AdjustBalanceAsync("5001", "700", "USD", "correction")).Value().Pending);
    // The first entry of the open list is the adjustment just made; its id is used for all three
    // reviews.
    const QString bar = Await(first.Office->FetchBalanceAdjustmentRequestsAsync(false)).Value()[0].Id;
    EXPECT_EQ(Await(first.Office->ReviewBalanceAdjustmentAsync(bar, true, "")).Status(), 403);
    EXPECT_TRUE(Await(second.Office->ReviewBalanceAdjustmentAsync(bar, true, "checked")).Ok());
    EXPECT_EQ(Await(second.Office->ReviewBalanceAdjustmentAsync(bar, true, "again")).Status(), 409);
    // The 50 withdrawn and the 700 added give +650. A second booking by the "again" review would
    // show here as +1350.
    EXPECT_DOUBLE_EQ(Balance(*first.Office, "5001"), before + 650);
    Approval(*first.Office, "SINGLE");
}

TEST_F(MoneyOpsTest, ARepeatedIdempotencyKeyBooksOnceAndAnswersTheFirstOutcome) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const double before = Balance(*c.Office, "5001");
    // Leaves only the two recordings in the log, without the sign-in and the balance read.
    broker->ClearRequests();
    // Parsed from text so that the amount is exactly 12.34; the optional is dereferenced at once,
    // which is fine only because the literal is known to parse.
    const StaffFundsRequest req{"DEPOSIT", *core::ExactDecimal::Parse(u"12.34"), "MANUAL", "BT-9", "bank wire", "same-key-1"};
    const auto [first, e1] = Await(c.Office->RecordStaffFundsAsync("5001", req));
    const auto [again, e2] = Await(c.Office->RecordStaffFundsAsync("5001", req));
    ASSERT_TRUE(first && again);
    EXPECT_EQ(*again, *first);
    // The repeated answer gives the balance after the first booking, so the reply is the stored
    // outcome and not a second booking with the same key.
    EXPECT_EQ(first->BalanceAfter, again->BalanceAfter);
    const auto log = broker->Requests();
    // Both requests reach the server with the same body, so it is the server that recognises the
    // key. The client does not hold the second one back.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].Body, log[1].Body);
    EXPECT_TRUE(log[0].Body.contains(QStringLiteral(R"("amount":"12.34")")));
    EXPECT_DOUBLE_EQ(Balance(*c.Office, "5001"), before + 12.34);   // booked once

    // Entries the server would refuse, or that would have to be rounded to be booked, never leave.
    broker->ClearRequests();
    // Three separate reasons for a local refusal: an amount of 0, an empty idempotency key, and
    // 12.345 with no currency given, which has more than two decimals.
    for (const StaffFundsRequest& bad : {StaffFundsRequest{"DEPOSIT", 0, "MANUAL", "", "x", "k"}, StaffFundsRequest{"DEPOSIT", 5, "MANUAL", "", "x", ""},
                                         StaffFundsRequest{"DEPOSIT", *core::ExactDecimal::Parse(u"12.345"), "MANUAL", "", "x", "k2"}}) {
        const auto [value, error] = Await(c.Office->RecordStaffFundsAsync("5001", bad));
        EXPECT_FALSE(value);
        ASSERT_TRUE(error);
        // Status 0 marks a refusal made before sending, in contrast to an HTTP status from the
        // server.
        EXPECT_EQ(error->Status, 0);
    }
    EXPECT_TRUE(broker->Requests().isEmpty());
}

// The typed amount of a staff deposit is held to the decimals of the account's currency, as the form reads it, and
// leaves as typed: an amount the currency cannot hold is refused by the form and by the client, never rounded.
TEST_F(MoneyOpsTest, AStaffDepositLeavesAsTypedAndOneFinerThanTheAccountsCurrencyNeverLeaves) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    // The three accounts differ in the decimals their currency allows: none for JPY, three for
    // KWD, and two for the last one, which names no currency and whose form refuses a third
    // decimal.
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7501","owner":"cli-yen","balance":0,"currency":"JPY"})"), 200);
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7502","owner":"cli-dinar","balance":0,"currency":"KWD"})"), 200);
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7503","owner":"cli-dollar","balance":0})"), 200);
    // The amount on the wire has at least two decimals, whatever the currency: 1000 in JPY leaves
    // as "1000.00", while 12.345 in KWD keeps its third decimal. The balance comes back in the
    // currency's own form, "1000" and "12.345".
    const struct {
        const char* Account;
        const char* Typed;
        const char* Sent;         // nullptr: refused, nothing sent
        const char* After;        // the balance after, as the server writes it
        const char* FormError;    // the form's words
        const char* ClientError;  // the client's, for a request built without the form
    } cases[] = {
        {"7501", "1000", "1000.00", "1000", nullptr, nullptr},
        {"7501", "1000.5", nullptr, nullptr, "Enter the amount without decimals.", "An amount in JPY has no decimals."},
        {"7502", "12.345", "12.345", "12.345", nullptr, nullptr},
        {"7502", "0.0005", nullptr, nullptr, "Enter the amount with at most 3 decimals.", "An amount in KWD has at most 3 decimals."},
        {"7503", "10.1", "10.10", "10.10", nullptr, nullptr},
        {"7503", "10.015", nullptr, nullptr, "Enter the amount with at most 2 decimals.",
         "Enter an amount greater than 0, with at most 2 decimals."},
    };
    // Raised for each case, so that every recording has its own idempotency key and none is taken
    // for a repeat of an earlier one.
    int key = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.Account) + " " + k.Typed);
        const auto [form, formError] = Await(c.Office->FetchStaffFundsFormAsync(k.Account));
        ASSERT_TRUE(form);
        const QString typed = QString::fromLatin1(k.Typed);
        // The currency comes from the fetched form, so the decimals checked are those of the
        // account and not a fixed two.
        const auto problem = backoffice::StaffFundsForm::Validate(typed, {}, "desk", form->Currency);
        EXPECT_EQ(problem, k.FormError ? std::optional<QString>(k.FormError) : std::nullopt);
        // Built even when the form found a problem, because the client has to refuse the same
        // amount on its own, in its own words.
        const StaffFundsRequest req{"DEPOSIT", *core::ExactDecimal::Parse(typed), "MANUAL", "", "desk",
                                    QStringLiteral("ccy-%1").arg(++key), form->Currency};
        // Cleared after the form was fetched, so that an empty log proves the recording sent
        // nothing.
        broker->ClearRequests();
        const auto [done, error] = Await(c.Office->RecordStaffFundsAsync(k.Account, req));
        const auto log = broker->Requests();
        if (!k.Sent) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->Status, 0);
            EXPECT_EQ(error->Message, QString::fromLatin1(k.ClientError));
            EXPECT_TRUE(log.isEmpty());
            continue;
        }
        ASSERT_TRUE(done) << (error ? error->Message.toStdString() : std::string());
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].Body.contains(QStringLiteral(R"("amount":"%1")").arg(QLatin1String(k.Sent)))) << log[0].Body.toStdString();
        EXPECT_EQ(done->BalanceAfter, QString::fromLatin1(k.After));
    }
    // Only 12.345 was booked; had 0.0005 been rounded up and sent, the balance would be 12.346.
    EXPECT_DOUBLE_EQ(Balance(*c.Office, "7502"), 12.345);
}

// Supported() is remembered across calls and has three states: not known, false and true. Only an
// answer about the route itself may change it, so the steps move it from unknown to false, past
// two refusals that leave it alone, and then to true.
TEST_F(MoneyOpsTest, OnlyAMissingStaffFundsRouteTurnsTheFeatureOffAndARefusalWithACodeLeavesTheNote) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    // The remembered state is shared by the whole process; it is cleared here and again at the end
    // so that no other test starts with what this one learned.
    StaffFundsSupport::Reset();
    ASSERT_EQ(broker->Control("/dev/staff-funds", R"({"enabled":false})"), 200);
    const auto [none, missing] = Await(c.Office->FetchStaffFundsFormAsync("5001"));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->RouteMissing());
    EXPECT_EQ(StaffFundsSupport::Supported(), false);
    // Recording reports the missing route too, so the feature is found to be off whichever of the
    // two calls comes first.
    const auto [noRecord, stillMissing] = Await(c.Office->RecordStaffFundsAsync("5001", {"DEPOSIT", 1, "MANUAL", "", "x", "off-1"}));
    EXPECT_TRUE(stillMissing && stillMissing->RouteMissing());

    ASSERT_EQ(broker->Control("/dev/staff-funds", R"({"enabled":true})"), 200);
    // The note is one blank. The client lets it pass and the server refuses it with 400, which
    // shows in the status; a local refusal would have status 0.
    const auto [nothing, refused] = Await(c.Office->RecordStaffFundsAsync("5001", {"DEPOSIT", 1, "MANUAL", "", " ", "on-1"}));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Status, 400);
    EXPECT_EQ(refused->Code, QStringLiteral("NOTE_REQUIRED"));
    EXPECT_EQ(refused->Message, QStringLiteral("Write the reason."));
    EXPECT_EQ(StaffFundsSupport::Supported(), false);   // a refusal is no answer about the route
    const auto [noAccount, unknown] = Await(c.Office->FetchStaffFundsFormAsync("9999"));
    ASSERT_TRUE(unknown);
    // The same HTTP status as many missing routes have, so the status alone cannot decide; reading
    // it as "route missing" would switch the feature off because of one wrong account number.
    EXPECT_EQ(unknown->Status, 404);
    EXPECT_FALSE(unknown->RouteMissing());   // an unknown account is no missing route
    EXPECT_EQ(unknown->Message, QStringLiteral("This account was not found. Refresh and try again."));
    EXPECT_EQ(StaffFundsSupport::Supported(), false);
    // The first successful answer from the route turns the remembered state to true.
    EXPECT_TRUE(Await(c.Office->FetchStaffFundsFormAsync("5001")).first);
    EXPECT_EQ(StaffFundsSupport::Supported(), true);
    // The result is ignored on purpose: whatever this withdrawal is answered, the state has to
    // stay true.
    Await(c.Office->RecordStaffFundsAsync("5001", {"WITHDRAWAL", 999999, "MANUAL", "", "too much", "on-2"}));
    EXPECT_EQ(StaffFundsSupport::Supported(), true);
    // The funds list teaches it too: a row recorded by staff carries its source.
    StaffFundsSupport::Reset();
    ASSERT_TRUE(Await(c.Office->FetchFundsViewAsync("", "", "", "")).Ok());
    EXPECT_EQ(StaffFundsSupport::Supported(), true);
    StaffFundsSupport::Reset();
}

// Follows one withdrawal through dual approval and asks at each stage which step each admin is
// offered. The order is Mark for the first admin, then CancelMark for that admin and Confirm for
// the other, then None once it is completed.
TEST_F(MoneyOpsTest, TheQueueAnswerGivesEachAdminTheirOwnStepAndLocalFiguresMatchTheServers) {
    using backoffice::FundsFlow;
    using backoffice::FundsStep;
    using backoffice::FundsView;
    auto first = broker->Staff(QStringLiteral("admin2"));
    auto second = broker->Staff(QStringLiteral("admin"));
    Approval(*first.Office, "DUAL");
    const QString id = ClientAsks("5001", "WITHDRAWAL", "12.50");
    // Fetches the view anew on each call and as the given admin, because the step depends on
    // CurrentAdminId in the answer and on the present state of the row. A row that is not in the
    // list gives None, the same as a decided one.
    const auto stepFor = [&id](BackOfficeClient& o) {
        const FundsView view = Await(o.FetchFundsViewAsync("", "", "", "")).Value();
        for (const auto& row : view.Base.Rows)
            if (row.Id == id)
                return FundsFlow::StepOf(row, view.Base.CurrentAdminId, view.Base.WithdrawalApproval, true,
                                         FundsView::KycNotVerified(row, view.ExtraFor(row.Id)));
        return FundsStep::None;
    };
    EXPECT_EQ(stepFor(*first.Office), FundsStep::Mark);
    ASSERT_TRUE(Await(first.Office->FundsRequestActionAsync(id, "APPROVE", "")).Ok());
    // The same row gives different steps: whoever marked it may only take the mark back, and the
    // other admin may confirm it.
    EXPECT_EQ(stepFor(*first.Office), FundsStep::CancelMark);
    EXPECT_EQ(stepFor(*second.Office), FundsStep::Confirm);

    // The screen's own count of the rows agrees with the server's figures for the same rows.
    const FundsView view = Await(second.Office->FetchFundsViewAsync("", "", "", "")).Value();
    ASSERT_TRUE(view.Kpis);
    // Counted from the rows of the same answer and not of a later one, so that both sides describe
    // the same moment.
    const auto local = backoffice::FundsKpis::FromRows(view.Base.Rows, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(local.PendingWithdrawalCount, view.Kpis->PendingWithdrawalCount);
    EXPECT_EQ(local.PendingWithdrawalAmount, view.Kpis->PendingWithdrawalAmount);
    EXPECT_EQ(local.MarkedWithdrawals, view.Kpis->MarkedWithdrawals);
    EXPECT_EQ(local.RejectedAllTime, view.Kpis->RejectedAllTime);
    ASSERT_TRUE(Await(second.Office->FundsRequestActionAsync(id, "APPROVE", "")).Ok());
    EXPECT_EQ(stepFor(*second.Office), FundsStep::None);
    Approval(*first.Office, "SINGLE");
}

TEST_F(MoneyOpsTest, ATransferStaysWithinOneClientAndItsFreeMarginAndALostAnswerIsNeverSentAgain) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7101","owner":"cli-move","balance":300})"), 200);
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7102","owner":"cli-move","balance":0})"), 200);
    // Same owner as the other two but a demo account, so only the mode can be the reason for its
    // refusal.
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7103","owner":"cli-move","balance":0,"mode":"DEMO"})"), 200);
    ASSERT_EQ(broker->Control("/dev/transfers", R"({"dual":false})"), 200);
    // Each row breaks one rule: 300.01 is one cent more than the balance of 300, and 1.005 has one
    // decimal too many. That last one is refused by the server, so CreateTransferAsync does not
    // check decimals; MoneyDecisions::TransferAsync does so before sending.
    const struct {
        const char* From;
        const char* To;
        const char* Amount;
        const char* Code;
        QString Words;   // what the staff member reads, when the screen has its own words for it
    } refusals[] = {
        {"5001", "5002", "1.00", "NOT_SAME_CLIENT", FundsWindowText::SameClientRefusal},
        {"7101", "7103", "1.00", "MODE_MISMATCH", FundsWindowText::DemoLiveRefusal},
        {"7101", "7102", "300.01", "INSUFFICIENT_FREE_MARGIN", {}},
        {"7101", "7101", "1.00", "SAME_ACCOUNT", {}},
        {"7101", "7102", "1.005", "AMOUNT_INVALID", {}},
    };
    for (const auto& t : refusals) {
        SCOPED_TRACE(t.Code);
        const auto r = Await(c.Office->CreateTransferAsync(t.From, t.To, t.Amount, ""));
        EXPECT_EQ(r.Status(), 400);
        EXPECT_TRUE(r.ErrorBody().contains(QLatin1String(t.Code)));
        // Only two codes have words of their own; for the others just the code in the body is
        // checked.
        if (!t.Words.isEmpty()) {
            EXPECT_EQ(backoffice::ServerRefusal::From(r).Message, t.Words);
        }
    }
    // Typed as an exponent, sent as plain decimal text, booked once.
    const auto typed = Await(c.Office->CreateTransferAsync("7101", "7102", TransferRules::AmountText(QStringLiteral("3e1"), QStringLiteral("USD")), "typed"));
    // "3e1" has to become plain text for 30 before it leaves; the balances of 270 and 30 below
    // show that it was read as 30.
    ASSERT_EQ(typed.Status(), 201) << typed.ErrorBody().toStdString();
    EXPECT_DOUBLE_EQ(Balance(*c.Office, "7101"), 270);
    EXPECT_DOUBLE_EQ(Balance(*c.Office, "7102"), 30);
    // With drop "after" the server carries out the transfer and only the answer is lost, as the
    // balances below show. The fault is set after the earlier transfer so that it hits the next
    // one.
    broker->Control("/dev/fault", R"({"path":"/api/manage/transfers","method":"POST","drop":"after"})");
    broker->ClearRequests();
    const auto lost = Await(c.Office->CreateTransferAsync("7101", "7102", "120.00", "lost"));
    EXPECT_FALSE(lost.Ok());
    // The outcome is reported as unknown and not as failed, which is what keeps a caller from
    // simply sending again.
    EXPECT_EQ(lost.DeliveryState(), api::Delivery::OutcomeUnknown);
    EXPECT_EQ(broker->Requests().size(), 1);   // sent once, booked once
    // 270 less 120 is 150, and 30 plus 120 is 150; a second send would have left 30 and 270.
    EXPECT_DOUBLE_EQ(Balance(*c.Office, "7101"), 150);
    EXPECT_DOUBLE_EQ(Balance(*c.Office, "7102"), 150);
}

// A transfer's amount is held to the decimals of the from account's currency, read from the account list.
TEST_F(MoneyOpsTest, ATransferLeavesAsTypedAndOneFinerThanTheCurrencyNeverLeaves) {
    using backoffice::MoneyDecisions;
    using backoffice::MoneyRun;
    auto c = broker->Staff(QStringLiteral("admin2"));
    ASSERT_EQ(broker->Control("/dev/transfers", R"({"dual":false})"), 200);   // booked at once
    // Three pairs of accounts, each pair with one owner and one currency, so that only the amount
    // can be the reason for a refusal.
    for (const char* made : {R"({"number":"7511","owner":"cli-yen2","balance":5000,"currency":"JPY"})",
                             R"({"number":"7512","owner":"cli-yen2","balance":0,"currency":"JPY"})",
                             R"({"number":"7513","owner":"cli-dinar2","balance":50,"currency":"KWD"})",
                             R"({"number":"7514","owner":"cli-dinar2","balance":0,"currency":"KWD"})",
                             R"({"number":"7515","owner":"cli-dollar2","balance":50})", R"({"number":"7516","owner":"cli-dollar2","balance":0})"})
        ASSERT_EQ(broker->Control("/dev/client-account", QString::fromLatin1(made)), 200);
    // Read once, before any transfer, so from.Balance below is the starting balance in every case.
    // The amounts are small enough to fit either way.
    const auto accounts = Await(c.Office->FetchManageAccountsAsync());
    ASSERT_TRUE(accounts.Ok());
    // Records a failure and returns an empty account when the number is not found, so the test
    // reports it and runs on.
    const auto find = [&](const QString& number) {
        for (const auto& a : accounts.Value())
            if (a.AccountNumber == number)
                return a;
        ADD_FAILURE() << "no account " << number.toStdString();
        return backoffice::ManageAccount{};
    };
    const struct {
        const char* From;
        const char* To;
        const char* Typed;
        const char* Sent;    // nullptr: refused, nothing sent
        const char* Error;
        // The balance after this case with earlier ones included, so a refused case repeats the
        // figure before it, such as 1500 for "0.5".
        double ToAfter;
    } cases[] = {
        {"7511", "7512", "1500", "1500.00", nullptr, 1500},
        {"7511", "7512", "0.5", nullptr, "An amount in JPY has no decimals.", 1500},
        {"7513", "7514", "1.005", "1.005", nullptr, 1.005},
        {"7513", "7514", "1.0005", nullptr, "An amount in KWD has at most 3 decimals.", 1.005},
        {"7515", "7516", "1.005", nullptr, "An amount in USD has at most 2 decimals.", 0},
        {"7515", "7516", "12.34", "12.34", nullptr, 12.34},
    };
    backoffice::MoneyOnce once;
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.From) + " " + k.Typed);
        const backoffice::ManageAccount from = find(QString::fromLatin1(k.From));
        const QString typed = QString::fromLatin1(k.Typed);
        // The form's check and the send must refuse with the same words, so one expected text
        // serves both this and run.Error.
        EXPECT_EQ(TransferRules::Validate(typed, from.Balance, std::nullopt, from.Currency),
                  k.Error ? std::optional<QString>(k.Error) : std::nullopt);
        broker->ClearRequests();
        const MoneyRun run = Await(MoneyDecisions::TransferAsync(*c.Office, once, from.Id, from.AccountNumber, k.To, typed, from.Currency, "move"));
        QStringList posted;
        // Counts only POST requests, because TransferAsync may also read lists around the send and
        // these are not bookings.
        for (const auto& r : broker->Requests())
            if (r.Method == u"POST")
                posted << r.Body;
        if (k.Sent) {
            EXPECT_EQ(run.Outcome, MoneyRun::Kind::Done) << run.Error.toStdString();
            ASSERT_EQ(posted.size(), 1);
            EXPECT_TRUE(posted[0].contains(QStringLiteral(R"("amount":"%1")").arg(QLatin1String(k.Sent)))) << posted[0].toStdString();
        } else {
            EXPECT_EQ(run.Outcome, MoneyRun::Kind::Refused);
            EXPECT_EQ(run.Error, QString::fromLatin1(k.Error));
            EXPECT_TRUE(posted.isEmpty());
        }
        EXPECT_DOUBLE_EQ(Balance(*c.Office, k.To), k.ToAfter);
    }
}

// The look-up after a lost answer finds the booking by its exact amount, in the decimals of the account's currency:
// a dinar amount the server wrote rounded to cents would never be found, and the press would stay unsettled. Found,
// it names no desk, and the press is told so.
TEST_F(MoneyOpsTest, ALostAnswerInDinarsIsFoundByItsExactAmount) {
    using backoffice::MoneyDecisions;
    using backoffice::MoneyRun;
    auto c = broker->Staff(QStringLiteral("admin2"));
    ASSERT_EQ(broker->Control("/dev/transfers", R"({"dual":false})"), 200);   // booked at once
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7521","owner":"cli-dinar3","balance":50,"currency":"KWD"})"), 200);
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7522","owner":"cli-dinar3","balance":0,"currency":"KWD"})"), 200);
    // Counts everything that is not a GET, so that the look-ups after a lost answer do not hide or
    // imitate a second send.
    const auto posts = [] {
        int n = 0;
        for (const auto& r : broker->Requests())
            n += r.Method != u"GET" ? 1 : 0;
        return n;
    };
    backoffice::MoneyOnce once;
    broker->Control("/dev/fault", R"({"path":"/api/manage/transfers","method":"POST","drop":"after"})");
    broker->ClearRequests();
    // The transfer was booked, but its answer was dropped and the booking that is found does not
    // say which desk made it. So the run ends as Unknown with NotTellable, and not as Done.
    const MoneyRun moved = Await(MoneyDecisions::TransferAsync(*c.Office, once, "7521", "7521", "7522", "2.005", "KWD", "rent"));
    EXPECT_EQ(moved, (MoneyRun{MoneyRun::Kind::Unknown, {}, MoneyDecisions::NotTellable, {}})) << moved.Error.toStdString();
    EXPECT_TRUE(once.Unsettled("7521", MoneyDecisions::Transfer));   // nothing names whose it is: held
    EXPECT_EQ(posts(), 1);
    EXPECT_DOUBLE_EQ(Balance(*c.Office, "7522"), 2.005);

    broker->Control("/dev/fault", R"({"path":"/api/manage/accounts/7521/adjust-balance","method":"POST","drop":"after"})");
    // Cleared so that posts() counts the adjustment alone; otherwise the transfer above would make
    // it 2.
    broker->ClearRequests();
    // Goes out although a transfer on the same account is still unsettled: the guard holds each
    // kind of change separately for an account.
    const MoneyRun adjusted = Await(MoneyDecisions::AdjustAsync(*c.Office, once, "7521", "ADJUSTMENT", "10.015", "KWD", "fee refund"));
    EXPECT_EQ(adjusted, (MoneyRun{MoneyRun::Kind::Unknown, {}, MoneyDecisions::NotTellable, {}}));
    EXPECT_TRUE(once.Unsettled("7521", MoneyDecisions::Adjustment));
    EXPECT_EQ(posts(), 1);
    // 50 less 2.005 plus 10.015 gives 58.01. Rounding either amount to cents would miss this
    // figure.
    EXPECT_DOUBLE_EQ(Balance(*c.Office, "7521"), 58.01);
}

// A transfer waits in the approvals queue for a second staff member; approval checks the money again and moves it.
TEST_F(MoneyOpsTest, ATransferWaitsForASecondStaffMemberWhoMovesItOnlyWhileTheMoneyIsThere) {
    // Nothing here switches dual approval of transfers on or off, so the test relies on transfers
    // being held for a second person when it starts.
    auto asker = broker->Staff(QStringLiteral("admin2"));
    auto other = broker->Staff(QStringLiteral("admin"));
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7301","owner":"cli-four","balance":500})"), 200);
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7302","owner":"cli-four","balance":0})"), 200);
    // Looks a request up by its note, so each note in this test must be unique. It asks for all
    // requests and not only open ones, since the last checks need to find a rejected one.
    const auto pendingOf = [&](const QString& note) -> std::optional<backoffice::BalanceAdjustmentRequest> {
        const auto all = Await(other.Office->FetchBalanceAdjustmentRequestsAsync(true));
        for (const auto& r : all.Value())
            if (r.Note == note)
                return r;
        return std::nullopt;
    };

    const auto asked = Await(asker.Office->CreateTransferAsync("7301", "7302", "200.00", "four eyes"));
    // 202 says that the transfer was accepted and held; 201 would mean booked.
    ASSERT_EQ(asked.Status(), 202) << asked.ErrorBody().toStdString();
    EXPECT_TRUE(asked.Value().Get(u"pending").Bool().value_or(false));
    EXPECT_DOUBLE_EQ(Balance(*asker.Office, "7301"), 500);
    EXPECT_DOUBLE_EQ(Balance(*asker.Office, "7302"), 0);
    const auto waiting = pendingOf(QStringLiteral("four eyes"));
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->Status, QStringLiteral("PENDING"));
    EXPECT_EQ(waiting->KindLabel(), QStringLiteral("TRANSFER"));
    EXPECT_EQ(waiting->AccountNumber, QStringLiteral("7301"));
    EXPECT_EQ(waiting->ToAccountNumber, QStringLiteral("7302"));
    EXPECT_EQ(waiting->Amount, 200);

    // The requester cannot approve it; a second transfer asked meanwhile leaves too little for the first.
    const auto own = Await(asker.Office->ReviewBalanceAdjustmentAsync(waiting->Id, true, {}));
    EXPECT_EQ(own.Status(), 403);
    EXPECT_TRUE(own.ErrorBody().contains(QStringLiteral("OWN_REQUEST")));
    // The first 200 is still waiting, yet 400 of the 500 can be asked for as well: a waiting
    // transfer reserves no money. That is why the funds have to be checked again at approval.
    ASSERT_EQ(Await(asker.Office->CreateTransferAsync("7301", "7302", "400.00", "second")).Status(), 202);
    ASSERT_TRUE(Await(other.Office->ReviewBalanceAdjustmentAsync(pendingOf(QStringLiteral("second"))->Id, true, {})).Ok());
    EXPECT_DOUBLE_EQ(Balance(*asker.Office, "7301"), 100);
    // Only 100 is left for a transfer of 200. The refusal leaves the request PENDING, so it can
    // still be rejected, or approved once the money is there.
    const auto short_ = Await(other.Office->ReviewBalanceAdjustmentAsync(waiting->Id, true, {}));
    EXPECT_EQ(short_.Status(), 400);
    EXPECT_TRUE(short_.ErrorBody().contains(QStringLiteral("INSUFFICIENT_FREE_MARGIN")));
    EXPECT_EQ(pendingOf(QStringLiteral("four eyes"))->Status, QStringLiteral("PENDING"));
    EXPECT_DOUBLE_EQ(Balance(*asker.Office, "7301"), 100);

    // Rejected: nothing moves.
    ASSERT_TRUE(Await(other.Office->ReviewBalanceAdjustmentAsync(waiting->Id, false, QStringLiteral("no"))).Ok());
    EXPECT_EQ(pendingOf(QStringLiteral("four eyes"))->Status, QStringLiteral("REJECTED"));
    EXPECT_DOUBLE_EQ(Balance(*asker.Office, "7301"), 100);
    // Holds only the 400 of the second transfer.
    EXPECT_DOUBLE_EQ(Balance(*asker.Office, "7302"), 400);
}

// A transfer that waits for a second staff member is told as held, never as done, also when its answer is lost.
TEST_F(MoneyOpsTest, ATransferHeldForASecondStaffMemberIsToldHeldWithItsRequestEvenWhenTheAnswerIsLost) {
    using backoffice::MoneyDecisions;
    using backoffice::MoneyRun;
    auto c = broker->SignedIn(QStringLiteral("admin2"));
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7331","owner":"cli-held","balance":500})"), 200);
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7332","owner":"cli-held","balance":0})"), 200);
    const auto posts = [] {
        int n = 0;
        for (const auto& r : broker->Requests())
            n += r.Method == u"POST" ? 1 : 0;
        return n;
    };
    backoffice::MoneyOnce once;
    // Done means that the press is settled, not that the money moved; Status PENDING and the
    // request id are what tell a held transfer from a booked one.
    const MoneyRun held = Await(MoneyDecisions::TransferAsync(*c.Office, once, "7331", "7331", "7332", "20.00", "USD", "held one"));
    EXPECT_EQ(held.Outcome, MoneyRun::Kind::Done);
    EXPECT_EQ(held.Status, QStringLiteral("PENDING"));
    EXPECT_TRUE(held.RequestId.startsWith(u"bar-")) << held.RequestId.toStdString();

    // The server takes the request into the queue and only the answer is lost.
    broker->Control("/dev/fault", R"({"path":"/api/manage/transfers","method":"POST","drop":"after"})");
    broker->ClearRequests();
    // Amount and note differ from the first request, so the look-up has to pick the right one of
    // two waiting transfers.
    const MoneyRun lost = Await(MoneyDecisions::TransferAsync(*c.Office, once, "7331", "7331", "7332", "30.00", "USD", "lost one"));
    EXPECT_EQ(posts(), 1);
    // Told as Done here, although a booked transfer with a lost answer ends as Unknown: the
    // approval queue names who asked, so the request can be matched to this staff member.
    EXPECT_EQ(lost.Outcome, MoneyRun::Kind::Done) << lost.Error.toStdString();
    EXPECT_EQ(lost.Status, QStringLiteral("PENDING"));
    EXPECT_FALSE(lost.RequestId.isEmpty());
    // Guards against the look-up returning the older request, which is also still waiting.
    EXPECT_NE(lost.RequestId, held.RequestId);
    EXPECT_DOUBLE_EQ(Balance(*c.Office, "7331"), 500);
    EXPECT_DOUBLE_EQ(Balance(*c.Office, "7332"), 0);
}

// Credit is never taken below 0: a removal larger than the credit is refused, not clamped.
TEST_F(MoneyOpsTest, ACreditRemovalLargerThanTheCreditIsRefusedAndChangesNothing) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7311","owner":"cli-credit","balance":100})"), 200);
    // Reads the credit anew on each call. A missing account gives -1, which matches none of the
    // expected values and so fails the check.
    const auto credit = [&c] {
        const auto accounts = Await(c.Office->FetchManageAccountsAsync());
        for (const auto& a : accounts.Value())
            if (a.AccountNumber == u"7311")
                return a.Credit;
        return -1.0;
    };
    ASSERT_TRUE(Await(c.Office->AdjustCreditAsync(QStringLiteral("7311"), QStringLiteral("50"), QStringLiteral("USD"), QStringLiteral("bonus"))).Ok());
    ASSERT_DOUBLE_EQ(credit(), 50);
    EXPECT_EQ(Await(c.Office->AdjustCreditAsync(QStringLiteral("7311"), QStringLiteral("-80"), QStringLiteral("USD"), QStringLiteral("take back"))).Status(), 400);
    const api::JsonBody::Object take{{"amount", "-80.00"}, {"note", "take back"}};
    // The same removal is posted raw, past the client's own method, so that the refusal examined
    // is the server's answer with its field errors.
    const auto over = Await(ondel::api::Raw(*c.Api).PostJsonAsync(QStringLiteral("/api/manage/accounts/7311/credit"), api::JsonBody::Value(take)));
    EXPECT_EQ(over.Status(), 400);
    const auto refusal = backoffice::ServerRefusal::From(over);
    ASSERT_EQ(refusal.FieldErrors.size(), 1);
    EXPECT_EQ(refusal.FieldErrors[0].first, QStringLiteral("amount"));
    // The message names the credit that is really there, so the staff member sees how much can be
    // taken.
    EXPECT_TRUE(refusal.FieldErrors[0].second.contains(QStringLiteral("50.00"))) << refusal.FieldErrors[0].second.toStdString();
    EXPECT_DOUBLE_EQ(credit(), 50);
    // Taking exactly what is left is allowed; one cent below zero is refused again two lines on.
    ASSERT_TRUE(Await(c.Office->AdjustCreditAsync(QStringLiteral("7311"), QStringLiteral("-50"), QStringLiteral("USD"), QStringLiteral("all of it"))).Ok());
    EXPECT_DOUBLE_EQ(credit(), 0);
    EXPECT_EQ(Await(c.Office->AdjustCreditAsync(QStringLiteral("7311"), QStringLiteral("-0.01"), QStringLiteral("USD"), QStringLiteral("below 0"))).Status(), 400);

    // Nor is credit taken from under open positions: a removal that would bring them to margin call is refused.
    ASSERT_TRUE(Await(c.Office->AdjustCreditAsync(QStringLiteral("7311"), QStringLiteral("400"), QStringLiteral("USD"), QStringLiteral("bonus"))).Ok());
    api::JsonBody::Object open{{"accountId", "7311"}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "0.30"}};
    ASSERT_TRUE(Await(c.Office->OpenPositionForAccountAsync(open)).Ok());
    // Answered with 409 and not 400: the amount is within the credit of 400, but the open position
    // needs it as backing. A removal of 100 still passes below, so it is the remaining margin that
    // decides, not the open position as such.
    EXPECT_EQ(Await(c.Office->AdjustCreditAsync(QStringLiteral("7311"), QStringLiteral("-300"), QStringLiteral("USD"), QStringLiteral("too much"))).Status(), 409);
    EXPECT_DOUBLE_EQ(credit(), 400);
    EXPECT_TRUE(Await(c.Office->AdjustCreditAsync(QStringLiteral("7311"), QStringLiteral("-100"), QStringLiteral("USD"), QStringLiteral("some"))).Ok());
    EXPECT_DOUBLE_EQ(credit(), 300);
    // Closes the position, so that the account does not keep an open one after the test.
    EXPECT_TRUE(Await(c.Office->CloseBulkAsync(QStringLiteral("ALL"), {}, QStringLiteral("7311"))).Ok());
}

// A second press while a send is in flight sends nothing; a lost answer is settled by reading the list again.
TEST_F(MoneyOpsTest, EachMoneyButtonSendsOnceAndALostAnswerIsReadBackNotResent) {
    using backoffice::MoneyDecisions;
    using backoffice::MoneyRun;
    auto c = broker->SignedIn(QStringLiteral("admin2"));
    auto other = broker->Staff(QStringLiteral("admin"));
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7201","owner":"cli-once","balance":100})"), 200);
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7202","owner":"cli-once","balance":0})"), 200);
    ASSERT_EQ(broker->Control("/dev/transfers", R"({"dual":false})"), 200);
    // Two guards with different windows: this one keeps the default double-click time, in which an
    // equal press counts as the same one; the other has a window of 0, so each press made after
    // the last was answered counts as new.
    backoffice::MoneyOnce moving;
    backoffice::MoneyOnce once(0);
    const auto posts = [] {
        int n = 0;
        for (const auto& r : broker->Requests())
            n += r.Method != u"GET" ? 1 : 0;
        return n;
    };

    // An earlier transfer just like it, pressed longer than a double click before, is not taken for the lost one.
    ASSERT_EQ(Await(MoneyDecisions::TransferAsync(*c.Office, moving, "7201", "7201", "7202", "10", "USD", "rent")).Outcome, MoneyRun::Kind::Done);
    // Waits out the double-click window. Otherwise the next transfer, which has the same accounts,
    // amount and note, would be taken for a repeat of this one and not be sent.
    QTest::qWait(moving.DoubleClickMs + 100);
    broker->Control("/dev/fault", R"({"path":"/api/manage/transfers","method":"POST","drop":"after"})");
    broker->ClearRequests();
    // The task starts running when it is created and is awaited further down, so the send is in
    // flight during the next press. "1e1" and "10" count as the same amount, so the typed form
    // does not matter for spotting a repeat.
    QCoro::Task<MoneyRun> pressed = MoneyDecisions::TransferAsync(*c.Office, moving, "7201", "7201", "7202", "1e1", "USD", "rent");
    // The same change pressed again while it is out is that press: it sends nothing and says so.
    EXPECT_EQ(Await(MoneyDecisions::TransferAsync(*c.Office, moving, "7201", "7201", "7202", "10", "USD", "rent")),
              (MoneyRun{MoneyRun::Kind::Busy, {}, MoneyDecisions::JustSent, {}}));
    // Its answer lost, it is read back: the new leg, which the audit log names this staff member's, and no more:
    // another session of the same staff member would read alike.
    const MoneyRun lost = Await(std::move(pressed));
    EXPECT_EQ(lost, (MoneyRun{MoneyRun::Kind::Unknown, {}, MoneyDecisions::NotTellable, {}})) << lost.Error.toStdString();
    // One send for both presses, with the log cleared after the earlier transfer.
    EXPECT_EQ(posts(), 1);
    // 100 less the earlier 10 and the lost 10; the lost transfer was booked.
    EXPECT_DOUBLE_EQ(Balance(*c.Office, "7201"), 80);
    // A guard made again finds the lost transfer held: it tells what is on the account first and sends nothing.
    backoffice::MoneyOnce fresh;
    // The lost transfer is remembered outside the guard object, as a new guard still finds it. The
    // check is by account and kind: even a transfer to another account with another amount is
    // stopped first.
    EXPECT_EQ(Await(MoneyDecisions::TransferAsync(*c.Office, fresh, "7201", "7201", "5001", "1", "USD", "x")),
              (MoneyRun{MoneyRun::Kind::Unknown, {}, MoneyDecisions::ShownOnAccount, {}}));
    EXPECT_EQ(posts(), 1);
    // Now that the earlier booking has been told, the same press is sent, and the server refuses
    // it because 5001 belongs to another client.
    const MoneyRun refused = Await(MoneyDecisions::TransferAsync(*c.Office, fresh, "7201", "7201", "5001", "1", "USD", "x"));
    EXPECT_EQ(refused.Outcome, MoneyRun::Kind::Refused);
    EXPECT_EQ(refused.Error, FundsWindowText::SameClientRefusal);
    // The account's funds history shows each transfer once, in its own chip and total.
    const auto history = Await(c.Office->FetchFundsHistoryAsync("7201"));
    ASSERT_TRUE(history.Ok());
    // Two transfers from this account were booked, so two lines; the legs on the other account do
    // not appear here.
    EXPECT_EQ(history.Value().Filter(QStringLiteral("TRANSFER")).size(), 2);
    // The sign is the typographic minus U+2212 and not a hyphen, which matters when comparing or
    // changing the text.
    EXPECT_EQ(history.Value().TotalsText(QStringLiteral("TRANSFER")), QStringLiteral("Transfers \u221220.00 USD"));

    // A funds decision whose answer is lost reads as done once the list shows it decided.
    const QString deposit = ClientAsks("5001", "DEPOSIT", "7.00");
    const double before = Balance(*c.Office, "5001");
    // The path ends in a slash and carries no id, so the fault matches by the start of the path
    // and also fits the request made above.
    broker->Control("/dev/fault", R"({"path":"/api/manage/funds-requests/","method":"PATCH","drop":"after"})");
    broker->ClearRequests();
    const MoneyRun decided = Await(MoneyDecisions::DecideAsync(*c.Office, once, deposit, "APPROVE", ""));
    // The decision can be settled as Done because the list shows the state of this one request by
    // its id; with a transfer or an adjustment there is only a booking that others could have
    // made.
    EXPECT_EQ(decided, (MoneyRun{MoneyRun::Kind::Done, "COMPLETED", {}}));
    EXPECT_EQ(posts(), 1);
    EXPECT_DOUBLE_EQ(Balance(*c.Office, "5001"), before + 7);

    // So does a review of a balance adjustment; its own requester is refused in words.
    ASSERT_TRUE(Await(c.Office->AdjustBalanceAsync("5001", "900", "USD", "once")).Value().Pending);
    const QString bar = Await(c.Office->FetchBalanceAdjustmentRequestsAsync(false)).Value()[0].Id;
    // Runs before the fault is set, so this refusal comes from a real answer.
    const MoneyRun own = Await(MoneyDecisions::ReviewAsync(*c.Office, once, bar, true, ""));
    EXPECT_EQ(own.Outcome, MoneyRun::Kind::Refused);
    EXPECT_FALSE(own.Error.isEmpty());
    broker->Control("/dev/fault", R"({"path":"/api/manage/balance-adjustment-requests/","method":"POST","drop":"after"})");
    const MoneyRun reviewed = Await(MoneyDecisions::ReviewAsync(*other.Office, once, bar, true, "ok"));
    EXPECT_EQ(reviewed, (MoneyRun{MoneyRun::Kind::Done, "APPROVED", {}}));
    // 7 from the deposit and 900 from the approved adjustment, each booked once although both
    // answers were lost.
    EXPECT_DOUBLE_EQ(Balance(*c.Office, "5001"), before + 907);
}

// A balance or credit button: the typed amount is refused locally or booked as typed, one send per account and kind,
// and a lost answer is settled from the ledger, the account's credit or the approval queue, never by sending again.
TEST_F(MoneyOpsTest, AnAdjustmentIsBookedExactlyOnceWhateverHappensToItsAnswer) {
    using backoffice::MoneyOnce;
    using backoffice::MoneyDecisions;
    using backoffice::MoneyRun;
    auto c = broker->SignedIn(QStringLiteral("admin2"));
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7301","owner":"cli-adjust","balance":100})"), 200);
    MoneyOnce once(0);   // each press after the last one is told
    // Returns the task and does not wait for it, so a test can press again while the first send is
    // out. The arguments view string literals, which live long enough for the task.
    const auto adjust = [&](const char* kind, const char* amount, const char* note) {
        return MoneyDecisions::AdjustAsync(*c.Office, once, "7301", QLatin1String(kind), QLatin1String(amount), "USD", QLatin1String(note));
    };
    // Counts POSTs by the end of the target, so that the two routes adjust-balance and credit can
    // be told apart.
    const auto sends = [](const char* suffix) {
        int n = 0;
        for (const auto& r : broker->Requests())
            n += r.Method == u"POST" && r.Target.endsWith(QLatin1String(suffix)) ? 1 : 0;
        return n;
    };
    const auto account = [&] {
        const auto accounts = Await(c.Office->FetchManageAccountsAsync());
        for (const auto& a : accounts.Value())
            if (a.AccountNumber == u"7301")
                return a;
        ADD_FAILURE() << "no account 7301";
        return backoffice::ManageAccount{};
    };

    // More decimals than a dollar has: refused in words, nothing asked or sent.
    broker->ClearRequests();
    // Refused before anything is asked: not even the reads that come before a send appear in the
    // log.
    const MoneyRun fine = Await(adjust("CREDIT", "12.345", "bonus"));
    EXPECT_EQ(fine, (MoneyRun{MoneyRun::Kind::Refused, {}, QStringLiteral("An amount in USD has at most 2 decimals."), {}}));
    EXPECT_TRUE(broker->Requests().isEmpty());
    EXPECT_EQ(Await(adjust("CREDIT", "12.34", "bonus")), (MoneyRun{MoneyRun::Kind::Done, "COMPLETED", {}, {}}));
    // Compared as exact decimals, so the binary rounding of 12.34 as a double plays no part.
    EXPECT_EQ(core::ExactDecimal::FromDouble(account().Credit), core::ExactDecimal::Parse(u"12.34"));

    // The answer is lost after the server booked it: a second press meanwhile sends nothing, and the first is told
    // what the server shows: the ledger shows the booking, and the audit log names this staff member, not which of
    // the staff member's sessions booked it. Pressed again, it tells so once more and sends nothing.
    broker->Control("/dev/fault", R"({"path":"/api/manage/accounts/7301/adjust-balance","method":"POST","drop":"after"})");
    broker->ClearRequests();
    QCoro::Task<MoneyRun> pressed = adjust("ADJUSTMENT", "25.5", "fee refund");
    // Busy is already true without awaiting, since the task has begun; that is what stops the
    // press in the next line.
    EXPECT_TRUE(once.Busy("7301", "ADJUSTMENT"));
    // With a window of 0 the reason is StillSending; a guard with the default window gives
    // JustSent for an equal press.
    EXPECT_EQ(Await(adjust("ADJUSTMENT", "25.5", "fee refund")), (MoneyRun{MoneyRun::Kind::Busy, {}, MoneyDecisions::StillSending, {}}));
    const MoneyRun untold{MoneyRun::Kind::Unknown, {}, MoneyDecisions::NotTellable, {}};
    const MoneyRun shown{MoneyRun::Kind::Unknown, {}, MoneyDecisions::ShownOnAccount, {}};
    EXPECT_EQ(Await(std::move(pressed)), untold);
    // The second press after the loss gets a different text: it is told that the change is on the
    // account, and it is not sent.
    EXPECT_EQ(Await(adjust("ADJUSTMENT", "25.5", "fee refund")), shown);
    EXPECT_EQ(sends("/adjust-balance"), 1);
    EXPECT_DOUBLE_EQ(account().Balance, 125.5);

    // Lost before the server did anything: the account does not show it, so the next press sends it, once.
    broker->Control("/dev/fault", R"({"path":"/api/manage/accounts/7301/adjust-balance","method":"POST","drop":"before"})");
    broker->ClearRequests();
    EXPECT_EQ(Await(adjust("ADJUSTMENT", "4.50", "fee refund")).Outcome, MoneyRun::Kind::Unknown);
    EXPECT_DOUBLE_EQ(account().Balance, 125.5);
    EXPECT_EQ(Await(adjust("ADJUSTMENT", "4.50", "fee refund")), (MoneyRun{MoneyRun::Kind::Done, "COMPLETED", {}, {}}));
    // Two sends but one booking: the first never took effect, and 125.5 plus 4.50 gives 130.
    EXPECT_EQ(sends("/adjust-balance"), 2);
    EXPECT_DOUBLE_EQ(account().Balance, 130);

    // Lost, and the look-up cannot read the queue either: the next press reads again first, finds it booked by this
    // staff member (by which session, the server does not say) and sends nothing.
    broker->Control("/dev/fault", R"({"path":"/api/manage/accounts/7301/adjust-balance","method":"POST","drop":"after"})");
    broker->Control("/dev/fault", R"({"path":"/api/manage/balance-adjustment-requests","method":"GET"})");   // the read before the send
    // Faults on the same route are used up in order: the one above takes the read before the send,
    // and this one answers 403 to the look-up after it.
    broker->Control("/dev/fault", R"({"path":"/api/manage/balance-adjustment-requests","method":"GET","status":403})");
    broker->ClearRequests();
    EXPECT_EQ(Await(adjust("ADJUSTMENT", "1.25", "late")).Outcome, MoneyRun::Kind::Unknown);
    // The queue can be read again now, so this press does the look-up that failed before and finds
    // the booking instead of adding a second 1.25.
    EXPECT_EQ(Await(adjust("ADJUSTMENT", "1.25", "late")), shown);
    EXPECT_EQ(sends("/adjust-balance"), 1);
    EXPECT_DOUBLE_EQ(account().Balance, 131.25);

    // A credit whose answer is lost is read from its line in the account's ledger; a large change from the queue
    // that holds it, which names who asked.
    broker->Control("/dev/fault", R"({"path":"/api/manage/accounts/7301/credit","method":"POST","drop":"after"})");
    EXPECT_EQ(Await(adjust("CREDIT", "0.66", "bonus")), untold);
    // 12.34 plus the 0.66 whose answer was lost makes 13, so the credit was booked once.
    EXPECT_EQ(core::ExactDecimal::FromDouble(account().Credit), core::ExactDecimal::Parse(u"13"));
    broker->Control("/dev/fault", R"({"path":"/api/manage/accounts/7301/adjust-balance","method":"POST","drop":"after"})");
    broker->ClearRequests();
    // 600 is held for approval. Its request in the queue names who asked, so the run ends as Done
    // with PENDING although the answer was lost.
    const MoneyRun held = Await(adjust("ADJUSTMENT", "600", "correction"));
    EXPECT_EQ(held.Outcome, MoneyRun::Kind::Done) << held.Error.toStdString();
    EXPECT_EQ(held.Status, QStringLiteral("PENDING"));
    const auto queue = Await(c.Office->FetchBalanceAdjustmentRequestsAsync(false));
    ASSERT_TRUE(queue.Ok());
    ASSERT_FALSE(queue.Value().isEmpty());
    EXPECT_EQ(held.RequestId, queue.Value()[0].Id);
    EXPECT_EQ(sends("/adjust-balance"), 1);
    // Unchanged, because a held adjustment does not touch the balance until it is approved.
    EXPECT_DOUBLE_EQ(account().Balance, 131.25);
    // An answered one names its request too.
    const MoneyRun answered = Await(adjust("ADJUSTMENT", "700", "correction"));
    EXPECT_EQ(answered.Status, QStringLiteral("PENDING"));
    // The list is read again, since the newer request of 700 now stands first and not the one of
    // 600.
    EXPECT_EQ(answered.RequestId, Await(c.Office->FetchBalanceAdjustmentRequestsAsync(false)).Value()[0].Id);
}

// Tells apart three refusals that are all 403: no right to the money pages, a read-only role, and
// an account outside the staff member's scope.
TEST_F(MoneyOpsTest, MoneyRoutesRefuseByRightScopeAndReadOnly) {
    // Puts a request on 5002, so that the teller's list, limited to 5001, has something it must
    // leave out.
    ClientAsks("5002", "DEPOSIT", "1.00");
    auto support = broker->Staff(QStringLiteral("support"));
    auto readonly = broker->Staff(QStringLiteral("readonly"));
    auto teller = broker->Staff(QStringLiteral("teller"));
    const auto forbidden = Await(support.Office->FetchFundsViewAsync("", "", "", ""));
    EXPECT_EQ(forbidden.Status(), 403);
    EXPECT_TRUE(forbidden.ErrorBody().contains(QStringLiteral("FORBIDDEN")));
    EXPECT_EQ(Await(support.Office->FetchPaymentMethodsAsync()).Status(), 403);
    const auto ro = Await(readonly.Office->CreateTransferAsync("7001", "7002", "1.00", ""));
    EXPECT_EQ(ro.Status(), 403);
    EXPECT_TRUE(ro.ErrorBody().contains(QStringLiteral("READ_ONLY")));
    // Read-only bars the change but not the reading.
    EXPECT_TRUE(Await(readonly.Office->FetchTransfersAsync()).Ok());
    const auto [form, scope] = Await(teller.Office->FetchStaffFundsFormAsync("5002"));
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->Status, 403);
    // A refusal by scope must not look like a missing route, or the staff funds feature would be
    // taken as absent.
    EXPECT_FALSE(scope->RouteMissing());
    const auto rows = Await(teller.Office->FetchFundsRequestsAsync());
    ASSERT_TRUE(rows.Ok());
    // Lists are narrowed and not refused: the call succeeds and simply leaves out rows of other
    // accounts.
    for (const auto& r : rows.Value().Rows)
        EXPECT_EQ(r.AccountNumber, QStringLiteral("5001"));
    const auto [noId, refused] = Await(teller.Office->FetchStaffFundsFormAsync(".."));
    // ".." is no valid path segment, so the client refuses it itself and the words are its own.
    EXPECT_EQ(refused->Message, BackOfficeClient::InvalidIdentifier);
}

// A staff member who holds the money permission but not the account is told so, in the same words on every money
// path, and never that a permission is missing.
TEST_F(MoneyOpsTest, AnAccountOutsideTheStaffMembersScopeIsSaidSoOnEveryMoneyPath) {
    using backoffice::MoneyDecisions;
    using backoffice::MoneyRun;
    auto teller = broker->Staff(QStringLiteral("teller"));   // client money, scoped to 5001
    BackOfficeClient& o = *teller.Office;
    const QString request = ClientAsks("5002", "DEPOSIT", "3.00");
    // The decision uses a guard with a window of 0 and the three account changes share another, in
    // which credit, adjustment and transfer are separate kinds and do not block each other.
    backoffice::MoneyOnce once(0);
    backoffice::MoneyOnce adjusting;
    const QString words = backoffice::ServerRefusal::OutOfScopeText;

    const auto [form, formError] = Await(o.FetchStaffFundsFormAsync("5002"));
    const auto [booked, depositError] = Await(o.RecordStaffFundsAsync("5002", {"DEPOSIT", 5, "MANUAL", "", "cash desk", "scope-1"}));
    // Both errors are read without a further check below, so they have to be present here.
    ASSERT_TRUE(formError && depositError);
    EXPECT_FALSE(form || booked);
    // The elements of a braced list are evaluated in order, so each call is finished before the
    // next begins. In the transfer it is the from account that lies outside the scope, while 5001
    // is within it.
    const MoneyRun runs[] = {
        Await(MoneyDecisions::AdjustAsync(o, adjusting, "5002", MoneyDecisions::Credit, "10", "USD", "bonus")),
        Await(MoneyDecisions::AdjustAsync(o, adjusting, "5002", MoneyDecisions::Adjustment, "-2.50", "USD", "fee")),
        Await(MoneyDecisions::TransferAsync(o, adjusting, "5002", "5002", "5001", "1", "USD", "move")),
        Await(MoneyDecisions::DecideAsync(o, once, request, "APPROVE", "")),
    };
    const QString said[] = {formError->Message, depositError->Message, runs[0].Error, runs[1].Error, runs[2].Error, runs[3].Error};
    // The difference of the two addresses is the index in said, so a failure shows which of the
    // six paths spoke differently.
    for (const QString& message : said)
        EXPECT_EQ(message.toStdString(), words.toStdString()) << &message - said;
    // Refused and not Unknown: the server answered clearly, so nothing is left to look up and a
    // guard has no reason to hold the account.
    for (const MoneyRun& run : runs)
        EXPECT_EQ(run.Outcome, MoneyRun::Kind::Refused);
    EXPECT_EQ(formError->Status, 403);
    EXPECT_FALSE(formError->RouteMissing());
}

}  // namespace
}  // namespace ondel::test
