import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui
import Ondel.App
import Ondel.Ui.Overlays

// "Symbol details": the trading terms of one symbol as label and value rows.
DialogCard {
    id: card
    property SymbolSpecViewModel vm: null
    title: "Symbol details"
    implicitWidth: 380
    implicitHeight: content.implicitHeight + 32

    Rectangle {
        anchors.fill: parent
        color: Theme.BrushP0
        ColumnLayout {
            id: content
            x: 16; y: 16
            width: parent.width - 32
            spacing: 0
            Text {
                objectName: "SpecTitle"
                Layout.fillWidth: true
                Layout.bottomMargin: 10
                text: card.vm ? card.vm.title : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.FontMono
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.BrushTxt
            }
            Repeater {
                model: card.vm ? card.vm.rows : null
                delegate: Rectangle {
                    id: specRow
                    required property var item
                    Layout.fillWidth: true
                    implicitHeight: rowLayout.implicitHeight + 10
                    color: "transparent"
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
                    RowLayout {
                        id: rowLayout
                        anchors.fill: parent
                        anchors.topMargin: 5
                        anchors.bottomMargin: 5
                        spacing: 16
                        Text {
                            text: specRow.item.label
                            textFormat: Text.PlainText
                            font.family: Theme.FontMono
                            font.pixelSize: 11
                            color: Theme.BrushMut
                            Layout.alignment: Qt.AlignTop
                        }
                        Text {
                            Layout.fillWidth: true
                            text: specRow.item.value
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignRight
                            font.family: Theme.FontMono
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: Theme.BrushTxt
                        }
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 10
                text: card.vm ? card.vm.note : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.FontMono
                font.pixelSize: 10
                color: Theme.BrushDim
            }
            CardButton {
                objectName: "CloseButton"
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: 12
                text: "CLOSE"
                padX: 12
                onPressed: card.requestClose()
            }
        }
    }
}
