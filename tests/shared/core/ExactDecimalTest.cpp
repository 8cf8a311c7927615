/*
 * Checks ExactDecimal, a decimal value that keeps its scale, from reading text through arithmetic,
 * comparison and rounding to formatted output. Results are mainly compared as text, because
 * equality ignores the scale and would not notice 2.50 turning into 2.5. Operations that cannot
 * give a result yield an invalid value instead of a wrong number, and the tests follow that state
 * through further arithmetic. The last test covers FormulaGuard, which works on plain cell text
 * and is independent of the rest.
 */
#include "shared/core/ExactDecimal.h"
#include "shared/core/FormulaGuard.h"

#include <gtest/gtest.h>

namespace ondel::core {
namespace {

// Bad input marks the test as failed but lets it run on with a default value. A fatal ASSERT is
// not possible here, since it returns without a value and so works only in void functions.
ExactDecimal D(const char* text) {
    const auto d = ExactDecimal::Parse(QString::fromLatin1(text));
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(ExactDecimal());
}

// An exponent moves the point, so 12.5E-2 reads as 0.125, and commas are refused in any role. The
// largest value read is 2^96 - 1; one more is refused. Excess decimals are rounded at the 28th
// instead, so a fraction ending in 6789 ends in 679.
TEST(ExactDecimalTest, ParsingKeepsTheTypedScaleAndRefusesWhatIsNotANumber) {
    const struct {
        const char* In;
        const char* Out;   // nullptr: does not read
    } table[] = {
        {"2.50", "2.50"},      {" -0.001 ", "-0.001"}, {"+7", "7"},          {"1.5e3", "1500"},   {"12.5E-2", "0.125"},
        {".5", "0.5"},         {"5.", "5"},            {"-0", "0"},          {"0,5", nullptr},    {"1,000", nullptr},
        {"", nullptr},         {"-", nullptr},         {"1e", nullptr},      {"abc", nullptr},    {"1.2.3", nullptr},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        {"79228162514264337593543950336", nullptr},
        {"0.12345678901234567890123456789", "0.1234567890123456789012345679"},
    };
    for (const auto& row : table) {
        const auto d = ExactDecimal::Parse(QString::fromLatin1(row.In));
        if (!row.Out) {
            EXPECT_FALSE(d.has_value()) << row.In;
            continue;
        }
        // This has to be an ASSERT: after a mere EXPECT the next line would dereference an empty
        // optional.
        ASSERT_TRUE(d.has_value()) << row.In;
        EXPECT_EQ(d->ToText(), QString::fromLatin1(row.Out)) << row.In;
    }
}

// A typed amount is taken as typed or not at all: digits the value cannot hold are refused, never rounded away.
TEST(ExactDecimalTest, ExactParsingRefusesDigitsTheValueCannotHold) {
    const struct {
        const char* In;
        const char* Out;   // nullptr: refused
    } table[] = {
        {"1.00000000000000000000000000001", nullptr},    // 29 decimals
        {"0.12345678901234567890123456789", nullptr},
        {"1e-29", nullptr},
        {"0.0000000000000000000000000000000000000001", nullptr},   // a digit past the 36 read
        {"79228162514264337593543950335.5", nullptr},    // the decimal would go to make the whole part fit
        {"79228162514264337593543950336", nullptr},
        {"1.0000000000000000000000000001", "1.0000000000000000000000000001"},   // 28 decimals
        {"1.000000000000000000000000000000", "1.0000000000000000000000000000"}, // only zeros go
        {"2.50", "2.50"},
        {" -12.5e-3 ", "-0.0125"},
        {"1,5", nullptr},
    };
    // ParseExact differs from Parse where digits would be lost: 0.12345678901234567890123456789 is
    // rounded by Parse and refused here. Zeros past the 28th decimal may go, since dropping them
    // does not change the value.
    for (const auto& row : table) {
        const auto d = ExactDecimal::ParseExact(QString::fromLatin1(row.In));
        if (!row.Out) {
            EXPECT_FALSE(d.has_value()) << row.In;
            continue;
        }
        ASSERT_TRUE(d.has_value()) << row.In;
        EXPECT_EQ(d->ToText(), QString::fromLatin1(row.Out)) << row.In;
    }
}

// Sums and differences keep the larger scale (1.10 - 1.1 is 0.00), and products add the scales
// (1.5 * 0.25 is 0.375). Quotients get as many decimals as they need, up to 28, and a remainder
// takes the sign of the dividend. In the last product 1e-14 times 1.5e-14 is 1.5e-28, a tie at the
// 28th decimal that goes to the even 2.
TEST(ExactDecimalTest, ArithmeticIsExactWhereDoublesAreNot) {
    EXPECT_EQ((D("0.1") + D("0.2")).ToText(), QStringLiteral("0.3"));
    EXPECT_EQ((D("2.50") + D("1")).ToText(), QStringLiteral("3.50"));
    EXPECT_EQ((D("1.10") - D("1.1")).ToText(), QStringLiteral("0.00"));
    EXPECT_EQ((D("1.5") * D("0.25")).ToText(), QStringLiteral("0.375"));
    EXPECT_EQ((D("1") / D("4")).ToText(), QStringLiteral("0.25"));
    EXPECT_EQ((D("2.50") / D("1")).ToText(), QStringLiteral("2.50"));
    EXPECT_EQ((D("1") / D("3")).ToText(), QStringLiteral("0.3333333333333333333333333333"));
    EXPECT_EQ((D("2") / D("3")).ToText(), QStringLiteral("0.6666666666666666666666666667"));
    EXPECT_EQ((D("-7.5") % D("2")).ToText(), QStringLiteral("-1.5"));
    EXPECT_EQ((D("7") % D("0.25")).ToText(), QStringLiteral("0.00"));
    // A cent summed a million times stays exact.
    ExactDecimal sum;
    for (int i = 0; i < 1'000'000; ++i)
        sum += D("0.01");
    EXPECT_EQ(sum.ToText(), QStringLiteral("10000.00"));
    // Faults stay visible instead of wrapping.
    EXPECT_FALSE((D("1") / D("0")).IsValid());
    // A zero with decimals is still a zero divisor.
    EXPECT_FALSE((D("1") % D("0.0")).IsValid());
    EXPECT_FALSE((D("79228162514264337593543950335") * D("10")).IsValid());
    // An invalid operand makes the sum invalid too, so a fault early in a chain is still visible
    // at its end.
    EXPECT_FALSE(((D("1") / D("0")) + D("1")).IsValid());
    EXPECT_EQ((D("1") / D("0")).ToText(), QString());
    // Products beyond 28 decimals round half to even.
    EXPECT_EQ((D("0.00000000000001") * D("0.000000000000015")).ToText(), QStringLiteral("0.0000000000000000000000000002"));
}

TEST(ExactDecimalTest, ComparesByValueAndRoundsBothWays) {
    EXPECT_EQ(D("2.5"), D("2.50"));
    EXPECT_LT(D("-1"), D("0.0001"));
    EXPECT_GT(D("10"), D("9.999999999999999999"));
    const struct {
        const char* In;
        int Digits;
        const char* Even;
        const char* Away;
    } table[] = {
        {"2.5", 0, "2", "3"},         {"3.5", 0, "4", "4"},       {"-2.5", 0, "-2", "-3"},
        {"2.675", 2, "2.68", "2.68"}, {"2.665", 2, "2.66", "2.67"}, {"1.2", 3, "1.2", "1.2"},
    };
    for (const auto& row : table) {
        // At 2 decimals 2.665 splits the modes, since 6 is even, while 2.675 goes to 2.68 in both.
        // Asking for more digits than there are does not pad: 1.2 at 3 stays 1.2.
        EXPECT_EQ(D(row.In).Round(row.Digits, ExactDecimal::Rounding::HalfEven).ToText(), QString::fromLatin1(row.Even)) << row.In;
        EXPECT_EQ(D(row.In).Round(row.Digits, ExactDecimal::Rounding::HalfAwayFromZero).ToText(), QString::fromLatin1(row.Away)) << row.In;
    }
}

// The 21-digit row needs more digits than a double holds, so it fails if the value passes through
// one on the way. Its tie goes away from zero, from 890.5 to 891. Quotes in a pattern are copied
// as ordinary text.
TEST(ExactDecimalTest, FormatsByPattern) {
    const struct {
        const char* In;
        const char* Pattern;
        const char* Out;
    } table[] = {
        {"1234567.891", "#,##0.00", "1,234,567.89"}, {"-0.004", "#,##0.00", "0.00"},  {"-1234.5", "#,##0.00", "\u22121,234.50"},
        {"2.50", "0.##", "2.5"},                     {"0.125", "0.00###", "0.125"}, {"12345678901234567890.5", "#,##0", "12,345,678,901,234,567,891"},
        {"7", "0.00 'x'", "7.00 'x'"},
    };
    for (const auto& row : table)
        EXPECT_EQ(D(row.In).Format(QString::fromLatin1(row.Pattern), Decimal::Minus::True), QString::fromUtf8(row.Out)) << row.In;
}

// Only the first character decides: a=b stays as it is, while -2 gets the apostrophe although it
// is a plain number. Text that already starts with an apostrophe does not get a second one.
TEST(ExactDecimalTest, TheFormulaGuardMarksCellsASpreadsheetWouldRun) {
    const struct {
        const char* In;
        const char* Out;
    } table[] = {{"=SUM(A1)", "'=SUM(A1)"}, {"+1", "'+1"}, {"-2", "'-2"}, {"@x", "'@x"}, {"\tx", "'\tx"}, {"\rx", "'\rx"},
                 {"", ""},                  {"a=b", "a=b"}, {"'=x", "'=x"}};
    for (const auto& row : table)
        EXPECT_EQ(FormulaGuard::Cell(QString::fromLatin1(row.In)), QString::fromLatin1(row.Out)) << row.In;
}

}  // namespace
}  // namespace ondel::core
