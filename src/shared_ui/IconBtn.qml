import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// The "ibtn" icon button: P1 face and Line edge, P2 and Mut on hover.
Rectangle {
    id: root
    default property alias content: holder.data
    readonly property bool hovered: area.containsMouse
    signal clicked()
    implicitWidth: holder.childrenRect.width + 10
    implicitHeight: Math.max(20, holder.childrenRect.height)
    color: hovered ? Theme.BrushP2 : Theme.BrushP1
    border.width: 1
    border.color: hovered ? Theme.BrushMut : Theme.BrushLine
    Item {
        id: holder
        x: 5
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
