import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A clickable chart menu row ("cmitem"): the whole row answers the pointer, its tag carries the command.
Rectangle {
    id: row
    property string tag
    property string text
    property string sub
    property color textColor: Theme.MenuFlyoutItemForeground
    property bool strong: false
    property real padV: 0
    signal pressed(string tag)
    width: parent ? parent.width : implicitWidth
    implicitWidth: 24 + Math.max(label.implicitWidth, subText.visible ? subText.implicitWidth : 0)
    implicitHeight: Math.max(28, texts.implicitHeight + 2 * row.padV)
    color: hover.hovered ? Theme.MenuFlyoutItemBackgroundPointerOver : "transparent"

    Column {
        id: texts
        x: 12
        width: row.width - 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            id: label
            width: parent.width
            textFormat: Text.PlainText
            text: row.text
            elide: Text.ElideRight
            font.family: row.strong ? Theme.FontUiSemi : Theme.FontUi
            font.pixelSize: 12
            font.weight: row.strong ? 600 : 400
            color: row.textColor
        }
        Text {
            id: subText
            width: parent.width
            visible: row.sub.length > 0
            textFormat: Text.PlainText
            text: row.sub
            elide: Text.ElideRight
            font.family: Theme.FontUi
            font.pointSize: 10.5 * 72 / 96
            color: Theme.BrushDim
        }
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    MouseArea {
        anchors.fill: parent
        onPressed: row.pressed(row.tag)
    }
}
