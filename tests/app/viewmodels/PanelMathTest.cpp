/*
 * Checks the small calculations behind the panels: where a list is cut, how a gauge is split, what
 * the calendar chips and menus say, and which symbols the add list offers. The PanelMath calls are
 * plain input-to-output checks, so tables of cases suffice. MwAddCandidates keeps state instead:
 * SetAll loads the candidates, and filter then narrows them.
 */
#include "app/viewmodels/MwAddCandidates.h"
#include "app/viewmodels/PanelMath.h"

#include <gtest/gtest.h>

using namespace ondel::app;

TEST(PanelMath, WholeRowsCutEndsTheListOnTheLowestRowThatFits) {
    // The bottoms are the rows' lower edges from top to bottom. No cut means that everything fits,
    // which differs from a cut of 0, where not even the first row does.
    struct Case {
        const char* name;
        QList<double> bottoms;
        double available;
        std::optional<double> cut;
    };
    // With 413 available, a row ending at 412.3 fits and the one ending at 430 does not, so the
    // cut is 412.3 rounded up to 413. Rounding down would shave that row.
    const Case cases[] = {
        {"empty list", {}, 100, std::nullopt},
        {"all fit", {20, 42, 64}, 100, std::nullopt},
        {"half a unit below still fits", {20, 100.5}, 100, std::nullopt},
        {"fitting bottom rounded up", {412.3, 430}, 413, 413},
        {"first row already cut", {30, 52}, 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PanelMath::WholeRowsCut(c.bottoms, c.available), c.cut);
    }
}

// The two weights always add up to 100 here. Fractions outside 0 to 1 are clamped, so 1.7 gives
// 100 and 0, and a third is rounded to 33.33 and 66.67.
TEST(PanelMath, GaugeWeightsAreClampedAndWrittenInvariant) {
    struct Case {
        double fraction;
        QStringList weights;
    };
    const Case cases[] = {{0.5, {"50", "50"}}, {1.0 / 3, {"33.33", "66.67"}}, {0, {"0", "100"}},
                          {-0.2, {"0", "100"}}, {1.7, {"100", "0"}},      {0.123, {"12.3", "87.7"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(PanelMath::GaugeWeights(c.fraction), c.weights);
    }
}

TEST(PanelMath, CalendarChipsAndMenus) {
    EXPECT_EQ(PanelMath::CountryChipText({}), "ALL CCY");
    EXPECT_EQ(PanelMath::CountryChipText({"USD"}), "USD");
    EXPECT_EQ(PanelMath::CountryChipText({"USD", "EUR"}), "USD,EUR");
    // Up to two currencies are spelled out, and three are replaced by their count.
    EXPECT_EQ(PanelMath::CountryChipText({"USD", "EUR", "JPY"}), "3 CCY");

    PanelMath math;
    // A plain level is a threshold, so "MED" also includes HIGH.
    EXPECT_EQ(math.impactChosen("MED"), QStringList({"HIGH", "MED"}));
    EXPECT_EQ(math.impactButton("MED"), "HIGH \u00B7 MED");
    // The last chosen level cannot be unchecked; checking every level by hand stores "LOW".
    EXPECT_EQ(PanelMath::ImpactToggle({"HIGH"}, "HIGH"), QStringList{"HIGH"});
    // The "set:" prefix marks a selection made by hand.
    EXPECT_EQ(math.impactSetting(PanelMath::ImpactToggle({"HIGH"}, "HIGH")), "set:HIGH");
    EXPECT_EQ(math.impactSetting(PanelMath::ImpactToggle({"HIGH", "MED"}, "LOW")), "LOW");

    // A chosen country no longer in the calendar is still offered, and can be unchecked.
    EXPECT_EQ(PanelMath::CountryMenu({"USD", "EUR"}, {"chf", "usd"}), QStringList({"EUR", "USD", "chf"}));
    // Matching ignores case, so "CHF" unchecks the stored "chf".
    EXPECT_EQ(PanelMath::CountryToggle({"chf", "USD"}, "CHF"), QStringList{"USD"});
    EXPECT_EQ(PanelMath::CountryToggle({"USD"}, "EUR"), QStringList({"USD", "EUR"}));

    // A width of 341 gives 0 and 400 gives 94, which pins both sides of the point where the values
    // get room.
    EXPECT_EQ(math.ecoValuesRoom(341), 0);
    EXPECT_EQ(math.ecoValuesRoom(400), 94);
}

TEST(MwAddCandidates, FiltersBySymbolOrDescriptionAndSaysWhyItIsEmpty) {
    MwAddCandidates list;
    list.SetAll({}, "");
    EXPECT_TRUE(list.EmptyShown());
    EXPECT_EQ(list.EmptyText(), "all enabled symbols are on the watchlist");

    list.SetAll({{"USDJPY", "US Dollar vs Yen"}, {"XAUUSD", "Gold"}}, "");
    EXPECT_EQ(list.Items().size(), 2);
    // The search text is trimmed and compared without case, and it matches the description here,
    // as XAUUSD does not contain "gold".
    list.filter(" gold ");
    ASSERT_EQ(list.Items().size(), 1);
    EXPECT_EQ(list.Items().at(0).toMap().value("symbol").toString(), "XAUUSD");
    list.filter("zzz");
    EXPECT_TRUE(list.EmptyShown());
    // An empty result caused by the filter gets its own text, distinct from having no candidates
    // at all.
    EXPECT_EQ(list.EmptyText(), "no match");
}
