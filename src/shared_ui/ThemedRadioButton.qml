import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A radio button in the theme: a 14 px ring, an accent dot when checked, the accent edge on
// keyboard focus, dimmed when disabled.
RadioButton {
    id: control
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    spacing: 6
    padding: 2
    font.family: Theme.FontUi
    font.pixelSize: 12
    indicator: Rectangle {
        objectName: "Ring"
        x: control.leftPadding
        y: Math.round((control.height - height) / 2)
        implicitWidth: 14
        implicitHeight: 14
        radius: 7
        color: control.down ? Theme.BrushP2 : Theme.BrushP1
        border.width: 1
        border.color: !control.enabled ? Theme.BrushLine
                      : control.visualFocus || control.checked ? Theme.BrushAccentFill
                      : control.hovered ? Theme.BrushTxt : Theme.BrushMut
        opacity: control.enabled ? 1 : 0.6
        Rectangle {
            objectName: "Dot"
            anchors.centerIn: parent
            width: 6
            height: 6
            radius: 3
            color: Theme.BrushAccentFill
            visible: control.checked
        }
    }
    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.enabled ? Theme.BrushTxt : Theme.BrushDim
        verticalAlignment: Text.AlignVCenter
    }
    HoverHandler { cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
