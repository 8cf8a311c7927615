import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui

// The one-line outcome of a card's send, with its dismiss cross; the owner wires it to its toast timer.
Rectangle {
    id: line
    property string text
    property bool ok: true
    // The cross empties the text; the owner's strip timer follows the property.
    signal dismissed()
    visible: text !== ""
    objectName: "ResultBox"
    implicitHeight: visible ? row.implicitHeight + 10 : 0
    color: Theme.BrushBg
    border.width: 1
    border.color: ok ? Theme.BrushUp : Theme.BrushDown
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10; anchors.rightMargin: 10; anchors.topMargin: 5; anchors.bottomMargin: 5
        Text {
            objectName: "ResultText"
            Layout.fillWidth: true
            text: line.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.FontMono
            font.pixelSize: 11
            color: Theme.BrushTxt
        }
        Text {
            objectName: "ResultX"
            Layout.leftMargin: 8
            Layout.alignment: Qt.AlignTop
            text: "\u2715"
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.BrushMut
            MouseArea { anchors.fill: parent; anchors.margins: -4; cursorShape: Qt.PointingHandCursor; onClicked: line.dismissed() }
        }
    }
}
