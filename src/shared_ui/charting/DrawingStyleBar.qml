pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.Ui.Charting

// The floating style bar over the chart's selected drawing: its colour, width and line style, lock and
// remove. Set chart to the ChartControlView it floats over; the bar places itself above the drawing, in the
// chart's coordinates, and hides while nothing is selected.
Rectangle {
    id: root
    property alias chart: barSource.chart
    readonly property alias source: barSource
    readonly property var swatches: ["#2962FF", "#E53935", "#43A047", "#FB8C00", "#8E24AA", "#00ACC1", "#FDD835",
                                     "#9E9E9E"]
    visible: barSource.shown
    x: barSource.anchor.x
    // Above the drawing; below its top when the chart's top edge is too near.
    y: barSource.roomAbove >= height + 4 ? barSource.anchor.y - height : barSource.anchor.y + 24
    width: bar.implicitWidth + 8
    height: 32
    color: Theme.BrushP1
    border.width: 1
    border.color: Theme.BrushLine

    DrawingStyleBarSource { id: barSource }

    // The bar's own presses (a gap, a dimmed button) never reach the chart beneath, which would drop the
    // selection.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    Row {
        id: bar
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: barSource.kindName
            font.family: Theme.FontUiSemi
            font.pixelSize: 11
            color: Theme.BrushMut
            rightPadding: 6
            leftPadding: 4
        }
        Repeater {
            model: root.swatches
            delegate: Rectangle {
                id: swatch
                required property string modelData
                readonly property bool current: Qt.colorEqual(barSource.color, modelData)
                objectName: "Swatch_" + modelData
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                color: "transparent"
                border.width: swatch.current || swatchHover.hovered ? 1 : 0
                border.color: swatch.current ? Theme.BrushTxt : Theme.BrushMut
                Rectangle {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    color: swatch.modelData
                }
                HoverHandler { id: swatchHover; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: barSource.setColor(swatch.modelData) }
                TipArea { tip: swatch.modelData }
            }
        }
        Rectangle { width: 1; height: 20; anchors.verticalCenter: parent.verticalCenter; color: Theme.BrushLine }
        Repeater {
            model: [1, 2, 3, 4]
            delegate: DrawingToolButton {
                id: widthButton
                required property int modelData
                objectName: "Width_" + modelData
                size: 24
                tip: modelData + " px"
                on: barSource.widthOn === modelData
                onClicked: barSource.setWidth(modelData)
                Rectangle {
                    anchors.centerIn: parent
                    width: 14
                    height: widthButton.modelData
                    color: widthButton.on ? Theme.BrushAccent : Theme.BrushMut
                }
            }
        }
        Rectangle { width: 1; height: 20; anchors.verticalCenter: parent.verticalCenter; color: Theme.BrushLine }
        Repeater {
            model: [{ "style": 0, "glyph": "—", "tip": "Solid" }, { "style": 1, "glyph": "- -", "tip": "Dashed" },
                    { "style": 2, "glyph": "···", "tip": "Dotted" }]
            delegate: DrawingToolButton {
                required property var modelData
                objectName: "Style_" + modelData.tip
                size: 24
                glyph: modelData.glyph
                tip: modelData.tip
                on: barSource.lineStyle === modelData.style
                onClicked: barSource.setLineStyle(modelData.style)
            }
        }
        Rectangle { width: 1; height: 20; anchors.verticalCenter: parent.verticalCenter; color: Theme.BrushLine }
        DrawingToolButton {
            objectName: "StyleLock"
            size: 24
            glyph: barSource.lockOn ? "Lk" : "Ul"
            tip: barSource.lockTip
            on: barSource.lockOn
            onClicked: barSource.toggleLock()
        }
        DrawingToolButton {
            objectName: "StyleRemove"
            size: 24
            glyph: "✕"
            tip: "Remove"
            enabled: !barSource.lockOn
            opacity: enabled ? 1 : 0.4
            onClicked: barSource.remove()
        }
    }
}
