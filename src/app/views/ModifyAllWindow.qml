pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui
import Ondel.App
import Ondel.Ui.Overlays

// "Modify all · SYMBOL": one stop-loss and take-profit change for every open position of a symbol,
// previewed per position, with one outcome line per position once applied.
DialogCard {
    id: card
    property ModifyAllCard ctl: null
    readonly property ModifyAllViewModel vm: card.ctl ? card.ctl.vm : null
    title: card.vm ? card.vm.title : "Modify all"
    implicitWidth: 460
    implicitHeight: content.implicitHeight + 32

    Connections {
        target: card.ctl
        function onApplied(): void { card.touched = false; }
    }

    // The look of the other order cards: mono labels, boxes on the background, a rule between parts and the
    // amber primary button.
    component Lbl: Text {
        textFormat: Text.PlainText
        font.family: Theme.FontMono
        font.pixelSize: 11
        color: Theme.BrushMut
        Layout.alignment: Qt.AlignVCenter
    }
    component Sep: Rectangle { Layout.fillWidth: true; Layout.topMargin: 2; Layout.bottomMargin: 2; implicitHeight: 1; color: Theme.BrushLine }

    Rectangle {
        anchors.fill: parent
        color: Theme.BrushP0
        ColumnLayout {
            id: content
            x: 16; y: 16
            width: parent.width - 32
            spacing: 10

            Row {
                spacing: 8
                Text {
                    text: card.vm ? card.vm.symbol : ""
                    textFormat: Text.PlainText
                    font.family: Theme.FontMono
                    font.pixelSize: 14
                    font.bold: true
                    color: Theme.BrushTxt
                }
                Text {
                    anchors.bottom: parent.bottom
                    text: card.vm ? card.vm.countText : ""
                    textFormat: Text.PlainText
                    font.family: Theme.FontMono
                    font.pixelSize: 12
                    color: Theme.BrushMut
                }
            }

            ColumnLayout {
                objectName: "FormSection"
                visible: card.vm !== null && card.vm.showForm
                Layout.fillWidth: true
                spacing: 10
                Repeater {
                    model: ["sl", "tp"]
                    delegate: RowLayout {
                        id: legRow
                        required property string modelData
                        readonly property bool isSl: modelData === "sl"
                        Layout.fillWidth: true
                        Lbl { text: legRow.isSl ? "Stop loss" : "Take profit"; Layout.preferredWidth: 100 }
                        ThemedComboBox {
                            id: modeBox
                            objectName: legRow.isSl ? "SlMode" : "TpMode"
                            Layout.preferredWidth: 146
                            Layout.preferredHeight: 28
                            Layout.rightMargin: 6
                            font.family: Theme.FontMono
                            font.pixelSize: 12
                            background: Rectangle {
                                color: Theme.BrushBg
                                border.width: 1
                                border.color: modeBox.visualFocus || modeBox.popup.visible ? Theme.BrushAccentFill
                                              : modeBox.hovered ? Theme.BrushMut : Theme.BrushLine
                            }
                            model: card.vm ? (legRow.isSl ? card.vm.slModes : card.vm.tpModes) : []
                            currentIndex: card.vm ? model.indexOf(legRow.isSl ? card.vm.slMode : card.vm.tpMode) : -1
                            onActivated: index => {
                                card.touched = true;
                                if (!card.vm) return;
                                if (legRow.isSl) card.vm.slMode = textAt(index); else card.vm.tpMode = textAt(index);
                            }
                        }
                        CardNumberBox {
                            objectName: legRow.isSl ? "SlText" : "TpText"
                            Layout.fillWidth: true
                            placeholderText: "enter value"
                            enabled: card.vm !== null && (legRow.isSl ? card.vm.slTextEnabled : card.vm.tpTextEnabled)
                            text: card.vm ? (legRow.isSl ? card.vm.slText : card.vm.tpText) : ""
                            onTextEdited: {
                                card.touched = true;
                                if (!card.vm) return;
                                if (legRow.isSl) card.vm.slText = text; else card.vm.tpText = text;
                            }
                        }
                    }
                }
                Sep {}
                Text {
                    Layout.fillWidth: true
                    text: card.vm ? card.vm.previewSummary : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.FontMono
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.BrushMut
                }
                ListView {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(contentHeight, 110)
                    visible: count > 0
                    clip: true
                    model: card.vm ? card.vm.preview : null
                    ScrollBar.vertical: ThemedScrollBar {}
                    delegate: Text {
                        required property string item
                        topPadding: 1
                        bottomPadding: 1
                        text: item
                        textFormat: Text.PlainText
                        font.family: Theme.FontMono
                        font.pixelSize: 12
                        color: Theme.BrushDim
                    }
                }
                Text {
                    objectName: "ErrorText"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: card.vm ? card.vm.error : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.FontMono
                    font.pixelSize: 12
                    color: Theme.BrushDown
                }
                CardConfirm {
                    Layout.fillWidth: true
                    visible: card.ctl !== null && card.ctl.removeQuestion !== ""
                    title: "Remove?"
                    detail: card.ctl ? card.ctl.removeQuestion : ""
                    acceptText: "Remove"
                    onAccepted: card.ctl.acceptRemove()
                    onCanceled: card.ctl.cancelRemove()
                }
                Row {
                    Layout.alignment: Qt.AlignRight
                    spacing: 8
                    CardButton { text: "Cancel"; padX: 12; onPressed: card.requestClose() }
                    CardButton {
                        objectName: "ApplyButton"
                        text: "Apply"
                        padX: 14
                        bold: true
                        textColor: Theme.BrushAmber
                        fill: Theme.BrushP2
                        edge: Theme.BrushAccentFill
                        enabled: card.vm !== null && !card.vm.busy
                        onPressed: card.ctl.apply()
                    }
                }
            }

            ColumnLayout {
                objectName: "ResultSection"
                visible: card.vm !== null && card.vm.applied
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "Summary"
                    Layout.fillWidth: true
                    text: card.vm ? card.vm.summary : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.FontMono
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.BrushTxt
                }
                Repeater {
                    model: card.vm ? card.vm.results : null
                    delegate: RowLayout {
                        id: resultRow
                        required property var item
                        Layout.fillWidth: true
                        Layout.topMargin: 2
                        Layout.bottomMargin: 2
                        Text {
                            Layout.preferredWidth: 150
                            text: resultRow.item.position
                            textFormat: Text.PlainText
                            font.family: Theme.FontMono
                            font.pixelSize: 12
                            color: Theme.BrushMut
                        }
                        Text {
                            Layout.fillWidth: true
                            text: resultRow.item.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: Theme.FontMono
                            font.pixelSize: 12
                            color: Theme.BrushTxt
                        }
                    }
                }
                CardButton { Layout.alignment: Qt.AlignRight; text: "Close"; padX: 12; onPressed: card.requestClose() }
            }
        }
    }
}
