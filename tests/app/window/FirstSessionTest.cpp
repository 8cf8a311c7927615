// What a trader meets in a first session in the real main window over the dev server: the window's own close
// button, the day and week figures after closes, and position rows that stay where they are.
#include "WindowFixture.h"

#include "shared/client/CrashGuard.h"
#include "support/QuickClick.h"

#include "app/app/App.h"
#include "app/services/Books.h"
#include "app/services/OrderChanges.h"
#include "app/services/SmartRulesEngine.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/AccRowViewModel.h"
#include "app/viewmodels/AccountViewModel.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/HistoryRowViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/PositionGroupViewModel.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "app/window/ChartHost.h"
#include "shared/api/ApiClient.h"
#include "shared/api/PlainError.h"
#include "shared/core/NumberFormat.h"
#include "shared/io/Json.h"
#include "shared/trading/ticket/TradeError.h"
#include "shared_ui/overlays/ConfirmOverlay.h"

#include <QCoroTask>
#include <QPointer>
#include <QScopeGuard>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include "support/RawWrites.h"

namespace ondel::test {
namespace {

class FirstSessionTest : public WindowFixture {
protected:
    // A still market: every price below is set by the test, so every figure can be worked out by hand.
    QStringList ExtraServerArgs() const override { return {QStringLiteral("--tick-ms"), QStringLiteral("0")}; }

    api::ApiClient& Api() { return *window->Market().State().Api; }
    void Quote(double bid, double spread = 0.0001) {
        api::ApiClient control;
        control.SetHost(Host());
        const auto r = QCoro::waitFor(ondel::api::Raw(control).PostJsonAsync(
            QStringLiteral("/dev/market"),
            io::ParseJson(QStringLiteral(R"({"symbol":"EURUSD","bid":%1,"ask":%2})")
                              .arg(bid, 0, 'f', 5)
                              .arg(bid + spread, 0, 'f', 5)
                              .toUtf8())));
        ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(window->Market().Ticks().LatestCloseTick("EURUSD").Sell - bid) < 1e-9; },
                                    5000));
    }
    QString Buy(const char* lots) {
        const auto r = QCoro::waitFor(Api().PlaceMarketOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"),
                                                                 QString::fromLatin1(lots), QStringLiteral("0"), QString(),
                                                                 QString(), QUuid::createUuid().toString()));
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        return r.Value()["position"]["id"].String();
    }
    void Close(const QString& id, std::optional<QString> lots = std::nullopt) {
        const auto r = QCoro::waitFor(Api().ClosePositionAsync(id, QStringLiteral("0"), lots, std::nullopt));
        ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
    }
    bool Shows(int row, const QString& value, int ms = 10000) {
        return QTest::qWaitFor([&] { return window->Vm().AccountPanel()->Row(row)->Value() == value; }, ms);
    }
    QString Money(double v) { return core::NumberFormat::Unsigned(v, 2, true); }
    app::PositionGroupViewModel* Group() {
        auto& groups = window->Vm().Dock()->Groups();
        return groups.Count() > 0 ? groups.Raw(0) : nullptr;
    }
    QStringList Order() {
        QStringList ids;
        if (auto* g = Group())
            for (int i = 0; i < g->Rows().Count(); ++i)
                ids << g->Rows().Raw(i)->Info().Id;
        return ids;
    }
};

// DAY P/L and WEEK P/L count every close of the period, full closes included, as soon as the close lands.
// 0.10 and 0.20 lots bought at 1.10010; the bid falls to 1.09970: closing 0.10 of the larger one loses
// (1.09970 − 1.10010) × 0.10 × 100,000 = −4.00, closing the smaller one fully loses the same; at 1.10060 the
// rest (0.10) closes for +5.00. The day stands at −4.00, −8.00, then −3.00; the week equals it.
TEST_F(FirstSessionTest, DayAndWeekProfitCountFullAndPartialCloses) {
    Open();
    ASSERT_TRUE(SignIn());
    constexpr int Day = 5, Week = 6;
    Quote(1.10000);
    const QString small = Buy("0.10");
    const QString large = Buy("0.20");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Vm().Dock()->Positions().Count() == 2; }, 10000));
    EXPECT_TRUE(Shows(Day, Money(0)));

    Quote(1.09970);
    Close(large, QStringLiteral("0.10"));
    EXPECT_TRUE(Shows(Day, QStringLiteral("\u22124.00"))) << window->Vm().AccountPanel()->Row(Day)->Value().toStdString();
    EXPECT_TRUE(Shows(Week, QStringLiteral("\u22124.00")));

    Close(small);
    EXPECT_TRUE(Shows(Day, QStringLiteral("\u22128.00"))) << window->Vm().AccountPanel()->Row(Day)->Value().toStdString();
    EXPECT_TRUE(Shows(Week, QStringLiteral("\u22128.00")));

    Quote(1.10060);
    Close(large);
    EXPECT_TRUE(Shows(Day, QStringLiteral("\u22123.00"))) << window->Vm().AccountPanel()->Row(Day)->Value().toStdString();
    EXPECT_TRUE(Shows(Week, QStringLiteral("\u22123.00")));

    // The history tab says the same.
    QCoro::waitFor(window->Market().Book().RefreshHistoryAsync());
    double history = 0;
    auto& rows = window->Vm().Dock()->History();
    for (int i = 0; i < rows.Count(); ++i)
        for (const auto& c : rows.Raw(i)->Info().Closes)
            history += c.Pnl;
    EXPECT_EQ(Money(history), QStringLiteral("\u22123.00"));
}

// Rows inside an expanded group keep their order across a refresh, whatever order the server lists them in,
// so a trader never acts on a row that moved; a new position is priced the moment its row appears.
TEST_F(FirstSessionTest, GroupRowsKeepTheirOrderAcrossARefreshAndNewRowsArePricedAtOnce) {
    Open();
    ASSERT_TRUE(SignIn());
    Quote(1.10000);
    QStringList ids;
    for (const char* lots : {"0.10", "0.20", "0.30"}) {
        ids << Buy(lots);
        const qsizetype want = ids.size();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Order().size() == want; }, 10000));
        // CURRENT and P/L at once, not at the next tick (the market is still: there is none).
        app::PositionRowViewModel* row = nullptr;
        for (int i = 0; i < window->Vm().Dock()->Positions().Count(); ++i)
            if (window->Vm().Dock()->Positions().Raw(i)->Info().Id == ids.last())
                row = window->Vm().Dock()->Positions().Raw(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->property("current").toString(), QStringLiteral("1.10000"));
        EXPECT_FALSE(row->property("plUsd").toString().isEmpty());
    }
    Group()->SetIsExpanded(true);
    const QStringList before = Order();
    ASSERT_EQ(before.size(), 3);

    for (int round = 0; round < 3; ++round) {
        QCoro::waitFor(window->Market().Book().RefreshPositionsAsync());
        Quote(1.10000 + 0.0001 * (round + 1));
        EXPECT_EQ(Order(), before) << round;
    }
    // A row that goes keeps the others where they were.
    Close(before[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Order().size() == 2; }, 10000));
    QCoro::waitFor(window->Market().Book().RefreshPositionsAsync());
    EXPECT_EQ(Order(), (QStringList{before[0], before[2]}));
}

// The window's own close button (×) runs the closing flow as a close from outside does: with a smart rule
// armed it asks first, and closes once confirmed; a press that leaves the button before the release does nothing.
TEST_F(FirstSessionTest, TheCaptionCloseButtonRunsTheClosingFlow) {
    Open();
    ASSERT_TRUE(SignIn());
    Quote(1.10000);
    const QString id = Buy("0.10");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Market().Changes().FindPosition(id) != nullptr; }, 10000));
    trading::SmartRules::Config rule;
    rule.BreakEvenOn = true;
    window->Market().Rules().Arm(*window->Market().Changes().FindPosition(id), rule);
    window->Vm().SetStmEnabled(true);
    ASSERT_EQ(window->Market().Rules().ArmedRules(), 1);

    QQuickItem* cross = FindIn(window->Window()->contentItem(), QStringLiteral("CapClose"));
    ASSERT_NE(cross, nullptr);
    QSignalSpy closed(window.get(), &app::MainWindow::Closed);
    const QPoint centre = PlacedCentre(cross);
    QTest::mousePress(window->Window(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(window->Window(), Qt::LeftButton, {}, centre + QPoint(0, 200));
    QTest::qWait(200);
    EXPECT_FALSE(window->Host().ConfirmOpen());

    // The click is the user's close: the crash guard's line names the caption button.
    QStringList guardLines;
    client::CrashGuard::SetLog([&guardLines](const QString& line) { guardLines.append(line); });
    const auto unhook = qScopeGuard([] { client::CrashGuard::SetLog({}); });
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, centre);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Host().ConfirmOpen(); }, 5000));
    ASSERT_NE(window->Host().PendingConfirm(), nullptr);
    EXPECT_EQ(window->Host().PendingConfirm()->Title(), QStringLiteral("CLOSE THE TERMINAL?"));
    EXPECT_TRUE(window->Host().PendingConfirm()->property("message").toString().contains(QStringLiteral("1 smart rule is armed")))
        << window->Host().PendingConfirm()->property("message").toString().toStdString();
    EXPECT_TRUE(window->Window()->isVisible());
    EXPECT_EQ(closed.count(), 0);

    ASSERT_TRUE(window->Host().AcceptPendingConfirm());
    EXPECT_TRUE(closed.count() > 0 || closed.wait(10000));
    EXPECT_FALSE(window->Window()->isVisible());
    EXPECT_EQ(guardLines, QStringList{QStringLiteral("window closing: terminal reason=Programmatic asked by=caption x")});
}

// The route each order took ("exec open …") is a diagnostic: with the terminal's own log hooks a trade writes it to
// the stream log and nothing to the error log, where a failed sign-in still goes.
TEST_F(FirstSessionTest, AnOrdersRouteGoesToTheStreamLogNeverToTheErrorLog) {
    app::App::InstallRawLogs();
    const auto unhook = qScopeGuard([] {
        api::PlainError::SetRawLog({});
        trading::TradeError::SetRawLog({});
    });
    const auto has = [](const QStringList& lines, const char* part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& l) { return l.contains(QLatin1String(part)); });
    };
    Open();
    // A server that cannot be reached: a failure for the error log.
    const QString unreachable = QStringLiteral("127.0.0.1:1");
    EXPECT_TRUE(QCoro::waitFor(window->Market().Session().LoginAndGoLiveAsync(unreachable, Number, Password)));
    EXPECT_TRUE(has(app::App::ErrorLogTail(), "sign-in unreachable"))
        << app::App::ErrorLogTail().join(u'\n').toStdString();
    ASSERT_TRUE(SignIn());
    Quote(1.10000);
    const QString id = Buy("0.10");
    Close(id);
    EXPECT_TRUE(has(app::App::StreamLogTail(), "exec open ")) << app::App::StreamLogTail().join(u'\n').toStdString();
    EXPECT_FALSE(has(app::App::ErrorLogTail(), "exec ")) << app::App::ErrorLogTail().join(u'\n').toStdString();
}

}  // namespace
}  // namespace ondel::test
