/*
 * Checks how a group edit is validated, how it is turned into the JSON sent to the server, and how
 * the dealing desk switch picks its category and flag. Validation returns the text of one problem,
 * or an empty string when there is none. The body tests compare whole serialized strings, so key
 * order, nulls and left-out keys are all part of what is tested. DeskGroup supplies the saved
 * group that both the toggle body and the switch tests start from.
 */
#include "shared/backoffice/groups/GroupSave.h"

#include <gtest/gtest.h>

namespace ondel::test {
namespace {

using backoffice::GroupDesk;
using backoffice::GroupEdit;
using backoffice::GroupSave;
using backoffice::ManageGroup;

// A body that cannot be serialized becomes an empty string, so the comparison fails with readable
// output instead of reading an empty optional.
QString GroupBodyText(const api::JsonBody::Object& body) { return api::JsonBody::Serialize(api::JsonBody::Value(body)).value_or(QString()); }

// Several rows break more than one rule to fix which message wins. In "0.005" with step "0.1" the
// decimals are reported before the multiple, and in "abc" with "x" the minimum comes before the
// maximum. With 0.05, 0.01 and 0.05 the maximum is below both the minimum and the step, and the
// minimum's message is the one shown.
TEST(GroupSaveCheck, VolumeRulesGiveTheFirstProblem) {
    struct Case {
        const char* min;
        const char* max;
        const char* step;
        const char* error;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {"0.10", "", "0.05", ""},
        {"0.15", "", "0.1", "Minimum volume must be a multiple of the volume step."},
        {"0.005", "", "0.1", "Minimum volume can have at most 2 decimals."},
        {"", "0.01", "0.05", "Maximum volume cannot be below the volume step."},
        {"0.05", "0.01", "0.05", "Minimum volume cannot be above the maximum."},
        {"", "", "150", "Volume step cannot be above 100."},
        {"", "1,000", "", "Maximum volume must be a number."},
        {"abc", "x", "", "Minimum volume must be a number, for example 0.10."},
        {" ", "", "", "Minimum volume must be a number, for example 0.10."},   // blanks are filled in
        {"0", "", "", "Minimum volume must be more than 0."},
        {"", "-1", "", "Maximum volume must be more than 0."},
        {"", "", "0", "Volume step must be more than 0."},
        {"", "", "0.015", "Volume step can have at most 2 decimals."},
        {"", "", "1,5", "Volume step must be a number, for example 0.05."},
        {"0.01", "", "0.02", "Minimum volume must be a multiple of the volume step."},   // below the step
        {"0.3", "0.35", "0.1", ""},   // the maximum need not sit on the grid
        {" 1e-1 ", "", "0.05", ""},
    };
    // The inputs are printed on failure because many rows share the same message, which alone
    // would not tell them apart.
    for (const Case& c : cases)
        EXPECT_EQ(GroupSave::Check(QString::fromUtf8(c.min), QString::fromUtf8(c.max), QString::fromUtf8(c.step)), QString::fromUtf8(c.error))
            << c.min << " / " << c.max << " / " << c.step;
    // Numbers are padded to two decimals, while text that is no number is passed through
    // unchanged.
    EXPECT_EQ(GroupSave::Lots(QStringLiteral("0.5")), QStringLiteral("0.50"));
    EXPECT_EQ(GroupSave::Lots(QStringLiteral("lots")), QStringLiteral("lots"));
}

// Here the limits arrive as parsed decimals, so only the step can be malformed. A minimum above
// the maximum is not reported by this check: 0.05 against 0.01 passes, and that pair remains the
// business of Check.
TEST(GroupSaveCheck, StepRulesUseTheLimitsAlreadyRead) {
    struct Case {
        const char* step;
        const char* min;   // nullptr: not given
        const char* max;
        const char* error;
    };
    const Case cases[] = {
        {"", "0.15", "0.01", ""},   // no step: each symbol's own
        {"0.1", "0.3", nullptr, ""},   // on the grid although 0.3 / 0.1 is no whole binary double
        {"0.1", "0.15", nullptr, "Minimum volume must be a multiple of the volume step."},
        {"0.05", nullptr, "0.01", "Maximum volume cannot be below the volume step."},
        {"0.05", nullptr, "0.05", ""},
        {"0.05", "0.05", "0.01", ""},   // with a minimum the maximum is not held to the step
        {"100", nullptr, nullptr, ""},
        {"100.01", nullptr, nullptr, "Volume step cannot be above 100."},
        {"-0.05", nullptr, nullptr, "Volume step must be more than 0."},
    };
    // A null pointer must become nullopt before any QString is built, because a limit that was not
    // given follows different rules from one that was.
    const auto read = [](const char* text) { return text ? core::ExactDecimal::Parse(QString::fromUtf8(text)) : std::nullopt; };
    for (const Case& c : cases)
        EXPECT_EQ(GroupSave::CheckStep(QString::fromUtf8(c.step), read(c.min), read(c.max)), QString::fromUtf8(c.error))
            << c.step << " / " << (c.min ? c.min : "-") << " / " << (c.max ? c.max : "-");
}

TEST(GroupSaveBody, KeepsTheServersKeyOrderNullsAndLeftOutKeys) {
    GroupEdit e;
    e.Name = QStringLiteral("Pro");
    e.Leverage = 200;
    e.MarginCall = QStringLiteral("100");
    e.StopOut = QStringLiteral("50.5");
    // With no saved group the dealing mode is INHERIT. Unset maximum lot and swap settings are
    // written as null, whereas category, display name, minimum and step have no key at all until
    // the edit sets them.
    EXPECT_EQ(GroupBodyText(GroupSave::Body(std::nullopt, e)),
              QStringLiteral(R"({"name":"Pro","leverage":200,"marginCallLevel":"100","stopOutLevel":"50.5","modeRestriction":"ANY",)"
                             R"("tradingRestriction":"BOTH","forceDealingMode":false,"dealingMode":"INHERIT","maxLotSize":null,)"
                             R"("swapFree":null,"isDefault":false})"));
    // The edit is reused, so the name, leverage and levels from above carry over. The dealing mode
    // is not part of what is edited here: MANUAL comes from the saved group.
    ManageGroup g;
    g.DealingMode = QStringLiteral("MANUAL");
    e.MaxLot = QStringLiteral("50");
    e.SwapFree = false;
    e.Category = QStringLiteral("A_BOOK");
    e.DisplayName = QStringLiteral("  Gold  ");
    // Setting an empty minimum is not the same as leaving it unset. It produces "minLotSize":null,
    // where the first body had no such key.
    e.MinLot = QString();
    e.LotStep = QStringLiteral("0.05");
    EXPECT_EQ(GroupBodyText(GroupSave::Body(g, e)),
              QStringLiteral(R"({"name":"Pro","leverage":200,"marginCallLevel":"100","stopOutLevel":"50.5","modeRestriction":"ANY",)"
                             R"("tradingRestriction":"BOTH","forceDealingMode":false,"dealingMode":"MANUAL","maxLotSize":"50",)"
                             R"("swapFree":false,"isDefault":false,"category":"A_BOOK","displayName":"Gold","minLotSize":null,"lotStep":"0.05"})"));
}

ManageGroup DeskGroup(const char* category, bool force) {
    ManageGroup g;
    g.Id = QStringLiteral("g1");
    g.Name = QStringLiteral("Desk");
    g.Leverage = 100;
    // 80.125 is exact in binary, so it is a true half: the expected "80.13" fixes that halves
    // round up, where rounding to even would give 80.12. The whole number 50 is written without
    // decimals.
    g.MarginCallLevel = 80.125;
    g.StopOutLevel = 50;
    g.Category = QString::fromUtf8(category);
    // The flag is set independently of the category so that tests can build mixed states, such as
    // an A_BOOK group that still has it on.
    g.ForceDealingMode = force;
    g.MaxLotSize = QStringLiteral("20");
    g.MinLotSize = QStringLiteral("0.1");
    g.LotStep = QStringLiteral("0.1");
    g.DisplayName = QStringLiteral("Shown");
    g.SwapFree = true;
    g.TradingRestriction = QStringLiteral("BUY_ONLY");
    return g;
}

// The group starts with the desk fully on, so the toggle sends B_BOOK and a false flag, and every
// other key repeats the saved value.
TEST(GroupDeskToggle, SendsTheGroupAsItStandsWithOnlyTheDeskFlipped) {
    // The volume step, minimum and display name are left out so that they keep their saved values.
    EXPECT_EQ(GroupBodyText(GroupSave::DeskToggleBody(DeskGroup("DEALING", true))),
              QStringLiteral(R"({"name":"Desk","leverage":100,"marginCallLevel":"80.13","stopOutLevel":"50","modeRestriction":"ANY",)"
                             R"("tradingRestriction":"BUY_ONLY","forceDealingMode":false,"dealingMode":"INHERIT","maxLotSize":"20",)"
                             R"("swapFree":true,"isDefault":false,"category":"B_BOOK"})"));
    // A group whose desk cannot switch keeps its category (no key) and its flag.
    const QString aBook = GroupBodyText(GroupSave::DeskToggleBody(DeskGroup("A_BOOK", true)));
    EXPECT_FALSE(aBook.contains(QStringLiteral("\"category\"")));
    EXPECT_TRUE(aBook.contains(QStringLiteral("\"forceDealingMode\":true")));
}

// The desk counts as fully on only when the category is DEALING and the flag is set. DEALING
// without the flag is the middle state 1, and a click there completes the switch instead of
// turning it off. Categories such as A_BOOK and COVERAGE cannot switch: they give no category and
// return their own flag.
TEST(GroupDeskSwitch, ClickAndResolveGiveTheCategoryAndFlagToSend) {
    using Choice = GroupDesk::Choice;
    const Choice on{QStringLiteral("DEALING"), true};
    const Choice off{QStringLiteral("B_BOOK"), false};
    struct Case {
        const char* category;
        bool force;
        Choice click;
        // Resolve takes the wanted position instead of flipping. Asking for on when the category
        // is already DEALING leaves the flag alone, so {DEALING, false} stays as it is, although
        // Click would set the flag.
        Choice resolveOn;
        Choice resolveOff;
        int state;
    };
    const Case cases[] = {
        {"B_BOOK", false, on, on, {QStringLiteral("B_BOOK"), false}, 0},
        {"DEALING", false, on, {QStringLiteral("DEALING"), false}, off, 1},
        {"DEALING", true, off, {QStringLiteral("DEALING"), true}, off, 2},
        {"A_BOOK", true, {std::nullopt, true}, {std::nullopt, true}, {std::nullopt, true}, 0},
        {"COVERAGE", false, {std::nullopt, false}, {std::nullopt, false}, {std::nullopt, false}, 0},
    };
    for (const Case& c : cases) {
        const ManageGroup g = DeskGroup(c.category, c.force);
        EXPECT_EQ(GroupDesk::Click(g), c.click) << c.category << c.force;
        EXPECT_EQ(GroupDesk::Resolve(g, true), c.resolveOn) << c.category << c.force;
        EXPECT_EQ(GroupDesk::Resolve(g, false), c.resolveOff) << c.category << c.force;
        EXPECT_EQ(GroupDesk::State(g), c.state) << c.category << c.force;
    }
    // Without a saved group there is nothing to preserve, so the full on or off pair is used.
    EXPECT_EQ(GroupDesk::Resolve(std::nullopt, true), on);
    EXPECT_EQ(GroupDesk::Resolve(std::nullopt, false), off);
    // The name already says what the category would add, so the header shows it alone; "Desk" in
    // A_BOOK gets the suffix.
    ManageGroup named = DeskGroup("DEALING", false);
    named.Name = QStringLiteral("Dealing desk");
    EXPECT_EQ(GroupDesk::Header(named), QStringLiteral("Dealing desk"));
    EXPECT_EQ(GroupDesk::Header(DeskGroup("A_BOOK", false)), QStringLiteral("Desk · A-book"));
}

}  // namespace
}  // namespace ondel::test
