/*
 * Turns the chart's drawings into display rows and passes the row buttons' actions back to the
 * chart by drawing id. The chart's signals lead to Refresh, which rebuilds the title and all rows
 * and then emits Changed, so a view should read Title and Rows after that signal.
 */
#include "shared/charting/DrawingObjectListModel.h"

#include "shared/charting/ChartControl.h"
#include "shared/charting/drawings/DrawingCatalog.h"
#include "shared/charting/drawings/DrawingEnums.h"

namespace ondel::charting {

DrawingObjectListModel::DrawingObjectListModel(ChartControl& chart, QObject* parent) : QObject(parent), _chart(chart) {
    connect(&chart, &ChartControl::DrawingsChanged, this, &DrawingObjectListModel::Refresh);
    connect(&chart, &ChartControl::StateChanged, this, &DrawingObjectListModel::Refresh);
    connect(&chart, &ChartControl::DrawingSelectionChanged, this, &DrawingObjectListModel::Refresh);
}

void DrawingObjectListModel::SetVisible(bool visible) {
    // The flag must be set before Refresh, which returns at once while it is false.
    _visible = visible;
    if (visible)
        Refresh();
}

void DrawingObjectListModel::Refresh() {
    if (!_visible)
        return;
    const DrawingList& list = _chart.Drawings();
    Title = QStringLiteral("OBJECTS (") + QString::number(list.size()) + QStringLiteral(") · ") + _chart.Model().Symbol;
    Rows.clear();
    // Walking backwards puts the drawing at the end of the chart's list in the first row.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const ChartDrawing& d = list[i];
        Row r;
        r.Id = d.Id();
        r.Icon = DrawingEnums::KindName(d.Kind());
        r.Name = DrawingCatalog::NameOf(d.Kind());
        if (d.Text() && !d.Text()->isEmpty())
            r.Name += QStringLiteral(" · ") + *d.Text();
        r.Dimmed = d.Hidden();
        r.HideOn = d.Hidden();
        // The icon shows the present state, while the tip names what a press will do.
        r.HideIcon = d.Hidden() ? QStringLiteral("eyeoff") : QStringLiteral("eye");
        r.HideTip = d.Hidden() ? QStringLiteral("Show") : QStringLiteral("Hide");
        r.LockOn = d.Locked();
        r.LockIcon = d.Locked() ? QStringLiteral("lock") : QStringLiteral("unlock");
        r.LockTip = d.Locked() ? QStringLiteral("Unlock") : QStringLiteral("Lock");
        r.Selected = d.Id() == _chart.SelectedDrawingId();
        Rows.append(r);
    }
    emit Changed();
}

// The second argument of ToggleFlag picks the flag: false for hidden, true for locked.
void DrawingObjectListModel::ToggleHidden(const QString& id) { _chart.ToggleFlag(id, false); }

void DrawingObjectListModel::ToggleLocked(const QString& id) { _chart.ToggleFlag(id, true); }

void DrawingObjectListModel::Delete(const QString& id) { _chart.RemoveDrawing(id); }

void DrawingObjectListModel::Press(const QString& id) {
    for (const ChartDrawing& d : _chart.Drawings())
        if (d.Id() == id) {
            // The loop ends at the first match, so the list is not walked further after
            // SelectDrawing has run.
            if (!d.Hidden())
                _chart.SelectDrawing(d);
            return;
        }
}

}  // namespace ondel::charting
