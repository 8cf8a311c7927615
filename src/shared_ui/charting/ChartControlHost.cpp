/*
 * Joins a chart control, which holds the state, to the Qt Quick item that shows it. Control
 * signals become repaint requests, cursor changes and mouse grabs on the item; input from the item
 * is translated and passed to the control. For a paint, TakeFrame gathers the control's state into
 * one input, and FramePainted later publishes the resulting layout and hit areas back to the
 * control. Between those two calls the published layout may lag behind the state, so presses first
 * go through FreshenView. The painted flag and the frame version tie these steps together.
 */
#include "shared_ui/charting/ChartControlHost.h"

#include "shared/core/DisplayTime.h"
#include "shared/theme/Palette.h"

#include <QDateTime>
#include <QQuickWindow>

namespace ondel::chartui {

using charting::ChartControl;

namespace {

charting::ChartHit::Rect HostRectOf(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }

}  // namespace

ChartControlHost::ChartControlHost(ChartControl& control, ChartHostItem& item, QObject* parent)
    : QObject(parent), _control(control), _item(&item) {
    connect(&control, &ChartControl::RepaintRequested, this, [this] {
        if (_item)
            _item->RequestFrame();
    });
    connect(&control, &ChartControl::OverlayInvalidated, this, [this] {
        if (_item)
            _item->RequestCrosshair();
    });
    connect(&control, &ChartControl::AnimationFrameRequested, this, &ChartControlHost::OnAnimationFrameRequested);
    connect(&control, &ChartControl::CaptureChanged, this, &ChartControlHost::OnCaptureChanged);
    connect(&control, &ChartControl::CursorChanged, this, [this](ChartControl::CursorKind kind) {
        if (_item)
            _item->setCursor(CursorShapeOf(kind));
    });
    // A theme switch repaints every layer; the palette may change on any thread, the control lives on this one.
    _paletteSubscription = theme::Palette::SubscribeChanged([self = QPointer<ChartControlHost>(this)](const auto&) {
        // Tested here and again when the queued call runs, as the host may be destroyed between
        // the two.
        if (!self)
            return;
        QMetaObject::invokeMethod(self.data(), [self] {
            if (self)
                self->_control.MarkDirty();
        }, Qt::QueuedConnection);
    });
    // An item that already has a size hands it over now; otherwise the control gets one from
    // OnResized or the first TakeFrame.
    if (item.width() > 0 && item.height() > 0)
        control.SetSize(item.width(), item.height());
}

// The palette subscription is held by token, not as a Qt connection of this object, so it has to
// be ended by hand.
ChartControlHost::~ChartControlHost() {
    theme::Palette::UnsubscribeChanged(_paletteSubscription);
    disconnect(_afterAnimating);
}

// With `frame` false the call only reads state: the version of the last begun frame is reused and
// the control's dirty mark stays for the next real frame. The result holds a pointer to the
// control's model and callbacks that refer to the control, so it must not outlive the control.
ChartFrameInput ChartControlHost::TakeFrame(QSizeF size, bool frame) {
    ChartControl& c = _control;
    // Settled before anything is read, so that the viewport and the other values belong to the
    // size being painted.
    if (size.width() != c.Width() || size.height() != c.Height())
        c.SetSize(size.width(), size.height());
    ChartFrameInput in;
    if (frame) {
        // Stays false until FramePainted; a press arriving in between has its view computed anew.
        _painted = false;
        _version = c.BeginFrame();
        in.StaticDirty = c.ConsumeDirty();
    }
    in.FrameVersion = _version;
    in.Model = &c.Model();
    if (const auto series = c.Series())
        in.GridOffsetMs = series->GridOffsetMs;
    in.Viewport = c.Viewport();
    in.PriceScaleManual = c.IsPriceScaleManual();
    in.PriceZoom = c.PriceZoom();
    in.PriceShift = c.PriceShift();
    // Called by the paint (on the item's worker while the UI thread runs no event, or in the sync step): the easing
    // state is the control's; the smooth step it may ask for reaches this object queued.
    in.EasedRange = [&c](double lo, double hi) { return c.EasedRange(lo, hi); };
    in.SubpaneHeight = c.SubpaneHeight();
    in.Compact = c.Compact;
    in.ShowCountdown = c.ShowCountdown;
    in.MarketClosed = c.MarketClosed;
    in.NowMs = _wallClock();
    in.HistoryGapFromMs = c.HistoryGapFromMs();
    in.HistoryGapText = c.HistoryGapText();
    in.PrevDayHigh = c.PrevDayHigh;
    in.PrevDayLow = c.PrevDayLow;
    in.DisplayTime = [](qint64 ms) { return core::DisplayTime::OfMs(ms); };

    // The first position is split off only when the control has a current one. With three
    // positions, that gives one in Position and two in OtherPositions; without a current one, all
    // three go to OtherPositions.
    QList<charting::PositionOverlay> all = c.AllPositions();
    if (c.Position() && !all.isEmpty())
        in.Position = all.takeFirst();
    in.OtherPositions = std::move(all);
    in.PendingOrders = c.PendingOrders();
    // Cast by number: the two enums must keep the same values in the same order.
    in.Dragging = charting::DragHandle(int(c.Dragging()));
    in.DraggingPositionId = c.DraggingPositionId();
    in.DragPreviewPrice = c.DragPreviewPrice();
    in.Lines = c.Lines();
    in.HoverPendingLabelId = c.HoverPendingLabelId();
    in.HoverLegLabel = c.HoverLegLabel();
    in.PendingCancelOffered = c.PendingCancelOffered();
    in.LegRemoveOffered = c.LegRemoveOffered() && !c.Compact;
    in.TagsOffered = c.TagsOffered();
    if (const auto& leg = c.LegPreview())
        in.LegPreview = ChartFrameInput::LegPreviewState{leg->PositionId, leg->IsStopLoss, leg->Price};

    if (const auto alerts = c.AlertMarkers())
        in.AlertMarkers = *alerts;
    in.TradeHistory = c.TradeHistory();
    in.TradeHistoryCurrency = c.TradeHistoryCurrency();
    if (const auto marker = c.TradeMarker())
        in.TradeMark = *marker;
    if (const auto& trade = c.HoverTrade())
        in.HoverTrade = ChartFrameInput::TradeHover{trade->Mark, trade->IsExit, trade->X, trade->Y};

    in.ShowEma = c.ShowEma();
    in.TopLeftInset = c.TopLeftInset();
    in.LegendTop = c.LegendTop();
    in.LegendCollapsed = c.LegendCollapsed();
    in.LegendHoverId = c.LegendHoverId();
    in.LegendHoverPart = c.LegendHoverPart();

    in.Hover = c.Hover();
    in.CrosshairVisible = c.CrosshairVisible();
    in.SyncedCrosshairMs = c.SyncedCrosshairMs();
    in.CrosshairAt = [&c](QPointF p) { return c.CrosshairAt(p); };

    in.SelectedDrawingId = c.SelectedDrawingId();
    in.HoverDrawingId = c.HoverDrawingId();
    in.HoverNoteId = c.HoverNoteId();
    in.LiveDrawing = c.LiveDrawing();
    in.MeasureDrawing = c.MeasureDrawing();
    in.PreviewDrawing = c.PreviewDrawing();
    in.PointValuePerLot = c.PointValuePerLotValue();
    in.DefaultLots = c.DefaultLotsValue();
    in.HandlePixels = [&c](const charting::ChartDrawing& d) {
        QList<QPointF> out;
        for (const auto& pt : c.HandlePixels(d))
            out.append(QPointF(pt.X, pt.Y));
        return out;
    };
    // Drawings are mapped with the frame's own view (the control's map follows the last painted one).
    in.DrawingMap = nullptr;
    return in;
}

// Turns a painted frame's output into what the control needs for hit testing: the scale layout,
// and the hit lists as shared constant lists.
std::pair<ChartControl::FrameLayout, ChartControl::FrameHits> ChartControlHost::HitsOf(
    const ChartFrameOutput& out, const QList<charting::ActiveIndicator>& studies) {
    ChartControl::FrameLayout l;
    l.Hi = out.CachedHi;
    l.Lo = out.CachedLo;
    l.VolHi = out.CachedVolHi;
    l.AutoHi = out.CachedAutoHi;
    l.AutoLo = out.CachedAutoLo;
    l.MainH = out.CachedMainH;
    l.LeftGlobal = out.CachedLeftGlobal;
    l.Pitch = out.CachedPitch;

    ChartControl::FrameHits h;
    h.Labels = std::make_shared<const QList<charting::ChartLabelHit>>(out.LabelHits);
    // Painted rows carry only a study's id, so each is matched with the studies passed in. A row
    // whose study is no longer among them is dropped, and the painted order is kept.
    QList<charting::LegendRow> legend;
    for (const auto& row : out.LegendRows)
        for (const auto& study : studies)
            if (study.Id == row.StudyId) {
                legend.append({study, HostRectOf(row.Row), HostRectOf(row.Eye), HostRectOf(row.Gear),
                               HostRectOf(row.Close)});
                break;
            }
    h.Legend = std::make_shared<const QList<charting::LegendRow>>(std::move(legend));
    h.LegendToggle = HostRectOf(out.LegendToggle);
    h.PositionGroups = std::make_shared<const QList<charting::PositionGrouping::Group>>(out.PositionLabelGroups);
    QList<ChartControl::TradeHistoryHit> trades;
    trades.reserve(out.TradeHistoryHits.size());
    for (const auto& t : out.TradeHistoryHits)
        trades.append({t.Mark, t.IsExit, float(t.X), float(t.Y)});
    h.TradeHistory = std::make_shared<const QList<ChartControl::TradeHistoryHit>>(std::move(trades));
    return {l, h};
}

// A null output publishes nothing and leaves the painted flag as it was, so the previous layout
// and hits stay in force.
void ChartControlHost::FramePainted(const ChartFrameOutputPtr& output) {
    if (!output)
        return;
    auto [layout, hits] = HitsOf(*output, _control.Model().Studies());
    _control.PublishFrame(layout, std::move(hits));
    _painted = true;
}

// Brings the control's price and time mapping up to date without painting, so that a press lands
// on the current view. Nothing is done when the last frame is painted and the control is clean, or
// while it has no size.
void ChartControlHost::FreshenView() {
    ChartControl& c = _control;
    if ((_painted && !c.Dirty()) || !(c.Width() > 0) || !(c.Height() > 0))
        return;
    ChartFrameInput in;
    in.Model = &c.Model();
    in.Viewport = c.Viewport();
    in.PriceScaleManual = c.IsPriceScaleManual();
    in.PriceZoom = c.PriceZoom();
    in.PriceShift = c.PriceShift();
    in.SubpaneHeight = c.SubpaneHeight();
    // Uses the range as shown rather than EasedRange, which the paint uses and which may ask for
    // another smooth step.
    const ChartFrameView view = ChartRenderer::ViewOf(in, QSizeF(c.Width(), c.Height()),
                                                      [&c](double lo, double hi) { return c.ShownRange(lo, hi); });
    // Starts from the published layout, because VolHi is not recomputed here and must carry over.
    ChartControl::FrameLayout l = c.Layout();
    l.Hi = view.Hi;
    l.Lo = view.Lo;
    l.AutoHi = view.AutoHi;
    l.AutoLo = view.AutoLo;
    l.MainH = view.MainH;
    l.LeftGlobal = view.LeftGlobal;
    l.Pitch = view.Pitch;
    // The hit areas remain those last published. The painted flag is not set, so further presses
    // recompute the view until a frame is painted.
    c.PublishFrame(l, c.Hits());
}

// Returns whether the input was used. A press also counts as used when the control holds the
// pointer capture, even if its handler returned false.
bool ChartControlHost::OnPointer(const ChartPointerInput& input) {
    ChartControl& c = _control;
    ChartControl::PointerInput e;
    e.Pos = input.Pos;
    e.Button = input.Button;
    e.Buttons = input.Buttons;
    e.Modifiers = input.Modifiers;
    switch (input.Type) {
    case ChartPointerInput::Kind::Press:
        FreshenView();
        return c.PointerPressed(e) || c.PointerCaptured();
    case ChartPointerInput::Kind::DoubleClick:
        FreshenView();
        e.ClickCount = 2;
        return c.PointerPressed(e) || c.PointerCaptured();
    case ChartPointerInput::Kind::Move:
        c.PointerMoved(e);
        return true;
    case ChartPointerInput::Kind::Release:
        c.PointerReleased(e);
        return true;
    case ChartPointerInput::Kind::Leave:
        c.PointerExited();
        return true;
    case ChartPointerInput::Kind::Wheel:
        // Qt reports 120 per wheel notch, so 240 becomes 2.0 steps and -60 becomes -0.5.
        return c.Wheel(input.Pos, input.WheelAngle.y() / 120.0);
    }
    return false;
}

// Ctrl is tracked on both press and release but reported as unused; for other keys only presses
// reach the control.
bool ChartControlHost::OnKey(const ChartKeyInput& input) {
    if (input.Key == Qt::Key_Control) {
        _control.SetCtrlHeld(input.Press);
        return false;
    }
    if (!input.Press)
        return false;
    return _control.KeyPressed(input.Key, input.Modifiers);
}

void ChartControlHost::OnResized(QSizeF size) { _control.SetSize(size.width(), size.height()); }

void ChartControlHost::OnCaptureLost() { _control.PointerCaptureLost(); }

void ChartControlHost::OnCaptureChanged(bool captured) {
    if (!_item)
        return;
    if (captured)
        _item->grabMouse();
    else if (_item->window() && _item->window()->mouseGrabberItem() == _item)
        _item->ungrabMouse();
}

// Runs one smoothing step after the window's next animation tick. Requests made while one is
// pending are merged into it.
void ChartControlHost::OnAnimationFrameRequested() {
    // One step per animation tick of the window, at most one outstanding.
    if (_animationPending || !_item || !_item->window())
        return;
    _animationPending = true;
    _afterAnimating = connect(_item->window(), &QQuickWindow::afterAnimating, this, [this] {
        // Disconnecting makes the connection one-shot. The flag is cleared before the step, so
        // that a request made from within SmoothStep can schedule the next tick.
        disconnect(_afterAnimating);
        _animationPending = false;
        _control.SmoothStep();
    }, Qt::QueuedConnection);
    // An idle window renders no frame and so would not emit afterAnimating; this asks for one.
    _item->window()->update();
}

Qt::CursorShape ChartControlHost::CursorShapeOf(ChartControl::CursorKind kind) {
    switch (kind) {
    case ChartControl::CursorKind::Arrow: return Qt::ArrowCursor;
    case ChartControl::CursorKind::Cross: return Qt::CrossCursor;
    case ChartControl::CursorKind::Hand: return Qt::PointingHandCursor;
    case ChartControl::CursorKind::SizeNS: return Qt::SizeVerCursor;
    case ChartControl::CursorKind::SizeWE: return Qt::SizeHorCursor;
    case ChartControl::CursorKind::SizeFDiag: return Qt::SizeFDiagCursor;
    case ChartControl::CursorKind::SizeBDiag: return Qt::SizeBDiagCursor;
    case ChartControl::CursorKind::Move: return Qt::SizeAllCursor;
    case ChartControl::CursorKind::IBeam: return Qt::IBeamCursor;
    }
    // Reached only by a value outside the enum.
    return Qt::ArrowCursor;
}

}  // namespace ondel::chartui
