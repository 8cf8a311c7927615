/*
 * Checks the rules that copy trades between accounts: parsing of caps, menus and bulk plans, the
 * figures and impact texts, and the CSV export. CopyRuleOf builds the rules, and the enabled flag
 * and the status are set separately because a rule stopped by a limit can still have its flag on.
 * Much of what is tested follows from that difference.
 */
#include "shared/backoffice/hedging/CopyRules.h"

#include <gtest/gtest.h>

#include <tuple>

namespace ondel::test {
namespace {

using namespace backoffice;

// The target label is derived from the id, so that texts which list targets show which rules were
// picked.
MirrorRule CopyRuleOf(const char* id, bool enabled, const char* status) {
    MirrorRule r;
    r.Id = QString::fromLatin1(id);
    r.Enabled = enabled;
    r.Status = QString::fromLatin1(status);
    r.SourceLabel = QStringLiteral("5001");
    r.TargetAccountLabel = QStringLiteral("T-") + r.Id;
    return r;
}

TEST(MirrorCaps, CapsReadStrictlyAndTheReEnableTextNamesThem) {
    const QString label = QStringLiteral("Max open volume (lots)");
    const QString refused = label + QStringLiteral(": a number above 0, or empty for no cap.");
    // The comma is accepted only as a thousands separator, so "1,5" is refused instead of being
    // read as 15 or 1.5. Empty input is valid and means no cap, which is why Ok is needed beside
    // Value: both cases have no value. Accepted text keeps its decimals, as "2.50" does.
    for (const auto& [typed, value, ok] : std::vector<std::tuple<std::optional<QString>, std::optional<QString>, bool>>{
             {"2.50", "2.50", true}, {"1 000", "1000", true}, {"1,000", "1000", true}, {" ", std::nullopt, true}, {std::nullopt, std::nullopt, true},
             {"1,5", std::nullopt, false}, {"0", std::nullopt, false}, {"-2", std::nullopt, false}, {"ten", std::nullopt, false}}) {
        const auto p = MirrorCaps::Parse(typed, label);
        EXPECT_EQ(p.Value, value) << typed.value_or("none").toStdString();
        EXPECT_EQ(p.Ok, ok) << typed.value_or("none").toStdString();
        EXPECT_EQ(p.Error, ok ? QString() : refused);
    }

    // The status is in small letters here and still reads as stopped, so its case does not matter.
    MirrorRule r = CopyRuleOf("r", true, "killed");
    r.MaxOpenLots = QStringLiteral("2.50");
    r.MaxDailyLoss = QStringLiteral("1250");
    EXPECT_EQ(MirrorCaps::ReEnableText(r, "2 Mar 10:00", "EUR"),
              QStringLiteral("5001 -> T-r\n\nThe rule stopped by limit at 2 Mar 10:00 UTC: it hit a limit (max open volume 2.50 lots, max daily loss "
                             "1,250.00 EUR) and stopped copying.\n\nRe-enabling clears the stop and copies new trades again. Raise the limits "
                             "first if they are too tight."));
    // The cell shortens 2.50 to 2.5, while the text above keeps it as entered.
    EXPECT_EQ(CopyRuleText::LimitsCell(r), QStringLiteral("max 2.5 lots \u00B7 loss 1,250.00/day"));
    EXPECT_EQ(CopyRuleText::StatusText(r), QStringLiteral("STOPPED BY LIMIT"));
    EXPECT_EQ(CopyRuleText::Money(QStringLiteral("n/a")), QStringLiteral("n/a"));
}

TEST(CopyRuleMenu, BulkEnableLeavesStoppedRulesOutAndMenusFollowTheState) {
    const QList<MirrorRule> rules = {CopyRuleOf("s", true, "KILLED"), CopyRuleOf("e", true, "ACTIVE"), CopyRuleOf("d", false, "DISABLED")};
    // Of the three rules only d changes: e is already enabled, and s is set apart as stopped
    // although its flag is on. Clearing a stop is left to the single re-enable.
    const auto on = CopyRuleMenu::Plan(rules, true);
    EXPECT_EQ(on.Change.size(), 1);
    EXPECT_EQ(on.Change.value(0).Id, QStringLiteral("d"));
    EXPECT_EQ(on.Already.size(), 1);
    EXPECT_EQ(on.Stopped, 1);
    const auto off = CopyRuleMenu::Plan(rules, false);
    EXPECT_EQ(off.Change.size(), 2);   // a stopped rule still counts by its flag when disabling
    EXPECT_EQ(off.Stopped, 0);
    EXPECT_EQ(CopyRuleMenu::NothingToDo(1, 1, true),
              QStringLiteral("nothing to change \u00B7 1 already enabled \u00B7 1 stopped by limit (re-enable one at a time)"));

    QList<MirrorRule> six;
    // The temporary byte array lives until the end of this statement, and the helper copies the
    // characters, so the pointer is not kept.
    for (int i = 0; i < 6; ++i)
        six << CopyRuleOf(QByteArray::number(i).constData(), false, "");
    const auto many = CopyRuleImpact::Many(six, {}, 2, true);
    // Four targets are named and the other two counted.
    EXPECT_EQ(many[1].Value, QStringLiteral("T-0, T-1, T-2, T-3 +2"));
    EXPECT_EQ(many.back(), (ImpactRow{"Not included", "2 stopped by limit (re-enable one at a time)", "am"}));

    const auto all = [](const QString&) { return true; };
    const auto active = CopyRuleMenu::Build(rules[1], false, all);
    EXPECT_TRUE(active.Item("disable")->Danger);
    EXPECT_EQ(active.Item("delete")->Reason, CopyRuleMenu::DisableFirstReason);
    const auto stopped = CopyRuleMenu::Build(rules[0], false, all);
    // A stopped rule offers reenable and may be deleted directly, unlike the active one, which
    // must be disabled first.
    EXPECT_TRUE(stopped.Item("reenable").has_value());
    EXPECT_TRUE(stopped.Item("delete")->Enabled);
    MirrorRule gone = rules[2];
    gone.TargetAccountLabel = QStringLiteral("(deleted) 5009");
    // With every screen refused and a deleted target, two reasons fit the target item, and the
    // deleted one is shown. The source item has only the menu reason.
    const auto ro = CopyRuleMenu::Build(gone, true, [](const QString&) { return false; });
    EXPECT_EQ(ro.Item("edit")->Reason, QStringLiteral("read-only role"));
    EXPECT_EQ(ro.Item("enable")->Reason, QStringLiteral("read-only role"));
    EXPECT_EQ(ro.Item("target")->Reason, CopyRuleMenu::DeletedReason);
    EXPECT_EQ(ro.Item("source")->Reason, QStringLiteral("not in your menu"));
}

TEST(CopyRuleFigures, StoppedRulesShowWhenAndTogglesSayWhatFollows) {
    MirrorRule r = CopyRuleOf("r", true, "KILLED");
    r.Direction = QStringLiteral("REVERSE");
    r.MaxDailyLoss = QStringLiteral("250");
    const auto f = CopyRuleFigures::For(r, QString(), QStringLiteral("1 Mar 09:00"), QStringLiteral("2 Mar 10:00"));
    // The tenth figure is the stop time, present only while the rule is stopped; with ACTIVE the
    // count drops to nine.
    ASSERT_EQ(f.size(), 10);
    EXPECT_EQ(f[0], (Figure{"Status", "STOPPED BY LIMIT", "dn", ""}));
    EXPECT_EQ(f[1], (Figure{"Direction", "OPPOSITE", "am", ""}));
    // An unknown currency still keeps its place, so the positions of later figures do not shift.
    EXPECT_EQ(f[5], (Figure{"Currency", "", "mu", ""}));
    EXPECT_EQ(f[6], (Figure{"Max open volume (lots)", "no cap", "mu", ""}));
    EXPECT_EQ(f[7], (Figure{"Max daily loss", "250.00", "", ""}));
    EXPECT_EQ(f[9], (Figure{"Stopped (UTC)", "2 Mar 10:00", "dn", ""}));
    r.Status = QStringLiteral("ACTIVE");
    EXPECT_EQ(CopyRuleFigures::For(r, "EUR", "", "").size(), 9);
    const auto off = CopyRuleImpact::Toggle(r, false);
    EXPECT_EQ(off[2].Value, QStringLiteral("OPPOSITE \u00D7 1"));
    EXPECT_EQ(off[4], (ImpactRow{"After", "DISABLED: nothing new is copied; copied positions stay open", "dn"}));
    EXPECT_EQ(CopyRuleText::ManyTitle(3, true), QStringLiteral("ENABLE 3 REVERSE RULES"));
}

TEST(CopyRuleCsv, EveryServerTextCellIsGuarded) {
    MirrorRule r = CopyRuleOf("r", true, "ACTIVE");
    r.SourceLabel = QStringLiteral("=cmd");
    r.Multiplier = QStringLiteral("-1");
    r.MaxOpenLots = QStringLiteral("+2");
    r.MaxDailyLoss = QStringLiteral("@x");
    r.CreatedAt = QStringLiteral("=NOW()");
    const QString csv = CopyRuleCsv::Build({r}, [](const MirrorRule&) { return QStringLiteral("-EUR"); });
    // Cells that start with =, +, - or @ get an apostrophe so that a spreadsheet takes them as
    // text, and that includes the negative multiplier and the currency from the callback. The
    // source cell starts with ACCOUNT, so its =cmd needs none.
    EXPECT_EQ(csv.split(u'\n')[1], QStringLiteral("ACCOUNT \u00B7 =cmd,SAME,T-r,ACTIVE,'-1,ORIGINAL PRICE,,'+2,'@x,'-EUR,'=NOW()"));
}

}  // namespace
}  // namespace ondel::test
