import QtQuick
import Ondel.Ui

// The square of a check box in the theme (ThemedCheckBox, PlainCheckBox): 14 px, the accent fill with a check when
// checked, the accent edge with the keyboard focus, dimmed when disabled (as the box it sits in is).
Rectangle {
    id: square
    property bool checked: false
    property bool down: false
    property bool hovered: false
    property bool focused: false
    objectName: "Box"
    implicitWidth: 14
    implicitHeight: 14
    color: !enabled ? Theme.BrushP2
           : checked ? Theme.BrushAccentFill
           : down ? Theme.BrushP2 : Theme.BrushP1
    border.width: 1
    border.color: !enabled ? Theme.BrushLine
                  : focused || checked ? Theme.BrushAccentFill
                  : hovered ? Theme.BrushTxt : Theme.BrushMut
    opacity: enabled ? 1 : 0.6
    SvgIcon {
        objectName: "Check"
        anchors.centerIn: parent
        width: 11
        height: 11
        name: "check"
        color: DialogChrome.onAccent(Theme.BrushAccentFill)
        visible: square.checked
    }
}
