import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// Minimise, maximise/restore and close for a window that draws its own title strip. Closing asks
// the owner (closeRequested) only when the press and the release were both on the close button.
Row {
    id: root
    property var hostWindow: Window.window
    readonly property bool maximized: hostWindow ? hostWindow.visibility === Window.Maximized : false
    readonly property color hoverColor: Theme.dark ? "#17FFFFFF" : "#FFE5E5E5"
    signal closeRequested(string reason)

    component Cap: Rectangle {
        id: cap
        property bool isClose: false
        property string glyph
        property real glyphStroke: 1
        property bool closePressed: false
        readonly property bool hovered: area.containsMouse
        signal pressedOn(var mouse)
        signal releasedOn(var mouse)
        readonly property color hoverFill: Theme.dark ? "#17FFFFFF" : "#FFE5E5E5"
        width: 46
        height: parent ? parent.height : 0
        color: isClose && area.pressed ? "#E6C42B1C" : isClose && hovered ? "#FFC42B1C"
               : hovered ? hoverFill : "transparent"
        Canvas {
            id: glyphCanvas
            anchors.centerIn: parent
            width: 11
            height: 11
            enabled: false
            property color stroke: cap.isClose && cap.hovered ? "#FFFFFFFF" : cap.hovered ? Theme.BrushTxt : Theme.BrushMut
            property string data: cap.glyph
            onStrokeChanged: requestPaint()
            onDataChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.strokeStyle = stroke
                ctx.lineWidth = cap.glyphStroke
                ctx.path = data
                ctx.stroke()
            }
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onPressed: (mouse) => cap.pressedOn(mouse)
            onReleased: (mouse) => cap.releasedOn(mouse)
        }
    }

    Cap {
        objectName: "CapMin"
        glyph: "M0,5 L10,5"
        onPressedOn: if (root.hostWindow) root.hostWindow.showMinimized()
    }
    Cap {
        objectName: "CapMax"
        glyph: root.maximized ? "M0.5,2.5 L7.5,2.5 L7.5,9.5 L0.5,9.5 Z M2.5,2.5 L2.5,0.5 L9.5,0.5 L9.5,7.5 L7.5,7.5"
                              : "M0.5,0.5 L9.5,0.5 L9.5,9.5 L0.5,9.5 Z"
        onPressedOn: {
            if (!root.hostWindow)
                return
            if (root.maximized)
                root.hostWindow.showNormal()
            else
                root.hostWindow.showMaximized()
        }
    }
    Cap {
        id: closeCap
        objectName: "CapClose"
        isClose: true
        glyphStroke: 1.2
        glyph: "M0,0 L10,10 M10,0 L0,10"
        onPressedOn: (mouse) => { closePressed = mouse.button === Qt.LeftButton }
        onReleasedOn: (mouse) => {
            const inside = mouse.x >= 0 && mouse.x <= width && mouse.y >= 0 && mouse.y <= height
            const wasPressed = closePressed
            closePressed = false
            if (inside && wasPressed)
                root.closeRequested("caption x")
        }
    }
}
