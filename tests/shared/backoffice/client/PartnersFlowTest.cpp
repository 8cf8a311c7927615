/*
 * Pays partner commission through IbPayouts against a live test broker and compares what the
 * client reports with what the server then holds. A test first links a partner account to a client
 * account and books an amount owed on that link, then pays it and reads balances, owed amounts and
 * the request log back. The tests use separate account numbers, because they work on the broker
 * that the static helpers share. Dual approval is expected to be on at the start of a test, so a
 * test that turns it off turns it on again.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/partners/IbImpact.h"
#include "shared/backoffice/partners/IbPayouts.h"

namespace ondel::test {
namespace {

using backoffice::IbMenu;
using backoffice::IbPartner;
using backoffice::IbPayouts;
using backoffice::IbRelationship;
using backoffice::PayoutReport;
using backoffice::PayoutResult;
using backoffice::SendOnce;

class PartnersFlowTest : public StaffSuite {
protected:
    // A partner account, its client's account and the link between them owing the amount.
    static void Linked(backoffice::BackOfficeClient& office, const QString& ib, const QString& client, const char* owed) {
        ASSERT_EQ(broker->Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"o-%1","balance":0})").arg(ib)), 200);
        ASSERT_EQ(broker->Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"o-%1","balance":0})").arg(client)), 200);
        const auto made = Await(office.CreateIbRelationshipAsync(ib, client, "PER_LOT", 5));
        ASSERT_TRUE(made.Ok()) << made.ErrorBody().toStdString();
        Owe(made.Value().Get(u"id").String(), owed);
    }
    // The amount travels as decimal text, so the figure owed is not rounded through a double on
    // its way to the broker.
    static void Owe(const QString& link, const char* amount) {
        ASSERT_EQ(broker->Control("/dev/ib-commission", QStringLiteral(R"({"relationshipId":"%1","amount":"%2"})").arg(link, amount)), 200);
    }
    // Reads the links anew on every call, so the result shows what the server holds now, while a
    // copy taken before a payout keeps the old amount owed. An unknown number is recorded as a
    // test failure and yields a default partner, so the caller goes on running.
    static IbPartner PartnerOf(backoffice::BackOfficeClient& office, const QString& number) {
        for (const IbPartner& p : IbPartner::Of(Await(office.FetchIbRelationshipsAsync()).Value()))
            if (p.Number == number)
                return p;
        ADD_FAILURE() << "no partner " << number.toStdString();
        return {};
    }
    static int Payouts() {
        int n = 0;
        // The condition converts to 0 or 1. It counts a PATCH to a single link whatever its answer
        // was, so a refused payout counts as well.
        for (const auto& r : broker->Requests())
            n += r.Method == u"PATCH" && r.Target.startsWith(u"/api/manage/ib-relationships/");
        return n;
    }
};

TEST_F(PartnersFlowTest, PayAllSendsOnceCreditsAtOnceAndRefusesASuspendedPartner) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    Linked(*c.Office, "7401", "7402", "10.00");
    Linked(*c.Office, "7403", "7404", "20.00");
    // The suspension comes after the commission is booked, so 7403 still has 20.00 due and stays
    // in the plan below: two due, none skipped. It is the server that refuses it.
    ASSERT_TRUE(Await(c.Office->SuspendPartnerAsync("7403", "fraud check")).Ok());
    ASSERT_EQ(broker->Control("/dev/ib-payouts", R"({"dual":false})"), 200);

    const auto [due, skipped] = IbMenu::PayPlan({PartnerOf(*c.Office, "7401"), PartnerOf(*c.Office, "7403")});
    ASSERT_EQ(due.size(), 2);
    EXPECT_EQ(skipped, 0);
    SendOnce once;
    broker->ClearRequests();
    // A QCoro task starts running when it is called, not when it is awaited. The first press
    // therefore already holds AllKey when the second one is made, and that second press returns
    // nullopt without sending.
    QCoro::Task<std::optional<PayoutReport::Summary>> pressed = IbPayouts::PayAllAsync(*c.Office, once, due);
    EXPECT_TRUE(once.Busy(IbPayouts::AllKey));
    EXPECT_EQ(Await(IbPayouts::PayAllAsync(*c.Office, once, due)), std::nullopt);   // the double click sends nothing
    const auto summary = Await(std::move(pressed));
    // Switched back before the checks that follow, so an ASSERT that ends the test early cannot
    // leave dual approval off.
    ASSERT_EQ(broker->Control("/dev/ib-payouts", R"({"dual":true})"), 200);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->Text, "1 paid · 1 failed of 2");
    ASSERT_EQ(summary->Failures.size(), 1);
    EXPECT_TRUE(summary->Failures[0].startsWith(u"7403 · ")) << summary->Failures[0].toStdString();
    EXPECT_TRUE(summary->Failures[0].contains(u"suspended")) << summary->Failures[0].toStdString();
    // One PATCH for each of the two links, the refused one included, and none from the second
    // press.
    EXPECT_EQ(Payouts(), 2);
    EXPECT_FALSE(once.Busy(IbPayouts::AllKey));
    EXPECT_DOUBLE_EQ(StaffBalance(*c.Office, "7401"), 10);
    EXPECT_EQ(PartnerOf(*c.Office, "7401").Owed(), core::ExactDecimal());
    EXPECT_FALSE(PartnerOf(*c.Office, "7401").LastPaid().isEmpty());
    EXPECT_DOUBLE_EQ(StaffBalance(*c.Office, "7403"), 0);
}

TEST_F(PartnersFlowTest, WithDualApprovalAPayoutIsSentForApprovalAndCreditsNothing) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    Linked(*c.Office, "7411", "7412", "7.50");
    const IbRelationship link = PartnerOf(*c.Office, "7411").Relationships.front();
    SendOnce once;
    broker->ClearRequests();
    // Left unawaited on purpose: the link has to be still in flight for the second press to meet
    // BusyError. Paying a single link reports the busy case as a failed result, where PayAllAsync
    // gives no summary at all.
    QCoro::Task<PayoutResult> pressed = IbPayouts::PayLinkAsync(*c.Office, once, link);
    const PayoutResult again = Await(IbPayouts::PayLinkAsync(*c.Office, once, link));
    EXPECT_FALSE(again.Ok);
    EXPECT_EQ(again.Error, IbPayouts::BusyError);
    const PayoutResult r = Await(std::move(pressed));
    EXPECT_EQ(Payouts(), 1);
    // 202 counts as success with an empty error. The balance and the amount owed, read below, show
    // that nothing has moved yet.
    EXPECT_EQ(r, (PayoutResult{"7411 · " + link.IbAccountFullName, "", 202, true}));
    EXPECT_EQ(PayoutReport::Summarize({r}).Text, "1 sent for approval of 1");
    EXPECT_DOUBLE_EQ(StaffBalance(*c.Office, "7411"), 0);
    EXPECT_EQ(PartnerOf(*c.Office, "7411").Owed(), *core::ExactDecimal::Parse(u"7.5"));   // owed until a second admin approves
}

TEST_F(PartnersFlowTest, ALostPayoutAnswerIsSettledByReadingAgainNotBySendingAgain) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    Linked(*c.Office, "7421", "7422", "3.00");
    const IbRelationship link = PartnerOf(*c.Office, "7421").Relationships.front();
    // The server acts on the PATCH and the answer is then dropped, so the client sees a failure
    // although the payout is already waiting for approval.
    ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"/api/manage/ib-relationships/%1","method":"PATCH","drop":"after"})").arg(link.Id)), 200);
    broker->ClearRequests();
    SendOnce once;
    const PayoutResult r = Await(IbPayouts::PayLinkAsync(*c.Office, once, link));
    EXPECT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Status, 202);   // found waiting in the payout queue
    // Still a single PATCH: the client learned the outcome by reading. A second PATCH would be a
    // second request to pay the same commission.
    EXPECT_EQ(Payouts(), 1);
}

// A payout moves money: a failure that came after it paid is read back from the links (paid, never "could not"), and
// an answer that names no amount is no payout, whatever its status.
TEST_F(PartnersFlowTest, APayoutAnswerThatSaysNothingSureIsReadBackFromTheLinks) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const struct {
        const char* Name;
        // The tail of a JSON object, pasted in behind the method below, so it holds members
        // without the outer braces. With "act":"after" the server pays first and then gives the
        // faulty answer; without it nothing is paid.
        const char* Fault;
        bool Pays;
    } cases[] = {
        {"500 after paying", R"("status":500,"act":"after")", true},
        {"408 after paying", R"("status":408,"act":"after")", true},
        {"a proxy's 502 page after paying", R"("status":502,"body":"<html>Bad Gateway</html>","act":"after")", true},
        {"{} before paying", R"("body":{})", false},
        {"ok alone before paying", R"("body":{"ok":true})", false},
    };
    ASSERT_EQ(broker->Control("/dev/ib-payouts", R"({"dual":false})"), 200);
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        // Each case gets its own pair of accounts, 7431 and 7432 for the first, 7439 and 7440 for
        // the fifth, so no balance carries over from one case to the next.
        const QString ib = QString::number(7431 + 2 * n), client = QString::number(7432 + 2 * n);
        ++n;
        Linked(*c.Office, ib, client, "25.00");
        const IbRelationship link = PartnerOf(*c.Office, ib).Relationships.front();
        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"/api/manage/ib-relationships/%1","method":"PATCH",%2})")
                                                    .arg(link.Id, QLatin1String(k.Fault))),
                  200);
        SendOnce once;
        const PayoutResult r = Await(IbPayouts::PayLinkAsync(*c.Office, once, link));
        // The balances and links read below were booked before this reset and must outlast it, as
        // must the single approval that the next case relies on.
        ASSERT_EQ(broker->Control("/dev/reset", "{}"), 200);
        EXPECT_EQ(StaffBalance(*c.Office, ib), k.Pays ? 25 : 0);
        EXPECT_EQ(r.Ok, k.Pays) << r.Error.toStdString();
        // Where the links show the payment, the result is Ok. Where they still owe 25.00 after an
        // answer without an amount, the result is Unknown, so Ok and Unknown are opposites in this
        // table.
        EXPECT_EQ(r.Unknown, !k.Pays) << r.Error.toStdString();
        EXPECT_EQ(PartnerOf(*c.Office, ib).Owed(), k.Pays ? core::ExactDecimal() : *core::ExactDecimal::Parse(u"25"));
    }
    ASSERT_EQ(broker->Control("/dev/ib-payouts", R"({"dual":true})"), 200);
}

}  // namespace
}  // namespace ondel::test
