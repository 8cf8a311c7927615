import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A thin scroll bar in the theme: a Line-coloured handle, Mut on hover, Txt while dragged.
ScrollBar {
    id: control
    hoverEnabled: true
    padding: 1
    minimumSize: 0.05
    contentItem: Rectangle {
        objectName: "Handle"
        implicitWidth: 6
        implicitHeight: 6
        radius: 3
        color: control.pressed ? Theme.BrushTxt : control.hovered ? Theme.BrushMut : Theme.BrushRowLine
        opacity: control.policy === ScrollBar.AlwaysOn || control.size < 1 ? 1 : 0
    }
    background: Rectangle {
        implicitWidth: 8
        implicitHeight: 8
        color: control.hovered || control.pressed ? Theme.BrushP1 : "transparent"
    }
}
