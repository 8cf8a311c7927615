/*
 * Runs typed numbers through the strict decimal reader and the double reader, which must refuse
 * the same texts.
 */
#include "shared/trading/numbers/NumberText.h"

#include <gtest/gtest.h>

namespace ondel::trading {
namespace {

// A comma reads only inside a well-formed grouping: "0,5" must never read as 5.
TEST(NumberTextReadTest, ACommaReadsOnlyAsAGroupSeparator) {
    // "1,2345" has a group of four digits and "1.000,50" a comma after the point, so neither
    // reads.
    const struct {
        const char* In;
        const char* Out;   // nullptr: does not read
    } table[] = {
        {"1,234.50", "1234.50"}, {"12,34,567.5", "1234567.5"}, {" 1 000 000 ", "1000000"}, {"1_000.25", "1000.25"},
        {"0.5", "0.5"},          {"-3", "-3"},                 {"0,5", nullptr},           {"1,23", nullptr},
        {"1,2345", nullptr},     {",5", nullptr},              {"1.000,50", nullptr},      {"", nullptr},
    };
    for (const auto& row : table) {
        const auto d = NumberText::ReadDecimal(QString::fromLatin1(row.In));
        if (!row.Out) {
            EXPECT_FALSE(d.has_value()) << row.In;
            EXPECT_FALSE(NumberText::ReadNumber(QString::fromLatin1(row.In)).has_value()) << row.In;
            continue;
        }
        ASSERT_TRUE(d.has_value()) << row.In;
        // Compared as text because the decimal keeps its written scale: "1,234.50" must stay
        // 1234.50, a zero that a double would lose.
        EXPECT_EQ(d->ToText(), QString::fromLatin1(row.Out)) << row.In;
    }
    EXPECT_EQ(NumberText::ReadNumber(QStringLiteral("1,234.5")), 1234.5);
}

}  // namespace
}  // namespace ondel::trading
