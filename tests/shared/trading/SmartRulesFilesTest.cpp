/*
 * Checks how smart-rule states are kept on disk: server and account names become path parts,
 * states go out through ToJson and come back through Parse, and a legacy file counts just when no
 * own file exists. Parse answers with an optional, so unreadable text stays distinct from a valid
 * map without entries.
 */
#include "shared/trading/SmartRulesFiles.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace ondel::trading;

TEST(SmartRulesFiles, BuildsOneFilePerServerAndAccount) {
    const QString path = SmartRulesFiles::PathFor("/data", "  Live Server/2 ", " 10023 ");
    EXPECT_EQ(QDir::fromNativeSeparators(path), "/data/smart-rules/live_server_2/10023.json");

    struct Case { QString in; QString out; };
    // Cleaning lower-cases, turns blanks and separators into underscores and strips dots at the
    // ends. When nothing remains, as for "..." or a null string, the result is "_", so the path
    // part is not empty.
    const Case cases[] = {
        {"...", "_"}, {"   ", "_"}, {QString(), "_"}, {".a.b.", "a.b"},
        {"Trade-1_x", "trade-1_x"}, {"Ünï cødé", "ünï_cødé"}, {"a:b\\c", "a_b_c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(SmartRulesFiles::Safe(c.in), c.out);
    }
}

TEST(SmartRulesFiles, MigratesFromTheLegacyFileOnlyWithoutAnOwnFile) {
    EXPECT_TRUE(SmartRulesFiles::ShouldMigrate(false, true));
    EXPECT_FALSE(SmartRulesFiles::ShouldMigrate(true, true));
    EXPECT_FALSE(SmartRulesFiles::ShouldMigrate(false, false));
}

TEST(SmartRulesFiles, WritesAndReadsBackEveryField) {
    SmartRulesFiles::StateMap states;
    SmartRules::State a;
    a.BreakEvenDone = true;
    a.ArmedVolume = 0.3;
    a.LastRequestedSl = 1.10235;
    SmartRules::State b;
    b.PartialDone = true;
    states.insert("pos-1", a);
    states.insert("pos-2", b);

    const QByteArray json = SmartRulesFiles::ToJson(states);
    // The null comes from pos-2, whose LastRequestedSl was not set.
    EXPECT_TRUE(json.contains("\"LastRequestedSl\": null"));
    EXPECT_LT(json.indexOf("BreakEvenDone"), json.indexOf("PartialDone"));
    EXPECT_EQ(SmartRulesFiles::Parse(json), states);
}

TEST(SmartRulesFiles, ReadsMissingFieldsAsDefaultsAndRejectsOtherShapes) {
    const auto parsed = SmartRulesFiles::Parse(R"({"9": {"PartialDone": true, "LastRequestedSl": null}})");
    ASSERT_TRUE(parsed.has_value());
    SmartRules::State expected;
    expected.PartialDone = true;
    EXPECT_EQ(parsed->value("9"), expected);
    EXPECT_EQ(SmartRulesFiles::Parse("{}"), SmartRulesFiles::StateMap{});

    for (const char* bad : {R"({"9": {"PartialDone": tr)", "[]", R"({"9": 5})", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(SmartRulesFiles::Parse(bad).has_value());
    }
}
