#include "LiveAccountFixture.h"

#include "app/services/SmartRulesEngine.h"
#include "app/services/TickPipeline.h"
#include "shared/trading/smartrules/SmartRulesFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

namespace {

using ondel::app::SmartRulesEngine;
using ondel::trading::SmartRules;

class SmartRulesEngineTest : public ondel::test::LiveAccountFixture {
protected:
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
    // One tick from the server's market, through the stream (the same price again is a tick too).
    void TickTo(double bid, double ask) {
        const auto before = State().TicksApplied.load();
        SetMarket(bid, ask);
        ASSERT_TRUE(Until([&] { return State().TicksApplied.load() > before; })) << "no tick reached the service";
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
    GoLive();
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

// Trailing on live ticks: the stop follows the price at its distance, only in whole steps, for either side.
TEST_F(SmartRulesEngineTest, TrailingFollowsThePriceInStepsForABuyAndASell) {
    struct Case {
        const char* side;
        int sign;   // the direction of profit
    };
    for (const Case& k : {Case{"BUY", 1}, Case{"SELL", -1}}) {
        SCOPED_TRACE(k.side);
        const auto p = Open(QString::fromLatin1(k.side));
        SmartRules::Config c;
        c.TrailOn = true;
        c.TrailDistancePips = 20;
        c.TrailStepPips = 5;
        Rules().Arm(p, c);
        Rules().SetStmEnabled(true);
        const auto slAfter = [&](double price) {
            // A buy is judged on the bid, a sell on the ask; the spread is one pip.
            const double bid = k.sign > 0 ? price : price - 0.0001;
            TickTo(bid, bid + 0.0001);
            EXPECT_TRUE(Settled());
            Drive(service->Book().RefreshPositionsAsync());
            for (const auto& q : service->Book().Positions())
                if (q.Id == p.Id)
                    return q.SlPrice.value_or(0.0);
            return -1.0;
        };
        const double start = p.OpenPrice + k.sign * 0.0030;
        EXPECT_NEAR(slAfter(start), start - k.sign * 0.0020, 1e-9) << Rules().Get(p.Id)->LastAction.toStdString();
        const int fired = Rules().Get(p.Id)->Fired;
        EXPECT_NEAR(slAfter(start + k.sign * 0.0003), start - k.sign * 0.0020, 1e-9) << "less than one step moves nothing";
        EXPECT_EQ(Rules().Get(p.Id)->Fired, fired);
        EXPECT_NEAR(slAfter(start + k.sign * 0.0010), start - k.sign * 0.0010, 1e-9);
        EXPECT_EQ(Rules().Get(p.Id)->Fired, fired + 1);
        Rules().Disarm(p.Id);
    }
}

// A refused change waits 5 s, then 30 s, and the rule stops after the third refusal until it is armed again.
TEST_F(SmartRulesEngineTest, ARefusedRuleBacksOffThenStopsAfterThreeAttempts) {
    const auto p = Open(QStringLiteral("BUY"));
    Fault(QStringLiteral(R"({"path":"/api/trade/positions/","method":"PATCH","status":400,"error":"INVALID_STOPS","count":-1})"));
    SmartRules::Config c;
    c.BreakEvenOn = true;
    c.BreakEvenTriggerPips = 10;
    Rules().Arm(p, c);
    Rules().SetStmEnabled(true);
    const auto tick = [&] {
        TickTo(p.OpenPrice + 0.0020, p.OpenPrice + 0.0021);
        EXPECT_TRUE(Settled());
        return Rules().Get(p.Id)->Fired;
    };
    struct Step {
        qint64 waitMs;
        int fired;
    };
    QSignalSpy notices(service.get(), &ondel::app::MarketDataService::Notice);
    const Step steps[] = {{0, 1}, {0, 1}, {4000, 1}, {1000, 2}, {29000, 2}, {1000, 3}, {120000, 3}};
    for (const Step& step : steps) {
        ui.Advance(step.waitMs);
        EXPECT_EQ(tick(), step.fired) << "after " << step.waitMs << " ms: " << Rules().Get(p.Id)->LastAction.toStdString();
    }
    // The action line hears of the first failure and of the stop, as failures; the attempt between stays in the journal.
    ASSERT_EQ(notices.size(), 2);
    const QString head = QStringLiteral("Smart rule ") + SmartRules::BreakEvenRule + QStringLiteral(" on ");
    for (const auto& [i, tail] : {std::pair{0, QStringLiteral("(retrying in 5 s)")},
                                  std::pair{1, QStringLiteral("(stopped after 3 failed attempts: re-arm the rule to try again)")}}) {
        const QString text = notices[i][0].toString();
        EXPECT_TRUE(text.startsWith(head) && text.contains(QStringLiteral(" failed: ")) && text.endsWith(tail)) << text.toStdString();
        EXPECT_FALSE(notices[i][1].toBool());
    }
    EXPECT_TRUE(Rules().Get(p.Id)->LastAction.startsWith(SmartRules::BreakEvenRule + QStringLiteral(": STOPPED after 3 failures")))
        << Rules().Get(p.Id)->LastAction.toStdString();
    EXPECT_FALSE(Rules().Get(p.Id)->State.BreakEvenDone);
}

// The other side of the break-even and partial tests above: break-even on a sell, the partial at TP1 on a buy.
TEST_F(SmartRulesEngineTest, BreakEvenOnASellAndThePartialAtTp1OnABuy) {
    const auto sell = Open(QStringLiteral("SELL"));
    SmartRules::Config be;
    be.BreakEvenOn = true;
    be.BreakEvenTriggerPips = 10;
    Rules().Arm(sell, be);
    const auto buy = Open(QStringLiteral("BUY"));
    SmartRules::Config partial;
    partial.PartialOn = true;
    partial.Tp1Price = buy.OpenPrice + 0.0010;
    partial.PartialPct = 50;
    Rules().Arm(buy, partial);
    Rules().SetStmEnabled(true);

    // Up 20 pips: the buy passes its TP1, the sell is in loss.
    TickTo(buy.OpenPrice + 0.0020, buy.OpenPrice + 0.0021);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(Rules().Get(buy.Id)->State.PartialDone) << Rules().Get(buy.Id)->LastAction.toStdString();
    EXPECT_EQ(Rules().Get(sell.Id)->Fired, 0);
    // Down to 20 pips below the sell's entry: its stop goes to the entry.
    TickTo(sell.OpenPrice - 0.0021, sell.OpenPrice - 0.0020);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(Rules().Get(sell.Id)->State.BreakEvenDone) << Rules().Get(sell.Id)->LastAction.toStdString();

    Drive(service->Book().RefreshPositionsAsync());
    for (const auto& q : service->Book().Positions()) {
        if (q.Id == buy.Id) {
            EXPECT_NEAR(q.Volume, 0.10, 1e-9);
        }
        if (q.Id == sell.Id) {
            ASSERT_TRUE(q.SlPrice.has_value());
            EXPECT_NEAR(*q.SlPrice, sell.OpenPrice, 1e-9);
        }
    }
    EXPECT_EQ(Rules().Get(buy.Id)->Fired, 1);
}

}  // namespace

namespace {

// A marker file that cannot be written is told once on the action line, not at every later save of the same run.
TEST_F(SmartRulesEngineTest, AFailedMarkerSaveIsToldOnceUntilASaveSucceeds) {
    const auto p = Open(QStringLiteral("BUY"));
    const QString folder = QFileInfo(Rules().Path()).absolutePath();
    ASSERT_FALSE(folder.isEmpty());
    QDir(folder).removeRecursively();
    QDir().mkpath(QFileInfo(folder).absolutePath());
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QSignalSpy notices(service.get(), &ondel::app::MarketDataService::Notice);
    SmartRules::Config c;
    c.BreakEvenOn = true;
    c.BreakEvenTriggerPips = 10;
    Rules().Arm(p, c);
    Rules().Arm(p, c);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(),
              "Smart rules state not saved: after a restart a rule that already fired could fire again");
    EXPECT_FALSE(notices[0][1].toBool());
    QFile::remove(folder);
    Rules().Arm(p, c);
    EXPECT_TRUE(Rules().LastSaveError().isEmpty()) << Rules().LastSaveError().toStdString();
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Rules().Arm(p, c);
    EXPECT_EQ(notices.size(), 2) << "a new run of failures is told again";
}

}  // namespace

namespace {

// A marker file with one position's markers of the wrong kind and no good backup: the other positions keep theirs,
// and the damaged ones are settled by the history before any rule acts for them, after a restart too. A partial
// close that fired never fires again; one that never fired fires once.
TEST_F(SmartRulesEngineTest, AMarkerThatCannotBeReadCostsOnlyItsPositionAndTheHistoryTellsWhatFired) {
    SetMarket(1.08500, 1.08510);
    const auto fired = Open(QStringLiteral("SELL"));      // its marker will be damaged
    const auto kept = Open(QStringLiteral("SELL"));       // its marker stays readable
    SmartRules::Config partial;
    partial.PartialOn = true;
    partial.PartialPct = 50;
    partial.Tp1Price = fired.OpenPrice - 0.0010;
    Rules().Arm(fired, partial);
    Rules().Arm(kept, partial);
    Rules().SetStmEnabled(true);
    TickTo(fired.OpenPrice - 0.0020, fired.OpenPrice - 0.0019);
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(Rules().Get(fired.Id)->State.PartialDone);
    ASSERT_TRUE(Rules().Get(kept.Id)->State.PartialDone);
    const auto fresh = Open(QStringLiteral("SELL"));      // armed, never fired; its marker will be damaged too
    SmartRules::Config later = partial;
    later.Tp1Price = fresh.OpenPrice - 0.0010;
    Rules().Arm(fresh, later);

    // Damaged: both markers of the wrong kind, and no backup to fall back on.
    QFile file(Rules().Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    for (const QString& id : {fired.Id, fresh.Id}) {
        const qsizetype at = text.indexOf("\"PartialDone\"", text.indexOf('"' + id.toUtf8() + '"'));
        ASSERT_GT(at, 0);
        text.replace(at, text.indexOf(',', at) - at, "\"PartialDone\": \"maybe\"");
    }
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    QFile::remove(Rules().Path() + QStringLiteral(".bak"));

    const auto restart = [&] {
        Rebuild();
        GoLive();
        for (const auto& p : service->Book().Positions())
            Rules().Arm(p, p.Id == fresh.Id ? later : partial);
        Rules().SetStmEnabled(true);
    };
    restart();
    EXPECT_TRUE(Rules().Get(kept.Id)->State.PartialDone) << "the readable marker is kept";
    EXPECT_TRUE(Rules().Get(fired.Id)->MarkersUnread);
    // A restart before any rule acted reads the history all the same.
    restart();
    ASSERT_TRUE(Rules().Get(fired.Id)->MarkersUnread);
    ASSERT_TRUE(Rules().Get(fresh.Id)->MarkersUnread);

    for (int i = 0; i < 3; ++i) {
        TickTo(fresh.OpenPrice - 0.0020 - i * 0.0001, fresh.OpenPrice - 0.0019 - i * 0.0001);
        ASSERT_TRUE(Settled());
    }
    Drive(service->Book().RefreshPositionsAsync());
    QHash<QString, double> lots;
    for (const auto& p : service->Book().Positions())
        lots.insert(p.Id, p.Volume);
    EXPECT_NEAR(lots.value(fired.Id), 0.10, 1e-9) << "closed again";
    EXPECT_NEAR(lots.value(kept.Id), 0.10, 1e-9) << "closed again";
    EXPECT_NEAR(lots.value(fresh.Id), 0.10, 1e-9) << "its partial close never came";
    EXPECT_EQ(Rules().Get(fired.Id)->Fired, 0);
    EXPECT_EQ(Rules().Get(fresh.Id)->Fired, 1);
    EXPECT_FALSE(Rules().Get(fired.Id)->MarkersUnread);
}

}  // namespace
