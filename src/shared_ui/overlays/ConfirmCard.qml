import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// The confirmation card: title, message, optional detail and toggle, and its buttons.
Rectangle {
    id: card
    property string title
    property string message
    property string detail
    property string acceptText
    property bool showToggle: false
    property bool error: false
    readonly property alias acceptButton: accept
    readonly property CheckBox dontAsk: showToggle ? toggleLoader.item as CheckBox : null
    readonly property real messageBottomMargin: messageText.bottomMargin
    signal acceptClicked()
    signal cancelClicked()

    implicitWidth: 460
    implicitHeight: column.implicitHeight + 24 + 22
    color: Theme.BrushP0
    border.width: 1
    border.color: Theme.BrushLine

    CardShadow {}

    Column {
        id: column
        x: 28
        y: 24
        width: card.width - 56

        ChromeText {
            objectName: "ConfirmTitle"
            width: parent.width
            text: card.title
            size: 16
            weight: 600
            colorKey: card.error ? "BrushDown" : "BrushTxt"
            bottomMargin: 8
        }
        ChromeText {
            id: messageText
            objectName: "ConfirmMessage"
            width: parent.width
            text: card.message
            size: 13
            colorKey: "BrushMut"
            bottomMargin: card.detail !== "" || card.showToggle ? 8 : 22
        }
        ChromeText {
            objectName: "ConfirmDetail"
            visible: card.detail !== ""
            width: parent.width
            text: card.detail
            size: 11
            colorKey: "BrushDim"
            bottomMargin: card.showToggle ? 8 : 22
        }
        Loader {
            id: toggleLoader
            active: card.showToggle
            height: active ? implicitHeight + 18 : 0
            sourceComponent: ThemedCheckBox {
                objectName: "ConfirmDontAsk"
                text: "Don't ask again this session"
                checked: false
                textColor: Theme.BrushMut
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 10
            ChromeButton {
                objectName: "ConfirmCancel"
                visible: !card.error
                text: "Cancel"
                onClicked: card.cancelClicked()
            }
            ChromeButton {
                id: accept
                objectName: "ConfirmAccept"
                primary: true
                text: card.error ? "Close" : card.acceptText
                onClicked: card.acceptClicked()
            }
        }
    }
}
