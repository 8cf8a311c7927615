#pragma once

#include "shared/charting/ActiveIndicator.h"
#include "shared/charting/Candle.h"
#include "shared/charting/ChartVisualSettings.h"
#include "shared/charting/drawings/DrawingSet.h"
#include "shared/charting/IndicatorResult.h"
#include "shared/charting/Indicators.h"
#include "shared/io/Json.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace ondel::charting {

class CandleSeries;

enum class AskLineSource { Tradeable = 0, Raw = 1 };

// The non-visual state of one candle chart. After LoadSeries it shares the series' two lists, so a tick
// applied to the series is visible here without a copy; the model and its series are replaced together.
class ChartModel : public QObject {
    Q_OBJECT
public:
    using Pair = std::pair<const ActiveIndicator*, const IndicatorResult*>;

    explicit ChartModel(QObject* parent = nullptr);

    std::shared_ptr<QList<Candle>> Candles = std::make_shared<QList<Candle>>();
    std::shared_ptr<QList<qint64>> BucketStarts = std::make_shared<QList<qint64>>();
    QString Symbol = QStringLiteral("XAUUSD");
    QString Tf = QStringLiteral("H1");
    int Digits = 2;
    std::vector<double> Ema20Array;
    std::vector<double> Ema50Array;
    // The drawings the chart paints: the document's list of the bound symbol, shared, edited in place.
    DrawingListPtr Drawings = std::make_shared<DrawingList>();
    double Bid = 0;
    double Ask = 0;
    double RawAsk = 0;

    // One setting for every model of the process.
    static AskLineSource AskLineSourceSetting;

    const ChartVisualSettings& Visual() const { return _visual; }
    void SetVisual(ChartVisualSettings visual);

    const QList<ActiveIndicator>& Studies() const { return _studies; }
    const QList<IndicatorResult>& StudyResults() const { return _studyResults; }

    double LastPrice() const { return Candles->isEmpty() ? 0 : Candles->constLast().C; }
    double AskLinePrice() const { return AskLineSourceSetting == AskLineSource::Raw ? RawAsk : Ask; }
    QList<Pair> Overlays() const;
    QList<Pair> Subpanes() const;
    int SubpaneCount() const;

    void LoadSeries(const CandleSeries& series, int digits);
    void ClearToEmpty();
    void RecomputeEma();
    void PatchLastEma();
    void SetStudies(const QList<ActiveIndicator>& studies);
    void RecomputeStudies();
    void PatchLastStudies();

signals:
    void VisualChanged();

private:
    IndicatorResult ComputeStudy(const ActiveIndicator& study, Indicators::Tail* tail) const;

    ChartVisualSettings _visual;
    QList<ActiveIndicator> _studies;
    QList<IndicatorResult> _studyResults;
    QList<Indicators::Tail> _tails;   // index for index with the results
};

}  // namespace ondel::charting
