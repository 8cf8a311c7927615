import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.Ui.Charting

// One button of the drawing views: a line icon (or a short text where a number is the face), on when its tool
// or mode is armed, a themed tip with the shortcut. Takes the keyboard focus; Space and Return press it.
Button {
    id: root
    property string iconKey: ""
    property string glyph: ""
    property string tip: ""
    property bool on: false
    property real size: 28
    property real wide: size
    // The icon's left edge; centred when negative.
    property real iconLeft: -1
    readonly property color faceColor: root.on ? Theme.BrushAccent : root.hovered ? Theme.BrushTxt : Theme.BrushMut
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    padding: 0
    implicitWidth: root.wide
    implicitHeight: root.size
    contentItem: Item {
        DrawingIcon {
            visible: root.iconKey !== ""
            x: root.iconLeft >= 0 ? root.iconLeft : (parent.width - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            key: root.iconKey
            color: root.faceColor
        }
        Text {
            visible: root.iconKey === ""
            anchors.fill: parent
            textFormat: Text.PlainText
            text: root.glyph
            font.family: Theme.FontUiSemi
            font.pixelSize: 11
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: root.faceColor
        }
    }
    background: Rectangle {
        color: root.down ? Theme.BrushLine : root.on ? Theme.BrushP2 : root.hovered ? Theme.BrushP2 : "transparent"
        border.width: root.visualFocus || root.on ? 1 : 0
        border.color: root.visualFocus ? Theme.BrushAccentFill : Theme.BrushLine
    }
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    TipArea { tip: root.tip }
}
