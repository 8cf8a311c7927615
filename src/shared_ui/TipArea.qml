import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// Gives its parent a themed tool tip; an empty or blank tip shows nothing.
Item {
    id: area
    property var tip
    property int delay: TooltipRules.showDelayMs
    readonly property bool showing: toolTip.visible
    anchors.fill: parent
    HoverHandler { id: hover }
    ThemedToolTip {
        id: toolTip
        text: typeof area.tip === "string" ? area.tip : ""
        delay: area.delay
        visible: hover.hovered && !TooltipRules.isEmptyTip(area.tip)
    }
}
