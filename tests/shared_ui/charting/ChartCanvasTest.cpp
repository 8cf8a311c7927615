#include "shared/charting/CrispStroke.h"
#include "shared_ui/charting/ChartCanvas.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace ondel::chartui;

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
                for (const QRectF& r : bars)
                    PlainPill(p, r, std::min(r.width(), r.height()) / 2, fill.Color, &edge, dpr);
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

TEST(ChartCanvas, SmallAntialiasedPolygonsDrawnInBandsLeaveThePixelsOfOneQPainterCall) {
    // An arrow's outline and fill, a wider triangle and a shape too wide to band: each must leave exactly the
    // pixels of one plain QPainter call, however it is cut into bands of rows.
    ChartPaint outline = ChartPaint::Stroke(0xC8131722, 2.5f, true);
    outline.Join = Qt::RoundJoin;
    const ChartPaint fill = ChartPaint::Fill(0xFF2962FF, true);
    const ChartPaint wash = ChartPaint::Fill(0x8026A69A, true);
    const auto shapes = [](QPointF at) {
        const double x = at.x(), y = at.y();
        return QList<QList<QPointF>>{
            {{x, y}, {x + 6, y + 9}, {x + 2.2, y + 9}, {x + 2.2, y + 16}, {x - 2.2, y + 16}, {x - 2.2, y + 9}, {x - 6, y + 9}},
            {{x + 20, y - 5}, {x + 75.5, y + 30.25}, {x + 18, y + 41}},
            {{x + 90, y}, {x + 260, y + 12}, {x + 95, y + 44.5}}};
    };
    for (const qreal dpr : {1.0, 1.5, 2.0})
        for (const QPointF at : {QPointF(20, 10), QPointF(20.3, 10.6), QPointF(33.125, 17.875)}) {
            SCOPED_TRACE(QStringLiteral("scale %1 at %2,%3").arg(dpr).arg(at.x()).arg(at.y()).toStdString());
            QImage direct(int(300 * dpr), int(80 * dpr), QImage::Format_ARGB32_Premultiplied);
            VaryingTranslucentBackground(direct);
            QImage canvas = direct.copy();
            const auto polygons = shapes(at);
            {
                QPainter p(&direct);
                p.setTransform(QTransform::fromScale(dpr, dpr));
                p.setRenderHint(QPainter::Antialiasing, true);
                for (qsizetype i = 0; i < polygons.size(); ++i) {
                    QPen pen(QColor::fromRgba(outline.Color));
                    pen.setWidthF(outline.Width);
                    pen.setCapStyle(outline.Cap);
                    pen.setJoinStyle(outline.Join);
                    p.setPen(pen);
                    p.setBrush(Qt::NoBrush);
                    p.drawPolygon(polygons[i].constData(), int(polygons[i].size()));
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor::fromRgba(i == 0 ? fill.Color : wash.Color));
                    p.drawPolygon(polygons[i].constData(), int(polygons[i].size()));
                }
            }
            {
                ChartCanvas c(canvas, dpr);
                for (qsizetype i = 0; i < polygons.size(); ++i) {
                    c.StrokePolygon(polygons[i], outline);
                    c.FillPolygon(polygons[i], i == 0 ? fill : wash);
                }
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
                for (const QRectF& r : bars)
                    PlainPill(p, r, std::min(r.width(), r.height()) / 2, fill.Color, &edge, dpr);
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

TEST(ChartCanvas, NarrowOpaqueFillsOfEveryWidthLeaveThePixelsOfQPainterFillRect) {
    // Opaque fills up to 16 device pixels wide (candle bodies and wicks) are stored row by row, four pixels at a time
    // with an overlapping last store: every width from one to past that limit, at whole and fractional places and
    // heights that do not divide by four, must leave the pixels of QPainter's fillRect.
    for (const qreal dpr : {1.0, 2.0}) {
        SCOPED_TRACE(QStringLiteral("scale %1").arg(dpr).toStdString());
        QImage engine(int(240 * dpr), int(130 * dpr), QImage::Format_ARGB32);
        VaryingTranslucentBackground(engine);
        QImage direct = engine.copy();
        const auto fills = [&](const std::function<void(const QRectF&, quint32)>& fill) {
            for (int w = 1; w <= 18; ++w) {
                const qreal x = 3 + w * (w + 3) / 2.0 / dpr;
                fill(QRectF(x, 4 + w * 0.5, w / dpr, 9 + w * 5), w % 2 ? 0xFF26A69A : 0xFFEF5350);
                fill(QRectF(x + 0.3, 90.25, (w + 0.4) / dpr, 3 + w % 4), 0xFF2962FF);
            }
        };
        {
            QPainter p(&engine);
            p.setTransform(QTransform::fromScale(dpr, dpr));
            fills([&](const QRectF& r, quint32 color) { p.fillRect(r, QColor::fromRgba(color)); });
        }
        {
            ChartCanvas c(direct, dpr);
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


// A tape kept on one thread and played on another while the first goes on drawing (a frame painted ahead on the
// worker, played on the UI thread): the texts are laid out on the playing thread, since a layout holds its own
// thread's font engines, and they read as the calls did. Both threads draw under changing scales, which makes the
// engines add glyph sets: one engine used by both threads crashed.
TEST(ChartCanvasTape, ATapeKeptOnOneThreadPlaysOnAnotherWhileThatThreadDrawsOn) {
    const ChartPaint text = ChartPaint::Text(0xFF101010, QStringLiteral("IBM Plex Sans"), 11);
    const QStringList words = {QStringLiteral("BUY 0.01"), QStringLiteral("SL 1.08400"), QStringLiteral("TP 1.09250"),
                               QStringLiteral("-12.40 USD"), QStringLiteral("#100002")};
    const auto scene = [&](ChartCanvas& c) {
        for (int i = 0; i < words.size(); ++i)
            c.Text(words[i], 8 + i * 0.37, 20 + i * 14, text);
    };
    const QSize pixels(160, 96);
    ChartCanvas::Tape tape;
    std::atomic<bool> kept = false, done = false;
    std::thread keeper([&] {
        QImage work(pixels, QImage::Format_ARGB32_Premultiplied);
        work.fill(Qt::transparent);
        std::vector<quint64> hashes;
        {
            ChartCanvas c(work, 1.0);
            c.TrackTiles(32, 32);
            c.HashTiles(hashes, false);
            c.RecordInto(tape);
            scene(c);
        }
        kept = true;
        for (int round = 0; !done && round < 20000; ++round) {
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            ChartCanvas c(image, 1.0);
            c.Scale(1.0 + (round % 23) * 0.05, 1.0 + (round % 23) * 0.05);
            scene(c);
        }
    });
    while (!kept)
        std::this_thread::yield();
    QImage direct(pixels, QImage::Format_ARGB32_Premultiplied);
    direct.fill(Qt::transparent);
    {
        ChartCanvas c(direct, 1.0);
        scene(c);
    }
    for (int round = 0; round < 400; ++round) {
        QImage played(pixels, QImage::Format_ARGB32_Premultiplied);
        played.fill(Qt::transparent);
        ChartCanvas c(played, 1.0);
        const qreal s = 1.0 + (round % 19) * 0.06;
        c.Scale(s, s);
        c.Replay(tape);
    }
    done = true;
    keeper.join();
    QImage played(pixels, QImage::Format_ARGB32_Premultiplied);
    played.fill(Qt::transparent);
    {
        ChartCanvas c(played, 1.0);
        c.Replay(tape);
    }
    EXPECT_TRUE(played == direct);
}
