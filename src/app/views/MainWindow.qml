import QtQuick
import QtQuick.Controls.Basic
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
    onEcoHostChanged: ecoPanelView.refreshChips()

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

    width: 1920
    height: 1015
    minimumWidth: 1000
    minimumHeight: 560
    visible: false
    title: "Ondel"
    color: Theme.BrushBg

    function clampWidth(index: int, value: real): real {
        const body = bodyGrid.width
        if (index === 0)
            return Math.max(300, Math.min(560, Math.min(value, body - root.rightWidth - 2 - root.minMiddleWidth)))
        return Math.max(268, Math.min(420, Math.min(value, body - root.leftWidth - 2 - root.minMiddleWidth)))
    }
    function clampHeight(index: int, value: real, column: real): real {
        const cap = index === 3 ? 1400 : 520
        return Math.max(120, Math.min(cap, Math.min(value, column - 1 - root.minTopHeight)))
    }

    Item {
        id: rootGrid
        objectName: "RootGrid"
        anchors.fill: parent

        TopBar {
            id: commandBar
            objectName: "CommandBar"
            x: 0
            y: 0
            width: parent.width
            height: root.headerHeight
            vm: root.vm
        }
        Tape {
            id: tapeView
            objectName: "TapeView"
            anchors.top: commandBar.bottom
            width: parent.width
            height: 22
            vm: root.vm
        }

        Item {
            id: bodyGrid
            objectName: "BodyGrid"
            anchors.top: tapeView.bottom
            anchors.bottom: statusBarView.top
            width: parent.width

            // ---- Left column: market watch over the calendar ----
            Item {
                id: leftCol
                objectName: "LeftCol"
                width: root.leftWidth
                height: parent.height
                MarketWatchPanel {
                    id: marketWatchView
                    objectName: "MarketWatchView"
                    width: parent.width
                    height: parent.height - root.leftBottomHeight - 1
                    vm: root.vm
                }
                Rectangle { y: marketWatchView.height; width: parent.width; height: 1; color: Theme.BrushLine }
                EcoPanel {
                    id: ecoPanelView
                    objectName: "EcoPanelView"
                    y: marketWatchView.height + 1
                    width: parent.width
                    height: root.leftBottomHeight
                    vm: root.vm
                    getFilter: () => root.ecoHost ? root.ecoHost.filter() : ({ countries: [], impact: "LOW" })
                    getCountries: () => root.ecoHost ? root.ecoHost.countries() : []
                    setFilter: (countries, impact) => { if (root.ecoHost) root.ecoHost.setFilter(countries, impact) }
                    onRetryRequested: if (root.ecoHost) root.ecoHost.retry()
                }
                Splitter {
                    objectName: "SplitLeftBottom"
                    horizontal: true
                    tip: "Drag to resize · double-click to reset"
                    y: marketWatchView.height - 3
                    width: parent.width
                    height: 7
                    property real start: 0
                    onPressed: { start = root.leftBottomHeight; root.splitterPressed(3) }
                    onMoved: distance => root.leftBottomHeight = root.clampHeight(3, start - distance, leftCol.height)
                    onDragEnded: root.splitterDragEnded(3)
                    onDoubleClicked: root.splitterDoubleClicked(3)
                }
            }
            Rectangle { x: leftCol.width; width: 1; height: parent.height; color: Theme.BrushLine }

            // ---- Middle column: the chart area over the dock ----
            Item {
                id: midCol
                objectName: "MidCol"
                x: leftCol.width + 1
                width: parent.width - root.leftWidth - root.rightWidth - 2
                height: parent.height
                ChartPanel {
                    id: chartPanelView
                    objectName: "ChartPanelView"
                    width: parent.width
                    height: parent.height - root.bottomHeight - 1
                    vm: root.chartPanel
                }
                Rectangle { y: chartPanelView.height; width: parent.width; height: 1; color: Theme.BrushLine }
                PositionsPanel {
                    id: posPanel
                    objectName: "PosPanel"
                    y: chartPanelView.height + 1
                    width: parent.width
                    height: root.bottomHeight
                    context: root.vm
                }
                Splitter {
                    objectName: "SplitBottom"
                    horizontal: true
                    tip: "Drag to resize · double-click to reset"
                    y: chartPanelView.height - 3
                    width: parent.width
                    height: 7
                    property real start: 0
                    onPressed: { start = root.bottomHeight; root.splitterPressed(2) }
                    onMoved: distance => root.bottomHeight = root.clampHeight(2, start - distance, midCol.height)
                    onDragEnded: root.splitterDragEnded(2)
                    onDoubleClicked: root.splitterDoubleClicked(2)
                }
            }
            Rectangle { x: midCol.x + midCol.width; width: 1; height: parent.height; color: Theme.BrushLine }

            // ---- Right column: the ticket over the account panel ----
            Item {
                id: rightCol
                objectName: "RightCol"
                // Set by the window while the column is short.
                property bool compact: false
                x: parent.width - root.rightWidth
                width: root.rightWidth
                height: parent.height
                OrderTicketPanel {
                    id: ticketPanel
                    objectName: "TicketPanel"
                    width: parent.width
                    height: parent.height - root.rightBottomHeight - 1
                    main: root.vm
                    compact: rightCol.compact
                    onStmSplitPressed: root.splitterPressed(5)
                    onStmSplitDragEnded: root.splitterDragEnded(5)
                    onStmSplitDoubleClicked: root.splitterDoubleClicked(5)
                    symbols: root.ticketSymbols
                }
                Rectangle { y: ticketPanel.height; width: parent.width; height: 1; color: Theme.BrushLine }
                AccountPanel {
                    id: accPanelView
                    objectName: "AccPanelView"
                    y: ticketPanel.height + 1
                    width: parent.width
                    height: root.rightBottomHeight
                    vm: root.vm
                }
                Splitter {
                    objectName: "SplitRightBottom"
                    horizontal: true
                    tip: "Drag to resize · double-click to reset"
                    y: ticketPanel.height - 3
                    width: parent.width
                    height: 7
                    property real start: 0
                    onPressed: { start = root.rightBottomHeight; root.splitterPressed(4) }
                    onMoved: distance => root.rightBottomHeight = root.clampHeight(4, start - distance, rightCol.height)
                    onDragEnded: root.splitterDragEnded(4)
                    onDoubleClicked: root.splitterDoubleClicked(4)
                }
            }

            Splitter {
                objectName: "SplitLeft"
                horizontal: false
                tip: "Drag to resize · double-click to reset"
                x: leftCol.width - 3
                width: 7
                height: parent.height
                property real start: 0
                onPressed: { start = root.leftWidth; root.splitterPressed(0) }
                onMoved: distance => root.leftWidth = root.clampWidth(0, start + distance)
                onDragEnded: root.splitterDragEnded(0)
                onDoubleClicked: root.splitterDoubleClicked(0)
            }
            Splitter {
                objectName: "SplitRight"
                horizontal: false
                tip: "Drag to resize · double-click to reset"
                x: rightCol.x - 4
                width: 7
                height: parent.height
                property real start: 0
                onPressed: { start = root.rightWidth; root.splitterPressed(1) }
                onMoved: distance => root.rightWidth = root.clampWidth(1, start - distance)
                onDragEnded: root.splitterDragEnded(1)
                onDoubleClicked: root.splitterDoubleClicked(1)
            }
        }

        StatusBar {
            id: statusBarView
            objectName: "StatusBarView"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 26
            vm: root.vm
        }
    }
}
