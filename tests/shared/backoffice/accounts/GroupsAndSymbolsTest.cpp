/*
 * Covers the texts shown for groups and symbols, and the plans that split a selection into entries
 * to change and entries to skip. Both Plan functions take the wanted state as a flag and return
 * the pair (apply, skip), which the tests unpack by position.
 */
#include "shared/backoffice/accounts/GroupsAndSymbols.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

ManageGroup Group(const char* id, const char* category, bool halted) {
    ManageGroup g;
    g.Id = QString::fromLatin1(id);
    g.Category = QString::fromLatin1(category);
    g.TradingHalted = halted;
    return g;
}

TEST(GroupsAndSymbolsTest, GroupWordsAndPlans) {
    EXPECT_EQ(GroupText::HaltManyTitle(1), QStringLiteral("HALT GROUP TRADING"));
    EXPECT_EQ(GroupText::ResumeManyTitle(3), QStringLiteral("RESUME TRADING IN 3 GROUPS"));
    // DEALING is worded as B-book here, while a lower-case "a_book" passes through unchanged
    // because this match is case-sensitive. An absent category stays absent and does not become an
    // empty text.
    EXPECT_EQ(GroupText::Handling(QStringLiteral("DEALING")), QStringLiteral("B-book"));
    EXPECT_EQ(GroupText::Handling(QStringLiteral("a_book")), QStringLiteral("a_book"));
    EXPECT_EQ(GroupText::Handling(QString()), QString());
    EXPECT_EQ(GroupText::Handling(std::nullopt), std::nullopt);
    EXPECT_EQ(GroupText::Sides(QStringLiteral("SELL_ONLY")), QStringLiteral("SELL ONLY"));
    ManageGroup closeOnly = Group("c", "", false);
    closeOnly.CloseOnly = true;
    EXPECT_EQ(GroupText::Status(closeOnly), QStringLiteral("CLOSE-ONLY"));
    // With halting wanted, "a" is applied and "b" is skipped because it is halted already. The
    // COVERAGE group "h" lands in neither list, so the two sizes need not add up to the selection.
    const auto [apply, skip] = GroupImpact::Plan({Group("a", "B_BOOK", false), Group("h", "COVERAGE", false), Group("b", "A_BOOK", true)}, true);
    ASSERT_EQ(apply.size(), 1);
    EXPECT_EQ(apply[0].Id, QStringLiteral("a"));
    ASSERT_EQ(skip.size(), 1);
    EXPECT_EQ(skip[0].Id, QStringLiteral("b"));
    // The group category alone is enough to make an account a system account.
    ManageAccount hedge;
    hedge.GroupCategory = QStringLiteral("COVERAGE");
    EXPECT_TRUE(ClientList::IsSystem(hedge));
    EXPECT_FALSE(ClientList::IsSystem(ManageAccount()));
}

TEST(GroupsAndSymbolsTest, SymbolWordsAndPlans) {
    BrokerSymbol on, off, unsupported;
    on.SymbolName = QStringLiteral("EURUSD");
    on.Category = QStringLiteral("forex");
    on.Enabled = true;
    off.SymbolName = QStringLiteral("GBPUSD");
    unsupported.SymbolName = QStringLiteral("XYZ");
    unsupported.Supported = false;
    EXPECT_EQ(SymbolMenu::Header(on), QStringLiteral("EURUSD \u00B7 FOREX"));
    EXPECT_EQ(SymbolText::Sides(QStringLiteral("CLOSE_ONLY")), QStringLiteral("CLOSE ONLY"));
    // Enabling changes only GBPUSD: EURUSD is on already and XYZ is unsupported, so both are
    // skipped. Unlike the group plan, this one accounts for all three inputs.
    const auto [apply, skip] = SymbolMenu::Plan({on, off, unsupported}, true);
    EXPECT_EQ(apply.size(), 1);
    EXPECT_EQ(apply.value(0).SymbolName, QStringLiteral("GBPUSD"));
    EXPECT_EQ(skip.size(), 2);
    EXPECT_EQ(SymbolMenu::Plan({on, off, unsupported}, false).first.size(), 1);
}

}  // namespace
}  // namespace ondel::backoffice
