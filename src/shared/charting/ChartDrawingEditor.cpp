/*
 * Places, selects, edits and hit-tests chart drawings for the ChartControl `_c`, whose model holds
 * the list. A placement runs from ToolPress through ToolPlace to Create, and a pointer edit from
 * BeginDrawingEdit through UpdateEdit to CommitEdit, which Release calls. Anchors are stored as
 * time and price, so pointer pixels are converted on the way in and anchors converted back for
 * handles and distances. Mutate, ReplaceDrawing and CommitEdit record the list for undo before
 * changing it and finish in AfterChange, which drops a stale selection and emits the signals.
 * While a drag runs, its result lives in `_live` and the list stays as it was.
 */
#include "shared/charting/ChartDrawingEditor.h"

#include "shared/charting/ChartControl.h"

#include "shared/charting/Timeframe.h"
#include "shared/charting/drawings/DrawingDefaults.h"
#include "shared/charting/drawings/DrawingDefaultsMap.h"
#include "shared/charting/drawings/DrawingShapes.h"
#include "shared/charting/drawings/MagnetRule.h"
#include "shared/core/PriceRounding.h"

#include <algorithm>
#include <cmath>

namespace ondel::charting {

using core::PriceRounding;
using Pt = DrawingGeometry::Pt;

double ChartDrawingEditor::RoundPrice(double price) const { return PriceRounding::RoundToTick(price, _c._model.Digits); }

// Gives -1 for an unknown id. An index holds only until the list changes, so the code keeps ids
// and looks the index up again when it needs it.
int ChartDrawingEditor::IndexOfDrawing(const QString& id) const {
    const DrawingList& list = *_c._model.Drawings;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].Id() == id)
            return int(i);
    return -1;
}

DrawingShape ChartDrawingEditor::ShapeOf(const ChartDrawing& d, bool active) const { return DrawingShapes::Build(d, _c.Map(), active); }

void ChartDrawingEditor::SetMagnet(bool on) {
    if (on == _magnet)
        return;
    _magnet = on;
    emit _c.MagnetChanged();
    // Without a tool PreviewDrawing returns nothing, so there is no previewed point that the
    // magnet could move.
    if (_activeTool)
        emit _c.OverlayInvalidated();
}

void ChartDrawingEditor::SetCtrlHeld(bool on) {
    if (on == _ctrlHeld)
        return;
    _ctrlHeld = on;
    emit _c.MagnetChanged();
    if (_activeTool)
        emit _c.OverlayInvalidated();
}

// ---- Tools ----

void ChartDrawingEditor::SetTool(std::optional<DrawingKind> tool) {
    // Points placed so far belong to the former tool and are dropped with it, as are a running
    // stroke and a shown measurement.
    _activeTool = tool;
    _pending.clear();
    _brush.reset();
    _measure.reset();
    // Putting the tool away keeps the selection. Create relies on this: it selects the new drawing
    // and then calls SetTool(nullopt).
    if (tool)
        SelectDrawing(std::nullopt);
    emit _c.ToolChanged();
    _c.MarkTickOnly();
}

// Snaps to the bar nearest x and to one of its four prices. There is no snap without bars, with a
// pitch that is not positive (the negated test also catches NaN), or beside the bars.
std::optional<DrawingPoint> ChartDrawingEditor::MagnetSnap(double x, double y) const {
    const QList<qint64>& starts = *_c._model.BucketStarts;
    const QList<Candle>& candles = *_c._model.Candles;
    if (starts.isEmpty() || !(_c.Layout().Pitch > 0) || candles.isEmpty())
        return std::nullopt;
    const auto i = qint64(_c.Scale().NearestIndex(x));
    // Both lengths are tested because the index is used on both lists.
    if (i < 0 || i >= starts.size() || i >= candles.size())
        return std::nullopt;
    const Candle& c = candles[i];
    // y is a pixel position, so the rule is given a price-to-pixel conversion to compare it with
    // the candle's prices.
    const double level = MagnetRule::NearestLevel(c.O, c.H, c.L, c.C, y, [this](double p) { return _c.YForPrice(p); });
    return DrawingPoint{starts[i], level};
}

// Turns a pointer position into a stored point. Shift with a reference point goes before the
// magnet, which is then not asked at all, even for a tool that has neither a square nor a
// 45-degree rule. The constraint is applied in pixels, so it holds for what is seen on screen
// rather than for time and price units.
DrawingPoint ChartDrawingEditor::ResolveAt(QPointF p, bool shift, DrawingKind tool, std::optional<DrawingPoint> from) const {
    Pt q{p.x(), p.y()};
    if (shift && from) {
        const Pt f = _c.PixelOf(*from);
        if (tool == DrawingKind::Rectangle)
            q = DrawingGeometry::Square(f, q);
        else if (DrawingGeometry::SnapsTo45(tool))
            q = DrawingGeometry::Snap45(f, q);
    } else if (MagnetOn()) {
        if (const auto snap = MagnetSnap(q.X, q.Y))
            return *snap;
    }
    return {_c.TimeAtX(q.X), RoundPrice(_c.PriceAtY(q.Y))};
}

// Accepts fewer points than the tool needs: with one point both anchors coincide, with none they
// are default points. From the third on, points go into the extra list, so three points become two
// anchors and one extra point.
ChartDrawing ChartDrawingEditor::BuildDrawing(DrawingKind tool, const QList<DrawingPoint>& points, bool applyDefaults) const {
    const DrawingPoint p0 = points.isEmpty() ? DrawingPoint{} : points.first();
    const DrawingPoint p1 = points.size() > 1 ? points[1] : p0;
    ChartDrawing d = ChartDrawing::New(tool, p0.T, p0.Y, p1.T, p1.Y);
    if (points.size() > 2)
        d = d.WithPoints(points.mid(2));
    // A position needs one click; the rest is derived in pixels, where y grows downwards. A long
    // one clicked at y = 300 gets its second price at y = 340 and its extra point at y = 220, a
    // short one at 260 and 380. Both lie 120 px to the right, and the prices are then rounded to
    // the tick.
    if (DrawingGeometry::IsPositionTool(tool)) {
        const Pt px = _c.PixelOf(p0);
        const bool isLong = tool == DrawingKind::LongPosition;
        const qint64 t2 = _c.TimeAtX(px.X + 120);
        d = d.WithT2(t2).WithY2(RoundPrice(_c.PriceAtY(isLong ? px.Y + 40 : px.Y - 40)));
        d = d.WithPoints(QList<DrawingPoint>{{t2, RoundPrice(_c.PriceAtY(isLong ? px.Y - 80 : px.Y + 80))}});
    }
    if (tool == DrawingKind::Text)
        d = d.WithText(QStringLiteral("Text"));
    else if (tool == DrawingKind::Note)
        d = d.WithText(QStringLiteral("Note"));
    // Defaults come last so that they act on the complete drawing. The preview asks for them too
    // and so looks like the drawing that Create will make.
    if (applyDefaults && _defaults)
        if (const auto def = _defaults->Find(int(tool)))
            d = def->Apply(d);
    return d;
}

std::optional<ChartDrawing> ChartDrawingEditor::PreviewDrawing() const {
    if (!_activeTool)
        return std::nullopt;
    // A single brush point makes no stroke yet, as in FinishBrush.
    if (_brush && _brush->size() > 1)
        return BuildDrawing(DrawingKind::Brush, *_brush, true);
    if (_pending.isEmpty() || !_c.Hover())
        return std::nullopt;
    // The reference is the first pending point, the same one ToolPlace uses, so the preview shows
    // where a click would land.
    const DrawingPoint pt = ResolveAt(*_c.Hover(), _shift, *_activeTool, _pending.first());
    QList<DrawingPoint> list = _pending;
    list.append(pt);
    // Anchors still to come are filled with the hovered point. With three anchors needed and one
    // placed, the list becomes placed, hovered, hovered.
    while (list.size() < DrawingGeometry::PlacementAnchors(*_activeTool))
        list.append(pt);
    return BuildDrawing(*_activeTool, list, true);
}

void ChartDrawingEditor::SetModifiers(Qt::KeyboardModifiers modifiers) {
    _shift = modifiers.testFlag(Qt::ShiftModifier);
    SetCtrlHeld(modifiers.testFlag(Qt::ControlModifier));
}

void ChartDrawingEditor::ToolPress(QPointF pos, Qt::KeyboardModifiers modifiers, int clickCount) {
    if (!_activeTool)
        return;
    SetModifiers(modifiers);
    // A stroke starts on the press itself and grows in ExtendBrush. It never enters `_pending`.
    if (*_activeTool == DrawingKind::Brush) {
        _brush = QList<DrawingPoint>{ResolveAt(pos, false, DrawingKind::Brush, std::nullopt)};
        _c.Capture(true);
        _c.MarkTickOnly();
        return;
    }
    // The press that ends a path adds no point of its own; the points placed by earlier presses
    // are the path.
    if (*_activeTool == DrawingKind::Path && clickCount >= 2) {
        FinishPath();
        return;
    }
    _toolPressAt = pos;
    // The size must be read before ToolPlace, which may add a point or finish the drawing and
    // empty the list.
    const qsizetype before = _pending.size();
    ToolPlace(pos, _shift);
    // True when this press put down the first of several points. Release may then place the next
    // one, so a two-point drawing can be made by press, drag and release. The tool is tested again
    // because ToolPlace may have finished the drawing and put it away.
    _toolPressPlacedFirst = _activeTool && _pending.size() == 1 && before == 0;
    if (_toolPressPlacedFirst) {
        _c.Capture(true);
    } else {
        _c.Capture(false);
        _c.ForgetPanAndAxisDrag();
    }
}

void ChartDrawingEditor::ToolPlace(QPointF p, bool shift) {
    if (!_activeTool)
        return;
    const DrawingKind tool = *_activeTool;
    // A finished measurement is dismissed by the next placement.
    if (_measure) {
        _measure.reset();
        emit _c.StateChanged();
    }
    const std::optional<DrawingPoint> from = _pending.isEmpty() ? std::nullopt : std::optional(_pending.first());
    const DrawingPoint pt = ResolveAt(p, shift, tool, from);
    // A path has no fixed number of points; it collects them until FinishPath.
    if (tool == DrawingKind::Path) {
        _pending.append(pt);
        _c.MarkTickOnly();
        return;
    }
    const int n = DrawingGeometry::PlacementAnchors(tool);
    // Tools with one anchor are created at once and leave `_pending` untouched.
    if (n <= 1) {
        Create(tool, {pt});
        return;
    }
    _pending.append(pt);
    if (_pending.size() >= n)
        Create(tool, _pending);
    else
        _c.MarkTickOnly();
}

// Fewer than two points make no path: they are dropped and the tool stays active.
void ChartDrawingEditor::FinishPath() {
    if (_pending.size() >= 2) {
        Create(DrawingKind::Path, _pending);
        return;
    }
    _pending.clear();
    _c.MarkTickOnly();
}

// True means that a stroke is running and the move belongs to it, even if no point was added.
bool ChartDrawingEditor::ExtendBrush(QPointF p) {
    if (!_brush || _activeTool != DrawingKind::Brush)
        return false;
    const auto last = _c.PixelOf(_brush->last());
    // Skips points that are too close, with the distance taken as the sum of both axes: 1 px right
    // and 1 px down gives 2 and is skipped, 2 and 1 gives 3 and is added. At 4000 points the
    // stroke stops growing but still runs until the release.
    if (std::abs(p.x() - last.X) + std::abs(p.y() - last.Y) >= 3 && _brush->size() < 4000) {
        _brush->append(ResolveAt(p, false, DrawingKind::Brush, std::nullopt));
        _c.MarkTickOnly();
    }
    return true;
}

void ChartDrawingEditor::FinishBrush() {
    // The stroke is copied before the reset, because Create takes its points by reference.
    const auto stroke = _brush;
    _brush.reset();
    if (stroke && stroke->size() > 1)
        Create(DrawingKind::Brush, *stroke);
    else
        _c.MarkTickOnly();
}

void ChartDrawingEditor::Create(DrawingKind tool, const QList<DrawingPoint>& points) {
    // Must come before the clear: `points` may be a reference to `_pending` itself, as it is when
    // ToolPlace or FinishPath calls.
    const ChartDrawing d = BuildDrawing(tool, points, true);
    _pending.clear();
    // A measurement stays outside the list, so it is neither undone nor selected, and it goes with
    // the next placement, edit or tool change.
    if (tool == DrawingKind::Measure) {
        _measure = d;
        emit _c.StateChanged();
        if (!_c.StayInDrawingMode) {
            // The tool is reset directly because SetTool would also clear the `_measure` just set.
            _activeTool.reset();
            emit _c.ToolChanged();
        }
        _c.MarkTickOnly();
        return;
    }
    Mutate([&d](DrawingList& list) { list.append(d); });
    _selectedId.clear();
    SelectDrawing(d);
    if (!_c.StayInDrawingMode)
        SetTool(std::nullopt);
    // Asked for after the selection is made, since SetSelectedText writes to the selected drawing.
    if (tool == DrawingKind::Text || tool == DrawingKind::Note)
        emit _c.TextEditRequested();
}

// ---- Recording changes ----

void ChartDrawingEditor::Mutate(const std::function<void(DrawingList&)>& change) {
    // The history needs the list as it was before the change. A step is recorded whether or not
    // the callback alters anything, so callers first check that there is something to do.
    _history.Record(*_c._model.Drawings);
    change(*_c._model.Drawings);
    AfterChange();
}

void ChartDrawingEditor::AfterChange() {
    // A removal, a clear or an undo may have taken the selected drawing out of the list.
    if (!_selectedId.isEmpty() && IndexOfDrawing(_selectedId) < 0)
        _selectedId.clear();
    _lastSelectionAnchor = QPointF(qQNaN(), qQNaN());
    emit _c.DrawingsChanged();
    emit _c.StateChanged();
    _c.MarkTickOnly();
    RaiseSelectionGeometry(true);
}

// Finds its target by id, so `updated` must carry the id of the drawing it replaces. An unknown id
// changes nothing and records no undo step.
void ChartDrawingEditor::ReplaceDrawing(const ChartDrawing& updated) {
    const int i = IndexOfDrawing(updated.Id());
    if (i < 0)
        return;
    _history.Record(*_c._model.Drawings);
    (*_c._model.Drawings)[i] = updated;
    AfterChange();
}

void ChartDrawingEditor::SetSelectedText(const QString& text) {
    const auto sel = SelectedDrawing();
    if (!sel || sel->Locked() || sel->Text() == std::optional<QString>(text))
        return;
    // Typing makes one undo step, not one per letter: the first change to a drawing records the
    // list, and later ones to the same drawing skip this until the selection changes or another
    // list is set. Typing "abc" as three calls records once.
    if (_textHistoryId != sel->Id()) {
        _history.Record(*_c._model.Drawings);
        _textHistoryId = sel->Id();
        emit _c.StateChanged();
    }
    (*_c._model.Drawings)[IndexOfDrawing(sel->Id())] = sel->WithText(text);
    emit _c.DrawingsChanged();
    _c.MarkTickOnly();
}

bool ChartDrawingEditor::Undo() {
    // The current list is handed over along with the request. The result is written into the
    // shared list object instead of replacing the pointer, so whoever else holds that pointer sees
    // the restored drawings.
    const auto before = _history.Undo(*_c._model.Drawings);
    if (!before)
        return false;
    *_c._model.Drawings = *before;
    AfterChange();
    return true;
}

bool ChartDrawingEditor::Redo() {
    const auto after = _history.Redo(*_c._model.Drawings);
    if (!after)
        return false;
    *_c._model.Drawings = *after;
    AfterChange();
    return true;
}

void ChartDrawingEditor::SetList(DrawingListPtr drawings) {
    // The same list bound again (candles of its symbol loaded anew) is no change of drawings: the undo history
    // and the selection stay.
    if (drawings && drawings == _c._model.Drawings) {
        // The pointer is the same, but the contents may have changed behind it, so the selected id
        // is checked again.
        if (!_selectedId.isEmpty() && IndexOfDrawing(_selectedId) < 0)
            _selectedId.clear();
        RaiseSelectionGeometry(true);
        emit _c.StateChanged();
        _c.MarkTickOnly();
        return;
    }
    // Null becomes a new empty list, because the rest of the class dereferences the pointer
    // without a test. What follows drops all state that refers to drawings or points of the former
    // list.
    _c._model.Drawings = drawings ? std::move(drawings) : std::make_shared<DrawingList>();
    _history.Clear();
    _pending.clear();
    _brush.reset();
    _measure.reset();
    _live.reset();
    _edit = DrawingEditMode::None;
    _editStart.reset();
    _selectedId.clear();
    _textHistoryId.clear();
    _lastSelectionAnchor = QPointF(qQNaN(), qQNaN());
    RaiseSelectionGeometry(true);
    emit _c.StateChanged();
    _c.MarkTickOnly();
}

// For a list whose contents were exchanged in place. The recorded steps describe the former
// contents, so they go; the selection stays if its id is still present.
void ChartDrawingEditor::ListReplaced() {
    _history.Clear();
    if (!_selectedId.isEmpty() && IndexOfDrawing(_selectedId) < 0)
        _selectedId.clear();
    RaiseSelectionGeometry(true);
    emit _c.StateChanged();
    _c.MarkTickOnly();
}

// ---- Selection ----

std::optional<ChartDrawing> ChartDrawingEditor::SelectedDrawing() const {
    // The result is a copy, so it stays usable while the list changes but does not follow later
    // changes.
    if (_selectedId.isEmpty())
        return std::nullopt;
    const int i = IndexOfDrawing(_selectedId);
    return i < 0 ? std::nullopt : std::optional((*_c._model.Drawings)[i]);
}

// Selecting the same id again does nothing: no signal goes out, and a run of typing stays one undo
// step. Nullopt deselects.
void ChartDrawingEditor::SelectDrawing(const std::optional<ChartDrawing>& d) {
    const QString id = d ? d->Id() : QString();
    if (id == _selectedId)
        return;
    _selectedId = id;
    _textHistoryId.clear();
    _lastSelectionAnchor = QPointF(qQNaN(), qQNaN());
    _c.MarkTickOnly();
    RaiseSelectionGeometry(true);
}

// Follows `_live` while a drag or preview is on, otherwise the stored drawing. NaN in both
// coordinates means that nothing is selected.
QPointF ChartDrawingEditor::SelectionAnchor() const {
    const auto d = _live ? _live : SelectedDrawing();
    if (!d)
        return {qQNaN(), qQNaN()};
    const auto [x, y] = ShapeOf(*d, true).TopLeft();
    // The upper bounds keep room to the right and below. std::clamp needs a lower bound no greater
    // than the upper one, hence the inner max: on a narrow chart where the subtraction gives -70,
    // the bound becomes 4 and x is 4.
    return {std::clamp(double(x), 4.0, std::max(4.0, _c.Width() - ChartControl::AxisW - 470)),
            std::clamp(double(y) - 4, 4.0, std::max(4.0, _c.Height() - ChartControl::TimeAxisH - 40))};
}

std::optional<DrawingShape::Rect> ChartDrawingEditor::SelectionBox() const {
    const auto d = _live ? _live : SelectedDrawing();
    if (!d)
        return std::nullopt;
    const DrawingShape::Rect b = ShapeOf(*d, true).Bounds();
    return DrawingShape::Rect{b.Left - 6, b.Top - 16, b.Right + 6, b.Bottom + 6};
}

void ChartDrawingEditor::RaiseSelectionGeometry(bool force) {
    const QPointF a = SelectionAnchor();
    if (!force) {
        // NaN compared with anything is false, so two missing anchors need their own test. If just
        // one is NaN, the test below fails and the signal goes out, as it should when a selection
        // appears or disappears.
        if (std::isnan(a.x()) && std::isnan(_lastSelectionAnchor.x()))
            return;
        if (std::abs(a.x() - _lastSelectionAnchor.x()) < 0.5 && std::abs(a.y() - _lastSelectionAnchor.y()) < 0.5)
            return;
    }
    _lastSelectionAnchor = a;
    // During a drag the signal carries the stored drawing but the position of the live one.
    emit _c.DrawingSelectionChanged(SelectedDrawing(), a);
}

// ---- Operations on the list ----

bool ChartDrawingEditor::RemoveSelectedDrawing() {
    const auto sel = SelectedDrawing();
    if (!sel || sel->Locked())
        return false;
    return RemoveDrawing(sel->Id());
}

// Removes a locked drawing as well. RemoveSelectedDrawing and RemoveUnlockedDrawing test the lock
// before they come here.
bool ChartDrawingEditor::RemoveDrawing(const QString& id) {
    if (IndexOfDrawing(id) < 0)
        return false;
    Mutate([&id](DrawingList& list) { list.removeIf([&id](const ChartDrawing& d) { return d.Id() == id; }); });
    return true;
}

bool ChartDrawingEditor::RemoveUnlockedDrawing(const QString& id) {
    const int i = IndexOfDrawing(id);
    if (i < 0 || (*_c._model.Drawings)[i].Locked())
        return false;
    return RemoveDrawing(id);
}

void ChartDrawingEditor::StyleSelected(const std::function<ChartDrawing(const ChartDrawing&)>& change) {
    const auto sel = SelectedDrawing();
    if (!sel)
        return;
    const ChartDrawing n = change(*sel);
    // A change without effect, such as choosing the present colour, leaves no undo step.
    if (n == *sel)
        return;
    ReplaceDrawing(n);
}

void ChartDrawingEditor::RecolorSelectedDrawing(quint32 argb) {
    StyleSelected([argb](const ChartDrawing& d) { return d.WithColor(argb); });
}

void ChartDrawingEditor::CloneSelected() {
    const auto sel = SelectedDrawing();
    if (!sel)
        return;
    // The offset keeps the copy from covering its source. It needs an id of its own because every
    // lookup goes by id, and it starts unlocked so that it can be dragged at once.
    const ChartDrawing clone = MoveBy(*sel, 16, 16).WithId(ChartDrawing::NewId()).WithLocked(false);
    Mutate([&clone](DrawingList& list) { list.append(clone); });
    SelectDrawing(clone);
}

void ChartDrawingEditor::SetDefault(DrawingKind kind, const DrawingDefaults& d) {
    // The map is created on first use; until then BuildDrawing finds none and applies no defaults.
    if (!_defaults)
        _defaults = std::make_shared<DrawingDefaultsMap>();
    _defaults->Set(int(kind), d);
    emit _c.DefaultsChanged(kind);
}

void ChartDrawingEditor::SaveSelectedAsDefault() {
    if (const auto sel = SelectedDrawing())
        SetDefault(sel->Kind(), DrawingDefaults::From(*sel));
}

void ChartDrawingEditor::ToggleLockAll() {
    if (_c._model.Drawings->isEmpty())
        return;
    // A mixed list is first locked as a whole: with one of three locked, this call locks all and
    // the next unlocks all. Each call is one undo step.
    const bool v = !AllLocked();
    Mutate([v](DrawingList& list) {
        for (ChartDrawing& d : list)
            d = d.WithLocked(v);
    });
}

void ChartDrawingEditor::ToggleHideAll() {
    if (_c._model.Drawings->isEmpty())
        return;
    const bool v = !AllHidden();
    Mutate([v](DrawingList& list) {
        for (ChartDrawing& d : list)
            d = d.WithHidden(v);
    });
    // A hidden drawing must not stay selected.
    if (v)
        SelectDrawing(std::nullopt);
}

bool ChartDrawingEditor::AllLocked() const {
    const DrawingList& l = *_c._model.Drawings;
    // all_of is true for an empty list, so emptiness is tested first; an empty list counts as not
    // locked.
    return !l.isEmpty() && std::all_of(l.begin(), l.end(), [](const ChartDrawing& d) { return d.Locked(); });
}

bool ChartDrawingEditor::AllHidden() const {
    const DrawingList& l = *_c._model.Drawings;
    return !l.isEmpty() && std::all_of(l.begin(), l.end(), [](const ChartDrawing& d) { return d.Hidden(); });
}

void ChartDrawingEditor::ToggleFlag(const QString& id, bool lockFlag) {
    const int i = IndexOfDrawing(id);
    if (i < 0)
        return;
    const ChartDrawing& d = (*_c._model.Drawings)[i];
    ReplaceDrawing(lockFlag ? d.WithLocked(!d.Locked()) : d.WithHidden(!d.Hidden()));
    if (!lockFlag && id == _selectedId) {
        // Looked up again because ReplaceDrawing emits signals, and their handlers may have
        // changed the list.
        const int j = IndexOfDrawing(id);
        if (j >= 0 && (*_c._model.Drawings)[j].Hidden())
            SelectDrawing(std::nullopt);
    }
}

void ChartDrawingEditor::ClearDrawings() {
    if (_c._model.Drawings->isEmpty())
        return;
    Mutate([](DrawingList& list) { list.clear(); });
}

void ChartDrawingEditor::RequestClearDrawings() {
    // With a listener the question is passed on and nothing is cleared here; without one nobody
    // could answer, so the list is cleared at once.
    if (_c.Listened(&ChartControl::ClearDrawingsConfirmRequested))
        emit _c.ClearDrawingsConfirmRequested();
    else
        ClearDrawings();
}

void ChartDrawingEditor::SetEditPreview(const std::optional<ChartDrawing>& d) {
    // During a pointer edit `_live` belongs to the drag and would be committed from there, so a
    // preview must not overwrite it.
    if (_edit != DrawingEditMode::None)
        return;
    _live = d;
    _c.MarkTickOnly();
}

// Takes back one stage per call and returns false when nothing is left. With one point of a line
// placed, the first call drops the point and the second puts the tool away. A path of two or more
// points is kept as a drawing instead of being dropped.
bool ChartDrawingEditor::CancelPlacing() {
    if (_activeTool == DrawingKind::Path && _pending.size() >= 2) {
        FinishPath();
        return true;
    }
    if (!_pending.isEmpty() || _brush) {
        _pending.clear();
        _brush.reset();
        _c.MarkTickOnly();
        return true;
    }
    if (_activeTool) {
        SetTool(std::nullopt);
        return true;
    }
    if (_measure) {
        _measure.reset();
        emit _c.StateChanged();
        _c.MarkTickOnly();
        return true;
    }
    return false;
}

bool ChartDrawingEditor::ClearSelection() {
    if (_selectedId.isEmpty())
        return false;
    SelectDrawing(std::nullopt);
    return true;
}

// ---- Hit tests ----

double ChartDrawingEditor::DistanceToDrawing(const ChartDrawing& d, QPointF p) const { return ShapeOf(d, true).Distance(p.x(), p.y()); }

// The bar times change in place only at the newest end (a reconcile's window) and at the oldest (older bars): the
// key holds the list's storage, its length, its first time and a hash of its newest times. The time label's text
// has a fixed length, and only its length counts in a hit test.
ChartDrawingEditor::HitMapKey ChartDrawingEditor::CurrentHitKey() const {
    HitMapKey k;
    k.Hi = _c.Layout().Hi;
    k.Lo = _c.Layout().Lo;
    k.MainH = _c.MainHeight();
    k.LeftGlobal = _c.Layout().LeftGlobal;
    k.Pitch = _c.Layout().Pitch;
    // The viewport's pitch counts only while the layout has none. Otherwise it is held at 0, so
    // that its changes do not discard the index.
    k.ViewPitch = _c.Layout().Pitch > 0 ? 0 : _c.Viewport().PitchPx;
    k.Width = _c.Width();
    k.BucketMs = _c.Series() ? _c.Series()->BucketMs() : Timeframe::BucketMs(_c._model.Tf);
    const QList<qint64>& s = *_c._model.BucketStarts;
    k.Starts = s.constData();
    k.Bars = s.size();
    k.FirstStart = s.isEmpty() ? 0 : s.first();
    // A list shorter than the tail is hashed whole; the bound keeps the start of the range inside
    // the list.
    const qsizetype tail = std::min<qsizetype>(s.size(), 4 * CandleSeries::ReconcileTail);
    k.TailStarts = qHashRange(s.end() - tail, s.end());
    k.Digits = _c._model.Digits;
    return k;
}

// Must run before HitEntry, which indexes the entries without a bounds check. Cached shapes are in
// pixels, so any change of view or bars drops them all.
void ChartDrawingEditor::SyncHitIndex() const {
    const HitMapKey key = CurrentHitKey();
    if (_hitKey != key) {
        _hitIndex.Entries.clear();
        _hitKey = key;
    }
    const size_t n = size_t(_c._model.Drawings->size());
    // Positions may now pair an entry with another drawing, for instance after a removal in the
    // middle. HitEntry notices by comparing the drawings and rebuilds just those entries.
    if (_hitIndex.Entries.size() != n)
        _hitIndex.Entries.resize(n);
}

const DrawingHitIndex::Entry& ChartDrawingEditor::HitEntry(qsizetype i) const {
    DrawingHitIndex::Entry& e = _hitIndex.Entries[size_t(i)];
    const ChartDrawing& d = (*_c._model.Drawings)[i];
    if (e.Built && e.Drawing == d)
        return e;
    e.Built = true;
    e.Drawing = d;
    // Position drawings get no cached shape: DrawingNear measures them anew each time. Their
    // handles are cached like the others.
    e.Live = DrawingGeometry::IsPositionTool(d.Kind());
    e.Shape = e.Live ? DrawingShape() : ShapeOf(d, true);
    e.Near = e.Live ? DrawingHitIndex::Reach() : DrawingHitIndex::ReachOf(e.Shape);
    e.Handles = HandlePixels(d);
    e.Grab = DrawingHitIndex::ReachOf(e.Handles);
    return e;
}

std::optional<ChartDrawing> ChartDrawingEditor::DrawingNear(QPointF p) const {
    // The memo is keyed by the point alone, so it holds only while neither the drawings nor the
    // view change.
    if (_memoNear && _nearMemo && _nearMemo->first == p)
        return _nearMemo->second;
    const auto found = [&]() -> std::optional<ChartDrawing> {
        SyncHitIndex();
        const DrawingList& list = *_c._model.Drawings;
        std::optional<ChartDrawing> best;
        // Starting at the limit with a strict comparison below means that a drawing exactly this
        // far away is not hit.
        double bestD = ChartControl::NearDrawingPx;
        // Runs from the end of the list, so of two drawings equally near the later one wins.
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            const ChartDrawing& d = list[i];
            if (d.Hidden() || !d.VisibleOn(_c._model.Tf))
                continue;
            const DrawingHitIndex::Entry& e = HitEntry(i);
            double dist = 0;
            if (e.Live)
                dist = DistanceToDrawing(d, p);
            else if (e.Near.Within(p.x(), p.y(), ChartControl::NearDrawingPx + 1))
                dist = e.Shape.Distance(p.x(), p.y());
            else
                continue;
            // Nothing can be nearer than 0, so the search ends here.
            if (dist == 0)
                return d;
            if (dist < bestD) {
                bestD = dist;
                best = d;
            }
        }
        return best;
    }();
    if (_memoNear)
        _nearMemo = std::make_pair(p, found);
    return found;
}

// The third element is no point: its X holds the vertical offset of the channel's second line and
// its Y is unused. Without a third point the second anchor stands in for it.
QList<Pt> ChartDrawingEditor::ChannelPixels(const ChartDrawing& d) const {
    const Pt p1 = _c.PixelOf({d.T1(), d.Y1()});
    const Pt p2 = _c.PixelOf({d.T2(), d.Y2()});
    const Pt p3 = _c.PixelOf(d.Third().value_or(DrawingPoint{d.T2(), d.Y2()}));
    return {p1, p2, {DrawingGeometry::ChannelOffsetY(p1, p2, p3), 0}};
}

// The position in the returned list is the handle number that UpdateEdit later hands to
// DrawingGeometry, so the order in each case must not change.
QList<Pt> ChartDrawingEditor::HandlePixels(const ChartDrawing& d) const {
    const IDrawingMap& m = _c.Map();
    switch (d.Kind()) {
    case DrawingKind::HorizontalLine:
        return {{m.PlotRight() / 2, m.Y(d.Y1())}};
    case DrawingKind::VerticalLine:
        return {{m.X(d.T1()), m.PlotBottom() / 2}};
    case DrawingKind::Rectangle: {
        const double x1 = m.X(d.T1()), x2 = m.X(d.T2()), y1 = m.Y(d.Y1()), y2 = m.Y(d.Y2());
        const double l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
        const double mx = (l + r) / 2, my = (t + b) / 2;
        // Corners clockwise from the top left are 0 to 3, then the middles of the top, right,
        // bottom and left edges are 4 to 7. Corners at (10,20) and (50,40) put handle 4 at (30,20)
        // and handle 5 at (50,30).
        return {{l, t}, {r, t}, {r, b}, {l, b}, {mx, t}, {r, my}, {mx, b}, {l, my}};
    }
    case DrawingKind::ParallelChannel: {
        const auto c = ChannelPixels(d);
        return DrawingGeometry::ChannelHandles(c[0], c[1], c[2].X);
    }
    case DrawingKind::LongPosition:
    case DrawingKind::ShortPosition: {
        const double a = m.X(d.T1());
        double b = m.X(d.T2());
        // A position too narrow to grab, or one that runs backwards, gets handles 120 px apart: a
        // = 100 and b = 103 gives b = 220. The stored time is not touched.
        if (!(b > a + 4))
            b = a + 120;
        const double e = m.Y(d.Y1()), s = m.Y(d.Y2()), g = m.Y(DrawingGeometry::PositionTarget(d));
        return {{a, e}, {b, s}, {b, g}, {a, s}, {a, g}, {b, e}};
    }
    default: {
        QList<Pt> out;
        for (const DrawingPoint& h : DrawingGeometry::Handles(d))
            out.append(_c.PixelOf(h));
        return out;
    }
    }
}

namespace {

// The handle within the grab radius nearest the point (the later one of two as near), or -1.
int NearestHandleWithin(const QList<Pt>& handles, QPointF p, double radius) {
    int best = -1;
    double bestD = radius;
    for (int i = 0; i < handles.size(); ++i) {
        const double dist = std::hypot(handles[i].X - p.x(), handles[i].Y - p.y());
        if (dist <= bestD) {
            bestD = dist;
            best = i;
        }
    }
    return best;
}

}  // namespace

int ChartDrawingEditor::HandleOf(const ChartDrawing& d, QPointF p) const { return NearestHandleWithin(HandlePixels(d), p, ChartControl::HandleGrabPx); }

int ChartDrawingEditor::HandleAt(QPointF p, std::optional<ChartDrawing>* owner) const {
    const auto answer = [owner](int h, const ChartDrawing& d) {
        if (owner)
            *owner = d;
        return h;
    };
    // Where handles overlap, the selected drawing goes first, then the hovered or nearest one,
    // then the rest in list order. Locked drawings offer no handles.
    if (const auto sel = SelectedDrawing(); sel && !sel->Locked())
        if (const int h = HandleOf(*sel, p); h >= 0)
            return answer(h, *sel);
    std::optional<ChartDrawing> second;
    if (!_hoverDrawingId.isEmpty()) {
        const int i = IndexOfDrawing(_hoverDrawingId);
        if (i >= 0)
            second = (*_c._model.Drawings)[i];
    }
    // Also reached when the hovered id is no longer in the list.
    if (!second)
        second = DrawingNear(p);
    if (second && !second->Locked() && !second->Hidden())
        if (const int h = HandleOf(*second, p); h >= 0)
            return answer(h, *second);
    SyncHitIndex();
    const DrawingList& list = *_c._model.Drawings;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const ChartDrawing& d = list[i];
        if (d.Locked() || d.Hidden())
            continue;
        const DrawingHitIndex::Entry& e = HitEntry(i);
        // The second candidate has already been tested above. The cached reach spares the handle
        // distances of drawings far from the pointer.
        if (!e.Grab.Within(p.x(), p.y(), ChartControl::HandleGrabPx + 1) || (second && d.Id() == second->Id()))
            continue;
        if (const int h = NearestHandleWithin(e.Handles, p, ChartControl::HandleGrabPx); h >= 0)
            return answer(h, d);
    }
    if (owner)
        owner->reset();
    return -1;
}

QString ChartDrawingEditor::NoteAt(QPointF p) const {
    for (const ChartDrawing& d : *_c._model.Drawings) {
        if (d.Kind() != DrawingKind::Note || d.Hidden())
            continue;
        const double dx = _c.XForTime(d.T1()) - p.x(), dy = _c.YForPrice(d.Y1()) - 8 - p.y();
        // A circle of radius 12 px centred 8 px above the anchor. With the anchor at (100,200), a
        // pointer at (108,200) gives 64 + 64 = 128 and hits, while (109,200) gives 145 and misses.
        if (dx * dx + dy * dy <= 144)
            return d.Id();
    }
    return {};
}

// The anchors may lie in either order, so each axis is sorted first. The edges count as inside.
bool ChartDrawingEditor::RectBodyHit(const ChartDrawing& d, QPointF p) const {
    const double x1 = _c.XForTime(d.T1()), x2 = _c.XForTime(d.T2()), y1 = _c.YForPrice(d.Y1()), y2 = _c.YForPrice(d.Y2());
    return std::min(x1, x2) <= p.x() && p.x() <= std::max(x1, x2) && std::min(y1, y2) <= p.y() && p.y() <= std::max(y1, y2);
}

bool ChartDrawingEditor::AddTextHit(const ChartDrawing& d, QPointF p) const {
    const double x1 = _c.XForTime(d.T1()), x2 = _c.XForTime(d.T2()), y1 = _c.YForPrice(d.Y1()), y2 = _c.YForPrice(d.Y2());
    // The target is a box of 88 by 20 px around the middle, offered only when the rectangle is
    // more than 40 px wide.
    if (std::abs(x2 - x1) <= 40)
        return false;
    return std::abs(p.x() - (x1 + x2) / 2) <= 44 && std::abs(p.y() - (y1 + y2) / 2) <= 10;
}

// The result tells only whether the hovered drawing changed, not whether the note did.
bool ChartDrawingEditor::UpdateHover(std::optional<QPointF> pos) {
    _hoverNoteId = pos ? NoteAt(*pos) : QString();
    return UpdateHoverDrawing(pos);
}

bool ChartDrawingEditor::UpdateHoverDrawing(std::optional<QPointF> pos) {
    QString id;
    // While a tool, an edit or a line drag is active, in compact mode and over the axes, the id
    // stays empty, which also ends an earlier hover.
    if (pos && !_activeTool && _edit == DrawingEditMode::None && !_c.IsDraggingLine() && !_c.Compact &&
        pos->x() < _c.Width() - ChartControl::AxisW && pos->y() < _c.Height() - ChartControl::TimeAxisH)
        if (const auto d = DrawingNear(*pos))
            id = d->Id();
    if (id == _hoverDrawingId)
        return false;
    _hoverDrawingId = id;
    return true;
}

// ---- Pointer editing ----

bool ChartDrawingEditor::BeginDrawingEdit(QPointF pos, Qt::KeyboardModifiers modifiers) {
    SetModifiers(modifiers);
    if (_measure) {
        _measure.reset();
        emit _c.StateChanged();
    }
    // Comes before the handle and body tests, so a press in the middle of a selected, unlocked
    // rectangle without text asks for its text instead of starting a drag.
    if (const auto sel = SelectedDrawing(); sel && sel->Kind() == DrawingKind::Rectangle && !sel->Locked() &&
                                            (!sel->Text() || sel->Text()->isEmpty()) && AddTextHit(*sel, pos)) {
        emit _c.DrawingTextRequested(*sel);
        return true;
    }
    std::optional<ChartDrawing> owner;
    const int h = HandleAt(pos, &owner);
    if (h < 0) {
        const auto q = DrawingNear(pos);
        // A press on empty space passes nullopt and so deselects. A locked drawing is selected but
        // not dragged, and false tells the caller that no edit began.
        SelectDrawing(q);
        if (!q || q->Locked())
            return false;
        _edit = DrawingEditMode::Body;
        _editStart = q;
        _editHandle = -1;
    } else {
        if (owner->Id() != _selectedId)
            SelectDrawing(owner);
        _edit = DrawingEditMode::Handle;
        _editStart = owner;
        _editHandle = h;
    }
    _editFrom = pos;
    _editMoved = false;
    _c.Capture(true);
    return true;
}

void ChartDrawingEditor::UpdateEdit(QPointF pos) {
    if (!_editStart)
        return;
    // The offset is taken from the press and applied to the drawing as it was then, not to the
    // last `_live`, so rounding does not add up over many moves.
    const QPointF d = pos - _editFrom;
    if (!_editMoved) {
        // Small movements of a click do not start an edit: (2,2) is ignored and (3,0) starts it.
        // Once started it stays on, even if the pointer comes back.
        if (std::abs(d.x()) < 3 && std::abs(d.y()) < 3)
            return;
        _editMoved = true;
    }
    const ChartDrawing& s = *_editStart;
    ChartDrawing result = s;
    if (_edit == DrawingEditMode::Body) {
        result = MoveBy(s, d.x(), d.y());
    } else if (s.Kind() == DrawingKind::ParallelChannel) {
        Pt target{pos.x(), pos.y()};
        // Only handles 0 and 1 of a channel follow the magnet; the others take the pointer
        // position as it is.
        if ((_editHandle == 0 || _editHandle == 1) && MagnetOn())
            if (const auto snap = MagnetSnap(pos.x(), pos.y()))
                target = _c.PixelOf(*snap);
        result = EditChannel(s, _editHandle, target);
    } else if (s.Kind() == DrawingKind::Rectangle) {
        const DrawingPoint pt = ResolveAt(pos, false, DrawingKind::Rectangle, std::nullopt);
        result = DrawingGeometry::WithRectHandle(s, _editHandle, pt.T, pt.Y);
    } else {
        const QList<DrawingPoint> anchors = DrawingGeometry::Anchors(s);
        std::optional<DrawingPoint> reference;
        if (anchors.size() == 2 && (_editHandle == 0 || _editHandle == 1))
            reference = anchors[1 - _editHandle];
        DrawingPoint pt = ResolveAt(pos, _shift, s.Kind(), reference);
        // The coordinate that does not matter for the line keeps its old value instead of drifting
        // with the pointer.
        if (s.Kind() == DrawingKind::HorizontalLine)
            pt.T = s.T1();
        else if (s.Kind() == DrawingKind::VerticalLine)
            pt.Y = s.Y1();
        result = DrawingGeometry::IsPositionTool(s.Kind()) ? DrawingGeometry::WithPositionHandle(s, _editHandle, pt.T, pt.Y)
                                                           : DrawingGeometry::WithAnchor(s, _editHandle, pt.T, pt.Y);
    }
    _live = result;
    _c.MarkTickOnly();
    RaiseSelectionGeometry(false);
}

// The edit is computed in pixels and then converted back. The offset is stored as a third point at
// the second anchor's time: with B.Y = 200 and Dy = -50 its price is read at y = 150.
ChartDrawing ChartDrawingEditor::EditChannel(const ChartDrawing& d, int handle, Pt to) const {
    const auto c = ChannelPixels(d);
    const auto r = DrawingGeometry::ChannelEdit(c[0], c[1], c[2].X, handle, to);
    const qint64 t2 = _c.TimeAtX(r.B.X);
    return d.WithAnchors(_c.TimeAtX(r.A.X), RoundPrice(_c.PriceAtY(r.A.Y)), t2, RoundPrice(_c.PriceAtY(r.B.Y)))
        .WithPoints(QList<DrawingPoint>{{t2, RoundPrice(_c.PriceAtY(r.B.Y + r.Dy))}});
}

void ChartDrawingEditor::CommitEdit() {
    // State is copied and cleared before the list changes, because AfterChange asks for the
    // selection's anchor, which would still prefer `_live`, and its signal handlers should find
    // the edit ended.
    const auto live = _live;
    const auto start = _editStart;
    const bool moved = _editMoved;
    _edit = DrawingEditMode::None;
    _editStart.reset();
    _live.reset();
    // The drawing may have left the list during the drag; then, as after a click without movement,
    // nothing is recorded.
    const int i = start ? IndexOfDrawing(start->Id()) : -1;
    if (live && start && moved && i >= 0) {
        _history.Record(*_c._model.Drawings);
        (*_c._model.Drawings)[i] = *live;
        AfterChange();
        return;
    }
    _c.MarkTickOnly();
}

// Shifts by pixels and converts each anchor back to time and rounded price. A horizontal line
// keeps its time and a vertical line its price.
ChartDrawing ChartDrawingEditor::MoveBy(const ChartDrawing& d, double dx, double dy) const {
    QList<DrawingPoint> anchors = DrawingGeometry::Anchors(d);
    for (DrawingPoint& a : anchors) {
        if (d.Kind() != DrawingKind::HorizontalLine)
            a.T = _c.TimeAtX(_c.XForTime(a.T) + dx);
        if (d.Kind() != DrawingKind::VerticalLine)
            a.Y = RoundPrice(_c.PriceAtY(_c.YForPrice(a.Y) + dy));
    }
    // Both right-hand points of a position share one time, so the third takes it from the second.
    if (DrawingGeometry::IsPositionTool(d.Kind()) && anchors.size() == 3)
        anchors[2].T = anchors[1].T;
    return DrawingGeometry::WithAnchors(d, anchors);
}

bool ChartDrawingEditor::Release(QPointF pos, Qt::KeyboardModifiers modifiers) {
    if (_edit != DrawingEditMode::None) {
        CommitEdit();
        return true;
    }
    if (_brush) {
        FinishBrush();
        return true;
    }
    if (_toolPressPlacedFirst) {
        _toolPressPlacedFirst = false;
        const QPointF d = pos - _toolPressAt;
        // A drag beyond the click slop places the second point here; a shorter one counts as a
        // click, and the next press places it. False is returned either way.
        if (_activeTool && _pending.size() == 1 && std::abs(d.x()) + std::abs(d.y()) > ChartControl::ClickSlopPx)
            ToolPlace(pos, modifiers.testFlag(Qt::ShiftModifier));
    }
    return false;
}

// Drops a drag without a trace, since its result was only in `_live`. Points already placed and
// the active tool stay.
void ChartDrawingEditor::CancelGesture() {
    _toolPressPlacedFirst = false;
    _brush.reset();
    _edit = DrawingEditMode::None;
    _editStart.reset();
    _live.reset();
}

}  // namespace ondel::charting
