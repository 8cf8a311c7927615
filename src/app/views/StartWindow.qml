import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// The first window of the terminal until the trading window takes its place.
Window {
    id: root
    width: 720
    height: 420
    minimumWidth: 480
    minimumHeight: 300
    visible: false
    title: Qt.application.name
    color: Theme.BrushP0

    Column {
        anchors.centerIn: parent
        spacing: 10

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Qt.application.name
            textFormat: Text.PlainText
            color: Theme.BrushTxt
            font.pixelSize: 22
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "The trading window is not part of this build yet."
            textFormat: Text.PlainText
            color: Theme.BrushMut
            font.pixelSize: 13
        }
    }
}
