#include "LiveAccountFixture.h"

#include "app/services/SmartRulesEngine.h"
#include "app/services/TickPipeline.h"
#include "shared/trading/smartrules/SmartRulesFiles.h"

#include <QTemporaryDir>
#include <QUuid>

namespace {

using ondel::app::SmartRulesEngine;
using ondel::trading::SmartRules;

class SmartRulesEngineTest : public ondel::test::LiveAccountFixture {
protected:
    void SetUpLive() override {
        Rules().SetDataFolder(dir.path());
        Rules().UseAccount(Host(), account.Number);
    }
    SmartRulesEngine& Rules() { return service->Rules(); }

    ondel::api::PositionInfo Open(const QString& side) {
        const auto r = Drive(State().Api->PlaceMarketOrderAsync(QStringLiteral("EURUSD"), side, QStringLiteral("0.20"),
                                                                QStringLiteral("0"), QString(), QString(),
                                                                QUuid::createUuid().toString()));
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        Drive(service->Book().RefreshPositionsAsync());
        for (const auto& p : service->Book().Positions())
            if (p.Id == r.Value()["position"]["id"].String())
                return p;
        ADD_FAILURE() << "position not in the book";
        return {};
    }
    // One tick from the server's market, through the service's tick intake.
    void TickTo(double bid, double ask) {
        Control("/dev/market", QStringLiteral(R"({"symbol":"EURUSD","bid":%1,"ask":%2})").arg(bid, 0, 'f', 5).arg(ask, 0, 'f', 5));
        prices = {ask, bid};
        ondel::api::PriceTickEvent t;
        t.Symbol = QStringLiteral("EURUSD");
        t.Bid = bid;
        t.Ask = ask;
        service->Ticks().OnTick(t);
    }
    bool Settled() {
        return QTest::qWaitFor([&] {
            ui.RunPosted();
            for (const auto& e : Rules().Entries())
                if (e.Busy)
                    return false;
            return true;
        }, 5000);
    }

    QTemporaryDir dir;
};

TEST_F(SmartRulesEngineTest, DescribesEveryRuleInOneLine) {
    SmartRules::Config c;
    EXPECT_EQ(SmartRulesEngine::Describe(c, 5), "off");
    c.BreakEvenOn = true;
    c.BreakEvenTriggerPips = 15;
    c.BreakEvenOffsetPips = 2;
    c.TrailOn = true;
    c.TrailDistancePips = 20;
    c.TrailStepPips = 5;
    EXPECT_EQ(SmartRulesEngine::Describe(c, 5), "BE @ +15 pips (lock 2), trail 20/5 pips");
}

TEST_F(SmartRulesEngineTest, NothingFiresWhilePausedThenBreakEvenMovesTheStopOnce) {
    const auto p = Open(QStringLiteral("BUY"));
    SmartRules::Config c;
    c.BreakEvenOn = true;
    c.BreakEvenTriggerPips = 10;
    Rules().Arm(p, c);
    TickTo(p.OpenPrice + 0.0020, p.OpenPrice + 0.0021);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Rules().Get(p.Id)->Fired, 0);

    Rules().SetStmEnabled(true);
    TickTo(p.OpenPrice + 0.0020, p.OpenPrice + 0.0021);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Rules().Get(p.Id)->Fired, 1) << Rules().Get(p.Id)->LastAction.toStdString();
    EXPECT_TRUE(Rules().Get(p.Id)->State.BreakEvenDone) << Rules().Get(p.Id)->LastAction.toStdString();
    Drive(service->Book().RefreshPositionsAsync());
    ASSERT_TRUE(service->Book().Positions()[0].SlPrice.has_value());

    TickTo(p.OpenPrice + 0.0030, p.OpenPrice + 0.0031);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Rules().Get(p.Id)->Fired, 1);
}

TEST_F(SmartRulesEngineTest, APartialCloseMarkedBeforeItIsSentIsNeverRepeatedAfterARestart) {
    const auto p = Open(QStringLiteral("SELL"));
    SmartRules::Config c;
    c.PartialOn = true;
    c.Tp1Price = p.OpenPrice - 0.0010;
    c.PartialPct = 50;
    Rules().Arm(p, c);
    // The marker is on disk before the close goes out, as if the process died right after sending it.
    const auto before = ondel::trading::SmartRulesFiles::Load(Rules().Path());
    ASSERT_TRUE(before.Value.has_value());

    Rules().SetStmEnabled(true);
    TickTo(p.OpenPrice - 0.0020, p.OpenPrice - 0.0019);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(Rules().Get(p.Id)->State.PartialDone) << Rules().Get(p.Id)->LastAction.toStdString();

    // A new window of the same account: the marker says the partial already happened.
    Rebuild();
    State().Api->SetHost(Host());
    ASSERT_TRUE(Drive(State().Api->LoginAsync(account.Number, account.Password, false)).Ok());
    State().IsLive = true;
    State().LiveAccount = account.Number;
    Rules().SetDataFolder(dir.path());
    Rules().UseAccount(Host(), account.Number);
    Drive(service->Book().RefreshPositionsAsync());
    ASSERT_FALSE(service->Book().Positions().isEmpty());
    const auto rest = service->Book().Positions()[0];
    Rules().Arm(rest, c);
    Rules().SetStmEnabled(true);
    TickTo(p.OpenPrice - 0.0030, p.OpenPrice - 0.0029);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Rules().Get(rest.Id)->Fired, 0);
    Drive(service->Book().RefreshPositionsAsync());
    EXPECT_NEAR(service->Book().Positions()[0].Volume, 0.10, 1e-9);
}

TEST_F(SmartRulesEngineTest, RulesOfPositionsThatAreGoneAreDropped) {
    const auto p = Open(QStringLiteral("BUY"));
    SmartRules::Config c;
    c.TrailOn = true;
    Rules().Arm(p, c);
    EXPECT_EQ(Rules().ArmedRules(), 1);
    Rules().OnPositionsRefreshed({});
    EXPECT_FALSE(Rules().Get(p.Id).has_value());
}

}  // namespace
