#include "ChartScene.h"

#include "shared_ui/charting/ChartJobThread.h"
#include "shared_ui/charting/ChartRenderer.h"
#include "shared_ui/charting/DynamicPainter.h"
#include "shared/charting/OrderAxisPlates.h"

#include <QImage>

#include <cmath>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace ondel::chartui;
using namespace ondel::chartui::test;
using ondel::charting::Candle;
using ondel::theme::Palette;

namespace {

const QSizeF RendererSize(800, 500);

// Bumps the frame version after a change, as the control does.
void Next(ChartFrameInput& in) {
    ++in.FrameVersion;
    in.StaticDirty = false;
}

TEST(ChartJobThread, EveryJobRunsOnceInOrderWhetherTheThreadOrTheCallerRunsIt) {
    // The caller takes a job the thread has not begun, but never one whose predecessors are still running, and
    // never one the thread took: the jobs run once each, in the order handed over, before RunOrWait returns.
    ChartJobThread worker;
    std::vector<int> ran;
    std::atomic<int> running = 0;
    bool overlapped = false;
    const auto job = [&](int k) {
        return [&, k] {
            overlapped = overlapped || running.fetch_add(1) != 0;
            // Long enough that the caller often arrives while the thread is inside a job.
            for (const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(k % 5 * 4);
                 std::chrono::steady_clock::now() < until;) {
            }
            ran.push_back(k);
            running.fetch_sub(1);
        };
    };
    int next = 0;
    for (int round = 0; round < 2000; ++round) {
        // One to three jobs at a time, the caller waiting for the last or one before it.
        const int count = 1 + round % 3;
        quint64 ids[3] = {};
        for (int i = 0; i < count; ++i)
            ids[i] = worker.Start(job(next++));
        worker.RunOrWait(ids[round % 2 ? count - 1 : 0]);
        worker.RunOrWait(ids[count - 1]);
        ASSERT_EQ(ran.size(), size_t(next));
    }
    EXPECT_FALSE(overlapped);
    for (int k = 0; k < next; ++k)
        ASSERT_EQ(ran[size_t(k)], k);
}

TEST(ChartRenderer, TicksRebuildNoLayerAndAnUnchangedFrameIsServed) {
    ChartScene scene(2000, 7, 3, 3, 20, 40, RendererSize.width());
    auto& in = scene.Input;
    ChartRenderer r;
    ASSERT_TRUE(r.Render(in, RendererSize, 1));
    const auto first = r.Counters();
    EXPECT_EQ(first.StaticRebuilds, 1);
    EXPECT_EQ(first.DrawingsRebuilds, 1);
    auto& candles = *scene.Model->Candles;
    for (int i = 0; i < 600; ++i) {
        candles.last().C += (i % 2 ? 1 : -1) * 0.00001;
        scene.Model->PatchLastEma();
        Next(in);
        ASSERT_TRUE(r.Render(in, RendererSize, 1));
    }
    auto c = r.Counters();
    EXPECT_EQ(c.StaticRebuilds, 1);
    EXPECT_EQ(c.DrawingsRebuilds, 1);
    EXPECT_EQ(c.Builds, 601);
    // The same frame again is a hit; an older one too.
    EXPECT_FALSE(r.Render(in, RendererSize, 1));
    --in.FrameVersion;
    EXPECT_FALSE(r.Render(in, RendererSize, 1));
    EXPECT_EQ(r.Counters().Hits, 2);
    EXPECT_EQ(r.Counters().Builds, 601);
}

TEST(ChartRenderer, ZoomThemeAndScaleRecomposeOnce) {
    ChartScene scene(500, 7, 1, 1, 5, 0, RendererSize.width());
    auto& in = scene.Input;
    ChartRenderer r;
    r.Render(in, RendererSize, 1);
    const auto base = r.Counters();
    Next(in);
    in.Viewport.PitchPx = 12;
    in.StaticDirty = true;
    EXPECT_TRUE(r.Render(in, RendererSize, 1));
    in.StaticDirty = false;
    EXPECT_EQ(r.Counters().StaticRebuilds, base.StaticRebuilds + 1);
    EXPECT_EQ(r.Counters().DrawingsRebuilds, base.DrawingsRebuilds + 1);
    EXPECT_FALSE(r.Render(in, RendererSize, 1));
    in.Palette = Palette::Light();
    EXPECT_TRUE(r.Render(in, RendererSize, 1));
    EXPECT_FALSE(r.Render(in, RendererSize, 1));
    EXPECT_EQ(r.Counters().StaticRebuilds, base.StaticRebuilds + 2);
    EXPECT_EQ(r.Compose().pixel(3, 3), Palette::Light()->Bg);
    EXPECT_TRUE(r.Render(in, RendererSize, 2));
    EXPECT_EQ(r.StaticLayer().Image.size(), QSize(1600, 1000));
    EXPECT_EQ(r.Counters().Builds, base.Builds + 3);
}

TEST(ChartRenderer, APointerMoveComposesNothing) {
    ChartScene scene(500, 7, 2, 2, 5, 10, RendererSize.width());
    auto& in = scene.Input;
    ChartRenderer r;
    r.Render(in, RendererSize, 1);
    const auto base = r.Counters();
    for (int i = 0; i < 50; ++i) {
        in.Hover = QPointF(100 + i * 5, 200);
        r.RenderOverlay(in, RendererSize, 1);
    }
    EXPECT_EQ(r.Counters().Builds, base.Builds);
    EXPECT_EQ(r.Counters().StaticRebuilds, base.StaticRebuilds);
    EXPECT_EQ(r.Counters().OverlayPaints, 50);
    // Small pieces, not a frame: two line strips and the two plates.
    qint64 pixels = 0;
    for (const auto& piece : r.Overlay())
        pixels += qint64(piece.Image.width()) * piece.Image.height();
    EXPECT_LT(pixels, 800 * 500 / 10);
    EXPECT_EQ(r.Output()->LastCrossTime.size(), 12);   // "05 MAR 14:30"
}

TEST(ChartRenderer, TheCountdownRepaintsWhenItsSecondChanges) {
    ChartScene scene(300, 7, 0, 0, 0, 0, RendererSize.width());
    auto& in = scene.Input;
    ChartRenderer r;
    r.Render(in, RendererSize, 1);
    in.StaticDirty = false;
    in.NowMs += 10;
    EXPECT_FALSE(r.Render(in, RendererSize, 1));
    in.NowMs += 1000;
    EXPECT_TRUE(r.Render(in, RendererSize, 1));
    EXPECT_EQ(r.Counters().StaticRebuilds, 1);
}

// The plates on the price axis follow their prices top to bottom, never cover one another nor the countdown, and
// stay inside the plot, at its bottom as at its top: the countdown sits just below the last price's plate, and where
// the plot's bottom leaves it no room there it moves above the price plates; the ask's plate is shown while its price
// is above the plot, like the last price's; an order's plate at or near a price plate takes the next row on its side.
TEST(ChartRenderer, PricePlatesFollowTheirPricesAndNeverCoverOneAnother) {
    enum class Edge { Middle, Low, High };
    struct Case {
        const char* name;
        Edge edge;                    // Low: the live bar's low is the lowest price in view; High: its high is the highest
        double off;                   // the last price this far from that low or high
        double askAbove;              // the ask over the last price (0: no ask line)
        std::optional<double> order;  // a pending order this far over the last price
        std::optional<double> sl;     // its stop-loss this far over the last price
        std::optional<double> entry;  // an open position's entry this far over the last price
        int shown;                    // the order axis plates shown
    };
    const Case cases[] = {
        {"in the middle", Edge::Middle, 0, 0.0002, {}, {}, {}, 0},
        {"in the middle, an entry just above the ask", Edge::Middle, 0, 0.0002, {}, {}, 0.00022, 1},
        {"in the middle, an entry at the ask", Edge::Middle, 0, 0.0002, {}, {}, 0.0002, 1},
        {"in the middle, an order between the ask and the last price", Edge::Middle, 0, 0.0002, 0.0001, {}, {}, 1},
        {"at the low, the ask a spread above", Edge::Low, 0, 0.0002, {}, {}, {}, 0},
        {"at the low, the ask far above", Edge::Low, 0, 0.0030, {}, {}, {}, 0},
        {"at the low, no ask", Edge::Low, 0, 0, {}, {}, {}, 0},
        {"at the low, an order at the last price", Edge::Low, 0, 0.0002, 0.0, {}, {}, 1},
        {"at the low, an order above the ask", Edge::Low, 0, 0.00012, 0.00016, {}, {}, 1},
        {"just over the low, an order under the last price with its stop-loss at the low", Edge::Low, 0.00006, 0.00004,
         -0.00003, -0.00006, {}, 2},
        {"at the high, an order at the last price", Edge::High, 0, 0, 0.0, {}, {}, 1},
        {"at the high, an order just above the last price", Edge::High, 0, 0, 0.00002, {}, {}, 1},
        {"just under the high, the ask a spread above", Edge::High, 0.00006, 0.00004, {}, {}, {}, 0},
        {"just under the high, the ask above the plot", Edge::High, 0.00002, 0.00008, {}, {}, {}, 0},
        {"just under the high, an order at the ask", Edge::High, 0.00006, 0.00004, 0.00004, {}, {}, 1},
        {"just under the high, an order at the last price", Edge::High, 0.00006, 0.00004, 0.0, {}, {}, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ChartScene scene(300, 7, 0, 0, 0, 0, RendererSize.width());
        auto& in = scene.Input;
        if (k.edge == Edge::Low)
            scene.CloseAtTheBottom(k.off);
        else if (k.edge == Edge::High)
            scene.CloseAtTheTop(k.off);
        const double last = scene.Model->LastPrice();
        scene.Model->Ask = k.askAbove > 0 ? last + k.askAbove : 0;
        if (k.order) {
            ondel::charting::PendingOverlay o;
            o.OrderId = QStringLiteral("O1");
            o.IsBuy = true;
            o.IsLimit = true;
            o.Volume = 0.1;
            o.EntryPrice = last + *k.order;
            if (k.sl)
                o.SlPrice = last + *k.sl;
            o.Digits = 5;
            o.ContractSize = 100000;
            in.PendingOrders.append(o);
        }
        if (k.entry) {
            ondel::charting::PositionOverlay p;
            p.PositionId = QStringLiteral("P1");
            p.IsBuy = true;
            p.Volume = 0.1;
            p.OpenPrice = last + *k.entry;
            p.Digits = 5;
            p.ContractSize = 100000;
            in.Position = p;
        }
        ChartRenderer r;
        ASSERT_TRUE(r.Render(in, RendererSize, 1));
        // The plates as the dynamic pass paints them, in the view that frame was painted in.
        ChartFrameOutput out = *r.Output();
        ChartPaints paints;
        paints.Ensure(in.Palette, scene.Model->Visual());
        ChartFrame f(in, paints, out);
        f.W = float(RendererSize.width());
        f.H = float(RendererSize.height());
        f.MainH = out.CachedMainH;
        QImage image(RendererSize.toSize(), QImage::Format_ARGB32_Premultiplied);
        ChartCanvas::Tape tape;
        {
            ChartCanvas c(image, 1);
            c.RecordInto(tape);
            DynamicPainter::PricePlates(f, c);
            DynamicPainter::OrderAxisPlates(f, c);
        }
        struct Shown { std::string name; QRectF rect; std::optional<double> price; };
        QList<Shown> plates;
        for (const ChartCanvasCall& call : tape) {
            if (call.Kind != ChartCanvasCall::Op::FillRect)
                continue;
            const QRectF rect(call.A, call.B, call.C, call.D);
            if (call.Paint == paints.PlateFill)
                plates.append({"last price", rect, last});
            else if (call.Paint == paints.AskPlateFill)
                plates.append({"ask", rect, scene.Model->Ask});
            else if (call.Paint == paints.CountdownFill)
                plates.append({"countdown", rect, {}});
        }
        EXPECT_EQ(out.LastOrderAxisPlates, k.shown);
        QList<ondel::charting::PositionOverlay> positions;
        if (in.Position)
            positions.append(*in.Position);
        const auto made = ondel::charting::OrderAxisPlates::Build(positions, in.PendingOrders,
                                                                  scene.Model->Visual().PositionLines,
                                                                  ondel::charting::DragHandle::None, {}, 0);
        ASSERT_EQ(out.LastAxisPlateYs.size(), made.size());
        for (qsizetype i = 0; i < made.size(); ++i) {
            const float y = out.LastAxisPlateYs[i];
            if (std::isfinite(y) && f.Y(made[i].Price) >= 8 && f.Y(made[i].Price) <= f.PlotBottom() - 8)
                plates.append({"order " + std::to_string(i), QRectF(QPointF(f.PlotRight(), y - 8), QPointF(f.W, y + 8)),
                               made[i].Price});
        }
        ASSERT_EQ(plates.size(), 2 + (k.askAbove > 0) + k.shown);
        const double yl = f.Y(last);
        if (k.edge == Edge::Low && k.off == 0) {
            EXPECT_GT(yl + 8 + 18, f.PlotBottom()) << "the countdown has no room below the last price's plate";
        }
        if (k.edge == Edge::High && k.askAbove > 0) {
            EXPECT_LT(yl - 16 - 8, 0) << "no plate has room above the last price's";
        }
        // Plates that touch share an edge, which float and double rows may put a hair apart.
        for (auto& p : plates)
            p.rect.adjust(0, 0.01, 0, -0.01);
        for (qsizetype a = 0; a < plates.size(); ++a) {
            const auto& [name, rect, price] = plates[a];
            EXPECT_GE(rect.top(), 0) << name << " above the plot";
            EXPECT_LE(rect.bottom(), f.PlotBottom()) << name << " below the plot";
            if (name == "countdown" && k.edge == Edge::Middle && !k.entry && !k.order) {
                EXPECT_NEAR(rect.top(), yl + 10, 0.05) << "just below the last price's plate";
            }
            for (qsizetype b = a + 1; b < plates.size(); ++b) {
                EXPECT_FALSE(rect.intersects(plates[b].rect)) << name << " over " << plates[b].name;
                // Top to bottom in price order: a higher price never below a lower one.
                if (price && plates[b].price && *price != *plates[b].price) {
                    EXPECT_EQ(*price > *plates[b].price, rect.center().y() < plates[b].rect.center().y())
                        << name << " at " << *price << ", " << plates[b].name << " at " << *plates[b].price;
                }
            }
        }
    }
}

// A position's and a pending order's levels just below the plot: their lines are not painted over the time axis
// (their edge markers tell them inside the plot), and one at the plot's bottom is painted inside it.
TEST(ChartRenderer, TradingLinesStayInsideThePlot) {
    for (const double under : {4.0, 12.0, -1.0}) {
        SCOPED_TRACE(under);
        ChartScene scene(300, 7, 0, 0, 0, 0, RendererSize.width());
        scene.Model->SetStudies({});
        ChartRenderer first;
        ASSERT_TRUE(first.Render(scene.Input, RendererSize, 1));
        ChartFrameOutput out = *first.Output();
        ChartPaints paints;
        paints.Ensure(scene.Input.Palette, scene.Model->Visual());
        ChartFrame f(scene.Input, paints, out);
        f.W = float(RendererSize.width());
        f.H = float(RendererSize.height());
        f.MainH = out.CachedMainH;
        const float pb = f.PlotBottom();
        const double level = f.PriceAtY(pb + under);
        ondel::charting::PositionOverlay p;
        p.PositionId = QStringLiteral("P1");
        p.IsBuy = false;
        p.Volume = 0.1;
        p.OpenPrice = level;
        p.SlPrice = level;
        p.Digits = 5;
        p.ContractSize = 100000;
        scene.Input.Position = p;
        ondel::charting::PendingOverlay o;
        o.OrderId = QStringLiteral("O1");
        o.IsBuy = true;
        o.IsLimit = true;
        o.Volume = 0.1;
        o.EntryPrice = level;
        o.TpPrice = level;
        o.Digits = 5;
        o.ContractSize = 100000;
        scene.Input.PendingOrders.append(o);
        ChartRenderer r;
        ASSERT_TRUE(r.Render(scene.Input, RendererSize, 1));
        ASSERT_EQ(r.Output()->CachedMainH, out.CachedMainH);
        const QImage& img = r.DynamicLayer().Image;
        int painted = 0, inside = 0;
        for (int y = int(std::ceil(pb)) + 1; y < int(out.CachedMainH); ++y)
            for (int x = 0; x < int(f.PlotRight()); ++x)
                painted += qAlpha(img.pixel(x, y)) != 0;
        const int row = int(std::lround(pb + under));
        if (under < 0)
            for (int x = 0; x < int(f.PlotRight()); ++x)
                inside += qAlpha(img.pixel(x, row)) != 0;
        EXPECT_EQ(painted, 0) << "pixels of the dynamic layer over the time axis";
        if (under < 0) {
            EXPECT_GT(inside, 100) << "a level inside the plot keeps its line";
        }
    }
}

// Finds the run of `color` pixels on a row around x: (first, length).
std::pair<int, int> PixelRun(const QImage& img, int y, int x, QRgb color) {
    int a = x;
    while (a > 0 && img.pixel(a - 1, y) == color)
        --a;
    int b = a;
    while (b < img.width() && img.pixel(b, y) == color)
        ++b;
    return {a, b - a};
}

TEST(ChartRenderer, CandlesAreCrispAtEveryScale) {
    for (const qreal dpr : {1.0, 1.5, 2.0}) {
        auto model = MakeModel(60);
        auto& k = *model->Candles;
        for (auto& c : k)
            c = Candle(1.0, 1.03, 0.98, 1.02, 10);
        k[30] = Candle(1.01, 1.03, 0.98, 1.01, 10);   // a doji
        auto visual = model->Visual();
        visual.CandleUpWickColor = QStringLiteral("#FF0000");
        visual.CandleUpBorderColor = QStringLiteral("#3CC98A");
        model->SetVisual(visual);
        auto in = MakeInput(*model, 400, 7);
        in.Viewport.LeftmostGlobalIndex = 0;
        in.ShowEma = false;
        ChartRenderer r;
        r.Render(in, QSizeF(400, 300), dpr);
        const QImage& img = r.StaticLayer().Image;
        const auto& out = *r.Output();
        const QRgb body = 0xFF3CC98A, wick = 0xFFFF0000;
        const auto devY = [&](double price) {
            return int(std::floor(((out.CachedHi - price) / (out.CachedHi - out.CachedLo) * (300 - 40) + 12) * dpr));
        };
        const int x = int(std::floor(((20 - out.CachedLeftGlobal) * 7 + 4) * dpr));
        const auto [bodyLeft, bodyWidth] = PixelRun(img, devY(1.01), x, body);
        EXPECT_EQ(bodyWidth % 2, 1) << "scale " << dpr;
        EXPECT_GE(bodyWidth, 3);
        const auto [wickLeft, wickWidth] = PixelRun(img, devY(1.025), x, wick);
        EXPECT_EQ(wickWidth, 1) << "scale " << dpr;
        EXPECT_EQ(wickLeft, bodyLeft + bodyWidth / 2) << "scale " << dpr;
        // The doji's body is one device pixel high, across the wick's column.
        const int dx = int(std::floor(((30 - out.CachedLeftGlobal) * 7 + 4) * dpr));
        const auto [dojiWick, dojiWickWidth] = PixelRun(img, devY(1.025), dx, wick);
        ASSERT_EQ(dojiWickWidth, 1) << "scale " << dpr;
        int rows = 0;
        for (int y = devY(1.03) - 2; y <= devY(0.98) + 2; ++y)
            rows += img.pixel(dojiWick - 1, y) == body && img.pixel(dojiWick, y) == body;
        EXPECT_EQ(rows, 1) << "scale " << dpr;
    }
}

TEST(ChartRenderer, AnyRangeIsFiniteAndEveryLoopEnds) {
    struct Case {
        const char* Name;
        std::function<void(QList<Candle>&)> Set;
    };
    const Case cases[] = {
        {"highs of 1e300", [](QList<Candle>& k) { k[5].H = 1e300; }},
        {"lows of -1e300", [](QList<Candle>& k) { k[5].L = -1e300; }},
        {"equal prices", [](QList<Candle>& k) { for (auto& c : k) c = Candle(1.2, 1.2, 1.2, 1.2, 1); }},
        {"flat at 1e15", [](QList<Candle>& k) { for (auto& c : k) c = Candle(1e15, 1e15, 1e15, 1e15, 1); }},
        {"ticks below the resolution", [](QList<Candle>& k) { for (int i = 0; i < k.size(); ++i) k[i] = Candle(1e15, 1e15 + 0.5 * (i % 2), 1e15, 1e15, 1); }},
        {"not a number", [](QList<Candle>& k) { k[3].H = std::numeric_limits<double>::quiet_NaN(); k[4].L = -std::numeric_limits<double>::infinity(); }},
    };
    for (const auto& c : cases) {
        ChartScene scene(80, 7, 1, 1, 26, 5, RendererSize.width());
        c.Set(*scene.Model->Candles);
        scene.Model->RecomputeEma();
        scene.Input.Hover = QPointF(300, 200);
        ChartRenderer r;
        r.Render(scene.Input, RendererSize, 1.5);
        r.RenderOverlay(scene.Input, RendererSize, 1.5);
        const auto& out = *r.Output();
        EXPECT_TRUE(std::isfinite(out.CachedHi) && std::isfinite(out.CachedLo)) << c.Name;
        EXPECT_GT(out.CachedHi - out.CachedLo, 0) << c.Name;
    }
    const auto empty = MakeModel(0);
    ChartRenderer r;
    r.Render(MakeInput(*empty), RendererSize, 1);
    // No candles: the raw range 0 … 1 with the default margins of 8 % below and 10 % above.
    EXPECT_DOUBLE_EQ(r.Output()->CachedLo, -0.08);
    EXPECT_DOUBLE_EQ(r.Output()->CachedHi, 1.1);
}

TEST(ChartRenderer, ChartsOfTwoWindowsPaintAtTheSameTime) {
    // Each window renders on its own thread: nothing of one chart's paints may reach the other.
    const auto run = [](std::shared_ptr<const ondel::theme::Palette> palette, QRgb* seen, int* mismatches) {
        ChartScene scene(400, 7, 2, 2, 10, 10, 600);
        scene.Input.Palette = palette;
        ChartRenderer r;
        for (int i = 0; i < 40; ++i) {
            ++scene.Input.FrameVersion;
            scene.Input.StaticDirty = i % 4 == 0;
            r.Render(scene.Input, QSizeF(600, 400), 1);
            if (r.StaticLayer().Image.pixel(2, 2) != palette->Bg)
                ++*mismatches;
        }
        *seen = r.Compose().pixel(2, 2);
    };
    QRgb dark = 0, light = 0;
    int darkBad = 0, lightBad = 0;
    std::thread a(run, Palette::Dark(), &dark, &darkBad);
    std::thread b(run, Palette::Light(), &light, &lightBad);
    a.join();
    b.join();
    EXPECT_EQ(dark, Palette::Dark()->Bg);
    EXPECT_EQ(light, Palette::Light()->Bg);
    EXPECT_EQ(darkBad, 0);
    EXPECT_EQ(lightBad, 0);
}

}  // namespace

TEST(ChartRenderer, TheTradeHistoryRepaintsWithItsListNotWithTicksOrHover) {
    ChartScene scene(2000, 7, 0, 0, 0, 60, RendererSize.width());
    auto& in = scene.Input;
    ChartRenderer r;
    ASSERT_TRUE(r.Render(in, RendererSize, 1));
    const auto hits = r.Output()->TradeHistoryHits;
    ASSERT_FALSE(hits.isEmpty());
    for (int i = 0; i < 5; ++i) {
        Next(in);
        r.Render(in, RendererSize, 1);
    }
    in.HoverTrade = ChartFrameInput::TradeHover{hits.first().Mark, hits.first().IsExit, hits.first().X, hits.first().Y};
    Next(in);
    r.Render(in, RendererSize, 1);
    EXPECT_EQ(r.Counters().StaticRebuilds, 1);
    EXPECT_EQ(r.Output()->TradeHistoryHits.size(), hits.size()) << "every frame answers the painted marks";

    in.TradeHistory.removeLast();
    Next(in);
    r.Render(in, RendererSize, 1);
    EXPECT_EQ(r.Counters().StaticRebuilds, 2) << "a changed list repaints the history once";
    Next(in);
    r.Render(in, RendererSize, 1);
    EXPECT_EQ(r.Counters().StaticRebuilds, 2);

    // A mark changed in place, the list as long as before.
    in.TradeHistory.first().IsBuy = !in.TradeHistory.first().IsBuy;
    Next(in);
    r.Render(in, RendererSize, 1);
    EXPECT_EQ(r.Counters().StaticRebuilds, 3) << "a mark changed in place repaints the history";
}

TEST(ChartRenderer, ATickHandsOnOnlyTheTilesWhosePixelsChanged) {
    ChartScene scene(2000, 7, 20, 20, 0, 0, RendererSize.width());
    auto& in = scene.Input;
    ChartRenderer r;
    ASSERT_TRUE(r.Render(in, RendererSize, 1));
    Next(in);
    ASSERT_TRUE(r.Render(in, RendererSize, 1));
    EXPECT_TRUE(r.DynamicLayer().Dirty.isEmpty()) << "the same picture again changes no tile";
    const qsizetype painted = r.DynamicTiles().size();
    scene.Model->Candles->last().C += 0.00004;
    Next(in);
    ASSERT_TRUE(r.Render(in, RendererSize, 1));
    EXPECT_FALSE(r.DynamicLayer().Dirty.isEmpty());
    EXPECT_LT(r.DynamicLayer().Dirty.size() * 2, painted) << "the lines across the chart stay as they were";
}

namespace {

// One change of the overlays or of the market, as a control makes it between two frames.
struct OverlayStep {
    const char* Name;
    std::function<void(ChartScene&)> Change;
};

}  // namespace

// While an order's entry line is dragged, "release to confirm" stands left of the line's own label: the frame differs
// from the same line at rest only outside the label.
TEST(ChartRenderer, ReleaseToConfirmStandsClearOfTheDraggedOrdersLabel) {
    const auto model = MakeModel(300);
    ChartFrameInput in = MakeInput(*model, RendererSize.width());
    ondel::charting::PendingOverlay o;
    o.OrderId = QStringLiteral("O1");
    o.IsBuy = true;
    o.IsLimit = true;
    o.Volume = 0.2;
    o.EntryPrice = model->LastPrice() - 0.001;
    o.Digits = 5;
    o.ContractSize = 100000;
    in.PendingOrders = {o};
    const double preview = o.EntryPrice - 0.0004;
    ChartFrameInput rest = in;
    rest.PendingOrders[0].EntryPrice = preview;
    in.Dragging = ondel::charting::DragHandle::PendingEntry;
    in.DraggingPositionId = o.OrderId;
    in.DragPreviewPrice = preview;
    ChartRenderer dragged, still;
    ASSERT_TRUE(dragged.Render(in, RendererSize, 1));
    ASSERT_TRUE(still.Render(rest, RendererSize, 1));
    std::optional<ondel::charting::ChartHit::Rect> label;
    for (const auto& hit : dragged.Output()->LabelHits)
        if (hit.Target.Line && hit.Target.Line->Id == o.OrderId)
            label = hit.Rect;
    ASSERT_TRUE(label);
    const QImage& a = dragged.DynamicLayer().Image;
    const QImage& b = still.DynamicLayer().Image;
    ASSERT_EQ(a.size(), b.size());
    const double lineY = label->Bottom();   // the label sits on the line
    int hint = 0, onLabel = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // The line's own row is painted as dragged: only the text above it is compared.
            if (a.pixel(x, y) == b.pixel(x, y) || y >= std::floor(lineY) - 2)
                continue;
            ++hint;
            onLabel += label->Contains(x + 0.5, y + 0.5);
        }
    EXPECT_GT(hint, 20) << "the hint is painted";
    EXPECT_EQ(onLabel, 0) << "none of it over the label " << label->X << "," << label->Y << " " << label->W << "x" << label->H;
}

TEST(ChartRenderer, ADynamicPassDrawsOnlyTheTilesItChangedAndEndsAsAWholePaint) {
    ChartScene scene(2000, 7, 20, 20, 10, 0, RendererSize.width());
    auto& in = scene.Input;
    in.PendingCancelOffered = true;
    ChartRenderer r;
    ASSERT_TRUE(r.Render(in, RendererSize, 1));
    const qsizetype painted = r.DynamicTiles().size();
    qint64 drawn = r.Counters().DynamicTilesDrawn;

    Next(in);
    ASSERT_TRUE(r.Render(in, RendererSize, 1));
    EXPECT_EQ(r.Counters().DynamicTilesDrawn, drawn) << "the same picture again draws no tile";

    scene.Model->Candles->last().C += 0.00004;
    scene.Model->PatchLastEma();
    Next(in);
    ASSERT_TRUE(r.Render(in, RendererSize, 1));
    EXPECT_GT(r.Counters().DynamicTilesDrawn, drawn);
    // The legends' values and the sub-pane's live bar change with the tick; the lines across the chart are kept.
    EXPECT_LT((r.Counters().DynamicTilesDrawn - drawn) * 2, painted) << "the lines across the chart are kept";

    const auto& k = *scene.Model->Candles;
    const OverlayStep steps[] = {
        {"tick", [](ChartScene& s) { s.Model->Candles->last().C -= 0.00002; }},
        {"a long bar", [](ChartScene& s) {
             s.Model->Candles->last().H += 0.0009;
             s.Model->Candles->last().C += 0.0008;
         }},
        {"live P/L", [](ChartScene& s) { s.Input.Position->LivePnl += 12.5; }},
        {"countdown", [](ChartScene& s) { s.Input.NowMs += 1000; }},
        {"hover on a pending label", [](ChartScene& s) { s.Input.HoverPendingLabelId = s.Input.PendingOrders[1].OrderId; }},
        {"pending order gone", [](ChartScene& s) { s.Input.PendingOrders.removeAt(3); }},
        {"stop-loss moved", [](ChartScene& s) { *s.Input.OtherPositions[2].SlPrice += 0.0003; }},
        {"position closed", [](ChartScene& s) { s.Input.OtherPositions.removeAt(4); }},
        {"ask line", [&](ChartScene& s) { s.Model->Candles->last().C = k[k.size() - 2].C; }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Change(scene);
        scene.Model->PatchLastEma();
        Next(in);
        drawn = r.Counters().DynamicTilesDrawn;
        ASSERT_TRUE(r.Render(in, RendererSize, 1));
        EXPECT_GT(r.Counters().DynamicTilesDrawn, drawn) << "every step changes some pixels";
        ChartRenderer whole;
        ASSERT_TRUE(whole.Render(in, RendererSize, 1));
        EXPECT_TRUE(r.DynamicLayer().Image == whole.DynamicLayer().Image) << "the kept tiles hold what a whole paint gives";
        EXPECT_EQ(r.DynamicTiles(), whole.DynamicTiles());
        EXPECT_EQ(r.Output()->LabelHits.size(), whole.Output()->LabelHits.size());
        EXPECT_EQ(r.Output()->LastAxisPlateYs, whole.Output()->LastAxisPlateYs);
    }
}

// A tick that leaves the positions and orders as they were reuses their lines and labels: whatever moves under or
// over them (the live bar under a plate, the pointer, a selection, a drag) must still come out as a whole paint.
TEST(ChartRenderer, KeptTradingLabelsRepaintWhatMovesUnderAndOverThem) {
    ChartScene scene(2000, 7, 20, 20, 0, 0, RendererSize.width());
    auto& in = scene.Input;
    in.TagsOffered = true;
    in.PendingCancelOffered = true;
    in.LegRemoveOffered = true;
    ChartRenderer r;
    ASSERT_TRUE(r.Render(in, RendererSize, 1));
    // The centre of the first close mark drawn (a selected tag's).
    const auto closeMark = [&] {
        for (const auto& hit : r.Output()->LabelHits)
            if (hit.CloseRect)
                return QPointF(hit.CloseRect->X + hit.CloseRect->W / 2, hit.CloseRect->Y + hit.CloseRect->H / 2);
        return QPointF(-100, -100);
    };
    // Every P/L by a different amount: some tags' texts change width.
    const auto movePnl = [](ChartScene& s) {
        for (qsizetype i = 0; i < s.Input.OtherPositions.size(); ++i)
            s.Input.OtherPositions[i].LivePnl += (i % 3 ? 1 : -1) * (0.7 + 10.0 * double(i % 4));
    };
    // The centre of an edge summary, else of the first tag.
    const auto overPlate = [&] {
        const auto& out = *r.Output();
        if (!out.LastEdgeSummaries.isEmpty())
            return QPointF(out.LastEdgeSummaries[0].X + 5, out.LastEdgeSummaries[0].Y + 5);
        for (const auto& hit : out.LabelHits)
            if (!hit.Target.PositionIds.isEmpty())
                return QPointF(hit.Rect.X + hit.Rect.W / 2, hit.Rect.Y + hit.Rect.H / 2);
        return QPointF(-100, -100);
    };
    using ondel::charting::ChartLineInteraction;
    using ondel::charting::DragHandle;
    const OverlayStep steps[] = {
        {"the same again", [](ChartScene&) {}},
        // Within the range shown, which a tick does not change.
        {"the live bar spans the range under the labels", [&](ChartScene& s) {
             const auto v = ChartRenderer::ViewOf(s.Input, RendererSize, {});
             auto& k = *s.Model->Candles;
             for (int i = v.First; i < v.End; ++i) {
                 k.last().H = std::max(k.last().H, k[i].H);
                 k.last().L = std::min(k.last().L, k[i].L);
             }
         }},
        {"tick", [](ChartScene& s) { s.Model->Candles->last().C += 0.00003; }},
        {"the live bar shrinks", [&](ChartScene& s) {
             auto& last = s.Model->Candles->last();
             last.H = std::max(last.O, last.C) + 0.00002;
             last.L = std::min(last.O, last.C) - 0.00002;
         }},
        {"a position selected", [](ChartScene& s) {
             s.Input.Lines.Selected = ChartLineInteraction::Line{ChartLineInteraction::Kind::PositionEntry, s.Input.OtherPositions[3].PositionId};
         }},
        {"pointer on its close mark", [&](ChartScene& s) { s.Input.Hover = closeMark(); }},
        {"tick under the pointer", [](ChartScene& s) { s.Model->Candles->last().C -= 0.00002; }},
        {"pointer gone", [](ChartScene& s) { s.Input.Hover.reset(); }},
        {"a leg highlighted", [](ChartScene& s) {
             s.Input.Lines.Hovered = ChartLineInteraction::Line{ChartLineInteraction::Kind::PositionSl, s.Input.OtherPositions[5].PositionId};
         }},
        {"a stop-loss dragged", [](ChartScene& s) {
             s.Input.Dragging = DragHandle::StopLoss;
             s.Input.DraggingPositionId = s.Input.OtherPositions[5].PositionId;
             s.Input.DragPreviewPrice = s.Model->LastPrice() - 0.0004;
         }},
        {"the drag moves", [](ChartScene& s) { s.Input.DragPreviewPrice += 0.0001; }},
        {"the drag ends", [](ChartScene& s) { s.Input.Dragging = DragHandle::None; }},
        {"a pending order's level moves", [](ChartScene& s) { s.Input.PendingOrders[2].EntryPrice += 0.0002; }},
        {"every P/L moves", [](ChartScene& s) {
             for (auto& p : s.Input.OtherPositions)
                 p.LivePnl -= 3.25;
         }},
        {"tick after all", [](ChartScene& s) { s.Model->Candles->last().C += 0.00001; }},
        // The tags are painted anew when only P/L moves, everything else is played from what was kept.
        {"a tag's P/L turns wide", [](ChartScene& s) { s.Input.OtherPositions[0].LivePnl = -123456.78; }},
        {"the selected position's P/L moves", [](ChartScene& s) { s.Input.OtherPositions[3].LivePnl += 7.5; }},
        {"a stop-loss moves as every P/L moves", [&](ChartScene& s) {
             *s.Input.OtherPositions[6].SlPrice += 0.0002;
             movePnl(s);
         }},
        {"every P/L moves again", [&](ChartScene& s) { movePnl(s); }},
        {"a position closes as every P/L moves", [&](ChartScene& s) {
             s.Input.OtherPositions.removeAt(1);
             movePnl(s);
         }},
        {"every P/L moves after the close", [&](ChartScene& s) { movePnl(s); }},
        {"pointer on a summary or tag", [&](ChartScene& s) { s.Input.Hover = overPlate(); }},
        {"every P/L moves under the pointer", [&](ChartScene& s) { movePnl(s); }},
        {"pointer gone again", [](ChartScene& s) { s.Input.Hover.reset(); }},
        // The candles under the tags' plates are kept as images by what shapes them.
        // Rising candles turn falling and back, within the range shown.
        {"the candles under the tags change", [](ChartScene& s) {
             auto& k = *s.Model->Candles;
             for (qsizetype i = k.size() - 30; i < k.size() - 1; ++i)
                 std::swap(k[i].O, k[i].C);
         }},
        {"every P/L moves over the changed candles", [&](ChartScene& s) { movePnl(s); }},
        {"the candles under the tags change back", [](ChartScene& s) {
             auto& k = *s.Model->Candles;
             for (qsizetype i = k.size() - 30; i < k.size() - 1; ++i)
                 std::swap(k[i].O, k[i].C);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Change(scene);
        scene.Model->PatchLastEma();
        Next(in);
        ASSERT_TRUE(r.Render(in, RendererSize, 1));
        ChartRenderer whole;
        ASSERT_TRUE(whole.Render(in, RendererSize, 1));
        EXPECT_TRUE(r.DynamicLayer().Image == whole.DynamicLayer().Image);
        const auto& a = *r.Output();
        const auto& b = *whole.Output();
        EXPECT_EQ(a.LabelHits, b.LabelHits);
        ASSERT_EQ(a.LastLeftLabels.size(), b.LastLeftLabels.size());
        for (qsizetype i = 0; i < a.LastLeftLabels.size(); ++i)
            EXPECT_EQ(a.LastLeftLabels[i].Text, b.LastLeftLabels[i].Text);
        EXPECT_EQ(a.LastExpandedPanel, b.LastExpandedPanel);
        EXPECT_EQ(a.LastSelectedTagRect, b.LastSelectedTagRect);
        EXPECT_EQ(a.ExpandedPositionGroup, b.ExpandedPositionGroup);
        EXPECT_EQ(a.LastCrossHover, b.LastCrossHover);
        EXPECT_EQ(a.PositionLabelGroups.size(), b.PositionLabelGroups.size());
    }
}

// The window's textures keep the layer images they were made of until the next frame replaces them: the layers
// are then painted on other images, which must come out as a renderer painting from nothing paints them.
TEST(ChartRenderer, LayersThatTexturesStillHoldPaintAsAFreshRendererPaintsThem) {
    ChartScene scene(500, 7, 2, 2, 12, 0, RendererSize.width());
    auto& in = scene.Input;
    const auto all = scene.Model->Drawings;
    const OverlayStep steps[] = {
        {"first frame", [](ChartScene&) {}},
        {"new range", [](ChartScene& s) { s.Model->Candles->last().H += 0.002; }},
        {"fewer drawings", [&](ChartScene& s) { s.Model->Drawings = std::make_shared<ondel::charting::DrawingList>(all->mid(5)); }},
        {"no drawings", [](ChartScene& s) { s.Model->Drawings = std::make_shared<ondel::charting::DrawingList>(); }},
        {"the range again", [](ChartScene& s) { s.Model->Candles->last().H -= 0.001; }},
        {"every drawing back", [&](ChartScene& s) { s.Model->Drawings = all; }},
        {"one drawing moved", [&](ChartScene& s) {
             auto moved = *all;
             moved[3] = moved[3].WithY2(moved[3].Y2() + 0.0005);
             s.Model->Drawings = std::make_shared<ondel::charting::DrawingList>(moved);
         }},
        {"light theme", [](ChartScene& s) { s.Input.Palette = Palette::Light(); }},
    };
    ChartRenderer r;
    QImage heldStatic, heldDrawings;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Change(scene);
        Next(in);
        in.StaticDirty = true;
        ASSERT_TRUE(r.Render(in, RendererSize, 1));
        heldStatic = r.StaticLayer().Image;
        heldDrawings = r.DrawingsLayer().Image;
        ChartRenderer fresh;
        ASSERT_TRUE(fresh.Render(in, RendererSize, 1));
        EXPECT_TRUE(r.StaticLayer().Image == fresh.StaticLayer().Image);
        EXPECT_TRUE(r.DrawingsLayer().Image == fresh.DrawingsLayer().Image);
    }
    EXPECT_EQ(r.Counters().StaticRebuilds, qint64(std::size(steps)));
}

// What one renderer painted and answered over a run of frames.
struct ChartRunFrame {
    QImage Frame;
    std::shared_ptr<const ChartFrameOutput> Out;
};
struct ChartRun {
    std::vector<ChartRunFrame> Frames;
    ChartRenderCounters Counters;
};

// Paints a run of zooms, pans, ticks and hovered history trades on a thread of its own, so that it starts from
// empty sprite and text caches. `warmAt` first paints the chart elsewhere (panned by that many bars, hovering its
// trades) on the same thread, so that the sprites the run meets were first made at other places.
ChartRun PaintChartRun(bool parallel, qreal dpr, double warmAt) {
    ChartRun run;
    std::thread([&] {
        if (warmAt != 0) {
            ChartScene warm(3000, 5.3, 8, 8, 20, 300, RendererSize.width());
            warm.Input.Viewport.LeftmostGlobalIndex += warmAt;
            ChartRenderer r;
            r.SetParallel(false);
            r.Render(warm.Input, RendererSize, dpr);
            const auto hits = r.Output()->TradeHistoryHits;
            for (qsizetype k = 0; k < hits.size(); k += 3) {
                warm.Input.HoverTrade = ChartFrameInput::TradeHover{hits[k].Mark, hits[k].IsExit, hits[k].X, hits[k].Y};
                Next(warm.Input);
                r.Render(warm.Input, RendererSize, dpr);
            }
        }
        ChartScene s(3000, 5, 8, 8, 20, 300, RendererSize.width());
        auto& in = s.Input;
        ChartRenderer r;
        r.SetParallel(parallel);
        const auto frame = [&] {
            ++in.FrameVersion;
            r.Render(in, RendererSize, dpr);
            run.Frames.push_back({r.Compose(), r.Output()});
            in.StaticDirty = false;
        };
        const auto hover = [&](qsizetype k) {
            const auto& hits = r.Output()->TradeHistoryHits;
            if (hits.isEmpty())
                return;
            const auto& h = hits[k % hits.size()];
            in.HoverTrade = ChartFrameInput::TradeHover{h.Mark, h.IsExit, h.X, h.Y};
        };
        frame();
        for (int i = 0; i < 6; ++i) {
            in.Viewport.PitchPx = 5 * (i % 2 ? 1.0 : 1.15) + i * 0.07;
            in.StaticDirty = true;
            frame();
            s.Model->Candles->last().C += (i % 2 ? 1 : -1) * 0.00002;
            s.Model->PatchLastEma();
            frame();
            hover(i * 7);
            frame();
            // A zoom under a hovered trade, then with the pointer gone.
            in.Viewport.LeftmostGlobalIndex -= 2.5 + i * 1.37;
            in.StaticDirty = true;
            frame();
            in.HoverTrade.reset();
            in.Viewport.LeftmostGlobalIndex -= 0.625;
            in.StaticDirty = true;
            frame();
        }
        run.Counters = r.Counters();
    }).join();
    return run;
}

TEST(ChartRenderer, AZoomPaintsTheStaticLayerBesideTheOthersAsOneThreadPaintsIt) {
    // The rendering thread's sprites were first made at other places than the run's: the worker paints with
    // them, so the frames are the ones that thread alone paints, to the byte, and so are the answers.
    for (const qreal dpr : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(dpr);
        const ChartRun one = PaintChartRun(false, dpr, -17.3), two = PaintChartRun(true, dpr, -17.3);
        ASSERT_EQ(one.Frames.size(), two.Frames.size());
        for (size_t i = 0; i < one.Frames.size(); ++i) {
            SCOPED_TRACE(i);
            const ChartFrameOutput &a = *one.Frames[i].Out, &b = *two.Frames[i].Out;
            EXPECT_TRUE(one.Frames[i].Frame == two.Frames[i].Frame);
            EXPECT_EQ(a.CachedVolHi, b.CachedVolHi);
            EXPECT_EQ(a.CachedPanes, b.CachedPanes);
            EXPECT_EQ(a.LastTimeAxisLabels, b.LastTimeAxisLabels);
            EXPECT_EQ(a.LastTradeHistoryMarks, b.LastTradeHistoryMarks);
            ASSERT_EQ(a.TradeHistoryHits.size(), b.TradeHistoryHits.size());
            for (qsizetype k = 0; k < a.TradeHistoryHits.size(); ++k)
                EXPECT_EQ(QPointF(a.TradeHistoryHits[k].X, a.TradeHistoryHits[k].Y), QPointF(b.TradeHistoryHits[k].X, b.TradeHistoryHits[k].Y));
            ASSERT_EQ(a.LegendRows.size(), b.LegendRows.size());
            for (qsizetype k = 0; k < a.LegendRows.size(); ++k)
                EXPECT_EQ(a.LegendRows[k].Row, b.LegendRows[k].Row);
            EXPECT_EQ(a.LegendHits.size(), b.LegendHits.size());
            EXPECT_EQ(a.LegendToggle, b.LegendToggle);
            EXPECT_EQ(a.LabelHits, b.LabelHits);
            EXPECT_EQ(a.LastAxisPlateYs, b.LastAxisPlateYs);
            EXPECT_EQ(a.LastOrderAxisPlates, b.LastOrderAxisPlates);
        }
        // Every zoom without a hovered trade paints beside the other layers.
        EXPECT_EQ(two.Counters.ParallelRebuilds, 1 + 6 + 6);
        EXPECT_EQ(one.Counters.ParallelRebuilds, 0);
        EXPECT_EQ(two.Counters.StaticRebuilds, one.Counters.StaticRebuilds);
        EXPECT_EQ(two.Counters.DrawingsRebuilds, one.Counters.DrawingsRebuilds);
    }
}
