#pragma once

#include "WindowFixture.h"

#include "app/views/ChartPanel.h"
#include "app/window/ChartHost.h"
#include "shared/charting/ChartControl.h"
#include "support/QuickClick.h"

#include <QPointer>
#include <QQuickItem>

namespace ondel::test {

// The chart's dialogs, style bar and drawing toolbar in the real main window, signed in through the program's own
// start-up: what the chart and its bars ask for reaches the coordinator and comes back onto the chart.
class ChartDialogsInWindowTest : public WindowFixture {
protected:
    QStringList ExtraServerArgs() const override { return {QStringLiteral("--tick-ms"), QStringLiteral("0")}; }

    app::ChartPanel* Panel() { return qobject_cast<app::ChartPanel*>(window->Find(QStringLiteral("ChartPanelView"))); }
    charting::ChartControl& Chart() { return *Panel()->ChartControl(); }
    QQuickItem* ChartItem() { return Panel()->MainChart(); }
    QQuickItem* Item(const QString& name) { return FindIn(Panel(), name); }
    // Shown or not.
    QQuickItem* Named(const QString& name) { return Panel()->findChild<QQuickItem*>(name); }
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
    // A trend line by two clicks, left selected.
    charting::ChartDrawing DrawTrendLine() {
        Chart().SetTool(charting::DrawingKind::TrendLine);
        ClickAt(At(0.3, 0.4));
        ClickAt(At(0.6, 0.6));
        EXPECT_EQ(Chart().Drawings().size(), 1);
        return Chart().Drawings().isEmpty() ? charting::ChartDrawing() : Chart().Drawings().first();
    }
    void Press(const QString& name) {
        QQuickItem* item = Item(name);
        ASSERT_TRUE(item && item->isVisible()) << name.toStdString();
        WaitForLayout(W());
        QTest::mouseClick(W(), Qt::LeftButton, {}, PlacedCentre(item));
        QCoreApplication::processEvents();
    }
    static QQuickItem* Shown(QQuickWindow* w, const QString& name) {
        QQuickItem* found = nullptr;
        const bool shown = QTest::qWaitFor([&] { return (found = FindIn(w->contentItem(), name)) && found->isVisible(); }, 2000);
        return shown ? found : nullptr;
    }
    static void ClickIn(QQuickWindow* w, const QString& name) {
        QQuickItem* item = Shown(w, name);
        ASSERT_TRUE(item) << name.toStdString();
        WaitForLayout(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, PlacedCentre(item));
    }
    static void TypeInto(QQuickWindow* w, const QString& name, const QString& text) {
        ClickIn(w, name);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::keyClick(w, c.toLatin1());
    }
    QPointer<QQuickWindow> DoubleClickDrawing() {
        const QPoint mid = At(0.45, 0.5);
        QTest::mouseMove(W(), mid);
        QTest::mouseDClick(W(), Qt::LeftButton, {}, mid);
        QPointer<QQuickWindow> dialog;
        const bool open = QTest::qWaitFor([&] { return (dialog = window->Host().DrawingDialog()) && dialog->isExposed(); }, 3000);
        return open ? dialog : nullptr;
    }
};

}  // namespace ondel::test
