import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// The "btn" text button: P1 face, Line edge, hand cursor; tones "up", "down" and "amber" colour the
// edge and text, "on" marks a pressed toggle, "small" is the compact size.
Rectangle {
    id: root
    property alias text: label.text
    property string tone: ""
    property bool small: false
    property bool on: false
    readonly property bool hovered: area.containsMouse
    signal clicked()

    readonly property color edgeColor: tone === "down" ? Theme.BrushDown
                                     : tone === "up" ? Theme.BrushUp
                                     : tone === "amber" ? (hovered ? Theme.BrushAmber : Theme.BrushAccentFill)
                                     : (hovered || on) ? Theme.BrushMut : Theme.BrushLine
    readonly property color textColor: tone === "down" ? Theme.BrushDown
                                     : tone === "up" ? Theme.BrushUp
                                     : (tone === "amber" || on) ? Theme.BrushAmber : Theme.BrushTxt

    implicitWidth: label.implicitWidth + (small ? 14 : 20)
    implicitHeight: label.implicitHeight + (small ? 2 : 8)
    color: hovered || on ? Theme.BrushP2 : Theme.BrushP1
    border.width: 1
    border.color: edgeColor

    Text {
        id: label
        anchors.centerIn: parent
        font.family: Theme.FontUi
        font.pixelSize: 12
        color: root.textColor
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
