/*
 * Checks the values exchanged with the server during onboarding: the approval body, the account
 * number read from an approval answer, the commission rate as text and the outcome of a resend.
 * Most cases are tables of input and exact expected text, and failures there are data rows to look
 * up. Refusals are checked together with their error or code, so a value and a refusal cannot be
 * confused.
 */
#include "shared/backoffice/client/ClientAnswers.h"
#include "shared/backoffice/onboarding/LarApproval.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

using R = api::ApiResult<io::JsonElement>;

// An empty string means "leave the key out", but leverage is optional: nullopt omits it and 0 is
// sent as "leverage":0. The comparison is on serialized text, so key order counts too.
TEST(OnboardingAnswers, ApprovalBodyLeavesOutOnlyWhatIsAbsentOrEmpty) {
    const struct {
        const char* Group;
        std::optional<int> Leverage;
        const char* Type;
        const char* Body;
    } cases[] = {
        {"", std::nullopt, "", R"({"action":"APPROVE"})"},
        {"", 0, "", R"({"action":"APPROVE","leverage":0})"},
        {"grp-pro", 200, "std", R"({"action":"APPROVE","groupId":"grp-pro","leverage":200,"accountTypeId":"std"})"},
        {"g", std::nullopt, "t", R"({"action":"APPROVE","groupId":"g","accountTypeId":"t"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(api::JsonBody::Serialize(LarApproval::Body(c.Group, c.Leverage, c.Type)), QLatin1String(c.Body));
}

// accountNumber is tried first and an empty one falls through to createdAccountNumber, giving
// "12345". Numbers keep their source spelling, so 1.50e3 does not become 1500. A boolean, or an
// array at the root, yields an empty string.
TEST(OnboardingAnswers, CreatedAccountIsTheFirstNonEmptyStringOrNumberAsWritten) {
    const struct {
        const char* Json;
        const char* Number;
    } cases[] = {
        {R"({"accountNumber":"8001","createdAccountNumber":"9"})", "8001"},
        {R"({"accountNumber":"","createdAccountNumber":12345})", "12345"},
        {R"({"accountNumber":true})", ""},
        {R"({"accountNumber":1.50e3})", "1.50e3"},
        {R"(["8001"])", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LarApproval::CreatedAccountNumber(io::ParseJson(QByteArray(c.Json))), QLatin1String(c.Number)) << c.Json;
}

// A rate is stored with four decimals: a finer one is refused, never rounded, whether it comes as a number or
// as the text of an edited plan, and both are written alike.
TEST(OnboardingAnswers, CommissionRateHasAtMostFourDecimalsAndNoTrailingZeros) {
    const QString tooFine = ClientAnswers::CommissionRateTooFine, invalid = ClientAnswers::InvalidCommissionRate;
    // Number and Text hold the same rate for the two overloads. Trailing zeros do not count as
    // decimals: "12.34570" passes as 12.3457, while 12.34567 is refused.
    const struct {
        double Number;
        const char* Text;
        const char* Sent;   // nullptr: refused with Error
        QString Error;
    } cases[] = {
        {0.5, "0.5", "0.5", {}},
        {3, "3", "3", {}},
        {1234567.5, "1234567.5", "1234567.5", {}},   // no grouping
        {12.3457, "12.34570", "12.3457", {}},
        {0.0001, "1e-4", "0.0001", {}},
        {12.345678, "12.345678", nullptr, tooFine},
        {12.34567, " 12.34567 ", nullptr, tooFine},
        {0.00004, "0.00004", nullptr, tooFine},   // would be stored as 0
        {std::numeric_limits<double>::quiet_NaN(), "abc", nullptr, invalid},
        {HUGE_VAL, "", nullptr, invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        for (const StaffAmount::Checked& r : {ClientAnswers::CommissionRate(c.Number), ClientAnswers::CommissionRate(QString::fromLatin1(c.Text))}) {
            // A refused rate comes back with empty text, so the error is never paired with
            // something that could be sent.
            EXPECT_EQ(r.Text, QString::fromLatin1(c.Sent ? c.Sent : ""));
            EXPECT_EQ(r.Error, c.Error);
        }
    }
    // A double would collapse this to 1 and accept it; the text overload has to judge the digits
    // as written.
    EXPECT_EQ(ClientAnswers::CommissionRate(QStringLiteral("1.00000000000000000000000000001")).Error, tooFine);
}

TEST(OnboardingAnswers, ResendOutcomeTakesTheAddressOrTheRefusalCode) {
    // An answer without "to" is still a success; the address just stays empty.
    EXPECT_EQ(ClientAnswers::Resend(R::Success(io::ParseJson(QByteArray("{}")), 200)), (ResendVerificationResult{true, "", "", "", 200}));
    EXPECT_EQ(ClientAnswers::Resend(R::Success(io::ParseJson(QByteArray(R"({"to":"a@b"})")), 202)).To, QStringLiteral("a@b"));
    // The code is read from the JSON body, while the message and the status come from the failed
    // result itself.
    const ResendVerificationResult refused = ClientAnswers::Resend(R::Fail("too soon", 429, R"({"code":"RATE_LIMITED"})"));
    EXPECT_EQ(refused, (ResendVerificationResult{false, "", "RATE_LIMITED", "too soon", 429}));
}

}  // namespace
}  // namespace ondel::backoffice
