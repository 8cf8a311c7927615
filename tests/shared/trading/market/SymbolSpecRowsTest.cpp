/*
 * Builds the specification rows of a symbol from hand-made inputs and compares the finished texts.
 * One test has a full record, quote and account, the other nothing but a symbol name.
 */
#include "shared/trading/market/SymbolSpecRows.h"

#include <gtest/gtest.h>

using namespace ondel::trading;

namespace {

// Returns a marker for an absent label, so a row that exists with an empty value can be told from
// a row that is not there.
QString Value(const QList<std::pair<QString, QString>>& rows, const QString& label) {
    for (const auto& [l, v] : rows)
        if (l == label)
            return v;
    return "<missing>";
}

SymbolSpecRows::Inputs Eurusd() {
    ondel::api::SymbolInfo s;
    s.Name = "EURUSD";
    s.Digits = 5;
    s.ContractSize = 100000;
    s.Category = "forex";
    s.StopLevel = 30;
    SymbolSpecRows::Inputs in;
    in.Symbol = "EURUSD";
    in.Record = s;
    in.Bid = 1.1;
    in.Ask = 1.1002;
    in.Rate = 1.0;
    in.AccountCurrency = "usd";
    in.QuoteCurrency = "USD";
    in.AccountLeverage = 500;
    return in;
}

}  // namespace

TEST(SymbolSpecRows, WorkedValuesOfAListedSymbol) {
    const auto in = Eurusd();
    const auto rows = SymbolSpecRows::Rows(in);
    EXPECT_EQ(SymbolSpecRows::Title(in), QString::fromUtf8("EURUSD  \u00B7  FOREX"));
    EXPECT_EQ(Value(rows, "Tick size"), "0.00001");
    EXPECT_EQ(Value(rows, "Contract size"), "100,000");
    // One tick of 0.00001 times 100,000 units at rate 1.0 makes 1.00.
    EXPECT_EQ(Value(rows, "Point value (USD per lot)"), "1.00");
    EXPECT_EQ(Value(rows, "Stop level"), "30 ticks (0.00030)");
    EXPECT_EQ(Value(rows, "Min lot"), "0.01");
    EXPECT_EQ(Value(rows, "Market"), "OPEN (live quote)");
    // Uses the ask: 100,000 × 1.1002 / 500 = 220.04. The bid would give 220.00.
    EXPECT_EQ(Value(rows, "Margin for 1 lot (USD), 1:500"), "220.04");
    EXPECT_NE(Value(rows, "Trading hours"), "<missing>");
}

TEST(SymbolSpecRows, AnUnlistedSymbolWithoutQuoteOrAccountStillOpens) {
    SymbolSpecRows::Inputs in;
    in.Symbol = "ABCXYZ";
    const auto rows = SymbolSpecRows::Rows(in);
    EXPECT_EQ(SymbolSpecRows::Title(in), "ABCXYZ");
    // Without a record or account the rows fall back to 5 digits, USD and 1:100.
    EXPECT_EQ(Value(rows, "Digits"), "5");
    EXPECT_EQ(Value(rows, "Contract size"), "");
    EXPECT_EQ(Value(rows, "Stop level"), "none");
    EXPECT_EQ(Value(rows, "Market"), "unknown");
    EXPECT_EQ(Value(rows, "Margin for 1 lot (USD), 1:100"), "");
}
