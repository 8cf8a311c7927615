import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A bordered text button of the order cards; it acts on a pointer press.
Rectangle {
    id: button
    property string text
    property color textColor: Theme.BrushMut
    property real textSize: 11
    property bool bold: false
    property color fill: Theme.BrushBg
    property color edge: Theme.BrushLine
    property int padX: 10
    property int padY: 5
    signal pressed()
    implicitWidth: label.implicitWidth + 2 * padX
    implicitHeight: label.implicitHeight + 2 * padY
    color: fill
    border.width: 1
    border.color: edge
    opacity: enabled ? 1 : 0.45
    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        textFormat: Text.PlainText
        font.family: Theme.FontMono
        font.pixelSize: Math.round(button.textSize)
        font.bold: button.bold
        color: button.textColor
    }
    MouseArea {
        anchors.fill: parent
        enabled: button.enabled
        cursorShape: Qt.PointingHandCursor
        onPressed: button.pressed()
    }
}
