/*
 * Pins the shared field readers that turn single JSON values into tickets, numbers, raw decimal
 * texts and strict integers, plus the member walk and its name keys. The readers differ in how
 * they treat bad input: some give a fallback, while the strict ones also fill a refusal text. The
 * tables set the same spellings, such as 1e3, 12.0 or 3000000000, against these different rules.
 */
#include "RecordsJson.h"
#include "shared/backoffice/records/BoFields.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <array>
#include <string>

using namespace ondel::backoffice;

TEST(BoFields, TicketsReadExactlyAndCutTowardZero) {
    struct Case {
        const char* json;
        qint64 ticket;
    };
    // The fraction is cut off after the exponent is applied: 12345.9e-1 is 1234.59 and gives 1234,
    // and -7.9 gives -7. Numeric strings are read too, with blanks around them ignored. What
    // cannot be read or does not fit 64 bits gives 0.
    const Case cases[] = {
        {"9007199254740993", 9007199254740993LL},  // beyond a double's exact range
        {"1234567.9", 1234567},
        {"\"42\"", 42},
        {"-7.9", -7},
        {"1e30", 0},  // beyond 64 bits: no clamped ticket
        {"9223372036854775807", 9223372036854775807LL},
        {"9223372036854775808", 0},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"1.5e3", 1500},
        {"12345.9e-1", 1234},
        {"\" 9007199254740993.7 \"", 9007199254740993LL},
        {"\"1,5\"", 0},
        {"\"x\"", 0},
        {"true", 0},
        {"null", 0},
        {"{}", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(bo::Ticket(V(c.json)), c.ticket);
    }
    EXPECT_EQ(bo::Ticket(J("{}")[u"v"]), 0);
    // Zero and negative tickets have no text, so the 0 that Ticket gives for unreadable input
    // shows as nothing.
    EXPECT_EQ(bo::TicketText(12345), "#12345");
    EXPECT_EQ(bo::TicketText(0), "");
    EXPECT_EQ(bo::TicketText(-3), "");
}

TEST(BoFields, NumbersAndIntegersFollowTheInvariantRulesWithHalvesToEven) {
    // Keeps the current default locale, then switches to German, where the comma is the decimal
    // sign. Reading must not follow it: "12.5" is still 12.5 and "1,5" is still no number.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German));
    struct Case {
        const char* json;
        double number;
        int whole;
    };
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. 3000000000 is
    // clamped to the largest int, whereas 1e400 overflows a double and gives the fallback -1.
    const Case cases[] = {
        {"2.5", 2.5, 2},       {"3.5", 3.5, 4},   {"-2.5", -2.5, -2}, {"\"7\"", 7, 7},
        {"\" 12.5 \"", 12.5, 12}, {"\"1,5\"", -1, -1}, {"\"n/a\"", -1, -1}, {"true", -1, -1},
        {"null", -1, -1},      {"[]", -1, -1},    {"1e400", -1, -1},  {"3000000000", 3e9, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(bo::Num(V(c.json), -1), c.number);
        EXPECT_EQ(bo::Int(V(c.json), -1), c.whole);
    }
    // The default locale belongs to the whole process, so later tests would run in German without
    // this. The EXPECT checks above do not leave the function, so a failed case still gets here.
    QLocale::setDefault(before);
}

TEST(BoFields, DecimalTextsStayByteForByte) {
    struct Case {
        const char* json;
        std::optional<QString> text;
    };
    // An empty string is a text that is present, so Raw returns "" for it and not the fallback.
    // Booleans, null and objects count as absent.
    const Case cases[] = {
        {"1.50", "1.50"}, {"1.50E+2", "1.50E+2"}, {"-0.0", "-0.0"}, {"\"1.5\"", "1.5"}, {"\"\"", ""},
        {"true", std::nullopt}, {"null", std::nullopt}, {"{}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(bo::OptRaw(V(c.json)), c.text);
        EXPECT_EQ(bo::Raw(V(c.json), "fb"), c.text.value_or("fb"));
    }
}

TEST(BoFields, StrictCountsRefuseNumbersThatAreNoWhole32BitNumber) {
    struct Case {
        const char* json;
        std::optional<int> value;
        QString refusal;
    };
    // StrictInt32 judges the value, so 12.0 and 1e3 pass. A value of another kind gives no number
    // but also no refusal, so a caller has to look at the refusal text to tell an absent count
    // from a bad one.
    const Case cases[] = {
        {"12", 12, ""},
        {"12.0", 12, ""},
        {"1e3", 1000, ""},
        {"-2147483648", std::numeric_limits<int>::min(), ""},
        {"12.5", std::nullopt, "enabledSymbolCount 12.5 is not a whole 32-bit number"},
        {"3000000000", std::nullopt, "enabledSymbolCount 3000000000 is not a whole 32-bit number"},
        {"\"12\"", std::nullopt, ""},
        {"null", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        QString refusal;
        EXPECT_EQ(bo::StrictInt32(V(c.json), u"enabledSymbolCount", refusal), c.value);
        EXPECT_EQ(refusal, c.refusal);
    }
    // StrictInt32Literal judges the spelling: 95 passes, while 95.0 and 1e3 are refused although
    // their values are whole.
    const Case literals[] = {
        {"95", 95, ""},
        {"95.0", std::nullopt, "durationSeconds 95.0 is not a whole 32-bit number"},
        {"1e3", std::nullopt, "durationSeconds 1e3 is not a whole 32-bit number"},
        {"3000000000", std::nullopt, "durationSeconds 3000000000 is not a whole 32-bit number"},
        {"\"95\"", std::nullopt, ""},
    };
    for (const Case& c : literals) {
        SCOPED_TRACE(c.json);
        QString refusal;
        EXPECT_EQ(bo::StrictInt32Literal(V(c.json), u"durationSeconds", refusal), c.value);
        EXPECT_EQ(refusal, c.refusal);
    }
    EXPECT_EQ(bo::WholeInt32(V("12.5")), std::nullopt);
    EXPECT_EQ(bo::WholeInt32(V("3.0")), 3);
}

TEST(BoFields, KindsAreNamedInRefusals) {
    EXPECT_EQ(bo::NotAnObject(V("5")), "expected an object, got Number");
    EXPECT_EQ(bo::NotAnObject(V("[]")), "expected an object, got Array");
    EXPECT_EQ(bo::NotAnObject(V("\"x\"")), "expected an object, got String");
    EXPECT_EQ(bo::NotAnObject(V("null")), "expected an object, got Null");
    EXPECT_EQ(bo::NotAnObject(V("false")), "expected an object, got Boolean");
    // An object gives an empty text, so the same call serves as the check and as the message.
    EXPECT_EQ(bo::NotAnObject(V("{}")), "");
}

TEST(BoFields, MembersAreVisitedOnceInOrderWithEscapedNamesDecoded) {
    QStringList seen;
    bo::ForEachMember(J(R"({"a":1,"b\u0041":2,"a":3})"), [&](QStringView name, const ondel::io::JsonElement& v) {
        seen << name.toString() + "=" + v.RawNumber();
    });
    EXPECT_EQ(seen, (QStringList{"a=1", "bA=2", "a=3"}));
    int visits = 0;
    // A value that is no object has no members to visit, so the callback is not run.
    bo::ForEachMember(J("[1,2]"), [&](QStringView, const ondel::io::JsonElement&) { ++visits; });
    EXPECT_EQ(visits, 0);
}

TEST(BoFields, MemberKeysOfCaseLabelsAndOfNamesReadFromAnswersAgree) {
    // Every length the key reads differently (short, 4 to 7, 8 to 16, longer): a label's key is made at
    // compile time, a member's from its bytes at run time, and a walk finds a member only when the two agree.
    static constexpr std::string_view kNames[] = {"", "a", "id", "abc", "side", "ticket", "digits7", "openedAt",
                                                  "closedAt1", "accountNumber", "accountFullName", "closesPositionId",
                                                  "coverageAutoHedged", "enabledSymbolCountsByGroupName", "\xC3\xA9t\xC3\xA9"};
    // The constexpr result forces these keys to be computed by the compiler.
    static constexpr auto kKeys = [] {
        std::array<std::uint64_t, std::size(kNames)> keys{};
        for (size_t i = 0; i < keys.size(); ++i)
            keys[i] = bo::Key(kNames[i]);
        return keys;
    }();
    for (size_t i = 0; i < std::size(kNames); ++i) {
        // The bytes are copied into a string built at run time, so this key cannot be a
        // compile-time constant like the one it is compared with.
        const std::string bytes(kNames[i]);
        EXPECT_EQ(bo::Key(bytes), kKeys[i]) << bytes;
    }
}
