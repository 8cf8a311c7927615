/*
 * Defines the basic reading rules for JSON members: a reader returns the value when its kind fits
 * and the caller's fallback otherwise, without failing on a source that is not an object. Numbers
 * may also arrive as text, but in a fixed locale-free form. The rounding helpers are tested apart
 * from JSON, on plain doubles.
 */
#include "shared/api/records/JsonExt.h"

#include "RecordTestSupport.h"

using namespace ondel::api;
using ondel::api::fixture::Json;

namespace {
const char* kMixed = R"({"a":"1.5","b":2.5,"c":"abc","d":null,"e":true,"f":" -2.5e1 ","g":1e400,"h":"1e400",)"
                     R"("i":"1,000.00","j":3.5,"k":"0x10","l":"NaN","m":"Infinity","big":1e20,"dup":1,"dup":"two"})";
}

TEST(JsonExt, ReadersTakeOnlyTheirOwnKindAndFallBackOtherwise) {
    const auto o = Json(kMixed);
    EXPECT_EQ(JsonExt::GetDoubleOr(o, u"a", 0), 1.5);
    // Spaces around numeric text are ignored and exponents are read.
    EXPECT_EQ(JsonExt::GetDoubleOr(o, u"f", 0), -25);
    EXPECT_EQ(JsonExt::GetDoubleOr(o, u"c", 7), 7);
    EXPECT_EQ(JsonExt::GetDoubleOr(o, u"e", 7), 7);
    EXPECT_EQ(JsonExt::GetStringOr(o, u"d", "fb"), "fb");
    EXPECT_EQ(JsonExt::GetStringOr(o, u"b", "fb"), "fb");
    // With a repeated name the last value wins, so "two" is returned and not the number 1; names
    // are also case-sensitive.
    EXPECT_EQ(JsonExt::GetStringOr(o, u"dup", "fb"), "two");
    EXPECT_EQ(JsonExt::GetStringOr(o, u"A", "fb"), "fb");
    EXPECT_TRUE(JsonExt::GetBoolOr(o, u"e", false));
    EXPECT_TRUE(JsonExt::GetBoolOr(o, u"a", true));
    EXPECT_FALSE(JsonExt::GetBoolOr(o, u"d", false));
}

TEST(JsonExt, NumbersThatADoubleCannotHoldOrThatAreNotInvariantTextGiveTheFallback) {
    const auto o = Json(kMixed);
    // These keys hold a number and a text too large for a double, a grouped number, a hex number,
    // NaN and Infinity.
    for (const char16_t* key : {u"g", u"h", u"i", u"k", u"l", u"m"}) {
        SCOPED_TRACE(QString::fromUtf16(key).toStdString());
        EXPECT_EQ(JsonExt::GetDoubleOr(o, QStringView(key), -1), -1);
        EXPECT_EQ(JsonExt::GetIntOr(o, QStringView(key), -1), -1);
    }
}

TEST(JsonExt, IntReaderRoundsHalvesToEvenAndClampsToThirtyTwoBits) {
    const auto o = Json(kMixed);
    // 2.5 goes down to 2 and 3.5 up to 4, as both end on the even neighbour. 1e20 is too large for
    // an int and stops at INT_MAX instead of taking the fallback.
    EXPECT_EQ(JsonExt::GetIntOr(o, u"b", 0), 2);
    EXPECT_EQ(JsonExt::GetIntOr(o, u"j", 0), 4);
    EXPECT_EQ(JsonExt::GetIntOr(o, u"a", 0), 2);
    EXPECT_EQ(JsonExt::GetIntOr(o, u"big", 0), INT_MAX);
    EXPECT_EQ(JsonExt::GetIntOr(o, u"missing", 9), 9);
}

TEST(JsonExt, ReadersOnAnythingButAnObjectGiveTheFallback) {
    for (const char* text : {"[1,2]", "\"x\"", "3", "true", "null"}) {
        SCOPED_TRACE(text);
        const auto e = Json(text);
        EXPECT_EQ(JsonExt::GetStringOr(e, u"a", "fb"), "fb");
        EXPECT_EQ(JsonExt::GetDoubleOr(e, u"a", 4), 4);
        EXPECT_EQ(JsonExt::GetIntOr(e, u"a", 4), 4);
        EXPECT_TRUE(JsonExt::GetBoolOr(e, u"a", true));
    }
    EXPECT_EQ(JsonExt::GetStringOr(ondel::io::JsonElement(), u"a", "fb"), "fb");
}

struct RoundCase { double value; int decimals; double even; double away; };

TEST(JsonExt, RoundsOnTheDecimalTextTheDoubleStandsFor) {
    // The exact half 0.125 splits the modes: 0.12 to even, 0.13 away from zero. The double for
    // 1.005 lies slightly below it, yet counts as a half because the decimal text is used, giving
    // 1.0 and 1.01. In the same way 2.675 gives 2.68 in both modes.
    const RoundCase cases[] = {
        {0.125, 2, 0.12, 0.13},  {0.135, 2, 0.14, 0.14},   {2.675, 2, 2.68, 2.68},  {-0.125, 2, -0.12, -0.13},
        {2.5, 0, 2, 3},          {3.5, 0, 4, 4},           {9.995, 2, 10, 10},      {0.30000000000000004, 8, 0.3, 0.3},
        {1.005, 2, 1.0, 1.01},   {1e300, 2, 1e300, 1e300}, {0.1, 8, 0.1, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " to " + std::to_string(c.decimals));
        EXPECT_EQ(JsonExt::RoundHalfEven(c.value, c.decimals), c.even);
        EXPECT_EQ(JsonExt::RoundHalfAway(c.value, c.decimals), c.away);
    }
}
