import QtQuick
import Ondel.Ui

// The line of a splitter: 1 px in the line colour, a 3 px accent grip while dragged.
Item {
    id: split
    property bool horizontal: true
    property bool dragging: false
    implicitWidth: horizontal ? 0 : 5
    implicitHeight: horizontal ? 5 : 0
    Rectangle {
        objectName: "Line"
        anchors.centerIn: parent
        width: split.horizontal ? parent.width : (split.dragging ? 3 : 1)
        height: split.horizontal ? (split.dragging ? 3 : 1) : parent.height
        color: split.dragging ? Theme.BrushAccentFill : Theme.BrushLine
        opacity: split.dragging ? 0.4 : 1
    }
}
