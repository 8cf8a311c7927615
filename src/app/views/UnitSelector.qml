import QtQuick
import Ondel.Ui

// The unit of a stop-loss or take-profit text: price, pips or a money amount, as three segments.
Row {
    id: selector
    property var unitState: null
    spacing: 0
    Repeater {
        model: [{ label: "PRICE", unit: 1 }, { label: "PIPS", unit: 0 }, { label: "AMOUNT", unit: 2 }]
        // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
        // qmllint disable unqualified
        delegate: Rectangle {
            id: segment
            required property var modelData
            readonly property bool chosen: selector.unitState ? selector.unitState.unit === segment.modelData.unit : false
            objectName: "Unit" + segment.modelData.label
            width: label.implicitWidth + 12
            height: 18
            color: chosen ? Theme.BrushP2 : "transparent"
            border.width: 1
            border.color: chosen ? Theme.BrushMut : Theme.BrushLine
            Text {
                id: label
                anchors.centerIn: parent
                text: segment.modelData.label
                textFormat: Text.PlainText
                font.family: Theme.FontMono
                font.pixelSize: 10
                color: segment.chosen ? Theme.BrushAmber : Theme.BrushTxt
            }
            MouseArea {
                anchors.fill: parent
                onPressed: mouse => {
                    mouse.accepted = true
                    if (selector.unitState)
                        selector.unitState.pick(segment.modelData.unit)
                }
            }
        }
        // qmllint enable unqualified
    }
}
