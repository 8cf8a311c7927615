pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui
import Ondel.App
import Ondel.Ui.Overlays

// "Modify / Close Position": the stop-loss and take-profit of one position, and a whole or partial close.
DialogCard {
    id: card
    property ModifyPositionCard ctl: null
    readonly property ModifyPositionViewModel vm: card.ctl ? card.ctl.vm : null
    title: "Modify / Close Position"
    implicitWidth: 420
    implicitHeight: content.implicitHeight + 32

    Component.onCompleted: if (card.vm) TicketFormSupport.wireStrip(card, card.vm, "result", "ResultBox", "ResultX")
    Connections {
        target: card.ctl
        function onSent(): void { card.touched = false; }
    }

    component Lbl: Text {
        textFormat: Text.PlainText
        font.family: Theme.FontMono
        font.pixelSize: 11
        color: Theme.BrushMut
        Layout.alignment: Qt.AlignVCenter
    }
    component Sec: Text {
        textFormat: Text.PlainText
        font.family: Theme.FontMono
        font.pixelSize: 10
        font.bold: true
        font.letterSpacing: 0.4
        color: Theme.BrushHdr
    }
    component Sep: Rectangle { Layout.fillWidth: true; Layout.topMargin: 4; Layout.bottomMargin: 4; implicitHeight: 1; color: Theme.BrushLine }
    component Figure: ColumnLayout {
        property alias label: figLabel.text
        property alias value: figValue.text
        property alias valueColor: figValue.color
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 2
        // The texts fill the column too: a column of fixed-size texts cannot grow, and the three would crowd left.
        Text { id: figLabel; Layout.fillWidth: true; elide: Text.ElideRight; textFormat: Text.PlainText; font.family: Theme.FontMono; font.pixelSize: 11; color: Theme.BrushMut }
        Text { id: figValue; Layout.fillWidth: true; elide: Text.ElideRight; textFormat: Text.PlainText; font.family: Theme.FontMono; font.pixelSize: 12; font.weight: Font.DemiBold; color: Theme.BrushTxt }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.BrushP0
        ColumnLayout {
            id: content
            x: 16; y: 16
            width: parent.width - 32
            spacing: 8

            Text {
                objectName: "Header"
                Layout.fillWidth: true
                text: card.vm ? card.vm.header : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.FontMono
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.BrushTxt
            }
            RowLayout {
                Layout.fillWidth: true
                Figure { objectName: "OpenFigure"; label: "OPEN"; value: card.vm ? card.vm.openText : "" }
                Figure { objectName: "CurrentFigure"; label: "CURRENT"; value: card.vm ? card.vm.currentText : "" }
                Figure {
                    objectName: "PnlFigure"
                    label: card.vm ? card.vm.pnlLabel : ""
                    value: card.vm ? card.vm.pnlText : ""
                    valueColor: Converters.boolToUpDownBrush(card.vm ? card.vm.pnlUp : undefined).color
                }
            }
            Sep {}
            Sec { text: "STOP LOSS / TAKE PROFIT" }
            Repeater {
                model: ["sl", "tp"]
                delegate: RowLayout {
                    id: legRow
                    required property string modelData
                    readonly property bool isSl: modelData === "sl"
                    Layout.fillWidth: true
                    Lbl { text: legRow.isSl ? "STOP LOSS" : "TAKE PROFIT"; Layout.preferredWidth: 120 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        UnitSelector {
                            Layout.alignment: Qt.AlignRight
                            leg: card.vm ? (legRow.isSl ? card.vm.slUnit : card.vm.tpUnit) : null
                        }
                        CardNumberBox {
                            objectName: legRow.isSl ? "SlBox" : "TpBox"
                            Layout.fillWidth: true
                            text: card.vm ? (legRow.isSl ? card.vm.sl : card.vm.tp) : ""
                            placeholderText: card.vm ? (legRow.isSl ? card.vm.slWatermark : card.vm.tpWatermark) : ""
                            onTextEdited: {
                                card.touched = true;
                                if (!card.vm) return;
                                if (legRow.isSl) card.vm.sl = text; else card.vm.tp = text;
                            }
                        }
                    }
                    CardButton {
                        Layout.leftMargin: 6
                        Layout.alignment: Qt.AlignBottom
                        text: "CLEAR"
                        textSize: 10
                        onPressed: if (card.ctl) card.ctl.clearLeg(legRow.modelData)
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                visible: text !== ""
                text: card.vm ? card.vm.legHint : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.FontMono
                font.pixelSize: 10
                color: Theme.BrushDim
            }
            CardButton {
                objectName: "ModifyButton"
                Layout.alignment: Qt.AlignRight
                text: "MODIFY SL / TP"
                bold: true
                textColor: Theme.BrushAmber
                fill: Theme.BrushP2
                edge: Theme.BrushAccentFill
                padY: 6
                enabled: card.ctl !== null && !card.ctl.sending
                onPressed: card.ctl.modify()
            }
            Sep {}
            Sec { text: "CLOSE" }
            RowLayout {
                Layout.fillWidth: true
                Lbl { text: "LOTS TO CLOSE"; Layout.preferredWidth: 120 }
                CardNumberBox {
                    objectName: "CloseLotsBox"
                    Layout.fillWidth: true
                    text: card.vm ? card.vm.closeLots : ""
                    onTextEdited: { card.touched = true; if (card.vm) card.vm.closeLots = text; }
                }
            }
            Row {
                Layout.alignment: Qt.AlignRight
                spacing: 6
                Repeater {
                    model: [25, 50, 100]
                    delegate: CardButton {
                        required property int modelData
                        objectName: "Pct" + modelData
                        text: modelData + "%"
                        textSize: 10.5
                        onPressed: if (card.ctl) card.ctl.pct(modelData)
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                visible: text !== ""
                text: card.vm ? card.vm.closeHint : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.FontMono
                font.pixelSize: 10
                color: Theme.BrushDim
            }
            CardButton {
                objectName: "ClosePositionButton"
                Layout.alignment: Qt.AlignRight
                readonly property bool sell: card.vm !== null && card.vm.closeIsSell
                text: card.vm ? card.vm.closeButtonText : "CLOSE"
                bold: true
                padX: 12
                padY: 7
                fill: sell ? Theme.BrushSell : Theme.BrushBuy
                edge: sell ? Theme.BrushSellEdge : Theme.BrushBuyEdge
                textColor: sell ? Theme.BrushOnSell : Theme.BrushOnBuy
                enabled: card.ctl !== null && !card.ctl.sending
                onPressed: card.ctl.closePosition()
            }

            CardConfirm {
                Layout.fillWidth: true
                Layout.topMargin: 10
                visible: card.vm !== null && card.vm.confirmVisible
                title: card.vm ? card.vm.confirmTitle : ""
                detail: card.vm ? card.vm.confirmDetail : ""
                note: card.vm ? card.vm.confirmNote : ""
                acceptText: card.vm ? card.vm.confirmButton : "CONFIRM"
                acceptEnabled: card.ctl !== null && !card.ctl.sending
                onAccepted: card.ctl.confirmOk()
                onCanceled: card.ctl.confirmCancel()
            }
            Rectangle {
                objectName: "ErrorBox"
                Layout.fillWidth: true
                visible: card.vm !== null && card.vm.error !== ""
                implicitHeight: errorText.implicitHeight + 10
                color: Theme.BrushBg
                border.width: 1
                border.color: Theme.BrushDown
                Text {
                    id: errorText
                    x: 10; y: 5
                    width: parent.width - 20
                    text: card.vm ? card.vm.error : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.FontMono
                    font.pixelSize: 11
                    color: Theme.BrushDown
                }
            }
            ResultLine {
                Layout.fillWidth: true
                text: card.vm ? card.vm.result : ""
                ok: card.vm === null || card.vm.resultOk
                onDismissed: if (card.vm) card.vm.result = ""
            }
            CardButton {
                Layout.alignment: Qt.AlignRight
                text: "CLOSE"
                onPressed: card.requestClose()
            }
        }
    }
}
