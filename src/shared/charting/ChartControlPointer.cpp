#include "shared/charting/ChartControl.h"

#include "shared/charting/EdgeMarkers.h"
#include "shared/charting/drawings/DrawingEnums.h"
#include "shared/charting/drawings/RectCursor.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/quotes/PricingMath.h"
#include "shared/trading/ticket/ChartOrderMenu.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace ondel::charting {

using core::PriceRounding;
using LineKind = ChartLineInteraction::Kind;

namespace {

// Two prices count as one level when they lie within half a tick.
bool PointerMovedFrom(double price, double from, int digits) {
    return std::abs(price - from) >= PriceRounding::TickSize(digits) * 0.5;
}

}  // namespace

void ChartControl::Capture(bool on) {
    if (on == _captured)
        return;
    _captured = on;
    emit CaptureChanged(on);
}

void ChartControl::SetCursor(CursorKind k) {
    if (k == _cursorKind)
        return;
    _cursorKind = k;
    emit CursorChanged(k);
}

// ---- Press ----

bool ChartControl::PointerPressed(const PointerInput& e) {
    const QPointF p = e.Pos;
    const double plotRight = PlotRight();
    if (e.Button == Qt::RightButton) {
        if (_legPreview)
            ClearLegPreview();
        else
            ShowContextMenu(p);
        return true;
    }
    if (e.Button != Qt::LeftButton)
        return false;
    CheckOlderBars();
    UpdateLegendHover(p);
    if (OverPaneDivider(p)) {
        _paneDragY = p.y();
        Capture(true);
        return true;
    }
    if (ClickLegend(p))
        return true;
    if (!_activeTool && TagsOffered() && p.x() >= plotRight && PressLabel(p))
        return true;
    const bool dbl = e.ClickCount >= 2;
    if (p.x() >= plotRight && p.y() < _height - TimeAxisH) {
        if (dbl) {
            ResetPriceScale();
        } else {
            _axisDragStart = p;
            _axisStartZoom = _priceZoom;
            Capture(true);
        }
        return true;
    }
    if (OnTimeAxis(p)) {
        _zoomTarget.reset();
        _priceTarget.reset();
        if (dbl) {
            _viewport.PitchPx = 7;
            _viewport.FollowLatest(CandleCount(), _width);
            CheckOlderBars();
            MarkDirty();
        } else {
            _timeAxisDragStart = p;
            _timeAxisStartPitch = _viewport.PitchPx;
            Capture(true);
        }
        return true;
    }
    if (dbl && (!_activeTool || Compact)) {
        if (Compact) {
            emit DoubleClicked();
            return true;
        }
        if (DoublePressOnPosition(p))
            return true;
        if (_hits.Legend)
            for (const LegendRow& r : *_hits.Legend)
                if (r.Row.Contains(p.x(), p.y())) {
                    emit IndicatorEditRequested(r.Study);
                    return true;
                }
        if (const auto d = DrawingNear(p)) {
            emit DrawingEditRequested(*d);
            return true;
        }
        if (const auto study = OverlayNear(p)) {
            emit IndicatorEditRequested(*study);
            return true;
        }
        if (const auto study = SubpaneStudyAt(p.y())) {
            emit IndicatorEditRequested(*study);
            return true;
        }
        emit DoubleClicked();
        return true;
    }
    if (_activeTool && !Compact) {
        ToolPress(p, e);
        return true;
    }
    if (!_activeTool && _legPreview) {
        if (p.x() < plotRight && std::abs(p.y() - YForPrice(_legPreview->Price)) <= LegPreviewGrabPx) {
            _dragging = _legPreview->IsStopLoss ? DragHandle::StopLoss : DragHandle::TakeProfit;
            _draggingId = _legPreview->PositionId;
            _dragPreviewPrice = _legPreview->Price;
            _legPreviewDrag = true;
            Capture(true);
            MarkTickOnly();
            return true;
        }
        _legPreview.reset();
        MarkTickOnly();
    }
    if (!_activeTool && TagsOffered()) {
        if (OfferOverlapChoice(p))
            return true;
        if (PressLabel(p)) {
            if (_dragging != DragHandle::None)
                Capture(true);
            return true;
        }
    }
    const auto r = PressLine(HitLine(p));
    if (r == ChartLineInteraction::PressResult::Selected)
        return true;
    if (r == ChartLineInteraction::PressResult::StartDrag) {
        Capture(true);
        return false;
    }
    if (!Compact && BeginDrawingEdit(p, e))
        return true;
    StartPan(p);
    return false;
}

void ChartControl::StartPan(QPointF p) {
    _measure.reset();
    _dragStart = p;
    _dragStartLeftmost = _viewport.LeftmostGlobalIndex;
    _dragStartShift = _priceShift;
    Capture(true);
}

// ---- Move ----

void ChartControl::PointerMoved(const PointerInput& e) {
    const QPointF p = e.Pos;
    SetHover(p);
    UpdateLegendHover(p);
    const auto label = LabelAt(p);
    std::optional<ChartHit::Rect> cross;
    if (label && label->CloseRect && label->CloseRect->Contains(p.x(), p.y()))
        cross = label->CloseRect;
    bool changed = false;
    if (cross != _armedCross) {
        _armedCross = cross;
        changed = true;
    }
    const auto trade = TradeHistoryAt(p);
    if (trade.has_value() != _hoverTrade.has_value() ||
        (trade && (trade->X != _hoverTrade->X || trade->Y != _hoverTrade->Y))) {
        _hoverTrade = trade;
        changed = true;
    }
    const std::optional<ChartLineInteraction::Line> labelLine = label ? label->Target.Line : std::nullopt;
    const QString pendingLabel = labelLine && labelLine->Kind == LineKind::PendingEntry ? labelLine->Id : QString();
    if (pendingLabel != _hoverPendingLabelId) {
        _hoverPendingLabelId = pendingLabel;
        changed = true;
    }
    const auto legLabel = labelLine && IsLegKind(labelLine->Kind) ? labelLine : std::nullopt;
    if (legLabel != _hoverLegLabel) {
        _hoverLegLabel = legLabel;
        changed = true;
    }
    if (changed)
        MarkTickOnly();
    _shift = e.Modifiers.testFlag(Qt::ShiftModifier);
    SetCtrlHeld(e.Modifiers.testFlag(Qt::ControlModifier));
    if (AnyDragActive() && !e.Buttons.testFlag(Qt::LeftButton))
        ResetPointerState();

    if (_paneDragY) {
        SetSubpaneHeight(PaneHeightForDivider(p.y()));
        return;
    }
    if (_edit != EditMode::None) {
        UpdateEdit(p);
        SetCursor(EditCursor());
        return;
    }
    if (_brush && _activeTool == DrawingKind::Brush) {
        const auto last = PixelOf(_brush->last());
        if (std::abs(p.x() - last.X) + std::abs(p.y() - last.Y) >= 3 && _brush->size() < 4000) {
            _brush->append(ResolveAt(p, false, DrawingKind::Brush, std::nullopt));
            MarkTickOnly();
        }
        return;
    }
    if (_dragging != DragHandle::None) {
        _dragPreviewPrice = PriceRounding::RoundToTick(PriceAtY(p.y()), DigitsForDrag());
        MarkTickOnly();
        emit OverlayInvalidated();
        return;
    }
    const int count = CandleCount();
    if (_timeAxisDragStart) {
        const double pitch = std::clamp(_timeAxisStartPitch * std::exp((p.x() - _timeAxisDragStart->x()) / 180),
                                        ChartViewport::MinPitch, ChartViewport::MaxPitch);
        if (std::abs(pitch - _viewport.PitchPx) > 1e-6) {
            const bool following = _viewport.AutoScroll;
            _viewport.ZoomAtPixel(_width - AxisW, pitch / _viewport.PitchPx, count);
            if (following)
                _viewport.FollowLatest(count, _width);
            else
                _viewport.UpdateFollow(count, _width);
            CheckOlderBars();
            MarkDirty();
        }
        return;
    }
    if (_axisDragStart) {
        _priceZoom = std::clamp(_axisStartZoom * std::exp((p.y() - _axisDragStart->y()) / 160), 0.15, 12.0);
        _zoomTarget.reset();
        _priceTarget.reset();
        MarkDirty();
        return;
    }
    if (_dragStart) {
        _viewport.LeftmostGlobalIndex = _dragStartLeftmost - (p.x() - _dragStart->x()) / _viewport.PitchPx;
        _viewport.UpdateFollow(count, _width);
        CheckOlderBars();
        const double dy = p.y() - _dragStart->y();
        if (std::abs(dy) > 2)
            _priceShift = _dragStartShift + dy / std::max(1.0, _height - TimeAxisH - 32) *
                                                (_layout.Hi > _layout.Lo ? 1.0 : 0.0) * _priceZoom;
        _zoomTarget.reset();
        _priceTarget.reset();
        StopRangeEase();
        MarkDirty();
        return;
    }
    bool lineChanged = false;
    const auto hint = _lines.Move(HitLine(p), lineChanged);
    _memoNear = true;
    UpdateCursor(hint, p);
    AfterHoverMove(p, lineChanged);
    _memoNear = false;
    _nearMemo.reset();
    if (Listened(&ChartControl::CrosshairMoved))
        emit CrosshairMoved(BucketAtX(p.x()));
}

int ChartControl::DigitsForDrag() const {
    const bool pending = _dragging == DragHandle::PendingEntry || _dragging == DragHandle::PendingSl ||
                         _dragging == DragHandle::PendingTp;
    if (pending) {
        if (const auto o = PendingById(_draggingId))
            return o->Digits;
    } else if (const auto p = OverlayById(_draggingId)) {
        return p->Digits;
    } else if (_position) {
        return _position->Digits;
    }
    return _model.Digits;
}

// ---- Release, leave, capture loss ----

void ChartControl::PointerReleased(const PointerInput& e) {
    _handlingRelease = true;
    Capture(false);
    if (_paneDragY) {
        _paneDragY.reset();
        emit SubpaneHeightChanged(_subpaneHeight);
    } else if (_edit != EditMode::None) {
        CommitEdit();
    } else if (_brush) {
        FinishBrush();
    } else {
        if (_toolPressPlacedFirst) {
            _toolPressPlacedFirst = false;
            const QPointF d = e.Pos - _toolPressAt;
            if (_activeTool && _pending.size() == 1 && std::abs(d.x()) + std::abs(d.y()) > ClickSlopPx)
                ToolPlace(e.Pos, e.Modifiers.testFlag(Qt::ShiftModifier));
        }
        if (_dragging != DragHandle::None)
            CommitDrag();
    }
    _handlingRelease = false;
    _dragStart.reset();
    _axisDragStart.reset();
    _timeAxisDragStart.reset();
    _toolPressPlacedFirst = false;
}

void ChartControl::PointerExited() {
    SetHover(std::nullopt);
    UpdateLegendHover(std::nullopt);
    bool changed = false;
    _lines.Move(std::nullopt, changed);
    SetCursor(CursorKind::Arrow);
    AfterHoverMove(std::nullopt, changed);
    if (Listened(&ChartControl::CrosshairMoved))
        emit CrosshairMoved(std::nullopt);
}

void ChartControl::PointerCaptureLost() {
    if (AnyDragActive() && !_handlingRelease)
        ResetPointerState();
    _captured = false;
}

bool ChartControl::KeyPressed(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Escape)
        return CancelToolOrSelection();
    // Ctrl+Z undoes a drawing change, Ctrl+Y or Ctrl+Shift+Z redoes one; with nothing to undo or redo the key
    // stays unhandled and goes on to the window.
    if (modifiers.testFlag(Qt::ControlModifier)) {
        if (key == Qt::Key_Z && !modifiers.testFlag(Qt::ShiftModifier))
            return Undo();
        if (key == Qt::Key_Y || key == Qt::Key_Z)
            return Redo();
    }
    return false;
}

bool ChartControl::AnyDragActive() const {
    return _paneDragY || _dragStart || _axisDragStart || _timeAxisDragStart || _edit != EditMode::None || _brush ||
           _dragging != DragHandle::None || _toolPressPlacedFirst;
}

bool ChartControl::ResetPointerState() {
    const bool active = AnyDragActive();
    _paneDragY.reset();
    _dragStart.reset();
    _axisDragStart.reset();
    _timeAxisDragStart.reset();
    _toolPressPlacedFirst = false;
    _brush.reset();
    _edit = EditMode::None;
    _editStart.reset();
    _live.reset();
    _dragging = DragHandle::None;
    _draggingId.clear();
    _dragHold.reset();
    _legPreviewDrag = false;
    _legFromButton = false;
    _lines.Release();
    Capture(false);
    if (active)
        MarkTickOnly();
    return active;
}

// ---- Trade lines ----

bool ChartControl::IsLegKind(LineKind k) {
    return k == LineKind::PositionSl || k == LineKind::PositionTp || k == LineKind::PendingSl || k == LineKind::PendingTp;
}

bool ChartControl::TagsOffered() const { return Listened(&ChartControl::CloseRequested) && !Compact; }

bool ChartControl::PendingCancelOffered() const { return Listened(&ChartControl::PendingCancelRequested) && !Compact; }

std::pair<QString, ChartControl::DragHandle> ChartControl::HitTestLeg(QPointF p) const {
    if (!_position || Compact || p.x() > PlotRight())
        return {QString(), DragHandle::None};
    std::pair<QString, DragHandle> hit{QString(), DragHandle::None};
    ForEachShownPosition([&](const PositionOverlay& pos) {
        if (pos.SlPrice && std::abs(p.y() - YForPrice(*pos.SlPrice)) <= LineHitPx)
            hit = {pos.PositionId, DragHandle::StopLoss};
        else if (pos.TpPrice && std::abs(p.y() - YForPrice(*pos.TpPrice)) <= LineHitPx)
            hit = {pos.PositionId, DragHandle::TakeProfit};
        return hit.second != DragHandle::None;
    });
    return hit;
}

QString ChartControl::HitTestEntry(QPointF p) const {
    if (!_position || p.x() > PlotRight() || _model.Visual().PositionLines == PositionGrouping::Off)
        return {};
    const auto groups = _hits.PositionGroups;
    if (groups && !groups->isEmpty()) {
        QString best;
        double bestD = LineHitPx + 1;
        for (const PositionGrouping::Group& g : *groups) {
            if (g.Members.isEmpty())
                continue;
            const double d = std::abs(p.y() - g.Y());
            if (d <= LineHitPx && d <= bestD) {
                bestD = d;
                best = g.Members.first().Id;
            }
        }
        return best;
    }
    QString hit;
    ForEachShownPosition([&](const PositionOverlay& pos) {
        if (std::abs(p.y() - YForPrice(pos.OpenPrice)) > LineHitPx)
            return false;
        hit = pos.PositionId;
        return true;
    });
    return hit;
}

std::optional<ChartLineInteraction::Line> ChartControl::HitLine(QPointF p) const {
    if (Compact || p.x() > PlotRight())
        return std::nullopt;
    const auto [legId, leg] = HitTestLeg(p);
    if (!legId.isEmpty())
        return ChartLineInteraction::Line{leg == DragHandle::StopLoss ? LineKind::PositionSl : LineKind::PositionTp, legId};
    const QList<PendingOverlay> orders = PendingOrders();
    for (const PendingOverlay& o : orders) {
        if (o.SlPrice && std::abs(p.y() - YForPrice(*o.SlPrice)) <= LineHitPx)
            return ChartLineInteraction::Line{LineKind::PendingSl, o.OrderId};
        if (o.TpPrice && std::abs(p.y() - YForPrice(*o.TpPrice)) <= LineHitPx)
            return ChartLineInteraction::Line{LineKind::PendingTp, o.OrderId};
    }
    const QString entry = HitTestEntry(p);
    if (!entry.isEmpty())
        return ChartLineInteraction::Line{LineKind::PositionEntry, entry};
    for (const PendingOverlay& o : orders)
        if (std::abs(p.y() - YForPrice(o.EntryPrice)) <= LineHitPx)
            return ChartLineInteraction::Line{LineKind::PendingEntry, o.OrderId};
    return std::nullopt;
}

std::optional<ActiveIndicator> ChartControl::OverlayNear(QPointF p) const {
    if (p.x() > PlotRight() || (_layout.MainH > 0 && p.y() > _layout.MainH))
        return std::nullopt;
    const auto bar = qint64(Scale(_layout.Pitch > 0 ? _layout.Pitch : 1).NearestIndex(p.x()));
    if (bar < 0 || bar >= CandleCount())
        return std::nullopt;
    const ActiveIndicator* best = nullptr;
    double bestD = 8;
    for (const auto& [study, result] : _model.Overlays()) {
        if (study->Kind == IndicatorKind::VOL)
            continue;
        for (const IndicatorLine& line : result->Lines) {
            if (!line.Values || bar >= qint64(line.Values->size()) || std::isnan((*line.Values)[bar]))
                continue;
            const double d = std::abs(p.y() - YForPrice((*line.Values)[bar]));
            if (d < bestD) {
                bestD = d;
                best = study;
            }
        }
    }
    return best ? std::optional<ActiveIndicator>(*best) : std::nullopt;
}

ChartLineInteraction::PressResult ChartControl::PressLine(const std::optional<ChartLineInteraction::Line>& line) {
    using R = ChartLineInteraction::PressResult;
    R r = _lines.Press(line);
    if (r == R::StartDrag && line) {
        bool started = false;
        if (line->Kind == LineKind::PendingEntry || line->Kind == LineKind::PendingSl || line->Kind == LineKind::PendingTp) {
            if (const auto o = PendingById(line->Id)) {
                if (line->Kind == LineKind::PendingEntry) {
                    _dragging = DragHandle::PendingEntry;
                    _dragPreviewPrice = o->EntryPrice;
                    started = true;
                } else {
                    const auto leg = line->Kind == LineKind::PendingSl ? o->SlPrice : o->TpPrice;
                    if (leg) {
                        _dragging = line->Kind == LineKind::PendingSl ? DragHandle::PendingSl : DragHandle::PendingTp;
                        _dragPreviewPrice = *leg;
                        started = true;
                    }
                }
            }
        } else if (const auto pos = OverlayById(line->Id)) {
            if (line->Kind == LineKind::PositionEntry) {
                _dragging = DragHandle::Entry;
                _dragPreviewPrice = pos->OpenPrice;
                started = true;
            } else if (line->Kind == LineKind::PositionSl && pos->SlPrice) {
                _dragging = DragHandle::StopLoss;
                _dragPreviewPrice = *pos->SlPrice;
                started = true;
            } else if (line->Kind == LineKind::PositionTp && pos->TpPrice) {
                _dragging = DragHandle::TakeProfit;
                _dragPreviewPrice = *pos->TpPrice;
                started = true;
            }
            if (started)
                HoldDraggedLevels(line->Id);
        }
        if (started) {
            _draggingId = line->Id;
        } else {
            _lines.Release();
            r = R::Selected;
        }
    }
    if (r != R::None) {
        bool changed = false;
        UpdateCursor(_lines.Move(line, changed), _hover);
        MarkTickOnly();
    }
    return r;
}

ChartControl::DragHandle ChartControl::EntryDragKind(const PositionOverlay& p, double price) {
    const bool losing = p.IsBuy ? price < p.OpenPrice : price > p.OpenPrice;
    return losing ? DragHandle::StopLoss : DragHandle::TakeProfit;
}

double ChartControl::PreviewPrice(const PositionOverlay& p, bool isStopLoss) {
    const int pips = isStopLoss ? PreviewSlPips : PreviewTpPips;
    const double pip = trading::PricingMath::PointSize(p.Digits) * (p.Digits > 0 ? 10 : 1);
    const double distance = PriceRounding::RoundToTick(pip * pips, p.Digits);
    const bool below = p.IsBuy == isStopLoss;
    return PriceRounding::RoundToTick(below ? p.OpenPrice - distance : p.OpenPrice + distance, p.Digits);
}

void ChartControl::ClearLegPreview() {
    if (!_legPreview)
        return;
    _legPreview.reset();
    _legPreviewDrag = false;
    MarkTickOnly();
}

void ChartControl::CommitDrag() {
    const DragHandle kind = _dragging;
    const QString id = _draggingId;
    _dragging = DragHandle::None;
    _draggingId.clear();
    _dragHold.reset();
    _lines.Release();
    if (kind == DragHandle::PendingEntry) {
        if (const auto order = PendingById(id)) {
            const double price = PriceRounding::RoundToTick(_dragPreviewPrice, order->Digits);
            if (PointerMovedFrom(price, order->EntryPrice, order->Digits)) {
                SetPendingHold(id, [price](LevelHold& h) { h.Entry = price; });
                MarkTickOnly();
                emit PendingPriceDragCommitted(id, price);
                return;
            }
        }
        MarkTickOnly();
        return;
    }
    const bool fromButton = _legFromButton;
    _legFromButton = false;
    if (kind == DragHandle::PendingSl || kind == DragHandle::PendingTp) {
        if (const auto order = PendingById(id)) {
            const double price = PriceRounding::RoundToTick(_dragPreviewPrice, order->Digits);
            const bool sl = kind == DragHandle::PendingSl;
            const auto old = sl ? order->SlPrice : order->TpPrice;
            if ((!fromButton || PointerMovedFrom(price, order->EntryPrice, order->Digits)) &&
                (!old || PointerMovedFrom(price, *old, order->Digits))) {
                SetPendingHold(id, [sl, price](LevelHold& h) { (sl ? h.Sl : h.Tp) = std::optional<double>(price); });
                MarkTickOnly();
                emit PendingLegDragCommitted(id, sl, price, !old);
                return;
            }
        }
        MarkTickOnly();
        return;
    }
    if (_legPreviewDrag) {
        _legPreviewDrag = false;
        const auto preview = _legPreview;
        _legPreview.reset();
        if (preview)
            if (const auto pos = OverlayById(preview->PositionId)) {
                const double price = PriceRounding::RoundToTick(_dragPreviewPrice, pos->Digits);
                if (PointerMovedFrom(price, preview->Price, pos->Digits)) {
                    ReplaceOverlayLevel(pos->PositionId, preview->IsStopLoss, price);
                    MarkTickOnly();
                    emit PositionLegPreviewCommitted(pos->PositionId, preview->IsStopLoss, price);
                    return;
                }
            }
        MarkTickOnly();
        return;
    }
    const auto pos = _position ? OverlayById(id) : std::nullopt;
    if (!pos) {
        MarkTickOnly();
        return;
    }
    const double price = PriceRounding::RoundToTick(_dragPreviewPrice, pos->Digits);
    const bool movedFromOpen = PointerMovedFrom(price, pos->OpenPrice, pos->Digits);
    DragHandle leg = kind;
    if ((fromButton && !movedFromOpen) || (kind == DragHandle::Entry && !movedFromOpen)) {
        MarkTickOnly();
        return;
    }
    if (kind == DragHandle::Entry) {
        leg = EntryDragKind(*pos, price);
    } else {
        // A drop back on the stored level is no change: sending it would turn a money-amount leg into a price.
        const auto old = kind == DragHandle::StopLoss ? pos->SlPrice : pos->TpPrice;
        if (old && !PointerMovedFrom(price, *old, pos->Digits)) {
            MarkTickOnly();
            return;
        }
    }
    ReplaceOverlayLevel(pos->PositionId, leg == DragHandle::StopLoss, price);
    MarkTickOnly();
    if (_position && _position->PositionId == pos->PositionId)
        emit SlTpDragCommitted(leg, price);
    emit PositionLegDragCommitted(pos->PositionId, leg, price);
}

// ---- Cursor ----

ChartControl::CursorKind ChartControl::CursorOf(RectPointer p) {
    switch (p) {
    case RectPointer::NorthSouth: return CursorKind::SizeNS;
    case RectPointer::WestEast: return CursorKind::SizeWE;
    case RectPointer::DiagonalDown: return CursorKind::SizeFDiag;
    case RectPointer::DiagonalUp: return CursorKind::SizeBDiag;
    case RectPointer::Text: return CursorKind::IBeam;
    default: return CursorKind::Move;
    }
}

ChartControl::CursorKind ChartControl::EditCursor() const {
    if (_edit == EditMode::Handle && _editStart && _editStart->Kind() == DrawingKind::Rectangle)
        return CursorOf(RectCursor::ForHandle(_editHandle));
    return CursorKind::Move;
}

void ChartControl::UpdateCursor(ChartLineInteraction::Cursor hint, std::optional<QPointF> point) {
    const QPointF p = point.value_or(QPointF(-1, -1));
    const double plotRight = PlotRight();
    const bool inPlot = p.x() >= 0 && p.x() < plotRight && p.y() < _height - TimeAxisH;
    const bool onAxis = p.x() >= plotRight && p.y() < _height - TimeAxisH;
    const bool editing = _edit != EditMode::None;
    const bool nearDrawing = point && !Compact && !_activeTool && !editing && inPlot && DrawingNear(p).has_value();
    const bool overTarget = point && !Compact && (LabelAt(p) || HitLine(p) || nearDrawing || editing);
    const ChartPointer pointer = ChartPointers::For(hint == ChartLineInteraction::Cursor::Resize, overTarget, onAxis,
                                                    inPlot && CrosshairVisible());
    CursorKind k = pointer == ChartPointer::Resize ? CursorKind::SizeNS
                   : pointer == ChartPointer::Hand ? CursorKind::Hand
                   : pointer == ChartPointer::Cross ? CursorKind::Cross
                                                    : CursorKind::Arrow;
    if (_paneDragY || (point && OverPaneDivider(p))) {
        k = CursorKind::SizeNS;
    } else if (_timeAxisDragStart || (point && OnTimeAxis(p))) {
        k = CursorKind::SizeWE;
    } else if (editing) {
        k = EditCursor();
    } else {
        std::optional<ChartDrawing> owner;
        const int handle = inPlot && !_activeTool && !Compact ? HandleAt(p, &owner) : -1;
        if (handle >= 0 && owner) {
            k = owner->Kind() == DrawingKind::Rectangle ? CursorOf(RectCursor::ForHandle(handle)) : CursorKind::Move;
        } else if (const auto sel = SelectedDrawing(); sel && sel->Kind() == DrawingKind::Rectangle && !sel->Locked()) {
            if (!sel->Text().has_value() || sel->Text()->isEmpty()) {
                if (AddTextHit(*sel, p))
                    k = CursorKind::IBeam;
                else if (RectBodyHit(*sel, p))
                    k = CursorKind::Move;
            } else if (RectBodyHit(*sel, p)) {
                k = CursorKind::Move;
            }
        }
    }
    SetCursor(k);
}

// ---- Labels and the overlap choice ----

bool ChartControl::PressLabel(QPointF p) {
    const auto label = LabelAt(p);
    if (!label)
        return false;
    const ChartLabelTarget& t = label->Target;
    if (t.Reveal) {
        const auto [zoom, shift] =
            EdgeMarkers::RevealScale(_layout.AutoLo, _layout.AutoHi, _layout.Lo, _layout.Hi, t.Reveal->first, t.Reveal->second, 0.06);
        _priceZoom = zoom;
        _priceShift = shift;
        MarkDirty();
        return true;
    }
    if (!t.PositionIds.isEmpty()) {
        if (!TagsOffered())
            return false;
        _lines.Press(std::nullopt);
        const auto first = OverlayById(t.PositionIds.first());
        if (label->LegButtons && first)
            for (const auto& [isSl, rect] : *label->LegButtons)
                if (rect.Contains(p.x(), p.y())) {
                    _legPreview = LegPreviewLine{first->PositionId, isSl, PreviewPrice(*first, isSl)};
                    MarkTickOnly();
                    return true;
                }
        if (ChartTagPress::Resolve(*label, p.x(), p.y()) == TagPressKind::Close && first) {
            ChartCloseRequest r;
            bool allRates = true;
            double total = 0;
            for (const QString& id : t.PositionIds) {
                const auto pos = OverlayById(id);
                if (!pos)
                    continue;
                r.Ids.append(id);
                allRates = allRates && pos->FxRate.has_value();
                total += pos->LivePnl;
            }
            r.IsBuy = first->IsBuy;
            r.Currency = first->Currency;
            r.Symbol = _model.Symbol;
            r.TotalPnl = allRates ? std::optional<double>(total) : std::nullopt;
            r.Group = r.Ids.size() > 1;
            emit CloseRequested(r);
        } else {
            _lines.Select({LineKind::PositionEntry, t.PositionIds.first()});
            emit PositionTagClicked(t.PositionIds);
        }
        MarkTickOnly();
        return true;
    }
    if (!t.Line)
        return false;
    const ChartLineInteraction::Line line = *t.Line;
    const bool onCross = label->CloseRect && label->CloseRect->Contains(p.x(), p.y());
    if (IsLegKind(line.Kind) && onCross && Listened(&ChartControl::LegRemoveRequested)) {
        _lines.Press(std::nullopt);
        emit LegRemoveRequested(line);
        MarkTickOnly();
        return true;
    }
    if (line.Kind == LineKind::PendingEntry) {
        const auto order = PendingById(line.Id);
        if (label->LegButtons && order)
            for (const auto& [isSl, rect] : *label->LegButtons)
                if (rect.Contains(p.x(), p.y())) {
                    _lines.Press(std::nullopt);
                    _dragging = isSl ? DragHandle::PendingSl : DragHandle::PendingTp;
                    _draggingId = order->OrderId;
                    _dragPreviewPrice = order->EntryPrice;
                    _legFromButton = true;
                    MarkTickOnly();
                    return true;
                }
        if (onCross && Listened(&ChartControl::PendingCancelRequested)) {
            _lines.Press(std::nullopt);
            emit PendingCancelRequested(line.Id);
            MarkTickOnly();
            return true;
        }
    }
    PressLine(line);
    return true;
}

bool ChartControl::OfferOverlapChoice(QPointF p) {
    _lastOverlapChoice.clear();
    const auto label = LabelAt(p);
    if (label && (label->Target.Reveal || (label->Target.Line && label->Target.PositionIds.isEmpty()) ||
                  (label->CloseRect && label->CloseRect->Contains(p.x(), p.y()))))
        return false;
    if (_model.Visual().PositionLines == PositionGrouping::Off)
        return false;
    QList<std::pair<QStringList, double>> groups;
    if (_hits.PositionGroups)
        for (const PositionGrouping::Group& g : *_hits.PositionGroups)
            if (!g.Members.isEmpty()) {
                QStringList ids;
                for (const auto& m : g.Members)
                    ids.append(m.Id);
                groups.append({ids, g.Y()});
            }
    const QStringList candidates =
        ChartOverlap::PositionsAt(p.x(), p.y(), _hits.Labels ? *_hits.Labels : QList<ChartLabelHit>(), groups, PlotRight());
    if (candidates.size() <= 1)
        return false;
    if (_lines.Selected && _lines.Selected->Kind == LineKind::PositionEntry && candidates.contains(_lines.Selected->Id))
        return false;
    QList<PositionOverlay> listed;
    for (const QString& id : candidates)
        if (const auto pos = OverlayById(id))
            listed.append(*pos);
    if (listed.size() <= 1)
        return false;
    const QLocale inv = QLocale::c();
    ChartMenu menu;
    menu.At = p;
    menu.Items.append(ChartMenuItem::Heading(QString::number(listed.size()) + QStringLiteral(" POSITIONS HERE")));
    QPointer<ChartControl> self(this);
    for (const PositionOverlay& pos : listed) {
        _lastOverlapChoice.append(pos.PositionId);
        QString text;
        if (pos.Ticket > 0)
            text += QStringLiteral("#") + QString::number(pos.Ticket) + QStringLiteral("  ");
        text += (pos.IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL")) + QStringLiteral(" ") +
                inv.toString(pos.Volume, 'f', 2) + QStringLiteral(" at ") + PriceRounding::Format(pos.OpenPrice, pos.Digits);
        if (pos.FxRate)
            text += QStringLiteral("   ") + (pos.LivePnl >= 0 ? QStringLiteral("+") : QString()) +
                    inv.toString(pos.LivePnl, 'f', 2);
        const QString id = pos.PositionId;
        menu.Items.append(ChartMenuItem::Plain(text, [self, id] {
            if (self)
                self->PickOverlapPosition(id);
        }));
    }
    emit MenuRequested(menu);
    return true;
}

void ChartControl::PickOverlapPosition(const QString& id) {
    _lines.Select({LineKind::PositionEntry, id});
    emit PositionTagClicked({id});
    MarkTickOnly();
}

bool ChartControl::DoublePressOnPosition(QPointF p) {
    const auto [legId, leg] = HitTestLeg(p);
    if (!legId.isEmpty()) {
        emit PositionDoubleClicked(legId);
        return true;
    }
    if (!HitTestEntry(p).isEmpty())
        return true;
    if (TagsOffered())
        if (const auto label = LabelAt(p); label && !label->Target.PositionIds.isEmpty())
            return true;
    return false;
}

// ---- Context menu ----

std::optional<ChartMenu> ChartControl::BuildContextMenu(QPointF p, std::optional<double> pricePassed) {
    if (_model.Candles->isEmpty())
        return std::nullopt;
    QPointer<ChartControl> self(this);
    ChartMenu menu;
    menu.At = p;
    if (Compact) {
        menu.Items.append(ChartMenuItem::Plain(QStringLiteral("Reset view"), [self] {
            if (self)
                self->ResetView();
        }));
        menu.Items.append(ChartMenuItem::Plain(QStringLiteral("Maximize"), [self] {
            if (self)
                emit self->DoubleClicked();
        }));
        return menu;
    }
    const int digits = _model.Digits;
    const double price = PriceRounding::RoundToTick(pricePassed.value_or(PriceAtY(p.y())), digits);
    const QString priceText = PriceRounding::Format(price, digits);
    const double bid = _model.Bid > 0 ? _model.Bid : _model.LastPrice();
    const double ask = _model.Ask > 0 ? _model.Ask : bid;
    const bool below = bid > price;
    const auto options = trading::ChartOrderMenu::Options(price, bid, ask);
    QList<ChartMenuItem>& items = menu.Items;
    items.append(ChartMenuItem::Heading(priceText + QStringLiteral(" · ") + trading::ChartOrderMenu::Where(price, bid, ask)));
    items.append(ChartMenuItem::Rule());
    if (Listened(&ChartControl::OrderAtPriceRequested))
        for (const auto& o : options) {
            const QString text = (o.Side == QStringLiteral("BUY") ? QStringLiteral("Buy") : QStringLiteral("Sell")) +
                                 QStringLiteral(" ") +
                                 (o.Type == QStringLiteral("LIMIT") ? QStringLiteral("Limit") : QStringLiteral("Stop")) +
                                 QStringLiteral(" @ ") + priceText;
            items.append(ChartMenuItem::Plain(text, [self, o, price] {
                if (self)
                    emit self->OrderAtPriceRequested(o.Side, o.Type, price);
            }));
        }
    if (Listened(&ChartControl::NewOrderAtPriceRequested)) {
        const std::optional<QString> side = options.isEmpty() ? std::nullopt : std::optional<QString>(options.first().Side);
        const std::optional<QString> type = options.isEmpty() ? std::nullopt : std::optional<QString>(options.first().Type);
        items.append(ChartMenuItem::Plain(QStringLiteral("New order at ") + priceText + QStringLiteral("…"), [self, side, type, price] {
            if (self)
                emit self->NewOrderAtPriceRequested(side, type, price);
        }));
    }
    items.append(ChartMenuItem::Rule());
    QList<PositionOverlay> positions = AllPositions();
    const auto legItems = [self, price, priceText](const QString& id) {
        return QList<ChartMenuItem>{
            ChartMenuItem::Plain(QStringLiteral("Set SL ") + priceText, [self, id, price] {
                if (self)
                    emit self->SetLegAtPriceRequested(id, true, price);
            }),
            ChartMenuItem::Plain(QStringLiteral("Set TP ") + priceText, [self, id, price] {
                if (self)
                    emit self->SetLegAtPriceRequested(id, false, price);
            })};
    };
    if (positions.size() == 1) {
        items.append(legItems(positions.first().PositionId));
    } else if (positions.size() > 1) {
        std::stable_sort(positions.begin(), positions.end(), [](const PositionOverlay& a, const PositionOverlay& b) {
            return a.Ticket != b.Ticket ? a.Ticket < b.Ticket : QString::compare(a.PositionId, b.PositionId) < 0;
        });
        QList<ChartMenuItem> subs;
        for (const PositionOverlay& pos : positions)
            subs.append(ChartMenuItem::Sub(ChartLegMenu::Describe(pos), legItems(pos.PositionId)));
        items.append(ChartMenuItem::Sub(QStringLiteral("Set SL / TP ") + priceText + QStringLiteral(" on…"), subs));
    }
    if (!positions.isEmpty())
        items.append(ChartMenuItem::Rule());
    if (Listened(&ChartControl::AlertRequested)) {
        const QString cond = below ? QStringLiteral("BELOW") : QStringLiteral("ABOVE");
        items.append(ChartMenuItem::Plain(QStringLiteral("Alert ") + (below ? QStringLiteral("below") : QStringLiteral("above")) +
                                              QStringLiteral(" ") + priceText,
                                          [self, cond, price] {
                                              if (self)
                                                  emit self->AlertRequested(cond, price);
                                          }));
        items.append(ChartMenuItem::Rule());
    }
    items.append(ChartMenuItem::Plain(OneClickPanelShown ? QStringLiteral("Collapse one-click panel")
                                                         : QStringLiteral("Expand one-click panel"),
                                      [self] {
                                          if (self)
                                              emit self->OneClickPanelToggleRequested();
                                      }));
    items.append(ChartMenuItem::Rule());
    const qsizetype count = _model.Drawings->size();
    if (count > 0) {
        if (const auto d = DrawingNear(p)) {
            const QString kind = DrawingEnums::KindName(d->Kind());
            const ChartDrawing drawing = *d;
            items.append(ChartMenuItem::Plain(kind + QStringLiteral(" settings…"), [self, drawing] {
                if (self)
                    emit self->DrawingEditRequested(drawing);
            }));
            const QString id = d->Id();
            items.append(ChartMenuItem::Plain(QStringLiteral("Remove this ") + kind, [self, id] {
                if (self)
                    self->RemoveUnlockedDrawing(id);
            }));
        }
        items.append(ChartMenuItem::Plain(QStringLiteral("Clear all drawings (") + QString::number(count) + QStringLiteral(")…"), [self] {
            if (self)
                self->RequestClearDrawings();
        }));
        items.append(ChartMenuItem::Rule());
    }
    QList<ChartMenuItem> modes;
    const QString current = PositionGrouping::Normalize(_model.Visual().PositionLines);
    for (const QString& mode : PositionGrouping::Modes())
        modes.append(ChartMenuItem::CheckItem(mode == PositionGrouping::Grouped ? QStringLiteral("Grouped (average)") : mode,
                                              mode == current, [self, mode] {
                                                  if (self)
                                                      self->SetPositionLines(mode);
                                              }));
    items.append(ChartMenuItem::Sub(QStringLiteral("Position lines"), modes));
    const ChartVisualSettings& v = _model.Visual();
    if (Listened(&ChartControl::BidAskLinesChanged)) {
        const bool on = v.ShowBidAskLines;
        items.append(ChartMenuItem::CheckItem(BidAskMenuLabel, on, [self, on] {
            if (self)
                self->SetBidAskLines(!on);
        }));
    }
    if (Listened(&ChartControl::TradeHistoryChanged)) {
        const bool on = v.ShowTradeHistory;
        items.append(ChartMenuItem::CheckItem(QStringLiteral("Show trade history"), on, [self, on] {
            if (self)
                self->SetShowTradeHistory(!on);
        }));
    }
    if (Listened(&ChartControl::GridChanged)) {
        const bool on = v.ShowGrid && (v.Canvas.GridH || v.Canvas.GridV);
        items.append(ChartMenuItem::CheckItem(QStringLiteral("Show grid"), on, [self, on] {
            if (self)
                self->SetShowGrid(!on);
        }));
    }
    if (Listened(&ChartControl::ChartSettingsRequested))
        items.append(ChartMenuItem::Plain(QStringLiteral("Chart settings…"), [self] {
            if (self)
                emit self->ChartSettingsRequested();
        }));
    items.append(ChartMenuItem::Plain(QStringLiteral("Reset view"), [self] {
        if (self)
            self->ResetView();
    }));
    return menu;
}

void ChartControl::ShowContextMenu(QPointF p, std::optional<double> price) {
    if (auto menu = BuildContextMenu(p, price))
        emit MenuRequested(*menu);
}

}  // namespace ondel::charting
