import QtQuick
import Ondel.Ui

// Gives its parent a themed tool tip; an empty or blank tip shows nothing. The tip itself is built the first
// time the pointer comes over the parent, from its file by address, so a view with many tips neither builds
// nor compiles one until one is wanted.
Item {
    id: area
    property var tip
    property int delay: TooltipRules.showDelayMs
    property var _toolTip: null
    readonly property bool showing: _toolTip ? _toolTip.visible : false
    anchors.fill: parent
    HoverHandler {
        id: hover
        onHoveredChanged: if (hovered && !area._toolTip) area._buildToolTip()
    }
    function _buildToolTip() {
        const component = Qt.createComponent(Qt.resolvedUrl("ThemedToolTip.qml"))
        if (component.status !== Component.Ready) {
            console.warn("tool tip:", component.errorString())
            return
        }
        _toolTip = component.createObject(area, {
            text: Qt.binding(() => typeof area.tip === "string" ? area.tip : ""),
            delay: Qt.binding(() => area.delay),
            // Never while the area is out of a window (a card closing under the pointer): a tip has nowhere to open.
            visible: Qt.binding(() => hover.hovered && area.Window.window !== null && !TooltipRules.isEmptyTip(area.tip))
        })
    }
}
