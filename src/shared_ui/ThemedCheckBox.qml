import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A check box in the theme: a 14 px box, the accent fill with a check when checked, the accent edge
// on keyboard focus, dimmed when disabled.
CheckBox {
    id: control
    property color textColor: Theme.BrushTxt
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    spacing: 6
    padding: 2
    font.family: Theme.FontUi
    font.pixelSize: 12
    indicator: CheckSquare {
        x: control.leftPadding
        y: Math.round((control.height - height) / 2)
        checked: control.checked
        down: control.down
        hovered: control.hovered
        focused: control.visualFocus
    }
    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.enabled ? control.textColor : Theme.BrushDim
        verticalAlignment: Text.AlignVCenter
    }
    HoverHandler { cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
