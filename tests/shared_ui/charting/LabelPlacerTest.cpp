/*
 * Lays out order and position labels in rendered frames and checks where they land, how they
 * collapse when they are too many or off the range, and what hovering adds. The fixture's first
 * frame supplies the price range; tests use it to turn pixel rows into prices, put overlays at
 * those prices into the scene's input, render again and compare the label lists and hit rectangles
 * in the output. Edge summary rows and tag drawing are also checked by calling the static
 * functions directly. The last test draws the same tags in two orders and requires identical
 * pixels.
 */
#include "ChartScene.h"

#include "shared_ui/charting/ChartRenderer.h"
#include "shared_ui/charting/EdgeMarkerPainter.h"
#include "shared_ui/charting/LabelPlacer.h"

#include <gtest/gtest.h>

using namespace ondel::chartui;
using namespace ondel::chartui::test;
using ondel::charting::PendingOverlay;
using ondel::charting::PositionOverlay;

namespace {

const QSizeF PlacerSize(800, 500);

// A chart with no trading lines, rendered once so that rows can be turned into prices.
struct Labels : ::testing::Test {
    ChartScene scene{300, 7, 0, 0, 0, 0, PlacerSize.width()};
    ChartRenderer r;

    void SetUp() override { r.Render(scene.Input, PlacerSize, 1); }
    // Row 12 maps to CachedHi and row CachedMainH - 28 to CachedLo, and rows outside that span
    // extrapolate. With CachedMainH 440, row -100 gives -112 / 400 = -0.28, a price 28 % of the
    // range above the high.
    double PriceAt(double row) const {
        const auto& o = *r.Output();
        return o.CachedHi - (row - 12) / (o.CachedMainH - 40) * (o.CachedHi - o.CachedLo);
    }
    // Fields not set here keep their defaults. The tests count on one label per order: three
    // orders give three left labels.
    PendingOverlay Order(const QString& id, double price) const {
        PendingOverlay o;
        o.OrderId = id;
        o.IsBuy = true;
        o.IsLimit = true;
        o.Volume = 0.1;
        o.EntryPrice = price;
        o.Digits = 5;
        o.ContractSize = 100000;
        return o;
    }
    PositionOverlay Position(const QString& id, double price) const {
        PositionOverlay p;
        p.PositionId = id;
        p.IsBuy = true;
        p.Volume = 0.1;
        p.OpenPrice = price;
        p.Digits = 5;
        p.ContractSize = 100000;
        return p;
    }
    // Returns a reference to the renderer's output, so values needed from one frame are read
    // before the next call.
    const ChartFrameOutput& Frame() {
        ++scene.Input.FrameVersion;
        scene.Input.StaticDirty = false;
        r.Render(scene.Input, PlacerSize, 1);
        return *r.Output();
    }
};

TEST_F(Labels, CloseLabelsAreStackedTwelvePixelsApartWithLeadersToTheirRows) {
    // Three labels 12 px apart need 24 px but their rows span only 8, so they spread evenly around
    // the middle row: 200, 204 and 208 become 192, 204 and 216.
    scene.Input.PendingOrders = {Order("a", PriceAt(200)), Order("b", PriceAt(204)), Order("c", PriceAt(208))};
    const auto& out = Frame();
    ASSERT_EQ(out.LastLeftLabels.size(), 3);
    QList<float> drawn;
    for (const auto& l : out.LastLeftLabels)
        drawn.append(l.Drawn);
    // Sorting keeps the check independent of the order in which the labels were emitted.
    std::sort(drawn.begin(), drawn.end());
    EXPECT_NEAR(drawn[0], 192, 0.01);
    EXPECT_NEAR(drawn[1], 204, 0.01);
    EXPECT_NEAR(drawn[2], 216, 0.01);
    // The leader joins each moved label's left edge to its price row; the unmoved one has none.
    const QImage& layer = r.DynamicLayer().Image;
    // The loop uses one index for both lists, so their sizes are asserted first; a failed ASSERT
    // leaves the test before an index can go out of range.
    ASSERT_EQ(out.LabelHits.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto& l = out.LastLeftLabels[i];
        const int x = int(out.LabelHits[i].Rect.X + 5) - 3;
        if (std::abs(l.Drawn - l.Wanted) <= 1) {
            EXPECT_EQ(qAlpha(layer.pixel(x, int(l.Wanted) - 3)), 0) << i;
            continue;
        }
        // Halfway between its row and the label: on the leader, and nothing a few pixels to its left.
        const int y = int(std::lround((l.Wanted + (l.Drawn > l.Wanted ? l.Drawn - 11.5 : l.Drawn - 1.5)) / 2));
        EXPECT_GT(qAlpha(layer.pixel(x, y)), 0) << i;
        EXPECT_EQ(qAlpha(layer.pixel(x - 4, y)), 0) << i;
    }
}

TEST_F(Labels, ManyLabelsAboveTheRangeCollapseIntoOneSummary) {
    // Rows -100 to -219 all lie above the pane, so no order has a visible price row.
    for (int i = 0; i < 120; ++i)
        scene.Input.PendingOrders.append(Order(QString::number(i), PriceAt(-100 - i)));
    const auto& out = Frame();
    ASSERT_EQ(out.LastEdgeSummaries.size(), 1);
    // The text stops at 99+ while Count keeps the full 120, and no member keeps a left label of
    // its own.
    EXPECT_EQ(out.LastEdgeSummaries[0].Text, "99+ above");
    EXPECT_EQ(out.LastEdgeSummaries[0].Count, 120);
    EXPECT_TRUE(out.LastLeftLabels.isEmpty());
    ASSERT_EQ(out.LabelHits.size(), 1);
    ASSERT_TRUE(out.LabelHits[0].Target.Reveal);

    ondel::charting::EdgeMarkers::Summary s;
    s.Edge = ondel::charting::EdgeMarkers::Edge::Top;
    QList<FrameLabel> labels;
    for (int i = 0; i < 120; ++i) {
        s.Members.append(i);
        FrameLabel l;
        l.Text = QStringLiteral("L%1").arg(i);
        l.Price = 2.0 - i * 0.001;   // the last one is nearest to the range
        labels.append(l);
    }
    const auto rows = EdgeMarkerPainter::Rows(s, labels, 0);
    // Thirteen labels and one closing row make 14, which leaves 120 - 13 = 107 for that row. The
    // members are listed from the nearest price, so L119 at 1.881 comes first.
    ASSERT_EQ(rows.size(), 14);
    EXPECT_EQ(rows[0].first, "L119");
    EXPECT_EQ(rows[13].first, "… 107 more");
    // A single label off the range is a marker, its text cut before " at ".
    EXPECT_EQ(EdgeMarkerPainter::Cut("BUY 0.10 · SL at 1.10250"), "BUY 0.10 · SL");
    EXPECT_EQ(EdgeMarkerPainter::Cut("CLOSE @ 1.1"), "CLOSE");
    // A separator at the very start is not cut, since nothing would be left of the text.
    EXPECT_EQ(EdgeMarkerPainter::Cut(" at start"), " at start");
}

TEST_F(Labels, AtMostTwentyTagsPerSideTheRestSummed) {
    scene.Input.Position = Position("p0", PriceAt(30));
    // Together with p0 this makes 25 positions on rows 30 to 438. At 17 px apart they are wider
    // than the 12 px label spacing, so the limit on tags is what folds some of them.
    for (int i = 1; i < 25; ++i)
        scene.Input.OtherPositions.append(Position(QStringLiteral("p%1").arg(i), PriceAt(30 + i * 17)));
    const auto& out = Frame();
    int tags = 0;
    QString summary;
    for (const auto& l : out.LastLeftLabels) {
        // The trailing space and the prefix test keep the summary out of the count, as its BUY
        // stands at the end.
        tags += l.Text.startsWith(QStringLiteral("BUY "));
        if (l.Text.startsWith(u'+'))
            summary = l.Text;
    }
    EXPECT_EQ(tags, 20);
    EXPECT_EQ(summary, "+5 more BUY");
    // The groups still cover all 25 positions, including the five that have no tag.
    EXPECT_EQ(out.PositionLabelGroups.size(), 25);
}

TEST_F(Labels, AHoveredPendingLabelOffersLegButtonsAndItsCross) {
    scene.Input.PendingOrders = {Order("o1", PriceAt(250))};
    scene.Input.PendingCancelOffered = true;
    // The id must match the order's for its label to count as hovered.
    scene.Input.HoverPendingLabelId = QStringLiteral("o1");
    const auto& out = Frame();
    ASSERT_EQ(out.LabelHits.size(), 1);
    const auto& hit = out.LabelHits[0];
    ASSERT_TRUE(hit.CloseRect);
    // The optional is asserted before it is dereferenced, and the size before at() is used.
    ASSERT_TRUE(hit.LegButtons);
    ASSERT_EQ(hit.LegButtons->size(), 2);
    EXPECT_FALSE(hit.LegButtons->at(0).first);
    EXPECT_TRUE(hit.LegButtons->at(1).first);
    EXPECT_EQ(hit.CloseRect->H, 19);
    // The buttons come before the cross: the second one ends left of the cross's right edge.
    EXPECT_LT(hit.LegButtons->at(1).second.Right(), hit.CloseRect->X + hit.CloseRect->W);
    EXPECT_TRUE(out.LastLeftLabels[0].Text.endsWith(QStringLiteral("  ×")));
}

TEST_F(Labels, HoveringAGroupTagOpensItsMembers) {
    scene.Input.Position = Position("p0", PriceAt(200));
    scene.Input.OtherPositions = {Position("p1", PriceAt(202)), Position("p2", PriceAt(204))};
    auto visual = scene.Model->Visual();
    visual.PositionLines = QStringLiteral("Grouped");
    scene.Model->SetVisual(visual);
    scene.Input.StaticDirty = true;
    const auto& first = Frame();
    ASSERT_EQ(first.LabelHits.size(), 1);
    const auto& rect = first.LabelHits[0].Rect;
    // The tag's place is known only from the first frame, so the pointer is set to its centre
    // here, before Frame renders again and the referenced rectangle may change.
    scene.Input.Hover = QPointF(rect.X + rect.W / 2, rect.Y + rect.H / 2);
    const auto& out = Frame();
    ASSERT_TRUE(out.LastExpandedPanel);
    // Three member rows of 16 px and 6 px of padding make 54.
    EXPECT_EQ(out.LastExpandedPanel->height(), 3 * 16 + 6);
    ASSERT_TRUE(out.ExpandedPositionGroup);
    // The key lists the member ids in input order, Position first and then OtherPositions.
    EXPECT_EQ(*out.ExpandedPositionGroup, "B:p0,p1,p2");
}

}  // namespace

// The tags' P/L values are drawn after every tag's other runs only where that leaves the pixels of drawing each
// tag whole in turn: over an opaque plate, at rows from overlapping to well apart, with values of every width.
TEST_F(Labels, TagValuesDrawnAfterTheOtherRunsLeaveThePixelsOfEachTagInTurn) {
    using ondel::charting::LabelRun;
    using ondel::charting::RunTone;
    ChartPaints paints;
    paints.Ensure(ondel::theme::Palette::Dark(), scene.Model->Visual());
    ChartFrameOutput out;
    ChartFrame f(scene.Input, paints, out);
    const QStringList values{QStringLiteral("8.80"), QStringLiteral("−115.50"), QStringLiteral("1,234.00"), QStringLiteral("0.30")};
    // Counts which way each of the 18 combinations of scale and gap went, so that the test cannot
    // pass with one of the two paths never taken.
    int split = 0, whole = 0;
    for (const qreal dpr : {1.0, 2.0})
        for (const double gap : {6.0, 9.0, 10.5, 11.0, 11.5, 12.0, 12.5, 13.0, 16.0}) {
            SCOPED_TRACE(QStringLiteral("scale %1, rows %2 apart").arg(dpr).arg(gap).toStdString());
            // The image is sized in device pixels, 640 by 240 at scale 2, while positions stay
            // logical. Six tags at the widest gap reach 20 + 5 * 16 = 100, inside the height of
            // 120.
            QImage plain(int(320 * dpr), int(120 * dpr), QImage::Format_ARGB32_Premultiplied);
            plain.fill(QColor::fromRgba(0xFF1E2530));
            // Copied after the fill, so both drawings start from the same background.
            QImage reordered = plain;
            QList<LabelText> texts;
            for (int i = 0; i < 6; ++i) {
                const bool buy = i % 2 == 0;
                // A step of 3 over four values visits them all: a gap of 6 gives indices 2, 1, 0,
                // 3, 2, 1, so neighbouring tags have values of different widths.
                const QString& value = values[(i * 3 + int(gap)) % values.size()];
                QList<LabelRun> runs{{buy ? QStringLiteral("BUY") : QStringLiteral("SELL"), buy ? RunTone::Buy : RunTone::Sell},
                                     {QStringLiteral(" 0.10"), buy ? RunTone::Buy : RunTone::Sell},
                                     {QStringLiteral(" · "), RunTone::Text},
                                     {value, value.startsWith(u'−') ? RunTone::Loss : RunTone::Profit}};
                LabelText t;
                t.Text = ondel::charting::LabelRuns::Join(runs);
                t.Paint = buy ? paints.LblBuy : paints.LblDown;
                t.Runs = runs;
                t.K = float(20 + i * gap);
                texts.append(t);
            }
            std::optional<QList<qsizetype>> late;
            {
                ChartCanvas c(plain, dpr);
                // Each tag starts at 300 - width - 8 and so ends at 292 however wide its value is,
                // which puts the values above one another. The positions must be set before
                // TagValueRuns looks at the tags.
                for (LabelText& t : texts)
                    t.X = float(300 - LabelPlacer::RunsWidth(f, c, *t.Runs) - 8);
                for (const LabelText& t : texts)
                    LabelPlacer::TagText(f, c, t.Text, t.X, t.K, t.Paint, t.Runs, false);
                late = LabelPlacer::TagValueRuns(f, c, texts, texts.size());
            }
            // An empty list means the values cannot be held back for these tags, so there is no
            // second order to compare.
            if (late->isEmpty()) {
                ++whole;
                continue;
            }
            ++split;
            {
                // Two passes split each tag's runs at (*late)[k]: the first draws those before it
                // for all the tags, the second draws from it to the end. With a split at 3 of the
                // four runs, only the value is left for the second pass.
                ChartCanvas c(reordered, dpr);
                for (qsizetype k = 0; k < texts.size(); ++k)
                    LabelPlacer::TagText(f, c, texts[k].Text, texts[k].X, texts[k].K, texts[k].Paint, texts[k].Runs, false, 0, (*late)[k]);
                for (qsizetype k = 0; k < texts.size(); ++k)
                    LabelPlacer::TagText(f, c, texts[k].Text, texts[k].X, texts[k].K, texts[k].Paint, texts[k].Runs, false, (*late)[k]);
            }
            // The comparison has no tolerance, so a glyph edge blended in another order would fail
            // it.
            EXPECT_TRUE(reordered == plain);
        }
    EXPECT_GT(split, 0) << "tags a row apart draw their values last";
    EXPECT_GT(whole, 0) << "tags that overlap draw in their order";
}
