import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui
import Ondel.App

// The "Account details" card: the facts of the signed-in account and the two ways out. It knows nothing
// of the service; the main window fills its view model and answers its two requests.
Rectangle {
    id: root
    property AccountDetailsViewModel vm: null
    signal closeRequested()
    signal forgetRequested()

    width: 400
    implicitHeight: column.implicitHeight + 22 + 20
    height: implicitHeight
    color: Theme.BrushP0
    border.width: 1
    border.color: Theme.BrushLine
    CardShadow {}

    ColumnLayout {
        id: column
        x: 26
        y: 22
        width: parent.width - 52
        spacing: 0

        Text {
            Layout.bottomMargin: 14
            text: "Account details"
            textFormat: Text.PlainText
            font.family: Theme.FontUi
            font.pixelSize: 16
            font.weight: 600
            color: Theme.BrushTxt
        }
        Repeater {
            id: detailRows
            objectName: "DetailRows"
            model: root.vm ? root.vm.rows : null
            delegate: Item {
                id: detailRow
                objectName: "DetailRow"
                required property accountDetailRow item
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                implicitHeight: Math.max(label.implicitHeight, value.implicitHeight)
                Text {
                    id: label
                    objectName: "Label"
                    width: 130
                    text: detailRow.item.label
                    textFormat: Text.PlainText
                    font.family: Theme.FontUi
                    font.pointSize: 12.5 * 0.75
                    color: Theme.BrushMut
                }
                Text {
                    id: value
                    objectName: "Value"
                    x: 130
                    width: detailRow.width - 130
                    text: detailRow.item.value
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.FontUi
                    font.pixelSize: 13
                    color: Theme.BrushTxt
                }
            }
        }
        RowLayout {
            Layout.topMargin: 14
            Layout.fillWidth: true
            Text {
                objectName: "ForgetLink"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: "Sign out and forget this computer"
                textFormat: Text.PlainText
                font.family: Theme.FontUi
                font.pixelSize: 11
                font.underline: true
                color: Theme.BrushMut
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onPressed: root.forgetRequested()
                }
            }
            Rectangle {
                objectName: "CloseButton"
                implicitWidth: closeText.implicitWidth + 36
                implicitHeight: closeText.implicitHeight + 14
                color: "transparent"
                border.width: 1
                border.color: Theme.BrushLine
                Text {
                    id: closeText
                    anchors.centerIn: parent
                    text: "Close"
                    textFormat: Text.PlainText
                    font.family: Theme.FontUi
                    font.pointSize: 12.5 * 0.75
                    color: Theme.BrushTxt
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onPressed: root.closeRequested()
                }
            }
        }
    }
}
