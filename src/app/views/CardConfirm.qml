import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui

// The inline confirmation strip of an order card.
Rectangle {
    id: strip
    property string title
    property string detail
    property string note
    property string acceptText: "CONFIRM"
    property bool acceptEnabled: true
    signal accepted()
    signal canceled()
    objectName: "ConfirmBox"
    implicitHeight: column.implicitHeight + 16
    color: Theme.BrushBg
    border.width: 1
    border.color: Theme.BrushAccentFill
    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 12; anchors.rightMargin: 12; anchors.topMargin: 8; anchors.bottomMargin: 8
        spacing: 6
        Text {
            text: strip.title
            textFormat: Text.PlainText
            font.family: Theme.FontMono
            font.pixelSize: 12
            font.bold: true
            color: Theme.BrushAmber
        }
        Text {
            Layout.fillWidth: true
            text: strip.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.FontMono
            font.pixelSize: 11
            color: Theme.BrushTxt
        }
        Text {
            visible: strip.note !== ""
            text: strip.note
            textFormat: Text.PlainText
            font.family: Theme.FontMono
            font.pixelSize: 10
            color: Theme.BrushDim
        }
        Row {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            CardButton { objectName: "ConfirmNo"; text: "CANCEL"; onPressed: strip.canceled() }
            CardButton {
                objectName: "ConfirmYes"
                text: strip.acceptText
                bold: true
                fill: Theme.BrushAccentFill
                edge: Theme.BrushAccentFill
                textColor: Theme.BrushBg
                enabled: strip.acceptEnabled
                onPressed: strip.accepted()
            }
        }
    }
}
