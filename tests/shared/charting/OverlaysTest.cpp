#include "shared/charting/LevelPnl.h"
#include "shared/charting/PositionGrouping.h"
#include "shared/charting/PositionOverlay.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ondel::charting;
using Entry = PositionGrouping::Entry;
using Group = PositionGrouping::Group;

TEST(PositionGrouping, ModesNormalizeAndMigrate) {
    const struct { QString in; const char* out; } normal[] = {
        {"ALL", "Each"}, {"all", "Each"}, {"grouped", "Grouped"}, {"OFF", "Off"}, {QString(), "Each"},
        {"", "Each"},    {" Each", "Each"}, {"Stacked", "Each"},  {"Grouped", "Grouped"},
    };
    for (const auto& c : normal)
        EXPECT_EQ(PositionGrouping::Normalize(c.in), c.out) << c.in.toStdString();
    for (const QString& off : {QString("off"), QString("OFF"), QString("Off")})
        EXPECT_EQ(PositionGrouping::Migrate(off), "Off");
    for (const QString& on : {QString("on"), QString("true"), QString(""), QString(), QString(" off")})
        EXPECT_EQ(PositionGrouping::Migrate(on), "Each");
}

TEST(PositionGrouping, BuildsGroupsTopToBottom) {
    const QList<Entry> entries{
        {"3", true, 0.2, 1.0860, 12.5, 80, 5513}, {"1", true, 0.1, 1.0850, -3.4, 120, 5512},
        {"9", false, 0.1, 1.0900, 1.0, 40, 0},   {"2", true, 0.3, 1.0840, 7.0, 120, 5514},
    };
    EXPECT_TRUE(PositionGrouping::Build(entries, "Off").isEmpty());

    const auto each = PositionGrouping::Build(entries, "Each");
    QStringList order;
    for (const auto& g : each)
        order << g.Key();
    EXPECT_EQ(order, QStringList({"S:9", "B:3", "B:1", "B:2"}));   // by Y, equal Y keeps input order

    const auto grouped = PositionGrouping::Build(entries, "grouped");
    ASSERT_EQ(grouped.size(), 2);
    EXPECT_EQ(grouped[0].Key(), "S:9");
    const Group& buys = grouped[1];
    EXPECT_EQ(buys.Key(), "B:3,1,2");   // by Y, then by id
    EXPECT_EQ(buys.Volume(), 0.6);
    EXPECT_NEAR(buys.AvgPrice(), (0.2 * 1.0860 + 0.1 * 1.0850 + 0.3 * 1.0840) / 0.6, 1e-12);
    EXPECT_NEAR(buys.Y(), (0.2 * 80 + 0.1 * 120 + 0.3 * 120) / 0.6, 1e-12);
    EXPECT_NEAR(*buys.Pnl(), 16.1, 1e-12);
    EXPECT_EQ(PositionGrouping::Label(buys, 5), "BUY 0.60 @ 1.08483 avg · 3");
    EXPECT_EQ(PositionGrouping::Tag(buys), "3 BUY · 0.60 ×");

    const Group zero{true, {{"a", true, 0, 1.0, 0, 10, 0}, {"b", true, 0, 2.0, 0, 30, 0}}};
    EXPECT_EQ(zero.AvgPrice(), 1.5);
    EXPECT_EQ(zero.Y(), 20);
    EXPECT_EQ((Group{true, {{"a", true, 0.1, 1, 0, 0, 0}, {"b", true, 0.2, 1, 0, 0, 0}}}).Volume(), 0.3);
    const Group sellsOnly = PositionGrouping::Build({entries[2]}, "Grouped").first();
    EXPECT_FALSE(sellsOnly.IsBuy);
}

TEST(PositionGrouping, TagAndLabelRuns) {
    const Entry loss{"1", true, 0.1, 1.0855, -3.4, 10, 5512};
    const Group one{true, {loss}};
    const auto runs = PositionGrouping::TagRuns(one);
    EXPECT_EQ(runs, (QList<LabelRun>{{"BUY 0.10", RunTone::Buy}, {" · ", RunTone::Text}, {u"\u22123.40"_qs, RunTone::Loss},
                                     {" ×", RunTone::Text}}));
    EXPECT_EQ(PositionGrouping::Tag(Group{false, {{"2", false, 0.1, 1.0855, std::nullopt, 10, 0}}}), "SELL 0.10 ×");
    EXPECT_EQ(PositionGrouping::Tag(Group{false, {{"2", false, 0.1, 1.0855, -0.004, 10, 0}}}), "SELL 0.10 · 0.00 ×");
    EXPECT_EQ(LabelRuns::Pnl(-0.004), RunTone::Text);
    EXPECT_EQ(LabelRuns::Pnl(0.005), RunTone::Profit);
    EXPECT_EQ(LabelRuns::Pnl(std::nullopt), RunTone::Text);

    const auto legs = PositionGrouping::WithLegButtons(runs, true, true);
    EXPECT_EQ(legs.mid(3), (QList<LabelRun>{{"  TP ", RunTone::Profit}, {"  SL ", RunTone::Loss}, {" ×", RunTone::Text}}));
    EXPECT_EQ(runs.size(), 4);
    const QList<LabelRun> noMark{{"BUY 0.10", RunTone::Buy}};
    EXPECT_TRUE(PositionGrouping::WithLegButtons(noMark, true, true).constData() == noMark.constData());

    EXPECT_EQ(PositionGrouping::LabelWithPnl(one, 5, "usd"), u"BUY 0.10 at 1.08550 · \u22123.40 USD"_qs);
    EXPECT_EQ(PositionGrouping::MemberLabel(loss, 5, "USD"), u"#5512 · 0.10 at 1.08550 · \u22123.40 USD"_qs);
    const auto member = PositionGrouping::MemberLabelRuns({"9", false, 0.1, 1.0855, std::nullopt, 0, 0}, 5, "USD");
    EXPECT_EQ(member, (QList<LabelRun>{{"SELL", RunTone::Sell}, {" · 0.10 at 1.08550", RunTone::Text}}));
    EXPECT_EQ(LabelRuns::Join({}), "");
    EXPECT_EQ(LabelRuns::Join({{"x", RunTone::Buy}}), "x");
}

TEST(LevelPnl, MoneyAtLevelsAndLevelsForAmounts) {
    EXPECT_NEAR(*LevelPnl::At(true, 1.085, 1.08, 0.1, 100000), -50, 1e-9);
    EXPECT_NEAR(*LevelPnl::At(false, 1.085, 1.08, 0.1, 100000), 50, 1e-9);
    EXPECT_NEAR(*LevelPnl::At(true, 1.085, 1.08, 0.1, 100000, 0.9), -45, 1e-9);
    EXPECT_FALSE(LevelPnl::At(true, 1.085, 0, 0.1, 100000));
    EXPECT_FALSE(LevelPnl::At(true, 1.085, 1.08, 0.1, 100000, std::nullopt));

    struct Case { bool buy, sl; QString amount; int digits; std::optional<double> level; };
    const Case cases[] = {
        {true, true, "50", 5, 1.08},     {true, false, "50", 5, 1.09},   {false, true, "50", 5, 1.09},
        {false, false, "50", 5, 1.08},   {true, true, " 25 ", 5, 1.0825}, {true, true, "1e1", 5, 1.084},
        {true, true, "0", 5, {}},        {true, true, "-20", 5, {}},     {true, true, "", 5, {}},
        {true, true, "abc", 5, {}},      {true, true, "1,000", 5, {}},   {true, true, "20000", 5, {}},
        {true, false, "12.345678", -1, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount.toStdString());
        const auto level = LevelPnl::LevelForAmount(c.buy, c.sl, 1.085, 0.1, 100000, 1.0, c.amount, c.digits);
        ASSERT_EQ(level.has_value(), c.level.has_value());
        if (level) {
            EXPECT_NEAR(*level, *c.level, 1e-12);
        }
    }
    EXPECT_FALSE(LevelPnl::LevelForAmount(true, true, 1.085, 0.1, 100000, std::nullopt, "50", 5));
    EXPECT_NEAR(*LevelPnl::LevelForAmount(true, false, 1.085, 0.1, 100000, 3.0, "1", 12), 1.0850333333, 1e-15);

    EXPECT_EQ(LevelPnl::Suffix(std::nullopt, "USD"), "");
    EXPECT_EQ(LevelPnl::Suffix(0, "USD"), " · 0.00 USD");
    EXPECT_EQ(LevelPnl::Suffix(-45.2, ""), u" · \u221245.20 USD"_qs);

    PositionOverlay a{"p1", true, 0.1, 1.085, 1.08, std::nullopt, 5, 100000, 12.0};
    PositionOverlay b = a;
    EXPECT_EQ(a, b);
    b.LivePnl = 13;
    EXPECT_NE(a, b);
}
