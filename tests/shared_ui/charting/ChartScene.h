#pragma once

#include "ChartFixture.h"

#include "shared/charting/ActiveIndicator.h"
#include "shared/charting/drawings/ChartDrawing.h"

#include <algorithm>

namespace ondel::chartui::test {

// A busy chart: studies, positions with stop-loss and take-profit, pending orders, alerts, trade history,
// a trade marker and drawings of every kind, as screenshots and benchmarks show it.
struct ChartScene {
    std::unique_ptr<charting::ChartModel> Model;
    ChartFrameInput Input;

    // counts: positions (each with SL and TP), pending orders, drawings (every kind in turn), history trades.
    ChartScene(int candles, double pitch, int positions, int pendings, int drawings, int history, double width = 1600) {
        Model = MakeModel(candles, 1.1, 5);
        using charting::ActiveIndicator;
        using charting::IndicatorKind;
        Model->SetStudies({ActiveIndicator::WithDefaults(IndicatorKind::EMA), ActiveIndicator::WithDefaults(IndicatorKind::BOLL),
                           ActiveIndicator::WithDefaults(IndicatorKind::VOL), ActiveIndicator::WithDefaults(IndicatorKind::RSI)});
        Input = MakeInput(*Model, width, pitch);
        auto& in = Input;
        const auto& k = *Model->Candles;
        const double last = Model->LastPrice();
        const int n = int(k.size());
        const qint64 t0 = Model->BucketStarts->at(std::max(0, n - 150));
        for (int i = 0; i < positions; ++i) {
            charting::PositionOverlay p;
            p.PositionId = QStringLiteral("P%1").arg(i);
            p.IsBuy = i % 2 == 0;
            p.Volume = 0.1 * (1 + i % 5);
            p.OpenPrice = last + (i - positions / 2) * 0.00011;
            p.SlPrice = p.OpenPrice + (p.IsBuy ? -0.0012 : 0.0012) - i * 0.00001;
            p.TpPrice = p.OpenPrice + (p.IsBuy ? 0.0016 : -0.0016) + i * 0.00001;
            p.Digits = 5;
            p.ContractSize = 100000;
            p.LivePnl = (last - p.OpenPrice) * 100000 * p.Volume * (p.IsBuy ? 1 : -1);
            p.Ticket = 7000 + i;
            if (i == 0)
                in.Position = p;
            else
                in.OtherPositions.append(p);
        }
        for (int i = 0; i < pendings; ++i) {
            charting::PendingOverlay o;
            o.OrderId = QStringLiteral("O%1").arg(i);
            o.IsBuy = i % 2 == 1;
            o.IsLimit = i % 3 != 0;
            o.Volume = 0.2;
            o.EntryPrice = last + (i % 2 ? -1 : 1) * (0.0008 + i * 0.00003);
            if (i % 2 == 0)
                o.SlPrice = o.EntryPrice + 0.0007;
            if (i % 3 == 0)
                o.TpPrice = o.EntryPrice - 0.0011;
            o.Digits = 5;
            o.ContractSize = 100000;
            in.PendingOrders.append(o);
        }
        for (int i = 0; i < history; ++i) {
            charting::TradeHistoryMark m;
            m.Id = QStringLiteral("H%1").arg(i);
            m.Ticket = 5000 + i;
            m.IsBuy = i % 2 == 0;
            m.Volume = 0.1;
            const int a = std::max(0, n - 1 - (i * 7) % std::max(1, n - 1));
            const int b = std::min(n - 1, a + 3 + i % 9);
            m.OpenMs = Model->BucketStarts->at(a);
            m.OpenPrice = k[a].C;
            m.CloseMs = Model->BucketStarts->at(b);
            m.ClosePrice = k[b].C;
            m.Pnl = (m.ClosePrice - m.OpenPrice) * 10000 * (m.IsBuy ? 1 : -1);
            in.TradeHistory.append(m);
        }
        in.TradeHistoryCurrency = QStringLiteral("USD");
        in.AlertMarkers.append({QStringLiteral("EURUSD"), QStringLiteral(">"), last - 0.0004, last - 0.0004,
                                Model->BucketStarts->at(n - 30)});
        charting::TradeMarker tm;
        tm.Symbol = QStringLiteral("EURUSD");
        tm.IsBuy = true;
        tm.Volume = 1;
        tm.OpenMs = Model->BucketStarts->at(n - 60);
        tm.OpenPrice = k[n - 60].C;
        tm.CloseMs = Model->BucketStarts->at(n - 40);
        tm.ClosePrice = k[n - 40].C;
        tm.Profit = tm.ClosePrice > tm.OpenPrice;
        in.TradeMark = tm;
        in.PrevDayHigh = last + 0.0019;
        in.PrevDayLow = last - 0.0021;
        in.HistoryGapFromMs = 0;
        // Drawings: every kind from 1 to 26 in turn, spread over the last bars.
        auto list = std::make_shared<charting::DrawingList>();
        const double unit = 0.0004;
        for (int i = 0; i < drawings; ++i) {
            const auto kind = charting::DrawingKind(1 + i % 26);
            const int a = std::max(0, n - 140 + (i % 26) * 5);
            const int b = std::min(n - 1, a + 12);
            const double y1 = last + ((i % 26) % 7 - 3) * unit, y2 = y1 + ((i % 2) ? unit : -unit);
            auto d = charting::ChartDrawing::New(kind, t0 + (a - std::max(0, n - 150)) * 3600000LL,
                                                 y1, t0 + (b - std::max(0, n - 150)) * 3600000LL, y2);
            d = d.WithId(QStringLiteral("D%1").arg(i));
            if (kind == charting::DrawingKind::Text || kind == charting::DrawingKind::Note ||
                kind == charting::DrawingKind::PriceLabel)
                d = d.WithText(QStringLiteral("<b>x</b> note %1").arg(i));
            if (kind == charting::DrawingKind::Pitchfork)
                d = d.WithPoints(QList<charting::DrawingPoint>{{d.T2() + 6 * 3600000LL, y1 + 2 * unit}});
            if (kind == charting::DrawingKind::Brush || kind == charting::DrawingKind::Path) {
                QList<charting::DrawingPoint> pts;
                for (int j = 0; j < 8; ++j)
                    pts.append({d.T1() + j * 3600000LL, y1 + ((j % 3) - 1) * unit * 0.6});
                d = d.WithPoints(pts);
            }
            list->append(d);
        }
        Model->Drawings = list;
        in.DefaultLots = 1;
        in.PointValuePerLot = 1;
    }

    // The live bar's low below every bar in view and its close `over` above that low, with no studies and no margin
    // below the candles: the low sits on the plot's bottom inset, the last price `over` above it.
    void CloseAtTheBottom(double over = 0) {
        Model->SetStudies({});
        auto visual = Model->Visual();
        visual.Canvas.MarginBottomPct = 0;
        Model->SetVisual(visual);
        auto& candles = *Model->Candles;
        double low = candles.first().L;
        for (const auto& c : candles)
            low = std::min(low, c.L);
        auto& bar = candles.last();
        bar.L = low - 0.0005;
        bar.C = bar.L + over;
        bar.O = std::max(bar.O, bar.C);
        Model->RecomputeEma();
    }

    // The live bar's high above every bar in view and its close `under` below that high, with no studies and no
    // margin above the candles: the high sits on the plot's top inset, the last price `under` below it.
    void CloseAtTheTop(double under) {
        Model->SetStudies({});
        auto visual = Model->Visual();
        visual.Canvas.MarginTopPct = 0;
        Model->SetVisual(visual);
        auto& candles = *Model->Candles;
        double high = candles.first().H;
        for (const auto& c : candles)
            high = std::max(high, c.H);
        auto& bar = candles.last();
        bar.H = high + 0.0005;
        bar.C = bar.H - under;
        bar.O = std::min(bar.O, bar.C);
        Model->RecomputeEma();
    }
};

}  // namespace ondel::chartui::test
