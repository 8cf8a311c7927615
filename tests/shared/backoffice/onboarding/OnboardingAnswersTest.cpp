#include "shared/backoffice/client/ClientAnswers.h"
#include "shared/backoffice/onboarding/LarApproval.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

using R = api::ApiResult<io::JsonElement>;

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

TEST(OnboardingAnswers, CommissionRateHasAtMostFourDecimalsAndNoTrailingZeros) {
    EXPECT_EQ(ClientAnswers::CommissionRateText(0.5), QStringLiteral("0.5"));
    EXPECT_EQ(ClientAnswers::CommissionRateText(12.345678), QStringLiteral("12.3457"));
    EXPECT_EQ(ClientAnswers::CommissionRateText(3), QStringLiteral("3"));
    EXPECT_EQ(ClientAnswers::CommissionRateText(1234567.5), QStringLiteral("1234567.5"));   // no grouping
    EXPECT_FALSE(ClientAnswers::CommissionRateText(std::numeric_limits<double>::quiet_NaN()));
}

TEST(OnboardingAnswers, ResendOutcomeTakesTheAddressOrTheRefusalCode) {
    EXPECT_EQ(ClientAnswers::Resend(R::Success(io::ParseJson(QByteArray("{}")), 200)), (ResendVerificationResult{true, "", "", "", 200}));
    EXPECT_EQ(ClientAnswers::Resend(R::Success(io::ParseJson(QByteArray(R"({"to":"a@b"})")), 202)).To, QStringLiteral("a@b"));
    const ResendVerificationResult refused = ClientAnswers::Resend(R::Fail("too soon", 429, R"({"code":"RATE_LIMITED"})"));
    EXPECT_EQ(refused, (ResendVerificationResult{false, "", "RATE_LIMITED", "too soon", 429}));
}

}  // namespace
}  // namespace ondel::backoffice
