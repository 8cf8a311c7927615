/*
 * Drives a ChartControl through its public frame and pointer calls, with clock and timers in the
 * test's hands. Tests usually load bars, publish a frame and then send pointer input, as hits and
 * mappings come from the published layout. Two free functions search and flatten the menus it
 * builds.
 */
#pragma once

#include "ChartTestSupport.h"
#include "shared/charting/CandleSeries.h"
#include "shared/charting/ChartControl.h"

#include <QList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace ondel::charting::test {

// A chart control without a window: an injected clock and one-shot timer, a 1000 × 600 control, and a frame
// whose price range maps price p to y = 262 − 250 × (p − 1): 2.5 px per tick of 0.01.
class ChartControlFixture : public ::testing::Test {
protected:
    double now = 1000;
    // Requested one-shots pile up here and never fire by themselves; a test runs one with
    // timers[i].second().
    QList<std::pair<int, std::function<void()>>> timers;
    // Must stay declared after now and timers, which the callbacks reach through this: members are
    // destroyed in reverse order, so both outlive the chart.
    ChartControl chart{nullptr, [this] { return now; },
                       [this](int delay, std::function<void()> fire) { timers.append({delay, std::move(fire)}); }};

    void SetUp() override {
        ChartControl::SmoothMotion = false;
        chart.SetSize(1000, 600);
    }
    // SmoothMotion is static, so a false left behind would carry over into later tests.
    void TearDown() override { ChartControl::SmoothMotion = true; }

    // count hourly bars from 2026-01-05 00:00 UTC, closes at `price`.
    std::shared_ptr<CandleSeries> Load(int count, int digits = 2, double price = 1.0) {
        auto s = std::make_shared<CandleSeries>(QStringLiteral("EURUSD"), QStringLiteral("H1"));
        QList<api::CandleRow> rows;
        // The index is widened before multiplying: from 597 on, i × 3600000 no longer fits a
        // 32-bit int.
        for (int i = 0; i < count; ++i)
            rows.append(Bar(Utc(2026, 1, 5) + qint64(i) * 3600000, price));
        s->Load(rows);
        chart.SetSeries(s, digits);
        return s;
    }
    // Replaces the layout only: the viewport is not set here, and the current hits are handed back
    // in.
    void Frame(double left = 0, double pitch = 7, double hi = 2, double lo = 0, float mainH = 540) {
        ChartControl::FrameLayout l;
        l.Hi = l.AutoHi = hi;
        l.Lo = l.AutoLo = lo;
        l.MainH = mainH;
        l.LeftGlobal = left;
        l.Pitch = pitch;
        chart.PublishFrame(l, chart.Hits());
    }
    static ChartControl::PointerInput At(double x, double y, Qt::KeyboardModifiers mods = Qt::NoModifier,
                                         Qt::MouseButton button = Qt::LeftButton) {
        ChartControl::PointerInput e;
        e.Pos = QPointF(x, y);
        e.Button = button;
        e.Buttons = button;
        e.Modifiers = mods;
        return e;
    }
    static ChartControl::PointerInput Hover(double x, double y) {
        auto e = At(x, y);
        e.Buttons = Qt::NoButton;
        return e;
    }
    void Click(double x, double y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        chart.PointerPressed(At(x, y, mods));
        chart.PointerReleased(At(x, y, mods));
    }
    void Drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        chart.PointerPressed(At(from.x(), from.y(), mods));
        chart.PointerMoved(At((from.x() + to.x()) / 2, (from.y() + to.y()) / 2, mods));
        chart.PointerMoved(At(to.x(), to.y(), mods));
        chart.PointerReleased(At(to.x(), to.y(), mods));
    }
};

// Depth first, a parent before its children. The pointer goes into the caller's list, which must
// outlive it; null when nothing matches.
inline const ChartMenuItem* FindItem(const QList<ChartMenuItem>& items, const QString& text) {
    for (const ChartMenuItem& i : items) {
        if (i.Text == text)
            return &i;
        if (const ChartMenuItem* hit = FindItem(i.Children, text))
            return hit;
    }
    return nullptr;
}

inline QStringList TopTexts(const ChartMenu& m) {
    QStringList out;
    for (const ChartMenuItem& i : m.Items)
        out.append(i.Kind == ChartMenuItem::Kind::Separator ? QStringLiteral("—") : i.Text);
    return out;
}

}  // namespace ondel::charting::test
