/*
 * Checks how a balance adjustment request is read from JSON: its kind and label, the currency with
 * its fallback, and the accounts on both sides. A table varies kind and currency, and the checks
 * after it read amounts and members of the wrong kind.
 */
#include "RecordsJson.h"
#include "shared/backoffice/records/BalanceAdjustmentRequest.h"

#include <gtest/gtest.h>

using namespace ondel::backoffice;

TEST(BalanceAdjustmentRequest, ReadsKindAccountAndCurrency) {
    struct Case {
        const char* json;
        QString kind;
        QString label;
        QString currency;
    };
    // Kind keeps the text as sent, even "", and falls back to ADJUSTMENT when it is missing or no
    // string. KindLabel is case-sensitive: "transfer" is labelled ADJUSTMENT. The request's own
    // currency wins unless it is empty or missing; then the account's is used.
    const Case cases[] = {
        {R"({})", "ADJUSTMENT", "ADJUSTMENT", ""},
        {R"({"kind":""})", "", "ADJUSTMENT", ""},
        {R"({"kind":"transfer"})", "transfer", "ADJUSTMENT", ""},
        {R"({"kind":"TRANSFER"})", "TRANSFER", "TRANSFER", ""},
        {R"({"kind":"IB_PAYOUT"})", "IB_PAYOUT", "IB PAYOUT", ""},
        {R"({"kind":5})", "ADJUSTMENT", "ADJUSTMENT", ""},
        {R"({"account":{"currency":"EUR"}})", "ADJUSTMENT", "ADJUSTMENT", "EUR"},
        {R"({"currency":"","account":{"currency":"EUR"}})", "ADJUSTMENT", "ADJUSTMENT", "EUR"},
        {R"({"currency":"GBP","account":{"currency":"EUR"}})", "ADJUSTMENT", "ADJUSTMENT", "GBP"},
        {R"({"currency":"GBP","account":null})", "ADJUSTMENT", "ADJUSTMENT", "GBP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto r = BalanceAdjustmentRequest::FromJson(J(c.json));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Kind, c.kind);
        EXPECT_EQ(r->KindLabel(), c.label);
        EXPECT_EQ(r->Currency, c.currency);
    }
    const auto r = BalanceAdjustmentRequest::FromJson(J(
        R"({"amount":"-12.5","requestedBy":"x","account":{"id":"a","accountNumber":"5001","fullName":"Ana","balance":"100"},)"
        R"("toAccount":"5002","ibClientAccountNumber":"7"})"));
    // Numbers sent as strings are parsed, sign included. A bare string for requestedBy or
    // toAccount leaves the field empty rather than refusing the request; the receiving account
    // number comes from inside a toAccount object.
    EXPECT_EQ(r->Amount, -12.5);
    EXPECT_TRUE(r->RequestedBy.isEmpty());
    EXPECT_EQ(r->AccountNumber, "5001");
    EXPECT_EQ(r->AccountBalance, 100);
    EXPECT_TRUE(r->ToAccountNumber.isEmpty());
    EXPECT_EQ(BalanceAdjustmentRequest::FromJson(J(R"({"toAccount":{"accountNumber":"5002"}})"))->ToAccountNumber, "5002");
    // An account that is an array counts as no account: the request is still accepted, with an
    // empty id and a balance of 0.
    const auto noAccount = BalanceAdjustmentRequest::FromJson(J(R"({"account":[1]})"));
    EXPECT_TRUE(noAccount->AccountId.isEmpty());
    EXPECT_EQ(noAccount->AccountBalance, 0);
}
