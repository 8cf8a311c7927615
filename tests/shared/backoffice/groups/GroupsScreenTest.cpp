/*
 * Checks what the groups screen offers and prints: menu items with the reason each is blocked,
 * impact rows for bulk changes, the pricing and routing words, the CSV export and the saved split
 * height. ScreenGroup builds the input for these tests, and Reasons flattens a menu into one
 * string so that item order, presence and reasons are compared together.
 */
#include "shared/backoffice/groups/GroupsScreen.h"

#include <gtest/gtest.h>

namespace ondel::test {
namespace {

using backoffice::GroupMenu;
using backoffice::ManageGroup;

ManageGroup ScreenGroup(const char* name, const char* category) {
    ManageGroup g;
    g.Id = QStringLiteral("g-") + QString::fromUtf8(name);
    g.Name = QString::fromUtf8(name);
    g.Category = QString::fromUtf8(category);
    g.Leverage = 100;
    g.IsClientSelectable = true;
    return g;
}

// Gives "id=reason" pairs joined by semicolons. Nothing after the equals sign means that the item
// carries no reason against it.
QString Reasons(const backoffice::EntityMenuDef& menu) {
    QStringList out;
    for (const auto& item : menu.Items)
        out << item.Id + u'=' + item.Reason;
    return out.join(u';');
}

TEST(GroupMenuBuild, ListsEveryActionWithTheFirstReasonThatApplies) {
    ManageGroup halted = ScreenGroup("Pro", "B_BOOK");
    halted.TradingHalted = true;
    struct Case {
        ManageGroup group;
        bool readOnly;
        bool admin;
        const char* reasons;
    };
    // The first two rows differ in the case of the name as well as in the role. The group named
    // exactly "Dealing" gets no delete item at all, whereas "dealing" has one, blocked for a user
    // who is not an admin. A halted group swaps halt for resume and blocks closeOnly. The
    // read-only role leaves accounts and statement open.
    const QList<Case> cases{
        {ScreenGroup("Dealing", "DEALING"), false, true,
         "edit=;addAccount=;symbols=;leverage=;closeOnly=;halt=;accounts=;statement="},
        {ScreenGroup("dealing", "DEALING"), false, false,
         "edit=;addAccount=;symbols=;leverage=;closeOnly=;halt=;accounts=;statement=;delete=admin only"},
        {halted, false, true, "edit=;addAccount=;symbols=;leverage=;closeOnly=trading halted;resume=;accounts=;statement=;delete="},
        {ScreenGroup("Pro", "B_BOOK"), true, true,
         "edit=read-only role;addAccount=read-only role;symbols=read-only role;leverage=read-only role;closeOnly=read-only role;"
         "halt=read-only role;accounts=;statement=;delete=read-only role"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Reasons(GroupMenu::Build(c.group, c.readOnly, c.admin, {})), QString::fromUtf8(c.reasons)) << c.group.Name.toStdString();
    // Refuses one screen only, to show that the accounts item depends on access to CLI. The cases
    // above pass an empty function, which blocks nothing.
    const auto noClients = [](const QString& screen) { return screen != u"CLI"; };
    EXPECT_EQ(GroupMenu::Build(ScreenGroup("Pro", "B_BOOK"), false, true, noClients).Item("accounts")->Reason, QStringLiteral("not in your menu"));
    EXPECT_EQ(GroupMenu::HasAccounts(1), QStringLiteral("This group has 1 account. Move it first."));
}

TEST(GroupImpactMany, NamesSixGroupsAndCountsTheRest) {
    QList<ManageGroup> eight;
    for (const char* n : {"A", "B", "C", "D", "E", "F", "G", "H"})
        eight.append(ScreenGroup(n, "B_BOOK"));
    // Zero already in the wanted state adds no row, hence three; the call with 2 below gains a
    // fourth row for them.
    const auto rows = backoffice::GroupImpact::Many(eight, 0, true);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].Value, QStringLiteral("A, B, C, D, E, F +2"));
    EXPECT_EQ(backoffice::GroupImpact::Many(eight, 2, false).value(3).Value, QStringLiteral("2 already trading"));
    // One kind of pricing is named directly, and two kinds at once become Mixed. With no counts at
    // hand the sentence falls back to Source.
    EXPECT_EQ(backoffice::GroupText::PricingSentence(3, backoffice::PricingKinds{3, 0, 0}), QStringLiteral("Markup · 3 symbols"));
    EXPECT_EQ(backoffice::GroupText::PricingSentence(1, backoffice::PricingKinds{1, 0, 1}), QStringLiteral("Mixed · 1 symbol"));
    EXPECT_EQ(backoffice::GroupText::PricingSentence(0, std::nullopt), QStringLiteral("Source"));
    ManageGroup aBook = ScreenGroup("Hedged", "A_BOOK");
    EXPECT_EQ(backoffice::GroupText::Routing(aBook, QString()), QStringLiteral("A-book"));
    // A reported refusal outweighs the provider name: LP1 is passed in, but the text says there is
    // no provider and the warning is raised.
    aBook.AcceptsAccountsReported = false;
    EXPECT_EQ(backoffice::GroupText::Routing(aBook, QStringLiteral("LP1")), QStringLiteral("A-book · no provider"));
    EXPECT_TRUE(backoffice::GroupText::RoutingWarn(aBook));
}

TEST(GroupListExport, GuardsOnlyTheNameAndSplitHeightsStayInRange) {
    ManageGroup g = ScreenGroup("=cmd", "A_BOOK");
    g.MarginCallLevel = 80.125;
    g.SymbolConfigCount = 2;
    const QString csv = backoffice::GroupListCsv::Build({g}, QStringLiteral("LP1"));
    // Section 1 is the first row after the header. The apostrophe before =cmd makes a spreadsheet
    // read the name as text, not as a formula. Limits that were not set leave empty cells.
    EXPECT_EQ(csv.section(u'\n', 1, 1), QStringLiteral("'=cmd,A-book · LP1,1:100,80.13,0,,,,BOTH SIDES,CUSTOM · 2 SYMBOLS,No,TRADING"));
    using backoffice::GroupSplit;
    // Reading and writing treat a bad height differently. Parse rejects 95 and 10000 outright, so
    // the caller sees that nothing usable was stored, while Format raises 50 to the lowest height,
    // 96.
    EXPECT_EQ(GroupSplit::Parse({QStringLiteral("95")}), std::nullopt);
    EXPECT_EQ(GroupSplit::Parse({QStringLiteral("10000")}), std::nullopt);
    EXPECT_EQ(GroupSplit::Parse({QStringLiteral("250.5")}), 250.5);
    EXPECT_EQ(GroupSplit::Format(50), QStringLiteral("96"));
}

}  // namespace
}  // namespace ondel::test
