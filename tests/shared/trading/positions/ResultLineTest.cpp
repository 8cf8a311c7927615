/*
 * Covers the short line that sums up a bulk action and the reasons listed under it. Counts make
 * the first line, reasons are grouped into the detail, and Pack joins the two with a line break
 * that Unpack splits again. The remaining tests recognise such a line in free text and fit it into
 * a bar of limited width.
 */
#include "shared/trading/positions/ResultLine.h"

#include <gtest/gtest.h>

using namespace ondel::trading;

TEST(ResultLine, CountLinesAlwaysShowTheFirstCountAndOnlyNonZeroOthers) {
    struct Case { QString got; QString expected; };
    // The first count stays even at 0, so a run that failed completely still says how many
    // succeeded.
    const Case cases[] = {
        {ResultLine::Closed("Close all", 3, 0), u"Close all: 3 closed"_qs},
        {ResultLine::Closed("Close all", 3, 2), u"Close all: 3 closed · 2 failed"_qs},
        {ResultLine::Closed("Close all", 0, 2), u"Close all: 0 closed · 2 failed"_qs},
        {ResultLine::Set("Break-even", 2, 1), u"Break-even: 2 set · 1 skipped"_qs},
        {ResultLine::Done("Modify all", 0, 2, 1), u"Modify all: 0 done · 2 failed · 1 skipped"_qs},
        {ResultLine::Done("Modify all", 5, 0, 0), u"Modify all: 5 done"_qs},
        {ResultLine::Done("Modify all", 5, 0, 2), u"Modify all: 5 done · 2 skipped"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(ResultLine, GroupsReasonsByCleanedTextIgnoringCase) {
    // The final period and the letter case are ignored when reasons are compared, and blank
    // reasons are dropped. The first spelling is shown, and larger groups come first.
    EXPECT_EQ(ResultLine::Why({"Market closed.", "market closed", "  ", "No money"}),
              u"2 × Market closed\n1 × No money"_qs);
    EXPECT_EQ(ResultLine::GroupReasons({"b", "a"}), QStringList({u"1 × b"_qs, u"1 × a"_qs})) << "ties keep first appearance";
    EXPECT_EQ(ResultLine::GroupReasons({"a", "b", "b"}), QStringList({u"2 × b"_qs, u"1 × a"_qs}));
}

TEST(ResultLine, ListsAtMostTheGivenNumberOfLabelsPerReason) {
    QList<std::pair<QString, QString>> five;
    for (int i = 1; i <= 5; ++i)
        five.append({"reason", QString("#%1").arg(i)});
    // Three labels are named and 5 - 3 = 2 are counted, while the leading number covers all five.
    EXPECT_EQ(ResultLine::WhyWithLabels(five, 3), u"5 × reason (#1, #2, #3, +2 more)"_qs);
    EXPECT_EQ(ResultLine::WhyWithLabels(five.mid(0, 3), 3), u"3 × reason (#1, #2, #3)"_qs);
    // Entries without a label still count but add nothing in brackets, and without any label the
    // brackets go too.
    EXPECT_EQ(ResultLine::WhyWithLabels({{"reason", ""}, {"reason", ""}}, 3), u"2 × reason"_qs);
    EXPECT_EQ(ResultLine::WhyWithLabels({{"x", ""}, {"x", "#9"}}, 3), u"2 × x (#9)"_qs);
}

TEST(ResultLine, PacksAndUnpacksALineWithItsDetail) {
    EXPECT_EQ(ResultLine::Pack("line", ""), "line");
    EXPECT_EQ(ResultLine::Pack("line", "a\nb"), "line\na\nb");
    EXPECT_EQ(ResultLine::Unpack("  one line  "), std::make_pair(QString("one line"), QString()));
    // Splits at the first line break and trims both parts, so later breaks stay inside the detail.
    EXPECT_EQ(ResultLine::Unpack(" first \n second\nthird \n"), std::make_pair(QString("first"), QString("second\nthird")));
}

TEST(ResultLine, RecognisesCountLines) {
    struct Case { std::optional<QString> text; bool expected; };
    // The name before the colon may have 40 characters but not 41, and a single letter is too
    // short. The count word must be in lower case, and a detail below the line does no harm.
    const Case cases[] = {
        {u"Close all: 3 closed · 1 failed"_qs, true},
        {u"Close all: 3 closed\n1 × Market closed"_qs, true},
        {QString("no colon here"), false},
        {QString("X: 3 closed"), false},
        {QString(41, u'a') + ": 3 closed", false},
        {QString(40, u'a') + ": 3 closed", true},
        {QString("Close all: 3 Closed"), false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<absent>").toStdString());
        EXPECT_EQ(ResultLine::IsLine(c.text), c.expected);
    }
}

TEST(ResultLine, ShortensTheFirstLineAtABlankInItsSecondHalf) {
    struct Case { QString text; int max; QString expected; };
    // The ellipsis takes one place of the limit. For 15, the first 14 characters are "alpha beta
    // gam", cut back to the blank after "beta". In "ab cdefgh" the blank lies in the first half,
    // where cutting would lose too much, so the word is split. A comma left at the cut is dropped.
    const Case cases[] = {
        {"  short text  ", 20, "short text"},
        {"alpha beta gamma delta", 15, u"alpha beta…"_qs},
        {"alpha beta, gamma delta", 13, u"alpha beta…"_qs},
        {"abcdefghijklmnopqrstuvwxyz", 10, u"abcdefghi…"_qs},
        {"ab cdefghijklmnopqrstuvwxyz", 10, u"ab cdefgh…"_qs},
        {"first line\r\nsecond line that is long", 12, "first line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString got = ResultLine::Shorten(c.text, c.max);
        EXPECT_EQ(got, c.expected);
        // Holds for each input, including those returned without an ellipsis.
        EXPECT_LE(got.size(), c.max);
    }
}

TEST(ResultLine, TellsWhenTheBarShowsLessThanTheWholeResult) {
    EXPECT_TRUE(ResultLine::IsShortened(QString("a\nb")));
    // The limit is 56 characters after trimming, so 56 plus two blanks still fits. A second line
    // counts as shortened at any length.
    EXPECT_TRUE(ResultLine::IsShortened(QString(57, u'x')));
    EXPECT_FALSE(ResultLine::IsShortened(QString(56, u'x') + "  "));
    EXPECT_FALSE(ResultLine::IsShortened(QString()));
    EXPECT_FALSE(ResultLine::IsShortened(std::nullopt));
    // Text in capitals is lowered except for its first letter.
    EXPECT_EQ(ResultLine::Cap("MARKET CLOSED"), "Market closed");
    EXPECT_EQ(ResultLine::Cap(""), "");
}
