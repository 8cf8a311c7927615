/*
 * Renders a chart holding a chosen list of drawings and reads back the drawings layer's pixels to
 * check handles, size limits, clipping, literal text and when the layer is rebuilt. The fixture
 * renders once before each test, because the helper that turns a pixel row into a price reads the
 * range and pane height left by the last frame. A test then anchors drawings by row and by bar,
 * swaps them into the model, renders again and measures the painted box or single pixels. Fill
 * colours are checked by calling the painter directly, without a new frame.
 */
#include "ChartScene.h"

#include "shared_ui/charting/ChartRenderer.h"
#include "shared_ui/charting/DrawingsPainter.h"

#include <gtest/gtest.h>

using namespace ondel::chartui;
using namespace ondel::chartui::test;
using ondel::charting::ChartDrawing;
using ondel::charting::DrawingKind;

namespace {

const QSizeF PainterSize(800, 600);

// One chart whose drawings a test sets; the drawings layer is read back after each frame.
struct Drawings : ::testing::Test {
    ChartScene scene{300, 7, 0, 0, 0, 0, PainterSize.width()};
    ChartRenderer r;

    void SetUp() override {
        scene.Model->SetStudies({});
        scene.Input.ShowCountdown = false;
        r.Render(scene.Input, PainterSize, 1);
    }
    // Inverts a linear scale on which row 12 is CachedHi and row CachedMainH - 28 is CachedLo.
    // With CachedMainH 540, a high of 2 and a low of 1, row 262 gives 250 / 500 = 0.5 and so the
    // price 1.5.
    double PriceAt(double row) const {
        const auto& o = *r.Output();
        return o.CachedHi - (row - 12) / (o.CachedMainH - 40) * (o.CachedHi - o.CachedLo);
    }
    // 0 is the newest bucket; in a list of 300, TimeOf(10) reads index 289. The argument must stay
    // below the list's size.
    qint64 TimeOf(int barFromRight) const {
        return scene.Model->BucketStarts->at(scene.Model->BucketStarts->size() - 1 - barFromRight);
    }
    // The result refers to the layer's image and is not a copy, so a test finishes reading it
    // before it paints again.
    const QImage& Paint(QList<ChartDrawing> list, QSizeF size = PainterSize) {
        scene.Model->Drawings = std::make_shared<ondel::charting::DrawingList>(list);
        ++scene.Input.FrameVersion;
        scene.Input.StaticDirty = size != PainterSize;
        r.Render(scene.Input, size, 1);
        return r.DrawingsLayer().Image;
    }
    // A null QRect united with another gives the other, so the box starts at the first painted
    // pixel. A blank image leaves it null, with width and height 0.
    static QRect Painted(const QImage& img) {
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) > 0)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

TEST_F(Drawings, FillsTakeTheirShareOfTheLineColour) {
    ChartPaints paints;
    paints.Ensure(ondel::theme::Palette::Dark(), scene.Model->Visual());
    ChartFrameOutput out;
    ChartFrame f(scene.Input, paints, out);
    const auto pitchfork = ChartDrawing::New(DrawingKind::Pitchfork, 0, 1, 1, 2).WithColor(0xFFFF0000);
    const auto rect = ChartDrawing::New(DrawingKind::Rectangle, 0, 1, 1, 2).WithColor(0xFFFF0000);
    EXPECT_EQ(qAlpha(DrawingsPainter::FillColor(f, pitchfork, 0)), 22);   // 9 % of 255, truncated
    EXPECT_EQ(qAlpha(DrawingsPainter::FillColor(f, rect, 0)), 30);        // 12 %
    // An explicit fill keeps its own alpha of 0x80 and is not reduced to the 12 % share.
    EXPECT_EQ(DrawingsPainter::FillColor(f, rect.WithFill(0x80102030), 0), 0x80102030u);
    // A position tool's stop zone never takes the fill colour; its target zone does without a target colour.
    const auto tool = ChartDrawing::New(DrawingKind::LongPosition, 0, 1, 1, 2).WithFill(0x40112233);
    EXPECT_EQ(DrawingsPainter::FillColor(f, tool, 2), 0x40112233u);
    // The mask drops the alpha byte, so the colour is compared whatever the zone's opacity.
    EXPECT_EQ(DrawingsPainter::FillColor(f, tool, 1) & 0x00FFFFFF, ondel::theme::Palette::Dark()->Down & 0x00FFFFFF);
    // Half of 255 is 127.5 and comes out as 128, whereas the shares above are truncated.
    EXPECT_EQ(DrawingsPainter::WithOpacity(0xFF000000, 0.5), 0x80000000u);
}

TEST_F(Drawings, ALockedDrawingShowsNoHandles) {
    // The handle sits at row 60, far from the line at row 300, so the line itself cannot colour
    // the tested pixel.
    scene.Input.HandlePixels = [](const ChartDrawing&) { return QList<QPointF>{{100, 60}}; };
    const auto line = ChartDrawing::New(DrawingKind::HorizontalLine, TimeOf(50), PriceAt(300), TimeOf(10), PriceAt(300))
                          .WithId(QStringLiteral("h1"));
    scene.Input.SelectedDrawingId = QStringLiteral("h1");
    EXPECT_GT(qAlpha(Paint({line}).pixel(100, 60)), 0);
    EXPECT_EQ(qAlpha(Paint({line.WithLocked(true)}).pixel(100, 60)), 0);
}

TEST_F(Drawings, FileValuesAreBounded) {
    // A width of 500 paints at most 6 px.
    const auto wide = ChartDrawing::New(DrawingKind::HorizontalLine, TimeOf(50), PriceAt(300), TimeOf(10), PriceAt(300))
                          .WithWidth(500);
    const QImage& layer = Paint({wide});
    int rows = 0;
    // Counting the painted rows of a single column measures the stroke's thickness.
    for (int y = 0; y < layer.height(); ++y)
        rows += qAlpha(layer.pixel(200, y)) > 0;
    EXPECT_GE(rows, 5);
    EXPECT_LE(rows, 6);
    // A text of size 5000 stays within 72 px.
    const auto big = ChartDrawing::New(DrawingKind::Text, TimeOf(60), PriceAt(300), TimeOf(60), PriceAt(300))
                         .WithText(QStringLiteral("Big")).WithFontSize(5000);
    const QRect box = Painted(Paint({big}));
    EXPECT_GT(box.height(), 0);
    // A font's ascent and descent together can exceed its pixel size, hence a bound somewhat above
    // 72.
    EXPECT_LE(box.height(), 100);
    // A drawing a quadrillion pixels off the screen is clipped, and what crosses the plot still shows.
    const auto far = ChartDrawing::New(DrawingKind::TrendLine, TimeOf(80), PriceAt(-1e15), TimeOf(20), PriceAt(1e15));
    const QRect cross = Painted(Paint({far}));
    EXPECT_GT(cross.height(), 400);
    EXPECT_LE(cross.bottom(), int(r.Output()->CachedMainH) - 20);
}

TEST_F(Drawings, TextIsShownLiterally) {
    const auto text = [&](const QString& t) {
        return ChartDrawing::New(DrawingKind::Text, TimeOf(60), PriceAt(300), TimeOf(60), PriceAt(300)).WithText(t);
    };
    const int plain = Painted(Paint({text(QStringLiteral("x"))})).width();
    const int markup = Painted(Paint({text(QStringLiteral("<b>x</b>"))})).width();
    // The literal string has eight characters against one. Read as markup it would be about as
    // wide as the plain x, and the factor of 4 leaves room for narrow glyphs.
    EXPECT_GT(markup, plain * 4);
}

TEST_F(Drawings, ANoteBubbleShowsAtMostFortyLines) {
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    // This taller frame has to come before PriceAt(1100), which would otherwise scale by the pane
    // height of the 600 px frame.
    r.Render(scene.Input, QSizeF(800, 1200), 1);
    const auto note = ChartDrawing::New(DrawingKind::Note, TimeOf(60), PriceAt(1100), TimeOf(60), PriceAt(1100))
                          .WithId(QStringLiteral("n1"))
                          .WithText(lines.join(u'\n'));
    scene.Input.SelectedDrawingId = QStringLiteral("n1");
    const QRect box = Painted(Paint({note}, QSizeF(800, 1200)));
    // 40 lines of 14 px above the anchor, never the whole pane.
    EXPECT_GT(box.top(), 1100 - 20 - (40 * 14 + 8) - 4);
    EXPECT_LT(box.top(), 1100 - 20 - (40 * 14 + 8) + 4);
}

TEST_F(Drawings, TheLayerRepaintsOnlyWhenItsDrawingsOrViewChange) {
    const auto line = ChartDrawing::New(DrawingKind::TrendLine, TimeOf(80), PriceAt(100), TimeOf(20), PriceAt(400));
    Paint({line});
    // The counter runs on across frames, so the checks below compare with this value and not with
    // zero.
    const qint64 before = r.Counters().DrawingsRebuilds;
    for (int i = 0; i < 10; ++i) {
        scene.Model->Candles->last().C += 0.00001;
        ++scene.Input.FrameVersion;
        r.Render(scene.Input, PainterSize, 1);
    }
    EXPECT_EQ(r.Counters().DrawingsRebuilds, before);
    scene.Input.HoverDrawingId = line.Id();
    ++scene.Input.FrameVersion;
    r.Render(scene.Input, PainterSize, 1);
    EXPECT_EQ(r.Counters().DrawingsRebuilds, before + 1);
}

}  // namespace
