/*
 * Checks how risk settings, broker settings and broker flags are read from JSON, above all where
 * "not sent", "sent as null" and "sent with a value" must stay apart. The two settings tests pair
 * a JSON text with a condition on the resulting record, while the flags test compares records and
 * values directly.
 */
#include "RecordsJson.h"
#include "shared/backoffice/records/RiskSettings.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ondel::backoffice;

TEST(RiskSettings, ReadsFlagsTextsAndPresence) {
    EXPECT_EQ(*RiskSettings::FromJson(J("{}")), RiskSettings());
    struct Case {
        const char* json;
        // A condition instead of a full expected record, so a row states only the fields it is
        // about. A change to an unrelated field goes unnoticed in these rows.
        std::function<bool(const RiskSettings&)> holds;
    };
    // SlippageCapKnown records that the member was sent: null sets it with an empty text, while a
    // missing member leaves it false. The cap accepts a number, 30 becoming "30", and keeps "30.0"
    // as written, whereas TotalExposureLimit ignores the number 100.
    const Case cases[] = {
        {R"({"dealingMode":"ON"})", [](const RiskSettings& r) { return !r.DealingMode; }},
        {R"({"dealingMode":true})", [](const RiskSettings& r) { return r.DealingMode; }},
        {R"({"maxLeverage":500})", [](const RiskSettings& r) { return r.MaxLeverage == 500; }},
        {R"({"maxLeverage":"500"})", [](const RiskSettings& r) { return !r.MaxLeverage; }},
        {R"({"requoteExpirySeconds":5,"offerExpirySeconds":null})",
         [](const RiskSettings& r) { return r.RequoteExpirySeconds == 5 && !r.OfferExpirySeconds; }},
        {R"({})", [](const RiskSettings& r) { return !r.SlippageCapKnown && r.SlippageCapXauPoints.isEmpty(); }},
        {R"({"slippageCapXauPoints":null})", [](const RiskSettings& r) { return r.SlippageCapKnown && r.SlippageCapXauPoints.isEmpty(); }},
        {R"({"slippageCapXauPoints":30})", [](const RiskSettings& r) { return r.SlippageCapKnown && r.SlippageCapXauPoints == "30"; }},
        {R"({"slippageCapXauPoints":"30.0"})", [](const RiskSettings& r) { return r.SlippageCapXauPoints == "30.0"; }},
        {R"({"totalExposureLimit":100,"smartDealerAcceptPct":"0.50","maxOpenPositionsPerAccount":2.5})",
         [](const RiskSettings& r) {
             // A fractional MaxOpenPositionsPerAccount is brought to 2 here and does not refuse
             // the record, unlike the strict counts such as maxLeverage.
             return r.TotalExposureLimit.isEmpty() && r.SmartDealerAcceptPct == "0.50" && r.MaxOpenPositionsPerAccount == 2;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto r = RiskSettings::FromJson(J(c.json));
        // Must come before the dereference below. A refusal ends the whole test, so later cases
        // are not run.
        ASSERT_TRUE(r) << r.Refusal().toStdString();
        EXPECT_TRUE(c.holds(*r));
    }
}

TEST(BrokerSettings, ReadsOptionalsAndTheReportedSetting) {
    struct Case {
        const char* json;
        std::function<bool(const BrokerSettings&)> holds;
    };
    // ExtraReported turns true once hedgingAllowed is sent, even as null, so a caller can tell an
    // unset value from one that was not reported. In the allowlist the 5 is dropped but "" is
    // kept, and [] gives an empty list while a plain text gives no list. A quoted "90" leaves the
    // retention unset, yet a quoted "100" does fill the leverage.
    const Case cases[] = {
        {R"({})", [](const BrokerSettings& s) { return s.DefaultAccountCurrency.isEmpty() && s.AutoApproveMax.isEmpty(); }},
        {R"({"hedgingAllowed":false})", [](const BrokerSettings& s) { return s.HedgingAllowed == false && s.ExtraReported; }},
        {R"({"hedgingAllowed":null})", [](const BrokerSettings& s) { return !s.HedgingAllowed && s.ExtraReported; }},
        {R"({})", [](const BrokerSettings& s) { return !s.HedgingAllowed && !s.ExtraReported; }},
        {R"({"staffIpAllowlist":["10.0.0.1",5,""]})",
         [](const BrokerSettings& s) { return s.StaffIpAllowlist == QList<QString>{"10.0.0.1", ""}; }},
        {R"({"staffIpAllowlist":[]})", [](const BrokerSettings& s) { return s.StaffIpAllowlist == QList<QString>{}; }},
        {R"({"staffIpAllowlist":"10.0.0.1"})", [](const BrokerSettings& s) { return !s.StaffIpAllowlist; }},
        {R"({"sessionTimeoutMinutes":30,"auditRetentionDays":"90"})",
         [](const BrokerSettings& s) { return s.SessionTimeoutMinutes == 30 && !s.AuditRetentionDays; }},
        {R"({"autoApproveWithdrawalMax":"500.00","defaultAccountLeverage":"100"})",
         [](const BrokerSettings& s) { return s.AutoApproveMax == "500.00" && s.DefaultAccountLeverage == 100; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto s = BrokerSettings::FromJson(J(c.json));
        ASSERT_TRUE(s) << s.Refusal().toStdString();
        EXPECT_TRUE(c.holds(*s));
    }
}

TEST(BrokerFlags, ReadsOnlyJsonLiterals) {
    // The text "true" is not a literal, so the flag is unset rather than on; the literal false is
    // kept as a known false.
    EXPECT_EQ(BrokerFlags::FromJson(J(R"({"negativeBalanceProtection":"true","pricingEngineEnabled":false})")),
              (BrokerFlags{std::nullopt, false}));
    EXPECT_EQ(BrokerFlags::FromJson(J("[]")), BrokerFlags());
    EXPECT_EQ(BrokerFlags::Opt(J(R"({"x":true})"), u"x"), true);
}
