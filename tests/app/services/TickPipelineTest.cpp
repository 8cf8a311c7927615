#include "SessionSupport.h"

#include "app/services/Books.h"
#include "app/services/ChartFeed.h"
#include "app/services/SessionFlow.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/PositionGroupViewModel.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/account/AccountMath.h"
#include "shared/trading/quotes/ClientQuote.h"
#include "shared/trading/quotes/FxRates.h"

#include <QPointer>
#include <QTest>
#include <QUuid>

#include <cmath>
#include "support/RawWrites.h"

using ondel::app::TickPipeline;
using ondel::api::PriceTickEvent;

TEST(TickFmt, GivesExactlyTheDigitsAsked) {
    const struct {
        double price;
        int digits;
        const char* text;
    } cases[] = {{1.2345, 0, "1"}, {1.2, 3, "1.200"}, {1.234567, 5, "1.23457"}, {1.5, -1, "2"}};
    for (const auto& c : cases)
        EXPECT_EQ(TickPipeline::Fmt(c.price, c.digits), QString::fromLatin1(c.text)) << c.price;
}

// Signed in with the market held still: the ticks are the test's own, through the service's intake.
class TickPipelineTest : public ondel::test::ServiceFixture {
protected:
    QStringList ServerArgs() const override { return {QStringLiteral("--tick-ms"), QStringLiteral("0"), QStringLiteral("--always-open")}; }
    void SetUp() override {
        ServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The stream's first quotes land while the sign-in runs: the conversion quote the tests expect is the
        // server's own, whichever comes first.
        ondel::api::ApiClient control;
        control.SetHost(Host());
        const auto held = QCoro::waitFor(ondel::api::Raw(control).PostJsonAsync(
            QStringLiteral("/dev/market"), ondel::io::ParseJson(R"({"symbol":"USDJPY","bid":150.0,"ask":150.02})")));
        ASSERT_EQ(held.Status(), 200);
        GoLive();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(service->Charts().SelectSymbol(QStringLiteral("EURUSD")));
        // The account's markups, as the prices snapshot would carry them.
        ondel::trading::SpreadRule rule;
        rule.BidMarkup = 0.0002;
        rule.AskMarkup = 0.0001;
        rule.Digits = 5;
        State().SpreadRules.insert(QStringLiteral("EURUSD"), rule);
    }
};

TEST_F(TickPipelineTest, TheTicketShowsTheMarkedSellAndTheBuyPriceOfTheActiveSymbol) {
    service->Ticks().OnTick({.Symbol = QStringLiteral("eurusd"), .Bid = 1.10000, .Ask = 1.10010});
    EXPECT_EQ(vm->TicketSellPrice(), "1.09980");
    EXPECT_EQ(vm->TicketBuyPrice(), "1.10020");
    EXPECT_EQ(State().Quotes.value(QStringLiteral("EURUSD")).Bid, 1.10000);

    // Another symbol leaves the ticket alone.
    service->Ticks().OnTick({.Symbol = QStringLiteral("GBPUSD"), .Bid = 1.3, .Ask = 1.3001});
    EXPECT_EQ(vm->TicketSellPrice(), "1.09980");
}

TEST_F(TickPipelineTest, ATickWithoutABidValuesNothing) {
    service->Ticks().OnTick({.Symbol = QStringLiteral("EURUSD"), .Bid = 1.10000, .Ask = 1.10010});
    for (double bid : {0.0, -1.0, std::nan("")}) {
        service->Ticks().OnTick({.Symbol = QStringLiteral("EURUSD"), .Bid = bid, .Ask = 1.2});
        EXPECT_EQ(vm->TicketSellPrice(), "1.09980") << bid;
        EXPECT_EQ(State().Quotes.value(QStringLiteral("EURUSD")).Bid, 1.10000) << bid;
    }
}

TEST_F(TickPipelineTest, NothingIsTakenOrAppliedWhileSignedOut) {
    SignOut();
    const auto in = State().TicksIn.load();
    const auto before = State().Quotes.value(QStringLiteral("EURUSD"));
    service->Ticks().EnqueueTick({.Symbol = QStringLiteral("EURUSD"), .Bid = 1.1, .Ask = 1.1001});
    service->Ticks().OnTick({.Symbol = QStringLiteral("EURUSD"), .Bid = 1.1, .Ask = 1.1001});
    EXPECT_EQ(State().TicksIn.load(), in);
    EXPECT_EQ(State().Quotes.value(QStringLiteral("EURUSD")).Bid, before.Bid);
}

TEST_F(TickPipelineTest, ABurstOfOneSymbolCostsOneApplyPerFlush) {
    service->Ticks().FlushTicks();
    const auto in = State().TicksIn.load(), applied = State().TicksApplied.load();
    for (int i = 1; i <= 300; ++i)
        service->Ticks().EnqueueTick({.Symbol = QStringLiteral("EURUSD"), .Bid = 1.1 + i * 1e-5, .Ask = 1.1002});
    service->Ticks().FlushTicks();
    EXPECT_EQ(State().TicksIn.load(), in + 300);
    EXPECT_EQ(State().TicksApplied.load(), applied + 1);
    EXPECT_DOUBLE_EQ(State().Quotes.value(QStringLiteral("EURUSD")).Bid, 1.1 + 300 * 1e-5);
}

using TickStreamTest = ondel::test::SessionFixture;

TEST_F(TickStreamTest, LiveTicksFromTheServerReachTheQuotesAndTheTicket) {
    ASSERT_EQ(SignIn(account.Number, account.Password).Kind, ondel::app::SignInKind::Success);
    ASSERT_FALSE(State().SymbolOrder.isEmpty());
    vm->SetChartSymbol(State().SymbolOrder.first());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            ui.RunPosted();
            ui.Advance(16);
            return State().TicksApplied.load() > 0 && !vm->TicketBuyPrice().isEmpty();
        },
        10000))
        << "stream state " << int(State().Stream->State()) << " (" << State().Stream->LastError().value_or("").toStdString() << "), ticks in " << State().TicksIn.load() << ", applied "
        << State().TicksApplied.load();
    EXPECT_FALSE(State().Quotes.isEmpty());
}

// The schedule is judged once a minute per symbol: a window's end still closes the market in its minute, and
// symbols read again are judged again at once.
TEST_F(TickPipelineTest, TheMarketClosesAtItsWindowsEndAndFollowsSymbolsReadAgain) {
    auto& ticks = service->Ticks();
    const QDateTime now = ui.UtcNow();
    const int minute = now.time().hour() * 60 + now.time().minute();
    if (minute + 5 >= 24 * 60)
        ui.Advance(qint64(24 * 60 - minute + 1) * 60000);  // past midnight: a window never runs past it
    const QDateTime at = ui.UtcNow();
    const int day = at.date().dayOfWeek() % 7;
    const int m = at.time().hour() * 60 + at.time().minute();
    const auto hhmm = [](int v) { return QStringLiteral("%1:%2").arg(v / 60, 2, 10, QLatin1Char('0')).arg(v % 60, 2, 10, QLatin1Char('0')); };
    const auto readWith = [&](int closeMinute) {
        ondel::api::SymbolInfo info = State().Symbols.value(QStringLiteral("EURUSD"));
        info.Sessions = QList<ondel::api::TradingWindow>{{day, QStringLiteral("00:00"), hhmm(closeMinute)}};
        service->Session().RebuildSymbols({info});
    };
    readWith(m + 2);
    EXPECT_FALSE(ticks.IsMarketClosed(QStringLiteral("EURUSD")));
    ui.Advance(60000);
    EXPECT_FALSE(ticks.IsMarketClosed(QStringLiteral("eurusd")));
    ui.Advance(60000);
    EXPECT_TRUE(ticks.IsMarketClosed(QStringLiteral("EURUSD"))) << "the window ends at its minute";
    readWith(m + 5);
    EXPECT_FALSE(ticks.IsMarketClosed(QStringLiteral("EURUSD"))) << "a longer window read again opens it at once";
}

TEST_F(TickPipelineTest, ASnapshotSetsRulesAndClosedFlagsButNeverOverwritesALiveQuote) {
    using ondel::client::FeedStaleness;
    auto& ticks = service->Ticks();
    ticks.OnTick({.Symbol = QStringLiteral("EURUSD"), .Bid = 1.10000, .Ask = 1.10010});
    State().Quotes.insert(QStringLiteral("EURGBP"), {1.25, 1.2502});
    State().Seeded.insert(QStringLiteral("EURGBP"));
    vm->Ticket()->SetSymbol(QStringLiteral("EURUSD"));
    vm->Ticket()->SetDigits(5);

    const qint64 now = ui.UtcNow().toMSecsSinceEpoch();
    ticks.ApplyPricesSnapshot(ondel::io::ParseJson(QStringLiteral(R"({"prices":[
        {"symbol":"EURUSD","bid":1.2,"ask":1.2001,"askMarkup":0.0001,"bidMarkup":0,"digits":5},
        {"symbol":"EURGBP","bid":"1.30000","ask":"1.30020","marketClosed":true},
        {"symbol":"NZDUSD","bid":150.0,"ask":150.02,"marketClosed":"yes"},
        {"bid":1,"ask":2}, {"symbol":"","bid":1,"ask":2}],
        "fx":{"accountCurrency":"USD","quotes":[{"symbol":"USDJPY","bid":150.0,"ask":150.02,"tickAt":%1}]}})")
                                                         .arg(now)
                                                         .toUtf8()));

    // The live quote stays; the new rule applies to it.
    EXPECT_EQ(ticks.TickFor(QStringLiteral("EURUSD")).Bid, 1.1);
    EXPECT_NEAR(ticks.BuyPriceFor(QStringLiteral("EURUSD")), 1.1002, 1e-9);
    EXPECT_NEAR(ticks.SellPriceFor(QStringLiteral("EURUSD")), 1.1, 1e-9);
    EXPECT_EQ(vm->TicketBuyPrice(), "1.10020");
    // A seeded quote gives way to the snapshot, a text number reads as a number.
    EXPECT_EQ(ticks.TickFor(QStringLiteral("eurgbp")).Bid, 1.3);
    EXPECT_FALSE(State().Seeded.contains(QStringLiteral("EURGBP")));
    // Symbols the stream has not priced (the server lists none of EURGBP, NZDUSD, XAGUSD): the snapshot's quote, or none.
    EXPECT_EQ(ticks.TickFor(QStringLiteral("NZDUSD")).Ask, 150.02);
    EXPECT_EQ(ticks.TickFor(QStringLiteral("XAGUSD")).Bid, 0);

    // Only JSON true closes a market; the reason for a missing price follows feed, market, then quotes.
    EXPECT_TRUE(ticks.IsMarketClosed(QStringLiteral("EURGBP")));
    EXPECT_FALSE(ticks.IsMarketClosed(QStringLiteral("NZDUSD")));
    EXPECT_EQ(ticks.PriceProblem(QStringLiteral("EURGBP")), "Market closed");
    EXPECT_EQ(ticks.PriceProblem(QStringLiteral("EURUSD")), "Off quotes - try again");
    const QDateTime since = ui.UtcNow().addSecs(-90);
    State().Staleness.Stale = true;
    State().Staleness.Since = since;
    EXPECT_EQ(ticks.PriceProblem(QStringLiteral("EURGBP")), FeedStaleness::TradingPausedText(since));
    EXPECT_EQ(ticks.FriendlyFor(QStringLiteral("OFF_QUOTES")), FeedStaleness::TradingPausedText(since));

    // Rates into the account currency: none needed, from the FX book, or unknown.
    EXPECT_EQ(ticks.RateFor(QStringLiteral("EURUSD")), 1.0);
    const auto jpy = ticks.RateFor(QStringLiteral("EURJPY"));
    ASSERT_TRUE(jpy.has_value());
    EXPECT_NEAR(*jpy, 1 / 150.0, 1e-4);
    EXPECT_FALSE(ticks.RateFor(QStringLiteral("XAUCHF")).has_value());
    EXPECT_EQ(ticks.AccountCurrency(), "USD");
}

// The account panel re-values only what moved since it last looked; after every kind of change its figures are
// those of a full pass over the same quotes, spread rules, symbol terms and FX book. The positions are opened
// before signing in, so the window loads them once and no trading event moves them during the test.
class TickPanelTest : public ondel::test::ServiceFixture {
protected:
    QStringList ServerArgs() const override { return {QStringLiteral("--tick-ms"), QStringLiteral("0"), QStringLiteral("--always-open")}; }
    void SetUp() override {
        ServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        ondel::api::ApiClient client;
        client.SetHost(Host());
        const auto login = Drive(client.LoginAsync(account.Number, account.Password, false));
        ASSERT_TRUE(login.Ok()) << login.Error().toStdString();
        for (const auto& [symbol, side] : {std::pair{"USDJPY", "BUY"}, {"USDJPY", "SELL"}, {"US500", "BUY"}, {"EURUSD", "SELL"}}) {
            const auto r = Drive(client.PlaceMarketOrderAsync(QString::fromLatin1(symbol), QString::fromLatin1(side), QStringLiteral("0.10"),
                                                              QStringLiteral("0"), QString(), QString(), QUuid::createUuid().toString()));
            ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
        }
        GoLive();
    }
};

TEST_F(TickPanelTest, TheAccountPanelAgreesWithAFullPassAfterTicksFxAndSymbolChanges) {
    using namespace ondel::trading;
    ASSERT_EQ(service->Book().Positions().size(), 4);
    const auto settle = [&] {
        ui.Advance(TickPipeline::PanelMinGapMs);
        service->Ticks().FlushTicks();
    };
    const auto tick = [&](const char* symbol, double bid, double ask, qint64 tickMs = 0) {
        const qint64 now = ui.UtcNow().toMSecsSinceEpoch();
        service->Ticks().EnqueueTick({.Symbol = QString::fromLatin1(symbol), .Bid = bid, .Ask = ask, .ReceivedAtMs = now,
                                      .TickMs = tickMs > 0 ? tickMs : now});
    };
    const auto fullPass = [&] {
        QList<OpenPosition> open;
        AccountMath::Quotes ticks;
        for (const ondel::api::PositionInfo& p : std::as_const(service->Book().Positions())) {
            open.append({p.Symbol, p.IsBuy, p.Volume, p.OpenPrice, p.ContractSize});
            const QString key = p.Symbol.toUpper();
            const auto q = State().Quotes.value(key);
            if (q.Bid > 0)
                ticks.insert(p.Symbol, ClientQuote::TickFor(q.Bid, q.Ask, State().SpreadRules.value(key), false, 0));
        }
        const qint64 now = ui.UtcNow().toMSecsSinceEpoch();
        const auto& account = *State().Account;
        return AccountMath::ComputeAccountSummary(
            account.Balance, account.Leverage, open, ticks, account.Credit(),
            [&](const QString& s) { return State().Symbols.value(s.toUpper()).HedgedMarginPct; },
            [&](const QString& s) { return State().Fx.Rate(service->Ticks().QuoteCurrencyOf(s), QStringLiteral("USD"), now); });
    };
    const auto expectFullPass = [&](const char* step) {
        ASSERT_TRUE(State().LastSummary.has_value()) << step;
        const AccountSummary want = fullPass();
        const AccountSummary& got = *State().LastSummary;
        EXPECT_NEAR(got.Equity, want.Equity, 0.005) << step;
        EXPECT_NEAR(got.FloatingPnl, want.FloatingPnl, 0.005) << step;
        EXPECT_NEAR(got.UsedMargin, want.UsedMargin, 0.005) << step;
        EXPECT_EQ(got.UnpricedPositions, want.UnpricedPositions) << step;
    };

    // The yen's rate comes from quotes that age out in one second.
    const qint64 agesSoon = ui.UtcNow().toMSecsSinceEpoch() - FxRates::MaxAgeMs + 1000;
    service->Ticks().ApplyPricesSnapshot(ondel::io::ParseJson(
        QStringLiteral(R"({"prices":[],"fx":{"accountCurrency":"USD","quotes":[{"symbol":"USDJPY","bid":151.1,"ask":151.12,"tickAt":%1}]}})")
            .arg(agesSoon)
            .toUtf8()));
    tick("USDJPY", 151.2, 151.22, agesSoon);
    tick("EURUSD", 1.085, 1.0851);
    tick("US500", 5200, 5200.5);
    settle();
    expectFullPass("every symbol ticked");
    EXPECT_EQ(State().LastSummary->UnpricedPositions, 0);

    // US500 is no currency pair: its ticks leave the FX book as it is.
    tick("US500", 5201, 5201.5);
    settle();
    expectFullPass("one symbol ticked");

    // Other hedged terms for the yen, read with the symbol list: its positions net differently at once.
    QList<ondel::api::SymbolInfo> symbols = State().Symbols.values();
    for (ondel::api::SymbolInfo& s : symbols)
        if (s.Name == u"USDJPY")
            s.HedgedMarginPct = s.HedgedMarginPct == 40 ? 60 : 40;
    const double usedBefore = State().LastSummary->UsedMargin;
    service->Session().RebuildSymbols(symbols);
    tick("US500", 5202, 5202.5);
    settle();
    expectFullPass("the symbol list changed");
    EXPECT_GT(std::abs(State().LastSummary->UsedMargin - usedBefore), 1) << "the yen's hedged margin did not move";

    ui.Advance(1000);
    tick("US500", 5203, 5203.5);
    settle();
    expectFullPass("the yen's rate aged out");
    EXPECT_EQ(State().LastSummary->UnpricedPositions, 2);

    // The server's FX quotes and spread rules: a newer yen quote prices the yen's positions again at its rate, and
    // the euro's position closes at its new markup.
    const qint64 now = ui.UtcNow().toMSecsSinceEpoch();
    service->Ticks().ApplyPricesSnapshot(ondel::io::ParseJson(
        QStringLiteral(R"({"prices":[{"symbol":"EURUSD","bid":1.085,"ask":1.0851,"askMarkup":0.0007,"bidMarkup":0.0001}],
        "fx":{"accountCurrency":"USD","quotes":[{"symbol":"USDJPY","bid":140.0,"ask":140.02,"tickAt":%1}]}})")
            .arg(now)
            .toUtf8()));
    expectFullPass("the FX book and the spread rules changed");
    EXPECT_EQ(State().LastSummary->UnpricedPositions, 0);

    // The euro's next ticks close at the markup the snapshot set, not at the one before it.
    tick("EURUSD", 1.0862, 1.0863);
    settle();
    expectFullPass("the euro ticked after its spread rule changed");
}

// A tick reaches the dock rows of its symbol, named in any case, and their group once; the other symbols' rows stay
// as they were, and a row the dock let go is never ticked again while the others of its symbol still are.
TEST_F(TickPanelTest, ATickReachesItsSymbolsDockRowsAndGroupAndFollowsTheDocksChanges) {
    using ondel::app::PositionRowViewModel;
    auto& rows = vm->Dock()->Positions();
    ASSERT_EQ(rows.Count(), 4);
    const auto rowsOf = [&](const char* symbol) {
        QList<PositionRowViewModel*> out;
        for (int i = 0; i < rows.Count(); ++i)
            if (rows.Raw(i)->Symbol() == QLatin1String(symbol))
                out.append(rows.Raw(i));
        return out;
    };
    const auto groupOf = [&](const char* symbol) -> ondel::app::PositionGroupViewModel* {
        auto& groups = vm->Dock()->Groups();
        for (int i = 0; i < groups.Count(); ++i)
            if (groups.Raw(i)->Symbol() == QLatin1String(symbol))
                return groups.Raw(i);
        return nullptr;
    };
    ASSERT_EQ(rowsOf("USDJPY").size(), 2);
    ASSERT_NE(groupOf("USDJPY"), nullptr);
    const QString us500 = rowsOf("US500").first()->Current();
    const auto tick = [&](double bid) {
        service->Ticks().EnqueueTick({.Symbol = QStringLiteral("usdjpy"), .Bid = bid, .Ask = bid + 0.02});
        service->Ticks().FlushTicks();
    };

    // The footer's P/L after the ticks' panel step is that of every priced row, whichever path summed it.
    const auto expectFooterOfRows = [&](const char* step) {
        ui.Advance(TickPipeline::PanelMinGapMs);
        service->Ticks().FlushTicks();
        double pnl = 0;
        for (int i = 0; i < rows.Count(); ++i)
            if (rows.Raw(i)->Priced())
                pnl += rows.Raw(i)->Pnl();
        EXPECT_EQ(vm->Dock()->FooterPnl(), ondel::core::NumberFormat::Unsigned(pnl, 2, true)) << step;
    };

    tick(161.234);
    expectFooterOfRows("a tick after the dock was bound");
    const auto shown = [&](PositionRowViewModel* row) {
        const auto sides = service->Ticks().LatestCloseTick(QStringLiteral("USDJPY"));
        return ondel::core::PriceRounding::Format(row->IsBuy() ? sides.Sell : sides.Buy, row->Info().Digits);
    };
    for (PositionRowViewModel* row : rowsOf("USDJPY"))
        EXPECT_EQ(row->Current(), shown(row)) << row->IsBuy();
    EXPECT_FALSE(groupOf("USDJPY")->Current().isEmpty());
    const QString groupPl = groupOf("USDJPY")->PlUsd();
    EXPECT_EQ(rowsOf("US500").first()->Current(), us500);
    service->Ticks().EnqueueTick({.Symbol = QStringLiteral("US500"), .Bid = 5300, .Ask = 5300.5});
    service->Ticks().FlushTicks();
    expectFooterOfRows("ticks of two symbols");

    // One of the two closes here: the dock lets its row go, and the next tick moves the one left.
    const QPointer<PositionRowViewModel> kept = rowsOf("USDJPY").last();
    service->Book().DropClosedLocally(rowsOf("USDJPY").first()->Id());
    ASSERT_EQ(rowsOf("USDJPY").size(), 1);
    tick(162.5);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Current(), shown(kept));
    EXPECT_NE(groupOf("USDJPY")->PlUsd(), groupPl);
    expectFooterOfRows("a row let go");
    tick(163.75);
    expectFooterOfRows("a tick after a row was let go");

    // A part close reads the row's record anew in place: the ticks after it still reach the row.
    const auto part = Drive(service->Closes().ClosePositionByIdAsync(kept->Id(), 0.05));
    ASSERT_TRUE(part.second) << part.first.toStdString();
    ASSERT_TRUE(UntilAdvancing([&] { return kept && kept->Lots() == u"0.05"; })) << (kept ? kept->Lots().toStdString() : "gone");
    for (const double bid : {164.5, 165.25}) {
        tick(bid);
        EXPECT_EQ(kept->Current(), shown(kept)) << bid;
        expectFooterOfRows("a tick after the row was read anew");
    }
}
