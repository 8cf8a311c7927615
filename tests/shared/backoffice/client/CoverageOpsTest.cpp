/*
 * Runs the staff client's coverage and hedging calls against the test broker and checks each
 * request as sent and each answer as parsed. The first test is one story told in table rows: every
 * row acts on the state the rows before it left on the server, so the rows cannot be reordered or
 * dropped one by one. A coverage account is chosen, a client position is hedged onto it, coverage
 * orders add legs, and closing the legs brings the account back to none. The other tests cover the
 * row cap of the hedge log and who may switch auto hedging.
 */
#include "BackOfficeSupport.h"

namespace ondel::test {
namespace {

using api::JsonBody;
using backoffice::BackOfficeClient;

class CoverageOpsTest : public StaffSuite {};

TEST_F(CoverageOpsTest, EveryCoverageOperationSendsItsRequestAndReadsItsAnswer) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;
    // Builds the callback of a coverage order row. The inner lambda copies side, type, price, sl
    // and status because these parameters are gone by the time the table runs it; only the client
    // outlives the call and may stay a reference.
    const auto order = [&](const char* side, const char* type, const char* price, const char* sl, int status) {
        return [&, side, type, price, sl, status] {
            // A null type becomes nullopt and travels as "type":null, which is not the same as
            // leaving it out. An empty stop loss is left out of the body altogether.
            const auto r = Await(o.PlaceCoverageOrderAsync(QStringLiteral("EURUSD"), QString::fromLatin1(side), QStringLiteral("0.10"),
                                                           QString::fromLatin1(sl), QString(), {},
                                                           type ? std::optional<QString>(QString::fromLatin1(type)) : std::nullopt,
                                                           QString::fromLatin1(price)));
            EXPECT_EQ(r.Status(), status) << r.ErrorBody().toStdString();
        };
    };
    const std::vector<OpsRow> rows = {
        {"GET", "/api/manage/coverage/account", "", [&] {
             const auto r = Await(o.FetchCoverageAccountAsync());
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             // No coverage account is chosen yet, which is why the next row is refused. An empty
             // QString compares equal to a null one, so either passes.
             EXPECT_EQ(r.Value().CoverageAccountId, QString());
             EXPECT_GE(r.Value().Candidates.size(), 2);
         }},
        {"POST", "/api/manage/coverage/hedge-symbols", "{}", [&] {
             const auto r = Await(o.HedgeSymbolsAsync(std::nullopt));
             EXPECT_EQ(r.Status(), 409);
             EXPECT_TRUE(r.ErrorBody().contains(QStringLiteral("NO_COVERAGE_ACCOUNT")));   // refusals keep their body
         }},
        {"PUT", "/api/manage/coverage/account", R"({"accountId":"5002"})", [&] {
             const auto r = Await(o.SetCoverageAccountAsync(QStringLiteral("5002")));
             ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
             EXPECT_EQ(r.Value().CoverageAccountNumber, QStringLiteral("5002"));
         }},
        {"POST", "/api/manage/positions", R"({"accountId":"5001","symbolId":"eurusd","side":"BUY","volume":"0.30"})", [&] {
             // This 0.30 lot buy is the source of the 0.3 unhedged lots, the hedge of 0.30 and the
             // exposure row further down.
             JsonBody::Object open{{"accountId", "5001"}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "0.30"}};
             ASSERT_TRUE(Await(o.OpenPositionForAccountAsync(open)).Ok());
         }},
        {"GET", "/api/manage/coverage/book?range=7d", "", [&] {
             const auto r = Await(o.FetchCoverageBookAsync(QStringLiteral("7d")));
             ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
             ASSERT_EQ(r.Value().Symbols.size(), 1);
             // An exact comparison of doubles: it holds for a value read straight from 0.3, while
             // a sum such as 0.1 + 0.2 would not equal it.
             EXPECT_EQ(r.Value().Symbols[0].UnhedgedLots, 0.3);
         }},
        {"GET", "/api/manage/coverage/book?range=a%20b", "", [&] {
             // The blank has to arrive as %20 inside one value; the 400 is the server's answer to
             // a range it does not accept.
             EXPECT_EQ(Await(o.FetchCoverageBookAsync(QStringLiteral("a b"))).Status(), 400);
         }},
        {"POST", "/api/manage/coverage/hedge-symbols", R"({"symbols":["EURUSD","GBPUSD"]})", [&] {
             const auto r = Await(o.HedgeSymbolsAsync(QStringList{"EURUSD", "GBPUSD"}));
             ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
             // A hedge can succeed in part. EURUSD has 0.3 lots to cover and gets one leg, GBPUSD
             // has no client position and fails, and the call as a whole is still Ok.
             EXPECT_EQ(r.Value().LegsCreated, 1);
             EXPECT_EQ(r.Value().Failed, 1);
             ASSERT_EQ(r.Value().Results.size(), 2);
             EXPECT_TRUE(r.Value().Results[0].Hedged());
             EXPECT_EQ(r.Value().Results[0].Lots, 0.3);
             EXPECT_TRUE(r.Value().Results[1].IsFailed());
         }},
        // Nothing is left unhedged: {} hedges every symbol there is, here none.
        {"POST", "/api/manage/coverage/hedge-symbols", "{}", [&] {
             // An empty list sends the same {} as nullopt does, so a caller cannot use it to say
             // "hedge nothing".
             const auto r = Await(o.HedgeSymbolsAsync(QStringList{}));
             ASSERT_TRUE(r.Ok());
             EXPECT_TRUE(r.Value().Results.isEmpty());
         }},
        {"GET", "/api/manage/hedges?limit=50", "", [&] {
             const auto r = Await(o.FetchHedgesAsync(50));
             ASSERT_TRUE(r.Ok());
             // Two hedge calls have succeeded by now, but the second found nothing to do and added
             // no entry.
             ASSERT_EQ(r.Value().Hedges.size(), 1);
             EXPECT_EQ(r.Value().Hedges[0].Volume, QStringLiteral("0.30"));
             EXPECT_FALSE(r.Value().Unhedged);
         }},
        // Coverage orders: the price travels unless the type is exactly MARKET or the price is empty.
        {"POST", "/api/manage/coverage/orders", R"({"symbol":"EURUSD","side":"SELL","volume":"0.10","type":"MARKET"})", order("SELL", "MARKET", "1.00000", "", 200)},
        {"POST", "/api/manage/coverage/orders", R"({"symbol":"EURUSD","side":"BUY","volume":"0.10","type":"market","price":"1.00000"})",
         order("BUY", "market", "1.00000", "", 400)},   // sent with its price, far from the market
        {"POST", "/api/manage/coverage/orders", R"({"symbol":"EURUSD","side":"BUY","volume":"0.10","type":"LIMIT"})", order("BUY", "LIMIT", "", "", 400)},
        {"POST", "/api/manage/coverage/orders", R"({"symbol":"EURUSD","side":"BUY","volume":"0.10","type":null,"slPrice":"0.50000"})",
         order("BUY", nullptr, "", "0.50000", 200)},
        {"PATCH", "/api/manage/dealing-desk-toggle", R"({"autoHedge":true})", [&] {
             const auto r = Await(o.SetAutoHedgeAsync(true));
             ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
             EXPECT_EQ(r.Value().Get(u"autoHedge").Bool(), true);
         }},
        {"GET", "/api/manage/liquidity", "", [&] {
             const auto r = Await(o.FetchBookExposureAsync());
             ASSERT_TRUE(r.Ok());
             // The whole list is compared, so an extra row for another symbol would fail here too.
             EXPECT_EQ(r.Value(), (QList<backoffice::BookExposureRow>{{"EURUSD", 0, 0.3}}));
         }},
        {"PUT", "/api/manage/coverage/account", R"({"accountId":"5001"})", [&] {
             const auto r = Await(o.SetCoverageAccountAsync(QStringLiteral("5001")));
             EXPECT_EQ(r.Status(), 409);   // legs are still open on 5002
             EXPECT_TRUE(r.ErrorBody().contains(QStringLiteral("COVERAGE_HAS_OPEN_LEGS")));
         }},
        {"POST", "/api/manage/coverage/close-legs", R"({"symbol":"GBPUSD"})", [&] {
             const auto r = Await(o.CloseLegsAsync(QStringLiteral("GBPUSD")));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().Symbol, QStringLiteral("GBPUSD"));
             // Closing the legs of a symbol that has none is a success with nothing requested, not
             // an error.
             EXPECT_EQ(r.Value().Requested, 0);
         }},
        {"POST", "/api/manage/coverage/close-legs", "{}", [&] {
             const auto r = Await(o.CloseLegsAsync(QString()));
             ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
             EXPECT_EQ(r.Value().CoverageAccountNumber, QStringLiteral("5002"));
             // Three legs: the EURUSD hedge and the two coverage orders answered with 200. The two
             // orders answered with 400 left none. An empty symbol sends {} and takes the legs of
             // every symbol.
             EXPECT_EQ(r.Value().Requested, 3);
             EXPECT_EQ(r.Value().Successful, 3);
             EXPECT_EQ(r.Value().Symbol, std::nullopt);
         }},
        {"GET", "/api/manage/coverage/account", "", [&] { EXPECT_EQ(Await(o.FetchCoverageAccountAsync()).Value().OpenLegs, 0); }},
    };
    // The names argument is empty because no target or body above holds a {name} to fill in.
    RunOpsTable(*broker, rows, {});

    // The switches of the coverage account and of auto hedging are in the audit with the staff member.
    const auto audit = Await(broker->Staff(QStringLiteral("admin")).Office->FetchAuditAsync({}));
    QStringList actions;
    // Only what admin2 did counts, so the same switch made by another member could not satisfy the
    // checks.
    for (const auto& a : audit.Value())
        if (a.ActorEmail == StaffBroker::Email(QStringLiteral("admin2")))
            actions << a.ActionLabel;
    EXPECT_TRUE(actions.contains(QStringLiteral("Coverage account changed")));
    EXPECT_TRUE(actions.contains(QStringLiteral("Auto hedge on")));
}

TEST_F(CoverageOpsTest, TheHedgeLogIsCutAtTheServersCapAndSaysSo) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const auto typed = Await(c.Office->FetchHedgesAsync(100000));
    ASSERT_TRUE(typed.Ok());
    // An upper bound only, as the broker may hold fewer hedges than the cap.
    EXPECT_LE(typed.Value().Hedges.size(), 100);
    const auto raw = Await(c.Api->GetJsonAsync(QStringLiteral("/api/manage/hedges?limit=100000")));
    ASSERT_TRUE(raw.Ok());
    EXPECT_EQ(raw.RowLimit(), 100);
    EXPECT_TRUE(raw.TotalCount().has_value());
    // Zero is refused; it does not mean "no limit".
    EXPECT_EQ(Await(c.Office->FetchHedgesAsync(0)).Status(), 400);
    const auto log = broker->Requests();
    ASSERT_FALSE(log.isEmpty());
    // The cap belongs to the server: a client that cut 100000 down to 100 itself would fail here.
    EXPECT_EQ(log.front().Target, QStringLiteral("/api/manage/hedges?limit=100000"));   // sent as given
}

TEST_F(CoverageOpsTest, OnlyABrokerAdminSwitchesAutoHedging) {
    for (const char* kind : {"manager", "teller"}) {
        auto c = broker->Staff(QString::fromLatin1(kind));
        const auto r = Await(c.Office->SetAutoHedgeAsync(true));
        EXPECT_EQ(r.Status(), 403) << kind;
        // The body has to name the permission, so a 403 given for some other reason does not pass.
        EXPECT_TRUE(r.ErrorBody().contains(QStringLiteral("Broker configuration")));
    }
}

}  // namespace
}  // namespace ondel::test
