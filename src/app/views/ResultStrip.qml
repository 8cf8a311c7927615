import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// The one-line outcome under a dialog's form: up edge for a success, down edge for a failure,
// closed by its ✕ or, once wired to a toast timer, after its visible time.
Rectangle {
    id: strip
    property string text: ""
    property bool ok: true
    property string fontFamily: Theme.FontMono
    signal dismissed()
    visible: text.length > 0
    implicitHeight: visible ? Math.max(label.implicitHeight, 16) + 12 : 0
    color: Theme.BrushBg
    border.width: 1
    border.color: ok ? Theme.BrushUp : Theme.BrushDown

    Text {
        id: label
        textFormat: Text.PlainText
        objectName: "ResultText"
        anchors { left: parent.left; right: close.left; verticalCenter: parent.verticalCenter; leftMargin: 8; rightMargin: 8 }
        text: strip.text
        wrapMode: Text.Wrap
        color: Theme.BrushTxt
        font.family: strip.fontFamily
        font.pixelSize: 11
    }
    Text {
        id: close
        textFormat: Text.PlainText
        objectName: "ResultX"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 8 }
        text: "✕"
        color: Theme.BrushMut
        font.pixelSize: 11
        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            cursorShape: Qt.PointingHandCursor
            onClicked: strip.dismissed()
            TipArea { tip: "Dismiss" }
        }
    }
}
