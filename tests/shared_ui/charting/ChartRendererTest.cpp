#include "ChartScene.h"

#include "shared/charting/CrispStroke.h"
#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartRenderer.h"

#include <QImage>
#include <QPainter>

#include <cmath>

#include <algorithm>
#include <functional>
#include <thread>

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

namespace {

// A translucent background whose every pixel differs from its neighbours, premultiplied as the layers are.
void VaryingTranslucentBackground(QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba((x * 7) % 256, (y * 5) % 256, (x + y) % 256, 128 + (x * 3 + y) % 128));
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int MaxChannelDiff(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

}  // namespace

TEST(ChartCanvasSprite, ASpriteLooksAsTheShapePaintedInPlaceAtEveryScaleAndPhase) {
    const ChartPaint text = ChartPaint::Text(0xFF2962FF, QStringLiteral("IBM Plex Sans"), 11);
    const ChartPaint halo = ChartPaint::Text(0xF0101010, QStringLiteral("IBM Plex Sans"), 11);
    const auto shape = [&](ChartCanvas& c, QPointF at) {
        const QRectF r(at.x(), at.y(), 61.5, 15);
        c.FillRoundRect(r, 2, ChartPaint::Fill(0xFF131722, true));
        c.StrokeRoundRect(r, 2, ChartPaint::Stroke(0xD02962FF, 1, true));
        c.FillPolygon({{at.x() + 70, at.y()}, {at.x() + 76.5, at.y() + 9}, {at.x() + 63.5, at.y() + 9}},
                      ChartPaint::Fill(0xFF26A69A, true));
        c.Text(QStringLiteral("BUY 1.00"), at.x() + 4, at.y() + 11, text);
    };
    for (const qreal dpr : {1.0, 1.5, 2.0})
        for (const QPointF at : {QPointF(20, 20), QPointF(20.3, 20.6), QPointF(33.125, 17.875)}) {
            SCOPED_TRACE(QStringLiteral("scale %1 at %2,%3").arg(dpr).arg(at.x()).arg(at.y()).toStdString());
            QImage direct(int(120 * dpr), int(50 * dpr), QImage::Format_ARGB32_Premultiplied);
            direct.fill(Qt::white);
            QImage viaSprite = direct.copy();
            {
                ChartCanvas c(direct, dpr);
                shape(c, at);
            }
            const qint64 before = ChartCanvas::SpritesPainted();
            for (int i = 0; i < 2; ++i) {
                QImage again = viaSprite.copy();
                ChartCanvas c(again, dpr);
                c.Sprite(0x7E57, QRectF(at.x() - 1, at.y() - 1, 80, 18), [&](ChartCanvas& s) { shape(s, at); });
                if (i == 1)
                    viaSprite = again;
            }
            EXPECT_EQ(ChartCanvas::SpritesPainted(), before + 1) << "painted once, then blitted";
            // Within an eighth of a device pixel of the true place: an edge pixel's coverage moves a little (a shape
            // one pixel off differs by some 200 levels).
            EXPECT_LE(MaxChannelDiff(direct, viaSprite), 64);
        }
}

TEST(ChartCanvasSprite, SpritesBlendedIntoTheImageLeaveThePixelsOfTheEnginesImageDraw) {
    // A sprite is blended straight into the image where the clip is whole device pixels: it must leave the pixels
    // QPainter's draw of the sprite leaves, over a translucent background that differs from pixel to pixel, cut by
    // the clip and the image's edges.
    const auto shape = [](ChartCanvas& c, QPointF at) {
        const QList<QPointF> tri{{at.x(), at.y()}, {at.x() + 9.5, at.y() + 11}, {at.x() - 6.25, at.y() + 12}};
        c.StrokePolygon(tri, ChartPaint::Stroke(0x80EF5350, 2, true));
        c.FillPolygon(tri, ChartPaint::Fill(0xC026A69A, true));
        c.FillRect(QRectF(at.x() - 1, at.y() + 5, 3, 2), ChartPaint::Fill(0xFF2962FF));
    };
    for (const qreal dpr : {1.0, 1.5, 2.0})
        for (const QRectF clip : {QRectF(0, 0, 120, 60), QRectF(10, 8, 50, 30)})
            for (const QPointF at : {QPointF(12, 10), QPointF(8.3, 6.6), QPointF(55.7, 33.2), QPointF(2, -4), QPointF(116.4, 52)}) {
                SCOPED_TRACE(QStringLiteral("scale %1 clip %2 at %3,%4").arg(dpr).arg(clip.x()).arg(at.x()).arg(at.y()).toStdString());
                const QSize pixels(int(120 * dpr), int(60 * dpr));
                QImage background(pixels, QImage::Format_ARGB32);
                for (int y = 0; y < pixels.height(); ++y)
                    for (int x = 0; x < pixels.width(); ++x)
                        background.setPixel(x, y, qRgba((x * 7) % 256, (y * 5) % 256, (x + y) % 256, (x * 3 + y * 11) % 256));
                background = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                const auto sprite = [&](ChartCanvas& c) {
                    c.Sprite(0x5B17, QRectF(at.x() - 9, at.y() - 3, 21, 18), [&](ChartCanvas& s) { shape(s, at); });
                };
                QImage alone(pixels, QImage::Format_ARGB32_Premultiplied);
                alone.fill(Qt::transparent);
                {
                    ChartCanvas c(alone, dpr);
                    sprite(c);
                }
                QImage engine = background.copy();
                {
                    QPainter p(&engine);
                    p.setClipRect(QRectF(clip.x() * dpr, clip.y() * dpr, clip.width() * dpr, clip.height() * dpr));
                    p.drawImage(0, 0, alone);
                }
                QImage direct = background.copy();
                {
                    ChartCanvas c(direct, dpr);
                    c.ClipRect(clip);
                    sprite(c);
                }
                EXPECT_TRUE(engine == direct) << MaxChannelDiff(engine, direct);
            }
}

TEST(ChartCanvas, TallPillsAndWideSeriesLinesPaintAsQPainterDoesAtEveryScaleAndPhase) {
    // Tall antialiased rounded rectangles (volume bars) are painted short and stretched, wide antialiased
    // polylines in strips of columns: both must leave exactly the pixels of one plain QPainter call, over a
    // background that differs from row to row and column to column.
    const auto background = [](QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
    };
    QList<QPointF> series;
    for (int i = 0; i < 140; ++i)
        series.append(QPointF(3 + i * 5.3, 150 + 60 * std::sin(i * 0.41) + 25 * std::cos(i * 1.7)));
    const ChartPaint fill = ChartPaint::Fill(0x6E26A69A, true);
    const ChartPaint edge = ChartPaint::Stroke(0xA526A69A, 1, true);
    const ChartPaint line = ChartPaint::Stroke(0x8CFFB300, 1.2f, true);
    for (const qreal dpr : {1.0, 1.5, 2.0})
        for (const QPointF at : {QPointF(20, 10), QPointF(20.3, 10.6), QPointF(33.125, 17.875)}) {
            SCOPED_TRACE(QStringLiteral("scale %1 at %2,%3").arg(dpr).arg(at.x()).arg(at.y()).toStdString());
            QImage direct(int(760 * dpr), int(300 * dpr), QImage::Format_ARGB32_Premultiplied);
            background(direct);
            QImage canvas = direct.copy();
            const QRectF bars[] = {QRectF(at, QSizeF(4.2, 180.4)), QRectF(at + QPointF(9, 40), QSizeF(7.7, 96.3)),
                                   QRectF(at + QPointF(20, 3), QSizeF(12, 250))};
            QList<QPointF> moved;
            for (const QPointF& p : series)
                moved.append(p + QPointF(at.x(), at.y() - 10));
            {
                QPainter p(&direct);
                p.setTransform(QTransform::fromScale(dpr, dpr));
                p.setRenderHint(QPainter::Antialiasing, true);
                for (const QRectF& r : bars) {
                    const qreal radius = std::min(r.width(), r.height()) / 2;
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor::fromRgba(fill.Color));
                    p.drawRoundedRect(r, radius, radius);
                    QPen pen(QColor::fromRgba(edge.Color));
                    pen.setCapStyle(Qt::FlatCap);
                    pen.setJoinStyle(Qt::MiterJoin);
                    if (dpr > 1.5) {
                        pen.setWidthF(1);
                    } else {
                        pen.setWidthF(0);
                        pen.setCosmetic(true);
                    }
                    p.setPen(pen);
                    p.setBrush(Qt::NoBrush);
                    p.drawRoundedRect(r, radius, radius);
                }
                QPen pen(QColor::fromRgba(line.Color));
                pen.setCapStyle(Qt::FlatCap);
                pen.setJoinStyle(Qt::MiterJoin);
                pen.setWidthF(dpr * 1.2 > 1.5 ? 1.2 : 0);
                pen.setCosmetic(dpr * 1.2 <= 1.5);
                p.setPen(pen);
                p.drawPolyline(moved.constData(), int(moved.size()));
            }
            {
                ChartCanvas c(canvas, dpr);
                for (const QRectF& r : bars) {
                    const qreal radius = std::min(r.width(), r.height()) / 2;
                    c.FillRoundRect(r, radius, fill);
                    c.StrokeRoundRect(r, radius, edge);
                }
                c.Polyline(moved, line);
            }
            EXPECT_EQ(MaxChannelDiff(direct, canvas), 0);
        }
}

TEST(ChartCanvas, TallPillsAcrossTheImagesAndTheClipsEdgesPaintAsQPainterDoes) {
    // A volume bar half off the chart's left edge, cut by a clip or ending a pixel short of it: the engine clips
    // its outline at the edges, and the shortcuts for tall shapes must leave the same pixels as one plain QPainter
    // call under the same clip.
    const ChartPaint fill = ChartPaint::Fill(0x6E26A69A, true);
    const ChartPaint edge = ChartPaint::Stroke(0xA526A69A, 1, true);
    const QRectF clip(0, 0, 150, 112.5);
    for (const qreal dpr : {1.0, 1.5, 2.0})
        for (const qreal x : {-7.9, -7.5, -2.3, 0.4}) {
            SCOPED_TRACE(QStringLiteral("scale %1 at %2").arg(dpr).arg(x).toStdString());
            QImage direct(int(200 * dpr), int(150 * dpr), QImage::Format_ARGB32_Premultiplied);
            direct.fill(0xFF131722);
            QImage canvas = direct.copy();
            const QRectF bars[] = {QRectF(x, 10.4, 7.8, 130.3), QRectF(x + 145.2, 20.7, 7.7, 120), QRectF(x + 79, 60, 4.2, 80),
                                   QRectF(x + 30, 40.2, 4.2, 71.3), QRectF(x + 40, 0.5, 7.7, 111), QRectF(x + 60, -3, 4.2, 60)};
            {
                QPainter p(&direct);
                p.setTransform(QTransform::fromScale(dpr, dpr));
                p.setClipRect(clip);
                p.setRenderHint(QPainter::Antialiasing, true);
                for (const QRectF& r : bars) {
                    const qreal radius = std::min(r.width(), r.height()) / 2;
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor::fromRgba(fill.Color));
                    p.drawRoundedRect(r, radius, radius);
                    QPen pen(QColor::fromRgba(edge.Color));
                    pen.setCapStyle(Qt::FlatCap);
                    pen.setJoinStyle(Qt::MiterJoin);
                    pen.setWidthF(dpr > 1.5 ? 1 : 0);
                    pen.setCosmetic(dpr <= 1.5);
                    p.setPen(pen);
                    p.setBrush(Qt::NoBrush);
                    p.drawRoundedRect(r, radius, radius);
                }
            }
            {
                ChartCanvas c(canvas, dpr);
                c.ClipRect(clip);
                for (const QRectF& r : bars) {
                    const qreal radius = std::min(r.width(), r.height()) / 2;
                    c.FillRoundRect(r, radius, fill);
                    c.StrokeRoundRect(r, radius, edge);
                }
            }
            EXPECT_EQ(MaxChannelDiff(direct, canvas), 0);
        }
}

// Plain QPainter calls for a volume bar: its fill, then its edge (a hairline at most about a device pixel wide).
void PlainPill(QPainter& p, const QRectF& r, qreal radius, quint32 fill, const ChartPaint* edge, qreal dpr) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(fill));
    p.drawRoundedRect(r, radius, radius);
    if (!edge)
        return;
    QPen pen(QColor::fromRgba(edge->Color));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setWidthF(edge->Width * dpr > 1.5 ? edge->Width : 0);
    pen.setCosmetic(edge->Width * dpr <= 1.5);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, radius, radius);
}

TEST(ChartCanvas, VolumeBarsPaintedInPassesLeaveThePixelsOfEachBarsOwnQPainterCalls) {
    // A row of volume bars is filled and stroked in passes over shared scratch images when no two bars share a
    // pixel: over a background that differs from pixel to pixel, under a clip that cuts some bars, at pitches
    // whose bars stand apart (whole and half pixel centres, a zoomed pitch) or touch (pitch 2, bar after bar), tall
    // and short, with and without edges, up to the image's edge, the pixels must be those of each bar's own plain
    // QPainter calls.
    const auto background = [](QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
    };
    const ChartPaint fills[2] = {ChartPaint::Fill(0x6EEF5350, true), ChartPaint::Fill(0x6E26A69A, true)};
    const ChartPaint edges[2] = {ChartPaint::Stroke(0xA5EF5350, 1, true), ChartPaint::Stroke(0xA526A69A, 1, true)};
    const QRectF clips[] = {QRectF(0, 0, 400, 200), QRectF(13, 0, 300.5, 171.25)};
    for (const qreal dpr : {1.0, 1.5, 2.0})
        for (const qreal pitch : {7.0, 7.7, 2.0, 13.0})
            for (const qreal phase : {0.0, 0.5, 0.31})
                for (const QRectF& clip : clips)
                    for (const bool withEdges : {true, false}) {
                        SCOPED_TRACE(QStringLiteral("scale %1 pitch %2 phase %3 clip %4 edges %5")
                                         .arg(dpr).arg(pitch).arg(phase).arg(clip.width()).arg(withEdges).toStdString());
                        QImage direct(int(400 * dpr), int(200 * dpr), QImage::Format_ARGB32_Premultiplied);
                        background(direct);
                        QImage canvas = direct.copy();
                        const float bw = std::min(12.0f, std::max(1.5f, float(pitch * 0.6)));
                        std::vector<ChartCanvas::RoundBar> bars;
                        // The last bars reach the image's right edge.
                        for (int i = 0; 4 + i * pitch < 399; ++i) {
                            const double x = 4 + phase + i * pitch;
                            const float h = float(i % 7 == 3 ? 3.5 : 20 + 150 * std::abs(std::sin(i * 0.37)));
                            bars.push_back({QRectF(QPointF(x - bw / 2, 180 - h), QPointF(x + bw / 2, 180)), std::min<qreal>(bw / 2, h / 2), i % 3 == 0 ? 0 : 1});
                        }
                        const bool stroked = withEdges && bw >= 3;
                        {
                            QPainter p(&direct);
                            p.setTransform(QTransform::fromScale(dpr, dpr));
                            p.setClipRect(clip);
                            for (const auto& b : bars)
                                PlainPill(p, b.Rect, b.Radius, fills[b.Paint].Color, stroked ? &edges[b.Paint] : nullptr, dpr);
                        }
                        {
                            ChartCanvas c(canvas, dpr);
                            c.ClipRect(clip);
                            c.RoundBars(bars, fills, stroked ? edges : nullptr);
                        }
                        ASSERT_EQ(MaxChannelDiff(direct, canvas), 0);
                    }
}

TEST(ChartCanvas, DashedHairlinesLeaveThePixelsOfOneQPainterLineADash) {
    // A dashed antialiased hairline (a trade's connector) goes to the engine as one call of all its dashes: the
    // pixels must be those of each dash drawn by itself, also where two connectors cross.
    for (const qreal dpr : {1.0, 1.5}) {
        SCOPED_TRACE(dpr);
        QImage direct(int(300 * dpr), int(200 * dpr), QImage::Format_ARGB32_Premultiplied);
        direct.fill(0xFF131722);
        QImage canvas = direct.copy();
        const QLineF lines[] = {{10.3, 20.7, 280.2, 150.1}, {15, 160.5, 270.6, 30.25}, {40.5, 10, 41.2, 190}, {5, 100.5, 295, 100.5}};
        const ChartPaint paints[] = {ChartPaint::Stroke(0xFF5C9DFF, 1, true, {3, 3}), ChartPaint::Stroke(0x8CEF5350, 1, true, {3, 3})};
        {
            QPainter p(&direct);
            p.setTransform(QTransform::fromScale(dpr, dpr));
            p.setRenderHint(QPainter::Antialiasing, true);
            for (int i = 0; i < int(std::size(lines)); ++i) {
                QPen pen(QColor::fromRgba(paints[i % 2].Color));
                pen.setWidthF(0);
                pen.setCosmetic(true);
                pen.setCapStyle(Qt::FlatCap);
                p.setPen(pen);
                const QLineF& l = lines[i];
                const qreal len = std::hypot(l.dx(), l.dy()), ux = l.dx() / len, uy = l.dy() / len;
                for (qreal t = 0; t < len; t += 6) {
                    const qreal e = std::min(len, t + 3);
                    p.drawLine(QPointF(l.x1() + ux * t, l.y1() + uy * t), QPointF(l.x1() + ux * e, l.y1() + uy * e));
                }
            }
        }
        {
            ChartCanvas c(canvas, dpr);
            for (int i = 0; i < int(std::size(lines)); ++i)
                c.Line(lines[i].x1(), lines[i].y1(), lines[i].x2(), lines[i].y2(), paints[i % 2]);
        }
        EXPECT_EQ(MaxChannelDiff(direct, canvas), 0);
    }
}

TEST(ChartCanvas, AxisLinesBlendedIntoTheImageLeaveThePixelsOfTheEnginesFill) {
    // Thin axis-aligned lines are blended straight into the image where its clip is whole device pixels. A cut
    // out of the clip makes the engine fill them instead: both must leave the same pixels, over a
    // translucent background that differs from pixel to pixel, for solid, translucent and dashed lines.
    const auto background = VaryingTranslucentBackground;
    const ChartPaint paints[] = {ChartPaint::Stroke(0xFF26A69A, 1),
                                 ChartPaint::Stroke(0xA0EF5350, 1),
                                 ChartPaint::Stroke(0x8CFFB300, 1.6f),
                                 ChartPaint::Stroke(0xA0EF5350, 1, false, {4, 3}),
                                 ChartPaint::Stroke(0xC02962FF, 1.6f, false, {2, 3}),
                                 ChartPaint::Stroke(0x01FFFFFF, 1, false, {1, 2})};
    const auto lines = [&](ChartCanvas& c) {
        for (int i = 0; i < int(std::size(paints)); ++i) {
            const qreal d = i * 0.37;
            c.Line(-3 + d, 10.3 + i * 9, 250.6 - d, 10.3 + i * 9, paints[i]);
            c.Line(12.5 + i * 31 + d, -2, 12.5 + i * 31 + d, 140.2, paints[i]);
            c.Line(30 + d, 70.5 + i * 5, 31 + d, 70.5 + i * 5, paints[i]);
        }
    };
    for (const qreal dpr : {1.0, 1.5, 2.0})
        for (const QRectF clip : {QRectF(0, 0, 240, 130), QRectF(5, 4, 200, 110), QRectF(6.5, 3.25, 150.5, 120)}) {
            SCOPED_TRACE(QStringLiteral("scale %1 clip %2,%3").arg(dpr).arg(clip.x()).arg(clip.y()).toStdString());
            QImage engine(int(240 * dpr), int(130 * dpr), QImage::Format_ARGB32);
            background(engine);
            QImage direct = engine.copy();
            {
                ChartCanvas c(engine, dpr);
                c.ClipRect(clip);
                // A hole inside the clip that no line crosses: the clip is no longer a rectangle.
                c.ClipOut(QRectF(150.2, 110.2, 0.5, 0.5));
                lines(c);
            }
            {
                ChartCanvas c(direct, dpr);
                c.ClipRect(clip);
                lines(c);
            }
            EXPECT_TRUE(engine == direct) << MaxChannelDiff(engine, direct);
        }
}

TEST(ChartCanvas, PlainFillsBlendedIntoTheImageLeaveThePixelsOfQPainterFillRect) {
    // Fills without anti-aliasing are blended straight into the image where the clip is whole device pixels:
    // over a translucent background that differs from pixel to pixel, at every scale, under clips of whole and
    // of fractional edges, fills of fractional, reversed, thin, tall and wide rectangles in solid, translucent and
    // nearly transparent colours must leave the pixels of QPainter's fillRect under the same transform and clip.
    const auto background = VaryingTranslucentBackground;
    const quint32 colors[] = {0xFF26A69A, 0xA0EF5350, 0x8CFFB300, 0x01FFFFFF, 0x00FF0000};
    const QRectF rects[] = {QRectF(10.3, 5.5, 4.4, 60.25),   QRectF(20.5, 3.49, 0.6, 0.51),  QRectF(40.2, 150, 7.3, -90.7),
                            QRectF(-5, -5, 300, 12.5),      QRectF(60.51, 20.49, -3.02, 0.2), QRectF(80.75, 2, 2.5, 140.6),
                            QRectF(100, 40, 1e7, 3),         QRectF(120.499, 60.501, 5, 5),   QRectF(200, 100, 0, 20)};
    const auto fills = [&](const std::function<void(const QRectF&, quint32)>& fill) {
        for (int k = 0; k < int(std::size(rects)); ++k)
            fill(rects[k].translated(k * 0.13, 0), colors[k % std::size(colors)]);
    };
    for (const qreal dpr : {1.0, 1.5, 2.0})
        for (const QRectF clip : {QRectF(0, 0, 240, 130), QRectF(5, 4, 200, 110), QRectF(6.5, 3.25, 150.5, 120)}) {
            SCOPED_TRACE(QStringLiteral("scale %1 clip %2,%3").arg(dpr).arg(clip.x()).arg(clip.y()).toStdString());
            QImage engine(int(240 * dpr), int(130 * dpr), QImage::Format_ARGB32);
            background(engine);
            QImage direct = engine.copy();
            {
                QPainter p(&engine);
                p.setTransform(QTransform::fromScale(dpr, dpr));
                p.setClipRect(clip);
                fills([&](const QRectF& r, quint32 color) { p.fillRect(r, QColor::fromRgba(color)); });
            }
            {
                ChartCanvas c(direct, dpr);
                c.ClipRect(clip);
                fills([&](const QRectF& r, quint32 color) { c.FillRect(r, ChartPaint::Fill(color)); });
            }
            EXPECT_TRUE(engine == direct) << MaxChannelDiff(engine, direct);
        }
}

TEST(ChartCanvas, AntialiasedAxisLinesLeaveThePixelsOfQPaintersLine) {
    // An antialiased axis-aligned line whose edges lie on pixel edges and whose ends lie beyond the clip or on pixel
    // edges is blended as a run of whole pixels; any other (an end between pixels, an edge between pixels) is
    // QPainter's. Either must
    // leave the pixels of QPainter's antialiased line over a translucent background that differs from pixel to pixel.
    const auto background = [](QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgba((x * 7) % 256, (y * 5) % 256, (x + y) % 256, (x * 3 + y * 11) % 256));
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QRectF clip(10, 12, 250, 150);
    for (const qreal dpr : {1.0, 1.5, 2.0})
        for (const int px : {1, 2, 3})
            for (const quint32 color : {0xFF26A69Au, 0x1F2962FFu}) {
                SCOPED_TRACE(QStringLiteral("scale %1 width %2 px colour %3").arg(dpr).arg(px).arg(color, 0, 16).toStdString());
                const float width = float(px / dpr);
                const ChartPaint paint = ChartPaint::Stroke(color, width, true);
                const auto lines = [&](const std::function<void(QPointF, QPointF)>& line) {
                    for (int i = 0; i < 12; ++i) {
                        const double at = 20 + i * 11.37;
                        const double snapped = ondel::charting::CrispStroke::Snap(float(at), width, float(dpr));
                        const double c = i % 3 == 2 ? at : snapped;
                        const double end = i % 4 == 3 ? 200.3 : 330;
                        line(QPointF(-60, c), QPointF(end, c));
                        line(QPointF(c, -60), QPointF(c, end));
                        // Ends inside the clip: on a pixel edge at this scale, or between pixels.
                        const double from = (i % 2 ? std::round((30 + i * 3) * dpr) : (30 + i * 3) * dpr + 0.4) / dpr;
                        const double to = std::round((150 + i * 7) * dpr) / dpr;
                        line(QPointF(from, c + 3), QPointF(to, c + 3));
                        line(QPointF(c + 3, from), QPointF(c + 3, to));
                    }
                };
                QImage engine(int(300 * dpr), int(200 * dpr), QImage::Format_ARGB32);
                background(engine);
                QImage canvas = engine.copy();
                {
                    QPainter p(&engine);
                    p.setTransform(QTransform::fromScale(dpr, dpr));
                    p.setClipRect(clip);
                    p.setRenderHint(QPainter::Antialiasing, true);
                    QPen pen(QColor::fromRgba(color));
                    pen.setCapStyle(Qt::FlatCap);
                    if (px == 1) {
                        pen.setWidthF(0);
                        pen.setCosmetic(true);
                    } else {
                        pen.setWidthF(width);
                    }
                    p.setPen(pen);
                    lines([&](QPointF a, QPointF b) { p.drawLine(a, b); });
                }
                {
                    ChartCanvas c(canvas, dpr);
                    c.ClipRect(clip);
                    lines([&](QPointF a, QPointF b) { c.Line(a.x(), a.y(), b.x(), b.y(), paint); });
                }
                EXPECT_TRUE(engine == canvas) << MaxChannelDiff(engine, canvas);
            }
}

TEST(ChartCanvas, CutOutsOfTheClipLeaveThePixelsOfEveryCutMadeOnThePainter) {
    // The crosshair's pieces cut every label out of their clip; cut-outs clear of a piece are left out. What is
    // drawn must be what the painter leaves with every cut made on it: cut-outs far away, a pixel or less away,
    // across the edge and inside, at fractional places, on a piece moved by a fraction as the crosshair's are.
    const QList<QRectF> holes = {QRectF(-500, -500, 40, 40), QRectF(300, 2, 50, 13), QRectF(20.5, -13.6, 30, 13),
                                 QRectF(60.25, 4.75, 0.5, 14), QRectF(90.3, -2, 20.4, 6.5), QRectF(150, 14.4, 25, 13),
                                 QRectF(180.7, 7.2, -6, 4), QRectF(199.6, 0, 30, 20), QRectF(120, -12.5, 10, 12.2)};
    const ChartPaint dashed = ChartPaint::Stroke(0xD0787B86, 1, false, {4, 3});
    const ChartPaint solid = ChartPaint::Stroke(0xFF2962FF, 1.6f);
    for (const qreal dpr : {1.0, 1.5, 2.0})
        for (const qreal shift : {0.0, 10.0 / 3}) {
            SCOPED_TRACE(QStringLiteral("scale %1 shift %2").arg(dpr).arg(shift).toStdString());
            const QSize pixels(int(200 * dpr), int(14 * dpr));
            QImage painter(pixels, QImage::Format_ARGB32_Premultiplied);
            painter.fill(0x40102030);
            QImage canvas = painter.copy();
            const QRectF clip(-shift, -shift, 400, 300);
            {
                // Every cut made on the painter, the lines filled by it.
                ChartCanvas c(painter, dpr);
                c.Translate(-shift, -shift);
                c.ClipRect(clip);
                QPainter& p = c.Painter();
                const QRectF all = c.ClipBounds();
                for (const QRectF& h : holes) {
                    QPainterPath a, cut;
                    a.addRect(all);
                    cut.addRect(h);
                    p.setClipPath(a.subtracted(cut), Qt::IntersectClip);
                }
                p.resetTransform();
                for (const auto& [y, paint] : {std::pair{6.0 + shift, dashed}, std::pair{9.5 + shift, solid}}) {
                    const int thick = qMax(1, int(std::lround(paint.Width * dpr)));
                    const int top = int(std::floor((y - shift) * dpr - thick / 2.0 + 0.5));
                    const QRect dev(0, top, pixels.width(), thick);
                    if (paint.Dash.isEmpty()) {
                        p.fillRect(dev, QColor::fromRgba(paint.Color));
                        continue;
                    }
                    const int on = int(std::lround(4 * dpr)), off = int(std::lround(3 * dpr));
                    QImage tile(on + off, thick, QImage::Format_ARGB32_Premultiplied);
                    tile.fill(Qt::transparent);
                    QPainter(&tile).fillRect(QRect(0, 0, on, thick), QColor::fromRgba(paint.Color));
                    p.setBrushOrigin(0, top);
                    p.fillRect(dev, QBrush(tile));
                }
            }
            {
                ChartCanvas c(canvas, dpr);
                c.Translate(-shift, -shift);
                c.ClipRect(clip);
                for (const QRectF& h : holes)
                    c.ClipOut(h);
                c.Line(shift - 5, 6.0 + shift, shift + 260, 6.0 + shift, dashed);
                c.Line(shift - 5, 9.5 + shift, shift + 260, 9.5 + shift, solid);
            }
            EXPECT_TRUE(painter == canvas) << MaxChannelDiff(painter, canvas);
        }
}

TEST(ChartCanvasTape, ACallsTapePlayedOnlyWhereTilesChangedPaintsThoseTilesAsTheCallsDid) {
    // Every kind of call, translucent so that one drawn twice shows (a rectangle polygon is a rectangle fill, a
    // halo a sprite: a call the canvas makes on itself must not be kept again).
    const ChartPaint text = ChartPaint::Text(0xC02962FF, QStringLiteral("IBM Plex Sans"), 11);
    const auto scene = [&](ChartCanvas& c) {
        c.Save();
        c.ClipRect(QRectF(5, 5, 300, 150));
        c.Translate(3.5, 2.25);
        c.FillRect(QRectF(10, 10, 200, 6), ChartPaint::Fill(0x80FF0000));
        c.FillRoundRect(QRectF(20, 30, 60, 40), 4, ChartPaint::Fill(0x8000FF00, true));
        c.StrokeRoundRect(QRectF(20, 30, 60, 40), 4, ChartPaint::Stroke(0xA00000FF, 1, true));
        c.StrokeRect(QRectF(100, 30, 30, 30), ChartPaint::Stroke(0x90FF00FF, 2));
        c.Line(0, 90, 280, 90, ChartPaint::Stroke(0x80FFFF00, 1, false, {4, 3}));
        c.Line(10, 100, 200, 140, ChartPaint::Stroke(0x8000FFFF, 1.5f, true));
        c.Polyline({{10, 120}, {60, 80}, {110, 125}, {160, 70}}, ChartPaint::Stroke(0xB0FF8800, 1, true));
        c.FillPolygon({{150, 20}, {190, 20}, {190, 50}, {150, 50}}, ChartPaint::Fill(0x70008800));
        c.FillPolygon({{200, 20}, {230, 60}, {170, 60}}, ChartPaint::Fill(0x70880088, true));
        QPainterPath path;
        path.addEllipse(QRectF(230, 80, 30, 20));
        c.FillPath(path, ChartPaint::Fill(0x60FFFFFF, true));
        c.StrokePath(path, ChartPaint::Stroke(0xC0FF0000, 1, true));
        c.FillCircle(QPointF(250, 30), 6, ChartPaint::Fill(0x900000FF, true));
        c.StrokeOval(QRectF(220, 110, 30, 14), ChartPaint::Stroke(0x9000FF00, 1, true));
        c.Restore();
        c.Text(QStringLiteral("<b>1.08512</b>"), 12, 170, text);
        c.TextHalo(QStringLiteral("SL 1.08400"), 160, 172, ChartPaint::Text(0xE0101010, QStringLiteral("IBM Plex Sans"), 11), 3);
        c.Sprite(0x7A9Eu, QRectF(240, 150, 50, 20), [](ChartCanvas& s) {
            s.FillRoundRect(QRectF(241, 151, 48, 18), 3, ChartPaint::Fill(0xC0303030, true));
        });
    };
    const QSize size(320, 192);
    constexpr int tw = 64, th = 32;
    for (const qreal dpr : {1.0, 1.5}) {
        SCOPED_TRACE(dpr);
        const QSize pixels = size * dpr;
        QImage direct(pixels, QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::transparent);
        {
            ChartCanvas c(direct, dpr);
            scene(c);
        }
        // Recorded while only hashed: nothing reaches the image.
        QImage work(pixels, QImage::Format_ARGB32_Premultiplied);
        work.fill(Qt::transparent);
        ChartCanvas::Tape tape;
        std::vector<quint64> hashes;
        {
            ChartCanvas c(work, dpr);
            c.TrackTiles(tw, th);
            c.HashTiles(hashes, false);
            c.RecordInto(tape);
            scene(c);
        }
        EXPECT_TRUE(std::all_of(work.constBits(), work.constBits() + work.sizeInBytes(), [](uchar b) { return b == 0; }));
        // Played for every other tile: those tiles hold what the direct calls painted.
        std::vector<quint8> only(hashes.size(), 0);
        for (size_t k = 0; k < only.size(); k += 2)
            only[k] = 1;
        {
            ChartCanvas c(work, dpr);
            c.TrackTiles(tw, th);
            c.OnlyTiles(only);
            c.Replay(tape);
        }
        const int tilesX = (pixels.width() + tw - 1) / tw;
        int compared = 0;
        for (size_t k = 0; k < only.size(); ++k) {
            if (!only[k])
                continue;
            const QRect t = QRect(int(k % size_t(tilesX)) * tw, int(k / size_t(tilesX)) * th, tw, th).intersected(direct.rect());
            EXPECT_TRUE(work.copy(t) == direct.copy(t)) << "tile " << k;
            compared += hashes[k] != 0;
        }
        EXPECT_GT(compared, 4);
    }
}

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
