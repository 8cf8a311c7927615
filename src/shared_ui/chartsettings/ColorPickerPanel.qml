pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.Ui.ChartSettings

// The colour picker shared by the drawing dialog and the chart's style bar: the theme swatch and fifty colours, a
// six-digit hex box and an opacity slider. It holds no colour: the owner shows one with show() and reads the
// picks from model (colorPicked with 0 for the theme swatch, opacityPicked in percent).
Rectangle {
    id: root
    objectName: "ColorPickerPanel"
    readonly property ColorPickerModel model: pickerModel
    readonly property int swatchCount: swatchRepeater.count
    implicitWidth: column.implicitWidth + 16
    implicitHeight: column.implicitHeight + 16
    color: Theme.BrushP0
    border.width: 1
    border.color: Theme.BrushLine

    // Shows a colour and an opacity without reporting either; text being typed in the hex box stays.
    function show(argb: real, opacity: real) {
        pickerModel.set(argb, opacity, hexBox.activeFocus)
    }

    ColorPickerModel { id: pickerModel }

    Column {
        id: column
        x: 8
        y: 8
        spacing: 8

        Flow {
            width: 220
            Repeater {
                id: swatchRepeater
                model: pickerModel.swatches
                delegate: Item {
                    id: swatch
                    required property var modelData
                    required property int index
                    readonly property bool theme: swatch.modelData === 0
                    objectName: "PickerSwatch_" + index
                    width: 22
                    height: 22
                    activeFocusOnTab: true
                    Rectangle {
                        x: 2
                        y: 2
                        width: 18
                        height: 18
                        color: swatch.theme ? Theme.BrushBlue : pickerModel.colorOf(swatch.modelData)
                        border.width: 1
                        border.color: swatchMouse.containsMouse || swatch.activeFocus ? Theme.BrushTxt : Theme.BrushLine
                    }
                    MouseArea {
                        id: swatchMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onPressed: pickerModel.pressSwatch(swatch.modelData)
                    }
                    Keys.onSpacePressed: pickerModel.pressSwatch(swatch.modelData)
                    ThemedToolTip { visible: swatch.theme && swatchMouse.containsMouse; text: "Theme colour" }
                }
            }
        }
        Row {
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: "Custom"
                font.family: Theme.FontUi
                font.pixelSize: 11
                color: Theme.BrushMut
            }
            ThemedTextField {
                id: hexBox
                objectName: "PickerHexBox"
                width: 86
                leftPadding: 6
                rightPadding: 6
                topPadding: 3
                bottomPadding: 3
                font.pixelSize: 11
                placeholderText: "#RRGGBB"
                text: pickerModel.hexText
                onTextEdited: pickerModel.hexText = text
                // Enter picks and stays here: it never reaches the window around (which would apply a dialog).
                Keys.onReturnPressed: event => { pickerModel.applyHex(); event.accepted = true }
                Keys.onEnterPressed: event => { pickerModel.applyHex(); event.accepted = true }
                onActiveFocusChanged: {
                    if (!activeFocus)
                        pickerModel.applyHex()
                }
            }
        }
        Row {
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: "Opacity"
                font.family: Theme.FontUi
                font.pixelSize: 11
                color: Theme.BrushMut
            }
            Slider {
                id: opacitySlider
                objectName: "PickerOpacity"
                anchors.verticalCenter: parent.verticalCenter
                width: 120
                height: 20
                from: 10
                to: 100
                value: pickerModel.opacity
                onMoved: pickerModel.slide(value)
                background: Rectangle {
                    x: opacitySlider.leftPadding
                    y: opacitySlider.topPadding + opacitySlider.availableHeight / 2 - height / 2
                    width: opacitySlider.availableWidth
                    height: 3
                    color: Theme.BrushLine
                    Rectangle {
                        width: opacitySlider.visualPosition * parent.width
                        height: parent.height
                        color: Theme.BrushAccentFill
                    }
                }
                handle: Rectangle {
                    x: opacitySlider.leftPadding + opacitySlider.visualPosition * (opacitySlider.availableWidth - width)
                    y: opacitySlider.topPadding + opacitySlider.availableHeight / 2 - height / 2
                    width: 12
                    height: 12
                    radius: 6
                    color: Theme.BrushP0
                    border.width: opacitySlider.activeFocus ? 2 : 1
                    border.color: opacitySlider.activeFocus ? Theme.BrushAccentFill : Theme.BrushTxt
                }
            }
            Text {
                objectName: "PickerPercent"
                anchors.verticalCenter: parent.verticalCenter
                width: 34
                textFormat: Text.PlainText
                text: pickerModel.percentText
                font.family: Theme.FontUi
                font.pixelSize: 11
                color: Theme.BrushTxt
            }
        }
    }
}
