/*
 * Checks the book that turns currency quotes into conversion rates, and the money formulas that
 * use such rates. Quotes come from two sources, server JSON and live observations, kept per symbol
 * with a time; Rate picks the newer one and works from its mid price. No cross-currency rate is
 * given until server data has been loaded, even if live quotes are present. FxRates reads
 * currencies out of symbol names, and FxMoney takes a rate as an optional and gives no result
 * without one.
 */
#include "shared/trading/quotes/FxMoney.h"
#include "shared/trading/quotes/FxRateBook.h"
#include "shared/trading/quotes/FxRates.h"

#include <gtest/gtest.h>

using namespace ondel::trading;
using ondel::io::ParseJson;

namespace {

// The shared "now" in milliseconds, equal to 2023-11-14T22:13:20 UTC. Quotes stamped with it have
// age 0, and the ISO time in a later test is one millisecond after it.
constexpr qint64 T = 1'700'000'000'000;

// Wraps a quote array in a full server answer. The currency is lower case and the rates mix text,
// a boolean and a number, so loading has to normalise the first and drop the boolean.
QByteArray Fx(const char* quotes) {
    return QByteArray(R"({"accountCurrency":"eur","quotes":)") + quotes + R"(,"rates":{"EUR":"1.1","x":true,"JPY":150}})";
}

TEST(FxRateBook, ConvertsDirectInverseAndThroughUsdOnly) {
    FxRateBook book;
    book.LoadServer(ParseJson(Fx(R"([{"symbol":"EURUSD","bid":1.1000,"ask":1.1002,"tickAt":1700000000000},
                                      {"symbol":"USDJPY","bid":"150.00","ask":"150.02","tickAt":1700000000000},
                                      {"symbol":"EURGBP","bid":0.86,"ask":0.8602,"tickAt":1700000000000},
                                      {"symbol":"GBPCHF","bid":1.1,"ask":1.1002,"tickAt":1700000000000}])")));
    // The rate is the mid price: (1.1000 + 1.1002) / 2 = 1.1001. The inverse is one over that mid,
    // and EUR to JPY multiplies two mids, 1.1001 and 150.01.
    EXPECT_DOUBLE_EQ(*book.Rate("EUR", "USD", T), 1.1001);
    EXPECT_DOUBLE_EQ(*book.Rate(" eur ", "usd", T), 1.1001);
    EXPECT_DOUBLE_EQ(*book.Rate("USD", "EUR", T), 1 / 1.1001);
    EXPECT_DOUBLE_EQ(*book.Rate("EUR", "JPY", T), 1.1001 * 150.01);
    EXPECT_DOUBLE_EQ(*book.Rate("JPY", "EUR", T), (1 / 150.01) * (1 / 1.1001));
    EXPECT_FALSE(book.Rate("EUR", "CHF", T));  // EURGBP × GBPCHF is not tried: USD is the only cross
    EXPECT_FALSE(book.Rate("", "USD", T));
    EXPECT_EQ(book.ServerAccountCurrency(), "EUR");
    EXPECT_EQ(book.ServerRates().size(), 2);
    EXPECT_EQ(book.ServerRates().value("JPY"), 150);
}

TEST(FxRateBook, AnswersNothingBeforeServerFxAndDropsStaleQuotes) {
    FxRateBook book;
    // A currency against itself is 1 without any quote, even before server data, and codes are
    // trimmed and compared in any case.
    EXPECT_EQ(book.Rate("usd", " USD ", T), 1.0);
    // Observe accepts and stores the quote, yet Rate stays empty until LoadServer has run. An
    // empty object is enough to lift this, and the quote observed earlier then counts.
    EXPECT_TRUE(book.Observe("EURUSD", 1.1, 1.1002, T));
    EXPECT_FALSE(book.Rate("EUR", "USD", T));
    book.LoadServer(ParseJson(R"({})"));
    EXPECT_TRUE(book.HasServerFx());
    EXPECT_TRUE(book.Rate("EUR", "USD", T));
    // The age limit is exclusive: one millisecond under MaxAgeMs still gives a rate, exactly
    // MaxAgeMs does not.
    EXPECT_TRUE(book.Rate("EUR", "USD", T + FxRates::MaxAgeMs - 1));
    EXPECT_FALSE(book.Rate("EUR", "USD", T + FxRates::MaxAgeMs));
    // Refused quotes leave no trace: a name that is not two currency codes, and a bid of 0.
    EXPECT_FALSE(book.Observe("US30", 1, 2, T));
    EXPECT_FALSE(book.Observe("GBPUSD", 0, 2, T));
    EXPECT_FALSE(book.Quote("GBPUSD"));
    book.ClearLive();
    EXPECT_FALSE(book.Rate("EUR", "USD", T));
}

TEST(FxRateBook, PrefersTheNewerQuoteAndTheLiveOneOnATie) {
    FxRateBook book;
    // The server quote at T beats a live one at T - 1. At equal times the live quote wins, and a
    // server quote one millisecond later takes over again.
    book.SetServerQuotes({{"EURUSD", {1.2, 1.2, T}}}, "usd");
    book.Observe("EURUSD", 1.1, 1.1, T - 1);
    EXPECT_EQ(book.Quote("eurusd")->Bid, 1.2);
    book.Observe("EURUSD", 1.1, 1.1, T);
    EXPECT_EQ(book.Quote("EURUSD")->Bid, 1.1);
    book.MergeServerQuotes(ParseJson(R"({"quotes":[{"symbol":"EURUSD","bid":1.3,"ask":1.3,"tickAt":"2023-11-14T22:13:20.001Z"}]})"));
    EXPECT_EQ(book.Quote("EURUSD")->Bid, 1.3);
    // Merging compares times per symbol, so an old server quote cannot replace the newer one
    // already stored.
    book.MergeServerQuotes(ParseJson(R"({"quotes":[{"symbol":"EURUSD","bid":1.4,"ask":1.4,"tickAt":5}]})"));
    EXPECT_EQ(book.ServerQuotes().value("EURUSD").Bid, 1.3);  // older than the stored one
}

TEST(FxRateBook, StoresUnreadableTimesAsZeroAndSkipsBadQuotes) {
    FxRateBook book;
    book.LoadServer(ParseJson(R"({"quotes":[{"symbol":"EURUSD","bid":1.1,"ask":1.1},{"symbol":"GBPUSD","bid":1.2,"ask":1.2,"tickAt":"soon"},
        {"symbol":"","bid":1,"ask":1},{"symbol":"AUDUSD","bid":0,"ask":1},7,{"symbol":"NZDUSD","bid":0.6,"ask":0.6,"tickAt":"2024-01-01T00:00:00"}]})"));
    // Kept are EURUSD, GBPUSD and NZDUSD. The empty symbol, the bid of 0 and the bare number are
    // skipped without spoiling the rest of the list.
    EXPECT_EQ(book.ServerQuotes().size(), 3);
    EXPECT_EQ(book.Quote("EURUSD")->TickAtMs, 0);
    EXPECT_EQ(book.Quote("GBPUSD")->TickAtMs, 0);
    EXPECT_EQ(book.Quote("NZDUSD")->TickAtMs, 1704067200000);  // no offset reads as UTC
    // A quote with time 0 is still stored and can be read through Quote, but it counts as far too
    // old for a rate at T.
    EXPECT_FALSE(book.Rate("EUR", "USD", T));
}

TEST(FxRates, ReadsTheQuoteCurrencyOfSixLetterNamesOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"EURUSD", "USD"}, {"xauusd", "USD"}, {"EURUSD.m", ""}, {"XAUUSD1", ""}, {"US30", ""}, {" gbpjpy ", "JPY"},
    };
    for (const auto& [name, quote] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FxRates::QuoteCurrencyFromName(name), quote);
        EXPECT_EQ(FxRates::QuoteCurrencyFromName(name), quote);  // again from the cache
    }
}

TEST(FxMoney, GivesProfitMarginAndPointValue) {
    // A Buy is valued at the bid: 0.0010 × 100000 × 0.5 = 50. A Sell is valued at the ask: -0.0012
    // × 50000 = -60.
    EXPECT_NEAR(*FxMoney::Pnl(true, 1.1000, 1.1010, 1.1012, 100000, 0.5, 1), 50, 1e-9);
    EXPECT_NEAR(*FxMoney::Pnl(false, 1.1000, 1.1010, 1.1012, 100000, 0.5, 1), -60, 1e-9);
    // An open Buy is margined at the bid, 110000 / 100 = 1100, but a new Buy order at the ask,
    // 1100.2. An open Sell uses the ask, and a leverage of 0 counts as 1, giving the full 110020.
    EXPECT_NEAR(*FxMoney::Margin(true, 1, 100000, 1.1000, 1.1002, 100, 1), 1100, 1e-9);
    EXPECT_NEAR(*FxMoney::NewOrderMargin(true, 1, 100000, 1.1000, 1.1002, 100, 1), 1100.2, 1e-9);
    EXPECT_NEAR(*FxMoney::Margin(false, 1, 100000, 1.1000, 1.1002, 0, 1), 110020, 1e-6);
    EXPECT_NEAR(*FxMoney::MarginAt(1, 100, 2350, 50, 0.9), 4230, 1e-9);
    EXPECT_NEAR(*FxMoney::PointValue(1, 100000, 5, 1), 1, 1e-12);
    EXPECT_NEAR(*FxMoney::PointValue(1, 100000, 3, 1 / 150.0), 1 / 1.5, 1e-12);  // USDJPY in USD
    // Without a rate the result is empty and not 0, so an unknown amount cannot pass for a real
    // one.
    EXPECT_FALSE(FxMoney::Pnl(true, 1, 1, 1, 1, 1, std::nullopt));
    EXPECT_FALSE(FxMoney::PointValue(1, 1, 5, std::nullopt));
}

}  // namespace
