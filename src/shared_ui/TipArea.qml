import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// Gives its parent a themed tool tip; an empty or blank tip shows nothing. The tip itself is built the first
// time the pointer comes over the parent, so a view with many tips builds none until one is wanted.
Item {
    id: area
    property var tip
    property int delay: TooltipRules.showDelayMs
    property ThemedToolTip _toolTip: null
    readonly property bool showing: _toolTip ? _toolTip.visible : false
    anchors.fill: parent
    HoverHandler {
        id: hover
        onHoveredChanged: if (hovered && !area._toolTip) area._buildToolTip()
    }
    Component {
        id: tipComponent
        ThemedToolTip {}
    }
    function _buildToolTip() {
        _toolTip = tipComponent.createObject(area, {
            text: Qt.binding(() => typeof area.tip === "string" ? area.tip : ""),
            delay: Qt.binding(() => area.delay),
            visible: Qt.binding(() => hover.hovered && !TooltipRules.isEmptyTip(area.tip))
        })
    }
}
