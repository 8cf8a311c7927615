import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A panel splitter: a 7 px grip centred on the 1 px line it straddles (place it with margins -3).
// "horizontal" splitters sit between rows and move up and down, vertical ones between columns.
// Dragging reports the distance from the press (moved) between dragStarted and dragEnded; a
// double-click reports doubleClicked and no drag. The layout decides what the distance resizes.
Item {
    id: split
    property bool horizontal: true
    property string tip: ""
    readonly property real grip: 7
    readonly property bool dragging: area.dragging
    readonly property bool hovered: area.containsMouse
    signal pressed()
    signal dragStarted()
    signal moved(real distance)
    signal dragEnded(real distance)
    signal doubleClicked()

    implicitWidth: horizontal ? 0 : grip
    implicitHeight: horizontal ? grip : 0
    z: 10

    SplitLine {
        anchors.fill: parent
        horizontal: split.horizontal
        dragging: split.dragging || split.hovered
    }
    MouseArea {
        id: area
        objectName: "Grip"
        property bool dragging: false
        property real origin: 0
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        cursorShape: split.horizontal ? Qt.SizeVerCursor : Qt.SizeHorCursor
        function along(mouse: var): real {
            const p = mapToItem(null, mouse.x, mouse.y)
            return split.horizontal ? p.y : p.x
        }
        onPressed: (mouse) => {
            origin = along(mouse)
            split.pressed()
        }
        onPositionChanged: (mouse) => {
            if (!pressed)
                return
            const distance = along(mouse) - origin
            if (!dragging && Math.abs(distance) < 1)
                return
            if (!dragging) {
                dragging = true
                split.dragStarted()
            }
            split.moved(distance)
        }
        onReleased: (mouse) => {
            if (!dragging)
                return
            dragging = false
            split.dragEnded(along(mouse) - origin)
        }
        onCanceled: {
            if (!dragging)
                return
            dragging = false
            split.dragEnded(0)
        }
        onDoubleClicked: (mouse) => {
            mouse.accepted = true
            split.doubleClicked()
        }
    }
    TipArea { tip: split.tip }
}
