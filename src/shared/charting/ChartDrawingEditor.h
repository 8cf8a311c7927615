#pragma once

#include "shared/charting/DrawingHitIndex.h"
#include "shared/charting/drawings/ChartDrawing.h"
#include "shared/charting/drawings/DrawingDefaultsMap.h"
#include "shared/charting/drawings/DrawingGeometry.h"
#include "shared/charting/drawings/DrawingHistory.h"
#include "shared/charting/drawings/DrawingShape.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::charting {

class ChartControl;

enum class DrawingEditMode { None = 0, Handle = 1, Body = 2 };

// The chart's drawing editor: the armed tool and the points placed with it, the selection and its style-bar
// anchor, hover, handle and body drags of a drawing, the undo steps and the tools' saved styles. It edits the
// drawing list of the control's model, maps through the control's mapping and raises its changes as the
// control's signals.
class ChartDrawingEditor {
public:
    explicit ChartDrawingEditor(ChartControl& control) : _c(control) {}

    // Tools.
    void SetTool(std::optional<DrawingKind> tool);
    std::optional<DrawingKind> ActiveTool() const { return _activeTool; }
    bool Magnet() const { return _magnet; }
    void SetMagnet(bool on);
    bool CtrlHeld() const { return _ctrlHeld; }
    void SetCtrlHeld(bool on);
    bool MagnetOn() const { return _magnet || _ctrlHeld; }
    // The modifier keys of a pointer event.
    void SetModifiers(Qt::KeyboardModifiers modifiers);
    const QList<DrawingPoint>& Pending() const { return _pending; }
    bool HasPending() const { return !_pending.isEmpty() || _brush.has_value(); }
    void ToolPress(QPointF pos, Qt::KeyboardModifiers modifiers, int clickCount);
    void ToolPlace(QPointF p, bool shift);
    void FinishPath();
    void FinishBrush();
    // The pointer moved to p while a brush stroke is drawn: false when none is.
    bool ExtendBrush(QPointF p);
    DrawingPoint ResolveAt(QPointF p, bool shift, DrawingKind tool, std::optional<DrawingPoint> from) const;
    std::optional<DrawingPoint> MagnetSnap(double x, double y) const;
    ChartDrawing BuildDrawing(DrawingKind tool, const QList<DrawingPoint>& points, bool applyDefaults) const;
    std::optional<ChartDrawing> PreviewDrawing() const;

    // The list, the undo steps and the tools' styles.
    // The owner binds a list (the same list again keeps the undo steps and the selection).
    void SetList(DrawingListPtr drawings);
    // The owner replaced the bound list's contents.
    void ListReplaced();
    void Mutate(const std::function<void(DrawingList&)>& change);
    void ReplaceDrawing(const ChartDrawing& updated);
    bool Undo();
    bool Redo();
    const DrawingHistory& History() const { return _history; }
    void SetDefaults(DrawingDefaultsPtr defaults) { _defaults = std::move(defaults); }
    void SetDefault(DrawingKind kind, const DrawingDefaults& d);
    std::optional<DrawingDefaults> DefaultFor(DrawingKind kind) const {
        return _defaults ? _defaults->Find(int(kind)) : std::nullopt;
    }
    void SaveSelectedAsDefault();

    // Selection and the operations on the list.
    std::optional<ChartDrawing> SelectedDrawing() const;
    const QString& SelectedDrawingId() const { return _selectedId; }
    void SelectDrawing(const std::optional<ChartDrawing>& d);
    QPointF SelectionAnchor() const;
    std::optional<DrawingShape::Rect> SelectionBox() const;
    void RaiseSelectionGeometry(bool force);
    bool RemoveSelectedDrawing();
    bool RemoveDrawing(const QString& id);
    bool RemoveUnlockedDrawing(const QString& id);
    void StyleSelected(const std::function<ChartDrawing(const ChartDrawing&)>& change);
    void RecolorSelectedDrawing(quint32 argb);
    void SetSelectedText(const QString& text);
    void CloneSelected();
    void ToggleLockAll();
    void ToggleHideAll();
    bool AllLocked() const;
    bool AllHidden() const;
    void ToggleFlag(const QString& id, bool lockFlag);
    void ClearDrawings();
    void RequestClearDrawings();
    void SetEditPreview(const std::optional<ChartDrawing>& d);
    // Escape while placing: finishes a path, drops placed points, disarms the tool or drops the measurement.
    bool CancelPlacing();
    bool ClearSelection();
    const std::optional<ChartDrawing>& MeasureDrawing() const { return _measure; }
    const std::optional<ChartDrawing>& LiveDrawing() const { return _live; }
    // A pan starts: the measurement goes without a state change.
    void ForgetMeasure() { _measure.reset(); }

    // Hit tests.
    DrawingShape ShapeOf(const ChartDrawing& d, bool active) const;
    std::optional<ChartDrawing> DrawingNear(QPointF p) const;
    double DistanceToDrawing(const ChartDrawing& d, QPointF p) const;
    QList<DrawingGeometry::Pt> HandlePixels(const ChartDrawing& d) const;
    int HandleOf(const ChartDrawing& d, QPointF p) const;
    int HandleAt(QPointF p, std::optional<ChartDrawing>* owner = nullptr) const;
    QString NoteAt(QPointF p) const;
    bool RectBodyHit(const ChartDrawing& d, QPointF p) const;
    bool AddTextHit(const ChartDrawing& d, QPointF p) const;
    // One hover move asks for the drawing under the pointer several times (cursor, hover, handles): between
    // these calls it is walked once.
    void BeginHoverMove() { _memoNear = true; }
    void EndHoverMove() {
        _memoNear = false;
        _nearMemo.reset();
    }
    // The note and the drawing under the pointer; true when the hovered drawing changed.
    bool UpdateHover(std::optional<QPointF> pos);
    const QString& HoverDrawingId() const { return _hoverDrawingId; }
    const QString& HoverNoteId() const { return _hoverNoteId; }

    // Pointer editing.
    bool BeginDrawingEdit(QPointF pos, Qt::KeyboardModifiers modifiers);
    void UpdateEdit(QPointF pos);
    void CommitEdit();
    ChartDrawing MoveBy(const ChartDrawing& d, double dx, double dy) const;
    ChartDrawing EditChannel(const ChartDrawing& d, int handle, DrawingGeometry::Pt to) const;
    DrawingEditMode Edit() const { return _edit; }
    const std::optional<ChartDrawing>& EditStart() const { return _editStart; }
    int EditHandle() const { return _editHandle; }
    // Whether a press is still being handled: an edit, a brush stroke, a first point placed by this press.
    bool GestureActive() const { return _edit != DrawingEditMode::None || _brush || _toolPressPlacedFirst; }
    // The release: commits an edit or a brush stroke (true), or places a second point dragged out from the
    // first (false: the release goes on to the line drag).
    bool Release(QPointF pos, Qt::KeyboardModifiers modifiers);
    void EndPress() { _toolPressPlacedFirst = false; }
    void CancelGesture();

private:
    void Create(DrawingKind tool, const QList<DrawingPoint>& points);
    void AfterChange();
    double RoundPrice(double price) const;
    QList<DrawingGeometry::Pt> ChannelPixels(const ChartDrawing& d) const;
    int IndexOfDrawing(const QString& id) const;
    bool UpdateHoverDrawing(std::optional<QPointF> pos);

    // Everything the drawings' pixel mapping reads, as the hit index was built with it.
    struct HitMapKey {
        double Hi = 0, Lo = 0, MainH = 0, LeftGlobal = 0, Pitch = 0, ViewPitch = 0, Width = 0;
        qint64 BucketMs = 0;
        const void* Starts = nullptr;
        qsizetype Bars = 0;
        qint64 FirstStart = 0;
        size_t TailStarts = 0;
        int Digits = 0;
        bool operator==(const HitMapKey&) const = default;
    };
    HitMapKey CurrentHitKey() const;
    // The hit index for the drawings as they are, cleared when the mapping changed since it was last used.
    void SyncHitIndex() const;
    // The entry of drawing i of the list, built again if that drawing changed; after SyncHitIndex.
    const DrawingHitIndex::Entry& HitEntry(qsizetype i) const;

    ChartControl& _c;
    DrawingHistory _history;
    DrawingDefaultsPtr _defaults;
    std::optional<DrawingKind> _activeTool;
    QList<DrawingPoint> _pending;
    std::optional<QList<DrawingPoint>> _brush;
    QPointF _toolPressAt;
    bool _toolPressPlacedFirst = false;
    bool _shift = false, _magnet = false, _ctrlHeld = false;
    std::optional<ChartDrawing> _measure, _live;
    QString _selectedId, _hoverDrawingId, _hoverNoteId, _textHistoryId;
    QPointF _lastSelectionAnchor{qQNaN(), qQNaN()};
    DrawingEditMode _edit = DrawingEditMode::None;
    std::optional<ChartDrawing> _editStart;
    int _editHandle = -1;
    QPointF _editFrom;
    bool _editMoved = false;
    mutable std::optional<std::pair<QPointF, std::optional<ChartDrawing>>> _nearMemo;
    bool _memoNear = false;
    // The drawings' hit shapes and handles between pointer moves (GUI thread only).
    mutable DrawingHitIndex _hitIndex;
    mutable std::optional<HitMapKey> _hitKey;
};

}  // namespace ondel::charting
