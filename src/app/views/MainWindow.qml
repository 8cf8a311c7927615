import QtQuick
import Ondel.Ui
import Ondel.App

// The terminal's one top-level window: the panel grid. It holds no logic: the window object behind it
// (C++) sizes the grid, listens to every panel and routes what they ask for.
Window {
    id: root
    objectName: "MainWindow"
    property MainViewModel vm: null
    property ChartPanelViewModel chartPanel: null
    property list<string> ticketSymbols: []
    // The calendar panel's filter and retry, answered by the window's calendar feed (set by the window object).
    property var ecoHost: null

    // Panel sizes the window object sets; a drag changes them live, its end is saved by the window.
    property real leftWidth: 330
    property real rightWidth: 268
    property real bottomHeight: 232
    property real leftBottomHeight: 232
    property real rightBottomHeight: 232
    property real headerHeight: 26
    readonly property real minMiddleWidth: 480
    readonly property real minTopHeight: 240

    signal splitterPressed(int index)
    signal splitterDragEnded(int index)
    signal splitterDoubleClicked(int index)
    // The caption's close button, from the top bar.
    signal captionCloseRequested(string reason)

    width: 1920
    height: 1015
    minimumWidth: 1000
    minimumHeight: 560
    visible: false
    title: "Ondel"
    color: Theme.BrushBg

    function clampWidth(index: int, value: real): real {
        const body = panels.width
        if (index === 0)
            return Math.max(300, Math.min(560, Math.min(value, body - root.rightWidth - 2 - root.minMiddleWidth)))
        return Math.max(268, Math.min(420, Math.min(value, body - root.leftWidth - 2 - root.minMiddleWidth)))
    }
    function clampHeight(index: int, value: real, column: real): real {
        const cap = index === 3 ? 1400 : 520
        return Math.max(120, Math.min(cap, Math.min(value, column - 1 - root.minTopHeight)))
    }

    // The panels are read and built after the window's first frame, a piece per frame: the sign-in card over the
    // window waits neither for their files nor for their items. The window object starts them and wires them once
    // they are there.
    // Nothing but the window's colour shows until the panels are built (after the first frame).
    readonly property bool contentEmpty: panels.status !== Loader.Ready
    Loader {
        id: panels
        objectName: "Panels"
        anchors.fill: parent
        asynchronous: true
    }
    function loadPanels() {
        if (panels.status === Loader.Null)
            panels.setSource("PanelGrid.qml", { host: root })
    }
}
