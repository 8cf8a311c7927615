/*
 * Keeps a chart's data, view and hover state and decides when it is painted again. Setters, ticks
 * and zooms change that state, then call MarkDirty when the static layer has to be rebuilt, or
 * MarkTickOnly for a rate-capped repaint that can reuse it. A frame takes its number from
 * BeginFrame and hands back its layout and hit areas through PublishFrame. Hover, clicks and the
 * reveal calls work from that last published frame, so they need one before they can find
 * anything.
 */
#include "shared/charting/ChartControl.h"

#include "shared/charting/ChartMath.h"
#include "shared/charting/EdgeMarkers.h"
#include "shared/charting/Timeframe.h"
#include "shared/core/DisplayTime.h"
#include "shared/core/PriceRounding.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ondel::charting {

bool ChartControl::CapRedraw = true;
bool ChartControl::LegacyCrosshair = false;
bool ChartControl::SmoothMotion = true;
std::atomic<qint64> ChartControl::AllTickRepaints{0};

namespace {

// Times are fractional milliseconds, so 2,500,000 ns reads as 2.5. Copies of the clock share the
// timer and with it the same start.
ChartControl::Clock SteadyClock() {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return double(timer->nsecsElapsed()) / 1e6; };
}

}  // namespace

ChartControl::ChartControl(QObject* parent, Clock clock, OneShot oneShot)
    : CandleChartControl(parent), _clock(clock ? std::move(clock) : SteadyClock()), _oneShot(std::move(oneShot)) {
    if (!_oneShot)
        _oneShot = [this](int delayMs, std::function<void()> fire) {
            // Passing this as the context object makes Qt drop the shot when the control is
            // destroyed first.
            QTimer::singleShot(delayMs, Qt::PreciseTimer, this, std::move(fire));
        };
    _viewport.PitchPx = ChartMath::PitchPx;
    _viewport.AutoScroll = true;
    _viewport.RightOffsetBars = 0;
    // With fewer bars than VisibleCanonicalCount the index is negative, which leaves empty room to
    // the left of the first bar.
    _viewport.LeftmostGlobalIndex = CandleCount() - ChartMath::VisibleCanonicalCount;
}

ChartControl::~ChartControl() { *_alive = false; }

// ---- Intake ----

void ChartControl::SetSize(double width, double height) {
    if (width == _width && height == _height)
        return;
    _width = width;
    _height = height;
    // Only a view that follows the latest bars is moved by a resize; one scrolled back keeps its
    // left bar.
    if (_series && _viewport.AutoScroll)
        _viewport.FollowLatest(CandleCount(), _width);
    MarkDirty();
}

// Clears the older-bars flags, the price zoom and the shift, so nothing set for the previous
// series acts on the new one. A null series leaves the model's bars as they are; ClearSeries is
// the call that empties them.
void ChartControl::SetSeries(SeriesPtr series, int digits) {
    _olderPending = false;
    _olderExhausted = false;
    _series = std::move(series);
    _priceZoom = 1;
    _priceShift = 0;
    _easing.Snap();
    if (_series)
        _model.LoadSeries(*_series, digits);
    _viewport.PitchPx = ChartMath::PitchPx;
    // The width is raised to at least 1, because a series can arrive before the control has been
    // given a real size.
    _viewport.ResetToLatest(CandleCount(), std::max(1.0, _width), _model.Visual().Canvas.RightBars);
    MarkDirty();
}

void ChartControl::ClearSeries() {
    _series.reset();
    _gapMs = 0;
    _gapText.clear();
    // The model is emptied by loading a series without bars. It carries the current timeframe, or
    // H1 when there is none yet, and the digits stay as they were.
    const QString tf = _model.Tf.isEmpty() ? QStringLiteral("H1") : _model.Tf;
    CandleSeries empty(QString(), tf);
    _model.LoadSeries(empty, _model.Digits);
    _hover.reset();
    emit OverlayInvalidated();
    MarkDirty();
}

// A tick that only changes the last bar patches the EMA's end and asks for a capped repaint. One
// that opens a new bar recomputes the EMA and rebuilds the static layer. Other effects are just
// returned to the caller.
CandleSeries::TickEffect ChartControl::ApplyTick(double price, qint64 candleMs, const api::PriceTickEvent* tick) {
    if (!_series)
        return CandleSeries::TickEffect::Ignored;
    const auto effect = _series->ApplyTick(price, candleMs, tick);
    if (effect == CandleSeries::TickEffect::PatchedLast) {
        _model.PatchLastEma();
        // Studies paint their live bar and legend values with the dynamic pass; the renderer itself sees a study's
        // range move.
        if (LiveCandleNeedsRefit())
            MarkDirty();
        else
            MarkTickOnly();
    } else if (effect == CandleSeries::TickEffect::RolledNew) {
        _model.RecomputeEma();
        _viewport.FollowLatest(CandleCount(), _width);
        MarkDirty();
    }
    return effect;
}

// Tells whether the last bar's high or low calls for a new automatic price range, judged against
// the range of the last published frame. A manual scale ignores the bars, and a last bar out of
// view has no part in the fit, so both answer false and spare the rebuild.
bool ChartControl::LiveCandleNeedsRefit() const {
    if (IsPriceScaleManual() || _model.Candles->isEmpty() || !_viewport.LiveEdgeInView(CandleCount(), _width))
        return false;
    const Candle& last = _model.Candles->last();
    const ChartCanvasOptions& c = _model.Visual().Canvas;
    return ChartMath::NeedsRefit(last.H, last.L, _layout.AutoLo, _layout.AutoHi, c.MarginTopPct, c.MarginBottomPct);
}

void ChartControl::ApplyReconcile(CandleSeries::ReconcileEffect effect) {
    if (!_series || effect == CandleSeries::ReconcileEffect::None || effect == CandleSeries::ReconcileEffect::ServerBehind)
        return;
    _model.RecomputeEma();
    // Other effects leave the view where it is; only appended bars give it a newer end to follow.
    if (effect == CandleSeries::ReconcileEffect::Appended)
        _viewport.FollowLatest(CandleCount(), _width);
    MarkDirty();
}

// Runs after each zoom here, since zooming out can bring the left edge near the oldest bar. One
// request is open at a time: _olderPending blocks the next until AddOlderBars answers, so whoever
// handles the signal must answer on failure too. _olderExhausted ends the asking until SetSeries.
void ChartControl::CheckOlderBars() {
    if (!_series || _series->BucketStarts().isEmpty() || _olderPending || _olderExhausted ||
        _viewport.LeftmostGlobalIndex > OlderBarsMargin)
        return;
    // Set before the signal, because a directly connected handler may call AddOlderBars at once;
    // set afterwards, the flag would stay on and block later requests.
    _olderPending = true;
    emit OlderBarsNeeded(_series, _series->BucketStarts().first());
}

void ChartControl::AddOlderBars(SeriesPtr series, std::optional<QList<api::CandleRow>> rows) {
    // An answer for a series that has since been replaced is dropped before it can touch the
    // flags, which now belong to the current one.
    if (!series || series != _series)
        return;
    _olderPending = false;
    // No rows at all means the request failed: a later check may ask again. A list that adds no
    // bar instead marks the history as exhausted.
    if (!rows)
        return;
    const int added = _series->PrependOlder(*rows);
    if (added > 0) {
        _model.LoadSeries(*_series, _model.Digits);
        // Indexes count from the oldest bar, so bars put in front shift them. With 300 added, a
        // left edge at 20 becomes 320 and the same bars stay in view.
        _viewport.LeftmostGlobalIndex += added;
        _gestures.OlderBarsAdded(added);
        MarkDirty();
    } else {
        _olderExhausted = true;
    }
}

void ChartControl::SetHistoryGap(qint64 ms, const QString& text) {
    if (ms == _gapMs && text == _gapText)
        return;
    _gapMs = ms;
    _gapText = text;
    MarkDirty();
}

void ChartControl::SetStudies(const QList<ActiveIndicator>& studies) {
    _model.SetStudies(studies);
    MarkDirty();
}

// ---- Trading overlays, as shown with the levels the line drag holds ----

void ChartControl::ForEachShownPosition(const std::function<bool(const PositionOverlay&)>& visit) const {
    // The visitor returns true to stop the walk. A position is replaced by its dragged form only
    // while the line drag holds its levels; otherwise the stored one is passed on.
    const auto one = [&](const PositionOverlay& p) { return _lineDrag.HoldsLevels(p) ? visit(_lineDrag.Shown(p)) : visit(p); };
    if (_position && one(*_position))
        return;
    if (_others)
        for (const PositionOverlay& p : *_others)
            if (one(p))
                return;
}

QList<PositionOverlay> ChartControl::AllPositions() const {
    QList<PositionOverlay> out;
    if (_position)
        out.append(_lineDrag.Shown(*_position));
    if (_others)
        for (const PositionOverlay& p : *_others)
            out.append(_lineDrag.Shown(p));
    return out;
}

std::optional<PositionOverlay> ChartControl::OverlayById(const QString& id) const {
    // The single position is looked at before the list, so it wins when the same id is in both.
    if (_position && _position->PositionId == id)
        return _lineDrag.Shown(*_position);
    if (_others)
        for (const PositionOverlay& p : *_others)
            if (p.PositionId == id)
                return _lineDrag.Shown(p);
    return std::nullopt;
}

QList<PendingOverlay> ChartControl::PendingOrders() const {
    QList<PendingOverlay> out;
    out.reserve(_pendingOrders.size());
    for (const PendingOverlay& p : _pendingOrders)
        out.append(_lineDrag.Shown(p));
    return out;
}

std::optional<PendingOverlay> ChartControl::PendingById(const QString& id) const {
    for (const PendingOverlay& p : _pendingOrders)
        if (p.OrderId == id)
            return _lineDrag.Shown(p);
    return std::nullopt;
}

void ChartControl::SetPosition(PositionPtr position) {
    _position = std::move(position);
    // Comes after the new position is stored, so the drag compares its held levels with the fresh
    // values.
    _lineDrag.ReleaseConfirmed(_position.get(), _others.get());
    MarkTickOnly();
}

void ChartControl::SetOtherPositions(PositionListPtr others) {
    // Null is kept as an empty list. No repaint is asked for here, so the new list shows with the
    // next one, for example from SetPosition.
    _others = others ? std::move(others) : std::make_shared<QList<PositionOverlay>>();
    _lineDrag.ReleaseConfirmed(_position.get(), _others.get());
}

void ChartControl::SetPendingOrders(QList<PendingOverlay> orders) {
    _pendingOrders = std::move(orders);
    MarkTickOnly();
}

void ChartControl::LegChangeEnded(const QString& id) {
    if (_lineDrag.EndChange(id))
        MarkTickOnly();
}

void ChartControl::SetAlertMarkers(AlertListPtr markers) {
    // Readers get an empty list in place of null.
    _alerts = markers ? std::move(markers) : std::make_shared<const QList<AlertMarker>>();
    MarkTickOnly();
}

void ChartControl::SetTradeMarker(TradeMarkerPtr marker) {
    _tradeMarker = std::move(marker);
    MarkTickOnly();
}

void ChartControl::SetTradeHistory(QList<TradeHistoryMark> marks) {
    _tradeHistory = std::move(marks);
    MarkTickOnly();
}

void ChartControl::SetPreviousDayHighLow(double high, double low) {
    PrevDayHigh = high;
    PrevDayLow = low;
    MarkTickOnly();
}

void ChartControl::SetPointValuePerLot(std::optional<double> v) {
    if (v == _pointValuePerLot)
        return;
    _pointValuePerLot = v;
    // Only drawings read it (their layer is keyed by it) and position tools paint live: the static layer stands, so a
    // rate that moves with every cross tick never rebuilds it.
    RepaintChart();
}

void ChartControl::SetDefaultLots(std::optional<double> v) {
    if (v == _defaultLots)
        return;
    _defaultLots = v;
    RepaintChart();
}

void ChartControl::SetSlTpPnlAlways(bool v) {
    if (_lines.PnlAlways == v)
        return;
    _lines.PnlAlways = v;
    MarkTickOnly();
}

// ---- Display toggles ----

void ChartControl::SetShowTradeHistory(bool on) {
    if (_model.Visual().ShowTradeHistory == on)
        return;
    ChartVisualSettings v = _model.Visual();
    v.ShowTradeHistory = on;
    _model.SetVisual(std::move(v));
    // The hovered mark may no longer be on the chart after the switch, so the hover is dropped
    // with it.
    _hoverTrade.reset();
    MarkTickOnly();
    emit TradeHistoryChanged(on);
}

void ChartControl::SetShowGrid(bool on) {
    if (_model.Visual().ShowGrid == on)
        return;
    ChartVisualSettings v = _model.Visual();
    v.ShowGrid = on;
    // With both directions switched off, turning the grid on would show nothing, so the horizontal
    // lines come on as well.
    if (on && !v.Canvas.GridV && !v.Canvas.GridH)
        v.Canvas.GridH = true;
    _model.SetVisual(std::move(v));
    MarkDirty();
    emit GridChanged(on);
}

void ChartControl::SetBidAskLines(bool on) {
    if (_model.Visual().ShowBidAskLines == on)
        return;
    ChartVisualSettings v = _model.Visual();
    v.ShowBidAskLines = on;
    _model.SetVisual(std::move(v));
    MarkDirty();
    emit BidAskLinesChanged(on);
}

void ChartControl::SetPositionLines(const QString& mode) {
    // Compared only after Normalize, so another spelling of the current mode neither repaints nor
    // raises the signal.
    const QString m = PositionGrouping::Normalize(mode);
    if (m == _model.Visual().PositionLines)
        return;
    ChartVisualSettings v = _model.Visual();
    v.PositionLines = m;
    _model.SetVisual(std::move(v));
    MarkTickOnly();
    emit PositionLinesChanged(m);
}

// Answers false without a marker, bars or a published pitch, or when the trade opened before the
// first loaded bar. Otherwise the view moves only if the bar is badly placed.
bool ChartControl::RevealTradeMarkerInView() {
    const QList<qint64>& starts = *_model.BucketStarts;
    if (!_tradeMarker || starts.isEmpty() || !(_layout.Pitch > 0) || _tradeMarker->OpenMs < starts.first())
        return false;
    // The bar that holds the opening time is the last one starting at or before it. With starts 0,
    // 60 and 120, a time of 70 finds 120 as the first later start, index 2, so the bar is 1.
    const int i = int(std::upper_bound(starts.begin(), starts.end(), _tradeMarker->OpenMs) - starts.begin()) - 1;
    const double v = std::max(10.0, (_width - AxisW) / _layout.Pitch);
    // A bar from two past the left edge up to 60% of the visible width is left in place. Otherwise
    // it goes 30% in from the left: bar 500 with 100 visible bars puts the left edge at 470.
    if (_layout.LeftGlobal + 2 <= i && i <= _layout.LeftGlobal + 0.6 * v) {
        MarkTickOnly();
        return true;
    }
    // Following is switched off, or the next resize would pull the view back to the latest bars.
    _viewport.AutoScroll = false;
    _viewport.LeftmostGlobalIndex = std::max(0.0, i - 0.3 * v);
    MarkDirty();
    return true;
}

void ChartControl::ClearToSignedOut() {
    _model.ClearToEmpty();
    _viewport.LeftmostGlobalIndex = -ChartMath::VisibleCanonicalCount;
    _viewport.RightOffsetBars = 0;
    MarkDirty();
}

// ---- Repaint policy ----

void ChartControl::SetShowEma(bool on) {
    if (std::exchange(_showEma, on) != on)
        MarkDirty();
}

void ChartControl::SetOneClickRoom(float topLeftInset, float legendTop) {
    bool changed = false;
    // Each value is compared with the stored one, not with the last one passed in. Moves under
    // half a pixel cause no rebuild, yet small steps in one direction add up until they count.
    for (auto [field, value] : {std::pair{&_topLeftInset, topLeftInset}, std::pair{&_legendTop, legendTop}})
        if (std::abs(*field - value) >= 0.5f) {
            *field = value;
            changed = true;
        }
    if (changed)
        MarkDirty();
}

// Not rate-capped: each call asks for a repaint at once. The overlay is refreshed too while a
// crosshair shows, since the bars and prices under it may have moved.
void ChartControl::MarkDirty() {
    _dirty = true;
    ++_repaints;
    emit RepaintRequested();
    if (_hover || _syncedCrosshairMs)
        emit OverlayInvalidated();
}

// Leaves _dirty as it is, so a rebuild already asked for is kept and none is added.
void ChartControl::RepaintChart() {
    ++_repaints;
    emit RepaintRequested();
    if (_hover)
        emit OverlayInvalidated();
}

// Reading clears the flag. A second call before the next MarkDirty answers false, so one reader
// per frame has to act on it.
bool ChartControl::ConsumeDirty() {
    const bool d = _dirty;
    _dirty = false;
    return d;
}

void ChartControl::FireTickRepaint() {
    ++TickRepaints;
    AllTickRepaints.fetch_add(1, std::memory_order_relaxed);
    RepaintChart();
}

// Lets the first call in a window through at once and folds the later ones into a single queued
// repaint. With a window of 15 ms, say, a call 4 ms after the last repaint queues one 11 ms ahead,
// and further calls until then are only counted.
void ChartControl::MarkTickOnly() {
    if (!CapRedraw) {
        FireTickRepaint();
        return;
    }
    const double now = _clock();
    // A negative time means no repaint has run yet, which counts as a full window gone by.
    const double elapsed = _lastTickRepaintMs < 0 ? MinRepaintMs : now - _lastTickRepaintMs;
    if (elapsed >= MinRepaintMs) {
        _lastTickRepaintMs = now;
        FireTickRepaint();
        return;
    }
    if (_repaintQueued) {
        ++CoalescedRepaints;
        return;
    }
    _repaintQueued = true;
    // Rounded up, so that the shot does not come due before the window ends, and at least 1 ms.
    const int delay = std::max(1, int(std::ceil(MinRepaintMs - elapsed)));
    _oneShot(delay, [this, alive = std::weak_ptr<bool>(_alive)] {
        // A one-shot handed to the constructor has no tie to this object and may fire after it is
        // gone, so nothing of the control is touched before this test.
        if (alive.expired())
            return;
        // Cleared ahead of the repaint, so a mark made by a repaint handler can queue the next
        // one.
        _repaintQueued = false;
        // The window keeps its phase when the timer fires a little late (whole milliseconds, the timer's own slack):
        // otherwise each capped repaint would start the next window later, and a stream of moves or ticks 16 ms
        // apart would wait longer and longer for its repaint.
        const double now = _clock();
        const double due = _lastTickRepaintMs + MinRepaintMs;
        // With the last repaint at 100 and a window of 15, due is 115. Firing at 117 stores 115,
        // so the next window ends at 130 and not 132. Firing at 131, a whole window late, stores
        // 131 and starts afresh.
        _lastTickRepaintMs = now >= due && now - due < MinRepaintMs ? due : now;
        FireTickRepaint();
    });
}

qint64 ChartControl::BeginFrame() {
    // Queued, so the listeners run from the event loop and not in the middle of the frame being
    // started. The selection is looked up again when the call runs.
    if (!_editor.SelectedDrawingId().isEmpty())
        QMetaObject::invokeMethod(
            this, [this] { _editor.RaiseSelectionGeometry(false); }, Qt::QueuedConnection);
    return ++_frameVersion;
}

// Layout and hit areas are replaced together, so a click is tested against areas that belong to
// the same frame as the pitch and price range.
void ChartControl::PublishFrame(const FrameLayout& layout, FrameHits hits) {
    _layout = layout;
    _hits = std::move(hits);
}

std::optional<ChartLabelHit> ChartControl::LabelAt(QPointF p) const {
    if (!_hits.Labels)
        return std::nullopt;
    // Walks from the end, so where labels overlap the one added last is found.
    for (qsizetype i = _hits.Labels->size() - 1; i >= 0; --i)
        if ((*_hits.Labels)[i].Rect.Contains(p.x(), p.y()))
            return (*_hits.Labels)[i];
    return std::nullopt;
}

std::optional<ChartControl::TradeHistoryHit> ChartControl::TradeHistoryAt(QPointF p) const {
    if (!_model.Visual().ShowTradeHistory || !_hits.TradeHistory)
        return std::nullopt;
    std::optional<TradeHistoryHit> best;
    // Takes the nearest mark within 9 pixels; at equal distance the later one in the list wins.
    double bestD = 9;
    for (const TradeHistoryHit& h : *_hits.TradeHistory) {
        const double d = std::hypot(h.X - p.x(), h.Y - p.y());
        if (d <= bestD) {
            bestD = d;
            best = h;
        }
    }
    return best;
}

// ---- Zoom and the price scale ----

double ChartControl::WheelFactor(double delta) { return std::pow(1.15, std::clamp(delta, -3.0, 3.0)); }

bool ChartControl::Wheel(QPointF p, double delta) {
    if (delta == 0)
        return false;
    // One notch gives 1.15 and one back 1/1.15, which cancel out. The limit of three keeps a fast
    // wheel between about 0.66 and 1.52 per call.
    const double f = WheelFactor(delta);
    // Over the price axis the wheel scales prices; elsewhere it scales time about the pointer.
    if (p.x() >= _width - AxisW)
        WheelPriceZoom(f);
    else
        WheelZoom(p.x(), f);
    return true;
}

void ChartControl::WheelZoom(double x, double factor) {
    if (!SmoothMotion) {
        ApplyZoom(x, factor);
        return;
    }
    _easing.ZoomTo(x, factor);
}

void ChartControl::WheelPriceZoom(double factor) {
    if (!SmoothMotion) {
        // The factor divides, so 1.15 takes a price zoom of 1 to about 0.87.
        _priceZoom = std::clamp(_priceZoom / factor, 0.15, 12.0);
        MarkDirty();
        return;
    }
    _easing.PriceZoomBy(factor);
}

void ChartControl::ApplyZoom(double x, double factor) {
    _viewport.ZoomAtPixel(x, factor, CandleCount());
    // The zoom may have moved the latest bar into or out of view, so following is judged again
    // before the left edge is checked for older bars.
    _viewport.UpdateFollow(CandleCount(), _width);
    CheckOlderBars();
    MarkDirty();
}

void ChartControl::ZoomStep(bool zoomIn) {
    // Zooms about the middle of the plot, since a button press has no pointer position to hold on
    // to. A following chart is then set back to its latest bars.
    _viewport.ZoomAtPixel((_width - AxisW) * 0.5, zoomIn ? 1.15 : 1 / 1.15, CandleCount());
    if (_viewport.AutoScroll)
        _viewport.FollowLatest(CandleCount(), _width);
    CheckOlderBars();
    MarkDirty();
}

// A chart scrolled back, or one without bars, is left alone: the margin belongs to the view of the
// latest bars.
void ChartControl::ApplyRightMargin() {
    if (!_viewport.AutoScroll || _model.Candles->isEmpty())
        return;
    _viewport.ResetToLatest(CandleCount(), std::max(1.0, _width), _model.Visual().Canvas.RightBars);
    MarkDirty();
}

void ChartControl::ResetPriceScale() {
    _priceZoom = 1;
    _priceShift = 0;
    MarkDirty();
}

void ChartControl::RevealPrices(double low, double high) {
    const auto [zoom, shift] = EdgeMarkers::RevealScale(_layout.AutoLo, _layout.AutoHi, _layout.Lo, _layout.Hi, low, high, 0.06);
    _priceZoom = zoom;
    _priceShift = shift;
    MarkDirty();
}

void ChartControl::ResetView() {
    _viewport.PitchPx = ChartMath::PitchPx;
    _viewport.ResetToLatest(CandleCount(), _width, _model.Visual().Canvas.RightBars);
    _priceZoom = 1;
    _priceShift = 0;
    MarkDirty();
}

// The corner under the price axis belongs to neither axis here, and a compact chart has no time
// axis to press.
bool ChartControl::OnTimeAxis(QPointF p) const {
    return !Compact && p.y() >= _height - TimeAxisH && p.x() < _width - AxisW;
}

// ---- Mappings ----

double ChartControl::YForPrice(double price) const { return Scale().Y(price); }

double ChartControl::PriceAtY(double y) const {
    const PaneScale s = Scale();
    // A pane without usable height or a price range without extent gives nothing to map with, so
    // the low is returned.
    if (s.PaneHeight - PaneScale::InsetsPx <= 0 || s.High <= s.Low)
        return s.Low;
    return s.PriceAt(y);
}

// Snaps to the nearest bar and answers none beyond the loaded ones, whereas TimeAtX carries on
// past both ends.
std::optional<qint64> ChartControl::BucketAtX(double x) const {
    const QList<qint64>& starts = *_model.BucketStarts;
    if (starts.isEmpty() || !(_layout.Pitch > 0))
        return std::nullopt;
    const auto i = qint64(Scale().NearestIndex(x));
    if (i < 0 || i >= starts.size())
        return std::nullopt;
    return starts[i];
}

namespace {

// Halves go to the even neighbour in the default rounding mode, so 2.5 gives 2.
qint64 ChartRoundMs(double v) { return qint64(std::nearbyint(v)); }

}  // namespace

// The inverse of XForTime. Between bars it interpolates over their real starts, so a gap in
// trading takes no extra width; outside them it counts in whole bar lengths. With starts 0, 60000
// and 240000 and a bar of 60000, index 1.5 gives 150000 and index 3 gives 300000.
qint64 ChartControl::TimeAtX(double x) const {
    // Until a frame has published its pitch, the viewport's own stands in.
    const double g = Scale(_layout.Pitch > 0 ? _layout.Pitch : _viewport.PitchPx).IndexAt(x);
    const QList<qint64>& s = *_model.BucketStarts;
    // Without bars an index step counts as one second. XForTime uses the same step, so the two
    // still undo each other.
    if (s.isEmpty())
        return ChartRoundMs(g * 1000);
    const qint64 len = _series ? _series->BucketMs() : Timeframe::BucketMs(_model.Tf);
    const double last = double(s.size() - 1);
    if (g <= 0)
        return s.first() + ChartRoundMs(len * g);
    if (g >= last)
        return s.last() + ChartRoundMs(len * (g - last));
    const auto f = qsizetype(std::floor(g));
    return s[f] + ChartRoundMs(double(s[f + 1] - s[f]) * (g - double(f)));
}

double ChartControl::XForTime(qint64 t) const {
    const QList<qint64>& s = *_model.BucketStarts;
    double index = 0;
    if (s.isEmpty()) {
        index = double(t) / 1000;
    } else {
        const double len = double(_series ? _series->BucketMs() : Timeframe::BucketMs(_model.Tf));
        // Both ends are handled first, which also covers a single bar, so the last branch has a
        // bar on either side of the time.
        if (t <= s.first()) {
            index = double(t - s.first()) / len;
        } else if (t >= s.last()) {
            index = double(s.size() - 1) + double(t - s.last()) / len;
        } else {
            // The first start after t and the one before it enclose the time, and they differ, so
            // the division holds. With starts 0, 60000 and 240000, t = 150000 gives hi 2, lo 1 and
            // index 1.5.
            const auto hi = qsizetype(std::upper_bound(s.begin(), s.end(), t) - s.begin());
            const qsizetype lo = hi - 1;
            index = double(lo) + double(t - s[lo]) / double(s[hi] - s[lo]);
        }
    }
    return Scale(_layout.Pitch > 0 ? _layout.Pitch : _viewport.PitchPx).X(index);
}

// ---- Hover, legend and crosshair ----

void ChartControl::SetHover(std::optional<QPointF> p) {
    if (p == _hover)
        return;
    _hover = p;
    emit OverlayInvalidated();
}

void ChartControl::SetCrosshairMode(bool on) {
    if (on == _crosshairMode)
        return;
    _crosshairMode = on;
    emit ToolChanged();
    MarkTickOnly();
    emit OverlayInvalidated();
}

QPointF ChartControl::CrosshairAt(QPointF p) const {
    // While a tool is active with the magnet on, the crosshair shows the snapped point; otherwise
    // it stays at the pointer.
    if (_editor.ActiveTool() && _editor.MagnetOn())
        if (const auto snap = _editor.MagnetSnap(p.x(), p.y())) {
            const auto px = PixelOf(*snap);
            return {px.X, px.Y};
        }
    return p;
}

void ChartControl::SetSyncedCrosshair(std::optional<qint64> ms) {
    if (ms == _syncedCrosshairMs)
        return;
    _syncedCrosshairMs = ms;
    if (LegacyCrosshair)
        MarkTickOnly();
    else
        emit OverlayInvalidated();
}

// Works out which legend row and which button lie under the pointer; over the rest of a row the
// part stays empty. The static layer is rebuilt only when one of the two changed, not on each
// move. ClickLegend relies on the id stored here.
void ChartControl::UpdateLegendHover(std::optional<QPointF> p) {
    QString id, part;
    if (p) {
        const LegendRow* row = nullptr;
        if (_hits.Legend)
            for (const LegendRow& r : *_hits.Legend)
                if (r.Row.Contains(p->x(), p->y())) {
                    row = &r;
                    break;
                }
        if (row)
            id = row->Study.Id;
        // The toggle is tested first and wins where it overlaps a row's button.
        if (_hits.LegendToggle.W > 0 && _hits.LegendToggle.Contains(p->x(), p->y()))
            part = QStringLiteral("toggle");
        else if (row && row->Eye.Contains(p->x(), p->y()))
            part = QStringLiteral("eye");
        else if (row && row->Gear.Contains(p->x(), p->y()))
            part = QStringLiteral("gear");
        else if (row && row->Close.Contains(p->x(), p->y()))
            part = QStringLiteral("close");
    }
    if (id == _legendHoverId && part == _legendHoverPart)
        return;
    _legendHoverId = id;
    _legendHoverPart = part;
    MarkDirty();
}

bool ChartControl::ClickLegend(QPointF p) {
    if (_hits.LegendToggle.W > 0 && _hits.LegendToggle.Contains(p.x(), p.y())) {
        SetLegendCollapsed(!_legendCollapsed);
        return true;
    }
    if (!_hits.Legend)
        return false;
    const auto rows = _hits.Legend;   // a handler may publish a new list meanwhile
    for (const LegendRow& r : *rows) {
        // Buttons answer only on the row that UpdateLegendHover marked, so a click needs a hover
        // update before it.
        if (!r.Row.Contains(p.x(), p.y()) || r.Study.Id != _legendHoverId)
            continue;
        if (r.Eye.Contains(p.x(), p.y())) {
            emit IndicatorToggleRequested(r.Study);
            return true;
        }
        if (r.Gear.Contains(p.x(), p.y())) {
            emit IndicatorEditRequested(r.Study);
            return true;
        }
        if (r.Close.Contains(p.x(), p.y())) {
            emit IndicatorRemoveRequested(r.Study);
            return true;
        }
    }
    return false;
}

void ChartControl::SetLegendCollapsed(bool v) {
    if (v == _legendCollapsed)
        return;
    _legendCollapsed = v;
    // Folding changes which rows are shown, so the old hover must not let a click through to a
    // row.
    _legendHoverId.clear();
    emit LegendCollapsedChanged(v);
    MarkDirty();
}

void ChartControl::SetSubpaneHeight(double h) {
    h = std::clamp(h, MinSubpaneHeight, 1000.0);
    // The height is limited first, so dragging on past a limit repeats the same value and causes
    // no rebuild.
    if (std::abs(h - _subpaneHeight) < 0.5)
        return;
    _subpaneHeight = h;
    MarkDirty();
}

bool ChartControl::OverPaneDivider(QPointF p) const {
    return _model.SubpaneCount() > 0 && _layout.MainH > 0 && !Compact && !_editor.ActiveTool() && p.x() < _width - AxisW &&
           std::abs(p.y() - _layout.MainH) <= 5;
}

double ChartControl::PaneHeightForDivider(double y) const {
    const int n = std::max(1, _model.SubpaneCount());
    // The room below the divider is shared equally. At a height of 600 with the divider at 400,
    // two panes get 100 each, and at most 240, which keeps 120 pixels above them. The inner max
    // holds the upper bound at or above the lower one, as std::clamp requires in a small window.
    return std::clamp((_height - y) / n, MinSubpaneHeight, std::max(MinSubpaneHeight, (_height - 120) / n));
}

std::optional<ActiveIndicator> ChartControl::SubpaneStudyAt(double y) const {
    const auto panes = _model.Subpanes();
    if (panes.isEmpty() || !(_layout.MainH > 0))
        return std::nullopt;
    // Panes of equal height are stacked below the main one. With MainH 400 and panes of 100, y =
    // 530 falls in pane 1; a y above the divider gives a negative number and no study.
    const double i = std::floor((y - _layout.MainH) / _subpaneHeight);
    if (i < 0 || i >= panes.size())
        return std::nullopt;
    return *panes[qsizetype(i)].first;
}

// Reports the bar under the pointer, or none when it is off the plot. It raises the signal only
// when the index changes, so ticks that alter the hovered bar are not reported from here.
void ChartControl::RaiseHoverBar(std::optional<QPointF> p) {
    int index = -1;
    if (p && !Compact && p->x() < _width - AxisW && p->y() < _height - TimeAxisH)
        index = HoverBar::IndexAt(p->x(), _layout.LeftGlobal, _layout.Pitch, CandleCount(), int(_model.BucketStarts->size()));
    if (index == _hoverBarIndex)
        return;
    _hoverBarIndex = index;
    // The index is already stored, so without a listener only the building of the bar's values is
    // skipped.
    if (!Listened(&ChartControl::HoverBarChanged))
        return;
    if (index < 0) {
        emit HoverBarChanged(std::nullopt);
        return;
    }
    // The first bar has no close before it.
    const std::optional<double> prev = index > 0 ? std::optional<double>((*_model.Candles)[index - 1].C) : std::nullopt;
    emit HoverBarChanged(HoverBar::From((*_model.Candles)[index], _model.Digits, (*_model.BucketStarts)[index], prev));
}

std::optional<ChartHit::Rect> ChartControl::HoverKeyAt(std::optional<QPointF> p) const {
    if (!p)
        return std::nullopt;
    const auto hit = LabelAt(*p);
    return hit ? std::optional<ChartHit::Rect>(hit->Rect) : std::nullopt;
}

// A pointer move refreshes the crosshair overlay each time, but the chart itself only when
// something highlighted has changed, which keeps plain moves cheap.
void ChartControl::AfterHoverMove(std::optional<QPointF> p, bool lineChanged) {
    RaiseHoverBar(p);
    // Called on its own line, not inside the condition below, where a true first operand would
    // skip it and leave the editor's hover stale.
    const bool drawingChanged = _editor.UpdateHover(p);
    const auto key = HoverKeyAt(p);
    bool repaint = drawingChanged || lineChanged || key != _hoverKey;
    // An unfinished drawing follows the pointer, so each move needs a repaint while points are
    // pending.
    if (!repaint && _editor.ActiveTool() && !_editor.Pending().isEmpty())
        repaint = true;
    _hoverKey = key;
    // In this mode a pointer move goes through the capped chart repaint in place of the overlay
    // signal.
    if (LegacyCrosshair) {
        MarkTickOnly();
        return;
    }
    emit OverlayInvalidated();
    if (repaint)
        MarkTickOnly();
}

// ---- The drawing map ----

double ChartControl::ChartMap::X(qint64 time) const { return _o.XForTime(time); }
double ChartControl::ChartMap::Y(double price) const { return _o.YForPrice(price); }
double ChartControl::ChartMap::PlotRight() const { return _o._width - AxisW; }
double ChartControl::ChartMap::PlotBottom() const {
    // The main pane's bottom counts once a frame has measured it; before that the full height
    // stands in.
    return (_o._layout.MainH > 0 ? double(_o._layout.MainH) : _o._height) - TimeAxisH;
}
int ChartControl::ChartMap::Digits() const { return _o._model.Digits; }
double ChartControl::ChartMap::Pitch() const { return _o._layout.Pitch; }

QString ChartControl::ChartMap::TimeText(qint64 time) const {
    return core::DisplayTime::Format(core::DisplayTime::OfMs(time), QStringLiteral("dd MMM HH:mm")).toUpper();
}

std::optional<double> ChartControl::ChartMap::LastPrice() const {
    if (_o._model.Candles->isEmpty())
        return std::nullopt;
    return _o._model.Candles->last().C;
}

std::optional<qint64> ChartControl::ChartMap::LastBarTime() const {
    if (_o._model.BucketStarts->isEmpty())
        return std::nullopt;
    return _o._model.BucketStarts->last();
}

// Finds the close of the last bar at or left of x by halving the range, which relies on X growing
// with the index. Right of the last bar it gives the last close, and left of the first bar none.
std::optional<double> ChartControl::ChartMap::CloseAtX(double x) const {
    const QList<Candle>& c = *_o._model.Candles;
    const QList<qint64>& s = *_o._model.BucketStarts;
    qsizetype lo = 0, hi = std::min(c.size(), s.size());
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        // Half a pixel of tolerance: a bar at x = 20 already counts from 19.5.
        if (X(s[mid]) <= x + 0.5)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0)
        return std::nullopt;
    return c[lo - 1].C;
}

// Walks back from the newest bar, so a recent touch is found quickly. A bar's range is tested
// before its start, so the bar that holds the given time counts whole, including prices it reached
// before that moment.
bool ChartControl::ChartMap::PriceReachedSince(qint64 since, double price) const {
    const QList<Candle>& c = *_o._model.Candles;
    const QList<qint64>& s = *_o._model.BucketStarts;
    const qsizetype n = std::min(c.size(), s.size());
    // Without bars nothing can rule the price out, and the answer is true.
    if (n == 0)
        return true;
    for (qsizetype i = n - 1; i >= 0; --i) {
        if (c[i].L <= price && price <= c[i].H)
            return true;
        if (s[i] <= since)
            return false;
    }
    // Reached when all the loaded bars start after the given time and none touched the price.
    return false;
}

}  // namespace ondel::charting
