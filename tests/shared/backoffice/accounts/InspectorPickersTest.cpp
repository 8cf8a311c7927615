/*
 * Checks the figures listed for an account and the entries offered when picking accounts,
 * countries or groups. The group picker combines the selected accounts, each group's own settings
 * and the process-wide hedging switch into an enabled state, a short note and a longer reason.
 * Tests that change the default locale or the hedging switch save the old value first and put it
 * back afterwards.
 */
#include "shared/backoffice/accounts/Inspector.h"
#include "shared/backoffice/accounts/Pickers.h"
#include "shared/backoffice/dealing/GroupRouting.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// The id gets a prefix so that it differs from the account number, and a mix-up of the two shows
// in the comparisons.
ManageAccount PickAccount(const char* number, const char* mode, const char* groupId) {
    ManageAccount a;
    a.Id = QStringLiteral("id-") + QString::fromLatin1(number);
    a.AccountNumber = QString::fromLatin1(number);
    a.AccountMode = QString::fromLatin1(mode);
    a.GroupId = QString::fromLatin1(groupId);
    return a;
}

// The flag open feeds AcceptsAccountsReported; an empty mode leaves the group without a demo or
// live restriction.
ManageGroup PickGroup(const char* id, const char* category, bool open, const char* mode = "") {
    ManageGroup g;
    g.Id = QString::fromLatin1(id);
    g.Name = g.Id.toUpper();
    g.Category = QString::fromLatin1(category);
    g.AcceptsAccountsReported = open;
    g.ModeRestriction = QString::fromLatin1(mode);
    return g;
}

TEST(InspectorFiguresTest, FiguresWithAndWithoutAMarginRow) {
    // Keeps the default locale for restoring. German formatting would swap the separators, giving
    // 1.234,50, so the expected 1,234.50 proves the figures ignore the locale.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ManageAccount a = PickAccount("5001", "LIVE", "g");
    a.Balance = -1234.5;
    a.Credit = 10;
    a.Currency = QStringLiteral("EUR");
    // Without a margin row, equity is derived as balance plus credit: -1234.5 + 10 = -1224.5.
    // Floating P/L and the position count then fall back to zero.
    const auto bare = InspectorFigures::For(a, std::nullopt);
    MarginRow row;
    row.PositionCount = 2;
    row.Equity = 5000;
    row.FloatingPnl = -7.25;
    // Level and call level are equal on purpose: reaching the call level already counts as being
    // at it.
    row.MarginLevel = 100;
    row.MarginCallLevel = 100;
    const auto full = InspectorFigures::For(a, row);
    QLocale::setDefault(before);
    EXPECT_EQ(bare, (QList<Figure>{{"Balance", "\u22121,234.50 EUR", "dn", {}},
                                   {"Equity", "\u22121,224.50 EUR", "dn", {}},
                                   {"Credit", "10.00 EUR", "am", {}},
                                   {"Floating P/L", "0.00 EUR", "mu", {}},
                                   {"Open positions", "0", "mu", {}}}));
    ASSERT_EQ(full.size(), 6);
    EXPECT_EQ(full[3], (Figure{"Margin level (%)", "100.0", "dn", {}}));   // at the margin-call level
    EXPECT_EQ(full[4], (Figure{"Floating P/L", "\u22127.25 EUR", "dn", {}}));
    EXPECT_EQ(full[5], (Figure{"Open positions", "2", {}, {}}));
    row.PositionCount = 0;
    EXPECT_EQ(InspectorFigures::For(a, row).size(), 5);   // no level without positions
    // The threshold is inclusive: 1600 docks and 1599 does not.
    EXPECT_FALSE(InspectorPolicy::DockedByDefault(1599));
    EXPECT_TRUE(InspectorPolicy::DockedByDefault(1600));
}

TEST(PickerSourcesTest, AccountsHideSystemAccountsUnlessAsked) {
    ManageAccount hedge = PickAccount("9001", "LIVE", "cov");
    hedge.IsCoverage = true;
    // When hiding leaves nothing to list, the footer still explains why the picker is empty.
    EXPECT_EQ(PickerSources::Accounts({hedge}, false), (PickerModel{{}, "System accounts hidden"}));
    ManageAccount demo = PickAccount("5001", "DEMO", "g");
    demo.FullName = QStringLiteral("Ann");
    demo.Email = QStringLiteral("ann@x");
    const PickerModel all = PickerSources::Accounts({demo, hedge}, true);
    EXPECT_TRUE(all.Footer.isEmpty());
    ASSERT_EQ(all.Items.size(), 2);
    EXPECT_EQ(all.Items[0], (PickerItem{"id-5001", "5001 \u00B7 Ann", "demo", true, {}, "ann@x"}));
    const PickerModel countries = PickerSources::Countries();
    ASSERT_FALSE(countries.Items.isEmpty());
    EXPECT_EQ(countries.Items[0].Id, countries.Items[0].Note);
}

TEST(GroupPickerTest, ReasonsPerGroupAndSelection) {
    // The switch is global and has three states: on, off and unknown (nullopt). It is saved here
    // because each case below overwrites it.
    const auto hedging = LpRouting::HedgingOn();
    // The coverage group "cov" is passed in but appears in no expected list. Leaving it out is
    // also why the footer reads SystemHidden in each case.
    const QList<ManageGroup> groups{PickGroup("std", "B_BOOK", true), PickGroup("cov", "COVERAGE", true), PickGroup("abook", "A_BOOK", false),
                                    PickGroup("closed", "B_BOOK", false), PickGroup("demo", "B_BOOK", true, "DEMO_ONLY"),
                                    PickGroup("live", "B_BOOK", true, "LIVE_ONLY")};
    // One expected picker entry; the order within a case follows the order of the groups passed
    // in.
    struct Want {
        const char* id;
        bool enabled;
        const char* note;
        const char* reason;
    };
    // The cases show which reason wins when several apply. "abook" is closed as well, yet with
    // hedging known to be off it says "needs hedging"; with hedging on or unknown it says "not
    // open to clients". A group holding the whole selection says "current" even if closed, whereas
    // in the second case "std" holds one of two accounts and stays selectable. Mode conflicts
    // count the offending accounts, as in "1 of the selected are live", and an empty selection
    // conflicts with no mode.
    const struct {
        const char* name;
        QList<ManageAccount> selected;
        std::optional<bool> hedgingOn;
        QList<Want> want;
    } cases[] = {
        {"one live account in std, hedging off",
         {PickAccount("1", "LIVE", "std")},
         false,
         {{"std", false, "current \u2713", "Already in this group"},
          {"abook", false, "needs hedging", "An A-book group takes accounts only while hedging is switched on"},
          {"closed", false, "not open to clients", "Not open to clients: allow it on Groups first"},
          {"demo", false, "demo only", "Demo accounts only; this is a live account"},
          {"live", true, "", ""}}},
        {"a live and a demo account, hedging unknown",
         {PickAccount("1", "LIVE", "std"), PickAccount("2", "DEMO", "closed")},
         std::nullopt,
         {{"std", true, "", ""},
          {"abook", false, "not open to clients", "Not open to clients: allow it on Groups first"},
          {"closed", false, "not open to clients", "Not open to clients: allow it on Groups first"},
          {"demo", false, "demo only", "Demo accounts only; 1 of the selected are live"},
          {"live", false, "live only", "Live accounts only; 1 of the selected are demo"}}},
        {"all selected already in a closed group",
         {PickAccount("1", "DEMO", "closed"), PickAccount("2", "DEMO", "closed")},
         true,
         {{"std", true, "", ""},
          {"abook", false, "not open to clients", "Not open to clients: allow it on Groups first"},
          {"closed", false, "current \u2713", "All selected accounts are already in this group"},
          {"demo", true, "", ""},
          {"live", false, "live only", "Live accounts only; 2 of the selected are demo"}}},
        {"nothing selected", {}, false, {{"std", true, "", ""}, {"abook", false, "needs hedging", "An A-book group takes accounts only while hedging is switched on"},
                                         {"closed", false, "not open to clients", "Not open to clients: allow it on Groups first"},
                                         {"demo", true, "", ""}, {"live", true, "", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LpRouting::SetHedgingOn(c.hedgingOn);
        const PickerModel m = GroupPicker::For(c.selected, groups);
        EXPECT_EQ(m.Footer, GroupPicker::SystemHidden);
        // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
        ASSERT_EQ(m.Items.size(), c.want.size());
        for (qsizetype i = 0; i < m.Items.size(); ++i) {
            EXPECT_EQ(m.Items[i].Id, QString::fromLatin1(c.want[i].id));
            EXPECT_EQ(m.Items[i].Enabled, c.want[i].enabled) << c.want[i].id;
            EXPECT_EQ(m.Items[i].Note, QString::fromUtf8(c.want[i].note)) << c.want[i].id;
            EXPECT_EQ(m.Items[i].Reason, QString::fromUtf8(c.want[i].reason)) << c.want[i].id;
        }
    }
    LpRouting::SetHedgingOn(hedging);
    ManageGroup defaultGroup = PickGroup("std", "B_BOOK", true);
    // Being the default group adds to the note and does not replace the "current" mark.
    defaultGroup.IsDefault = true;
    EXPECT_EQ(GroupPicker::For({PickAccount("1", "LIVE", "std")}, {defaultGroup}).Items[0].Note, QStringLiteral("current \u2713 \u00B7 default"));
}

}  // namespace
}  // namespace ondel::backoffice
