/*
 * Checks which symbols a group may see and how its own prices are shown next to the symbol's. Both
 * the dialog and the visibility pane reduce a choice to a list of ids plus a restricted flag, and
 * a choice that covers every available symbol is saved as unrestricted. PaneSymbols feeds both,
 * while the pricing tests build their rows directly.
 */
#include "shared/backoffice/groups/GroupSymbolsPane.h"

#include <gtest/gtest.h>

namespace ondel::test {
namespace {

using backoffice::AllowedSymbolsDialog;
using backoffice::GroupPricingRow;
using backoffice::GroupSymbols;
using backoffice::PricingText;
using backoffice::SymbolVisibility;

// The available ids are deliberately out of alphabetical order and mix upper and lower case, so
// that list order and ordinal order give different results.
GroupSymbols PaneSymbols(bool restrict, QList<QString> allowed) {
    GroupSymbols s;
    s.Restrict = restrict;
    s.AllowedIds = allowed;
    s.Available = {{"GBPUSD", "GBP/USD", "FX"}, {"EURUSD", "EUR/USD", "FX"}, {"btc", "Bitcoin", "CRYPTO"}};
    return s;
}

TEST(AllowedSymbolsPayload, KeepsOnlyAvailableIdsAndSavesAllAsUnrestricted) {
    const GroupSymbols s = PaneSymbols(true, {"EURUSD", "OLD"});
    // Typed ids are trimmed, and empty entries, repeats and unknown ids such as NOPE fall away.
    // The result follows the available list, not the typing order.
    EXPECT_EQ(AllowedSymbolsDialog::Payload(s, false, QStringLiteral(" EURUSD ,, NOPE,EURUSD,btc")),
              (std::pair<QStringList, bool>{{"EURUSD", "btc"}, true}));
    // Naming all three symbols equals choosing all, so the flag turns false.
    EXPECT_EQ(AllowedSymbolsDialog::Payload(s, false, QStringLiteral("btc, GBPUSD,EURUSD ,btc")),
              (std::pair<QStringList, bool>{{"GBPUSD", "EURUSD", "btc"}, false}));
    EXPECT_EQ(AllowedSymbolsDialog::Payload(s, true, QString()), (std::pair<QStringList, bool>{{"GBPUSD", "EURUSD", "btc"}, false}));
    // The text is not empty, yet nothing available is left of it, and that counts as no choice.
    EXPECT_EQ(AllowedSymbolsDialog::Validate(s, false, QStringLiteral("NOPE")), AllowedSymbolsDialog::NoneChosen);
    EXPECT_EQ(AllowedSymbolsDialog::Chosen(s), QStringList{"EURUSD"});
    EXPECT_FALSE(AllowedSymbolsDialog::StartsAll(s));
}

TEST(SymbolVisibilityPane, StagesSwitchesAndSavesIdsInOrdinalOrder) {
    // The only allowed id is no longer available, so the group is restricted to nothing that can
    // be shown.
    SymbolVisibility gone(PaneSymbols(true, {"OLD"}));
    EXPECT_EQ(gone.ShownCount(), 0);
    EXPECT_EQ(gone.Validate(), backoffice::GroupSymbolsText::NoneShown);
    SymbolVisibility v(PaneSymbols(false, {}));
    v.Toggle(QStringLiteral("OLD"));
    EXPECT_FALSE(v.Dirty()) << "an id that is not enabled cannot be hidden";
    v.Toggle(QStringLiteral("GBPUSD"));
    EXPECT_TRUE(v.Dirty());
    EXPECT_EQ(v.Payload(), (std::pair<QStringList, bool>{{"EURUSD", "btc"}, true}));
    v.ShowAll();
    // Ordinal order puts capitals before small letters, so btc comes last. Showing everything
    // matches the unrestricted start, and the pane is no longer dirty.
    EXPECT_EQ(v.Payload(), (std::pair<QStringList, bool>{{"EURUSD", "GBPUSD", "btc"}, false}));
    EXPECT_FALSE(v.Dirty());
}

TEST(PricingTextSpread, ShowsFixedBeforeMarkupBeforeTheSymbols) {
    GroupPricingRow both;
    both.TargetTotalSpreadPips = QStringLiteral("0.8");
    both.SpreadMarkup = QStringLiteral("1.5");
    // With 5 as the second argument the values are multiplied by ten: 0.8 becomes 8 and 1.5
    // becomes +15. With 0, further down, 0.5 stays 0.5. The fixed value hides the markup that is
    // also set.
    EXPECT_EQ(PricingText::Spread(both, 5, QStringLiteral("0.2")), (PricingText::SpreadCell{"Fixed 8", true, "THIS GROUP", std::nullopt, 8.0}));
    GroupPricingRow markup;
    markup.SpreadMarkup = QStringLiteral("1.5");
    EXPECT_EQ(PricingText::Spread(markup, 5, {}).Markup, QStringLiteral("+15"));
    markup.SpreadMarkup = QStringLiteral("-0.3");
    EXPECT_EQ(PricingText::Spread(markup, 5, {}).Markup, QStringLiteral("-3"));
    EXPECT_EQ(PricingText::Spread(GroupPricingRow{}, 0, QStringLiteral("0.5")), (PricingText::SpreadCell{"+0.5", false, "SYMBOL", 0.5, std::nullopt}));
    // Text that is no number counts as zero and is shown without a plus sign.
    EXPECT_EQ(PricingText::Spread(GroupPricingRow{}, 5, QStringLiteral("x")), (PricingText::SpreadCell{"0", false, "SYMBOL", 0.0, std::nullopt}));
    // The flag tells a value that was set from the 0.00 shown when there is none.
    EXPECT_EQ(PricingText::Money({}, {}), (std::pair<QString, bool>{"0.00", false}));
    EXPECT_EQ(PricingText::Money(QStringLiteral("1234.5"), {}), (std::pair<QString, bool>{"1,234.50", true}));
}

}  // namespace
}  // namespace ondel::test
