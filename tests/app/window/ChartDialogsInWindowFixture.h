#pragma once

#include "ChartWindowFixture.h"

#include "app/views/ChartPanel.h"
#include "app/window/ChartHost.h"
#include "shared/charting/ChartControl.h"
#include "support/QuickClick.h"

#include <QPointer>
#include <QQuickItem>

namespace ondel::test {

// The chart's dialogs, style bar and drawing toolbar in the real main window, signed in through the program's own
// start-up: what the chart and its bars ask for reaches the coordinator and comes back onto the chart.
class ChartDialogsInWindowTest : public ChartWindowFixture {
protected:
    QQuickItem* Item(const QString& name) { return FindIn(Panel(), name); }
    // Shown or not.
    QQuickItem* Named(const QString& name) { return Panel()->findChild<QQuickItem*>(name); }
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
