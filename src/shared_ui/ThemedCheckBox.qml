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
    indicator: Rectangle {
        objectName: "Box"
        x: control.leftPadding
        y: Math.round((control.height - height) / 2)
        implicitWidth: 14
        implicitHeight: 14
        color: !control.enabled ? Theme.BrushP2
               : control.checked ? Theme.BrushAccentFill
               : control.down ? Theme.BrushP2 : Theme.BrushP1
        border.width: 1
        border.color: !control.enabled ? Theme.BrushLine
                      : control.visualFocus || control.checked ? Theme.BrushAccentFill
                      : control.hovered ? Theme.BrushTxt : Theme.BrushMut
        opacity: control.enabled ? 1 : 0.6
        SvgIcon {
            objectName: "Check"
            anchors.centerIn: parent
            width: 11
            height: 11
            name: "check"
            color: DialogChrome.onAccent(Theme.BrushAccentFill)
            visible: control.checked
        }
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
