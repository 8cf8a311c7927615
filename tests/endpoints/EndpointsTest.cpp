/*
 * Runs the API client against a live dev broker and checks what its calls return, then checks its
 * path, body and parsing helpers without a server. The broker tests share one server process;
 * before each of them it is sent a reset and a new client signs in as the plain trader. Calls are
 * awaited one after another on the test's thread, so a read sees what the write before it left.
 * Faults, clock moves and price moves reach the broker through its /dev control paths, beside the
 * client under test.
 */
#include "EndpointSupport.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <limits>

using namespace ondel::api;
using ondel::io::JsonElement;
using ondel::test::EndpointBroker;
using ondel::test::Await;

namespace {

class Endpoints : public ondel::test::BrokerSuite {
protected:
    void SetUp() override {
        // The reset comes before the sign-in, so the session is opened on the state the test then
        // works with.
        BrokerSuite::SetUp();
        trader = broker->SignedIn();
        // A fatal failure in SetUp makes gtest skip the test's body, so the tests use trader
        // without a null check.
        ASSERT_TRUE(trader);
    }

    // A market order that fills at the current price.
    ApiResult<JsonElement> Buy(const QString& symbol, const QString& volume, const QString& key) {
        // The key marks one order: sending it again returns the first answer instead of a new
        // fill, so separate orders in a test need keys of their own.
        return Await(trader->PlaceMarketOrderAsync(symbol, QStringLiteral("BUY"), volume, QStringLiteral("0"), QString(),
                                                 QString(), key));
    }
    // Fetched anew at each call, so a count or a lookup shows the book after the trade made just
    // before it.
    QList<PositionInfo> Positions() {
        const auto r = Await(trader->FetchPositionsAsync());
        return r.Value();
    }

    // Made new for each test, as gtest builds a fixture object per test, while the broker is
    // static and outlives them.
    std::unique_ptr<ApiClient> trader;
};

TEST_F(Endpoints, SignInKeepsTheSentAccountNumberAndOpensTheSession) {
    auto client = broker->NewClient();
    const auto wrong = Await(client->LoginAsync(EndpointBroker::Trader, QStringLiteral("not-the-password"), false));
    EXPECT_FALSE(wrong.Ok());
    EXPECT_EQ(wrong.Status(), 401);
    EXPECT_EQ(wrong.Error(), QStringLiteral("INVALID_CREDENTIALS"));
    EXPECT_TRUE(wrong.ErrorBody().isEmpty());

    // The seed gives account 5001 no mode and the server takes it as DEMO, so asking for LIVE is
    // refused with 400 although the password is right. Unlike the wrong password, this failure
    // carries a sentence for the user and not a code.
    const auto mismatch = Await(client->LoginAsync(EndpointBroker::Trader, EndpointBroker::TraderPassword, false, {},
                                                 QStringLiteral("LIVE")));
    EXPECT_EQ(mismatch.Status(), 400);
    EXPECT_EQ(mismatch.Error(), QStringLiteral("This is a DEMO account"));

    const auto ok = Await(client->LoginAsync(EndpointBroker::Trader, EndpointBroker::TraderPassword, true));
    ASSERT_TRUE(ok.Ok()) << ok.Error().toStdString();
    EXPECT_EQ(ok.Status(), 200);
    EXPECT_FALSE(ok.Value().RequiresTwoFactor);
    EXPECT_EQ(ok.Value().AccountNumber, QStringLiteral("5001"));
    EXPECT_FALSE(ok.Value().AccountMode.isEmpty());
    // The session is a cookie held by the client, which is why the account calls below pass no
    // credentials.
    EXPECT_TRUE(client->ExportCookie(ApiClient::TradeSessionCookie).has_value());

    const auto account = Await(client->FetchAccountAsync());
    ASSERT_TRUE(account.Ok());
    EXPECT_EQ(account.Value().AccountNumber, QStringLiteral("5001"));
    EXPECT_EQ(account.Value().Balance, 10000);
    EXPECT_TRUE(Await(client->FetchAccountInfoAsync()).Ok());

    // The same client read the account a moment ago, so the 401 after this call shows that the
    // logout ended the session.
    Await(client->LogoutAsync());
    const auto after = Await(client->FetchAccountAsync());
    EXPECT_FALSE(after.Ok());
    EXPECT_EQ(after.Status(), 401);
}

TEST_F(Endpoints, TwoFactorSignInNeedsTheCodeAndTheVerifiedAccountComesFromTheAnswer) {
    auto client = broker->NewClient();
    // The right password alone gives a pending token and no session: the account number is known,
    // the mode is still empty and the account cannot be fetched. The mode LIVE arrives with the
    // verified answer further down.
    const auto first = Await(client->LoginAsync(EndpointBroker::SecondTrader, EndpointBroker::SecondPassword, false));
    ASSERT_TRUE(first.Ok());
    EXPECT_TRUE(first.Value().RequiresTwoFactor);
    EXPECT_FALSE(first.Value().PendingToken.isEmpty());
    EXPECT_EQ(first.Value().AccountNumber, QStringLiteral("5002"));
    EXPECT_EQ(first.Value().AccountMode, QString());
    EXPECT_FALSE(Await(client->FetchAccountAsync()).Ok());

    // A wrong code does not use up the pending token, as the same token is accepted with the right
    // code straight after.
    const auto wrong = Await(client->VerifyTwoFactorAsync(first.Value().PendingToken, QStringLiteral("000000"), false));
    EXPECT_FALSE(wrong.Ok());
    EXPECT_EQ(wrong.Status(), 401);
    const auto verified = Await(client->VerifyTwoFactorAsync(first.Value().PendingToken, EndpointBroker::SecondCode, false));
    ASSERT_TRUE(verified.Ok()) << verified.Error().toStdString();
    EXPECT_EQ(verified.Value().AccountNumber, QStringLiteral("5002"));
    EXPECT_EQ(verified.Value().AccountMode, QStringLiteral("LIVE"));
    EXPECT_EQ(Await(client->FetchAccountAsync()).Value().AccountNumber, QStringLiteral("5002"));

    EXPECT_TRUE(Await(client->ForgotPasswordAsync(QStringLiteral("5002"), QStringLiteral("lost my phone"))).Ok());
}

TEST_F(Endpoints, MarketDataIsReadIntoRecords) {
    const auto symbols = Await(trader->FetchAllSymbolsAsync());
    ASSERT_TRUE(symbols.Ok());
    QStringList names;
    for (const SymbolInfo& s : symbols.Value())
        names << s.Name;
    EXPECT_TRUE(names.contains(QStringLiteral("EURUSD")));
    // The raw answer put through ParseSymbols must give as many records as the typed fetch, so the
    // two ways of reading the list cannot drift apart in what they drop.
    EXPECT_EQ(ApiClient::ParseSymbols(Await(trader->FetchAllSymbolsRawAsync()).Value()).size(), symbols.Value().size());

    // Either shape is accepted here. The second fetch is sent only when the first answer was not
    // an object.
    EXPECT_TRUE(Await(trader->FetchPricesAsync()).Value().IsObject() || Await(trader->FetchPricesAsync()).Value().IsArray());
    EXPECT_TRUE(Await(trader->FetchBrokerBrandingAsync()).Ok());
    const auto calendar = Await(trader->FetchCalendarAsync());
    ASSERT_TRUE(calendar.Ok()) << calendar.Error().toStdString();
    EXPECT_FALSE(calendar.Value().isEmpty());
    const auto ticket = Await(trader->FetchWsTicketAsync({}));
    ASSERT_TRUE(ticket.Ok());
    EXPECT_FALSE(ticket.Value().isEmpty());
    const auto linked = Await(trader->FetchLinkedAccountsAsync());
    EXPECT_TRUE(linked.Ok());

    // The last symbol is expected to be off the watchlist after the reset. The assertion below
    // checks this, since adding a symbol already there would prove nothing.
    const SymbolInfo last = symbols.Value().last();
    // Searches the answer's JSON text for the name with its quotes, so a name is not found inside
    // a longer one and the nesting of the answer does not matter.
    auto watched = [&] { return Await(trader->FetchWatchlistAsync()).Value().ToJson().contains('"' + last.Name.toUtf8() + '"'); };
    ASSERT_FALSE(watched());
    EXPECT_TRUE(Await(trader->AddToWatchlistAsync(last.Id)).Ok());
    EXPECT_TRUE(watched());
    EXPECT_TRUE(Await(trader->SaveWatchlistCollapsedAsync({QStringLiteral("Crypto")})).Ok());
    EXPECT_TRUE(Await(trader->FetchWatchlistAsync()).Value().ToJson().contains("\"Crypto\""));
    EXPECT_TRUE(Await(trader->RemoveFromWatchlistAsync(last.Id)).Ok());
    EXPECT_FALSE(watched());
}

TEST_F(Endpoints, CandleRequestsAreNumberedAndPageBackwards) {
    const auto latest = Await(trader->FetchCandlesAsync(QStringLiteral("EURUSD"), QStringLiteral("H1"), 5));
    ASSERT_TRUE(latest.Result.Ok()) << latest.Result.Error().toStdString();
    ASSERT_EQ(latest.Result.Value().size(), 5);
    // Rows come oldest first, so this is the start of the oldest of the five bars. It is then
    // passed as the point the next page must end before.
    const qint64 first = latest.Result.Value().first().BucketStartMs;
    EXPECT_GT(first, 0);
    const auto older = Await(trader->FetchCandlesAsync(QStringLiteral("EURUSD"), QStringLiteral("H1"), 3, first));
    EXPECT_EQ(older.RequestId, latest.RequestId + 1);
    ASSERT_EQ(older.Result.Value().size(), 3);
    // The given time itself is left out, so pages join without a repeated or a lost bar. H1 bars
    // start 3600000 ms apart: with first at 36000000, the older page's last bar starts at
    // 32400000.
    EXPECT_EQ(older.Result.Value().last().BucketStartMs, first - 3600000);

    const auto refused = Await(trader->FetchCandlesAsync(QStringLiteral("NOPE/X"), QStringLiteral("H1")));
    // A refused request takes a number as well: if the first call got 7, the older page has 8 and
    // this refusal 9. A caller can so tell a late answer from the newest one whether or not it
    // succeeded.
    EXPECT_EQ(refused.RequestId, older.RequestId + 1);
    EXPECT_FALSE(refused.Result.Ok());
    EXPECT_EQ(refused.Result.Status(), 400);
    EXPECT_EQ(refused.Result.Error(), QStringLiteral("INVALID_SYMBOL"));
}

// The calendar's events keep their times while the server runs: its clock past the next hour moves none of them.
TEST_F(Endpoints, TheCalendarKeepsItsTimesWhileTheServerRuns) {
    const auto before = Await(trader->FetchCalendarAsync());
    ASSERT_TRUE(before.Ok()) << before.Error().toStdString();
    ASSERT_FALSE(before.Value().isEmpty());
    // 3660000 ms is 61 minutes, so the server's clock passes a full hour whatever minute it stood
    // at.
    ASSERT_EQ(broker->Control(QStringLiteral("/dev/clock"), QStringLiteral(R"({"advanceMs":3660000})")), 200);
    const auto after = Await(trader->FetchCalendarAsync());
    ASSERT_TRUE(after.Ok()) << after.Error().toStdString();
    // Equal sizes are asserted first because the loop reads both lists by the same index. This
    // also makes a change in the order of events show up as a changed time.
    ASSERT_EQ(after.Value().size(), before.Value().size());
    for (qsizetype i = 0; i < before.Value().size(); ++i) {
        SCOPED_TRACE(before.Value()[i].Event.toStdString());
        EXPECT_EQ(after.Value()[i].Time, before.Value()[i].Time);
    }
}

// Candles join: each opens where the one before closed, across the server's start, across a bar the market made
// while it ran, however far its price walked from where the history was, and across a tick that starts a bar.
TEST_F(Endpoints, EachCandleOpensWhereTheOneBeforeClosed) {
    // Sets the bid with the ask 20.00 above it and returns the control call's status. Both are
    // written with two decimals, so a bid of 60000 goes out as 60000.00 and 60020.00.
    const auto quote = [&](double bid) {
        return broker->Control(QStringLiteral("/dev/market"),
                               QStringLiteral(R"({"symbol":"BTCUSD","hold":true,"bid":%1,"ask":%2})").arg(bid, 0, 'f', 2).arg(bid + 20, 0, 'f', 2));
    };
    // Read before this test sends its first quote, as the last close is the base from which the
    // later prices are counted.
    const auto first = Await(trader->FetchCandlesAsync(QStringLiteral("BTCUSD"), QStringLiteral("M1"), 3));
    ASSERT_TRUE(first.Result.Ok()) << first.Result.Error().toStdString();
    ASSERT_FALSE(first.Result.Value().isEmpty());
    // A tick at the last price, then 150.00 away from the history within the live minute, and on into the next one.
    const double last = first.Result.Value().last().Close;
    ASSERT_EQ(quote(last), 200);
    // With a last close of 60000 the bids sent are 60000, then 60150, and 60157 once the clock has
    // moved on.
    const double walked = last + 150;
    ASSERT_EQ(quote(walked), 200);
    // 60000 ms is the length of one M1 bar, so the next quote falls into a new minute wherever in
    // the present one the clock stood. Sent without this step, it would only extend the live bar.
    ASSERT_EQ(broker->Control(QStringLiteral("/dev/clock"), QStringLiteral(R"({"advanceMs":60000})")), 200);
    // The tick that starts the next minute moves the price: the new bar still opens where the last one closed.
    const double moved = walked + 7;
    ASSERT_EQ(quote(moved), 200);
    // The same ticks are read at four bar lengths. A step of one minute is sure to start a new bar
    // only for M1, yet the others must show the same last close and join in the same way.
    for (const char* tf : {"M1", "M5", "H1", "D1"}) {
        SCOPED_TRACE(tf);
        const auto got = Await(trader->FetchCandlesAsync(QStringLiteral("BTCUSD"), QString::fromLatin1(tf), 6));
        ASSERT_TRUE(got.Result.Ok()) << got.Result.Error().toStdString();
        const QList<CandleRow> rows = got.Result.Value();
        // With fewer than two rows the loop below would compare nothing and the test would pass
        // without a check.
        ASSERT_GE(rows.size(), 2);
        // Candles close on the bid, so the last close is the last bid sent and not the ask 20.00
        // above it.
        EXPECT_DOUBLE_EQ(rows.last().Close, moved);
        for (qsizetype i = 1; i < rows.size(); ++i)
            EXPECT_NEAR(rows[i].Open, rows[i - 1].Close, 1e-6) << "bar " << i << " of " << rows.size();
    }
}

TEST_F(Endpoints, OddSuccessfulAnswersAreTheNamedFailures) {
    // The dev server's fault answers "{}" with the given status.
    broker->Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"/api/trade/news","status":200})"));
    // An answer of status 200 that is an object instead of a list becomes a failure with a text of
    // the client's own. The status stays 200, so callers must go by Ok() and not by the status.
    const auto calendar = Await(trader->FetchCalendarAsync());
    EXPECT_FALSE(calendar.Ok());
    EXPECT_EQ(calendar.Error(), QStringLiteral("the calendar answer was not a list of events"));
    EXPECT_EQ(calendar.Status(), 200);

    broker->Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"/api/trade/summary/periods","status":200})"));
    const auto periods = Await(trader->FetchTradePeriodsAsync());
    EXPECT_FALSE(periods.Ok());
    EXPECT_EQ(periods.Error(), QStringLiteral("unreadable periods answer"));

    // When the server names an error, its code is handed on with its status, in place of a text
    // made by the client.
    broker->Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"/api/trade/positions","status":503,"error":"UNAVAILABLE"})"));
    const auto positions = Await(trader->FetchPositionsAsync());
    EXPECT_FALSE(positions.Ok());
    EXPECT_EQ(positions.Status(), 503);
    EXPECT_EQ(positions.Error(), QStringLiteral("UNAVAILABLE"));
    EXPECT_TRUE(positions.ErrorBody().isEmpty());

    // A list answer without its list of objects is unreadable, never an empty book; so is a bare list, which the
    // book's routes never answer.
    const struct {
        const char* path;
        const char* body;
        bool readable;
    } lists[] = {
        {"/api/trade/positions", R"({"positions":"x"})", false},
        {"/api/trade/positions", R"({})", false},
        {"/api/trade/positions", R"({"positions":[1]})", false},
        {"/api/trade/positions", R"({"positions":[]})", true},
        {"/api/trade/positions", R"([])", false},
        {"/api/trade/orders", R"([])", false},
        {"/api/trade/orders", R"([{"id":"o1"}])", false},
        {"/api/trade/orders", R"({"orders":{"id":"o1"}})", false},
        {"/api/trade/orders", R"({"orders":[]})", true},
        {"/api/trade/history", R"({"history":null})", false},
        {"/api/trade/history", R"({"history":[]})", true},
    };
    for (const auto& c : lists) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body);
        // The table's body goes into the request unquoted, as JSON and not as text. The fault is
        // limited to GET, the method of the three fetches below.
        broker->Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"%1","method":"GET","body":%2})")
                                                          .arg(QLatin1String(c.path), QLatin1String(c.body)));
        const QString path = QString::fromLatin1(c.path);
        // True means the answer was read and its list was empty, which is what the readable rows
        // hold. A failure must be UnreadableAnswer: otherwise a lost connection or a refusal would
        // pass as the false that most rows expect.
        const auto ok = [](const auto& r) {
            EXPECT_TRUE(r.Ok() || r.Error() == ApiClient::UnreadableAnswer) << r.Error().toStdString();
            return r.Ok() && r.Value().isEmpty();
        };
        // The end of the path picks the typed fetch, and whatever is neither positions nor orders
        // goes to history. A row for another route needs a branch of its own here.
        const bool read = path.endsWith(u"positions") ? ok(Await(trader->FetchPositionsAsync()))
                          : path.endsWith(u"orders")  ? ok(Await(trader->FetchOrdersAsync(true)))
                                                      : ok(Await(trader->FetchHistoryAsync(std::nullopt, std::nullopt, 50)));
        EXPECT_EQ(read, c.readable);
    }
}

TEST_F(Endpoints, AReSentMarketOrderFillsOnce) {
    // The test goes by the difference, so positions already in the book do not matter: two sends
    // with one key must add one.
    const int before = Positions().size();
    const auto first = Buy(QStringLiteral("EURUSD"), QStringLiteral("0.10"), QStringLiteral("resend-1"));
    ASSERT_TRUE(first.Ok()) << first.Error().toStdString();
    EXPECT_EQ(first.Value()["order"]["status"].String(), QStringLiteral("FILLED"));
    const auto again = Buy(QStringLiteral("EURUSD"), QStringLiteral("0.10"), QStringLiteral("resend-1"));
    // The repeated send gets the first answer word for word, position id included, so a client
    // that lost the first answer can go on from the second.
    EXPECT_EQ(again.Value().ToJson(), first.Value().ToJson());
    EXPECT_EQ(Positions().size(), before + 1);

    // The key is a new one, so this is judged as an order of its own and not answered from the
    // first.
    const auto badVolume = Buy(QStringLiteral("EURUSD"), QStringLiteral("0.001"), QStringLiteral("resend-2"));
    EXPECT_FALSE(badVolume.Ok());
    EXPECT_EQ(badVolume.Status(), 400);
    EXPECT_EQ(badVolume.Error(), QStringLiteral("INVALID_VOLUME"));
}

TEST_F(Endpoints, PositionsAreModifiedAndClosedInPartFullyByOppositeAndInBulk) {
    const auto opened = Buy(QStringLiteral("GBPUSD"), QStringLiteral("0.30"), QStringLiteral("close-1"));
    ASSERT_TRUE(opened.Ok()) << opened.Error().toStdString();
    const QString id = opened.Value()["position"]["id"].String();
    // The fill price from the answer is the base for the stop. With an open of 1.27000 the stop
    // goes to 1.26000, below the price, as a buy's stop loss must be.
    const double open = opened.Value()["position"]["openPrice"].Double().value_or(0);
    ASSERT_FALSE(id.isEmpty());

    // Keep leaves the take profit as it is, and the final 5 is the number of decimals the stop is
    // written with.
    const auto modified = Await(trader->ModifyPositionAsync(id, QString::number(open, 'f', 5), SlTpChange::Set(open - 0.01),
                                                          SlTpChange::Keep, 5));
    ASSERT_TRUE(modified.Ok()) << modified.Error().toStdString();
    // Fetches the book again at each call, so it shows the state after the latest change and gives
    // nullopt once the position is closed.
    auto find = [&](const QString& pid) -> std::optional<PositionInfo> {
        for (const PositionInfo& p : Positions())
            if (p.Id == pid)
                return p;
        return std::nullopt;
    };
    ASSERT_TRUE(find(id));
    // The position and its stop are both optional, so both are asserted before the next line
    // dereferences them.
    ASSERT_TRUE(find(id)->SlPrice);
    EXPECT_NEAR(*find(id)->SlPrice, open - 0.01, 1e-9);

    // The third argument is the volume to close: 0.10 out of 0.30 leaves 0.20 under the same id.
    // The call after it passes nullopt, which closes all that remains.
    const auto part = Await(trader->ClosePositionAsync(id, QStringLiteral("0"), QStringLiteral("0.10"), std::nullopt));
    ASSERT_TRUE(part.Ok()) << part.Error().toStdString();
    EXPECT_NEAR(find(id)->Volume, 0.20, 1e-9);
    const auto full = Await(trader->ClosePositionAsync(id, QStringLiteral("0"), std::nullopt, std::nullopt));
    ASSERT_TRUE(full.Ok()) << full.Error().toStdString();
    EXPECT_FALSE(find(id));
    // A repeated close of a position that is gone answers 404, so it cannot open or close anything
    // else.
    const auto again = Await(trader->ClosePositionAsync(id, QStringLiteral("0"), std::nullopt, std::nullopt));
    EXPECT_FALSE(again.Ok());
    EXPECT_EQ(again.Status(), 404);

    // The two legs are of the same symbol, opposite sides and equal volume, so closing one by the
    // other leaves no rest on either.
    const QString buy = Buy(QStringLiteral("USDJPY"), QStringLiteral("0.10"), QStringLiteral("by-1")).Value()["position"]["id"].String();
    const QString sell = Await(trader->PlaceMarketOrderAsync(QStringLiteral("USDJPY"), QStringLiteral("SELL"), QStringLiteral("0.10"),
                                                           QStringLiteral("0"), QString(), QString(), QStringLiteral("by-2")))
                             .Value()["position"]["id"].String();
    const auto by = Await(trader->CloseByAsync(buy, sell));
    ASSERT_TRUE(by.Ok()) << by.Error().toStdString();
    EXPECT_FALSE(find(buy));
    EXPECT_FALSE(find(sell));

    // The keys must differ: with one key the second buy would return the first position, and a and
    // b would be the same id.
    const QString a = Buy(QStringLiteral("EURUSD"), QStringLiteral("0.10"), QStringLiteral("bulk-1")).Value()["position"]["id"].String();
    const QString b = Buy(QStringLiteral("EURUSD"), QStringLiteral("0.10"), QStringLiteral("bulk-2")).Value()["position"]["id"].String();
    // The level is a distance in points and not a price, so one value can serve positions that
    // were opened at different prices.
    const auto levels = Await(trader->ModifyBulkAsync({a, b}, BulkLevel::Points(QStringLiteral("500")), std::nullopt));
    ASSERT_TRUE(levels.Ok()) << levels.Error().toStdString();
    EXPECT_TRUE(find(a)->SlPrice.has_value());
    // The call picks its positions by symbol and does not name a or b, so it would close other
    // EURUSD positions too.
    const auto bulk = Await(trader->CloseBulkAsync(QStringLiteral("SYMBOL"), QStringLiteral("EURUSD")));
    ASSERT_TRUE(bulk.Ok()) << bulk.Error().toStdString();
    EXPECT_FALSE(find(a));
    EXPECT_FALSE(find(b));
}

TEST_F(Endpoints, PendingOrdersAreListedModifiedAndCancelled) {
    // A buy limit waits for the price to fall to it. At 0.90000 it lies well under the market, so
    // it stays pending while the test changes and cancels it.
    const auto placed = Await(trader->PlacePendingOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("LIMIT"),
                                                           QStringLiteral("0.10"), QStringLiteral("0.90000"), QString(),
                                                           QString(), QStringLiteral("pending-1")));
    ASSERT_TRUE(placed.Ok()) << placed.Error().toStdString();
    const QString id = placed.Value()["order"]["id"].String();
    // Passing false leaves out orders that have ended, so a cancelled order gives nullopt here,
    // while the fetch with true further down still lists it.
    auto order = [&]() -> std::optional<OrderInfo> {
        const auto orders = Await(trader->FetchOrdersAsync(false));
        for (const OrderInfo& o : orders.Value())
            if (o.Id == id)
                return o;
        return std::nullopt;
    };
    ASSERT_TRUE(order());
    EXPECT_EQ(order()->Type, QStringLiteral("LIMIT"));

    // The first price is the new order price and the second the current market price sent along
    // with it. The stop at 0.9 stays under the new 0.91, on the right side for a buy.
    const auto moved = Await(trader->ModifyPendingOrderAsync(id, QStringLiteral("0.91000"), QStringLiteral("1.08500"),
                                                           SlTpChange::Set(0.9), SlTpChange::Keep, 5));
    ASSERT_TRUE(moved.Ok()) << moved.Error().toStdString();
    EXPECT_NEAR(order()->Price, 0.91, 1e-9);
    EXPECT_NEAR(order()->SlPrice.value_or(0), 0.9, 1e-9);

    // The same order at 9.00000 lies above the market, the wrong side for a buy limit. It must be
    // refused, not filled at once.
    const auto wrongSide = Await(trader->PlacePendingOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("LIMIT"),
                                                              QStringLiteral("0.10"), QStringLiteral("9.00000"), QString(),
                                                              QString(), QStringLiteral("pending-2")));
    EXPECT_FALSE(wrongSide.Ok());
    EXPECT_EQ(wrongSide.Error(), QStringLiteral("INVALID_PRICE"));

    ASSERT_TRUE(Await(trader->CancelOrderAsync(id)).Ok());
    EXPECT_FALSE(order());
    bool seen = false;
    // Cancelling ends the order but does not erase it: the full list keeps it after the open list
    // has dropped it.
    const auto all = Await(trader->FetchOrdersAsync(true));
    for (const OrderInfo& o : all.Value())
        seen = seen || o.Id == id;
    EXPECT_TRUE(seen);
    // A cancelled limit order has no requote waiting for an answer, so accepting one must fail.
    EXPECT_FALSE(Await(trader->RequoteResponseAsync(id, true)).Ok());
}

TEST_F(Endpoints, HistoryTransactionsAuditAndSummariesFollowTheTrades) {
    const auto opened = Buy(QStringLiteral("EURUSD"), QStringLiteral("0.10"), QStringLiteral("history-1"));
    ASSERT_TRUE(opened.Ok());
    const QString id = opened.Value()["position"]["id"].String();
    // The trade is opened and closed before the reads, since history lists it once it is closed,
    // under the id the position had.
    ASSERT_TRUE(Await(trader->ClosePositionAsync(id, QStringLiteral("0"), std::nullopt, std::nullopt)).Ok());

    const auto history = Await(trader->FetchHistoryAsync(std::nullopt, std::nullopt, 50));
    ASSERT_TRUE(history.Ok()) << history.Error().toStdString();
    bool found = false;
    for (const HistoryRow& row : history.Value())
        found = found || row.Id == id;
    EXPECT_TRUE(found);
    // A start one day ahead lies after the trades made here, so an empty list shows that the bound
    // is applied. A day is also far more than the 61 minutes by which another test moves the
    // server's clock.
    const QString future = QDateTime::currentDateTimeUtc().addDays(1).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    EXPECT_TRUE(Await(trader->FetchHistoryAsync(future, std::nullopt, std::nullopt)).Value().isEmpty());

    EXPECT_TRUE(Await(trader->FetchTransactionsAsync()).Ok());
    const auto audit = Await(trader->FetchAuditAsync());
    ASSERT_TRUE(audit.Ok());
    EXPECT_FALSE(audit.Value().isEmpty());
    EXPECT_TRUE(Await(trader->FetchTradePeriodsAsync()).Ok());
    // Null dates are allowed: a null start becomes the year 2000, as the path test further down
    // shows.
    const auto summary = Await(trader->FetchTradeSummaryAsync(QDateTime(), QDateTime()));
    EXPECT_TRUE(summary.Ok()) << summary.Error().toStdString();
}

TEST_F(Endpoints, AlertsAreCreatedListedAndDeleted) {
    const auto created = Await(trader->CreateAlertAsync(QStringLiteral("EURUSD"), QStringLiteral("ABOVE"), QStringLiteral("1.20000"),
                                                      QDateTime::currentDateTimeUtc().addDays(1)));
    ASSERT_TRUE(created.Ok()) << created.Error().toStdString();
    // Only the ids are compared. The alerts are fetched again at each call, so the list after the
    // delete is the server's and not a kept copy.
    auto ids = [&](bool all) {
        QStringList out;
        const auto alerts = Await(trader->FetchAlertsAsync(all));
        for (const AlertInfo& a : alerts.Value())
            out << a.Id;
        return out;
    };
    // Asserted before last() is used, as that call needs a list with at least one entry.
    ASSERT_FALSE(ids(false).isEmpty());
    const QString id = ids(false).last();
    ASSERT_TRUE(Await(trader->DeleteAlertAsync(id)).Ok());
    EXPECT_FALSE(ids(false).contains(id));
    const auto unknown = Await(trader->CreateAlertAsync(QStringLiteral("NOPE"), QStringLiteral("ABOVE"), QStringLiteral("1")));
    EXPECT_FALSE(unknown.Ok());
    EXPECT_EQ(unknown.Status(), 400);
}

TEST_F(Endpoints, ChartSettingsAndDrawingsKeepTheServerCopy) {
    ASSERT_TRUE(Await(trader->PutChartSettingsAsync(ondel::io::ParseJson(R"({"grid":false,"candleUp":"#00ff00"})"))).Ok());
    const auto settings = Await(trader->FetchChartSettingsAsync());
    ASSERT_TRUE(settings.Ok());
    EXPECT_EQ(settings.Value().Get(u"candleUp").String(), QStringLiteral("#00ff00"));

    auto remote = trader->DrawingsRemote();
    const ondel::charting::DrawingList lines = {
        ondel::charting::ChartDrawing(QStringLiteral("h1"), ondel::charting::DrawingKind::HorizontalLine, 0, 1.1, 0, 1.1)};
    // The stamp sent is 1000, but the server may keep a later one. The checks that follow
    // therefore compare with the stamp it answered.
    const RemoteDrawings put = Await(remote->PutAsync(QStringLiteral("EURUSD"), 1000, lines, {}));
    EXPECT_EQ(put.Status, 200);
    EXPECT_GE(put.UpdatedAt, 1000);
    // Read through a second remote, not the one that sent the line, so the drawing has to come
    // back from the server.
    const RemoteDrawings got = Await(trader->DrawingsRemote()->GetAsync(QStringLiteral("EURUSD"), {}));
    EXPECT_EQ(got.Status, 200);
    EXPECT_EQ(got.UpdatedAt, put.UpdatedAt);
    ASSERT_TRUE(got.Drawings);
    ASSERT_EQ(got.Drawings->size(), 1);
    EXPECT_EQ(got.Drawings->at(0).Id(), QStringLiteral("h1"));
    EXPECT_EQ(got.Drawings->at(0).Y1(), 1.1);

    // An older copy is refused with the server's own, for the chart to merge.
    const RemoteDrawings stale = Await(remote->PutAsync(QStringLiteral("EURUSD"), 1, {}, {}));
    // Stamp 1 is older than the kept one, which is at least 1000, so the empty list sent with it
    // does not wipe the stored line.
    EXPECT_EQ(stale.Status, 409);
    EXPECT_EQ(stale.UpdatedAt, put.UpdatedAt);
    ASSERT_TRUE(stale.Drawings);
    EXPECT_EQ(stale.Drawings->size(), 1);

    auto stranger = broker->NewClient();
    const RemoteDrawings refused = Await(stranger->DrawingsRemote()->GetAsync(QStringLiteral("EURUSD"), {}));
    // Without a session there is no list at all, which is not the same as an empty one: a refused
    // read must not look like a chart without drawings.
    EXPECT_EQ(refused, (RemoteDrawings{401, 0, std::nullopt}));
}

TEST(EndpointDrawings, StampsAndDocumentsFollowTheirRules) {
    struct Case {
        const char* json;
        qint64 ms;
    };
    // 1709251200000 is midnight UTC on 1 March 2024. Text without an offset is read as UTC, and
    // 02:00 at +02:00 is the same moment. A fraction, text that is no date and a boolean all give
    // 0, the stamp older than any real one.
    for (const Case& c : {Case{"1709251200000", 1709251200000}, Case{"1.5", 0}, Case{R"("2024-03-01T00:00:00")", 1709251200000},
                          Case{R"("2024-03-01T02:00:00+02:00")", 1709251200000}, Case{R"("soon")", 0}, Case{"true", 0}}) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ApiClient::ParseStamp(ondel::io::ParseJson(QByteArray(c.json))), c.ms);
    }
    // The symbol is written as given, here in lower case, and an empty list still goes out as an
    // empty array.
    EXPECT_EQ(ApiClient::DrawingsBody(QStringLiteral("eurusd"), 42, {}), QStringLiteral(R"({"symbol":"eurusd","updatedAt":42,"drawings":[]})"));
    JsonElement body;
    EXPECT_FALSE(ApiClient::DrawingsRemoteAdapter::TryParseBody(QStringLiteral("not json"), body));
    // A conflict whose body could not be read gives stamp 0 and an empty list, where the 401 above
    // gave no list.
    EXPECT_EQ(ApiClient::DrawingsRemoteAdapter::Parse(409, body), (RemoteDrawings{409, 0, ondel::charting::DrawingList()}));
    // The server's drawings are read one by one: an unreadable one is left out, the rest are records.
    const RemoteDrawings read = ApiClient::DrawingsRemoteAdapter::Parse(
        200, ondel::io::ParseJson(QByteArrayLiteral(R"({"updatedAt":9223372036854775807,"drawings":[)"
                                                    R"({"Id":"a","Kind":"Flag","T1":1,"Y1":1,"T2":1,"Y2":1},)"
                                                    R"({"Id":"b","Kind":"Flag","T1":"x"},{"type":"hline"}]})")));
    // The largest 64-bit value must survive unchanged. Read by way of a double it would round up
    // to 9223372036854775808, which no longer fits.
    EXPECT_EQ(read.UpdatedAt, std::numeric_limits<qint64>::max());
    ASSERT_TRUE(read.Drawings);
    // Of the three entries, b has text where T1 needs a number and the last has none of the
    // record's fields, so just a is left.
    ASSERT_EQ(read.Drawings->size(), 1);
    EXPECT_EQ(read.Drawings->at(0).Id(), "a");
}

TEST(EndpointPaths, RangePathsFollowTheirRules) {
    EXPECT_EQ(ApiClient::HistoryPathFor(std::nullopt, std::nullopt, std::nullopt), QStringLiteral("/api/trade/history?closes=1"));
    // An empty start counts as no start and is left out, while a limit of 0 is a value and is
    // written. The colons in the time are percent-encoded.
    EXPECT_EQ(ApiClient::HistoryPathFor(QString(), QStringLiteral("2024-03-01T00:00:00.000Z"), 0),
              QStringLiteral("/api/trade/history?closes=1&to=2024-03-01T00%3A00%3A00.000Z&limit=0"));
    const QDateTime now(QDate(2024, 3, 10), QTime(12, 0), Qt::UTC);
    // A null start becomes 1 January 2000, and an end after now is cut back to now: 11 March 12:00
    // was asked for and 10 March 12:00 is sent.
    EXPECT_EQ(ApiClient::TradeSummaryPath(QDateTime(), now.addDays(1), now),
              QStringLiteral("/api/trade/summary?from=2000-01-01T00%3A00%3A00.000Z&to=2024-03-10T12%3A00%3A00.000Z"));
    // An end in the past is exclusive and goes out one millisecond earlier: 9 March 12:00:00.000
    // becomes 11:59:59.999. The end cut back to now above is sent as it is.
    EXPECT_EQ(ApiClient::TradeSummaryPath(now.addDays(-2), now.addDays(-1), now),
              QStringLiteral("/api/trade/summary?from=2024-03-08T12%3A00%3A00.000Z&to=2024-03-09T11%3A59%3A59.999Z"));
    // A negative limit means no limit, so the query part is left out altogether.
    EXPECT_EQ(ApiClient::LimitQuery(-1), QString());
    EXPECT_EQ(ApiClient::LimitQuery(200), QStringLiteral("&limit=200"));
}

TEST(EndpointBodies, ModifyBodiesWriteOnlyTouchedLegs) {
    struct Case {
        const char* name;
        JsonBody::Object body;
        const char* json;
    };
    // Keep leaves a leg out of the body, while Clear and RemoveAmount write null, so an untouched
    // level can be told from a removed one. The last argument is the number of decimals: at 5,
    // 1.234565 becomes 1.23457, and at 0, 2 is written without a point. A position's body carries
    // currentPrice even when it is null, whereas a pending order's body leaves out both prices
    // unless a new order price is given.
    const Case cases[] = {
        {"nothing touched", ApiClient::ModifyPositionBody(QStringLiteral("1.1"), SlTpChange::Keep, SlTpChange::Keep, 5),
         R"({"currentPrice":"1.1"})"},
        {"price rounded half away", ApiClient::ModifyPositionBody(std::nullopt, SlTpChange::Set(1.234565), SlTpChange::Clear, 5),
         R"({"currentPrice":null,"slPrice":"1.23457","tpPrice":null})"},
        {"amounts", ApiClient::ModifyPositionBody(QStringLiteral("1"), SlTpChange::SetAmount(QStringLiteral("25.00")),
                                                  SlTpChange::RemoveAmount, 2),
         R"({"currentPrice":"1","slAmount":"25.00","tpAmount":null})"},
        {"pending, levels only", ApiClient::ModifyPendingBody(std::nullopt, QStringLiteral("1"), SlTpChange::Keep, SlTpChange::Set(2), 0),
         R"({"tpPrice":"2"})"},
        {"pending, price", ApiClient::ModifyPendingBody(QStringLiteral("1.2"), std::nullopt, SlTpChange::Keep, SlTpChange::Keep, 5),
         R"({"requestedPrice":"1.2","currentPrice":null})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bodies are compared as text, so the order of the keys counts too. A body that cannot
        // be serialized becomes an empty string and fails the comparison.
        EXPECT_EQ(JsonBody::Serialize(JsonBody::Value(c.body)).value_or(QString()), QString::fromUtf8(c.json));
    }
}

}  // namespace
