import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui
import Ondel.App

// The bottom dock: the tab bar over six tables (positions flat or by symbol, pending orders, all orders,
// closed trades with the period bar, balance, journal) and the footer. Its `context` is the main view
// model (or the dock view model itself); every action leaves as one of the panel's signals.
PositionsPanelBase {
    id: root
    readonly property var vm: root.dockItem
    objectName: "PositionsPanel"
    clip: true

    function openMenu(entries: var, anchor: var) {
        const menu = menuComponent.createObject(root, { entries: entries, panel: root })
        menu.closed.connect(() => menu.destroy())
        MenuHost.show(menu, anchor ? anchor : root)
    }
    Component {
        id: menuComponent
        DockMenu {}
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.BrushBg
    }
    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // ---- Tab bar ----
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: tabBar.implicitHeight + 1
            color: Theme.BrushP0
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine }
            RowLayout {
                id: tabBar
                objectName: "TabBarGrid"
                width: parent.width
                spacing: 0
                Row {
                    id: tabs
                    objectName: "TabsList"
                    Repeater {
                        model: root.vm ? root.vm.tabs : null
                        // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                        // qmllint disable unqualified
                        delegate: Rectangle {
                            id: tab
                            required property var item
                            objectName: "Tab_" + tab.item.key
                            width: tabText.implicitWidth + 14
                            height: tabText.implicitHeight + 8
                            color: tab.item.isOn ? Theme.BrushP2 : "transparent"
                            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Theme.BrushLine2 }
                            Row {
                                id: tabText
                                x: 7
                                anchors.verticalCenter: parent.verticalCenter
                                Text {
                                    visible: tab.item.isOn
                                    text: "4) "
                                    textFormat: Text.PlainText
                                    font.family: Theme.FontMono
                                    font.pixelSize: 11
                                    font.weight: Font.DemiBold
                                    color: Theme.BrushPanelCode
                                }
                                Text {
                                    text: tab.item.labelText
                                    textFormat: Text.PlainText
                                    font.family: Theme.FontMono
                                    font.pixelSize: 11
                                    font.weight: Font.DemiBold
                                    color: tab.item.isOn ? Theme.BrushTabActive : Theme.BrushMut
                                }
                            }
                            HoverHandler { cursorShape: Qt.PointingHandCursor }
                            MouseArea {
                                anchors.fill: parent
                                onPressed: mouse => {
                                    mouse.accepted = false
                                    root.onTabPressed(tab.item)
                                }
                            }
                        }
                        // qmllint enable unqualified
                    }
                }
                Item {
                    id: streamCell
                    objectName: "StreamCell"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    visible: root.vm ? !root.vm.eventsConnected : false
                    Text {
                        id: streamFull
                        objectName: "StreamFull"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        leftPadding: 8; rightPadding: 8; topPadding: 2; bottomPadding: 2
                        text: root.vm ? root.vm.eventsState : ""
                        textFormat: Text.PlainText
                        font.family: Theme.FontMono
                        font.pixelSize: 10
                        color: Theme.BrushAmber
                    }
                    Text {
                        objectName: "StreamShort"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        leftPadding: 2; rightPadding: 4; topPadding: 2; bottomPadding: 2
                        visible: false
                        text: "PRICES ⚠"
                        textFormat: Text.PlainText
                        font.family: Theme.FontMono
                        font.pixelSize: 10
                        color: Theme.BrushAmber
                    }
                    TipArea { tip: root.vm ? root.vm.eventsState : "" }
                }
                ThemedComboBox {
                    objectName: "ViewChooser"
                    Layout.rightMargin: 8
                    Layout.preferredHeight: 18
                    Layout.minimumWidth: 92
                    font.family: Theme.FontMono
                    font.pixelSize: 10
                    visible: root.vm ? root.vm.showPositions : false
                    model: root.vm ? root.vm.viewLabels : []
                    currentIndex: root.vm ? Math.max(0, model.indexOf(root.vm.positionsViewLabel)) : 0
                    onActivated: index => { if (root.vm) root.vm.positionsViewLabel = textAt(index) }
                    TipArea { tip: "How the open positions are listed" }
                }
                Repeater {
                    model: [
                        { text: "CLOSE PROFITABLE", tag: "profitable", up: true, tip: "Close every position in profit (right-click: Buy only, Sell only, this symbol)" },
                        { text: "CLOSE LOSING", tag: "losing", up: false, tip: "Close every position in loss (right-click: Buy only, Sell only, this symbol)" },
                        { text: "CLOSE ALL", tag: "all", up: false, tip: "Close every open position (right-click: Buy only, Sell only, this symbol)" }
                    ]
                    // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                    // qmllint disable unqualified
                    delegate: Rectangle {
                        id: closeButton
                        required property var modelData
                        required property int index
                        objectName: "Close_" + closeButton.modelData.tag
                        visible: root.vm ? root.vm.showCloseButtons : false
                        Layout.rightMargin: index === 2 ? 6 : 4
                        Layout.preferredWidth: closeLabel.implicitWidth + 14
                        Layout.preferredHeight: 18
                        color: closeHover.hovered ? (closeButton.modelData.up ? Theme.BrushUp : Theme.BrushDown) : Theme.BrushP1
                        Text {
                            id: closeLabel
                            anchors.centerIn: parent
                            text: closeButton.modelData.text
                            textFormat: Text.PlainText
                            font.family: Theme.FontMono
                            font.pixelSize: 10
                            color: closeHover.hovered ? "white" : closeButton.modelData.up ? Theme.BrushUp : Theme.BrushDown
                        }
                        HoverHandler { id: closeHover; cursorShape: Qt.PointingHandCursor }
                        MouseArea {
                            anchors.fill: parent
                            acceptedButtons: Qt.AllButtons
                            onPressed: mouse => { mouse.accepted = root.onCloseFilter(closeButton.modelData.tag, mouse.button, closeButton) }
                        }
                        TipArea { tip: closeButton.modelData.tip }
                    }
                    // qmllint enable unqualified
                }
                Rectangle {
                    id: closeMenuButton
                    objectName: "CloseMenuButton"
                    visible: root.vm ? root.vm.showCloseMenu : false
                    Layout.rightMargin: 6
                    Layout.preferredWidth: closeMenuLabel.implicitWidth + 14
                    Layout.preferredHeight: 18
                    color: closeMenuHover.hovered ? Theme.BrushP2 : Theme.BrushP1
                    border.width: 1
                    border.color: closeMenuHover.hovered ? Theme.BrushMut : Theme.BrushLine
                    Text {
                        id: closeMenuLabel
                        anchors.centerIn: parent
                        text: "CLOSE ▾"
                        textFormat: Text.PlainText
                        font.family: Theme.FontMono
                        font.pixelSize: 10
                        color: Theme.BrushTxt
                    }
                    HoverHandler { id: closeMenuHover; cursorShape: Qt.PointingHandCursor }
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.AllButtons
                        onPressed: root.onCloseMenuPressed(closeMenuButton)
                    }
                    TipArea { tip: "Close profitable / losing / all positions" }
                }
            }
        }

        // ---- Tables ----
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Flickable {
                id: dockScroll
                objectName: "DockScroll"
                anchors.fill: parent
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                interactive: false
                clip: true
                contentHeight: height
                contentWidth: Math.max(width, posGrid.visible ? posGrid.tableWidth : pendingGrid.visible ? pendingGrid.tableWidth
                              : ordersGrid.visible ? ordersGrid.tableWidth : historyGrid.visible ? historyGrid.tableWidth
                              : logGrid.visible ? logGrid.tableWidth : balanceGrid.visible ? balanceGrid.tableWidth : 0)
                ScrollBar.horizontal: ThemedScrollBar { policy: ScrollBar.AsNeeded }
                WheelHandler {
                    acceptedModifiers: Qt.ShiftModifier
                    onWheel: event => {
                        dockScroll.contentX = Math.max(0, Math.min(dockScroll.contentWidth - dockScroll.width,
                                                                   dockScroll.contentX - event.angleDelta.y))
                    }
                }
                Item {
                    id: tables
                    height: dockScroll.height

                    // Positions
                    Column {
                        id: posGrid
                        readonly property real tableWidth: Math.max(dockScroll.width, posHeader.width)
                        objectName: "PosGrid"
                        visible: root.vm ? root.vm.showPositions : false
                        DockHeaderRow {
                            id: posHeader
                            panel: root; layoutName: "PositionsLayout"; positions: true
                            layout: root.vm ? root.vm.positionsLayout : null
                            actionsWidth: root.actionsWidth; actionsLabel: "ACTIONS"
                        }
                        Rectangle { width: posGrid.tableWidth; height: 1; color: Theme.BrushRowLine }
                        Item {
                            width: posGrid.tableWidth
                            height: dockScroll.height - 21
                            ListView {
                                id: flatList
                                objectName: "FlatPositions"
                                anchors.fill: parent
                                visible: root.vm ? root.vm.showFlatPositions : false
                                clip: true
                                boundsBehavior: Flickable.StopAtBounds
                                model: root.vm && visible ? root.vm.positions : null
                                ScrollBar.vertical: ThemedScrollBar {}
                                // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                                // qmllint disable unqualified
                                delegate: PositionRow { panel: root }
                                // qmllint enable unqualified
                            }
                            ListView {
                                id: groupList
                                objectName: "GroupedPositions"
                                anchors.fill: parent
                                visible: root.vm ? root.vm.showGroupedPositions : false
                                clip: true
                                boundsBehavior: Flickable.StopAtBounds
                                model: root.vm && visible ? root.vm.groups : null
                                ScrollBar.vertical: ThemedScrollBar {}
                                // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                                // qmllint disable unqualified
                                delegate: PositionGroupRow { panel: root }
                                // qmllint enable unqualified
                            }
                            EmptyText {
                                visible: root.vm ? root.vm.positions.count === 0 : false
                                text: "No open positions"
                            }
                            // A row selected from outside the dock scrolls into sight, once the tab and an expanded
                            // group are laid out.
                            Connections {
                                target: root.vm
                                function onPositionRevealRequested(row: int, group: int) {
                                    reveal.row = row
                                    reveal.group = group
                                    reveal.restart()
                                }
                            }
                            Timer {
                                id: reveal
                                property int row: -1
                                property int group: -1
                                interval: 0
                                onTriggered: {
                                    if (flatList.visible && reveal.row >= 0 && reveal.row < flatList.count)
                                        flatList.positionViewAtIndex(reveal.row, ListView.Contain)
                                    else if (groupList.visible && reveal.group >= 0 && reveal.group < groupList.count)
                                        groupList.positionViewAtIndex(reveal.group, ListView.Contain)
                                }
                            }
                        }
                    }

                    // Pending orders
                    Column {
                        id: pendingGrid
                        readonly property real tableWidth: Math.max(dockScroll.width, pendingHeader.width)
                        visible: root.vm ? root.vm.showPending : false
                        objectName: "PendingGrid"
                        DockHeaderRow {
                            id: pendingHeader

                            panel: root; layoutName: "PendingLayout"
                            layout: root.vm ? root.vm.pendingLayout : null
                            actionsWidth: 176; actionsLabel: "ACTIONS"
                        }
                        Rectangle { width: pendingGrid.tableWidth; height: 1; color: Theme.BrushRowLine }
                        Item {
                            width: pendingGrid.tableWidth
                            height: dockScroll.height - 21
                            ListView {
                                anchors.fill: parent
                                clip: true
                                boundsBehavior: Flickable.StopAtBounds
                                model: root.vm ? root.vm.pending : null
                                ScrollBar.vertical: ThemedScrollBar {}
                                // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                                // qmllint disable unqualified
                                delegate: PendingOrderRow { panel: root }
                                // qmllint enable unqualified
                            }
                            EmptyText { visible: root.vm ? root.vm.pending.count === 0 : false; text: "No pending orders" }
                        }
                    }

                    // All orders
                    Column {
                        id: ordersGrid
                        readonly property real tableWidth: Math.max(dockScroll.width, ordersHeader.width)
                        visible: root.vm ? root.vm.showOrders : false
                        objectName: "OrdersGrid"
                        DockHeaderRow {
                            id: ordersHeader
                            panel: root; layoutName: "OrdersLayout"; tight: false; layout: root.vm ? root.vm.ordersLayout : null }
                        Rectangle { width: ordersGrid.tableWidth; height: 1; color: Theme.BrushRowLine }
                        Item {
                            width: ordersGrid.tableWidth
                            height: dockScroll.height - 21
                            ListView {
                                anchors.fill: parent
                                clip: true
                                boundsBehavior: Flickable.StopAtBounds
                                model: root.vm ? root.vm.allOrders : null
                                ScrollBar.vertical: ThemedScrollBar {}
                                // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                                // qmllint disable unqualified
                                delegate: OrderRow { panel: root }
                                // qmllint enable unqualified
                            }
                            EmptyText { visible: root.vm ? root.vm.allOrders.count === 0 : false; text: "No orders yet" }
                        }
                    }

                    // History
                    Column {
                        id: historyGrid
                        readonly property real tableWidth: Math.max(dockScroll.width, historyHeader.width)
                        visible: root.vm ? root.vm.showHistory : false
                        objectName: "HistoryGrid"
                        Rectangle {
                            id: historyBar
                            objectName: "HistoryBar"
                            width: dockScroll.width
                            height: barRow.implicitHeight + 5
                            color: Theme.BrushP0
                            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
                            RowLayout {
                                id: barRow
                                x: 6
                                y: 2
                                width: parent.width - 12
                                spacing: 0
                                Row {
                                    spacing: 3
                                    Repeater {
                                        model: [
                                            { text: "TODAY", code: "1D", tip: "Since the start of today in the time zone shown" },
                                            { text: "WEEK", code: "WEEK", tip: "This week: since the broker's trading week started (the same window as WEEK P/L)" },
                                            { text: "7D", code: "1W", tip: "Last 7 days: the last 7 × 24 hours" },
                                            { text: "1M", code: "1M", tip: "" },
                                            { text: "3M", code: "3M", tip: "" },
                                            { text: "6M", code: "6M", tip: "" },
                                            { text: "ALL", code: "ALL", tip: "" },
                                            { text: "CUSTOM", code: "CUSTOM", tip: "" }
                                        ]
                                        // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                                        // qmllint disable unqualified
                                        delegate: Rectangle {
                                            id: range
                                            required property var modelData
                                            readonly property bool on: root.vm ? root.vm.historyRange === range.modelData.code : false
                                            objectName: "Range_" + range.modelData.code
                                            width: rangeText.implicitWidth + 14
                                            height: 18
                                            color: range.on || rangeHover.hovered ? Theme.BrushP2 : Theme.BrushP1
                                            border.width: 1
                                            border.color: range.on || rangeHover.hovered ? Theme.BrushMut : Theme.BrushLine
                                            Text {
                                                id: rangeText
                                                anchors.centerIn: parent
                                                text: range.modelData.text
                                                textFormat: Text.PlainText
                                                font.family: Theme.FontMono
                                                font.pixelSize: 10
                                                color: range.on ? Theme.BrushAmber : Theme.BrushTxt
                                            }
                                            HoverHandler { id: rangeHover; cursorShape: Qt.PointingHandCursor }
                                            MouseArea {
                                                anchors.fill: parent
                                                acceptedButtons: Qt.AllButtons
                                                onPressed: root.onHistoryRange(range.modelData.code)
                                            }
                                            TipArea { tip: range.modelData.tip }
                                        }
                                        // qmllint enable unqualified
                                    }
                                    Row {
                                        objectName: "CustomRange"
                                        spacing: 4
                                        leftPadding: 6
                                        visible: root.vm ? root.vm.historyCustom : false
                                        Text { anchors.verticalCenter: parent.verticalCenter; text: "FROM"; textFormat: Text.PlainText; font.family: Theme.FontMono; font.pixelSize: 10; color: Theme.BrushDim }
                                        HistoryDayPicker {
                                            id: fromPicker
                                            objectName: "HistoryFromPicker"
                                            tag: "from"
                                            tip: "From (UTC): click the calendar or type the day"
                                            onDayEdited: day => { fromPicker.selectedDay = day }
                                            onSelectedDayChanged: root.onHistoryDatePicked(fromPicker.tag, fromPicker.selectedDay)
                                        }
                                        Text { anchors.verticalCenter: parent.verticalCenter; text: "TO"; textFormat: Text.PlainText; font.family: Theme.FontMono; font.pixelSize: 10; color: Theme.BrushDim }
                                        HistoryDayPicker {
                                            id: toPicker
                                            objectName: "HistoryToPicker"
                                            tag: "to"
                                            tip: "To (UTC, inclusive): click the calendar or type the day"
                                            onDayEdited: day => { toPicker.selectedDay = day }
                                            onSelectedDayChanged: root.onHistoryDatePicked(toPicker.tag, toPicker.selectedDay)
                                        }
                                    }
                                }
                                ThemedComboBox {
                                    objectName: "HistorySymbol"
                                    Layout.leftMargin: 8
                                    Layout.preferredHeight: 18
                                    Layout.minimumWidth: 90
                                    // The box is 18 high: the style's padding would leave its text no room.
                                    topPadding: 0
                                    bottomPadding: 0
                                    font.family: Theme.FontMono
                                    font.pixelSize: 10
                                    model: root.vm ? root.vm.historySymbols : null
                                    textRole: "item"
                                    // Read again once the choices arrive: set while the list was empty, it would show nothing.
                                    currentIndex: root.vm && count > 0 ? Math.max(0, indexOfValue(root.vm.historySymbol)) : -1
                                    valueRole: "item"
                                    displayText: currentText === "ALL" || currentText === "" ? "ALL SYMBOLS" : currentText
                                    onActivated: index => { if (root.vm) root.vm.historySymbol = valueAt(index) }
                                    TipArea { tip: "Symbol" }
                                }
                                Item { Layout.fillWidth: true }
                                Rectangle {
                                    objectName: "StatementChip"
                                    Layout.preferredWidth: statementText.implicitWidth + 16
                                    Layout.preferredHeight: 18
                                    color: Theme.BrushAccent
                                    Text {
                                        id: statementText
                                        anchors.centerIn: parent
                                        text: "STATEMENT ⤓"
                                        textFormat: Text.PlainText
                                        font.family: Theme.FontMono
                                        font.pixelSize: 10
                                        font.weight: Font.DemiBold
                                        color: Theme.BrushOnAccent
                                    }
                                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                                    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onPressed: root.onExportStatement() }
                                    TipArea { tip: "Statement" }
                                }
                            }
                        }
                        DockHeaderRow {
                            id: historyHeader
                            panel: root; layoutName: "HistoryLayout"; history: true
                            layout: root.vm ? root.vm.historyLayout : null
                        }
                        Rectangle { width: historyGrid.tableWidth; height: 1; color: Theme.BrushRowLine }
                        Item {
                            width: historyGrid.tableWidth
                            height: dockScroll.height - 22 - historyBar.height
                            MouseArea {
                                anchors.fill: parent
                                acceptedButtons: Qt.RightButton
                                onPressed: mouse => { mouse.accepted = root.onHistoryRowContext(mouse.button, historyList) }
                            }
                            ListView {
                                id: historyList
                                objectName: "HistoryList"
                                anchors.fill: parent
                                clip: true
                                boundsBehavior: Flickable.StopAtBounds
                                model: root.vm ? root.vm.historyLines : null
                                ScrollBar.vertical: ThemedScrollBar {}
                                // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                                // qmllint disable unqualified
                                delegate: HistoryLine { panel: root }
                                // qmllint enable unqualified
                            }
                            EmptyText { visible: root.vm ? root.vm.history.count === 0 : false; text: "No closed trades in this range" }
                        }
                    }

                    // Log
                    Column {
                        id: logGrid
                        readonly property real tableWidth: Math.max(dockScroll.width, logHeader.width)
                        visible: root.vm ? root.vm.showLog : false
                        objectName: "LogGrid"
                        DockHeaderRow {
                            id: logHeader
                            panel: root; layoutName: "LogLayout"; tight: false; layout: root.vm ? root.vm.logLayout : null }
                        Rectangle { width: logGrid.tableWidth; height: 1; color: Theme.BrushRowLine }
                        Item {
                            width: logGrid.tableWidth
                            height: dockScroll.height - 21
                            ListView {
                                anchors.fill: parent
                                clip: true
                                boundsBehavior: Flickable.StopAtBounds
                                model: root.vm ? root.vm.log : null
                                ScrollBar.vertical: ThemedScrollBar {}
                                // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                                // qmllint disable unqualified
                                delegate: LogRow { layout: root.vm ? root.vm.logLayout : null }
                                // qmllint enable unqualified
                            }
                            EmptyText { visible: root.vm ? root.vm.log.count === 0 : false; text: "Nothing logged yet" }
                        }
                    }

                    // Balance
                    Column {
                        id: balanceGrid
                        readonly property real tableWidth: Math.max(dockScroll.width, balanceHeader.width)
                        visible: root.vm ? root.vm.showBalance : false
                        objectName: "BalanceGrid"
                        DockHeaderRow {
                            id: balanceHeader
                            panel: root; layoutName: "BalanceLayout"; tight: false; layout: root.vm ? root.vm.balanceLayout : null }
                        Rectangle { width: balanceGrid.tableWidth; height: 1; color: Theme.BrushRowLine }
                        Item {
                            width: balanceGrid.tableWidth
                            height: dockScroll.height - 21
                            ListView {
                                anchors.fill: parent
                                clip: true
                                boundsBehavior: Flickable.StopAtBounds
                                model: root.vm ? root.vm.balance : null
                                ScrollBar.vertical: ThemedScrollBar {}
                                // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                                // qmllint disable unqualified
                                delegate: BalanceRow {}
                                // qmllint enable unqualified
                            }
                            EmptyText { visible: root.vm ? root.vm.balance.count === 0 : false; text: "No deposits, withdrawals or adjustments yet" }
                        }
                    }
                }
            }
            Rectangle {
                objectName: "ConnectingCover"
                anchors.fill: parent
                visible: root.vm ? root.vm.connecting : false
                color: Theme.BrushBg
                Text {
                    anchors.centerIn: parent
                    text: "Connecting…"
                    textFormat: Text.PlainText
                    font.family: Theme.FontNum
                    font.pixelSize: 12
                    color: Theme.BrushTableTxt
                }
                MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }
            }
        }

        // ---- Footer ----
        Rectangle {
            objectName: "Footer"
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? Math.max(historyFooter.implicitHeight, otherFooter.implicitHeight) + 9 : 0
            visible: root.vm ? root.vm.hasFooter : false
            color: Theme.BrushBg
            Rectangle { width: parent.width; height: 1; color: Theme.BrushLine }
            RowLayout {
                id: historyFooter
                objectName: "HistoryFooter"
                visible: root.vm ? root.vm.showHistory : false
                x: 10
                y: 5
                width: parent.width - 20
                Flow {
                    id: historyCells
                    Layout.fillWidth: true
                    // The figures narrow their padding before one of them has to go to a second line.
                    readonly property bool tight: {
                        let need = 0;
                        for (let i = 0; i < historyRepeater.count; ++i) {
                            const cell = historyRepeater.itemAt(i) as FooterCellView;
                            if (cell)
                                need += cell.textWidth + 20;
                        }
                        return need > width + 0.5;
                    }
                    Repeater {
                        id: historyRepeater
                        model: root.vm ? root.vm.historyCells : []
                        // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                        // qmllint disable unqualified
                        delegate: FooterCellView { history: true; pad: historyCells.tight ? 6 : 10 }
                        // qmllint enable unqualified
                    }
                    Rectangle {
                        objectName: "FundsWarning"
                        width: 6; height: 6; radius: 3
                        y: 12
                        color: Theme.BrushAmber
                        visible: root.vm ? root.vm.historyFundsWarn !== "" : false
                        TipArea { tip: root.vm ? root.vm.historyFundsWarn : "" }
                    }
                }
                Column {
                    objectName: "HistoryPnlBlock"
                    visible: root.vm ? root.vm.historyPnlValue !== "" : false
                    Layout.alignment: Qt.AlignTop | Qt.AlignRight
                    leftPadding: 12
                    Text { anchors.right: parent.right; text: "PNL"; textFormat: Text.PlainText; font.family: Theme.FontUi; font.pixelSize: 9; font.letterSpacing: 0.4; color: Theme.BrushDim }
                    Text {
                        objectName: "HistoryPnlCell"
                        anchors.right: parent.right
                        text: root.vm ? root.vm.historyPnlValue : ""
                        textFormat: Text.PlainText
                        font.family: Theme.FontNum
                        font.pixelSize: 13
                        font.bold: true
                        color: root.vm ? Converters.boolToUpDownBrush(root.vm.historyPnlUp).color : Theme.BrushTxt
                    }
                }
            }
            RowLayout {
                id: otherFooter
                objectName: "OtherFooter"
                visible: root.vm ? !root.vm.showHistory : false
                x: 10
                y: 5
                width: parent.width - 20
                Row {
                    id: footerCells
                    Layout.fillWidth: true
                    // Each figure keeps its own width; what is left is shared out, so a long one never runs into the next.
                    readonly property real spare: {
                        let used = 0;
                        for (let i = 0; i < footerRepeater.count; ++i) {
                            const cell = footerRepeater.itemAt(i);
                            if (cell)
                                used += cell.implicitWidth;
                        }
                        return footerRepeater.count > 0 ? Math.max(0, width - used) / footerRepeater.count : 0;
                    }
                    Repeater {
                        id: footerRepeater
                        model: root.vm ? root.vm.footerCells : []
                        // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                        // qmllint disable unqualified
                        delegate: FooterCellView { width: implicitWidth + footerCells.spare }
                        // qmllint enable unqualified
                    }
                }
                Row {
                    objectName: "FloatingPnl"
                    visible: root.vm ? root.vm.footerCells.length > 0 : false
                    Rectangle { width: 1; height: 30; color: Theme.BrushLine }
                    Column {
                        leftPadding: 12
                        rightPadding: 2
                        Row {
                            anchors.right: parent.right
                            spacing: 6
                            Text { text: "FLOATING P/L"; textFormat: Text.PlainText; font.family: Theme.FontUi; font.pixelSize: 9; font.letterSpacing: 0.4; color: Theme.BrushDim }
                            Text { text: root.vm ? root.vm.pricesStaleText : ""; textFormat: Text.PlainText; font.family: Theme.FontUi; font.pixelSize: 9; color: Theme.BrushWarn }
                        }
                        Text {
                            objectName: "FooterPnl"
                            anchors.right: parent.right
                            text: root.vm ? root.vm.footerPnl : ""
                            textFormat: Text.PlainText
                            font.family: Theme.FontNum
                            font.pixelSize: 13
                            font.bold: true
                            color: root.vm ? Converters.colorKeyToBrush(root.vm.footerPnlColor).color : Theme.BrushTxt
                        }
                    }
                }
            }
        }
    }
}
