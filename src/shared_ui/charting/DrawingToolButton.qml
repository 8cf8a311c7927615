import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// One square button of the drawing toolbar: a short glyph text, on when its tool or mode is armed, a themed
// tip with the shortcut. Takes the keyboard focus; Space and Return press it.
Button {
    id: root
    property string glyph: ""
    property string tip: ""
    property bool on: false
    property real size: 28
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    padding: 0
    implicitWidth: root.size
    implicitHeight: root.size
    contentItem: Text {
        textFormat: Text.PlainText
        text: root.glyph
        font.family: Theme.FontUiSemi
        font.pixelSize: 11
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: root.on ? Theme.BrushAccent : root.hovered ? Theme.BrushTxt : Theme.BrushMut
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
