/*
 * Checks symbol descriptions and the country table against literal expectations. The symbol test
 * feeds one case table through a single lookup. The country tests read one static list and the
 * lookups by code beside it, then the ranking that a search puts on those names.
 */
#include "shared/trading/market/Countries.h"
#include "shared/trading/market/SymbolNames.h"

#include <QSet>
#include <gtest/gtest.h>

using ondel::Countries;
using ondel::trading::SymbolNames;

TEST(SymbolNames, DescribesPairsIndicesAndCategories) {
    struct Case { QString symbol, category, expected; };
    // Text after a dot, dash or underscore is cut off before the lookup, so "ger40_x" is read as
    // ger40. ".EURUSD" has nothing before its dot and falls back to the category. A blank symbol
    // gives empty text even when a category is there.
    const Case cases[] = {
        {"EURUSD.pro", "forex", "Euro vs US Dollar"},
        {"EURUSD-ecn", "", "Euro vs US Dollar"},
        {".EURUSD", "forex", "Forex"},
        {"US500", "", "S&P 500"},
        {"ger40_x", "indices", "DAX 40"},
        {"BTCUSDT", "crypto", "Crypto"},
        {"DOGEUSD", "crypto", "Dogecoin vs US Dollar"},
        {"usdjpy", "", "US Dollar vs Japanese Yen"},
        {"XAUUSD", "metals", "Gold vs US Dollar"},
        {"  ", "forex", ""},
        {QString(), "forex", ""},
        {"ABCDEF", "  INDICES ", "Indices"},
        {"ABCDEF", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol.toStdString());
        EXPECT_EQ(SymbolNames::Describe(c.symbol, c.category), c.expected);
    }
}

TEST(Countries, HoldsEveryCodeOnceInNameOrderWithItsDiallingCode) {
    const auto& all = Countries::All();
    ASSERT_EQ(all.size(), 249);
    // The set drops duplicates, so a size equal to the list's proves that no code occurs twice.
    QSet<QString> codes;
    for (const auto& [code, name] : all) {
        codes.insert(code);
        EXPECT_FALSE(Countries::Dial(code).isEmpty()) << code.toStdString();
    }
    EXPECT_EQ(codes.size(), 249);
    // One more than the 249 listed: XK dials +383 below although it is not a listed code.
    EXPECT_EQ(Countries::BuildDials().size(), 250);
    EXPECT_EQ(all.first().second, "Afghanistan");
    EXPECT_EQ(all.last().second, "Zimbabwe");

    EXPECT_EQ(Countries::Name("de"), "Germany");
    EXPECT_EQ(Countries::Name("XK"), "XK");
    EXPECT_EQ(Countries::Name(""), "");
    EXPECT_EQ(Countries::Name("ci"), QString::fromUtf8("Côte d'Ivoire"));
    EXPECT_FALSE(Countries::IsCode("XK"));
    EXPECT_TRUE(Countries::IsCode("gb"));
    EXPECT_EQ(Countries::Dial("XK"), "+383");
    EXPECT_EQ(Countries::Dial("gb"), "+44");
    EXPECT_EQ(Countries::Dial("pr"), "+1");
    EXPECT_EQ(Countries::Dial("AX"), "+358");
    EXPECT_EQ(Countries::Dial(""), "");
    EXPECT_EQ(Countries::Dial("ZZ"), "");
}

TEST(Countries, SearchRanksAliasesThenNameStartsThenTheRest) {
    auto names = [](const QList<Countries::Row>& rows) {
        QStringList out;
        for (const auto& r : rows)
            out << r.second;
        return out;
    };
    // "uk" is an alias of United Kingdom, which therefore precedes Ukraine, whose name merely
    // starts with it.
    EXPECT_EQ(names(Countries::Search("uk", 5)), (QStringList{"United Kingdom", "Ukraine"}));
    // Germany starts with the text; Algeria and Niger only contain it.
    EXPECT_EQ(names(Countries::Search("ger", 3)), (QStringList{"Germany", "Algeria", "Niger"}));
    EXPECT_EQ(names(Countries::Search("  ", 3)),
              (QStringList{"Afghanistan", QString::fromUtf8("Åland Islands"), "Albania"}));
    // Plain name order would put North first.
    EXPECT_EQ(names(Countries::Search("korea", 5)), (QStringList{"Korea (South)", "Korea (North)"}));
    EXPECT_EQ(names(Countries::Search("US", 1)), QStringList{"United States"});
    EXPECT_TRUE(Countries::Search("zzzz", 5).isEmpty());
}
