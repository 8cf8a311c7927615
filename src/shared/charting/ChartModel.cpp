/*
 * Holds a chart's candles with the averages and studies computed from them. Loading or clearing a
 * series replaces the candles and recomputes everything; a change to the last candle goes through
 * PatchLastEma, which updates just the final values where it can. Studies, results and tails are
 * parallel lists matched by index.
 */
#include "shared/charting/ChartModel.h"

#include "shared/charting/CandleSeries.h"
#include "shared/charting/ChartMath.h"
#include "shared/charting/Indicators.h"

namespace ondel::charting {

// Static, so one setting is shared by all chart models.
AskLineSource ChartModel::AskLineSourceSetting = AskLineSource::Tradeable;

ChartModel::ChartModel(QObject* parent) : QObject(parent) {}

void ChartModel::SetVisual(ChartVisualSettings visual) {
    _visual = std::move(visual);
    emit VisualChanged();
}

void ChartModel::LoadSeries(const CandleSeries& series, int digits) {
    Candles = series.SharedCandles();
    BucketStarts = series.SharedBucketStarts();
    Symbol = series.Symbol();
    Tf = series.Tf();
    Digits = digits;
    RecomputeEma();
}

void ChartModel::ClearToEmpty() {
    // New lists are put in place instead of emptying the current ones, which may be shared with
    // the series they came from.
    Candles = std::make_shared<QList<Candle>>();
    BucketStarts = std::make_shared<QList<qint64>>();
    RecomputeEma();
}

void ChartModel::RecomputeEma() {
    const int n = int(Candles->size());
    Ema20Array = ChartMath::Ema(*Candles, 20, 0, n);
    Ema50Array = ChartMath::Ema(*Candles, 50, 0, n);
    RecomputeStudies();
}

void ChartModel::PatchLastEma() {
    if (Candles->isEmpty())
        return;
    const double x = Candles->last().C;
    // The same step as in Ema, with 2/21 as the weight for length 20. It starts from the value
    // before the last, so repeated ticks in one candle do not add up: 105 before and a close of
    // 126 give 95 + 12 = 107.
    if (Ema20Array.size() >= 2)
        Ema20Array.back() = Ema20Array[Ema20Array.size() - 2] * 19.0 / 21.0 + x * 2.0 / 21.0;
    if (Ema50Array.size() >= 2)
        Ema50Array.back() = Ema50Array[Ema50Array.size() - 2] * 49.0 / 51.0 + x * 2.0 / 51.0;
    PatchLastStudies();
}

void ChartModel::SetStudies(const QList<ActiveIndicator>& studies) {
    _studies = studies;
    RecomputeStudies();
}

IndicatorResult ChartModel::ComputeStudy(const ActiveIndicator& study, Indicators::Tail* tail) const {
    // Stands in for a study without parameters; being static, it outlives the call.
    static const IndicatorParams none;
    const auto candles = Indicators::WithSource(Candles, study.Style.Source);
    return Indicators::Compute(study.Kind, *candles, study.Params ? *study.Params : none, tail);
}

void ChartModel::RecomputeStudies() {
    _studyResults.clear();
    _tails.clear();
    for (const ActiveIndicator& study : std::as_const(_studies)) {
        // Compute fills the tail, which is kept so that later ticks can patch the result.
        Indicators::Tail tail;
        _studyResults.append(ComputeStudy(study, &tail));
        _tails.append(tail);
    }
}

void ChartModel::PatchLastStudies() {
    if (_studies.isEmpty())
        return;
    // Matching by index needs equal lengths; otherwise everything is computed afresh.
    if (_studies.size() != _studyResults.size() || _tails.size() != _studyResults.size()) {
        RecomputeStudies();
        return;
    }
    // A study that cannot be patched is recomputed in full, together with its tail.
    for (qsizetype i = 0; i < _studies.size(); ++i)
        if (!Indicators::TryPatchTail(_studies[i], *Candles, _studyResults[i], _tails[i]))
            _studyResults[i] = ComputeStudy(_studies[i], &_tails[i]);
}

// The pairs point into the model's own lists, so use them before the studies are set or recomputed
// again.
QList<ChartModel::Pair> ChartModel::Overlays() const {
    QList<Pair> out;
    for (qsizetype i = 0; i < _studies.size() && i < _studyResults.size(); ++i)
        if (_studies[i].Visible && Indicators::IsOverlay(_studies[i].Kind))
            out.append({&_studies[i], &_studyResults[i]});
    return out;
}

QList<ChartModel::Pair> ChartModel::Subpanes() const {
    QList<Pair> out;
    for (qsizetype i = 0; i < _studies.size() && i < _studyResults.size(); ++i)
        if (_studies[i].Visible && !Indicators::IsOverlay(_studies[i].Kind))
            out.append({&_studies[i], &_studyResults[i]});
    return out;
}

// Counts from the studies alone, without looking at results.
int ChartModel::SubpaneCount() const {
    int n = 0;
    for (const ActiveIndicator& s : _studies)
        if (s.Visible && !Indicators::IsOverlay(s.Kind))
            ++n;
    return n;
}

}  // namespace ondel::charting
