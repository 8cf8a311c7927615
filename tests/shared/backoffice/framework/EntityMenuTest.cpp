/*
 * Checks how entity menus are ordered and given a default action, how a typed phrase confirms an
 * action, and how picker lists are filtered. Menus and items are plain values: MenuItem builds the
 * entries, and MenuIds reduces a result to its ids so that the order can be compared. Groups and
 * Ordered arrange items by section and do not need sorted input. WithClientViewFirst returns a
 * changed copy and leaves the menu it was called on as it was.
 */
#include "shared/backoffice/framework/EntityMenu.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// Sets nothing beyond its arguments, so Enabled, Reason and KeyHint keep the defaults of
// EntityMenuItem.
EntityMenuItem MenuItem(const char* id, const char* label, MenuSection s, bool primary = false, bool danger = false) {
    EntityMenuItem i;
    i.Id = QString::fromLatin1(id);
    i.Label = QString::fromLatin1(label);
    i.Section = s;
    i.Primary = primary;
    i.Danger = danger;
    return i;
}

QStringList MenuIds(const QList<EntityMenuItem>& items) {
    QStringList out;
    for (const auto& i : items)
        out << i.Id;
    return out;
}

TEST(EntityMenuTest, SectionsInOrderPrimaryFirstDangerLast) {
    // The input begins with Money and ends with Top, so the expected order cannot come from the
    // input. The item "both" is primary and dangerous, and primary wins: it goes first, not last.
    const EntityMenuDef menu{"5001", {MenuItem("void", "Void…", MenuSection::Money, false, true), MenuItem("plain", "Plain", MenuSection::Money),
                                      MenuItem("both", "Both", MenuSection::Money, true, true), MenuItem("halt", "Halt", MenuSection::Trading),
                                      MenuItem("open", "Open", MenuSection::Top)}};
    const auto groups = menu.Groups();
    // Sections without items give no group, hence 3.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].first, MenuSection::Top);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(MenuIds(groups[1].second), (QStringList{"both", "plain", "void"}));
    EXPECT_EQ(MenuIds(menu.Ordered()), (QStringList{"open", "both", "plain", "void", "halt"}));
    EXPECT_EQ(EntityMenuDef::SectionLabel(MenuSection::Top), QString());
    EXPECT_EQ(EntityMenuDef::SectionLabel(MenuSection::Access), QStringLiteral("ACCESS"));
}

TEST(EntityMenuTest, OpenClientBecomesTheOneDefault) {
    const EntityMenuDef plain{"x", {MenuItem("a", "A", MenuSection::Top)}};
    // Without a client item the menu comes back equal to the original.
    EXPECT_EQ(plain.WithClientViewFirst(), plain);

    EntityMenuItem client = MenuItem("client", "Open client", MenuSection::Manage);
    // A disabled client item is promoted all the same: it becomes the default with the Enter hint,
    // but stays disabled and keeps its reason.
    client.Enabled = false;
    client.Reason = QStringLiteral("not in your menu");
    const EntityMenuDef menu{"p9", {MenuItem("open", "Open", MenuSection::Top, true), client, MenuItem("open", "Second", MenuSection::Money, true)}};
    const EntityMenuDef first = menu.WithClientViewFirst();
    ASSERT_EQ(first.Items.size(), 3);
    EXPECT_EQ(first.Items[0].Id, QStringLiteral("client"));
    EXPECT_EQ(first.Items[0].Section, MenuSection::Top);
    EXPECT_EQ(first.Items[0].KeyHint, QStringLiteral("Enter"));
    EXPECT_TRUE(first.Items[0].Primary);
    EXPECT_FALSE(first.Items[0].Enabled);
    EXPECT_EQ(first.Items[0].Reason, QStringLiteral("not in your menu"));
    // The former default of Top steps down, so that the section has one primary item.
    EXPECT_FALSE(first.Items[1].Primary);
    EXPECT_TRUE(first.Items[2].Primary);   // another section keeps its own
    // Two items share the id "open"; the lookup returns the first and compares by case.
    EXPECT_EQ(menu.Item(QStringLiteral("open"))->Label, QStringLiteral("Open"));
    EXPECT_EQ(menu.Item(QStringLiteral("OPEN")), std::nullopt);
}

TEST(EntityMenuTest, TypedConfirmation) {
    // nullopt means accepted. An empty phrase stands for "confirm", and the typed text is compared
    // after trimming and without regard to case.
    EXPECT_EQ(TypedConfirm::Check(QString(), QStringLiteral("  CONFIRM ")), std::nullopt);
    EXPECT_EQ(TypedConfirm::Check(QString(), QStringLiteral("yes")), QStringLiteral("Type confirm exactly."));
    EXPECT_EQ(TypedConfirm::Prompt(QStringLiteral("HaltAll")), QStringLiteral("Type HaltAll to confirm"));
    EXPECT_EQ(TypedConfirm::Label(QStringLiteral("HaltAll")), QStringLiteral("TYPE HaltAll TO CONFIRM"));
    EXPECT_EQ(TypedConfirm::Check(QStringLiteral("HaltAll"), QStringLiteral("haltall")), std::nullopt);
}

TEST(EntityMenuTest, PickersFilterByEveryWord) {
    const PickerModel model{{{"1", "USDJPY", "Forex", true, {}, {}},
                             {"2", "EURUSD", "Forex", true, {}, "euro"},
                             {"3", "Gold", "XAUUSD", false, "closed", {}},
                             {"4", "Caf\u00E9", "", true, {}, {}}},
                            {}};
    const auto ids = [](const QList<PickerItem>& items) {
        QStringList out;
        for (const auto& i : items)
            out << i.Id;
        return out;
    };
    // Both words must be found: EURUSD has usd but not jpy. The double space does not add a word
    // that fails to match.
    EXPECT_EQ(ids(model.Filter(QStringLiteral("usd  jpy"))), QStringList{"1"});
    // EURO is not part of EURUSD; the match comes from the item's last text, euro.
    EXPECT_EQ(ids(model.Filter(QStringLiteral("EURO"))), QStringList{"2"});
    EXPECT_EQ(ids(model.Filter(QStringLiteral("usd"))), (QStringList{"1", "2", "3"}));
    // A tab does not separate words, otherwise items 1 and 2 would match.
    EXPECT_EQ(ids(model.Filter(QStringLiteral("forex\tusd"))), QStringList{});
    EXPECT_EQ(ids(model.Filter(QStringLiteral("usdforex"))), QStringList{});   // no match across two texts
    // Accents are not folded, so the plain e does not find the accented one.
    EXPECT_EQ(ids(model.Filter(QStringLiteral("cafe"))), QStringList{});
    const auto all = model.Filter(QStringLiteral("   "));
    // Equal data pointers show that a blank query hands back the list with its storage shared, not
    // a filtered copy.
    EXPECT_EQ(all.constData(), model.Items.constData());
}

}  // namespace
}  // namespace ondel::backoffice
