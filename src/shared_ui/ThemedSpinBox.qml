import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A number box with step buttons in the theme; typed text is accepted on Enter or when the box
// loses the focus. Arrow keys and the wheel step it.
SpinBox {
    id: control
    editable: true
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    wheelEnabled: true
    leftPadding: 8
    rightPadding: 22
    font.family: Theme.FontNum
    font.pixelSize: 12
    contentItem: TextInput {
        objectName: "Input"
        text: control.displayText
        font: control.font
        color: control.enabled ? Theme.BrushTxt : Theme.BrushDim
        selectionColor: Theme.TextControlSelectionHighlightColor
        selectedTextColor: Theme.BrushTxt
        horizontalAlignment: Qt.AlignLeft
        verticalAlignment: Qt.AlignVCenter
        readOnly: !control.editable
        validator: control.validator
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        selectByMouse: true
    }
    up.indicator: Rectangle {
        objectName: "Up"
        x: control.width - width - 1
        y: 1
        implicitWidth: 20
        implicitHeight: 12
        height: Math.floor((control.height - 2) / 2)
        color: control.up.pressed ? Theme.BrushLine : control.up.hovered ? Theme.BrushP2 : "transparent"
        SvgIcon {
            anchors.centerIn: parent
            width: 10
            height: 10
            name: "chevron-up"
            color: control.enabled ? (control.up.hovered ? Theme.BrushTxt : Theme.BrushMut) : Theme.BrushDim
        }
    }
    down.indicator: Rectangle {
        objectName: "Down"
        x: control.width - width - 1
        y: Math.ceil(control.height / 2)
        implicitWidth: 20
        implicitHeight: 12
        height: Math.floor((control.height - 2) / 2)
        color: control.down.pressed ? Theme.BrushLine : control.down.hovered ? Theme.BrushP2 : "transparent"
        SvgIcon {
            anchors.centerIn: parent
            width: 10
            height: 10
            name: "chevron-down"
            color: control.enabled ? (control.down.hovered ? Theme.BrushTxt : Theme.BrushMut) : Theme.BrushDim
        }
    }
    background: Rectangle {
        implicitWidth: 110
        implicitHeight: 26
        color: control.enabled ? Theme.BrushP1 : Theme.BrushP2
        border.width: 1
        border.color: !control.enabled ? Theme.BrushLine
                      : control.activeFocus ? Theme.BrushAccentFill
                      : control.hovered ? Theme.BrushMut : Theme.BrushLine
    }
}
