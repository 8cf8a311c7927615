/*
 * Pins down small text and ordering rules that screens share: words to badge tones, cell text to
 * tone and brush names, link state, tie breaks, and a list that holds its row order steady. The
 * first three tests call stateless functions with literal input. The StickyList tests are
 * different: one list object lives through a whole test, so each Arrange call depends on the calls
 * and times before it. Time is passed in as an argument, which lets a test jump forward without
 * waiting.
 */
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/framework/StickyList.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ondel::backoffice {
namespace {

using theme::BadgeTone;

// Case, hyphens, underscores and repeated or outer blanks make no difference to the lookup, so
// "STOP-OUT" and "  stop   out " both end up Red. An unknown or empty word gives nullopt instead
// of a default tone, which leaves the fallback to the caller.
TEST(ScreenPrimitivesTest, StatusWordsBecomeBadgeTones) {
    const struct {
        const char* Word;
        std::optional<BadgeTone> Tone;
    } table[] = {
        {"kyc-pending", BadgeTone::Amber}, {"stop_out", BadgeTone::Red},  {"STOP-OUT", BadgeTone::Red}, {"  stop   out ", BadgeTone::Red},
        {"margin-call", BadgeTone::Amber}, {"live", BadgeTone::Green},    {"Demo", BadgeTone::Blue},    {"not_yet available", BadgeTone::Grey},
        {"mystery", std::nullopt},         {"", std::nullopt},
    };
    for (const auto& row : table)
        EXPECT_EQ(StatusTone::Of(QString::fromLatin1(row.Word)), row.Tone) << row.Word;
    // Plain wins over the word: ACTIVE would be Green by lookup, yet it comes out Grey.
    EXPECT_EQ(StatusTone::Resolve(QStringLiteral("ACTIVE"), StatusTone::Plain), BadgeTone::Grey);
    // The kind matters only when the word is unknown. Kinds are matched with exact case, so "bad"
    // gives Red while "BAD" drops to Grey.
    EXPECT_EQ(StatusTone::Resolve(QStringLiteral("mystery"), QStringLiteral("bad")), BadgeTone::Red);
    EXPECT_EQ(StatusTone::Resolve(QStringLiteral("mystery"), QStringLiteral("BAD")), BadgeTone::Grey);
    EXPECT_EQ(StatusTone::Resolve(QStringLiteral("active"), QStringLiteral("bad")), BadgeTone::Green);
    EXPECT_EQ(StatusTone::FromKind(QStringLiteral("a")), BadgeTone::Accent);
}

TEST(ScreenPrimitivesTest, CellsGetTheirToneFromTextAndTone) {
    // Blank text counts as a placeholder just like "n/a". "Nora Smith" guards against a bare
    // prefix test, since it begins with "No" as "No positions yet" does.
    EXPECT_TRUE(TableTextRule::IsPlaceholder(QStringLiteral("   ")));
    EXPECT_TRUE(TableTextRule::IsPlaceholder(QStringLiteral("n/a")));
    EXPECT_TRUE(TableTextRule::IsPlaceholder(QStringLiteral("No positions yet")));
    EXPECT_FALSE(TableTextRule::IsPlaceholder(QStringLiteral("Nora Smith")));
    EXPECT_TRUE(TableTextRule::IsNumeric(QStringLiteral("1,234.50")));
    // The typographic minus U+2212 and the multiplication sign are accepted beside digits, and so
    // are inner blanks. A percent sign alone has no digit and is not a number.
    EXPECT_TRUE(TableTextRule::IsNumeric(QStringLiteral("\u2212 12.5 %")));
    EXPECT_TRUE(TableTextRule::IsNumeric(QStringLiteral("2 \u00D7 0.10")));
    EXPECT_FALSE(TableTextRule::IsNumeric(QStringLiteral("12 lots")));
    EXPECT_FALSE(TableTextRule::IsNumeric(QStringLiteral("%")));
    EXPECT_FALSE(TableTextRule::IsNumeric(QString()));
    // Text can override the requested tone. A placeholder turns "up" into "mu", and a number loses
    // "mu" and "am" but, as the BrushKey check with "-5" shows, keeps "dn".
    EXPECT_EQ(TableTextRule::DataTone(QStringLiteral("up"), QStringLiteral("NONE")), QStringLiteral("mu"));
    EXPECT_EQ(TableTextRule::DataTone(QStringLiteral("mu"), QStringLiteral("12")), QString());
    EXPECT_EQ(TableTextRule::DataTone(QStringLiteral("am"), QStringLiteral("12")), QString());
    EXPECT_EQ(TableTextRule::DataTone(QStringLiteral("am"), QStringLiteral("late")), QStringLiteral("am"));
    EXPECT_EQ(TableTextRule::BrushKey(QStringLiteral("or"), QStringLiteral("late")), QStringLiteral("BrushCell"));
    EXPECT_EQ(TableTextRule::BrushKey(QStringLiteral("dn"), QStringLiteral("-5")), QStringLiteral("BrushDown"));
    EXPECT_TRUE(TableTextRule::IsIdentifier(QStringLiteral(" ticket # ")));
}

TEST(ScreenPrimitivesTest, ShellLinkStripTieBreakAndDots) {
    using L = ShellStatus::ServerLink;
    // The last argument has its limit at 20'000, which itself already counts as Disconnected. A
    // true third argument keeps Reconnecting even at 60'000, a false second one means Connected at
    // any of these ages, and a false first one gives None whatever follows.
    EXPECT_EQ(ShellStatus::Link(true, true, false, false, 19'000), L::Reconnecting);
    EXPECT_EQ(ShellStatus::Link(true, true, false, false, 20'000), L::Disconnected);
    EXPECT_EQ(ShellStatus::Link(true, true, true, false, 60'000), L::Reconnecting);
    EXPECT_EQ(ShellStatus::Link(true, false, false, false, 60'000), L::Connected);
    EXPECT_EQ(ShellStatus::Link(false, true, true, true, 0), L::None);
    EXPECT_EQ(ShellStatus::AllLinkTexts().value(2), QStringLiteral("\u25CF Disconnected"));
    // An empty first text leaves out the separator as well. The role is trimmed and only its first
    // letter is raised, so the underscore in "Broker_admin" stays.
    EXPECT_EQ(ShellStatus::StripLeft(true, QString(), QStringLiteral("ADMIN")), QStringLiteral("Admin"));
    EXPECT_EQ(ShellStatus::StripLeft(true, QStringLiteral("Ondel"), QStringLiteral(" broker_admin ")), QStringLiteral("ONDEL \u00B7 Broker_admin"));
    EXPECT_EQ(ShellStatus::StripLeft(false, QStringLiteral("Ondel"), QStringLiteral("ADMIN")), QStringLiteral("Offline"));
    EXPECT_EQ(RowTieBreak::Compare(QStringLiteral("5"), QStringLiteral("5"), 3, 1), 1);
    EXPECT_EQ(RowTieBreak::Compare(QString(), QStringLiteral("9"), 1, 3), -1);
    // Ids compare as text, so "10" sorts before "9" although 10 is larger. The numbers 5 and 1
    // would give the opposite sign, which proves that they decide only when the ids are equal.
    EXPECT_LT(RowTieBreak::Compare(QStringLiteral("10"), QStringLiteral("9"), 5, 1), 0);
    EXPECT_EQ(RowTieBreak::Compare(QStringLiteral("7"), QStringLiteral("7"), 2, 2), 0);
    // Blank parts are dropped together with their separators, but kept parts are not trimmed: the
    // blank in " b" follows the separator's own, hence the two spaces.
    EXPECT_EQ(Parts::Dot({QStringLiteral("a"), QString(), QStringLiteral(" "), QString(), QStringLiteral(" b")}), QStringLiteral("a \u00B7  b"));
}

struct Line {
    QString Id;
    int Value = 0;
    bool operator==(const Line&) const = default;
};

QList<QString> Ids(const QList<Line>& rows) {
    QList<QString> out;
    for (const Line& l : rows)
        out.append(l.Id);
    return out;
}

class StickyListTest : public ::testing::Test {
protected:
    StickyList<Line> List;
    // A fixed start keeps the results independent of the machine's clock; At adds its milliseconds
    // to this instant.
    const QDateTime T0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    static QString KeyOf(const Line& l) { return l.Id; }
    // Sorts a copy, and the stable sort keeps rows with equal values in their incoming order.
    static QList<Line> ByValue(const QList<Line>& rows) {
        QList<Line> out = rows;
        std::stable_sort(out.begin(), out.end(), [](const Line& a, const Line& b) { return a.Value < b.Value; });
        return out;
    }
    QList<Line> At(qint64 ms, const QList<Line>& rows, bool goneAtOnce = false, StickyList<Line>::Drop drop = {}) {
        return List.Arrange(rows, &KeyOf, &ByValue, T0.addMSecs(ms), drop, goneAtOnce);
    }
};

TEST_F(StickyListTest, KeepsItsOrderBetweenReordersAndCountsWhatWaits) {
    // The first call has no order to hold, so it sorts at once. Rows of this first fill are not
    // marked new, or the whole list would light up on opening.
    EXPECT_EQ(Ids(At(0, {{"Z", 3}, {"X", 1}, {"Y", 2}})), (QList<QString>{"X", "Y", "Z"}));
    EXPECT_FALSE(List.IsNew(QStringLiteral("X"), T0));
    // Ten seconds on: X went away, W arrived, the values changed; the shown order holds.
    EXPECT_EQ(Ids(At(10'000, {{"Z", 0}, {"Y", 9}, {"W", 1}}, true)), (QList<QString>{"Y", "Z"}));
    EXPECT_EQ(List.Waiting(), 1);
    // Without gone-at-once the missing row stays as last seen.
    EXPECT_EQ(At(11'000, {{"Z", 0}}).value(0), (Line{"Y", 9}));
    // Thirty seconds after the reorder it reorders and marks the arrival new for 1.5 s.
    EXPECT_EQ(Ids(At(30'000, {{"Z", 0}, {"Y", 9}, {"W", 1}})), (QList<QString>{"Z", "W", "Y"}));
    EXPECT_EQ(List.Waiting(), 0);
    EXPECT_TRUE(List.IsNew(QStringLiteral("W"), T0.addMSecs(31'499)));
    EXPECT_FALSE(List.IsNew(QStringLiteral("W"), T0.addMSecs(31'500)));
    // Z was already in the list before this reorder, so only W carries the mark.
    EXPECT_FALSE(List.IsNew(QStringLiteral("Z"), T0.addMSecs(30'000)));
}

TEST_F(StickyListTest, HoverHoldsTheOrderForceAndAnEmptyOrderDoNot) {
    At(0, {{"A", 2}, {"B", 1}});
    List.SetHover(true);
    // Ninety seconds is well past the thirty-second interval, so hover alone holds B before A
    // here, and C stays out of view.
    EXPECT_EQ(Ids(At(90'000, {{"A", 2}, {"B", 1}, {"C", 0}})), (QList<QString>{"B", "A"}));
    // Hover is still on; Force lets the next Arrange reorder in spite of it.
    List.Force();
    EXPECT_EQ(Ids(At(91'000, {{"A", 2}, {"B", 1}, {"C", 0}})), (QList<QString>{"C", "B", "A"}));
    // A dropped row leaves at once and stays away until a reorder; an order left empty reorders next time.
    const auto dropAll = [](const Line&) { return true; };
    EXPECT_TRUE(At(92'000, {{"A", 2}, {"B", 1}, {"C", 0}}, false, dropAll).isEmpty());
    EXPECT_EQ(List.OrderCount(), 0);
    // Only about a second has passed since the reorder at 91'000 and hover is still set, so the
    // empty order is what lets A back in.
    EXPECT_EQ(Ids(At(92'001, {{"A", 2}})), QList<QString>{"A"});
}

}  // namespace
}  // namespace ondel::backoffice
