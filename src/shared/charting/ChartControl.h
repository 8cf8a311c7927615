#pragma once

#include "shared/charting/CandleChartControl.h"
#include "shared/charting/ChartAxisGestures.h"
#include "shared/charting/ChartCloseRequest.h"
#include "shared/charting/ChartDrawingEditor.h"
#include "shared/charting/ChartEasing.h"
#include "shared/charting/ChartHit.h"
#include "shared/charting/ChartLabelHit.h"
#include "shared/charting/ChartLineDrag.h"
#include "shared/charting/ChartLineInteraction.h"
#include "shared/charting/ChartMenu.h"
#include "shared/charting/ChartViewport.h"
#include "shared/charting/DrawingHitIndex.h"
#include "shared/charting/HoverBar.h"
#include "shared/charting/PaneScale.h"
#include "shared/charting/PositionGrouping.h"
#include "shared/charting/drawings/ChartDrawing.h"
#include "shared/charting/drawings/DrawingGeometry.h"
#include "shared/charting/drawings/DrawingHistory.h"
#include "shared/charting/drawings/DrawingShape.h"
#include "shared/charting/drawings/IDrawingMap.h"
#include "shared/charting/drawings/RectCursor.h"

#include <QHash>
#include <QList>
#include <QMetaMethod>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace ondel::charting {

// One legend row as the last frame painted it; rectangles in control pixels.
struct LegendRow {
    ActiveIndicator Study;
    ChartHit::Rect Row, Eye, Gear, Close;
    bool operator==(const LegendRow&) const = default;
};

// The logic of one candle chart on screen, without a window: it keeps the model, the viewport and the price
// scale, takes what the terminal service and the chart host feed it, routes pointer, wheel and key input to the
// axis and pane gestures (ChartAxisGestures, eased by ChartEasing), the trade-line drag (ChartLineDrag) and the
// drawing editor (ChartDrawingEditor), builds the menus, and raises everything that concerns the account as a
// signal for its owner. It never paints and never calls the server.
//
// Host contract (the painted item that shows the chart):
// - Size: SetSize with the item's logical width and height on every geometry change.
// - Input, all positions logical (device-independent) pixels in item coordinates:
//   mousePress → PointerPressed, mouseMove and hoverMove → PointerMoved, mouseRelease → PointerReleased,
//   hoverLeave → PointerExited, mouseUngrabEvent → PointerCaptureLost, wheel → Wheel with angleDelta().y() / 120,
//   keyPress → KeyPressed. A press whose answer is true, or after which PointerCaptured() holds, is accepted; the
//   host grabs the mouse while PointerCaptured() holds (CaptureChanged tells it when to grab and release).
// - Repaints: RepaintRequested → one update() (static layer rebuilt when ConsumeDirty answers true);
//   OverlayInvalidated → update() of the crosshair overlay only; AnimationFrameRequested → at most one
//   outstanding request, delivered as one SmoothStep per QQuickWindow::afterAnimating.
// - Frames: BeginFrame once per frame in the render step; a theme switch calls MarkDirty. The host reads this
//   state (on the GUI thread; its paint reads the model and the callbacks on another thread only while the GUI
//   thread runs no event, or inside the scene-graph sync, where the GUI thread is blocked) and writes back the
//   frame's layout and hit lists with PublishFrame on the GUI thread after the paint. Each hit list is published
//   as a new list, never changed in place.
// - Menus: MenuRequested hands over a built menu; the host shows it through its menu host and runs the
//   chosen item's action on the GUI thread.
// - Cursor: CursorChanged with the kind to show.
class ChartControl : public CandleChartControl {
    Q_OBJECT
public:
    using DragHandle = charting::DragHandle;
    enum class CursorKind { Arrow = 0, Cross = 1, Hand = 2, SizeNS = 3, SizeWE = 4, SizeFDiag = 5, SizeBDiag = 6, Move = 7, IBeam = 8 };
    using EditMode = DrawingEditMode;

    struct PointerInput {
        QPointF Pos;
        Qt::MouseButton Button = Qt::LeftButton;
        Qt::MouseButtons Buttons = Qt::LeftButton;
        Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
        int ClickCount = 1;
    };
    struct FrameLayout {
        double Hi = 1, Lo = 0, VolHi = 0, AutoHi = 1, AutoLo = 0;
        float MainH = 0;
        double LeftGlobal = 0, Pitch = 0;
    };
    template <class T>
    using Published = std::shared_ptr<const QList<T>>;
    struct TradeHistoryHit {
        TradeHistoryMark Mark;
        bool IsExit = false;
        float X = 0, Y = 0;
    };
    struct FrameHits {
        Published<ChartLabelHit> Labels;
        Published<LegendRow> Legend;
        ChartHit::Rect LegendToggle;
        Published<PositionGrouping::Group> PositionGroups;
        Published<TradeHistoryHit> TradeHistory;
    };
    using LegPreviewLine = ChartLineDrag::LegPreviewLine;
    // The chart's pixel mapping for drawing shapes, computed from the control's current state on every call.
    class ChartMap : public IDrawingMap {
    public:
        explicit ChartMap(const ChartControl& o) : _o(o) {}
        double X(qint64 time) const override;
        double Y(double price) const override;
        double PlotRight() const override;
        double PlotBottom() const override;
        int Digits() const override;
        double Pitch() const override;
        QString TimeText(qint64 time) const override;
        std::optional<double> PointValuePerLot() const override { return _o._pointValuePerLot; }
        std::optional<double> LastPrice() const override;
        std::optional<double> DefaultLots() const override { return _o._defaultLots; }
        std::optional<qint64> LastBarTime() const override;
        std::optional<double> CloseAtX(double x) const override;
        bool PriceReachedSince(qint64 since, double price) const override;

    private:
        const ChartControl& _o;
    };

    using Clock = std::function<double()>;                                      // milliseconds, monotonic
    using OneShot = std::function<void(int delayMs, std::function<void()> fire)>;   // a precise one-shot timer

    static constexpr int OlderBarsMargin = 10;
    static constexpr double MinRepaintMs = 16;
    static constexpr double DefaultSubpaneHeight = 96;
    static constexpr double MinSubpaneHeight = 48;
    static constexpr double HandleHitPx = 6;
    static constexpr double HandleGrabPx = 8;
    static constexpr double EaseTauMs = 40;
    static constexpr int PreviewTpPips = 25;
    static constexpr int PreviewSlPips = 35;
    static inline const QString BidAskMenuLabel = QStringLiteral("Show Ask line");
    static constexpr double AxisW = 62;
    static constexpr double TimeAxisH = 20;
    static constexpr double LineHitPx = 6;
    static constexpr double LegPreviewGrabPx = 8;
    static constexpr double NearDrawingPx = 10;
    static constexpr double ClickSlopPx = 6;

    static bool CapRedraw;
    static bool LegacyCrosshair;
    static bool SmoothMotion;
    static std::atomic<qint64> AllTickRepaints;

    explicit ChartControl(QObject* parent = nullptr, Clock clock = {}, OneShot oneShot = {});
    ~ChartControl() override;

    // The seam the terminal service drives.
    ChartModel& Model() override { return _model; }
    void SetSeries(SeriesPtr series, int digits) override;
    void ClearSeries() override;
    SeriesPtr Series() const override { return _series; }
    CandleSeries::TickEffect ApplyTick(double price, qint64 candleMs, const api::PriceTickEvent* tick) override;
    void ApplyReconcile(CandleSeries::ReconcileEffect effect) override;
    void SetHistoryGap(qint64 ms, const QString& text) override;
    void SetPosition(PositionPtr position) override;
    PositionPtr Position() const override { return _position; }
    void SetOtherPositions(PositionListPtr others) override;
    PositionListPtr OtherPositions() const override { return _others; }
    void SetPendingOrders(QList<PendingOverlay> orders) override;
    void SetAlertMarkers(AlertListPtr markers) override;
    AlertListPtr AlertMarkers() const override { return _alerts; }
    void SetTradeMarker(TradeMarkerPtr marker) override;
    TradeMarkerPtr TradeMarker() const override { return _tradeMarker; }
    void SetTradeHistory(QList<TradeHistoryMark> marks) override;
    void SetTradeHistoryCurrency(const QString& currency) override { _tradeHistoryCurrency = currency; }
    const QList<TradeHistoryMark>& TradeHistory() const { return _tradeHistory; }
    const QString& TradeHistoryCurrency() const { return _tradeHistoryCurrency; }
    const std::optional<TradeHistoryHit>& HoverTrade() const { return _hoverTrade; }
    bool IsDraggingLine() const override { return _lineDrag.Active(); }
    void MarkDirty() override;
    void MarkTickOnly() override;
    void ApplyRightMargin() override;
    void AddOlderBars(SeriesPtr series, std::optional<QList<api::CandleRow>> rows) override;
    void RevealTradeMarker() override { (void)RevealTradeMarkerInView(); }
    void SetDrawings(DrawingListPtr drawings) override { _editor.SetList(std::move(drawings)); }
    void DrawingsReplaced() override { _editor.ListReplaced(); }
    void SetDefaults(DrawingDefaultsPtr defaults) override { _editor.SetDefaults(std::move(defaults)); }

    const ChartModel& Model() const { return _model; }
    ChartViewport& Viewport() { return _viewport; }
    const ChartViewport& Viewport() const { return _viewport; }

    // State, intake and repaint policy.
    void SetSize(double width, double height);
    double Width() const { return _width; }
    double Height() const { return _height; }
    // The positions as shown: the primary first, then the others, each with its held levels.
    QList<PositionOverlay> AllPositions() const;
    std::optional<PositionOverlay> OverlayById(const QString& id) const;
    // The pending orders as shown, with held levels.
    QList<PendingOverlay> PendingOrders() const;
    std::optional<PendingOverlay> PendingById(const QString& id) const;
    // The owner's change of a position's or order's level, started by a drop, ended (sent, refused or failed):
    // the chart shows the owner's levels again.
    void LegChangeEnded(const QString& id);
    void SetPreviousDayHighLow(double high, double low);
    void SetShowTradeHistory(bool on);
    void SetShowGrid(bool on);
    void SetBidAskLines(bool on);
    void SetPositionLines(const QString& mode);
    void SetStudies(const QList<ActiveIndicator>& studies);
    bool RevealTradeMarkerInView();
    void CheckOlderBars();
    void RequestOlderBarsIfNeeded() { CheckOlderBars(); }
    void RepaintChart();
    bool ConsumeDirty();
    bool Dirty() const { return _dirty; }
    void ClearToSignedOut();
    bool LiveCandleNeedsRefit() const;
    std::optional<ChartLabelHit> LabelAt(QPointF p) const;
    std::optional<TradeHistoryHit> TradeHistoryAt(QPointF p) const;
    // Called by the host on the GUI thread once a frame is painted.
    void PublishFrame(const FrameLayout& layout, FrameHits hits);
    const FrameLayout& Layout() const { return _layout; }
    const FrameHits& Hits() const { return _hits; }
    // The host's render step: the next frame's version; while a drawing is selected, its on-screen anchor is
    // re-announced after the frame (a queued call), so the style bar follows scrolling and zooming.
    qint64 BeginFrame();

    bool Compact = false;
    bool OneClickPanelShown = true;
    // The EMA 20 / 50 pair; a change repaints everything.
    bool ShowEma() const { return _showEma; }
    void SetShowEma(bool on);
    // The room the one-click strip takes at the top left (its width and its bottom), kept clear by the legend and
    // the price labels; a change under half a pixel is ignored.
    float TopLeftInset() const { return _topLeftInset; }
    float LegendTop() const { return _legendTop; }
    void SetOneClickRoom(float topLeftInset, float legendTop);
    bool ShowCountdown = true;
    bool OlderPending() const { return _olderPending; }
    bool OlderExhausted() const { return _olderExhausted; }
    qint64 HistoryGapFromMs() const { return _gapMs; }
    const QString& HistoryGapText() const { return _gapText; }
    qint64 TickRepaints = 0;
    qint64 CoalescedRepaints = 0;
    qint64 Repaints() const { return _repaints; }

    // Zoom, pan, easing and mappings.
    static double WheelFactor(double delta);
    void WheelZoom(double x, double factor);
    void WheelPriceZoom(double factor);
    void ApplyZoom(double x, double factor);
    void ZoomStep(bool zoomIn);
    void ResetPriceScale();
    void RevealPrices(double low, double high);
    void ResetView();
    bool OnTimeAxis(QPointF p) const;
    void SmoothStep() { _easing.Step(); }
    std::pair<double, double> EasedRange(double low, double high) { return _easing.EasedRange(low, high); }
    // The range the last frame showed for this auto range, without stepping the easing.
    std::pair<double, double> ShownRange(double low, double high) const { return _easing.ShownRange(low, high); }
    bool SmoothBusy() const { return _easing.Busy(); }
    qint64 SmoothSteps() const { return _easing.Steps(); }
    double PriceZoom() const { return _priceZoom; }
    double PriceShift() const { return _priceShift; }
    bool IsPriceScaleManual() const { return _priceZoom != 1 || _priceShift != 0; }
    double MainHeight() const { return _layout.MainH > 0 ? _layout.MainH : _height; }
    double PlotRight() const { return _width - AxisW; }
    // The price pane's mapping as the last frame drew it, the one the painters use; Scale(pitch) the same with
    // another bar pitch (the view's, before a frame has drawn).
    PaneScale Scale(double pitch) const { return {_layout.Hi, _layout.Lo, MainHeight(), _layout.LeftGlobal, pitch}; }
    PaneScale Scale() const { return Scale(_layout.Pitch); }
    double YForPrice(double price) const;
    double PriceAtY(double y) const;
    qint64 TimeAtX(double x) const;
    double XForTime(qint64 t) const;
    DrawingGeometry::Pt PixelOf(const DrawingPoint& p) const { return {XForTime(p.T), YForPrice(p.Y)}; }
    std::optional<qint64> BucketAtX(double x) const;

    // Hover, legend and crosshair.
    std::optional<QPointF> Hover() const { return _hover; }
    void SetHover(std::optional<QPointF> p);
    void SetCrosshairMode(bool on);
    bool CrosshairMode() const { return _crosshairMode; }
    bool CrosshairVisible() const { return _crosshairMode || _editor.ActiveTool().has_value() || Compact; }
    QPointF CrosshairAt(QPointF p) const;
    void SetSyncedCrosshair(std::optional<qint64> ms);
    std::optional<qint64> SyncedCrosshairMs() const { return _syncedCrosshairMs; }
    void UpdateLegendHover(std::optional<QPointF> p);
    bool ClickLegend(QPointF p);
    const QString& LegendHoverId() const { return _legendHoverId; }
    const QString& LegendHoverPart() const { return _legendHoverPart; }
    bool LegendCollapsed() const { return _legendCollapsed; }
    void SetLegendCollapsed(bool v);
    double SubpaneHeight() const { return _subpaneHeight; }
    void SetSubpaneHeight(double h);
    bool OverPaneDivider(QPointF p) const;
    double PaneHeightForDivider(double y) const;
    std::optional<ActiveIndicator> SubpaneStudyAt(double y) const;
    int HoverBarIndex() const { return _hoverBarIndex; }

    // Context menu.
    std::optional<ChartMenu> BuildContextMenu(QPointF p, std::optional<double> price = std::nullopt);
    void ShowContextMenu(QPointF p, std::optional<double> price = std::nullopt);
    void ShowContextMenuAtPrice(double price) { ShowContextMenu(QPointF(_width / 2, _height / 2), price); }

    // Pointer input (the host's forwarding contract above).
    bool PointerPressed(const PointerInput& e);
    void PointerMoved(const PointerInput& e);
    void PointerReleased(const PointerInput& e);
    void PointerExited();
    void PointerCaptureLost();
    bool Wheel(QPointF p, double delta);
    bool KeyPressed(int key, Qt::KeyboardModifiers modifiers);
    bool PointerCaptured() const { return _captured; }
    CursorKind Cursor() const { return _cursorKind; }

    // Trade lines.
    std::pair<QString, DragHandle> HitTestLeg(QPointF p) const;
    QString HitTestEntry(QPointF p) const;
    std::optional<ChartLineInteraction::Line> HitLine(QPointF p) const;
    // The overlay study whose line passes nearest the point, within 8 px (a double press edits it).
    std::optional<ActiveIndicator> OverlayNear(QPointF p) const;
    ChartLineInteraction::PressResult PressLine(const std::optional<ChartLineInteraction::Line>& line);
    bool ResetPointerState();
    bool AnyDragActive() const;
    static bool IsLegKind(ChartLineInteraction::Kind k);
    bool TagsOffered() const;
    bool PendingCancelOffered() const;
    bool LegRemoveOffered() const { return Listened(&ChartControl::LegRemoveRequested); }
    // Whether the menu's orders and alerts at a price and its display choices reach an owner that keeps them.
    bool MenuChoicesOffered() const {
        return Listened(&ChartControl::NewOrderAtPriceRequested) && Listened(&ChartControl::AlertRequested) &&
               Listened(&ChartControl::PositionLinesChanged) && Listened(&ChartControl::BidAskLinesChanged) &&
               Listened(&ChartControl::TradeHistoryChanged) && Listened(&ChartControl::GridChanged) &&
               Listened(&ChartControl::SubpaneHeightChanged);
    }
    const QString& HoverPendingLabelId() const { return _hoverPendingLabelId; }
    const std::optional<ChartLineInteraction::Line>& HoverLegLabel() const { return _hoverLegLabel; }
    ChartLineInteraction& Lines() { return _lines; }
    const ChartLineInteraction& Lines() const { return _lines; }
    DragHandle Dragging() const { return _lineDrag.Dragging(); }
    const QString& DraggingPositionId() const { return _lineDrag.DraggingId(); }
    double DragPreviewPrice() const { return _lineDrag.PreviewPrice(); }
    const std::optional<LegPreviewLine>& LegPreview() const { return _lineDrag.LegPreview(); }
    bool SlTpPnlAlways() const { return _lines.PnlAlways; }
    void SetSlTpPnlAlways(bool v);

    // Labels and the overlap choice.
    bool PressLabel(QPointF p);
    bool OfferOverlapChoice(QPointF p);
    void PickOverlapPosition(const QString& id);
    bool DoublePressOnPosition(QPointF p);
    const QStringList& LastOverlapChoice() const { return _lastOverlapChoice; }

    // Drawing tools and edits: the editor's, through the control.
    ChartDrawingEditor& Editor() { return _editor; }
    const ChartDrawingEditor& Editor() const { return _editor; }
    void SetTool(std::optional<DrawingKind> tool) { _editor.SetTool(tool); }
    std::optional<DrawingKind> ActiveTool() const { return _editor.ActiveTool(); }
    bool StayInDrawingMode = false;
    bool Magnet() const { return _editor.Magnet(); }
    void SetMagnet(bool on) { _editor.SetMagnet(on); }
    void SetCtrlHeld(bool on) { _editor.SetCtrlHeld(on); }
    bool MagnetOn() const { return _editor.MagnetOn(); }
    const QList<DrawingPoint>& Pending() const { return _editor.Pending(); }
    std::optional<ChartDrawing> PreviewDrawing() const { return _editor.PreviewDrawing(); }
    void Mutate(const std::function<void(DrawingList&)>& change) { _editor.Mutate(change); }
    void ReplaceDrawing(const ChartDrawing& updated) { _editor.ReplaceDrawing(updated); }
    bool Undo() { return _editor.Undo(); }
    bool Redo() { return _editor.Redo(); }
    const DrawingHistory& History() const { return _editor.History(); }
    const DrawingList& Drawings() const { return *_model.Drawings; }
    std::optional<ChartDrawing> SelectedDrawing() const { return _editor.SelectedDrawing(); }
    const QString& SelectedDrawingId() const { return _editor.SelectedDrawingId(); }
    void SelectDrawing(const std::optional<ChartDrawing>& d) { _editor.SelectDrawing(d); }
    QPointF SelectionAnchor() const { return _editor.SelectionAnchor(); }
    std::optional<DrawingShape::Rect> SelectionBox() const { return _editor.SelectionBox(); }
    bool RemoveSelectedDrawing() { return _editor.RemoveSelectedDrawing(); }
    bool RemoveDrawing(const QString& id) { return _editor.RemoveDrawing(id); }
    void StyleSelected(const std::function<ChartDrawing(const ChartDrawing&)>& change) { _editor.StyleSelected(change); }
    void RecolorSelectedDrawing(quint32 argb) { _editor.RecolorSelectedDrawing(argb); }
    void SetSelectedText(const QString& text) { _editor.SetSelectedText(text); }
    void CloneSelected() { _editor.CloneSelected(); }
    void SetDefault(DrawingKind kind, const DrawingDefaults& d) { _editor.SetDefault(kind, d); }
    // The saved style of a tool, if any.
    std::optional<DrawingDefaults> DefaultFor(DrawingKind kind) const { return _editor.DefaultFor(kind); }
    void SaveSelectedAsDefault() { _editor.SaveSelectedAsDefault(); }
    void ToggleLockAll() { _editor.ToggleLockAll(); }
    void ToggleHideAll() { _editor.ToggleHideAll(); }
    bool AllLocked() const { return _editor.AllLocked(); }
    bool AllHidden() const { return _editor.AllHidden(); }
    void ToggleFlag(const QString& id, bool lockFlag) { _editor.ToggleFlag(id, lockFlag); }
    void ClearDrawings() { _editor.ClearDrawings(); }
    void RequestClearDrawings() { _editor.RequestClearDrawings(); }
    void SetEditPreview(const std::optional<ChartDrawing>& d) { _editor.SetEditPreview(d); }
    // Escape: ends a gesture, then drops the leg preview, the placing, a line's selection or the drawing's.
    bool CancelToolOrSelection();
    const IDrawingMap& Map() const { return _map; }
    const std::optional<ChartDrawing>& MeasureDrawing() const { return _editor.MeasureDrawing(); }
    const std::optional<ChartDrawing>& LiveDrawing() const { return _editor.LiveDrawing(); }
    std::optional<double> PointValuePerLotValue() const { return _pointValuePerLot; }
    std::optional<double> DefaultLotsValue() const { return _defaultLots; }
    void SetPointValuePerLot(std::optional<double> v);
    void SetDefaultLots(std::optional<double> v);
    bool PositionToTicketOffered = false;

    // Drawing hit tests and pointer editing.
    std::optional<ChartDrawing> DrawingNear(QPointF p) const { return _editor.DrawingNear(p); }
    double DistanceToDrawing(const ChartDrawing& d, QPointF p) const { return _editor.DistanceToDrawing(d, p); }
    QList<DrawingGeometry::Pt> HandlePixels(const ChartDrawing& d) const { return _editor.HandlePixels(d); }
    int HandleOf(const ChartDrawing& d, QPointF p) const { return _editor.HandleOf(d, p); }
    int HandleAt(QPointF p, std::optional<ChartDrawing>* owner = nullptr) const { return _editor.HandleAt(p, owner); }
    ChartDrawing MoveBy(const ChartDrawing& d, double dx, double dy) const { return _editor.MoveBy(d, dx, dy); }
    bool RemoveDrawingNear(QPointF p);
    void RaiseDrawingEdit(const ChartDrawing& d) { emit DrawingEditRequested(d); }
    QString EditKind() const;
    const QString& HoverDrawingId() const { return _editor.HoverDrawingId(); }
    const QString& HoverNoteId() const { return _editor.HoverNoteId(); }

signals:
    void RepaintRequested();
    void OverlayInvalidated();
    void AnimationFrameRequested();
    void CaptureChanged(bool captured);
    void CursorChanged(ondel::charting::ChartControl::CursorKind cursor);
    void MenuRequested(const ondel::charting::ChartMenu& menu);

    void TradeHistoryChanged(bool on);
    void GridChanged(bool on);
    void BidAskLinesChanged(bool on);
    void PositionLinesChanged(const QString& mode);
    void HoverBarChanged(const std::optional<ondel::charting::HoverBar>& bar);
    void CrosshairMoved(std::optional<qint64> bucketMs);
    void LegendCollapsedChanged(bool collapsed);
    void IndicatorToggleRequested(const ondel::charting::ActiveIndicator& study);
    void IndicatorEditRequested(const ondel::charting::ActiveIndicator& study);
    void IndicatorRemoveRequested(const ondel::charting::ActiveIndicator& study);
    void SubpaneHeightChanged(double height);
    void OrderAtPriceRequested(const QString& side, const QString& type, double price);
    void NewOrderAtPriceRequested(const std::optional<QString>& side, const std::optional<QString>& type, double price);
    void SetLegAtPriceRequested(const QString& positionId, bool stopLoss, double price);
    void AlertRequested(const QString& condition, double price);
    void OneClickPanelToggleRequested();
    void ChartSettingsRequested();
    void DoubleClicked();
    void DrawingEditRequested(const ondel::charting::ChartDrawing& drawing);
    void SlTpDragCommitted(ondel::charting::ChartControl::DragHandle handle, double price);
    void PositionLegDragCommitted(const QString& positionId, ondel::charting::ChartControl::DragHandle handle, double price);
    void PendingPriceDragCommitted(const QString& orderId, double price);
    void PendingLegDragCommitted(const QString& orderId, bool stopLoss, double price, bool isNew);
    void PositionLegPreviewCommitted(const QString& positionId, bool stopLoss, double price);
    void PendingCancelRequested(const QString& orderId);
    void LegRemoveRequested(const ondel::charting::ChartLineInteraction::Line& line);
    void CloseRequested(const ondel::charting::ChartCloseRequest& request);
    void PositionTagClicked(const QStringList& positionIds);
    void PositionDoubleClicked(const QString& positionId);
    void ToolChanged();
    void StateChanged();
    void DrawingSelectionChanged(const std::optional<ondel::charting::ChartDrawing>& drawing, QPointF anchor);
    void DefaultsChanged(ondel::charting::DrawingKind kind);
    void MagnetChanged();
    void TextEditRequested();
    void ClearDrawingsConfirmRequested();
    void DrawingTextRequested(const ondel::charting::ChartDrawing& drawing);

private:
    template <class Signal>
    bool Listened(Signal signal) const {
        return isSignalConnected(QMetaMethod::fromSignal(signal));
    }

    // State and intake.
    void Capture(bool on);
    void SetCursor(CursorKind k);
    // Each position as AllPositions shows it, without the copies of those without held levels, until `visit`
    // answers true.
    void ForEachShownPosition(const std::function<bool(const PositionOverlay&)>& visit) const;
    void FireTickRepaint();
    int CandleCount() const { return int(_model.Candles->size()); }

    // Pointer helpers.
    void AfterHoverMove(std::optional<QPointF> p, bool lineChanged);
    void RaiseHoverBar(std::optional<QPointF> p);
    std::optional<ChartHit::Rect> HoverKeyAt(std::optional<QPointF> p) const;
    void UpdateCursor(ChartLineInteraction::Cursor hint, std::optional<QPointF> p);
    CursorKind EditCursor() const;
    static CursorKind CursorOf(RectPointer p);
    void StartPan(QPointF p);

    // The gestures, the easing and the drawing editor move the viewport and the price scale and capture the
    // pointer; a tool's press ends the pan.
    friend class ChartAxisGestures;
    friend class ChartDrawingEditor;
    friend class ChartEasing;
    void ForgetPanAndAxisDrag() { _gestures.ForgetPanAndPriceAxis(); }

    Clock _clock;
    OneShot _oneShot;
    ChartModel _model;
    ChartViewport _viewport;
    ChartLineInteraction _lines;
    ChartMap _map{*this};
    double _width = 0, _height = 0;

    SeriesPtr _series;
    bool _olderPending = false, _olderExhausted = false;
    qint64 _gapMs = 0;
    QString _gapText;
    PositionPtr _position;
    PositionListPtr _others = std::make_shared<QList<PositionOverlay>>();
    QList<PendingOverlay> _pendingOrders;
    AlertListPtr _alerts = std::make_shared<const QList<AlertMarker>>();
    TradeMarkerPtr _tradeMarker;
    QList<TradeHistoryMark> _tradeHistory;
    QString _tradeHistoryCurrency = QStringLiteral("USD");

    FrameLayout _layout;
    FrameHits _hits;
    qint64 _frameVersion = 0;
    bool _dirty = true;
    double _lastTickRepaintMs = -1;
    bool _repaintQueued = false;
    qint64 _repaints = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

    double _priceZoom = 1, _priceShift = 0;
    ChartEasing _easing{*this};

    std::optional<QPointF> _hover;
    std::optional<ChartHit::Rect> _hoverKey;
    int _hoverBarIndex = -1;
    std::optional<qint64> _syncedCrosshairMs;
    bool _crosshairMode = false;
    QString _legendHoverId, _legendHoverPart;
    bool _legendCollapsed = false;
    bool _showEma = false;
    float _topLeftInset = 0;
    float _legendTop = 0;
    double _subpaneHeight = DefaultSubpaneHeight;
    std::optional<TradeHistoryHit> _hoverTrade;

    ChartLineDrag _lineDrag{*this};
    std::optional<ChartLineInteraction::Line> _hoverLegLabel;
    QString _hoverPendingLabelId;
    std::optional<ChartHit::Rect> _armedCross;
    ChartAxisGestures _gestures{*this};
    bool _handlingRelease = false;
    bool _captured = false;
    CursorKind _cursorKind = CursorKind::Arrow;
    QStringList _lastOverlapChoice;

    std::optional<double> _pointValuePerLot, _defaultLots;
    ChartDrawingEditor _editor{*this};
};

}  // namespace ondel::charting
