// The service as the real window builds it and takes it live: every step below is one the window's own
// construction and sign-in wire; the test only drives the dev server and reads what the terminal shows.
#include "app/window/WindowFixture.h"

#include "app/services/Books.h"
#include "app/services/ChartFeed.h"
#include "app/services/FeedState.h"
#include "app/services/OrderSend.h"
#include "app/services/PollsAndConfig.h"
#include "app/services/SmartRulesEngine.h"
#include "app/services/TickPipeline.h"
#include "app/services/TradingJournal.h"
#include "app/window/WindowActions.h"
#include "app/window/WindowCards.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/NewOrderViewModel.h"
#include "app/viewmodels/OrderCards.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "shared/api/ApiClient.h"
#include "shared/audio/SoundService.h"
#include "shared/io/Json.h"
#include "shared/trading/schedule/TradingStates.h"
#include "shared/trading/smartrules/SmartRulesFiles.h"
#include "shared_ui/overlays/DialogCard.h"

#include <QFile>
#include <QPointer>
#include <QUuid>

#include <cmath>
#include "support/RawWrites.h"

namespace {

using ondel::app::MarketDataService;
using ondel::trading::PreparedOrder;
using ondel::app::TradeOutcome;

// Runs the real window against the dev server. Control, Quote and Requests talk to the server
// through clients of their own, so the requests they make do not depend on the window's session,
// while Service() reads what the window made of the result. A test calls Open, then Live, then
// Quote, as orders take their reference price from the window's ticks.
class WindowWiringTest : public ondel::test::WindowFixture {
protected:
    // The market holds still: every price comes from the test through the server.
    QStringList ExtraServerArgs() const override { return {QStringLiteral("--tick-ms"), QStringLiteral("0")}; }

    // Asks the window on each call, so after a second Open() it leads to the new service; a
    // reference taken from it earlier still points into the old one.
    MarketDataService& Service() { return window->Market(); }

    // A new client for each use, with just the host set and nobody signed in.
    std::unique_ptr<ondel::api::ApiClient> Client() const {
        auto c = std::make_unique<ondel::api::ApiClient>();
        c->SetHost(Host());
        return c;
    }
    int Control(const QString& path, const QString& json) const {
        // The temporary client lives until the full expression ends, and waitFor returns before
        // that, so the request never outlives it.
        return QCoro::waitFor(ondel::api::Raw(*Client()).PostJsonAsync(path, ondel::io::ParseJson(json.toUtf8()))).Status();
    }
    QStringList Requests() const {
        const auto r = QCoro::waitFor(Client()->GetJsonAsync(QStringLiteral("/dev/requests")));
        QStringList out;
        for (const auto& line : r.Value().Get(u"requests").Items())
            out.append(line.String());
        return out;
    }
    // The server moves a symbol; its price stream brings the tick to the window.
    void Quote(const QString& symbol, double bid, double ask, int digits) {
        ASSERT_EQ(Control(QStringLiteral("/dev/market"), QStringLiteral(R"({"symbol":"%1","bid":%2,"ask":%3})")
                                                               .arg(symbol)
                                                               .arg(bid, 0, 'f', digits)
                                                               .arg(ask, 0, 'f', digits)),
                  200);
        // The wait accepts a held bid within 0.01% of the target, about 0.00011 at 1.085 and 0.016
        // at 160. A test that must know its tick has arrived has to move the price by more than
        // that. The ask is not compared.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const auto q = Service().State().Quotes.value(symbol.toUpper());
            return std::abs(q.Bid - bid) < bid * 1e-4;
        }, 10000)) << symbol.toStdString();
    }
    bool Live() {
        if (!SignIn())
            return false;
        // A finished sign-in is not enough: the account and the price stream can follow later, and
        // the tests need both.
        return QTest::qWaitFor([&] { return Service().State().Account.has_value() && Service().State().Stream->IsRunning(); },
                               10000);
    }
    // Places a market order the way the ticket does and waits for the answer. The outcome's first
    // part is the text, its second whether the order was accepted. An empty slAmount means no
    // money stop loss is asked for.
    TradeOutcome Order(const QString& symbol, const QString& side, double lots, int digits, const QString& slAmount = {}) {
        PreparedOrder o;
        o.Symbol = symbol;
        o.Side = side;
        o.Type = QStringLiteral("MARKET");
        o.Volume = lots;
        o.Digits = digits;
        // A buy refers to the buy price and any other side to the sell price, both as the window
        // holds them now, so Quote must have run for the symbol.
        o.Reference = side == u"BUY" ? Service().Ticks().BuyPriceFor(symbol) : Service().Ticks().SellPriceFor(symbol);
        o.SlAmount = slAmount;
        o.Source = QStringLiteral("ticket");
        return QCoro::waitFor(Service().Send().PlaceTicketOrderAsync(o));
    }
    // Null while no card is open or the card has no order control yet, so that tests can poll it
    // until the ticket exists.
    ondel::app::OrderTicketViewModel* NewOrderTicket() {
        auto* card = window->Cards().NewOrderDialog();
        auto* ctl = card ? card->findChild<ondel::app::NewOrderCard*>() : nullptr;
        return ctl ? ctl->Vm()->Ticket() : nullptr;
    }
    QStringList Journal() {
        QStringList out;
        for (const auto& line : Service().Journal().Lines())
            out.append(line.Message);
        return out;
    }
};

TEST_F(WindowWiringTest, MoneyStopLossBecomesTheLevelWhereTheAmountIsLost) {
    Open();
    ASSERT_TRUE(Live());
    Quote(QStringLiteral("EURUSD"), 1.08500, 1.08510, 5);
    const TradeOutcome placed = Order(QStringLiteral("EURUSD"), QStringLiteral("BUY"), 0.10, 5, QStringLiteral("20.00"));
    // With a price sent of 1.08510, the stop belongs at 1.08310. The test starts from the recorded
    // price rather than from the quote, so the distance is checked against what really went out.
    ASSERT_TRUE(placed.second) << placed.first.toStdString();
    // 20 USD on 0.10 lot of 100,000 EUR in a USD account: 0.00200 below the price sent.
    const double sent = Service().State().LastSend->SentPrice;
    // The stop is read back from the server by a second client, so a wrong level cannot hide
    // behind the window's own figures. The coroutine takes its inputs as parameters, and the
    // temporary client stays alive until waitFor has returned.
    auto serverSide = QCoro::waitFor([](ondel::api::ApiClient* c, QString host, QString pw) -> QCoro::Task<std::optional<double>> {
        c->SetHost(host);
        co_await c->LoginAsync(QStringLiteral("100200"), pw, false);
        const auto list = co_await c->FetchPositionsAsync();
        // A failed fetch, an empty list and a position without a stop all end as nullopt and fail
        // the same assertion below.
        if (!list.Ok() || list.Value().isEmpty())
            co_return std::nullopt;
        co_return list.Value().first().SlPrice;
    }(Client().get(), Host(), Password));
    ASSERT_TRUE(serverSide.has_value());
    EXPECT_NEAR(*serverSide, sent - 0.00200, 1e-9);
}

TEST_F(WindowWiringTest, TicketAndOneClickOrdersGoOutTaggedAsTheTicketsAtMarket) {
    Open();
    ASSERT_TRUE(Live());
    Quote(QStringLiteral("EURUSD"), 1.08500, 1.08510, 5);
    Service().State().Settings.ConfirmTicketOrders = false;
    window->Actions().SetOneClick(true);
    Service().Charts().SelectSymbol(QStringLiteral("EURUSD"));
    // The ticket takes over the selected symbol with a delay; submitting earlier could send an
    // order for the previous one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Service().Vm().Ticket()->Symbol() == u"EURUSD"; }, 5000));
    // Emptied here so that the entries read below begin after sign-in.
    ASSERT_EQ(Control(QStringLiteral("/dev/requests/clear"), QStringLiteral("{}")), 200);

    auto& rows = Service().Vm().Dock()->Positions();
    // Each submit waits for its position row before the next one goes out, which fixes the order
    // of the sides compared at the end. The opposite sell has to make a second row, not net off
    // the first.
    ASSERT_TRUE(window->Actions().SubmitTicket(QStringLiteral("BUY")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.Count() == 1; }, 10000));
    ASSERT_TRUE(window->Actions().SubmitOneClick(QStringLiteral("SELL")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.Count() == 2; }, 10000));

    const auto log = QCoro::waitFor(Client()->GetJsonAsync(QStringLiteral("/dev/requests")));
    QStringList sides;
    for (const auto& e : log.Value().Get(u"entries").Items()) {
        // The log holds every request, so only posts to exactly this target count.
        if (e.Get(u"method").String() != u"POST" || e.Get(u"target").String() != u"/api/trade/orders")
            continue;
        // The entry carries the request body as text, so it needs a parse of its own.
        const auto body = ondel::io::ParseJson(e.Get(u"body").String().toUtf8());
        EXPECT_EQ(body.Get(u"type").String(), "MARKET");
        EXPECT_EQ(body.Get(u"source").String(), "ticket") << e.Get(u"body").String().toStdString();
        sides.append(body.Get(u"side").String());
    }
    // Comparing the whole list also catches an order sent twice.
    EXPECT_EQ(sides, QStringList({QStringLiteral("BUY"), QStringLiteral("SELL")}));
}

TEST_F(WindowWiringTest, CloseOnlyAccountRefusesLocallyAndSendsNothing) {
    Open();
    ASSERT_TRUE(Live());
    Quote(QStringLiteral("EURUSD"), 1.08500, 1.08510, 5);
    // The new-order card's ticket, bound before the broker's change, follows it too.
    QCoro::connect(window->Cards().OpenNewOrderAsync(QStringLiteral("EURUSD"), {}, {}, std::nullopt), window.get(), [] {});
    // The card's task is not waited for above; polling for the ticket tells when the card is
    // ready.
    ASSERT_TRUE(QTest::qWaitFor([&] { return NewOrderTicket() != nullptr; }, 5000));
    // A QPointer turns null when its object is destroyed. If the broker's change closed or rebuilt
    // the card, the assertion below fails cleanly instead of reading a dead ticket.
    QPointer<ondel::app::OrderTicketViewModel> dialog(NewOrderTicket());
    EXPECT_EQ(dialog->Currency(), QStringLiteral("USD"));
    EXPECT_EQ(dialog->Balance(), 10000);

    ASSERT_EQ(Control(QStringLiteral("/dev/trading-state"), QStringLiteral(R"({"account":"100200","tradingState":"close_only"})")), 200);
    const auto closeOnly = ondel::api::TradingState::CloseOnly;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Service().Vm().Ticket()->TradingState() == closeOnly; }, 10000));
    ASSERT_TRUE(dialog);
    // Checked without a wait of its own: once the main ticket shows the new state, the card's
    // ticket has to show it too.
    EXPECT_EQ(dialog->TradingState(), closeOnly);
    EXPECT_TRUE(Journal().contains("Close-only set by the broker: you can close positions but not open new ones"));

    ASSERT_EQ(Control(QStringLiteral("/dev/requests/clear"), QStringLiteral("{}")), 200);
    const TradeOutcome refused = Order(QStringLiteral("EURUSD"), QStringLiteral("BUY"), 0.10, 5);
    // The answer must be the local notice for this state, marked as not accepted; the request log
    // then shows that no order reached the server.
    EXPECT_EQ(refused, TradeOutcome(ondel::trading::TradingStates::Notice(closeOnly), false));
    for (const QString& line : Requests())
        EXPECT_FALSE(line.startsWith(QStringLiteral("POST /api/trade/orders"))) << line.toStdString();

    // A card opened now starts close-only.
    window->Cards().NewOrderDialog()->Close();
    // The old card has to be gone before the next one opens, or the poll below would find the old
    // ticket and pass at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Cards().NewOrderDialog(); }, 3000));
    QCoro::connect(window->Cards().OpenNewOrderAsync(QStringLiteral("EURUSD"), {}, {}, std::nullopt), window.get(), [] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return NewOrderTicket() != nullptr; }, 5000));
    EXPECT_EQ(NewOrderTicket()->TradingState(), closeOnly);
}

TEST_F(WindowWiringTest, AUsdJpyPositionIsValuedAtTheLiveUsdJpyRate) {
    Open();
    ASSERT_TRUE(Live());
    Quote(QStringLiteral("USDJPY"), 151.200, 151.210, 3);
    ASSERT_TRUE(Order(QStringLiteral("USDJPY"), QStringLiteral("BUY"), 0.10, 3).second);
    auto& rows = Service().Vm().Dock()->Positions();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.Count() == 1; }, 10000));
    // Read before the price moves; the profit expected later is measured from it.
    const double open = rows.Raw(0)->Info().OpenPrice;

    // The snapshot's rate is up to 30 s old; a live USDJPY tick moves the JPY rate at once (the expectation is
    // read from the quote the window holds).
    Quote(QStringLiteral("USDJPY"), 160.000, 160.010, 3);
    // Worked through: opened at 151.210 and closing at 160.000, 0.10 lot gains 8.79 × 10,000 =
    // 87,900 JPY, or 549.38 USD at 1/160. The rate from 151.200 would give about 581.35 instead.
    const auto valued = [&] {
        const auto rate = Service().Ticks().RateFor(QStringLiteral("USDJPY"));
        const double bid = Service().State().Quotes.value(QStringLiteral("USDJPY")).Bid;
        // No rate or no usable quote yet just means polling on.
        if (!rate || !(bid > 150))
            return false;
        const double sell = Service().Ticks().LatestCloseTick(QStringLiteral("USDJPY")).Sell;
        const double expected = (sell - open) * 100000 * 0.10 * *rate;
        // The rate must be the inverse of the live bid within 0.1%. A rate left from 151.200 gives
        // 160 / 151.2 = 1.058 and fails. The profit must then match to the cent.
        return std::abs(*rate * bid - 1.0) < 1e-3 && std::abs(rows.Raw(0)->Pnl() - expected) < 0.01;
    };
    EXPECT_TRUE(QTest::qWaitFor(valued, 5000)) << rows.Raw(0)->Pnl();
}

TEST_F(WindowWiringTest, SoundsOffPlaysNothing) {
    Open();
    ASSERT_TRUE(Live());
    Quote(QStringLiteral("EURUSD"), 1.08500, 1.08510, 5);
    auto visual = Service().Charts().Visual();
    visual.SoundsEnabled = false;
    Service().Charts().ApplyVisual(visual);
    auto& sounds = ondel::audio::SoundService::Instance();
    // The sound service is one instance for the whole process, so its counters carry over from
    // earlier tests and only the difference counts.
    const int played = sounds.Played.load(), gated = sounds.Gated.load();
    ASSERT_TRUE(Order(QStringLiteral("EURUSD"), QStringLiteral("BUY"), 0.10, 5).second);
    // A suppressed sound has to be counted first. Without this wait, an unchanged Played could
    // simply mean that no sound had been asked for yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sounds.Gated.load() > gated; }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(sounds.Played.load(), played);
}

TEST_F(WindowWiringTest, SmartRuleMarkersSurviveARestartAndThePartialFiresOnce) {
    Open();
    ASSERT_TRUE(Live());
    Quote(QStringLiteral("EURUSD"), 1.08500, 1.08510, 5);
    ASSERT_TRUE(Order(QStringLiteral("EURUSD"), QStringLiteral("BUY"), 0.20, 5).second);
    auto& book = Service().Book();
    ASSERT_TRUE(QTest::qWaitFor([&] { return book.Positions().size() == 1; }, 10000));
    // A copy, since its id and open price are still needed after the second Open(), when the first
    // window's book is no longer the one to ask.
    const auto p = book.Positions().first();

    // Half of the 0.20 lot is to close once the price is 0.0010 above the open. The quote below
    // goes to 0.0020, clearly past the level.
    ondel::trading::SmartRules::Config c;
    c.PartialOn = true;
    c.PartialPct = 50;
    c.Tp1Price = p.OpenPrice + 0.0010;
    // Armed and switched on before the price moves, so the tick that crosses the level finds the
    // rule ready.
    Service().Rules().Arm(p, c);
    Service().Rules().SetStmEnabled(true);
    Quote(QStringLiteral("EURUSD"), p.OpenPrice + 0.0020, p.OpenPrice + 0.0021, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Fired alone could be seen while the close is still under way; Busy has to clear as well
        // before the file is read.
        const auto e = Service().Rules().Get(p.Id);
        return e && e->Fired == 1 && !e->Busy;
    }, 10000));
    const QString path = Service().Rules().Path();
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    const auto saved = ondel::trading::SmartRulesFiles::Load(path);
    ASSERT_TRUE(saved.Value && saved.Value->contains(p.Id));
    EXPECT_TRUE(saved.Value->value(p.Id).PartialDone);

    // The terminal starts again: a new window of the same account reads the markers.
    Open();
    ASSERT_TRUE(Live());
    auto& again = Service().Book();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.Positions().size() == 1; }, 10000));
    const auto rest = again.Positions().first();
    // The server still holds the position and its volume is halved, so the partial was really
    // executed and not merely marked.
    EXPECT_NEAR(rest.Volume, 0.10, 1e-9);
    // The same config again, with its target already below the next price. Only the saved marker
    // keeps the rule from closing another half.
    Service().Rules().Arm(rest, c);
    Service().Rules().SetStmEnabled(true);
    Quote(QStringLiteral("EURUSD"), p.OpenPrice + 0.0030, p.OpenPrice + 0.0031, 5);
    // Nothing signals that a rule did not fire, so the test gives it a fixed time to do so.
    QTest::qWait(500);
    EXPECT_EQ(Service().Rules().Get(rest.Id)->Fired, 0);
    // Fetched anew from the server, so that a second partial, which would leave 0.05, could not go
    // unnoticed in an old list.
    QCoro::waitFor(again.RefreshPositionsAsync());
    ASSERT_EQ(again.Positions().size(), 1);
    EXPECT_NEAR(again.Positions().first().Volume, 0.10, 1e-9);
}

TEST_F(WindowWiringTest, ASessionLostWhileGoingLiveStartsNothingAndSaysSo) {
    // The branding is asked for before the session is live and answered 401: first while the symbol list (not
    // cached yet) holds going live back, so that the refusal lands before the session is live; then with the
    // list cached, so that it lands after.
    for (const int symbolsDelayMs : {800, 0}) {
        SCOPED_TRACE(symbolsDelayMs);
        Open();
        // The sign-in card may ask for the branding too, before or after the fault is set: two faults cover
        // going live's own request either way.
        ASSERT_EQ(Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"/api/trade/broker-branding","status":401,"count":2})")), 200);
        if (symbolsDelayMs > 0) {
            ASSERT_EQ(Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"/api/trade/symbols","delayMs":%1})").arg(symbolsDelayMs)), 200);
        }
        // The baseline is taken in each round, as the sound counter runs on through both.
        const int played = ondel::audio::SoundService::Instance().Played.load();
        // Called directly instead of through Live(), because the outcome and its message are what
        // is tested.
        const auto r = QCoro::waitFor(Service().Session().SignInAsync(Host(), Number, Password, {}, std::nullopt));
        EXPECT_NE(r.Kind, ondel::app::SignInKind::Success);
        EXPECT_FALSE(r.Message.startsWith(QStringLiteral("signed in as"))) << r.Message.toStdString();
        // Time for anything wrongly started to show up before the checks that nothing runs.
        QTest::qWait(300);
        EXPECT_FALSE(Service().State().Stream->IsRunning());
        EXPECT_FALSE(Service().State().Events->IsRunning());
        EXPECT_FALSE(Service().OwnsSoundSession());
        EXPECT_FALSE(Service().Config().HeartbeatRunning());
        EXPECT_EQ(ondel::audio::SoundService::Instance().Played.load(), played);
    }
}

TEST_F(WindowWiringTest, TheStreamLogTellsWhenTheStreamStartedAndStopped) {
    Open();
    ASSERT_TRUE(Live());
    // Matches part of a line, so whatever else the log puts around the text does not matter.
    const auto has = [&](const QString& text) {
        for (const QString& line : Service().Feed().RecentStreamLog())
            if (line.contains(text))
                return true;
        return false;
    };
    EXPECT_TRUE(has(QStringLiteral("stream started (sign-in, start #1)")));
    // The end of the session is waited for, so the stop line must be there when the log is read.
    // The log has to outlast the session it describes.
    QCoro::waitFor(Service().Session().EndSessionAsync(false, false));
    EXPECT_TRUE(has(QStringLiteral("stream stopped (sign-out)")));
}

}  // namespace
