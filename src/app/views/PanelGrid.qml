import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.App

// The main window's panel grid: the top bar and tape, the three columns with their splitters, and the status bar. The
// window loads it after its first frame.
Item {
    id: rootGrid
    objectName: "RootGrid"
    // The window whose sizes and view models the panels show, and which hears their splitters.
    required property MainWindow host
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    TopBar {
        id: commandBar
        objectName: "CommandBar"
        x: 0
        y: 0
        width: parent.width
        height: rootGrid.host.headerHeight
        vm: rootGrid.host.vm
        onCaptionCloseRequested: reason => rootGrid.host.captionCloseRequested(reason)
    }
    Tape {
        id: tapeView
        objectName: "TapeView"
        anchors.top: commandBar.bottom
        width: parent.width
        height: 22
        vm: rootGrid.host.vm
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
            width: rootGrid.host.leftWidth
            height: parent.height
            MarketWatchPanel {
                id: marketWatchView
                objectName: "MarketWatchView"
                width: parent.width
                height: parent.height - rootGrid.host.leftBottomHeight - 1
                vm: rootGrid.host.vm
            }
            Rectangle { y: marketWatchView.height; width: parent.width; height: 1; color: Theme.BrushLine }
            EcoPanel {
                id: ecoPanelView
                objectName: "EcoPanelView"
                y: marketWatchView.height + 1
                width: parent.width
                height: rootGrid.host.leftBottomHeight
                vm: rootGrid.host.vm
                getFilter: () => rootGrid.host.ecoHost ? rootGrid.host.ecoHost.filter() : ({ countries: [], impact: "LOW" })
                getCountries: () => rootGrid.host.ecoHost ? rootGrid.host.ecoHost.countries() : []
                setFilter: (countries, impact) => { if (rootGrid.host.ecoHost) rootGrid.host.ecoHost.setFilter(countries, impact) }
                onRetryRequested: if (rootGrid.host.ecoHost) rootGrid.host.ecoHost.retry()
                Component.onCompleted: refreshChips()
                Connections {
                    target: rootGrid.host
                    function onEcoHostChanged() { ecoPanelView.refreshChips() }
                }
            }
            Splitter {
                objectName: "SplitLeftBottom"
                horizontal: true
                tip: "Drag to resize · double-click to reset"
                y: marketWatchView.height - 3
                width: parent.width
                height: 7
                property real start: 0
                onPressed: { start = rootGrid.host.leftBottomHeight; rootGrid.host.splitterPressed(3) }
                onMoved: distance => rootGrid.host.leftBottomHeight = rootGrid.host.clampHeight(3, start - distance, leftCol.height)
                onDragEnded: rootGrid.host.splitterDragEnded(3)
                onDoubleClicked: rootGrid.host.splitterDoubleClicked(3)
            }
        }
        Rectangle { x: leftCol.width; width: 1; height: parent.height; color: Theme.BrushLine }

        // ---- Middle column: the chart area over the dock ----
        Item {
            id: midCol
            objectName: "MidCol"
            x: leftCol.width + 1
            width: parent.width - rootGrid.host.leftWidth - rootGrid.host.rightWidth - 2
            height: parent.height
            ChartPanel {
                id: chartPanelView
                objectName: "ChartPanelView"
                width: parent.width
                height: parent.height - rootGrid.host.bottomHeight - 1
                vm: rootGrid.host.chartPanel
            }
            Rectangle { y: chartPanelView.height; width: parent.width; height: 1; color: Theme.BrushLine }
            PositionsPanel {
                id: posPanel
                objectName: "PosPanel"
                y: chartPanelView.height + 1
                width: parent.width
                height: rootGrid.host.bottomHeight
                context: rootGrid.host.vm
            }
            Splitter {
                objectName: "SplitBottom"
                horizontal: true
                tip: "Drag to resize · double-click to reset"
                y: chartPanelView.height - 3
                width: parent.width
                height: 7
                property real start: 0
                onPressed: { start = rootGrid.host.bottomHeight; rootGrid.host.splitterPressed(2) }
                onMoved: distance => rootGrid.host.bottomHeight = rootGrid.host.clampHeight(2, start - distance, midCol.height)
                onDragEnded: rootGrid.host.splitterDragEnded(2)
                onDoubleClicked: rootGrid.host.splitterDoubleClicked(2)
            }
        }
        Rectangle { x: midCol.x + midCol.width; width: 1; height: parent.height; color: Theme.BrushLine }

        // ---- Right column: the ticket over the account panel ----
        Item {
            id: rightCol
            objectName: "RightCol"
            // Set by the window while the column is short.
            property bool compact: false
            x: parent.width - rootGrid.host.rightWidth
            width: rootGrid.host.rightWidth
            height: parent.height
            OrderTicketPanel {
                id: ticketPanel
                objectName: "TicketPanel"
                width: parent.width
                height: parent.height - rootGrid.host.rightBottomHeight - 1
                main: rootGrid.host.vm
                compact: rightCol.compact
                onStmSplitPressed: rootGrid.host.splitterPressed(5)
                onStmSplitDragEnded: rootGrid.host.splitterDragEnded(5)
                onStmSplitDoubleClicked: rootGrid.host.splitterDoubleClicked(5)
                symbols: rootGrid.host.ticketSymbols
            }
            Rectangle { y: ticketPanel.height; width: parent.width; height: 1; color: Theme.BrushLine }
            AccountPanel {
                id: accPanelView
                objectName: "AccPanelView"
                y: ticketPanel.height + 1
                width: parent.width
                height: rootGrid.host.rightBottomHeight
                vm: rootGrid.host.vm
            }
            Splitter {
                objectName: "SplitRightBottom"
                horizontal: true
                tip: "Drag to resize · double-click to reset"
                y: ticketPanel.height - 3
                width: parent.width
                height: 7
                property real start: 0
                onPressed: { start = rootGrid.host.rightBottomHeight; rootGrid.host.splitterPressed(4) }
                onMoved: distance => rootGrid.host.rightBottomHeight = rootGrid.host.clampHeight(4, start - distance, rightCol.height)
                onDragEnded: rootGrid.host.splitterDragEnded(4)
                onDoubleClicked: rootGrid.host.splitterDoubleClicked(4)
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
            onPressed: { start = rootGrid.host.leftWidth; rootGrid.host.splitterPressed(0) }
            onMoved: distance => rootGrid.host.leftWidth = rootGrid.host.clampWidth(0, start + distance)
            onDragEnded: rootGrid.host.splitterDragEnded(0)
            onDoubleClicked: rootGrid.host.splitterDoubleClicked(0)
        }
        Splitter {
            objectName: "SplitRight"
            horizontal: false
            tip: "Drag to resize · double-click to reset"
            x: rightCol.x - 4
            width: 7
            height: parent.height
            property real start: 0
            onPressed: { start = rootGrid.host.rightWidth; rootGrid.host.splitterPressed(1) }
            onMoved: distance => rootGrid.host.rightWidth = rootGrid.host.clampWidth(1, start - distance)
            onDragEnded: rootGrid.host.splitterDragEnded(1)
            onDoubleClicked: rootGrid.host.splitterDoubleClicked(1)
        }
    }

    StatusBar {
        id: statusBarView
        objectName: "StatusBarView"
        anchors.bottom: parent.bottom
        width: parent.width
        height: 26
        vm: rootGrid.host.vm
    }
}
