// The peer's chart zoom: QCustomPlot's candlesticks (QCPFinancial), the scene's EMA and Bollinger lines as four
// antialiased graphs in our chart's colours and widths with a legend line per study, a date-time axis and a value axis with tick labels and their
// grids, drawn into its own offscreen raster buffers at a fixed size. Each zoom sets the visible
// key range (the latest bar kept at the right edge), fits the value axis to the candles in view, and replots.
// Prints each zoom's wall and thread CPU time; under callgrind only the zoom loop is collected
// (--instr-atstart=no), so the totals divided by the zoom count are the instructions of one zoom.
#include "PeerScene.h"

#include <qcustomplot.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using namespace ondel::peers;
    const int zooms = qEnvironmentVariableIntValue("ONDEL_PEER_ZOOMS") > 0 ? qEnvironmentVariableIntValue("ONDEL_PEER_ZOOMS") : Zooms;

    QCustomPlot plot;
    plot.resize(Width, Height);
    auto* candles = new QCPFinancial(plot.xAxis, plot.yAxis);
    candles->setChartStyle(QCPFinancial::csCandlestick);
    candles->removeFromLegend();
    candles->setTwoColored(true);
    candles->setBrushPositive(QColor(0x3C, 0xC9, 0x8A));
    candles->setPenPositive(QPen(QColor(0x3C, 0xC9, 0x8A)));
    candles->setBrushNegative(QColor(0xF0, 0x50, 0x6E));
    candles->setPenNegative(QPen(QColor(0xF0, 0x50, 0x6E)));
    candles->setWidth(BarMs / 1000.0 * 0.7);
    QVector<QCPFinancialData> data;
    const std::vector<Bar> bars = MakeBars();
    for (const Bar& b : bars)
        data.append(QCPFinancialData(b.StartMs / 1000.0, b.O, b.H, b.L, b.C));
    candles->data()->set(data, true);
    // The studies over the candles, as our chart paints them on its dark palette: EMA 1 px in the second accent, the
    // middle band 1.2 px amber, the outer bands 1 px in the muted ink.
    const StudyLines studies = MakeStudies(bars);
    const auto addLine = [&](const std::vector<double>& values, QColor colour, double width, const QString& legend) {
        QCPGraph* graph = plot.addGraph(plot.xAxis, plot.yAxis);
        graph->setName(legend);
        if (legend.isEmpty())
            graph->removeFromLegend();
        QVector<QCPGraphData> points;
        points.reserve(int(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            points.append(QCPGraphData(bars[i].StartMs / 1000.0, values[i]));
        graph->data()->set(points, true);
        graph->setPen(QPen(colour, width));
        graph->setAntialiased(true);
    };
    const QColor accent2(0xFF, 0x9A, 0x4D), amber(0xF5, 0xA6, 0x23), muted(0x7C, 0x85, 0x93);
    addLine(studies.Ema, accent2, 1, QStringLiteral("EMA 9 close"));
    addLine(studies.Mid, amber, 1.2, QStringLiteral("BOLL 20 2 close"));
    addLine(studies.Upper, muted, 1, QString());
    addLine(studies.Lower, muted, 1, QString());
    // A line of text per study, as our chart's legend has.
    plot.legend->setVisible(true);
    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeSpec(Qt::UTC);
    ticker->setDateTimeFormat(QStringLiteral("dd MMM hh:mm"));
    plot.xAxis->setTicker(ticker);
    plot.xAxis->grid()->setVisible(true);
    plot.yAxis->grid()->setVisible(true);

    const double lastKey = bars.back().StartMs / 1000.0, barSeconds = BarMs / 1000.0;
    const auto zoomTo = [&](int i) {
        const double span = BarsInView(i) * barSeconds;
        plot.xAxis->setRange(lastKey + barSeconds / 2 - span, lastKey + barSeconds / 2);
        candles->rescaleValueAxis(false, true);
        plot.replot(QCustomPlot::rpImmediateRefresh);
    };
    zoomTo(1);
    if (qEnvironmentVariableIsSet("ONDEL_PEER_PNG"))
        plot.savePng(qEnvironmentVariable("ONDEL_PEER_PNG"), Width, Height);

    const ZoomTimes t = TimeZooms(zooms, zoomTo);
    std::printf("peer QCustomPlot %s zoom %dx%d over %d zooms | wall %.3f / %.3f ms | cpu %.3f / %.3f ms (median / p99)\n",
                QCUSTOMPLOT_VERSION_STR, Width, Height, zooms, At(t.Wall, 0.5), At(t.Wall, 0.99), At(t.Cpu, 0.5), At(t.Cpu, 0.99));
    return 0;
}
