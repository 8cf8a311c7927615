#include "shared/charting/ChartActionBox.h"
#include "shared/charting/ChartCloseRequest.h"
#include "shared/charting/EdgeMarkers.h"
#include "shared/charting/OrderAxisPlates.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <limits>

using namespace ondel::charting;
using Plate = OrderAxisPlates::Plate;
using PK = OrderAxisPlates::Kind;

namespace {
PositionOverlay Pos(QString id, bool buy, double volume, double open, std::optional<double> sl = {},
                    std::optional<double> tp = {}, double pnl = 0) {
    PositionOverlay p{std::move(id), buy, volume, open, sl, tp, 5, 100000, pnl};
    return p;
}
}  // namespace

TEST(OrderAxisPlates, PlatesFollowTheModeAndTheDrag) {
    EXPECT_TRUE(OrderAxisPlates::Build({}, {}, "Each", DragHandle::None, "", 0).isEmpty());
    const QList<PositionOverlay> positions{Pos("a", true, 0.1, 1.1, 1.05), Pos("b", true, 0.3, 1.2, 1.15, 1.3),
                                           Pos("c", false, 0.2, 1.25)};
    EXPECT_EQ(OrderAxisPlates::Build(positions, {}, "Off", DragHandle::None, "", 0),
              (QList<Plate>{{1.05, PK::Sl}, {1.15, PK::Sl}, {1.3, PK::Tp}}));
    const auto grouped = OrderAxisPlates::Build(positions, {}, "Grouped", DragHandle::None, "", 0);
    EXPECT_NEAR(grouped[0].Price, 1.175, 1e-12);
    EXPECT_EQ(grouped[0].Kind, PK::BuyEntry);
    EXPECT_EQ(grouped[1], (Plate{1.25, PK::SellEntry}));
    const auto each = OrderAxisPlates::Build(positions, {}, "Each", DragHandle::StopLoss, "c", 1.3);
    EXPECT_EQ(each, (QList<Plate>{{1.1, PK::BuyEntry}, {1.2, PK::BuyEntry}, {1.25, PK::SellEntry}, {1.05, PK::Sl},
                                  {1.15, PK::Sl}, {1.3, PK::Tp}, {1.3, PK::Sl}}));
    PendingOverlay o{"o1", false, true, 0.1, 1.3, 1.35, std::nullopt, 5, 100000};
    EXPECT_EQ(OrderAxisPlates::Build({}, {o}, "Off", DragHandle::PendingEntry, "o1", 1.31),
              (QList<Plate>{{1.31, PK::SellEntry}, {1.35, PK::Sl}}));
}

// The axis column keeps its plates in the order given (top to bottom), touching at most, inside [0, 200]; the
// higher rank keeps its row where two meet (2: the last price, 1: the ask and the countdown, 0: orders).
TEST(AxisPlateLayout, AColumnKeepsItsOrderAndMovesTheLowerRankFirst) {
    using P = AxisPlateLayout::Plate;
    struct Case { const char* name; QList<P> plates; QList<float> placed; };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"apart: each at its row", {{50, 16, 0}, {100, 16, 2}}, {50, 100}},
        {"an order just above the last price moves up", {{95, 16, 0}, {100, 16, 2}}, {84, 100}},
        {"an order just below it moves down", {{100, 16, 2}, {105, 16, 0}}, {100, 116}},
        {"an order above the ask moves above it, not under the price plates", {{94, 16, 0}, {96, 16, 1}, {100, 16, 2}},
         {68, 84, 100}},
        {"two orders of one rank share the move", {{100, 16, 0}, {100, 16, 0}}, {92, 108}},
        {"between the ask and the last price: the ask moves up, the last price stays",
         {{90, 16, 1}, {95, 16, 0}, {100, 16, 2}}, {68, 84, 100}},
        {"at the top: the last price moves down under the ask", {{8, 16, 1}, {8, 16, 2}}, {8, 24}},
        {"at the bottom: an order under the last price pushes the plates above up",
         {{170, 18, 1}, {178, 16, 1}, {190, 16, 2}, {192, 16, 0}}, {143, 160, 176, 192}},
        {"too many: the order farthest from the last price goes first",
         {{10, 64, 0}, {40, 64, 0}, {100, 16, 2}, {170, 64, 0}}, {inf, 40, 100, 168}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<float> placed = AxisPlateLayout::Column(c.plates, 0, 200);
        ASSERT_EQ(placed.size(), c.placed.size());
        for (qsizetype i = 0; i < placed.size(); ++i) {
            if (std::isinf(c.placed[i]))
                EXPECT_TRUE(std::isinf(placed[i])) << i;
            else
                EXPECT_NEAR(placed[i], c.placed[i], 1e-3) << i;
        }
    }
}

TEST(EdgeMarkers, OffScreenItemsStackOrCollapseAtTheEdges) {
    using E = EdgeMarkers::Edge;
    const auto [placed, summaries] = EdgeMarkers::LayoutCollapsed({-20, 500, 450, 100, 410}, 0, 400, 938);
    EXPECT_EQ(placed[0], (EdgeMarkers::Placed{0, E::Top, 938, 0, false}));
    EXPECT_EQ(placed[1], (EdgeMarkers::Placed{1, E::Bottom, 938, 385, true}));
    EXPECT_EQ(placed[3], (EdgeMarkers::Placed{3, E::None, 0, 100, false}));
    ASSERT_EQ(summaries.size(), 1);
    EXPECT_EQ(summaries[0].Members, (QList<int>{4, 2, 1}));
    EXPECT_EQ(summaries[0].Text(), "3 below");
    EXPECT_TRUE(EdgeMarkers::LayoutCollapsed({}, 0, 400, 938).first.isEmpty());
    EXPECT_EQ(EdgeMarkers::EdgeOf(0, 0, 400), E::None);
    EXPECT_EQ(EdgeMarkers::EdgeOf(400, 0, 400), E::None);

    EdgeMarkers::Summary many{E::Top, QList<int>(150, 0), 0, 0};
    EXPECT_EQ(many.Text(), "99+ above");
    many.Members = QList<int>(99, 0);
    EXPECT_EQ(many.Text(), "99 above");

    const auto rows = EdgeMarkers::Layout({-50, -10, 420, 460}, 0, 400, 10);
    EXPECT_EQ(rows[0].Y, 0);     // the farthest above sits at the edge
    EXPECT_EQ(rows[1].Y, 15);
    EXPECT_EQ(rows[2].Y, 370);
    EXPECT_EQ(rows[3].Y, 385);   // the farthest below sits at the edge
    EXPECT_EQ(EdgeMarkers::LabelY(3, 100), 12);
    EXPECT_EQ(EdgeMarkers::LabelY(300, 100), 98);
    EXPECT_THROW(EdgeMarkers::LabelY(3, 13), std::invalid_argument);

    const auto [zoom, shift] = EdgeMarkers::RevealScale(1.0, 1.1, 1.0, 1.1, 1.12, 1.12, 0.06);
    EXPECT_NEAR(zoom, 1.344, 1e-9);
    EXPECT_NEAR(shift, 0.1, 1e-9);
    EXPECT_EQ(EdgeMarkers::RevealScale(1, 1, 0, 2, 3, 4, 0.06), std::make_pair(1.0, 0.0));
    EXPECT_EQ(EdgeMarkers::RevealScale(1.0, 1.1, 1.0, 1.1, 50, 60, 0.06).first, 12);
}

TEST(ChartActionBox, LayoutOfSingleAggregateAndListBoxes) {
    using Kind = ChartActionBox::PartKind;
    ChartActionBox box;
    box.Open({{"a"}, false});
    const auto single = *box.Resolve({Pos("a", false, 0.1, 1.0855, {}, {}, -3.4)}, "EURUSD");
    EXPECT_EQ(single.Title(), "SELL 0.10 EURUSD");
    EXPECT_EQ(single.BadgeText(), "SELL 0.10");
    EXPECT_EQ(single.PnlText(), u"\u22123.40 USD"_qs);
    const auto g = ChartActionBox::Layout(single, ChartActionBox::GroupVariant::List, 200, 800, 500);
    EXPECT_EQ(g.Box, (ChartHit::Rect{610, 144, 176, 48}));
    EXPECT_EQ(g.TitleY, 150);
    EXPECT_EQ(g.PnlY, 168);
    EXPECT_EQ(g.Parts, (QList<ChartActionBox::Part>{{Kind::CloseOne, 0, {764, 152, 16, 16}}}));

    ChartBoxView three{{"a", "b", "c"}, true, "EURUSD", "USD", 1.0, true, {}};
    for (const QString& id : three.Ids)
        three.Rows.append({id, 0, "0.10", "1.08550", 1.0 / 3, "USD"});
    const auto list = ChartActionBox::Layout(three, ChartActionBox::GroupVariant::List, 100, 800, 500);
    EXPECT_EQ(list.Box, (ChartHit::Rect{494, 108, 292, 130}));
    ASSERT_EQ(list.Parts.size(), 4);
    EXPECT_EQ(list.Parts[0].Rect, (ChartHit::Rect{764, 153, 16, 16}));
    EXPECT_EQ(list.Parts[2].Rect, (ChartHit::Rect{764, 189, 16, 16}));
    EXPECT_EQ(list.Parts[3], (ChartActionBox::Part{Kind::CloseAll, 0, {500, 210, 280, 22}}));
    EXPECT_EQ(three.Title(), "BUY 3 positions EURUSD");

    const auto aggregate = ChartActionBox::Layout(three, ChartActionBox::GroupVariant::Aggregate, 300, 800, 500);
    EXPECT_EQ(aggregate.Box, (ChartHit::Rect{610, 218, 176, 74}));
    EXPECT_EQ(aggregate.Parts.first().Rect, (ChartHit::Rect{616, 264, 164, 22}));

    ChartBoxView ten = three;
    ten.Rows = QList<ChartBoxRow>(10, three.Rows.first());
    const auto tall = ChartActionBox::Layout(ten, ChartActionBox::GroupVariant::List, 300, 800, 500);
    EXPECT_EQ(tall.RowsShown, 8);
    EXPECT_EQ(tall.RowsHidden, 2);
    EXPECT_EQ(tall.Box.H, 236);
    EXPECT_EQ(ChartActionBox::Layout(single, ChartActionBox::GroupVariant::Aggregate, 20, 150, 40).Box,
              (ChartHit::Rect{4, 4, 176, 48}));

    // A point on the edge shared by row 0's button and row 1's belongs to row 0.
    const auto part = ChartActionBox::PartAt(list, 770, 169);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->Index, 0);
    EXPECT_FALSE(ChartActionBox::PartAt(list, 10, 10));
    const auto rowRequest = ChartActionBox::RequestFor(three, list.Parts[1]);
    EXPECT_EQ(rowRequest.Ids, QStringList({"b"}));
    EXPECT_FALSE(rowRequest.Group);
    const auto all = ChartActionBox::RequestFor(three, list.Parts[3]);
    EXPECT_EQ(all.Ids, three.Ids);
    EXPECT_TRUE(all.Group);
}

TEST(ChartActionBox, OpenPruneAndResolve) {
    ChartActionBox box;
    EXPECT_FALSE(box.Escape());
    EXPECT_FALSE(box.Prune({"a"}));
    box.Open({{"a", "b", "c"}, true});
    EXPECT_FALSE(box.Prune({"c", "b", "a", "z"}));
    EXPECT_TRUE(box.Prune({"a", "c"}));
    EXPECT_EQ(box.Target->Ids, QStringList({"a", "c"}));

    PositionOverlay noRate = Pos("a", true, 0.1, 1.1);
    noRate.FxRate = std::nullopt;
    const auto v = *box.Resolve({noRate, Pos("c", true, 0.2, 1.2, {}, {}, 5), Pos("c", true, 9, 9)}, "XAUUSD");
    EXPECT_TRUE(v.IsGroup);
    EXPECT_EQ(v.Rows[1].Lots, "0.20");   // the first overlay of a repeated id
    EXPECT_FALSE(v.Rows[0].Pnl);
    EXPECT_FALSE(v.Pnl);
    EXPECT_EQ(v.PnlText(), "");
    EXPECT_TRUE(v.PnlUp());
    const auto lone = *box.Resolve({Pos("c", true, 0.2, 1.2, {}, {}, 5)}, "XAUUSD");
    EXPECT_FALSE(lone.IsGroup);
    EXPECT_FALSE(box.Resolve({}, "XAUUSD"));
    EXPECT_TRUE(box.Prune({"z"}));
    EXPECT_FALSE(box.IsOpen());
    box.Open({{}, true});
    EXPECT_FALSE(box.IsOpen());
}

TEST(ChartCloseRequest, TextsAndRouting) {
    const ChartCloseRequest one{{"a"}, true, "EURUSD", "USD", 5, false};
    EXPECT_EQ(one.Title(), "CLOSE POSITION");
    EXPECT_EQ(one.Detail(), "Close this BUY EURUSD position?");
    const ChartCloseRequest three{{"a", "b", "c"}, false, "GBPUSD", "USD", -12.5, true};
    EXPECT_EQ(three.Title(), "CLOSE ALL SELL GBPUSD");
    EXPECT_EQ(three.Detail(), u"Close 3 SELL positions in GBPUSD? Total P/L \u221212.50 USD."_qs);
    const ChartCloseRequest noTotal{{"a", "b"}, false, "GBPUSD", "USD", std::nullopt, true};
    EXPECT_TRUE(noTotal.Detail().endsWith(u'?'));

    QStringList calls;
    ChartCloseRouter router([&](QString id) -> QCoro::Task<void> { calls << "one " + id; co_return; },
                            [&](QStringList ids) -> QCoro::Task<void> { calls << "many " + ids.join(','); co_return; });
    const auto groupOfOne = router.ActionFor({{"a"}, true, "EURUSD", "USD", std::nullopt, true});
    const auto many = router.ActionFor(three);
    EXPECT_TRUE(calls.isEmpty());   // deferred
    QCoro::waitFor(groupOfOne());
    QCoro::waitFor(many());
    EXPECT_EQ(calls, QStringList({"one a", "many a,b,c"}));

    PositionOverlay p = Pos("x", true, 0.1, 1.0845);
    p.Ticket = 1234;
    EXPECT_EQ(ChartLegMenu::Describe(p), "#1234 BUY 0.1 @ 1.08450");
    p.Ticket = 0;
    p.Volume = 1.0;
    p.Digits = 0;
    p.OpenPrice = 2350.4;
    EXPECT_EQ(ChartLegMenu::Describe(p), "position BUY 1 @ 2350");
}
