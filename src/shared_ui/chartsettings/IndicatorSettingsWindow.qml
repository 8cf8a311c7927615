import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Ondel.Ui
import Ondel.Ui.ChartSettings

// The indicator settings dialog: the kind's parameters, its price source, colour, line width and style. APPLY hands
// the edited indicator to the opener; Escape, CANCEL and the close button drop the edits.
Window {
    id: root
    objectName: "IndicatorSettingsWindow"
    required property IndicatorSettingsViewModel vm
    title: "Indicator"
    width: 360
    height: body.implicitHeight + 32
    color: Theme.BrushP0

    function tryApply() {
        if (root.vm.apply())
            root.close()
    }

    component RowLabel: Text {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        font.family: Theme.FontMono
        font.pixelSize: 12
        color: Theme.BrushTxt
        textFormat: Text.PlainText
    }

    component Heading: Text {
        textFormat: Text.PlainText
        topPadding: 6
        font.family: Theme.FontMono
        font.pixelSize: 10
        color: Theme.BrushDim
    }

    component BoxButton: Rectangle {
        id: boxButton
        property string text: ""
        property bool filled: false
        signal activated()
        implicitWidth: boxText.implicitWidth + 24
        implicitHeight: boxText.implicitHeight + 10
        activeFocusOnTab: true
        color: filled ? Theme.BrushAccentFill : "transparent"
        border.width: 1
        border.color: boxButton.activeFocus ? Theme.BrushTxt : filled ? Theme.BrushAccentFill : Theme.BrushLine
        Text {
            textFormat: Text.PlainText
            id: boxText
            anchors.centerIn: parent
            text: boxButton.text
            font.family: Theme.FontMono
            font.pixelSize: 11
            font.bold: boxButton.filled
            color: boxButton.filled ? Theme.BrushBg : Theme.BrushMut
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: boxButton.activated()
        }
        Keys.onSpacePressed: boxButton.activated()
    }

    Item {
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: root.close()
        Keys.onReturnPressed: root.tryApply()
        Keys.onEnterPressed: root.tryApply()

        Column {
            id: body
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8

            Row {
                spacing: 8
                Text {
                    objectName: "IndicatorTitle"
                    text: root.vm.title
                    textFormat: Text.PlainText
                    font.family: Theme.FontMono
                    font.pixelSize: 13
                    font.bold: true
                    color: Theme.BrushAmber
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.vm.kind2
                    font.family: Theme.FontMono
                    font.pixelSize: 10
                    color: Theme.BrushDim
                }
            }
            Heading { text: "PARAMETERS"; visible: root.vm.fields.length > 0 }
            Repeater {
                model: root.vm.fields
                // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                // qmllint disable unqualified
                delegate: Item {
                    id: paramRow
                    required property ParamFieldViewModel modelData
                    width: body.width
                    height: 32
                    RowLabel { text: paramRow.modelData.label }
                    ThemedTextField {
                        objectName: "Param_" + paramRow.modelData.key
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 120
                        font.family: Theme.FontMono
                        horizontalAlignment: TextInput.AlignRight
                        text: paramRow.modelData.value
                        onTextEdited: paramRow.modelData.value = text
                    }
                }
            }
            Item {
                visible: root.vm.showSource
                width: body.width
                height: 32
                RowLabel { text: "Source" }
                ThemedComboBox {
                    objectName: "SourceBox"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 120
                    model: root.vm.sources
                    currentIndex: root.vm.sourceIndex
                    onActivated: root.vm.source = currentText
                }
            }
            Heading { text: "STYLE" }
            // The swatches take a line of their own: eleven of them do not fit beside the label at this width.
            Column {
                width: body.width
                spacing: 6
                Text {
                    textFormat: Text.PlainText
                    text: "Colour"
                    font.family: Theme.FontMono
                    font.pixelSize: 12
                    color: Theme.BrushTxt
                }
                Row {
                    spacing: 6
                    Repeater {
                        model: root.vm.swatches
                        delegate: Rectangle {
                            id: swatchCell
                            required property SwatchViewModel modelData
                            required property int index
                            objectName: "IndicatorSwatch_" + index
                            width: 24
                            height: 18
                            activeFocusOnTab: true
                            color: modelData.brush
                            border.width: 1
                            border.color: modelData.isSelected || activeFocus ? Theme.BrushAccentFill : Theme.BrushLine
                            ThemedToolTip { visible: swatchCell.modelData.isDefault && swatchMouse.containsMouse; text: "theme" }
                            Text {
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                visible: swatchCell.modelData.isDefault
                                text: "A"
                                font.pixelSize: 10
                                color: Theme.BrushMut
                            }
                            MouseArea {
                                id: swatchMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: swatchCell.modelData.pick()
                            }
                            Keys.onSpacePressed: swatchCell.modelData.pick()
                        }
                    }
                }
            }
            Item {
                width: body.width
                height: 32
                RowLabel { text: "Line width" }
                ThemedTextField {
                    objectName: "WidthBox"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 120
                    font.family: Theme.FontMono
                    horizontalAlignment: TextInput.AlignRight
                    placeholderText: "1"
                    text: root.vm.width
                    onTextEdited: root.vm.width = text
                }
            }
            Item {
                width: body.width
                height: 32
                RowLabel { text: "Line style" }
                ThemedComboBox {
                    objectName: "LineStyleBox"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 120
                    model: root.vm.lineStyles
                    currentIndex: root.vm.lineStyleIndex
                    onActivated: root.vm.lineStyleName = currentText
                }
            }
            Text {
                objectName: "IndicatorError"
                width: body.width
                topPadding: 8
                visible: root.vm.error.length > 0
                text: root.vm.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.FontMono
                font.pixelSize: 11
                color: Theme.BrushDown
            }
            Item {
                width: body.width
                height: 40
                Row {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    spacing: 8
                    BoxButton {
                        objectName: "IndicatorCancel"
                        text: "CANCEL"
                        onActivated: root.close()
                    }
                    BoxButton {
                        objectName: "IndicatorApply"
                        text: "APPLY"
                        filled: true
                        onActivated: root.tryApply()
                    }
                }
            }
        }
    }
}
