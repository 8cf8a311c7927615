#include "BackOfficeSupport.h"

#include "shared/backoffice/framework/SendOnce.h"
#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/backoffice/money/MoneyDecisions.h"
#include "support/RawWrites.h"

namespace ondel::test {
namespace {

using backoffice::MoneyDecisions;
using backoffice::MoneyRun;
using backoffice::ServerRefusal;

class OwnRequestRefusalTest : public StaffSuite {
protected:
    static api::ApiResult<io::JsonElement> Post(backoffice::BackOfficeClient& o, const char* path, api::JsonBody::Object body) {
        return Await(ondel::api::Raw(o.Api()).SendJsonAsync(QStringLiteral("POST"), QString::fromLatin1(path), api::JsonBody::Value(std::move(body))));
    }
};

// A four-eyes entry its own recorder tries to approve: a withdrawal, a balance adjustment and a partner payout are
// each refused in the words that say another admin approves it, not as a missing permission.
TEST_F(OwnRequestRefusalTest, TheRecorderApprovingTheirOwnEntryIsToldAnotherAdminApprovesIt) {
    auto first = broker->Staff(QStringLiteral("admin2"));
    auto second = broker->Staff(QStringLiteral("admin"));
    // The presses come seconds apart: no double-click interval joins them.
    backoffice::MoneyOnce once(0);
    ASSERT_TRUE(Await(first.Office->SaveSettingsAsync(std::nullopt, std::nullopt, QStringLiteral("DUAL"))).Ok());

    // A client's withdrawal: the first approval is this admin's, so its second one is refused.
    const QString withdrawal = broker->Made(QStringLiteral("/dev/funds-request"),
                                            QStringLiteral(R"({"account":"5001","type":"WITHDRAWAL","amount":"12.00","note":"by client"})"));
    EXPECT_EQ(Await(MoneyDecisions::DecideAsync(*first.Office, once, withdrawal, "APPROVE", "")).Outcome, MoneyRun::Kind::Done);
    const MoneyRun again = Await(MoneyDecisions::DecideAsync(*first.Office, once, withdrawal, "APPROVE", ""));
    EXPECT_EQ(again, (MoneyRun{MoneyRun::Kind::Refused, {}, ServerRefusal::OwnRequestText}));

    // A balance adjustment large enough to wait for a second admin.
    const auto asked = Post(*first.Office, "/api/manage/accounts/5001/adjust-balance", {{"amount", "900.00"}, {"note", "own"}});
    ASSERT_TRUE(asked.Ok()) << asked.Error().toStdString();
    const auto pending = Await(first.Office->FetchBalanceAdjustmentRequestsAsync(false));
    ASSERT_TRUE(pending.Ok() && !pending.Value().isEmpty());
    const MoneyRun own = Await(MoneyDecisions::ReviewAsync(*first.Office, once, pending.Value()[0].Id, true, ""));
    EXPECT_EQ(own, (MoneyRun{MoneyRun::Kind::Refused, {}, ServerRefusal::OwnRequestText}));
    EXPECT_EQ(Await(MoneyDecisions::ReviewAsync(*second.Office, once, pending.Value()[0].Id, true, "checked")).Outcome, MoneyRun::Kind::Done);

    // A partner payout this admin asked for, reviewed by the same admin.
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7411","owner":"cli-own","balance":0})"), 200);
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7412","owner":"cli-own-ib","balance":0})"), 200);
    const auto link = Post(*first.Office, "/api/manage/ib-relationships",
                           {{"ibAccountId", "7412"}, {"clientAccountId", "7411"}, {"commissionType", "PERCENTAGE"}, {"commissionRate", "10"}});
    ASSERT_TRUE(link.Ok()) << link.Error().toStdString();
    const QString linkId = link.Value().Get(u"id").String();
    ASSERT_EQ(broker->Control("/dev/ib-commission", QStringLiteral(R"({"relationshipId":"%1","amount":"42.50"})").arg(linkId)), 200);
    const auto paid = Await(first.Office->PayIbCommissionAsync(linkId));
    ASSERT_EQ(paid.Status(), 202);
    const auto review = Await(first.Office->ReviewCrmIbPayoutAsync(paid.Value().Get(u"requestId").String(), "APPROVE"));
    ASSERT_EQ(review.Status(), 403);
    EXPECT_EQ(ServerRefusal::From(review).Message, ServerRefusal::OwnRequestText);

    // Any other refusal by permission keeps its own wording.
    auto support = broker->Staff(QStringLiteral("support"));
    const auto forbidden = Await(support.Office->FundsRequestActionAsync(withdrawal, "APPROVE", ""));
    ASSERT_EQ(forbidden.Status(), 403);
    EXPECT_NE(ServerRefusal::From(forbidden).Message, ServerRefusal::OwnRequestText);
    ASSERT_TRUE(Await(first.Office->SaveSettingsAsync(std::nullopt, std::nullopt, QStringLiteral("SINGLE"))).Ok());
}

}  // namespace
}  // namespace ondel::test
