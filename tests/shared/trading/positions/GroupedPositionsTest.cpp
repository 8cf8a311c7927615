/*
 * Covers positions grouped by symbol and the edits made to many of them at once. The group figures
 * come first, then reading one typed level for a group, building its request body and wording the
 * per-position results. The last tests cover the dialog that modifies all positions, where levels
 * may be typed as prices or as points.
 */
#include "shared/trading/positions/GroupLevelEdit.h"
#include "shared/trading/positions/GroupedPositions.h"
#include "shared/trading/positions/ModifyAll.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ondel::trading;
using ondel::api::BulkLevel;
using ondel::api::BulkModifyRow;
using ondel::api::JsonBody;

TEST(GroupedPositions, SummarisesTheLegsOfASymbolGroup) {
    EXPECT_EQ(GroupedPositions::Summarize({}), (GroupSummary{0, 0, 0, 0}));
    const QList<GroupLeg> hedged = {{true, 0.10, 1.1, 5}, {false, 0.10, 1.2, std::nullopt}};
    const auto s = GroupedPositions::Summarize(hedged);
    EXPECT_EQ(s.Count, 2);
    EXPECT_EQ(s.NetLots, 0);
    // The average is weighted by lots over both sides: (0.10 × 1.1 + 0.10 × 1.2) / 0.20 = 1.15.
    EXPECT_DOUBLE_EQ(s.AvgEntry, 1.15);
    EXPECT_EQ(s.Pnl, 5) << "a leg without a figure adds nothing";
    EXPECT_EQ(GroupedPositions::SideText(hedged), "HEDGED");

    // The lots differ by 0.004, which shows as 0.00, so the side reads HEDGED while the summary
    // keeps the exact net.
    const QList<GroupLeg> almost = {{true, 0.104, 1.1, 0}, {false, 0.10, 1.1, 0}};
    EXPECT_EQ(GroupedPositions::SideText(almost), "HEDGED");
    EXPECT_DOUBLE_EQ(GroupedPositions::Summarize(almost).NetLots, 0.004);
    EXPECT_EQ(GroupedPositions::NetLotsText(GroupedPositions::Summarize(almost).NetLots), "0.00");
    EXPECT_EQ(GroupedPositions::SideText({{false, 1, 1, 0}}), "SELL");
    EXPECT_EQ(GroupedPositions::NetLotsText(-0.25), "-0.25");
    EXPECT_EQ(GroupedPositions::NetLotsText(1.5), "+1.50");
}

TEST(GroupedPositions, NormalisesTheViewModeAndWordsCounts) {
    EXPECT_EQ(GroupedPositions::Normalize("FLAT"), "Flat");
    // The mode ignores case but is not trimmed: a trailing blank makes it unknown, and unknown
    // modes become BySymbol.
    EXPECT_EQ(GroupedPositions::Normalize("Flat "), "BySymbol");
    EXPECT_EQ(GroupedPositions::Normalize(""), "BySymbol");
    EXPECT_EQ(GroupedPositions::LabelOf("flat"), "Flat");
    EXPECT_EQ(GroupedPositions::LabelOf("x"), "By symbol");
    EXPECT_EQ(GroupedPositions::FromLabel("flat"), "Flat");
    EXPECT_EQ(GroupedPositions::FromLabel("By symbol"), "BySymbol");
    EXPECT_EQ(GroupedPositions::CountText(1), "1 position");
    EXPECT_EQ(GroupedPositions::CountText(0), "0 positions");
    EXPECT_EQ(GroupedPositions::CurrentPrice("SELL", 1.1, 1.2), 1.2);
    // Only the exact text "SELL" takes the second price; lower case gets the first.
    EXPECT_EQ(GroupedPositions::CurrentPrice("sell", 1.1, 1.2), 1.1);
    // Times are compared as instants: 01:00 at +02:00 is 23:00 UTC on the day before, half an hour
    // earlier than the third entry. Unreadable times are skipped.
    EXPECT_EQ(GroupedPositions::OldestOpened({"bad", "2026-01-02T01:00:00+02:00", "2026-01-01T23:30:00Z"}),
              QDateTime(QDate(2026, 1, 1), QTime(23, 0), QTimeZone::utc()));
    EXPECT_FALSE(GroupedPositions::OldestOpened({"bad"}).has_value());
}

TEST(GroupLevelEdit, ReadsTheTypedGroupLevel) {
    struct Case { QString text; std::optional<BulkLevel> level; std::optional<QString> error; };
    // Blank text or a lone dash clears the level, which differs from an error. A comma counts as
    // the decimal mark here, and the price is rounded to the digits passed in, so 1.085004 becomes
    // 1.08500. The error quotes the trimmed text.
    const Case cases[] = {
        {"   ", BulkLevel::Clear, std::nullopt},
        {u" — "_qs, BulkLevel::Clear, std::nullopt},
        {"-", BulkLevel::Clear, std::nullopt},
        {"1,0850", BulkLevel::Price("1.08500"), std::nullopt},
        {"1.085004", BulkLevel::Price("1.08500"), std::nullopt},
        {"0", std::nullopt, QString("'0' is not a price")},
        {" abc ", std::nullopt, QString("'abc' is not a price")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto [level, error] = GroupLevelEdit::LevelOf(c.text, 5);
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(error, c.error);
    }
}

TEST(GroupLevelEdit, SendsOneBodyForEveryPositionOfTheGroup) {
    // The flag picks the level, false for tp and true for sl. The other key is left out of the
    // body, so the request says nothing about that level.
    const auto body = GroupLevelEdit::Body({"p1", "p2"}, false, BulkLevel::Price("1.2"));
    EXPECT_EQ(JsonBody::Serialize(body), QString(R"({"positionIds":["p1","p2"],"tp":{"price":"1.2"}})"));
    EXPECT_EQ(JsonBody::Serialize(GroupLevelEdit::Body({"p1"}, true, BulkLevel::Clear)),
              QString(R"({"positionIds":["p1"],"sl":{"clear":true}})"));
}

TEST(GroupLevelEdit, WordsTheOutcomeAndTheGroupField) {
    auto row = [](const QString& id, bool ok, const QString& error) {
        BulkModifyRow r;
        r.PositionId = id;
        r.Ok = ok;
        r.Error = error;
        return r;
    };
    // p3 has no label, which tests an error shown without a prefix.
    const auto labelOf = [](const QString& id) -> std::optional<QString> {
        return id == "p3" ? std::nullopt : std::optional<QString>("#" + id);
    };
    EXPECT_EQ(GroupLevelEdit::ResultText("SL set", {row("p1", true, "")}, labelOf), "SL set");
    // Successes are not listed. Of the three failures the first two are spelled out in row order
    // and the third is only counted.
    EXPECT_EQ(GroupLevelEdit::ResultText("SL set", {row("p3", false, "too close"), row("p1", true, ""), row("p2", false, "closed"),
                                                    row("p4", false, "x")}, labelOf),
              u"SL set · too close · #p2: closed · +1 more"_qs);
    EXPECT_EQ(GroupLevelEdit::Common({"1.1", "1.1"}), "1.1");
    EXPECT_EQ(GroupLevelEdit::Common({"1.1", "1.2"}), "");
    EXPECT_EQ(GroupLevelEdit::Summary({"", ""}), "");
    EXPECT_EQ(GroupLevelEdit::Common({}), "");
    // Tells the values apart when the group has no common one; an empty level reads "none".
    EXPECT_EQ(GroupLevelEdit::CustomTip({{"#1", "1.1"}, {"#2", ""}}), "#1: 1.1\n#2: none");
    EXPECT_EQ(GroupLevelEdit::Tip(3), "Set for all 3 positions");
    EXPECT_EQ(GroupLevelEdit::Hint({{0.1, true}}), u"Applies to 1 position · Buy 0.10"_qs);
}

TEST(ModifyAll, ReadsTypedNumbersWithEitherDecimalMark) {
    struct Case { QString text; std::optional<double> expected; };
    // A text with both marks is refused rather than guessed at, and 1e400 is refused because it
    // overflows a double.
    const Case cases[] = {{"1,5", 1.5}, {" 1.5 ", 1.5}, {"1,000.5", std::nullopt}, {"0", std::nullopt},
                          {"-2", std::nullopt}, {"abc", std::nullopt}, {"1e400", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ModifyAll::ParseNumber(c.text), c.expected);
    }
}

TEST(ModifyAll, TurnsPointsIntoLevelsOnTheRightSide) {
    // 50 points at 5 digits are 0.0005. A stop of a buy lies below the price and its target above;
    // a sell mirrors both.
    EXPECT_DOUBLE_EQ(ModifyAll::PointsToPrice(true, true, 1.1, 50, 5), 1.0995);
    EXPECT_DOUBLE_EQ(ModifyAll::PointsToPrice(true, false, 1.1, 50, 5), 1.1005);
    EXPECT_DOUBLE_EQ(ModifyAll::PointsToPrice(false, true, 1.1, 50, 5), 1.1005);
    EXPECT_DOUBLE_EQ(ModifyAll::PointsToPrice(false, false, 1.1, 50, 5), 1.0995);
}

TEST(ModifyAll, WordsTheSummaryAndPreviewLines) {
    // Three legs are listed one by one, but five are summed by side: 5 × 0.1 = 0.50.
    EXPECT_EQ(ModifyAll::SummaryLine({{0.1, true}, {0.2, false}, {1, true}}), u"3 positions · Buy 0.10 · Sell 0.20 · Buy 1.00"_qs);
    EXPECT_EQ(ModifyAll::SummaryLine(QList<ModifyAll::Leg>(5, {0.1, true})), u"5 positions · Buy 0.50"_qs);
    // The remove flag needs no typed level, and the unreadable "abc" leaves the TP part out.
    EXPECT_EQ(ModifyAll::PositionLine("#7", true, 0.5, 1.1, 5, "price", "", true, "price", "abc", false),
              u"#7 Buy 0.50 · SL removed"_qs);
    // A position with no change gives no line at all.
    EXPECT_EQ(ModifyAll::PositionLine("#7", true, 0.5, 1.1, 5, "price", "", false, "price", "", false), "");
    // Points count from the 1.1 passed in: 1.1 + 0.0005 = 1.10050 for the stop of a sell. The
    // typed price is cut to 5 digits.
    EXPECT_EQ(ModifyAll::PositionLine("", false, 1, 1.1, 5, "points", "50", false, "price", "1.0912345", false),
              u"Sell 1.00 · SL 1.10050 · TP 1.09123"_qs);
}
