/*
 * Checks the sign or word shown for an alert condition, which is read without regard to case, and
 * the toast text built around it.
 */
#include "shared/trading/market/AlertText.h"

#include <gtest/gtest.h>

using ondel::trading::AlertText;

TEST(AlertText, ConditionSignsAndToasts) {
    EXPECT_EQ(AlertText::ConditionSymbol(QStringLiteral("above")), "≥");
    EXPECT_EQ(AlertText::ConditionSymbol(QStringLiteral("Below")), "≤");
    EXPECT_EQ(AlertText::ConditionSymbol(QStringLiteral("CROSSES")), "crosses");
    EXPECT_EQ(AlertText::ConditionSymbol(QStringLiteral("Touches")), "touches");
    EXPECT_EQ(AlertText::ConditionSymbol({}), "");
    EXPECT_EQ(AlertText::Toast(QStringLiteral("EURUSD"), QStringLiteral("ABOVE"), 1.1, 1.10012, 5),
              "ALERT · EURUSD ≥ 1.10000 reached 1.10012");
    // Without a level and a reached price their parts are left out, and the text ends at the sign.
    EXPECT_EQ(AlertText::Toast(QStringLiteral("EURUSD"), QStringLiteral("ABOVE"), std::nullopt, std::nullopt, 5), "ALERT · EURUSD ≥");
}
