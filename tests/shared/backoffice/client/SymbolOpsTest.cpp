/*
 * Checks the symbol operations of BackOfficeClient against a test broker, request by request. Most
 * of the work is one ordered table in which each row names the expected method, target and body
 * and runs a call that also checks the answer. The rows share the broker's state and one fetched
 * symbol list, so a later row often reads back what an earlier one wrote. Two further tests cover
 * symbols read without the extended fields, the size cap on imports and an answer lost on its way
 * back.
 */
#include "BackOfficeSupport.h"
#include "support/RawWrites.h"

namespace ondel::test {
namespace {

using api::JsonBody;
using backoffice::BackOfficeClient;
using backoffice::BrokerSymbol;

class SymbolOpsTest : public StaffSuite {};

// Returns a pointer into the list it is given, or null when the id is absent. The pointer is good
// only while that list lives unchanged, so callers that go on to edit copy the symbol first.
const BrokerSymbol* SymbolById(const QList<BrokerSymbol>& symbols, const QString& id) {
    for (const auto& s : symbols)
        if (s.SymbolId == id)
            return &s;
    return nullptr;
}

// These are the 14 keys that each full save carries, in the order they are compared. With the 13
// extended keys a body has 27, and maxSlippagePoints, which sits between the two groups, makes it
// 28.
const QString BaseKeys = QStringLiteral("symbolId,spreadMarkup,minLot,maxLot,lotStep,swapLong,swapShort,enabled,commissionPerLot,maxExposure,"
                                        "tradingMode,hedgedMarginPct,confirmBelowFloor,stopLevel");
// Starts with a comma so that it can be appended straight to the base keys or to the slippage key.
const QString ExtendedKeys = QStringLiteral(",tickSize,tickValue,marginCurrency,profitCurrency,executionMode,fillPolicy,swapType,"
                                            "tripleSwapDay,freezeLevel,marginInitial,marginMaintenance,description,displayOrder");

TEST_F(SymbolOpsTest, EverySymbolOperationSendsItsRequestAndReadsItsAnswer) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;
    QHash<QString, QString> v;
    QList<BrokerSymbol> symbols;
    // Builds the action of a save row. It looks the symbol up when the row runs and not when the
    // table is built, because the list is still empty until the first GET row has filled it.
    const auto save = [&](const char* id, const std::function<void(BrokerSymbol&)>& change = {}) {
        // The list and the client are captured by reference so that the row sees the fetched
        // symbols. The id and the change are copied, since they are parameters of the outer lambda
        // and would be gone by the time the row runs.
        return [&, id, change] {
            const BrokerSymbol* s = SymbolById(symbols, QString::fromLatin1(id));
            ASSERT_NE(s, nullptr);
            // Edits a copy, so the shared list keeps the values as fetched and later save rows
            // start from those.
            BrokerSymbol edited = *s;
            if (change)
                change(edited);
            const auto r = Await(o.SaveBrokerSymbolAsync(edited));
            EXPECT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
        };
    };
    const QString csv = QStringLiteral("symbolName,category,spreadMarkup\nEURUSD,Forex,0.4\nNEWSYM,Custom,0.1\nBAD,Custom,abc\n");
    // The order of the rows is part of the test: the saves need the first fetch, and the later
    // reads expect the values left by the saves, the bulk change, the reordering and the import.
    const std::vector<OpsRow> rows = {
        {"GET", "/api/manage/symbols", "", [&] {
             const auto r = Await(o.FetchBrokerSymbolsAsync());
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             symbols = r.Value();
             ASSERT_NE(SymbolById(symbols, "eurusd"), nullptr);
             // The two flags record which optional fields came with the symbol, and they decide
             // the keys of its saves. Here eurusd has both, which gives 28 keys, and audusd has
             // neither, which gives 14.
             EXPECT_TRUE(SymbolById(symbols, "eurusd")->Bo1101 && SymbolById(symbols, "eurusd")->SlippageCapPresent);
             EXPECT_FALSE(SymbolById(symbols, "audusd")->Bo1101 || SymbolById(symbols, "audusd")->SlippageCapPresent);
         }},
        // The save body follows what the symbol was read with: 14, 15, 27 or 28 keys.
        {"PATCH", "/api/manage/symbols",
         R"({"symbolId":"audusd","spreadMarkup":"0.7","minLot":"0.01","maxLot":"100","lotStep":"0.01","swapLong":"0","swapShort":"0","enabled":true,"commissionPerLot":"0","maxExposure":null,"tradingMode":"FULL","hedgedMarginPct":"200","confirmBelowFloor":false,"stopLevel":5})",
         save("audusd", [](BrokerSymbol& s) {
             s.SpreadMarkup = "0.7";
             s.StopLevel = 5;
         })},
        {"PATCH", "/api/manage/symbols",
         R"({"symbolId":"gbpusd","spreadMarkup":"0","minLot":"0.01","maxLot":"100","lotStep":"0.01","swapLong":"0","swapShort":"0","enabled":true,"commissionPerLot":"0","maxExposure":"20","tradingMode":"FULL","hedgedMarginPct":"200","confirmBelowFloor":false,"stopLevel":null,"maxSlippagePoints":null})",
         save("gbpusd", [](BrokerSymbol& s) {
             // The three edits show how optional values are written: a set exposure goes out as
             // its string, while an unset stop level and a slippage cap of nothing but spaces both
             // go out as null. The keys stay in the body in either case.
             s.MaxExposure = "20";
             s.StopLevel = std::nullopt;
             s.MaxSlippagePoints = QStringLiteral("   ");
         })},
        {"PATCH", "/api/manage/symbols", "keys:" + BaseKeys + ExtendedKeys, save("usdjpy")},
        {"PATCH", "/api/manage/symbols", "keys:" + BaseKeys + ",maxSlippagePoints" + ExtendedKeys, save("eurusd")},
        {"POST", "/api/manage/symbols", R"({"symbolName":"EURGBP"})", [&] {
             // A blank source leaves fromBrokerSymbolId out of the body altogether, where the next
             // row, with a source, includes it.
             EXPECT_EQ(Await(o.AddSymbolAsync(QStringLiteral("EURGBP"), QString())).Status(), 201);
         }},
        {"POST", "/api/manage/symbols", R"({"fromBrokerSymbolId":"bs-eurusd","symbolName":"EURUSD.PRO"})", [&] {
             EXPECT_EQ(Await(o.AddSymbolAsync(QStringLiteral("EURUSD.PRO"), QStringLiteral("bs-eurusd"))).Status(), 201);
         }},
        {"PATCH", "/api/manage/symbols/bulk", R"({"ids":["gbpusd","audusd"],"set":{"swapLong":"-2.5","enabled":false}})", [&] {
             // Only the keys placed in the set are sent, so the bulk change leaves other fields
             // alone; the read further down still finds the stop level of 5 that audusd was given
             // by its own save.
             JsonBody::Object set{{"swapLong", "-2.5"}, {"enabled", false}};
             EXPECT_TRUE(Await(o.PatchSymbolsBulkAsync({"gbpusd", "audusd"}, set)).Ok());
         }},
        {"PATCH", "/api/manage/symbols/order", R"({"order":[{"id":"audusd","displayOrder":1},{"id":"eurusd","displayOrder":2}]})", [&] {
             EXPECT_TRUE(Await(o.SaveSymbolOrderAsync({{"audusd", 1}, {"eurusd", 2}})).Ok());
         }},
        {"GET", "/api/manage/symbols", "", [&] {
             // Reads the combined result of the rows above: audusd comes first through its display
             // order of 1, with the swap from the bulk change and the stop level from the single
             // save.
             const auto r = Await(o.FetchBrokerSymbolsAsync());
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().front().SymbolId, QStringLiteral("audusd"));
             EXPECT_EQ(SymbolById(r.Value(), "audusd")->SwapLong, QStringLiteral("-2.5"));
             EXPECT_EQ(SymbolById(r.Value(), "audusd")->StopLevel, 5);
             EXPECT_EQ(SymbolById(r.Value(), "eurusd")->DisplayOrder, 2);
             EXPECT_EQ(SymbolById(r.Value(), "eurusd.pro")->Bo1101, true);   // copied from its source
             EXPECT_EQ(SymbolById(r.Value(), "eurgbp")->Bo1101, false);
         }},
        // Sessions: a day of 2.5 reads 2 and 3.5 reads 4 (halves to even); the ids stay the server's.
        {"GET", "/api/manage/symbols/bs-gbpusd/sessions", "", [&] {
             // Seeds the sessions inside the row, just before they are fetched. The second one has
             // neither an id nor a closing time, and both must come back as empty strings and not
             // fail the read.
             ASSERT_EQ(broker->Control(QStringLiteral("/dev/symbol-sessions"), QStringLiteral(R"({"brokerSymbolId":"bs-gbpusd","sessions":[
                 {"id":"s1","dayOfWeek":2.5,"openTime":"00:00","closeTime":"24:00"},{"dayOfWeek":3.5,"openTime":"01:00"}]})")),
                       200);
             const auto r = Await(o.FetchSymbolSessionsAsync(QStringLiteral("bs-gbpusd")));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value(), (QList<backoffice::TradingSession>{{"s1", 2, "00:00", "24:00"}, {"", 4, "01:00", ""}}));
         }},
        {"GET", "/api/manage/symbols/bs-gbpusd/sessions", "", [&] {
             // Reads the same seeded sessions as a week, where an entry holds a kind in place of
             // an id. The seed names no kind, and the result is TRADE.
             const auto r = Await(o.FetchSymbolWeekAsync(QStringLiteral("bs-gbpusd")));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().value(0), (backoffice::SymbolSession{"TRADE", 2, "00:00", "24:00"}));
         }},
        {"PUT", "/api/manage/symbols/bs-gbpusd/sessions", R"({"sessions":[{"dayOfWeek":1,"openTime":"00:00","closeTime":"24:00"}]})", [&] {
             // The session is passed with the id s1, yet the expected body has no id: this form of
             // the save sends the day and the times alone.
             EXPECT_TRUE(Await(o.SaveSymbolSessionsAsync(QStringLiteral("bs-gbpusd"), {{"s1", 1, "00:00", "24:00"}})).Ok());
         }},
        {"PUT", "/api/manage/symbols/bs-gbpusd/sessions", R"({"sessions":[]})", [&] {
             // An empty list is sent as an empty array and not left out, which is how a symbol's
             // hours are cleared.
             EXPECT_TRUE(Await(o.SaveSymbolSessionsAsync(QStringLiteral("bs-gbpusd"), {})).Ok());
         }},
        {"PUT", "/api/manage/symbols/bs-usdjpy/sessions", R"({"sessions":[{"kind":"QUOTE","dayOfWeek":0,"openTime":"22:00","closeTime":"24:00"}]})", [&] {
             // The week form does send the kind, so quote hours survive the round trip that the
             // next row checks.
             EXPECT_TRUE(Await(o.SaveSymbolWeekAsync(QStringLiteral("bs-usdjpy"), {{"QUOTE", 0, "22:00", "24:00"}})).Ok());
         }},
        {"GET", "/api/manage/symbols/bs-usdjpy/sessions", "", [&] {
             EXPECT_EQ(Await(o.FetchSymbolWeekAsync(QStringLiteral("bs-usdjpy"))).Value(),
                       (QList<backoffice::SymbolSession>{{"QUOTE", 0, "22:00", "24:00"}}));
         }},
        {"PUT", "/api/manage/symbols/bs-usdjpy/sessions", R"({"sessions":[{"kind":"TRADE","dayOfWeek":7,"openTime":"00:00","closeTime":"24:00"}]})", [&] {
             // Day 7 is past the last day, 6, as days count from 0. The client sends it unchanged,
             // and the refusal names the field at fault.
             const auto r = Await(o.SaveSymbolWeekAsync(QStringLiteral("bs-usdjpy"), {{"TRADE", 7, "00:00", "24:00"}}));
             EXPECT_EQ(r.Status(), 400);
             EXPECT_TRUE(r.ErrorBody().contains(QStringLiteral("dayOfWeek")));
         }},
        {"GET", "/api/manage/symbols/presets", "", [&] {
             const auto r = Await(o.FetchSymbolPresetsAsync());
             ASSERT_TRUE(r.Ok());
             ASSERT_EQ(r.Value().size(), 3);
             EXPECT_EQ(r.Value()[0].Sessions.size(), 5);
         }},
        // The dry run previews and imports nothing; the import applies the same file.
        {"POST", "/api/manage/symbols/import?dryRun=1", csv, [&] {
             const auto r = Await(o.ImportSymbolsAsync(csv, true));
             ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
             EXPECT_EQ(r.Value().Summary(), QStringLiteral("1 to add · 1 to update · 0 unchanged · 1 with errors"));
             // Index 2 is the third data row, BAD, whose markup of abc is not a number. A bad row
             // is reported in an answer that is itself a success.
             EXPECT_EQ(r.Value().Rows.value(2).Reason(), QStringLiteral("spreadMarkup: a decimal"));
         }},
        {"GET", "/api/manage/symbols", "", [&] { EXPECT_EQ(SymbolById(Await(o.FetchBrokerSymbolsAsync()).Value(), "newsym"), nullptr); }},
        {"POST", "/api/manage/symbols/import", csv, [&] {
             const auto r = Await(o.ImportSymbolsAsync(csv, false));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().AppliedSummary(), QStringLiteral("1 added · 1 updated · 0 unchanged · 1 not imported"));
         }},
        {"GET", "/api/manage/symbols", "", [&] {
             // Confirms that the good rows were applied although one row of the file was refused:
             // newsym now exists and eurusd has the markup 0.4 from the file.
             const auto r = Await(o.FetchBrokerSymbolsAsync());
             ASSERT_NE(SymbolById(r.Value(), "newsym"), nullptr);
             EXPECT_EQ(SymbolById(r.Value(), "eurusd")->SpreadMarkup, QStringLiteral("0.4"));
         }},
    };
    RunOpsTable(*broker, rows, v);
}

TEST_F(SymbolOpsTest, ASymbolReadWithoutExtendedFieldsIsNeverSavedWithThem) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const auto symbols = Await(c.Office->FetchBrokerSymbolsAsync());
    ASSERT_TRUE(symbols.Ok());
    const BrokerSymbol* plain = SymbolById(symbols.Value(), "audusd");
    ASSERT_NE(plain, nullptr);
    // The server refuses extended keys for this symbol, as a server without them would.
    JsonBody::Object extended{{"symbolId", "audusd"}, {"tickSize", "0.00001"}};
    // Goes around BackOfficeClient with a raw request, because its save would drop the extended
    // key and the server's refusal could not be seen.
    const auto refused = Await(ondel::api::Raw(*c.Api).SendJsonAsync(QStringLiteral("PATCH"), QStringLiteral("/api/manage/symbols"), JsonBody::Value(extended)));
    EXPECT_EQ(refused.Status(), 400);
    EXPECT_TRUE(refused.ErrorBody().contains(QStringLiteral("tickSize")));
    BrokerSymbol withValues = *plain;
    withValues.TickSize = QStringLiteral("0.00001");   // set by hand, yet the symbol was read without the fields
    // Success here shows that the save left tickSize out, since the same key has just been
    // answered with 400. What decides is how the symbol was read, not whether the field holds a
    // value.
    EXPECT_TRUE(Await(c.Office->SaveBrokerSymbolAsync(withValues)).Ok());
}

TEST_F(SymbolOpsTest, TheImportIsCappedAndALostAnswerIsAnUnknownOutcome) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    QString big = QStringLiteral("symbolName,spreadMarkup\n");
    // Adds whole lines until the text is at least one character over 4 MiB, that is 4,194,305 or
    // more. The text is plain ASCII, so characters and UTF-8 bytes agree.
    while (big.size() < 4 * 1024 * 1024 + 1)
        big += QStringLiteral("BIGSYM,0.1\n");
    const auto tooBig = Await(c.Office->ImportSymbolsAsync(big, false));
    EXPECT_EQ(tooBig.Status(), 413);
    EXPECT_TRUE(tooBig.ErrorBody().contains(QStringLiteral("BODY_TOO_LARGE")));
    // The refusal covers the file as a whole: no row of it was applied.
    EXPECT_EQ(SymbolById(Await(c.Office->FetchBrokerSymbolsAsync()).Value(), "bigsym"), nullptr);

    // The fault lets the server carry out the import and then drops the answer, so the client
    // cannot tell this from a request that never arrived.
    ASSERT_EQ(broker->Control(QStringLiteral("/dev/fault"),
                              QStringLiteral(R"({"path":"/api/manage/symbols/import","method":"POST","drop":"after"})")),
              200);
    const auto lost = Await(c.Office->ImportSymbolsAsync(QStringLiteral("symbolName\nLOSTSYM\n"), false));
    EXPECT_FALSE(lost.Ok());
    // A failed result is therefore not proof that nothing changed, and the caller has to read the
    // state again before deciding whether to send once more.
    EXPECT_EQ(lost.DeliveryState(), api::Delivery::OutcomeUnknown);
    EXPECT_NE(SymbolById(Await(c.Office->FetchBrokerSymbolsAsync()).Value(), "lostsym"), nullptr);   // it did arrive
}

}  // namespace
}  // namespace ondel::test
