/*
 * Pins how session, hours preset and routing JSON is read, above all which absent fields get a
 * default and how fractional numbers round. Parsed values are compared as whole structs, so a
 * field read wrongly anywhere fails the case.
 */
#include "RecordsJson.h"
#include "shared/backoffice/records/SymbolSession.h"

#include <gtest/gtest.h>

using namespace ondel::backoffice;

TEST(SymbolSession, ReadsKindDayAndTimes) {
    struct Case {
        const char* json;
        SymbolSession session;
    };
    // An empty or null kind becomes TRADE, while a blank " " and a lower-case quote are kept as
    // sent. Halves round to the even number, so 2.5 gives 2 and 3.5 gives 4. The text "6" is read
    // as a number, and 9 passes through with no range check.
    const Case cases[] = {
        {"{}", {"TRADE", 0, "", ""}},
        {R"({"kind":""})", {"TRADE", 0, "", ""}},
        {R"({"kind":null})", {"TRADE", 0, "", ""}},
        {R"({"kind":" "})", {" ", 0, "", ""}},
        {R"({"kind":"QUOTE"})", {"QUOTE", 0, "", ""}},
        {R"({"kind":"quote"})", {"quote", 0, "", ""}},
        {R"({"dayOfWeek":2.5})", {"TRADE", 2, "", ""}},
        {R"({"dayOfWeek":3.5})", {"TRADE", 4, "", ""}},
        {R"({"dayOfWeek":"6","openTime":"00:00","closeTime":"24:00"})", {"TRADE", 6, "00:00", "24:00"}},
        {R"({"dayOfWeek":9})", {"TRADE", 9, "", ""}},
        {R"([1])", {"TRADE", 0, "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(SymbolSession::FromJson(J(c.json)), c.session);
    }
}

TEST(SymbolHoursPreset, ReadsEveryWindowWhateverItsKind) {
    const auto p = SymbolHoursPreset::FromJson(J(R"({"id":"p","name":"FX","sessions":[{"kind":"QUOTE"},5,{"dayOfWeek":1}]})"));
    ASSERT_TRUE(p);
    // The entry 5 keeps its place as a default session.
    EXPECT_EQ(p->Sessions, (QList<SymbolSession>{{"QUOTE", 0, "", ""}, {}, {"TRADE", 1, "", ""}}));
    EXPECT_TRUE(SymbolHoursPreset::FromJson(J(R"({"sessions":{}})"))->Sessions.isEmpty());
    EXPECT_TRUE(SymbolHoursPreset::FromJson(J(R"({})"))->Sessions.isEmpty());
}

TEST(SymbolLpRouting, ReadsRulesAndConnectionsWithoutDefaults) {
    EXPECT_EQ(SymbolLpRouting::FromJson(J(R"({"ruleId":"r","priority":1.5})")), (SymbolLpRouting{"r", "", false, 2, ""}));
    EXPECT_EQ(SymbolLpRouting::FromJson(J(R"({"liquidityProviderId":"lp"})")).ProviderId, "lp");
    EXPECT_EQ(SymbolLpConnection::FromJson(J(R"({"lpConnectionId":"c","enabled":true})")), (SymbolLpConnection{"c", "", "", true}));
}
