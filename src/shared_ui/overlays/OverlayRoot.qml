import QtQuick
import Ondel.Ui

// The container of one overlay: scrim, pointer catcher and the caller's content, in that order.
Item {
    id: root
    property bool modal: true
    property real scrimOpacity: 0.62
    property real headerInset: 0
    signal catcherPressed()

    Rectangle {
        objectName: "OverlayScrim"
        anchors.fill: parent
        color: Theme.BrushBg
        opacity: root.modal ? root.scrimOpacity : 0
        // Over a window that shows nothing yet (its own colour is the theme's background) the scrim changes no
        // pixel: drawn in software, a fill over the whole window costs a few milliseconds of the first frame.
        visible: opacity > 0 && !(root.Window.window && root.Window.window.contentEmpty === true) // qmllint disable type
    }

    MouseArea {
        objectName: "OverlayCatcher"
        anchors.fill: parent
        anchors.topMargin: Math.max(0, root.headerInset)
        enabled: root.modal
        acceptedButtons: Qt.AllButtons
        hoverEnabled: root.modal
        onPressed: (mouse) => { mouse.accepted = true; root.catcherPressed() }
        onWheel: (wheel) => { wheel.accepted = true }
    }
}
