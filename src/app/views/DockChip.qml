import QtQuick
import Ondel.Ui
import Ondel.App

// A row action button: a small bordered chip with a text or an icon. It reports the pressing button;
// the handler decides whether the press is taken (true) or goes on to the row behind it.
Rectangle {
    id: chip
    property string tag: ""
    property string label: ""
    property string iconPath: ""
    property string tip: ""
    property bool up: false
    property bool closeKind: false
    property bool dots: false
    property color textColor: hover.hovered && closeKind ? "white" : hover.hovered ? Theme.BrushTxt : Theme.BrushMut
    property int chipWidth: 32
    property var action: null
    objectName: "Chip" + tag
    width: chipWidth
    height: 20
    color: hover.hovered ? (closeKind ? Theme.BrushDown : Theme.BrushP2) : "transparent"
    border.width: 1
    border.color: !enabled && closeKind ? Theme.BrushLine2 : hover.hovered ? Theme.BrushTxt : up ? Theme.BrushUp : Theme.BrushLine2
    opacity: enabled ? 1 : 0.4
    Text {
        anchors.centerIn: parent
        visible: chip.label !== ""
        text: chip.label
        textFormat: Text.PlainText
        font.family: Theme.FontUi
        font.pixelSize: 10
        color: chip.textColor
    }
    PathIcon {
        anchors.centerIn: parent
        visible: chip.iconPath !== ""
        width: 12
        height: 12
        path: chip.iconPath
        strokeColor: hover.hovered ? Theme.BrushTxt : Theme.BrushMut
    }
    Row {
        anchors.centerIn: parent
        visible: chip.dots
        spacing: 2
        Repeater {
            model: 3
            Rectangle { width: 3; height: 3; radius: 1.5; color: Theme.BrushDim }
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    MouseArea {
        anchors.fill: parent
        enabled: true
        acceptedButtons: Qt.AllButtons
        onPressed: mouse => {
            mouse.accepted = chip.enabled && chip.action ? chip.action(mouse.button, chip) : false
        }
    }
    TipArea { tip: chip.tip }
}
