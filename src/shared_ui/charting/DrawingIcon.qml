import QtQuick
import Ondel.Ui
import Ondel.Ui.Charting

// One line icon of the drawing views by its key (a drawing kind's name, or "lock", "trash", …), 20 by 20,
// stroked 1.4 px in the colour given; pointer presses go to the button around it.
StrokeIcon {
    property string key: "cursor"
    implicitWidth: 20
    implicitHeight: 20
    viewBox: 20
    strokeWidth: 1.4
    pathData: DrawingIcons.path(key)
    color: Theme.BrushMut
}
