#include "shared/backoffice/accounts/GroupMovePreview.h"
#include "shared/backoffice/accounts/LeverageApply.h"

#include <gtest/gtest.h>

namespace ondel::test {
namespace {

using namespace backoffice;

TEST(LeverageApply, RowsReadLeverageToTheEvenNeighbourAndLevelsFromNumbersOrTexts) {
    const auto preview = LeverageApplyPreview::FromJson(io::ParseJson(R"({"groupId":"g","groupName":"Pro","groupLeverage":"200",
        "rows":[{"accountNumber":"5001","leverage":499.5,"newLeverage":500.5,"marginLevel":"85.5","marginLevelAfter":null,"belowStopOut":true},
                {"accountNumber":"5002","leverage":"100","marginLevel":"high","marginLevelAfter":42},
                7]})"));
    ASSERT_EQ(preview.Rows.size(), 3);
    EXPECT_EQ(preview.GroupLeverage, 200);
    EXPECT_EQ(preview.Rows[0].Leverage, 500);
    EXPECT_EQ(preview.Rows[0].NewLeverage, 500);
    EXPECT_EQ(preview.Rows[0].MarginLevel, 85.5);
    EXPECT_EQ(preview.Rows[0].MarginLevelAfter, std::nullopt);
    EXPECT_EQ(preview.Rows[1].Leverage, 100);
    EXPECT_EQ(preview.Rows[1].MarginLevel, std::nullopt);
    EXPECT_EQ(preview.Rows[1].MarginLevelAfter, 42.0);
    EXPECT_EQ(preview.Rows[2], LeverageApplyRow{});   // an item that is no object keeps its place
    EXPECT_EQ(preview.BelowStopOutCount(), 1);
    EXPECT_TRUE(LeverageApplyPreview::FromJson(io::ParseJson(R"({"rows":{}})")).Rows.isEmpty());

    const auto result = LeverageApplyResult::FromJson(io::ParseJson(R"({"groupLeverage":300,"applied":["5001",5,null,"5002"],
        "skippedBelowStopOut":"5003"})"));
    EXPECT_EQ(result, (LeverageApplyResult{300, {"5001", "5002"}, {}, {}}));
}

TEST(GroupMovePreview, TakesOnlyWholeLeveragesAndTheCodeWhenNotAlreadyBelowStopOut) {
    const struct {
        const char* Json;
        GroupMovePreview::Figures Expected;
    } cases[] = {
        {"{}", {}},
        {R"({"newLeverage":200,"newMarginUsed":"1.00","newMarginLevel":"900.00%"})", {200, "1.00", "900.00%", false, {}}},
        {R"({"newLeverage":200.5,"newMarginUsed":12})", {}},
        {R"({"newLeverage":"200"})", {}},
        {R"({"code":"LEVERAGE_MOVE_BELOW_STOPOUT","reason":"low"})", {std::nullopt, {}, {}, true, "low"}},
        {R"({"code":"leverage_move_below_stopout"})", {}},
        {R"({"belowStopOut":true,"code":"OTHER"})", {std::nullopt, {}, {}, true, {}}},
        {"[1]", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Json);
        EXPECT_EQ(GroupMovePreview::FromJson(io::ParseJson(c.Json)), c.Expected);
    }
}

}  // namespace
}  // namespace ondel::test
