import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui
import Ondel.App
import Ondel.Ui.Overlays

// The "New order" card: its own ticket form, a confirmation when the trader's setting asks for one,
// and the outcome of the send in one line.
DialogCard {
    id: card
    property NewOrderCard ctl: null
    readonly property NewOrderViewModel vm: card.ctl ? card.ctl.vm : null
    title: card.ctl ? card.ctl.title : "New order"
    implicitWidth: 420
    // As tall as the form and its footer need, up to 640: no empty band above the footer; beyond, the form scrolls.
    implicitHeight: Math.min(640, content.implicitHeight + 32)

    Component.onCompleted: if (card.vm) TicketFormSupport.wireStrip(card, card.vm, "result", "ResultBox", "ResultX")
    // A held Enter repeats: only its first press sends.
    Keys.onReturnPressed: event => { event.accepted = card.ctl !== null && (event.isAutoRepeat || card.ctl.enterPressed()); }
    Keys.onEnterPressed: event => { event.accepted = card.ctl !== null && (event.isAutoRepeat || card.ctl.enterPressed()); }

    Rectangle {
        anchors.fill: parent
        color: Theme.BrushBg
        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 16
            spacing: 0
            Text {
                text: "NEW ORDER (F9)"
                textFormat: Text.PlainText
                font.family: Theme.FontMono
                font.pixelSize: 10
                color: Theme.BrushDim
                Layout.bottomMargin: 8
            }
            ScrollView {
                id: body
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: availableWidth
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                TicketForm {
                    objectName: "Form"
                    width: body.availableWidth
                    vm: card.vm ? card.vm.ticket : null
                    symbols: card.vm ? card.vm.symbols : []
                    showStatus: false
                    onTypeRequested: type => { if (card.vm) card.vm.ticket.orderType = type; }
                    onSymbolRequested: symbol => { if (card.ctl) card.ctl.pickSymbol(symbol); }
                    onOrderRequested: side => { if (card.ctl) card.ctl.submit(side); }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 10
                spacing: 8
                CardConfirm {
                    visible: card.vm !== null && card.vm.confirmVisible
                    Layout.fillWidth: true
                    title: card.vm ? card.vm.confirmTitle : ""
                    detail: card.vm ? card.vm.confirmDetail : ""
                    acceptText: "PLACE ORDER"
                    acceptEnabled: card.ctl !== null && !card.ctl.sending
                    onAccepted: if (card.ctl) card.ctl.confirmOk()
                    onCanceled: if (card.ctl) card.ctl.confirmCancel()
                }
                ResultLine {
                    Layout.fillWidth: true
                    text: card.vm ? card.vm.result : ""
                    ok: card.vm === null || card.vm.resultOk
                onDismissed: if (card.vm) card.vm.result = ""
                }
                CardButton {
                    objectName: "CloseButton"
                    Layout.alignment: Qt.AlignRight
                    text: "CLOSE"
                    padX: 12
                    onPressed: card.requestClose()
                }
            }
        }
    }
}
