/*
 * Pins down how group leverage changes are read, worded and limited, with no broker involved: JSON
 * or typed text goes in, plain structs and finished messages come out. The preview tests either
 * parse a server answer or build rows with ApplyRow, then compare counts and the full text. The
 * cap and editing tests run tables in which an empty error means the input is accepted. The tests
 * share no data, but one of them swaps the process-wide default QLocale and has to put it back.
 */
#include "shared/backoffice/accounts/GroupMovePreview.h"
#include "shared/backoffice/accounts/LeverageApply.h"
#include "shared/backoffice/accounts/LeverageCap.h"
#include "shared/backoffice/accounts/LeverageEditing.h"
#include "shared/trading/ticket/SizingMath.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace ondel::test {
namespace {

using namespace backoffice;

// The two halves show the rounding: 499.5 goes up to 500 and 500.5 goes down to 500, so a tie goes
// to the even number. Rounding halves up would give 501 for the second. A margin level that is
// null or a word such as "high" becomes an empty optional rather than 0, which would look like a
// real and alarming level.
TEST(LeverageApply, RowsReadLeverageToTheEvenNeighbourAndLevelsFromNumbersOrTexts) {
    const auto preview = LeverageApplyPreview::FromJson(io::ParseJson(R"({"groupId":"g","groupName":"Pro","groupLeverage":"200",
        "rows":[{"accountNumber":"5001","leverage":499.5,"newLeverage":500.5,"marginLevel":"85.5","marginLevelAfter":null,"belowStopOut":true},
                {"accountNumber":"5002","leverage":"100","marginLevel":"high","marginLevelAfter":42},
                7]})"));
    // Stops the test here if the count is off, because the checks below index into Rows.
    ASSERT_EQ(preview.Rows.size(), 3);
    EXPECT_EQ(preview.GroupLeverage, 200);
    EXPECT_EQ(preview.Rows[0].Leverage, 500);
    EXPECT_EQ(preview.Rows[0].NewLeverage, 500);
    EXPECT_EQ(preview.Rows[0].MarginLevel, 85.5);
    EXPECT_EQ(preview.Rows[0].MarginLevelAfter, std::nullopt);
    EXPECT_EQ(preview.Rows[1].Leverage, 100);
    EXPECT_EQ(preview.Rows[1].MarginLevel, std::nullopt);
    EXPECT_EQ(preview.Rows[1].MarginLevelAfter, 42.0);
    EXPECT_EQ(preview.Rows[2], LeverageApplyRow{});   // an item that is no object keeps its place
    EXPECT_EQ(preview.BelowStopOutCount(), 1);
    EXPECT_TRUE(LeverageApplyPreview::FromJson(io::ParseJson(R"({"rows":{}})")).Rows.isEmpty());

    // List entries that are not texts are dropped, not converted: 5 does not turn into "5". A bare
    // text where a list belongs gives an empty list, not a list of one.
    const auto result = LeverageApplyResult::FromJson(io::ParseJson(R"({"groupLeverage":300,"applied":["5001",5,null,"5002"],
        "skippedBelowStopOut":"5003"})"));
    EXPECT_EQ(result, (LeverageApplyResult{300, {"5001", "5002"}, {}, {}}));
}

// Stricter than the row parser above: the leverage must be a JSON number without a fraction, so
// both 200.5 and the text "200" leave it empty. The stop-out flag is set either by belowStopOut or
// by the exact upper-case code; the lower-case spelling of that code does not count. A root that
// is an array gives default figures.
TEST(GroupMovePreview, TakesOnlyWholeLeveragesAndTheCodeWhenNotAlreadyBelowStopOut) {
    const struct {
        const char* Json;
        GroupMovePreview::Figures Expected;
    } cases[] = {
        {"{}", {}},
        {R"({"newLeverage":200,"newMarginUsed":"1.00","newMarginLevel":"900.00%"})", {200, "1.00", "900.00%", false, {}}},
        {R"({"newLeverage":200.5,"newMarginUsed":12})", {}},
        {R"({"newLeverage":"200"})", {}},
        {R"({"code":"LEVERAGE_MOVE_BELOW_STOPOUT","reason":"low"})", {std::nullopt, {}, {}, true, "low"}},
        {R"({"code":"leverage_move_below_stopout"})", {}},
        {R"({"belowStopOut":true,"code":"OTHER"})", {std::nullopt, {}, {}, true, {}}},
        {"[1]", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Json);
        EXPECT_EQ(GroupMovePreview::FromJson(io::ParseJson(c.Json)), c.Expected);
    }
}

// With German as the default, locale-aware parsing would accept "85,5" and misread "85.5". The
// opposite result here proves that the parser ignores the default locale. It also trims spaces and
// takes exponents, so "1e2" is 100.
TEST(LeverageApply, ReadsNumberTextsTheSameUnderAnyLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto row = LeverageApplyRow::FromJson(io::ParseJson(R"({"marginLevel":" 85.5 ","marginLevelAfter":"85,5","leverage":"1e2"})"));
    // Put back before the checks: the default belongs to the whole process, and later tests would
    // inherit German.
    QLocale::setDefault(before);
    EXPECT_EQ(row.MarginLevel, 85.5);
    EXPECT_EQ(row.MarginLevelAfter, std::nullopt);
    EXPECT_EQ(row.Leverage, 100);
}

// Builds a row that always goes from 1:500 to 1:100. The two flags are set by hand and are not
// worked out from the levels, so callers must pass values that agree.
LeverageApplyRow ApplyRow(const char* number, bool belowStopOut, bool belowMarginCall, std::optional<double> now, std::optional<double> after) {
    LeverageApplyRow r;
    r.AccountNumber = QString::fromLatin1(number);
    r.Leverage = 500;
    r.NewLeverage = 100;
    r.MarginLevel = now;
    r.MarginLevelAfter = after;
    r.BelowStopOut = belowStopOut;
    r.BelowMarginCall = belowMarginCall;
    return r;
}

// The rows go in unsorted and must come out by risk: the stop-out row 5009, then the margin-call
// row 5002, then the rest. Among the rest, 5001 with known levels comes before 5003 without any,
// although it was added later.
TEST(LeverageApply, DetailListsTheRowsMostAtRiskFirst) {
    LeverageApplyPreview p;
    p.GroupName = QStringLiteral("Pro");
    p.GroupLeverage = 100;
    EXPECT_EQ(p.Detail(10), QStringLiteral("Every account in Pro already has 1:100. Nothing to apply."));
    p.Rows = {ApplyRow("5003", false, false, std::nullopt, std::nullopt), ApplyRow("5002", false, true, 1234.4, 90),
              ApplyRow("5009", true, true, 300, 40), ApplyRow("5001", false, false, 800, 160)};
    // The argument says whether stop-out accounts are included. One of the four rows is under
    // stop-out, so leaving it out gives 3 and including it gives 4.
    EXPECT_EQ(p.WillChange(false), 3);
    EXPECT_EQ(p.WillChange(true), 4);
    // The argument caps the rows shown, not those counted: the heading still says 4, and the
    // fourth row shrinks to "1 more". 1234.4 is shown as a whole percentage with a grouping comma.
    EXPECT_EQ(p.Detail(3), QStringLiteral("Set 1:100 on 4 accounts of Pro whose leverage differs. Margin level now \u2192 after:\n\n"
                                          "5009  1:500 \u2192 1:100  \u00B7  300% \u2192 40%  \u00B7 UNDER STOP-OUT\n"
                                          "5002  1:500 \u2192 1:100  \u00B7  1,234% \u2192 90%  \u00B7 under margin call\n"
                                          "5001  1:500 \u2192 1:100  \u00B7  800% \u2192 160%\n"
                                          "\u2026 and 1 more\n\n"
                                          "1 account would fall under stop-out (their positions could be closed at once). They are LEFT OUT "
                                          "unless you tick the box below."));
    // Twelve rows of equal risk keep the order they were added in, so a cap of ten ends at 6009
    // and leaves 2. None is under stop-out, so the text ends there without the warning paragraph.
    QList<LeverageApplyRow> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(ApplyRow(QByteArray::number(6000 + i).constData(), false, false, std::nullopt, std::nullopt));
    p.Rows = twelve;
    const QString detail = p.Detail(10);
    EXPECT_TRUE(detail.endsWith(QStringLiteral("6009  1:500 \u2192 1:100  \u00B7  no margin used \u2192 no margin used\n\u2026 and 2 more")))
        << detail.toStdString();
    EXPECT_TRUE(p.Detail(10).startsWith(QStringLiteral("Set 1:100 on 12 accounts")));
}

TEST(LeverageApply, ResultMessageNamesWhatWasLeftOut) {
    LeverageApplyResult r{200, {"5001"}, {}, {}};
    EXPECT_EQ(r.Message(QStringLiteral("Pro")), QStringLiteral("Pro \u00B7 1:200 applied to 1 account"));
    // Nine numbers in both lists, one more than the message prints. The counts still say 9,
    // because they are taken from the full lists.
    for (int i = 1; i <= 9; ++i) {
        r.SkippedBelowStopOut.append(QString::number(i));
        r.ChangedMeanwhile.append(QString::number(10 + i));
    }
    r.Applied.clear();
    EXPECT_EQ(r.Message(QStringLiteral("Pro")),
              QStringLiteral("Pro \u00B7 1:200 applied to 0 accounts \u00B7 9 left out (would fall under stop-out): 1, 2, 3, 4, 5, 6, 7, 8\u2026 "
                             "\u00B7 9 changed by someone else meanwhile, not touched: 11, 12, 13, 14, 15, 16, 17, 18"));
}

// Check returns the error text, or nothing when it has no objection. It ignores the "1:" prefix,
// spaces, grouping commas and leading zeros, so "1: 1,000" is 1000 and just fits a cap of 1000. A
// cap of zero or below means no cap: with broker 0 and group 200, a typed 300 is held against the
// group alone. Blank input passes, since a field left empty is not an error at this point.
TEST(LeverageCap, ChecksTypedLeverageAgainstTheCaps) {
    const struct {
        const char* text;
        std::optional<int> broker;
        std::optional<int> group;
        std::optional<QString> error;
    } cases[] = {
        {"1:500", 400, std::nullopt, QStringLiteral("Exceeds broker max 1:400")},
        {"1:1 000", std::nullopt, std::nullopt, std::nullopt},
        {"1: 1,000", 1000, 1000, std::nullopt},
        {"0500", 500, std::nullopt, std::nullopt},
        {"1234567890", std::nullopt, std::nullopt, std::nullopt},   // no cap to exceed: the range check comes later
        {"0001234567890", 1000, std::nullopt, QStringLiteral("Exceeds broker max 1:1000")},
        {"300", 0, 200, QStringLiteral("Exceeds group max 1:200")},
        {"300", -5, std::nullopt, std::nullopt},
        {"   ", 100, 100, std::nullopt},
        {"abc", std::nullopt, std::nullopt, LeverageCap::Garbage},
        {"0", std::nullopt, std::nullopt, LeverageCap::Garbage},
        {"1:", std::nullopt, std::nullopt, std::nullopt},   // nothing left to check
        {"50.5", std::nullopt, std::nullopt, LeverageCap::Garbage},
        {"-50", std::nullopt, std::nullopt, LeverageCap::Garbage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LeverageCap::Check(QString::fromUtf8(c.text), c.broker, c.group), c.error);
    }
    // MaxBody is stricter than Check, because its value is about to be sent: empty text and the
    // ten-digit number, which Check lets through without a cap, are refused here. "0500" leaves as
    // the JSON number 500.
    const auto body = LeverageCap::MaxBody(QStringLiteral("0500"));
    ASSERT_TRUE(body.Value);
    EXPECT_EQ(api::JsonBody::Serialize(api::JsonBody::Value(*body.Value)), QStringLiteral(R"({"maxLeverage":500})"));
    EXPECT_TRUE(body.Error.isEmpty());
    for (const char* bad : {"1234567890", "0", "", "1:x", "12a"}) {
        const auto refused = LeverageCap::MaxBody(QString::fromLatin1(bad));
        EXPECT_FALSE(refused.Value) << bad;
        EXPECT_EQ(refused.Error, LeverageCap::Garbage) << bad;
    }
    EXPECT_EQ(LeverageCap::Hint(400), QStringLiteral("broker max 1:400"));
    EXPECT_EQ(LeverageCap::Hint(0), QString());
}

// Without the right, the group's own leverage may still be typed, as "1:200" or "200", but 100 is
// refused even though it is lower. With the right, anything up to the caps goes through. Blank is
// accepted and carries no value, which stands for the group's leverage.
TEST(LeverageEditing, ParsesCustomLeverageByRight) {
    const QString custom = QStringLiteral("A custom leverage needs an admin or the Add / deduct funds permission. Leave it empty to use the group's 1:200.");
    const struct {
        const char* text;
        bool may;
        LeverageEditing::Parsed expected;
    } cases[] = {
        {"  ", false, {true, std::nullopt, {}}},
        {"1:200", false, {true, 200, {}}},
        {"200", false, {true, 200, {}}},
        {"100", false, {false, std::nullopt, custom}},
        {"100", true, {true, 100, {}}},
        {"300", true, {false, std::nullopt, QStringLiteral("Exceeds group max 1:200")}},
        {"x", true, {false, std::nullopt, LeverageCap::Garbage}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LeverageEditing::Parse(QString::fromLatin1(c.text), c.may, 200, std::nullopt), c.expected);
    }
    // 150 fits the group's 200 but not the broker's 100, so the tighter cap decides.
    EXPECT_EQ(LeverageEditing::Parse(QStringLiteral("150"), true, 200, 100).Error, QStringLiteral("Exceeds broker max 1:100"));
    // A group leverage of 0 sets no cap, so nothing is exceeded and the general input rule has to
    // catch the number.
    EXPECT_EQ(LeverageEditing::Parse(QStringLiteral("2000000000"), true, 0, std::nullopt).Error, trading::LeverageInput::Rule);

    // Either the admin role or the finance permission is enough: MANAGER fails alone and passes
    // once CanManageFinance is set. Without a shell the answer is no.
    ShellInfo shell;
    shell.Role = QStringLiteral("BROKER_ADMIN");
    EXPECT_TRUE(LeverageEditing::CanSetCustomLeverage(shell));
    shell.Role = QStringLiteral("MANAGER");
    EXPECT_FALSE(LeverageEditing::CanSetCustomLeverage(shell));
    shell.CanManageFinance = true;
    EXPECT_TRUE(LeverageEditing::CanSetCustomLeverage(shell));
    EXPECT_FALSE(LeverageEditing::CanSetCustomLeverage(std::nullopt));
    EXPECT_EQ(LeverageEditing::Hint(false, 200),
              QStringLiteral("the group's leverage (1:200) applies; a custom leverage needs an admin or the Add / deduct funds permission"));
    EXPECT_EQ(LeverageEditing::Hint(true, std::nullopt), QStringLiteral("blank = the group's own leverage"));
}

TEST(GroupMovePreview, RowsAndRefusal) {
    using F = GroupMovePreview::Figures;
    EXPECT_TRUE(GroupMovePreview::Rows(F{}, 500).isEmpty());
    EXPECT_EQ(GroupMovePreview::Refusal(F{}), QString());
    // Figures without a value make no row. The third member of the leverage row is "am" when the
    // leverage falls, here from 500 to 100, and stays empty when it rises or does not change.
    EXPECT_EQ(GroupMovePreview::Rows(F{100, "12.00", "450.00%", false, {}}, 500),
              (QList<ImpactRow>{{"Leverage", "1:500 \u2192 1:100", "am"}, {"Margin used after", "12.00", {}}, {"Margin level after", "450.00%", {}}}));
    EXPECT_EQ(GroupMovePreview::Rows(F{500, {}, {}, false, {}}, 500), (QList<ImpactRow>{{"Leverage", "1:500 (unchanged)", {}}}));
    EXPECT_EQ(GroupMovePreview::Rows(F{1000, {}, {}, false, {}}, 500), (QList<ImpactRow>{{"Leverage", "1:500 \u2192 1:1000", {}}}));
    // An empty reason falls back to the fixed sentence, so the user is never shown a blank
    // refusal; a reason with text is shown as it came.
    EXPECT_EQ(GroupMovePreview::Refusal(GroupMovePreview::FromJson(io::ParseJson(R"({"code":"LEVERAGE_MOVE_BELOW_STOPOUT","reason":""})"))),
              QStringLiteral("Margin level would be below the stop-out level. Reduce positions first."));
    EXPECT_EQ(GroupMovePreview::Refusal(F{std::nullopt, {}, {}, true, "too low"}), QStringLiteral("too low"));
}

}  // namespace
}  // namespace ondel::test
