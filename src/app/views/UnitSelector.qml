pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.App

// PRICE, PIPS and AMOUNT for one stop-loss or take-profit box of a card or an inline editor.
Row {
    id: selector
    property LegUnitState leg: null
    visible: selector.leg !== null && selector.leg.visible
    spacing: 1

    Repeater {
        model: [{ tag: "price", label: "PRICE", unit: 1 }, { tag: "pips", label: "PIPS", unit: 0 }, { tag: "amount", label: "AMOUNT", unit: 2 }]
        delegate: Rectangle {
            id: seg
            required property var modelData
            objectName: "Seg_" + modelData.tag
            readonly property bool lit: selector.leg !== null && selector.leg.unit === modelData.unit
            readonly property bool dimmed: modelData.unit === 2 && selector.leg !== null && !selector.leg.amountEnabled
            implicitWidth: segText.implicitWidth + 16
            implicitHeight: segText.implicitHeight + 4
            color: lit ? Theme.BrushP2 : "transparent"
            border.width: 1
            border.color: lit ? Theme.BrushAccentFill : Theme.BrushLine2
            opacity: dimmed ? 0.45 : 1
            Text {
                id: segText
                anchors.centerIn: parent
                text: seg.modelData.label
                textFormat: Text.PlainText
                font.family: Theme.FontUi
                font.pixelSize: 10
                font.weight: Font.DemiBold
                color: seg.lit ? Theme.BrushTabActive : Theme.BrushMut
            }
            MouseArea {
                id: segMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: seg.dimmed ? Qt.ArrowCursor : Qt.PointingHandCursor
                onPressed: if (selector.leg) selector.leg.pick(seg.modelData.unit)
            }
            ThemedToolTip {
                visible: seg.modelData.unit === 2 && segMouse.containsMouse && selector.leg !== null
                text: selector.leg ? selector.leg.amountTip : ""
            }
        }
    }
}
