/*
 * Checks how a managed account and its parts, namely the portal client, security, risk and equity
 * points, are read from JSON. The fields follow different rules: some take numbers and numeric
 * text, others just one of the two, and true/false fields accept nothing but the JSON literals.
 * Where it matters, the record keeps "not stated" apart from "stated as false or none", so several
 * fields are optional or have a companion flag.
 */
#include "RecordsJson.h"
#include "shared/backoffice/records/ManageAccount.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ondel::backoffice;

TEST(ManageAccount, ReadsEachFieldWithItsFallback) {
    const ManageAccount empty = ManageAccount::FromJson(J("{}"));
    EXPECT_EQ(empty.Currency, "USD");
    EXPECT_EQ(empty.TradingRights, "FULL");
    EXPECT_FALSE(empty.PortalClientKnown);
    // Reading an empty object must equal a default-constructed record, so a fallback changed in
    // the reader has to be changed in the member's initial value too.
    EXPECT_EQ(empty, ManageAccount());

    struct Case {
        const char* json;
        // Each row checks different fields of different types, so it carries its own predicate
        // instead of an expected value.
        std::function<bool(const ManageAccount&)> holds;
    };
    // An empty text is a value and is kept; a missing key, null or a wrong type brings the
    // fallback. The plain swap-free flag is false in every case but true, while the optional
    // setting stays empty unless a literal was sent. Leverage sends halves to the even number:
    // 200.5 gives 200, 201.5 gives 202. A decimal comma, as in "1,5", reads as 0. A client key
    // with null or an empty id means the client is known to be none, whereas without the key
    // nothing is known.
    const Case cases[] = {
        {R"({"currency":""})", [](const ManageAccount& a) { return a.Currency.isEmpty(); }},
        {R"({"currency":5})", [](const ManageAccount& a) { return a.Currency == "USD"; }},
        {R"({"tradingRights":"CLOSE_ONLY"})", [](const ManageAccount& a) { return a.TradingRights == "CLOSE_ONLY"; }},
        {R"({"tradingRights":""})", [](const ManageAccount& a) { return a.TradingRights.isEmpty(); }},
        {R"({"tradingRights":null})", [](const ManageAccount& a) { return a.TradingRights == "FULL"; }},
        {R"({"swapFree":false})", [](const ManageAccount& a) { return !a.SwapFree && a.SwapFreeSetting == false; }},
        {R"({"swapFree":"true"})", [](const ManageAccount& a) { return !a.SwapFree && !a.SwapFreeSetting; }},
        {R"({"swapFree":true})", [](const ManageAccount& a) { return a.SwapFree && a.SwapFreeSetting == true; }},
        {R"({"leverage":200.5})", [](const ManageAccount& a) { return a.Leverage == 200; }},
        {R"({"leverage":201.5})", [](const ManageAccount& a) { return a.Leverage == 202; }},
        {R"({"leverage":"500"})", [](const ManageAccount& a) { return a.Leverage == 500; }},
        {R"({"balance":"12.5","credit":"1,5"})", [](const ManageAccount& a) { return a.Balance == 12.5 && a.Credit == 0; }},
        {R"({"maxDailyLoss":1000})", [](const ManageAccount& a) { return a.MaxDailyLoss.isEmpty(); }},
        {R"({"maxDailyLoss":"1000.00"})", [](const ManageAccount& a) { return a.MaxDailyLoss == "1000.00"; }},
        {R"({"fullName":12.5})", [](const ManageAccount& a) { return a.FullName.isEmpty(); }},
        {R"({"hasIbLink":"true","isCoverage":1})", [](const ManageAccount& a) { return !a.HasIbLink && !a.IsCoverage; }},
        {R"({"twoFactorEnabled":null,"isInternal":true})",
         [](const ManageAccount& a) { return !a.TwoFactorEnabled && a.IsInternal == true; }},
        {R"({"withdrawalKycApproved":false})", [](const ManageAccount& a) { return a.WithdrawalKycApproved == false; }},
        {R"({"client":null})", [](const ManageAccount& a) { return a.PortalClientKnown && !a.PortalClient; }},
        {R"({"client":{"id":""}})", [](const ManageAccount& a) { return a.PortalClientKnown && !a.PortalClient; }},
        {R"({"client":{"id":"c1"}})",
         [](const ManageAccount& a) { return a.PortalClient == PortalClientRef{"c1", "", false}; }},
        {R"({"client":{"id":"c1","email":"a@b.c","emailVerified":true}})",
         [](const ManageAccount& a) { return a.PortalClient == PortalClientRef{"c1", "a@b.c", true}; }},
    };
    for (const Case& c : cases) {
        // The predicate yields just true or false, so this trace is what tells which row failed.
        SCOPED_TRACE(c.json);
        EXPECT_TRUE(c.holds(ManageAccount::FromJson(J(c.json))));
    }
}

TEST(ManageAccount, OptionalTrueFalseReadsOnlyJsonLiterals) {
    const auto row = J(R"({"a":true,"b":false,"c":"true","d":null,"e":1})");
    EXPECT_EQ(ManageAccount::NullableBool(row, u"a"), true);
    EXPECT_EQ(PortalClientRef::Bool(row, u"b"), false);
    // Text, null, a number and a missing key all give no value, so a caller cannot mistake any of
    // them for false.
    for (const char16_t* key : {u"c", u"d", u"e", u"missing"})
        EXPECT_EQ(PortalClientRef::Bool(row, key), std::nullopt);
    EXPECT_EQ(PortalClientRef::Bool(J("[true]"), u"a"), std::nullopt);
}

TEST(ManageAccount, SecurityRiskAndEquityFollowTheirOwnRules) {
    const auto security = AccountSecurity::FromJson(
        J(R"({"lastIp":"1.2.3.4","logins":[{"ip":"5.6.7.8","userAgent":"ua","at":"t1"},7]})"));
    ASSERT_TRUE(security);
    EXPECT_EQ(security->LastIp, "1.2.3.4");
    // The stray 7 stays in the list as a default login row.
    EXPECT_EQ(security->Logins, (QList<LoginRow>{{"5.6.7.8", "ua", "t1"}, {}}));
    EXPECT_TRUE(AccountSecurity::FromJson(J(R"({"logins":{}})"))->Logins.isEmpty());
    // Lists compare by content: two readings of one answer are equal.
    EXPECT_EQ(security, AccountSecurity::FromJson(J(R"({"lastIp":"1.2.3.4","logins":[{"ip":"5.6.7.8","userAgent":"ua","at":"t1"},7]})")));

    const auto risk = AccountRisk::FromJson(
        J(R"({"trades30d":2.5,"winRatePct":55.5,"avgHoldMinutes":"55.5","avgLot":null,"sameIpAccounts":"3","scalpFlag":true})"));
    ASSERT_TRUE(risk);
    EXPECT_EQ(risk->Trades30d, 2);
    EXPECT_EQ(risk->WinRatePct, 55.5);
    // The averages and rates take JSON numbers, so "55.5" as text gives no value although 55.5
    // does for the win rate. The count of accounts below accepts the text "3".
    EXPECT_EQ(risk->AvgHoldMinutes, std::nullopt);
    EXPECT_EQ(risk->AvgLot, std::nullopt);
    EXPECT_EQ(risk->SameIpAccounts, 3);
    EXPECT_TRUE(risk->ScalpFlag);

    EXPECT_EQ(EquityPoint::FromJson(J(R"({"t":"d1","balance":"1234.5"})")), (EquityPoint{"d1", 1234.5}));
    // The equity balance works the other way round: it is read from text, and the number 1234.5
    // gives 0.
    EXPECT_EQ(EquityPoint::FromJson(J(R"({"t":"d1","balance":1234.5})")).Balance, 0);
    EXPECT_EQ(EquityPoint::FromJson(J(R"({"balance":"lots"})")).Balance, 0);
}
