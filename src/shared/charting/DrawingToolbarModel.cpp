/*
 * Mirrors the chart's tool, lock, visibility and history state into toolbar fields, and turns
 * button presses into calls on the chart. Presses change the chart, and its signals lead back to
 * Refresh, which recomputes the fields and emits Changed. Each group's LastTool is the exception:
 * it carries over between refreshes, so a group can arm its previous tool again.
 */
#include "shared/charting/DrawingToolbarModel.h"

#include "shared/charting/ChartControl.h"
#include "shared/charting/drawings/DrawingEnums.h"

namespace ondel::charting {

DrawingToolbarModel::DrawingToolbarModel(ChartControl& chart, QObject* parent) : QObject(parent), _chart(chart) {
    // A group starts on its first tool, so its tool list must not be empty. Icon and tip stay
    // blank until the Refresh below.
    for (const DrawingCatalog::Group& g : DrawingCatalog::Groups())
        Groups.append({g, g.Tools->first().Kind, false, {}, {}});
    for (auto signal : {&ChartControl::ToolChanged, &ChartControl::MagnetChanged, &ChartControl::StateChanged})
        connect(&chart, signal, this, &DrawingToolbarModel::Refresh);
    connect(&chart, &ChartControl::DrawingsChanged, this, &DrawingToolbarModel::Refresh);
    Refresh();
}

QString DrawingToolbarModel::GroupTip(const DrawingCatalog::Group& g, DrawingKind last) {
    const auto found = DrawingCatalog::Find(last);
    // A kind the catalog does not find, such as Unknown, is described by the group's first tool.
    const DrawingCatalog::Tool tool = found ? *found : g.Tools->first();
    QString tip = tool.Name;
    if (!tool.Shortcut.isEmpty())
        tip += QStringLiteral(" (") + tool.Shortcut + QStringLiteral(")");
    return tip + QStringLiteral(" · the arrow: all ") + g.Title.toLower();
}

// The pointer leads into Groups and is valid only until that list is changed in size.
DrawingToolbarModel::GroupButton* DrawingToolbarModel::Find(const QString& key) {
    for (GroupButton& b : Groups)
        if (b.Group.Key == key)
            return &b;
    return nullptr;
}

void DrawingToolbarModel::Refresh() {
    const auto tool = _chart.ActiveTool();
    // An armed tool puts out both buttons; with none armed, exactly one of them is lit.
    CursorOn = !tool && !_chart.CrosshairMode();
    CrosshairOn = !tool && _chart.CrosshairMode();
    for (GroupButton& b : Groups) {
        b.On = false;
        if (tool)
            for (const DrawingCatalog::Tool& t : *b.Group.Tools)
                if (t.Kind == *tool) {
                    b.On = true;
                    // Remembered here too, so a tool armed by other means than this toolbar
                    // becomes the group's next default.
                    b.LastTool = *tool;
                }
        b.Icon = DrawingEnums::KindName(b.LastTool);
        b.Tip = GroupTip(b.Group, b.LastTool);
    }
    MagnetOn = _chart.MagnetOn();
    StayOn = _chart.StayInDrawingMode;
    LockAllOn = _chart.AllLocked();
    LockIcon = LockAllOn ? QStringLiteral("lock") : QStringLiteral("unlock");
    LockTip = LockAllOn ? QStringLiteral("Unlock all drawings") : QStringLiteral("Lock all drawings");
    HideAllOn = _chart.AllHidden();
    HideIcon = HideAllOn ? QStringLiteral("eyeoff") : QStringLiteral("eye");
    HideTip = HideAllOn ? QStringLiteral("Show all drawings") : QStringLiteral("Hide all drawings");
    RemoveAllOpacity = _chart.Drawings().isEmpty() ? 0.4 : 1;
    UndoOpacity = _chart.History().CanUndo() ? 1 : 0.35;
    RedoOpacity = _chart.History().CanRedo() ? 1 : 0.35;
    emit Changed();
}

void DrawingToolbarModel::ArmGroup(const QString& key) {
    GroupButton* b = Find(key);
    if (!b)
        return;
    const auto tool = _chart.ActiveTool();
    // Any tool of the group counts as armed, not just LastTool, so a second press disarms
    // whichever one is active.
    for (const DrawingCatalog::Tool& t : *b->Group.Tools)
        if (tool && t.Kind == *tool) {
            _chart.SetTool(std::nullopt);
            return;
        }
    _chart.SetTool(b->LastTool);
}

void DrawingToolbarModel::PickTool(const QString& key, DrawingKind kind) {
    GroupButton* b = Find(key);
    if (!b)
        return;
    // The choice is stored before the chart is told, so a refresh set off by SetTool already finds
    // it.
    b->LastTool = kind;
    b->Icon = DrawingEnums::KindName(kind);
    b->Tip = GroupTip(b->Group, kind);
    _chart.SetTool(kind);
}

void DrawingToolbarModel::PressCursor() {
    // Both calls are needed: CursorOn requires crosshair mode off and no armed tool.
    _chart.SetCrosshairMode(false);
    _chart.SetTool(std::nullopt);
}

void DrawingToolbarModel::PressCrosshair() {
    // A tool left armed would keep CrosshairOn false even in crosshair mode.
    _chart.SetTool(std::nullopt);
    _chart.SetCrosshairMode(true);
}

}  // namespace ondel::charting
