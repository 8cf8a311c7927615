/*
 * Routes pointer and key input to the helper that owns the gesture: _gestures for panning, axes
 * and pane dividers, _editor for drawings, _lineDrag and _lines for trade lines. A press walks
 * down a list of targets and the first to accept it wins, so the order of the tests decides what a
 * click does where targets overlap. A move goes to the gesture under way, or else updates hover
 * state and cursor. A release finishes the gesture, while ResetPointerState cancels it without
 * committing.
 */
#include "shared/charting/ChartControl.h"

#include "shared/charting/EdgeMarkers.h"
#include "shared/charting/drawings/RectCursor.h"
#include "shared/core/PriceRounding.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace ondel::charting {

using core::PriceRounding;
using LineKind = ChartLineInteraction::Kind;

void ChartControl::Capture(bool on) {
    // Emits on a change only, so callers may repeat a request freely. The field is set before the
    // signal, so a listener that calls back in sees the new state.
    if (on == _captured)
        return;
    _captured = on;
    emit CaptureChanged(on);
}

void ChartControl::SetCursor(CursorKind k) {
    // Hover moves call this again and again; an unchanged cursor emits nothing.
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
        // While a leg preview is shown, a right click only dismisses it; the menu takes another
        // click.
        if (_lineDrag.LegPreview())
            _lineDrag.ClearPreview();
        else
            ShowContextMenu(p);
        return true;
    }
    if (e.Button != Qt::LeftButton)
        return false;
    CheckOlderBars();
    UpdateLegendHover(p);
    // The divider is tested before the legend, labels and axes, so it wins where they overlap.
    if (OverPaneDivider(p)) {
        _gestures.PressDivider(p);
        Capture(true);
        return true;
    }
    if (ClickLegend(p))
        return true;
    // Labels may reach over the price axis, and the axis branch below consumes the press there
    // whether or not a drag begins. They have to be tried first or they could not be clicked.
    if (!_editor.ActiveTool() && TagsOffered() && p.x() >= plotRight && PressLabel(p))
        return true;
    const bool dbl = e.ClickCount >= 2;
    if (p.x() >= plotRight && p.y() < _height - TimeAxisH) {
        // The pointer is captured only if the axis reports a gesture to follow, but the press
        // counts as handled either way.
        if (_gestures.PressPriceAxis(p, dbl))
            Capture(true);
        return true;
    }
    if (OnTimeAxis(p)) {
        if (_gestures.PressTimeAxis(p, dbl))
            Capture(true);
        return true;
    }
    // A double press tries the most specific target first: position, legend row, drawing, overlay,
    // subpane, and only then the chart as a whole. With a tool active outside compact mode it is
    // skipped, and the tool receives the click count instead.
    if (dbl && (!_editor.ActiveTool() || Compact)) {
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
        if (const auto d = _editor.DrawingNear(p)) {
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
    // Outside compact mode an active tool takes whatever press gets this far, so trade lines and
    // panning below are out of reach until the tool is put away.
    if (_editor.ActiveTool() && !Compact) {
        _editor.ToolPress(p, e.Modifiers, e.ClickCount);
        return true;
    }
    if (!_editor.ActiveTool() && _lineDrag.PressPreview(p)) {
        Capture(true);
        MarkTickOnly();
        return true;
    }
    if (!_editor.ActiveTool() && TagsOffered()) {
        // The choice has to come before PressLabel, which would act on the label's own position
        // without asking about the others underneath.
        if (OfferOverlapChoice(p))
            return true;
        if (PressLabel(p)) {
            // A label press may just select or close something. Capture is needed only when it has
            // started a line drag.
            if (_lineDrag.Active())
                Capture(true);
            return true;
        }
    }
    const auto r = PressLine(HitLine(p));
    if (r == ChartLineInteraction::PressResult::Selected)
        return true;
    // A started line drag holds the pointer and still returns false, as does the pan at the end,
    // so a false result does not mean that nothing began.
    if (r == ChartLineInteraction::PressResult::StartDrag) {
        Capture(true);
        return false;
    }
    // Trade lines were tried above, so a line lying over a drawing is grabbed before the drawing.
    if (!Compact && _editor.BeginDrawingEdit(p, e.Modifiers))
        return true;
    StartPan(p);
    return false;
}

void ChartControl::StartPan(QPointF p) {
    _editor.ForgetMeasure();
    _gestures.StartPan(p);
    Capture(true);
}

// ---- Move ----

void ChartControl::PointerMoved(const PointerInput& e) {
    const QPointF p = e.Pos;
    SetHover(p);
    UpdateLegendHover(p);
    const auto label = LabelAt(p);
    std::optional<ChartHit::Rect> cross;
    // The cross is armed only while the pointer is inside its rectangle, not over the rest of the
    // label.
    if (label && label->CloseRect && label->CloseRect->Contains(p.x(), p.y()))
        cross = label->CloseRect;
    bool changed = false;
    if (cross != _armedCross) {
        _armedCross = cross;
        changed = true;
    }
    const auto trade = TradeHistoryAt(p);
    // If the first test fails, both sides are set or both are empty, so a set trade guarantees
    // that _hoverTrade may be read. Two trades count as the same when X and Y match.
    if (trade.has_value() != _hoverTrade.has_value() ||
        (trade && (trade->X != _hoverTrade->X || trade->Y != _hoverTrade->Y))) {
        _hoverTrade = trade;
        changed = true;
    }
    const std::optional<ChartLineInteraction::Line> labelLine = label ? label->Target.Line : std::nullopt;
    // An empty id stands for no pending label under the pointer.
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
    // Collects the changes above into one request, and makes none when the pointer moved without
    // changing any of them.
    if (changed)
        MarkTickOnly();
    // Has to precede the edit and brush calls below, which receive only the point and not the
    // modifiers.
    _editor.SetModifiers(e.Modifiers);
    // Covers a drag whose release never arrived: the guard compares the button state with the
    // active drag. Such a drag is cancelled, not committed, and this same move then carries on as
    // a plain hover.
    if (PointerGuard::MoveEndsDrag(e.Buttons.testFlag(Qt::LeftButton), AnyDragActive()))
        ResetPointerState();

    // From here on the gesture under way takes the move and returns, so the hover code at the end
    // runs only when none did.
    if (_gestures.MoveDivider(p))
        return;
    if (_editor.Edit() != EditMode::None) {
        _editor.UpdateEdit(p);
        SetCursor(EditCursor());
        return;
    }
    if (_editor.ExtendBrush(p))
        return;
    if (_lineDrag.Active()) {
        _lineDrag.MoveTo(p.y());
        return;
    }
    if (_gestures.Move(p))
        return;
    bool lineChanged = false;
    const auto hint = _lines.Move(HitLine(p), lineChanged);
    // The cursor update and AfterHoverMove both run between the begin and end calls. Keep the pair
    // matched: a return in between would leave the hover move open.
    _editor.BeginHoverMove();
    UpdateCursor(hint, p);
    AfterHoverMove(p, lineChanged);
    _editor.EndHoverMove();
    if (Listened(&ChartControl::CrosshairMoved))
        emit CrosshairMoved(BucketAtX(p.x()));
}

// ---- Release, leave, capture loss ----

void ChartControl::PointerReleased(const PointerInput& e) {
    // Releasing the capture emits a signal, and the answer may come straight back as
    // PointerCaptureLost. The flag stops that call from cancelling the drag before it is committed
    // below.
    _handlingRelease = true;
    Capture(false);
    // The tests run in order and stop at the first owner that takes the release. The line drag is
    // committed only if neither the divider nor the editor did.
    if (!_gestures.ReleaseDivider() && !_editor.Release(e.Pos, e.Modifiers) && _lineDrag.Active()) {
        _lineDrag.Commit();
    }
    _handlingRelease = false;
    // Both run after each release, whoever handled it.
    _gestures.EndPress();
    _editor.EndPress();
}

void ChartControl::PointerExited() {
    // Clears hover state with empty points and does not call ResetPointerState, so leaving the
    // chart is not treated as the end of a drag.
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
    // Capture lost in the middle of a drag cancels it; during a release the loss is expected and
    // ignored.
    if (AnyDragActive() && !_handlingRelease)
        ResetPointerState();
    // Set directly, without CaptureChanged: the capture is already gone, so there is nothing left
    // to ask for.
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

bool ChartControl::CancelToolOrSelection() {
    // A running drag is cancelled first. After that one call undoes at most one layer, in this
    // order: leg preview, tool placement, line selection, drawing selection. Several layers
    // therefore take several presses of Escape.
    ResetPointerState();
    if (_lineDrag.LegPreview()) {
        _lineDrag.ClearPreview();
        return true;
    }
    if (_editor.CancelPlacing())
        return true;
    if (_lines.Escape()) {
        bool changed = false;
        // No pointer move follows a key press, so the last hover point is replayed to bring the
        // cursor up to date. The changed flag can be ignored, since the update is requested
        // anyway.
        UpdateCursor(_lines.Move(_hover ? HitLine(*_hover) : std::nullopt, changed), _hover);
        MarkTickOnly();
        return true;
    }
    return _editor.ClearSelection();
}

bool ChartControl::RemoveDrawingNear(QPointF p) {
    const auto d = _editor.DrawingNear(p);
    // False means either that no drawing was near or that the editor did not remove it.
    return d && _editor.RemoveUnlockedDrawing(d->Id());
}

QString ChartControl::EditKind() const {
    switch (_editor.Edit()) {
    case EditMode::Handle: return QStringLiteral("Handle");
    case EditMode::Body: return QStringLiteral("Body");
    default: return QStringLiteral("None");
    }
}

bool ChartControl::AnyDragActive() const {
    // Move, capture loss and reset all rely on this answer. A new kind of drag has to be added
    // here, or those paths will overlook it.
    return _gestures.Active() || _editor.GestureActive() || _lineDrag.Active();
}

bool ChartControl::ResetPointerState() {
    // Has to be read before the cancels below, which end the very drags it reports.
    const bool active = AnyDragActive();
    _gestures.Cancel();
    _editor.CancelGesture();
    _lineDrag.Cancel();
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

// Gates more than the close cross: without it PressLabel turns down position tags altogether,
// including their selection.
bool ChartControl::TagsOffered() const { return Listened(&ChartControl::CloseRequested) && !Compact; }

bool ChartControl::PendingCancelOffered() const { return Listened(&ChartControl::PendingCancelRequested) && !Compact; }

std::pair<QString, ChartControl::DragHandle> ChartControl::HitTestLeg(QPointF p) const {
    if (!_position || Compact || p.x() > PlotRight())
        return {QString(), DragHandle::None};
    std::pair<QString, DragHandle> hit{QString(), DragHandle::None};
    ForEachShownPosition([&](const PositionOverlay& pos) {
        // The stop is tested before the target, so it wins when both lie within reach of the
        // pointer. A true result from the callback reports a hit.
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
    // When groups exist, they alone decide. A miss returns an empty id and does not fall back to
    // the open prices of single positions.
    if (groups && !groups->isEmpty()) {
        QString best;
        // Starts just outside the reach, so the first group within LineHitPx is accepted. Because
        // the comparison below uses <=, the later of two equally distant groups wins.
        double bestD = LineHitPx + 1;
        for (const PositionGrouping::Group& g : *groups) {
            // Taking the first member of an empty list is not allowed, so such groups are skipped.
            if (g.Members.isEmpty())
                continue;
            const double d = std::abs(p.y() - g.Y());
            if (d <= LineHitPx && d <= bestD) {
                bestD = d;
                // The first member stands for the whole group in selection and hit results.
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
    // Lines are tried in the order position legs, pending legs, position entries, pending entries.
    // A stop sitting at the entry price can therefore still be grabbed.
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
    // The lower limit applies only once MainH is known; at zero the height is not checked.
    if (p.x() > PlotRight() || (_layout.MainH > 0 && p.y() > _layout.MainH))
        return std::nullopt;
    // A pitch of zero or less is replaced by 1, so the scale is never built on an unusable bar
    // width.
    const auto bar = qint64(Scale(_layout.Pitch > 0 ? _layout.Pitch : 1).NearestIndex(p.x()));
    if (bar < 0 || bar >= CandleCount())
        return std::nullopt;
    const ActiveIndicator* best = nullptr;
    // The limit is strict: a line exactly 8 pixels away is missed. Of lines at 5, 5 and 3 pixels
    // the first is taken, the second does not replace it, and the third does.
    double bestD = 8;
    for (const auto& [study, result] : _model.Overlays()) {
        if (study->Kind == IndicatorKind::VOL)
            continue;
        for (const IndicatorLine& line : result->Lines) {
            // A line can hold fewer values than there are candles, or NaN at a bar where it has
            // none. Both are skipped before the value is used.
            if (!line.Values || bar >= qint64(line.Values->size()) || std::isnan((*line.Values)[bar]))
                continue;
            const double d = std::abs(p.y() - YForPrice((*line.Values)[bar]));
            if (d < bestD) {
                bestD = d;
                best = study;
            }
        }
    }
    // best points at a study owned elsewhere, so the caller is given a copy.
    return best ? std::optional<ActiveIndicator>(*best) : std::nullopt;
}

ChartLineInteraction::PressResult ChartControl::PressLine(const std::optional<ChartLineInteraction::Line>& line) {
    using R = ChartLineInteraction::PressResult;
    R r = _lines.Press(line);
    // The line may agree to a drag that _lineDrag then refuses. The press is released and reported
    // as a selection, so that PointerPressed does not capture the pointer for a drag that does not
    // exist.
    if (r == R::StartDrag && line && !_lineDrag.Start(*line)) {
        _lines.Release();
        r = R::Selected;
    }
    if (r != R::None) {
        bool changed = false;
        // Replays the pressed line as a move, so the cursor changes with the press instead of
        // waiting for the next pointer move.
        UpdateCursor(_lines.Move(line, changed), _hover);
        MarkTickOnly();
    }
    return r;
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
    const auto& start = _editor.EditStart();
    // Only rectangle handles have a resize direction. Other drawings, and a rectangle moved by its
    // body, get the move cursor.
    if (_editor.Edit() == EditMode::Handle && start && start->Kind() == DrawingKind::Rectangle)
        return CursorOf(RectCursor::ForHandle(_editor.EditHandle()));
    return CursorKind::Move;
}

void ChartControl::UpdateCursor(ChartLineInteraction::Cursor hint, std::optional<QPointF> point) {
    const QPointF p = point.value_or(QPointF(-1, -1));
    const double plotRight = PlotRight();
    const bool inPlot = p.x() >= 0 && p.x() < plotRight && p.y() < _height - TimeAxisH;
    const bool onAxis = p.x() >= plotRight && p.y() < _height - TimeAxisH;
    const bool editing = _editor.Edit() != EditMode::None;
    // The search through the drawings comes last in the condition, after the cheap tests have
    // ruled out most moves.
    const bool nearDrawing = point && !Compact && !_editor.ActiveTool() && !editing && inPlot && _editor.DrawingNear(p).has_value();
    const bool overTarget = point && !Compact && (LabelAt(p) || HitLine(p) || nearDrawing || editing);
    const ChartPointer pointer = ChartPointers::For(hint == ChartLineInteraction::Cursor::Resize, overTarget, onAxis,
                                                    inPlot && CrosshairVisible());
    // This is the starting value; the branches below override it, with the divider first, then the
    // time axis, a running edit, handles and the selected rectangle.
    CursorKind k = pointer == ChartPointer::Resize ? CursorKind::SizeNS
                   : pointer == ChartPointer::Hand ? CursorKind::Hand
                   : pointer == ChartPointer::Cross ? CursorKind::Cross
                                                    : CursorKind::Arrow;
    // The drag is checked as well as the position, so the resize cursor stays when the pointer
    // slips off the divider.
    if (_gestures.DividerDrag() || (point && OverPaneDivider(p))) {
        k = CursorKind::SizeNS;
    } else if (_gestures.TimeAxisDrag() || (point && OnTimeAxis(p))) {
        k = CursorKind::SizeWE;
    } else if (editing) {
        k = EditCursor();
    } else {
        std::optional<ChartDrawing> owner;
        // -1 means no handle, and also covers the cases where handles are not offered. HandleAt
        // fills owner with the drawing the handle belongs to.
        const int handle = inPlot && !_editor.ActiveTool() && !Compact ? _editor.HandleAt(p, &owner) : -1;
        if (handle >= 0 && owner) {
            k = owner->Kind() == DrawingKind::Rectangle ? CursorOf(RectCursor::ForHandle(handle)) : CursorKind::Move;
        } else if (const auto sel = _editor.SelectedDrawing(); sel && sel->Kind() == DrawingKind::Rectangle && !sel->Locked()) {
            // A selected rectangle without text shows the text cursor over its add-text area and
            // the move cursor over its body. Once it has text only the body counts, and a locked
            // one changes nothing here.
            if (!sel->Text().has_value() || sel->Text()->isEmpty()) {
                if (_editor.AddTextHit(*sel, p))
                    k = CursorKind::IBeam;
                else if (_editor.RectBodyHit(*sel, p))
                    k = CursorKind::Move;
            } else if (_editor.RectBodyHit(*sel, p)) {
                k = CursorKind::Move;
            }
        }
    }
    SetCursor(k);
}

// ---- Labels and the overlap choice ----

bool ChartControl::PressLabel(QPointF p) {
    const auto label = LabelAt(p);
    // False lets the press go on to the next target in PointerPressed; true ends it there.
    if (!label)
        return false;
    const ChartLabelTarget& t = label->Target;
    if (t.Reveal) {
        const auto [zoom, shift] =
            EdgeMarkers::RevealScale(_layout.AutoLo, _layout.AutoHi, _layout.Lo, _layout.Hi, t.Reveal->first, t.Reveal->second, 0.06);
        // The new zoom and shift bring the marker's price range into view. The price scale itself
        // changes, hence MarkDirty and not MarkTickOnly.
        _priceZoom = zoom;
        _priceShift = shift;
        MarkDirty();
        return true;
    }
    if (!t.PositionIds.isEmpty()) {
        if (!TagsOffered())
            return false;
        _lines.Press(std::nullopt);
        // The position may have gone since the label was laid out. Without it the leg buttons and
        // the close cross are inactive, and the press merely selects the tag.
        const auto first = OverlayById(t.PositionIds.first());
        if (label->LegButtons && first)
            for (const auto& [isSl, rect] : *label->LegButtons)
                if (rect.Contains(p.x(), p.y())) {
                    _lineDrag.ShowPreview(*first, isSl);
                    return true;
                }
        if (ChartTagPress::Resolve(*label, p.x(), p.y()) == TagPressKind::Close && first) {
            ChartCloseRequest r;
            // The total is given only if every position found has an FxRate. Results of 12.5 and
            // -4 give 8.5; if one rate is missing there is no total, but both ids are still sent.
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
            // Counted from the ids actually found, so a tag for two positions of which one is gone
            // asks for a single close.
            r.Group = r.Ids.size() > 1;
            emit CloseRequested(r);
        } else {
            // The line selection holds one id, so the first stands in, while the signal carries
            // all ids of the tag.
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
    // If nobody listens for the removal, a press on the cross falls through and acts as a press on
    // the leg line.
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
                    // Starts a drag for a leg of the pending order; PointerPressed then finds
                    // _lineDrag active and captures the pointer.
                    _lineDrag.StartPendingLeg(*order, isSl);
                    return true;
                }
        if (onCross && Listened(&ChartControl::PendingCancelRequested)) {
            _lines.Press(std::nullopt);
            emit PendingCancelRequested(line.Id);
            MarkTickOnly();
            return true;
        }
    }
    // The result is dropped because the label takes the press in any case. The caller learns of a
    // drag from _lineDrag.Active.
    PressLine(line);
    return true;
}

bool ChartControl::OfferOverlapChoice(QPointF p) {
    // Cleared before the early returns, so a press that offers no choice leaves no ids from an
    // earlier one.
    _lastOverlapChoice.clear();
    const auto label = LabelAt(p);
    // Reveal markers, labels of a single line and close crosses already say what they act on, so
    // no question is asked there.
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
    // A candidate that is already selected settles the matter, so the next press at the same spot
    // can act on it instead of opening the menu again.
    if (_lines.Selected && _lines.Selected->Kind == LineKind::PositionEntry && candidates.contains(_lines.Selected->Id))
        return false;
    QList<PositionOverlay> listed;
    for (const QString& id : candidates)
        if (const auto pos = OverlayById(id))
            listed.append(*pos);
    // Counted again, since candidates whose overlay is no longer found have dropped out.
    if (listed.size() <= 1)
        return false;
    // The C locale keeps the decimal point the same whatever the system language: a volume of 0.5
    // reads 0.50.
    const QLocale inv = QLocale::c();
    ChartMenu menu;
    menu.At = p;
    menu.Items.append(ChartMenuItem::Heading(QString::number(listed.size()) + QStringLiteral(" POSITIONS HERE")));
    QPointer<ChartControl> self(this);
    for (const PositionOverlay& pos : listed) {
        _lastOverlapChoice.append(pos.PositionId);
        QString text;
        // A ticket of zero or less is left out of the text.
        if (pos.Ticket > 0)
            text += QStringLiteral("#") + QString::number(pos.Ticket) + QStringLiteral("  ");
        text += (pos.IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL")) + QStringLiteral(" ") +
                inv.toString(pos.Volume, 'f', 2) + QStringLiteral(" at ") + PriceRounding::Format(pos.OpenPrice, pos.Digits);
        // The result is shown only when an FxRate is known. Only the plus sign is added by hand:
        // 3.2 reads +3.20 and -4 reads -4.00.
        if (pos.FxRate)
            text += QStringLiteral("   ") + (pos.LivePnl >= 0 ? QStringLiteral("+") : QString()) +
                    inv.toString(pos.LivePnl, 'f', 2);
        const QString id = pos.PositionId;
        menu.Items.append(ChartMenuItem::Plain(text, [self, id] {
            if (self)
                self->PickOverlapPosition(id);
        }));
    }
    // The press is used up here, and nothing is selected until an item is picked.
    emit MenuRequested(menu);
    return true;
}

void ChartControl::PickOverlapPosition(const QString& id) {
    // Has the same effect as clicking a tag, but with only the chosen id, even where the position
    // belongs to a group.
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
    // A double press on an entry line or a position tag is consumed without a signal. Otherwise it
    // would go on to a drawing underneath or end as a double click on the chart.
    if (!HitTestEntry(p).isEmpty())
        return true;
    if (TagsOffered())
        if (const auto label = LabelAt(p); label && !label->Target.PositionIds.isEmpty())
            return true;
    return false;
}

}  // namespace ondel::charting
