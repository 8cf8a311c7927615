// Chart zoom beside the peers' work: the scene of bench/peers/PeerScene.h (10,000 hourly candles at 1600 × 900, both
// axes with their labels, the grid, the studies EMA 9 and BOLL 20/2 set on the chart as a user adds them; no volume,
// drawings, trade lines or tags, no last-price or ask line, no countdown; the last price's plate on the axis, which
// the chart always shows, stays) zoomed in and out by 10 % in turn, the latest bar kept at the right edge, through the chart's own paint
// of a zoom: ChartControl marks the static layer dirty and ChartHostItem paints the frame with ChartRenderer::Render.
// Prints each zoom's wall and thread CPU time, median / p99. Under callgrind (--instr-atstart=no) only the zoom loop
// is collected, every thread of the renderer with it: the totals over the zoom count are one zoom's instructions.
// scripts/bench-peers.sh runs it beside the QCustomPlot program of bench/peers/ and prints the ratio.
// ONDEL_PEER_ZOOMS=n: n zooms; ONDEL_PEER_PNG=path: the first frame as a picture.
#include "peers/PeerScene.h"
#include "shared_ui/Theme.h"
#include "shared/charting/ChartModel.h"
#include "shared/theme/Palette.h"
#include "shared_ui/charting/ChartRenderer.h"


#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ondel::ui::UiFonts::Register();
    using namespace ondel;
    using namespace ondel::peers;
    const int zooms = qEnvironmentVariableIntValue("ONDEL_PEER_ZOOMS") > 0 ? qEnvironmentVariableIntValue("ONDEL_PEER_ZOOMS") : Zooms;

    charting::ChartModel model;
    model.Symbol = QStringLiteral("EURUSD");
    model.Tf = QStringLiteral("H1");
    model.Digits = 5;
    auto candles = std::make_shared<QList<charting::Candle>>();
    auto starts = std::make_shared<QList<qint64>>();
    for (const Bar& b : MakeBars()) {
        candles->append({b.O, b.H, b.L, b.C, 0});
        starts->append(b.StartMs);
    }
    model.Candles = candles;
    model.BucketStarts = starts;
    charting::ChartVisualSettings visual;
    visual.ShowGrid = true;
    visual.ShowLastPriceLine = false;
    visual.ShowAskLine = false;
    visual.ShowBidAskLines = false;
    visual.ShowOhlcBar = false;
    visual.ShowTradeHistory = false;
    model.SetVisual(visual);
    // The chart's own studies with their default settings, computed once when set, as on the peer's side.
    model.SetStudies({charting::ActiveIndicator::WithDefaults(charting::IndicatorKind::EMA),
                      charting::ActiveIndicator::WithDefaults(charting::IndicatorKind::BOLL)});
    if (model.StudyResults().size() != 2 || model.Overlays().size() != 2) {
        std::fprintf(stderr, "the studies were not computed\n");
        return 1;
    }

    chartui::ChartFrameInput in;
    in.Model = &model;
    in.Palette = theme::Palette::Dark();
    in.ShowEma = false;
    in.ShowCountdown = false;
    in.CrosshairVisible = false;
    in.NowMs = starts->last() + BarMs / 2;
    const QSizeF size(Width, Height);
    chartui::ChartRenderer renderer;
    int version = 0;
    const auto zoomTo = [&](int i) {
        in.Viewport.PitchPx = PitchAt(i);
        in.Viewport.ResetToLatest(int(candles->size()), Width, 0);
        in.StaticDirty = true;
        in.FrameVersion = ++version;
        renderer.Render(in, size, 1);
    };
    zoomTo(1);
    if (qEnvironmentVariableIsSet("ONDEL_PEER_PNG"))
        renderer.Compose().save(qEnvironmentVariable("ONDEL_PEER_PNG"));

    const ZoomTimes t = TimeZooms(zooms, zoomTo);
    std::printf("ours ChartRenderer zoom %dx%d over %d zooms | wall %.3f / %.3f ms | cpu %.3f / %.3f ms (median / p99)\n", Width,
                Height, zooms, At(t.Wall, 0.5), At(t.Wall, 0.99), At(t.Cpu, 0.5), At(t.Cpu, 0.99));
    return 0;
}
