pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui
import Ondel.App
import Ondel.Ui.Overlays

// "Modify order": the entry (limit and stop orders), stop-loss and take-profit of one pending order.
DialogCard {
    id: card
    property ModifyOrderCard ctl: null
    readonly property ModifyOrderViewModel vm: card.ctl ? card.ctl.vm : null
    title: "Modify order"
    implicitWidth: 420
    implicitHeight: content.implicitHeight + 32

    Component.onCompleted: if (card.vm) TicketFormSupport.wireStrip(card, card.vm, "result", "ResultBox", "ResultX")
    Connections {
        target: card.ctl
        function onSent(): void { card.touched = false; card.close(); }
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
        // The texts fill the column too: a column of fixed-size texts cannot grow, and the two would crowd left.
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
                wrapMode: Text.Wrap
                font.family: Theme.FontMono
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.BrushTxt
            }
            RowLayout {
                Layout.fillWidth: true
                Figure { objectName: "MarketFigure"; label: "MARKET (BID / ASK)"; value: card.vm ? card.vm.marketText : "" }
                Figure { objectName: "StopLevelFigure"; label: "STOP LEVEL"; value: card.vm ? card.vm.stopLevelText : "" }
            }
            Sep {}
            RowLayout {
                Layout.fillWidth: true
                visible: card.vm !== null && card.vm.canMoveEntry
                Lbl { text: "ENTRY PRICE"; Layout.preferredWidth: 120 }
                CardNumberBox {
                    objectName: "EntryBox"
                    Layout.fillWidth: true
                    text: card.vm ? card.vm.entry : ""
                    onTextEdited: { card.touched = true; if (card.vm) card.vm.entry = text; }
                }
            }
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
                text: card.vm ? card.vm.hint : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.FontMono
                font.pixelSize: 10
                color: Theme.BrushDim
            }
            CardButton {
                objectName: "ModifyButton"
                Layout.alignment: Qt.AlignRight
                text: "MODIFY ORDER"
                bold: true
                textColor: Theme.BrushAmber
                fill: Theme.BrushP2
                edge: Theme.BrushAccentFill
                padY: 6
                enabled: card.ctl !== null && !card.ctl.sending
                onPressed: card.ctl.modify()
            }
            Rectangle {
                Layout.topMargin: 10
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
