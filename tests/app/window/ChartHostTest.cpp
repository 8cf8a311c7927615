// The chart coordinator without the terminal: its confirmation card and action line, its chart keys, and the
// indicators of its charts with their stores.
#include "../views/ViewScene.h"

#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/viewmodels/StudyToggleViewModel.h"
#include "app/window/ChartHost.h"
#include "shared/api/PlainError.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/ChartControl.h"
#include "shared/charting/ChartIndicatorStore.h"
#include "shared/charting/StudiesStore.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared/trading/ticket/TradeError.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using ondel::app::ActionOutcome;
using ondel::app::ChartHost;
using ondel::app::ChartPanelViewModel;
using ondel::charting::ActiveIndicator;
using ondel::charting::ChartAccountScope;
using ondel::charting::ChartControl;
using ondel::charting::ChartDrawing;
using ondel::charting::ChartIndicatorStore;
using ondel::charting::ChartLegendStore;
using ondel::charting::DrawingKind;
using ondel::charting::DrawingList;
using ondel::charting::IndicatorKind;
using ondel::charting::StudiesStore;

namespace {

struct HostScene : ::testing::Test {
    ondel::app::OrderTicketViewModel ticket;
    ChartPanelViewModel panel{ticket};
    ondel::app::test::ViewScene scene{"import QtQuick\nItem {}", QSize{600, 400}};
    ChartHost host{panel, &scene.Window()};
    int runs = 0;
    int cancels = 0;

    ChartHost::Action Counted(ActionOutcome outcome = {true, QStringLiteral("done")}) {
        return [this, outcome]() -> QCoro::Task<ActionOutcome> {
            ++runs;
            co_return outcome;
        };
    }
    ChartHost::ConfirmRequest Ask(bool ask, const QString& skipKey = {}) {
        ChartHost::ConfirmRequest r;
        r.Ask = ask;
        r.Title = QStringLiteral("CLOSE POSITION");
        r.Detail = QStringLiteral("Close #1 (adjusted to tick size)?");
        r.Button = QStringLiteral("CLOSE");
        r.Run = Counted();
        r.Cancel = [this] { ++cancels; };
        r.SkipKey = skipKey;
        return r;
    }
    bool Settled() {
        return QTest::qWaitFor([&] { return panel.ActionResult() != ChartHost::SendingText && !host.IsBusy("o"); }, 3000);
    }
};

TEST_F(HostScene, ConfirmAsksOnlyWhenAskedAndNeverRunsWhatWasNotAccepted) {
    // Asking off: no card, the action runs at once.
    host.Confirm(Ask(false));
    EXPECT_FALSE(host.ConfirmOpen());
    EXPECT_TRUE(Settled());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(panel.ActionResult(), "OK · done");

    // A waived key asks no more.
    host.Confirm(Ask(true, QStringLiteral("close-position")));
    ASSERT_TRUE(host.ConfirmOpen());
    EXPECT_TRUE(panel.ConfirmVisible());
    EXPECT_TRUE(panel.ConfirmOffersDontAsk());
    EXPECT_EQ(panel.ConfirmDetail(), "Close #1?");
    EXPECT_EQ(panel.ConfirmNote(), "adjusted to tick size");
    EXPECT_EQ(host.PendingConfirm()->property("message").toString(), "Close #1?");
    EXPECT_EQ(host.PendingConfirm()->property("detail").toString(), "adjusted to tick size");
    ASSERT_TRUE(host.PendingConfirm()->DontAsk());
    host.PendingConfirm()->DontAsk()->setProperty("checked", true);
    ASSERT_TRUE(host.AcceptPendingConfirm());
    EXPECT_FALSE(panel.ConfirmVisible());
    EXPECT_TRUE(panel.ConfirmDontAsk());
    EXPECT_TRUE(Settled());
    EXPECT_EQ(runs, 2);
    host.Confirm(Ask(true, QStringLiteral("close-position")));
    EXPECT_FALSE(host.ConfirmOpen());
    EXPECT_TRUE(Settled());
    EXPECT_EQ(runs, 3);

    // A second card cancels the first once and shows itself.
    host.Confirm(Ask(true));
    auto* first = host.PendingConfirm();
    host.Confirm(Ask(true));
    EXPECT_EQ(cancels, 1);
    ASSERT_TRUE(host.ConfirmOpen());
    EXPECT_NE(host.PendingConfirm(), first);
    host.PendingConfirm()->dismiss();
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(runs, 3);
}

TEST(ChartHostConfirm, ACardThatCannotBeShownCancelsAndSendsNothing) {
    ondel::app::OrderTicketViewModel ticket;
    ChartPanelViewModel panel{ticket};
    ChartHost host(panel, nullptr);
    int runs = 0, cancels = 0;
    ChartHost::ConfirmRequest r;
    r.Title = QStringLiteral("MOVE SL");
    r.Run = [&runs]() -> QCoro::Task<ActionOutcome> {
        ++runs;
        co_return ActionOutcome{true, {}};
    };
    r.Cancel = [&cancels] { ++cancels; };
    host.Confirm(r);
    QTest::qWait(50);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(host.ConfirmOpen());
    EXPECT_EQ(panel.ActionResult(), ChartHost::NotConfirmed);
    EXPECT_FALSE(panel.ActionResultOk());
    EXPECT_FALSE(panel.ConfirmVisible());
}

TEST(ChartHostResults, EveryOutcomeHasItsTone) {
    const struct {
        ActionOutcome outcome;
        std::optional<QString> line;
    } cases[] = {
        {{true, "BUY 0.1 EURUSD @ 1.08510"}, QStringLiteral("OK · BUY 0.1 EURUSD @ 1.08510")},
        {{false, "Market closed"}, QStringLiteral("FAILED · Market closed")},
        {{false, ondel::trading::TradeError::NoResponse}, QStringLiteral("CHECK · No response - check your positions")},
        {{false, ChartHost::OutcomeUnknown}, QStringLiteral("CHECK · outcome unknown, check Positions")},
        {{false, "FAILED · 2 of 3 closed"}, QStringLiteral("FAILED · 2 of 3 closed")},
        {{false, "No margin: needs 1,200.00 USD, free 800.00 USD"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome.Text.toStdString());
        EXPECT_EQ(ChartHost::ResultLine(c.outcome), c.line);
    }
}

// An action that throws may have reached the server: the line says to check, the origin is free again, and a
// second press of the same origin while the first runs does nothing.
TEST_F(HostScene, AThrowingActionIsAnUnknownOutcomeAndAnOriginRunsOnce) {
    QStringList raw;
    const auto previous = ondel::api::PlainError::RawLog();
    ondel::api::PlainError::SetRawLog([&raw](const QString& t) { raw << t; });
    host.Confirm({false, {}, {}, {}, []() -> QCoro::Task<ActionOutcome> {
                      throw std::runtime_error("socket gone");
                      co_return ActionOutcome{};
                  },
                  {}, {}, QStringLiteral("o"), false});
    EXPECT_TRUE(Settled());
    EXPECT_EQ(panel.ActionResult(), "CHECK · outcome unknown, check Positions");
    EXPECT_FALSE(host.IsBusy("o"));
    ASSERT_EQ(raw.size(), 1);
    EXPECT_TRUE(raw[0].startsWith("trade action threw: ")) << raw[0].toStdString();
    ondel::api::PlainError::SetRawLog(previous);

    // The journal gets a packed result's headline with its reasons on one line.
    QStringList failed;
    QObject::connect(&host, &ChartHost::ActionFailed, [&failed](const QString& t) { failed << t; });
    host.Confirm({false, {}, {}, {}, Counted({false, QStringLiteral("FAILED · 1 of 3 closed\nMarket closed\nNo quote")}), {}, {},
                  QStringLiteral("o"), false});
    EXPECT_TRUE(Settled());
    EXPECT_EQ(failed, QStringList{"FAILED · 1 of 3 closed · Market closed · No quote"});
    EXPECT_EQ(panel.ActionResult(), "FAILED · 1 of 3 closed");
    EXPECT_EQ(panel.ActionResultWhy(), "Market closed\nNo quote");
    EXPECT_EQ(panel.ActionResultTone(), "down");

    // While an origin's action is in flight a second one of that origin does not run, and what waited for its answer
    // is cancelled (a dragged line goes back).
    host.Confirm({false, {}, {}, {}, []() -> QCoro::Task<ActionOutcome> {
                      co_await QCoro::sleepFor(std::chrono::milliseconds(200));
                      co_return ActionOutcome{true, QStringLiteral("slow")};
                  },
                  [this] { ++cancels; }, {}, QStringLiteral("o"), false});
    ASSERT_TRUE(host.IsBusy("o"));
    const int ran = runs;
    auto second = Ask(false);
    second.Origin = QStringLiteral("o");
    host.Confirm(second);
    EXPECT_EQ(runs, ran);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(Settled());
    EXPECT_EQ(panel.ActionResult(), "OK · slow");
    EXPECT_EQ(cancels, 1) << "the action that ran is not cancelled";
}

// The result line fades 6 s after it shows, never while "sending…", and not while the pointer rests on it or its
// reasons are unfolded; held time does not count.
TEST_F(HostScene, TheResultLineFadesSixSecondsAfterItShowsLessTheTimeItWasHeld) {
    qint64 now = 0;
    auto& timer = host.ResultTimer();
    timer.SetClock([&now] { return now; });
    host.Report(true, ChartHost::SendingText);
    now = 10'000;
    timer.Tick();
    EXPECT_EQ(panel.ActionResult(), ChartHost::SendingText);
    host.Report(true, QStringLiteral("OK · sent"));
    now += 2'000;
    timer.Tick();
    timer.Hold(QStringLiteral("hover"));
    now += 30'000;
    timer.Tick();
    EXPECT_EQ(panel.ActionResult(), "OK · sent");
    timer.Release(QStringLiteral("hover"));
    now += 3'900;
    timer.Tick();
    EXPECT_EQ(panel.ActionResult(), "OK · sent");
    now += 200;
    timer.Tick();
    EXPECT_EQ(panel.ActionResult(), "");

    host.ReportWithFolder(QStringLiteral("The terminal closed unexpectedly"), QStringLiteral("/tmp"));
    now += 60'000;
    timer.Tick();
    EXPECT_EQ(panel.ActionResult(), "The terminal closed unexpectedly");
    EXPECT_EQ(panel.ActionFolder(), "/tmp");
}

// The catalogue: one row per kind, the two headings where the kinds change, and a row's add lands on the chart.
TEST_F(HostScene, TheCatalogueListsEveryKindUnderItsHeadingAndAddsToTheTargetChart) {
    auto& rows = panel.Studies();
    ASSERT_EQ(rows.Count(), 11);
    QStringList headings;
    for (int i = 0; i < rows.Count(); ++i)
        headings << rows.Raw(i)->GroupHeading();
    EXPECT_EQ(headings, (QStringList{"OVERLAYS", "", "", "", "PANES", "", "", "", "", "", ""}));
    ChartControl chart;
    host.AttachCharts(&chart, {}, nullptr);
    rows.Raw(4)->RequestAdd();
    ASSERT_EQ(chart.Model().Studies().size(), 1);
    EXPECT_EQ(chart.Model().Studies()[0].Kind, IndicatorKind::RSI);
    EXPECT_EQ(panel.StudiesLabel(), "INDICATORS (1)");
    EXPECT_EQ(panel.IndicatorCountText(), "1 of 10");

}

// The coordinator's charts: indicators bound per chart key from the per-account file (migrated once), edits
// saved, a limit of ten, and edits of something no longer on the chart reported as such.
struct IndicatorScene : HostScene {
    QTemporaryDir dir;
    ChartAccountScope scope{dir.path()};
    ChartControl main;
    ChartControl cell;

    void SetUp() override {
        StudiesStore::Scope = &scope;
        ChartIndicatorStore::Reset();
        ChartLegendStore::Reset();
        scope.Use(QStringLiteral("trade.example"), QStringLiteral("1001"));
        host.LegacyEmaOn = [] { return true; };
        host.AttachCharts(&main, {}, nullptr);
    }
    void TearDown() override {
        ondel::io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(10));
        StudiesStore::Scope = nullptr;
        ChartIndicatorStore::Reset();
        ChartLegendStore::Reset();
    }
};

TEST_F(IndicatorScene, ChartsAreBoundOncePerKeyMigratedOnceAndEditedUpToTen) {
    host.BindIndicators(&main, QStringLiteral("eurusd"), QStringLiteral("single"), false);
    ASSERT_EQ(main.Model().Studies().size(), 2);   // the old EMA pair
    EXPECT_EQ(host.StudiesLabel(), "INDICATORS (2)");
    EXPECT_EQ(host.IndicatorCountText(), "2 of 10");
    EXPECT_EQ(ChartIndicatorStore::Load(QStringLiteral("EURUSD|single"))->size(), 2);   // saved at once

    // Rebinding the same key loads nothing; forced, it reloads what the store holds.
    main.SetStudies({});
    host.BindIndicators(&main, QStringLiteral("EURUSD"), QStringLiteral("single"), false);
    EXPECT_TRUE(main.Model().Studies().isEmpty());
    host.BindIndicators(&main, QStringLiteral("EURUSD"), QStringLiteral("single"), true);
    EXPECT_EQ(main.Model().Studies().size(), 2);

    QList<IndicatorKind> twelve(12, IndicatorKind::RSI);
    host.SetStudiesOn(twelve);
    EXPECT_EQ(main.Model().Studies().size(), 10);
    EXPECT_FALSE(host.AddIndicator(IndicatorKind::MA));
    EXPECT_EQ(panel.ActionResult(), "Up to 10 indicators on one chart.");
    EXPECT_FALSE(panel.ActionResultOk());
    EXPECT_EQ(ChartIndicatorStore::Load(QStringLiteral("EURUSD|single"))->size(), 10);

    // Hidden from the legend keeps its id; an edit of a removed indicator says it is gone.
    const ActiveIndicator first = main.Model().Studies().front();
    emit main.IndicatorToggleRequested(first);
    EXPECT_FALSE(main.Model().Studies().front().Visible);
    EXPECT_EQ(main.Model().Studies().front().Id, first.Id);
    host.RemoveIndicator(&main, first);
    host.ApplyIndicator(&main, first, first);
    EXPECT_EQ(panel.ActionResult(), ChartHost::NoLongerOnChart);
    EXPECT_FALSE(panel.ActionResultOk());
    const ActiveIndicator second = main.Model().Studies().front();
    host.ApplyIndicator(&main, second, second.WithVisible(false));
    EXPECT_EQ(panel.ActionResult(), second.LegendLabel() + " applied");
}

TEST_F(IndicatorScene, ChartKeysActOnlyOutsideBoxesAndCards) {
    EXPECT_FALSE(host.HandleKey(Qt::Key_Z, Qt::ControlModifier, false));   // nothing to undo: the window's
    EXPECT_TRUE(host.HandleKey(Qt::Key_T, Qt::AltModifier, false));
    EXPECT_EQ(main.ActiveTool(), DrawingKind::TrendLine);
    EXPECT_TRUE(host.HandleKey(Qt::Key_Escape, Qt::NoModifier, false));
    EXPECT_FALSE(main.ActiveTool());
    EXPECT_FALSE(host.HandleKey(Qt::Key_T, Qt::AltModifier | Qt::ShiftModifier, false));
    EXPECT_FALSE(host.HandleKey(Qt::Key_T, Qt::AltModifier, true));
    EXPECT_FALSE(main.ActiveTool());

    // A locked drawing is not deleted; the line says why.
    auto drawings = std::make_shared<DrawingList>();
    drawings->append(ChartDrawing(QStringLiteral("d1"), DrawingKind::HorizontalLine, 0, 1.1, 0, 1.1).WithLocked(true));
    main.SetDrawings(drawings);
    main.SelectDrawing(drawings->front());
    EXPECT_TRUE(host.HandleKey(Qt::Key_Delete, Qt::NoModifier, false));
    EXPECT_EQ(panel.ActionResult(), "Unlock it first");
    EXPECT_EQ(drawings->size(), 1);

    // Under a card no chart key acts.
    host.Confirm(Ask(true));
    ASSERT_TRUE(host.ConfirmOpen());
    EXPECT_FALSE(host.HandleKey(Qt::Key_T, Qt::AltModifier, false));
    EXPECT_FALSE(main.ActiveTool());
    host.PendingConfirm()->dismiss();

    // A drawing edited in its dialog after it was deleted elsewhere.
    const ChartDrawing gone(QStringLiteral("zz"), DrawingKind::TrendLine, 0, 1, 1, 2);
    host.ApplyDrawing(&main, gone);
    EXPECT_EQ(panel.ActionResult(), ChartHost::NoLongerOnChart);
    host.ApplyDrawing(&main, drawings->front().WithLocked(false));
    EXPECT_EQ(panel.ActionResult(), "HorizontalLine updated");
}

}  // namespace
