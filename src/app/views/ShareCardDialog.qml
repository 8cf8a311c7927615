import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui
import Ondel.Ui.Overlays
import Ondel.App

// The share card of a trade: the picture, what it shows, and the save, copy and share buttons.
DialogCard {
    id: card
    required property ShareCardViewModel vm
    title: "Share Trade"
    chromeless: true
    closeOnScrimClick: true
    scrimOpacity: 0.18
    dirty: false
    implicitWidth: 560
    implicitHeight: column.implicitHeight

    component Action: Item {
        id: act
        property string tag
        property string caption
        property string tip
        property string glyph
        signal activated()
        Layout.fillWidth: true
        implicitHeight: 40 + 6 + 16
        objectName: "Act" + tag
        Rectangle {
            id: disc
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40; height: 40; radius: 20
            color: area.containsMouse ? Theme.BrushP2 : Theme.BrushBg
            border.width: 1
            border.color: Theme.BrushLine
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: act.glyph
                color: Theme.BrushTxt
                font.family: Theme.FontUi
                font.pixelSize: act.tag === "more" ? 13 : 16
                font.bold: act.tag === "more"
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors { top: disc.bottom; topMargin: 6; horizontalCenter: parent.horizontalCenter }
            text: act.caption
            color: Theme.BrushMut
            font.family: Theme.FontUi
            font.pixelSize: 11
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: act.activated()
            TipArea { tip: act.tip }
        }
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 8

        Rectangle {
            objectName: "CardShadow"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.round(width * 630 / 1200)
            radius: 16
            color: "#0E1218"
            clip: true
            SharePreview {
                objectName: "Preview"
                anchors.fill: parent
                model: card.vm
            }
            Rectangle {
                objectName: "IconClose"
                anchors { top: parent.top; right: parent.right; topMargin: 14; rightMargin: 14 }
                width: 36; height: 36; radius: 18
                color: closeArea.containsMouse ? "#5CFFFFFF" : "#38FFFFFF"
                border.width: 1
                border.color: "#22FFFFFF"
                Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "✕"; color: closeArea.containsMouse ? "#F2FFFFFF" : "#99FFFFFF"; font.pixelSize: 13 }
                MouseArea { id: closeArea; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: card.requestClose(); TipArea { tip: "Close" } }
            }
            Rectangle {
                objectName: "Toast"
                visible: card.vm.toastVisible
                anchors { bottom: parent.bottom; bottomMargin: 14; horizontalCenter: parent.horizontalCenter }
                width: toastText.implicitWidth + 28
                height: toastText.implicitHeight + 12
                radius: 14
                color: "#E010141B"
                border.width: 1
                border.color: "#33FFFFFF"
                Text { id: toastText; textFormat: Text.PlainText; objectName: "ToastText"; anchors.centerIn: parent; text: card.vm.toast; color: "#E6FFFFFF"; font.family: Theme.FontUi; font.pixelSize: 12 }
            }
        }

        Rectangle {
            objectName: "SettingsBar"
            Layout.fillWidth: true
            implicitHeight: bar.implicitHeight + 26
            radius: 12
            // The card itself is an image and stays as drawn; the bar around it follows the theme.
            color: Theme.BrushP1
            border.width: 1
            border.color: Theme.BrushLine
            ColumnLayout {
                id: bar
                x: 18; y: 12
                width: parent.width - 36
                spacing: 12
                RowLayout {
                    spacing: 18
                    Text { textFormat: Text.PlainText; text: "Content share settings"; color: Theme.BrushMut; font.family: Theme.FontUi; font.pixelSize: 12; font.weight: Font.DemiBold; Layout.rightMargin: 6 }
                    ThemedCheckBox { objectName: "OptName"; text: "User nickname"; textColor: Theme.BrushTxt; checked: card.vm.showName; onToggled: card.vm.showName = checked }
                    ThemedCheckBox { objectName: "OptAmount"; text: "PNL amount"; textColor: Theme.BrushTxt; checked: card.vm.showAmount; onToggled: card.vm.showAmount = checked }
                }
                RowLayout {
                    objectName: "Actions"
                    Layout.preferredWidth: 400
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 0
                    Action { onActivated: card.vm.action(tag); tag: "download"; caption: "Download"; tip: "Save the card as a PNG"; glyph: "⤓" }
                    Action { onActivated: card.vm.action(tag); tag: "copylink"; caption: "Copy link"; tip: "Copy your referral link"; glyph: "∞" }
                    Action { onActivated: card.vm.action(tag); tag: "telegram"; caption: "Telegram"; tip: "Share to Telegram"; glyph: "➤" }
                    Action { onActivated: card.vm.action(tag); tag: "x"; caption: "X"; tip: "Share to X"; glyph: "𝕏" }
                    Action { onActivated: moreMenu.popup(); tag: "more"; caption: "More"; tip: "More"; glyph: "•••" }
                }
            }
            ThemedMenu {
                id: moreMenu
                ThemedMenuItem { text: "Copy text"; onTriggered: card.vm.action("copytext") }
                ThemedMenuItem { text: "Open the cards folder"; onTriggered: card.vm.action("folder") }
            }
        }
    }
}
