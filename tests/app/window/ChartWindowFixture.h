#pragma once

#include "WindowFixture.h"

#include "app/views/ChartPanel.h"
#include "shared/charting/ChartControl.h"

#include <QQuickItem>
#include <QTest>

namespace ondel::test {

// The real main window signed in to a dev server without ticks, with its chart loaded: the chart panel, its
// control, and clicks at places of the chart's plot.
class ChartWindowFixture : public WindowFixture {
protected:
    QStringList ExtraServerArgs() const override { return {QStringLiteral("--tick-ms"), QStringLiteral("0")}; }

    app::ChartPanel* Panel() { return qobject_cast<app::ChartPanel*>(window->Find(QStringLiteral("ChartPanelView"))); }
    charting::ChartControl& Chart() { return *Panel()->ChartControl(); }
    QQuickItem* ChartItem() { return Panel()->MainChart(); }
    QQuickWindow* W() { return window->Window(); }

    void OpenLive() {
        Open();
        ASSERT_TRUE(SignIn());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Chart().Model().Candles->isEmpty(); }, 5000));
        Settle();
        ASSERT_TRUE(NextFrame());
    }
    // A point of the chart in the window's coordinates, as a share of the chart's plot.
    QPoint At(double fx, double fy) {
        return ChartItem()->mapToScene(QPointF((ChartItem()->width() - 62) * fx, (ChartItem()->height() - 40) * fy)).toPoint();
    }
    void ClickAt(QPoint p) {
        QTest::mouseMove(W(), p);
        QTest::mouseClick(W(), Qt::LeftButton, {}, p);
        ASSERT_TRUE(NextFrame());
    }
};

}  // namespace ondel::test
