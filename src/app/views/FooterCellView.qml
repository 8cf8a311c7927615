import QtQuick
import Ondel.Ui

// One footer figure: an optional divider, the caption and the value. The history footer shows the
// value in its tone; the other footer colours the BUY and SELL pieces of the value.
Row {
    id: cell
    required property var modelData
    property bool history: false
    property real pad: history ? 10 : 12
    // The width of the texts alone, whatever the padding: the history footer decides its padding from it.
    readonly property real textWidth: Math.max(caption.implicitWidth, valueText.implicitWidth, segments.implicitWidth) +
                                      (cell.modelData.divider ? 1 : 0)
    objectName: "FooterCell_" + cell.modelData.label
    // A history cell is at least 58 wide, so that short figures line up as the cells wrap.
    width: cell.history ? Math.max(58, implicitWidth) : implicitWidth
    Rectangle {
        width: 1
        height: 26
        y: 3
        color: Theme.BrushLine
        visible: cell.modelData.divider
    }
    Column {
        leftPadding: cell.pad
        rightPadding: cell.pad
        topPadding: 1
        Text {
            id: caption
            text: cell.modelData.label
            textFormat: Text.PlainText
            font.family: Theme.FontUi
            font.pixelSize: 9
            font.letterSpacing: 0.4
            color: Theme.BrushDim
        }
        Text {
            id: valueText
            visible: cell.history
            text: cell.modelData.value
            textFormat: Text.PlainText
            font.family: Theme.FontNum
            font.pixelSize: 12
            color: Converters.colorKeyToBrush(cell.modelData.tone).color
        }
        Row {
            id: segments
            visible: !cell.history
            Repeater {
                model: cell.history ? [] : cell.modelData.segments
                // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                // qmllint disable unqualified
                delegate: Text {
                    required property var modelData
                    text: modelData.text
                    textFormat: Text.PlainText
                    font.family: Theme.FontNum
                    font.pixelSize: 12
                    color: Converters.colorKeyToBrush(modelData.colorKey).color
                }
                // qmllint enable unqualified
            }
        }
    }
}
