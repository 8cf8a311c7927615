import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A chip of the chart's tool row: a label with padding 9 by 3 and a 1 px rule on one side.
Rectangle {
    id: chip
    property string text
    property color textColor: Theme.BrushDim
    property bool ruleRight: false
    property real padH: 9
    property var tip
    signal pressed()
    implicitWidth: label.implicitWidth + 2 * padH
    implicitHeight: label.implicitHeight + 6
    color: "transparent"

    Text {
        id: label
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: chip.text
        font.family: Theme.FontUi
        font.pixelSize: 11
        color: chip.textColor
    }
    Rectangle {
        x: chip.ruleRight ? chip.width - 1 : 0
        width: 1
        height: chip.height
        color: Theme.BrushLine2
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onPressed: chip.pressed()
    }
    TipArea { tip: chip.tip }
}
