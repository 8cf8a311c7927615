/*
 * Checks how symbol settings are read from JSON into SymbolInfo and how a prices answer is split
 * into rows and rates. SymbolInfo keeps two sets of lot limits, one for orders and one of the
 * symbol's own, and the getters for the second fall back to the first. PricesResponse::TrySplit
 * works on raw JSON elements and hands back its two parts through output arguments.
 */
#include "shared/api/records/SymbolInfo.h"

#include "RecordTestSupport.h"

using namespace ondel::api;
using ondel::api::fixture::Json;

namespace {
const char* kFullSymbol = R"({"id":"s-1","name":"EURUSD","digits":5,"contractSize":100000,"category":"forex","stopLevel":10,
  "minLot":0.01,"maxLot":"50","lotStep":0.01,"symbolMinLot":0.1,"symbolMaxLot":20,"symbolLotStep":0.1,
  "hedgedMarginPct":50,"quoteCurrency":" usd ","baseCurrency":"eur","tradingMode":"sell-only",
  "tradingSessions":[{"dayOfWeek":1,"openTime":"00:00","closeTime":"23:59"},{"dayOfWeek":"5.5"},7]})";
}

TEST(SymbolInfo, ReadsTheFullAnswer) {
    const auto s = SymbolInfo::FromJson(Json(kFullSymbol));
    EXPECT_EQ(s.Id, "s-1");
    EXPECT_EQ(s.Name, "EURUSD");
    EXPECT_EQ(s.Digits, 5);
    EXPECT_EQ(s.ContractSize, 100000);
    EXPECT_EQ(s.Category, "forex");
    EXPECT_EQ(s.StopLevel, 10);
    EXPECT_EQ(s.MaxLot, 50);
    EXPECT_EQ(s.LotStep, 0.01);
    EXPECT_EQ(s.SymbolMinLot(), 0.1);
    EXPECT_EQ(s.SymbolMaxLot(), 20);
    EXPECT_EQ(s.SymbolLotStep(), 0.1);
    EXPECT_EQ(s.HedgedMarginPct, 50);
    EXPECT_EQ(s.QuoteCurrency, "USD");
    EXPECT_EQ(s.BaseCurrency, "EUR");
    EXPECT_EQ(s.TradingMode, SideMode::SellOnly);
    // No row is dropped, so the list keeps the length of the array sent. The text "5.5" is read as
    // a number and rounds to the even 6, with empty times for the missing ones; the bare 7 is not
    // an object and becomes a window with day 0.
    const QList<TradingWindow> sessions{{1, "00:00", "23:59"}, {6, "", ""}, {0, "", ""}};
    EXPECT_EQ(s.Sessions, sessions);
}

TEST(SymbolInfo, TheMinimalAnswerGivesTheOrderDefaults) {
    const auto s = SymbolInfo::FromJson(Json("{}"));
    EXPECT_EQ(s, SymbolInfo{});
    EXPECT_EQ(s.Digits, 5);
    EXPECT_EQ(s.MinLot, 0.01);
    EXPECT_EQ(s.MaxLot, 100);
    EXPECT_EQ(s.LotStep, 0.01);
    // The symbol gives no limits of its own here, so these three return the order limits checked
    // just above.
    EXPECT_EQ(s.SymbolMinLot(), 0.01);
    EXPECT_EQ(s.SymbolMaxLot(), 100);
    EXPECT_EQ(s.SymbolLotStep(), 0.01);
    EXPECT_FALSE(s.StopLevel.has_value());
    EXPECT_FALSE(s.Sessions.has_value());
    EXPECT_EQ(s.TradingMode, SideMode::Both);
    EXPECT_EQ(s.HedgedMarginPct, 200);
}

TEST(SymbolInfo, EachMemberOfTheWrongKindFallsBackAlone) {
    // stopLevel takes only a bare whole number that fits 32 bits, so "10", 2.5 and 4294967296
    // leave it empty. minLot does accept the text "0.1", but zero or less returns to 0.01.
    // hedgedMarginPct is held between 0 and 200: 250 gives 200 and -5 gives 0, while an unreadable
    // value gives the default 200. For tradingSessions an object means not given, but an empty
    // array is a present, empty list.
    fixture::ExpectWrongKindsFallBack<SymbolInfo>(kFullSymbol, SymbolInfo::FromJson, {
        {"name", "1", [](SymbolInfo& s) { s.Name = ""; }},
        {"digits", "\"many\"", [](SymbolInfo& s) { s.Digits = 5; }},
        {"digits", "2.5", [](SymbolInfo& s) { s.Digits = 2; }},
        {"digits", "3.5", [](SymbolInfo& s) { s.Digits = 4; }},
        {"contractSize", "{}", [](SymbolInfo& s) { s.ContractSize = 0; }},
        {"stopLevel", "\"10\"", [](SymbolInfo& s) { s.StopLevel.reset(); }},
        {"stopLevel", "2.5", [](SymbolInfo& s) { s.StopLevel.reset(); }},
        {"stopLevel", "4294967296", [](SymbolInfo& s) { s.StopLevel.reset(); }},
        {"minLot", "0", [](SymbolInfo& s) { s.MinLot = 0.01; }},
        {"minLot", "-1", [](SymbolInfo& s) { s.MinLot = 0.01; }},
        {"minLot", "\"0.1\"", [](SymbolInfo& s) { s.MinLot = 0.1; }},
        {"maxLot", "null", [](SymbolInfo& s) { s.MaxLot = 100; }},
        {"symbolLotStep", "0", [](SymbolInfo& s) { s.SetSymbolLotStep(0); }},
        {"symbolMinLot", "true", [](SymbolInfo& s) { s.SetSymbolMinLot(0); }},
        {"hedgedMarginPct", "250", [](SymbolInfo& s) { s.HedgedMarginPct = 200; }},
        {"hedgedMarginPct", "-5", [](SymbolInfo& s) { s.HedgedMarginPct = 0; }},
        {"hedgedMarginPct", "[]", [](SymbolInfo& s) { s.HedgedMarginPct = 200; }},
        {"quoteCurrency", "840", [](SymbolInfo& s) { s.QuoteCurrency = ""; }},
        {"tradingMode", "1", [](SymbolInfo& s) { s.TradingMode = SideMode::Both; }},
        {"tradingSessions", "{}", [](SymbolInfo& s) { s.Sessions.reset(); }},
        {"tradingSessions", "[]", [](SymbolInfo& s) { s.Sessions = QList<TradingWindow>{}; }},
    });
    // Without its own step the symbol falls back to the order step.
    const auto s = SymbolInfo::FromJson(Json(R"({"lotStep":0.001})"));
    EXPECT_EQ(s.SymbolLotStep(), 0.001);
}

TEST(SymbolInfo, SideModesReadBlanksAndDashesAsUnderscores) {
    // Outer blanks and letter case do not matter, and the form without a separator is accepted
    // too. Separators are not merged: sell__only keeps both underscores, matches nothing and falls
    // back to Both.
    const std::pair<const char*, SideMode> cases[] = {
        {"buy-only", SideMode::BuyOnly}, {" BUYONLY ", SideMode::BuyOnly}, {"sell only", SideMode::SellOnly},
        {"SELL_ONLY", SideMode::SellOnly}, {"sell__only", SideMode::Both}, {"both", SideMode::Both},
    };
    for (const auto& [text, mode] : cases) {
        const auto s = SymbolInfo::FromJson(Json(("{\"tradingMode\":\"" + std::string(text) + "\"}").c_str()));
        EXPECT_EQ(s.TradingMode, mode) << text;
    }
}

TEST(PricesResponse, SplitsRowsAndRatesOfEveryShape) {
    // The same two elements go through every call, so the checks also prove that TrySplit clears
    // what an earlier call left in them.
    ondel::io::JsonElement rows, fx;
    EXPECT_TRUE(PricesResponse::TrySplit(Json("[1,2]"), rows, fx));
    EXPECT_EQ(rows.Size(), 2);
    EXPECT_TRUE(fx.IsUndefined());

    EXPECT_TRUE(PricesResponse::TrySplit(Json(R"({"fx":{"EURUSD":1.1},"data":[1]})"), rows, fx));
    EXPECT_EQ(rows, Json("[1]"));
    EXPECT_EQ(fx, Json(R"({"EURUSD":1.1})"));

    // prices is an object and not an array, so it is passed over, and rows is taken ahead of data.
    EXPECT_TRUE(PricesResponse::TrySplit(Json(R"({"prices":{},"rows":[2],"data":[3]})"), rows, fx));
    EXPECT_EQ(rows, Json("[2]"));
    EXPECT_TRUE(fx.IsUndefined());

    // A failed split still hands over the rates it found; only the rows stay undefined.
    EXPECT_FALSE(PricesResponse::TrySplit(Json(R"({"fx":{"a":1}})"), rows, fx));
    EXPECT_TRUE(fx.IsObject());
    EXPECT_TRUE(rows.IsUndefined());
    EXPECT_FALSE(PricesResponse::TrySplit(Json("\"prices\""), rows, fx));
    EXPECT_TRUE(fx.IsUndefined());
}
