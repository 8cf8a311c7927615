import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.App

// The market watch: column headings, the search strip with "+ ADD", the groups with one live row per
// symbol, and the status line. Presses end in one of six requests or in a change of the view model.
Item {
    id: root
    property MarketWatchViewModel vm: null
    readonly property alias searchBox: searchBox
    readonly property alias addSymbolButton: addSymbolButton
    readonly property alias addPopup: addPopup
    readonly property alias rowMenu: rowMenu
    readonly property alias list: list
    // The list ends on a whole row: the panel sets the height it may show.
    property real shownHeight: -1

    signal symbolRequested(string symbol)
    signal addRequested(string symbol)
    signal removeRequested(string symbol)
    signal newOrderRequested(string symbol)
    signal specRequested(string symbol)
    signal columnsChanged()

    readonly property bool showSpread: vm ? vm.showSpread : true
    readonly property bool showHighLow: vm ? vm.showHighLow : false
    readonly property bool showChange: vm ? vm.showChange : true
    // Eight columns shared by the headings and the rows: 70, two stars of at least 64, four sized
    // cells, 10.
    readonly property real fixedWidth: 70 + (showSpread ? 42 : 0) + (showHighLow ? 128 : 0) + (showChange ? 52 : 0) + 10
    readonly property real starWidth: Math.max(64, (width - 16 - fixedWidth) / 2)
    readonly property real fontSize: 11.5

    function setAddCandidates(candidates: var) {
        addList.setAll(candidates, addSearch.text)
    }
    // Bottom edges of the headers and rows on screen, in the view's coordinates.
    function rowBottoms(): var {
        const out = []
        const items = list.contentItem.children
        for (let i = 0; i < items.length; ++i) {
            const d = items[i]
            if (!d.visible || d.height <= 0 || d.isHeader === undefined)
                continue
            out.push(d.mapToItem(root, 0, d.height).y)
        }
        return out
    }

    component Cell: Text {
        textFormat: Text.PlainText
        font.family: Theme.FontMono
        font.pointSize: 11.5 * 0.75
        horizontalAlignment: Text.AlignRight
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        elide: Text.ElideNone
    }
    component Heading: Text {
        textFormat: Text.PlainText
        font.family: Theme.FontUi
        font.pixelSize: 10
        color: Theme.BrushDim
        horizontalAlignment: Text.AlignRight
        anchors.verticalCenter: parent.verticalCenter
    }

    Column {
        id: column
        width: parent.width

        Rectangle {
            objectName: "Headings"
            width: parent.width
            height: 18
            color: "transparent"
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
            Item {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                Heading { x: 0; text: "SYMBOL"; horizontalAlignment: Text.AlignLeft }
                Heading { x: 70; width: root.starWidth; text: "BID" }
                Heading { x: 70 + root.starWidth; width: root.starWidth; text: "ASK" }
                Heading {
                    objectName: "SprdHeading"
                    x: 70 + 2 * root.starWidth
                    width: 42
                    text: "SPRD"
                    visible: root.showSpread
                    TipArea { tip: root.vm ? root.vm.spreadTip : "" }
                }
                Heading {
                    x: 70 + 2 * root.starWidth + (root.showSpread ? 42 : 0)
                    width: 64
                    text: "HIGH"
                    visible: root.showHighLow
                }
                Heading {
                    x: 134 + 2 * root.starWidth + (root.showSpread ? 42 : 0)
                    width: 64
                    text: "LOW"
                    visible: root.showHighLow
                }
                Heading {
                    x: 70 + 2 * root.starWidth + (root.showSpread ? 42 : 0) + (root.showHighLow ? 128 : 0)
                    width: 52
                    text: "CHG%"
                    visible: root.showChange
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 24
            color: "transparent"
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
            TextField {
                id: searchBox
                objectName: "SearchBox"
                x: 8
                width: parent.width - 16 - addSymbolButton.width - 6
                anchors.verticalCenter: parent.verticalCenter
                padding: 0
                background: null
                placeholderText: "search symbols\u2026"
                placeholderTextColor: Theme.BrushDim
                font.family: Theme.FontMono
                font.pointSize: 10.5 * 0.75
                color: Theme.BrushTxt
                selectionColor: Theme.BrushAccentFill
                text: root.vm ? root.vm.filter : ""
                onTextEdited: if (root.vm) root.vm.filter = text
            }
            Rectangle {
                id: addSymbolButton
                objectName: "AddSymbolButton"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: addText.implicitWidth + 12
                height: addText.implicitHeight + 2
                color: "transparent"
                border.width: 1
                border.color: Theme.BrushLine
                Text {
                    id: addText
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: "+ ADD"
                    font.family: Theme.FontUi
                    font.pixelSize: 10
                    color: Theme.BrushAmber
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onPressed: MenuHost.toggleFlyout(addSymbolButton, addPopup)
                }
            }
        }

        Item {
            id: clipBox
            objectName: "ClipBox"
            width: parent.width
            height: root.shownHeight >= 0 ? root.shownHeight : list.height
            clip: root.shownHeight >= 0

            ListView {
                id: list
                objectName: "List"
                width: parent.width
                height: Math.max(0, root.height - 42 - (statusText.visible ? statusText.height : 0))
                interactive: false
                reuseItems: true
                cacheBuffer: 0
                boundsBehavior: Flickable.StopAtBounds
                // Qt 6.4's qmllint cannot resolve a model type based on QAbstractItemModel, nor the delegate
                // properties the loader hands on, and takes outer ids as unqualified in delegates.
                // qmllint disable import type unqualified property
                model: MwDisplayRows { source: root.vm }
                delegate: Loader {
                    id: slot
                    required property bool isHeader
                    required property MwLiveGroupViewModel group
                    required property MwLiveRowViewModel row
                    width: ListView.view.width
                    sourceComponent: isHeader ? headerComponent : rowComponent
                }
            }
        }

        Text {
            id: statusText
            objectName: "Status"
            x: 8
            width: parent.width - 16
            topPadding: 4
            bottomPadding: 4
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: root.vm ? root.vm.status : ""
            visible: text.length > 0
            font.family: Theme.FontUi
            font.pixelSize: 10
            color: Theme.BrushDim
        }
    }

    // qmllint disable unqualified property
    Component {
        id: headerComponent
        Rectangle {
            id: header
            objectName: "GroupHeader"
            readonly property Loader slot: parent as Loader
            readonly property MwLiveGroupViewModel group: slot ? slot.group : null
            height: 20
            color: Theme.BrushP0
            Row {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                Text {
                    textFormat: Text.PlainText
                    text: header.group ? header.group.chevron : ""
                    font.family: Theme.FontUi
                    font.pixelSize: 10
                    color: Theme.BrushDim
                }
                Text {
                    textFormat: Text.PlainText
                    text: header.group ? header.group.title : ""
                    font.family: Theme.FontUi
                    font.pixelSize: 10
                    font.weight: 700
                    font.letterSpacing: 0.4
                    color: Theme.BrushSection
                }
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                cursorShape: Qt.PointingHandCursor
                onPressed: if (root.vm && header.group) root.vm.toggleCollapsed(header.group)
            }
            TipArea { tip: "Collapse / expand" }
        }
    }

    Component {
        id: rowComponent
        Item {
            id: rowItem
            objectName: "QuoteRow"
            readonly property Loader slot: parent as Loader
            readonly property MwLiveRowViewModel row: slot ? slot.row : null
            readonly property bool noFeed: row ? row.noFeed : true
            readonly property bool stale: row ? row.isStale : false
            readonly property color plainColor: stale ? Theme.BrushStale : Theme.BrushTxt
            height: 22

            Rectangle {
                objectName: "Selection"
                anchors.fill: parent
                color: Theme.BrushP2
                visible: rowItem.row ? rowItem.row.isSelected : false
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
            // A short wash behind the bid in the colour of the move, held for the price flash's 150 ms and then
            // gone: two frames a move, where a fade would draw the whole window on every frame of it.
            Rectangle {
                id: flash
                objectName: "Flash"
                x: 8 + 70
                width: root.starWidth * 2
                height: parent.height - 1
                opacity: 0
                color: rowItem.row && rowItem.row.bidDir < 0 ? Theme.BrushPriceDown : Theme.BrushPriceUp
                Timer { id: flashEnd; interval: 150; onTriggered: flash.opacity = 0 }
            }
            Connections {
                target: rowItem.row
                function onBidChanged() {
                    if (rowItem.stale)
                        return
                    flash.opacity = 0.28
                    flashEnd.restart()
                }
            }

            Item {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                anchors.bottomMargin: 1
                Cell {
                    objectName: "Arrow"
                    x: 0
                    horizontalAlignment: Text.AlignLeft
                    text: rowItem.row ? rowItem.row.tickArrow : ""
                    font.pointSize: 7.5 * 0.75
                    color: Converters.colorKeyToBrush(rowItem.row ? rowItem.row.arrowColor : "").color
                    visible: !rowItem.noFeed
                }
                Cell {
                    objectName: "Symbol"
                    x: 10
                    width: 60
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    text: rowItem.row ? rowItem.row.symbol : ""
                    color: rowItem.noFeed ? Theme.BrushDim : rowItem.plainColor
                }
                Cell {
                    objectName: "Bid"
                    x: 70
                    width: root.starWidth
                    text: rowItem.row ? rowItem.row.bid : ""
                    color: Converters.colorKeyToBrush(rowItem.row ? rowItem.row.bidColor : "").color
                    visible: !rowItem.noFeed
                }
                Cell {
                    objectName: "Ask"
                    x: 70 + root.starWidth
                    width: root.starWidth
                    text: rowItem.row ? rowItem.row.ask : ""
                    color: Converters.colorKeyToBrush(rowItem.row ? rowItem.row.askColor : "").color
                    visible: !rowItem.noFeed
                }
                Cell {
                    objectName: "Spread"
                    x: 70 + 2 * root.starWidth
                    width: 42
                    text: rowItem.row ? rowItem.row.spread : ""
                    color: rowItem.plainColor
                    visible: rowItem.row ? rowItem.row.showSpread : false
                }
                Cell {
                    x: 70 + 2 * root.starWidth + (root.showSpread ? 42 : 0)
                    width: 64
                    text: rowItem.row ? rowItem.row.high : ""
                    color: rowItem.plainColor
                    visible: rowItem.row ? rowItem.row.showHighLow : false
                }
                Cell {
                    x: 134 + 2 * root.starWidth + (root.showSpread ? 42 : 0)
                    width: 64
                    text: rowItem.row ? rowItem.row.low : ""
                    color: rowItem.plainColor
                    visible: rowItem.row ? rowItem.row.showHighLow : false
                }
                Cell {
                    objectName: "Change"
                    x: 70 + 2 * root.starWidth + (root.showSpread ? 42 : 0) + (root.showHighLow ? 128 : 0)
                    width: 52
                    text: rowItem.row ? rowItem.row.changePct : ""
                    color: Converters.colorKeyToBrush(rowItem.row ? rowItem.row.changeColor : "").color
                    visible: (rowItem.row ? rowItem.row.showChange : false) && !rowItem.noFeed
                }
                Cell {
                    objectName: "NoFeed"
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    text: "NO FEED"
                    font.family: Theme.FontUi
                    font.pointSize: 10.5 * 0.75
                    color: Theme.BrushDim
                    visible: rowItem.noFeed
                }
                Rectangle {
                    objectName: "Dot"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: 1
                    color: Converters.colorKeyToBrush(rowItem.row ? rowItem.row.changeColor : "").color
                    visible: !rowItem.noFeed
                    TipArea { tip: rowItem.row ? rowItem.row.changeTip : "" }
                }
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                cursorShape: Qt.PointingHandCursor
                onPressed: (mouse) => {
                    if (!rowItem.row)
                        return
                    if (mouse.button === Qt.RightButton) {
                        rowMenu.symbol = rowItem.row.symbol
                        MenuHost.show(rowMenu, rowItem)
                        mouse.accepted = true
                    } else {
                        root.symbolRequested(rowItem.row.symbol)
                    }
                }
                onDoubleClicked: (mouse) => {
                    if (rowItem.row && mouse.button === Qt.LeftButton)
                        root.newOrderRequested(rowItem.row.symbol)
                }
            }
        }
    }

    ThemedMenu {
        id: rowMenu
        objectName: "RowMenu"
        property string symbol
        font.family: Theme.FontMono
        ThemedMenuItem { objectName: "OpenChart"; text: "Open chart, " + rowMenu.symbol; onTriggered: root.symbolRequested(rowMenu.symbol) }
        ThemedMenuItem { text: "New order, " + rowMenu.symbol; onTriggered: root.newOrderRequested(rowMenu.symbol) }
        ThemedMenuItem { text: "Specification, " + rowMenu.symbol + "\u2026"; onTriggered: root.specRequested(rowMenu.symbol) }
        MenuSeparator {}
        ThemedMenuItem { text: "Add symbol\u2026"; onTriggered: openAdd.restart() }
        ThemedMenuItem { objectName: "Remove"; text: "Remove " + rowMenu.symbol + " from watchlist"; onTriggered: root.removeRequested(rowMenu.symbol) }
        MenuSeparator {}
        ThemedMenu {
            id: columnsMenu
            title: "Columns"
            ThemedMenuItem {
                objectName: "ColChange"
                text: "Change %"
                checkable: true
                checked: root.showChange
                onTriggered: { root.vm.showChange = !root.showChange; checked = Qt.binding(() => root.showChange); root.columnsChanged() }
            }
            ThemedMenuItem {
                objectName: "ColSpread"
                text: "Spread"
                checkable: true
                checked: root.showSpread
                onTriggered: { root.vm.showSpread = !root.showSpread; checked = Qt.binding(() => root.showSpread); root.columnsChanged() }
            }
            ThemedMenuItem {
                objectName: "ColHighLow"
                text: "Daily High / Low"
                checkable: true
                checked: root.showHighLow
                onTriggered: { root.vm.showHighLow = !root.showHighLow; checked = Qt.binding(() => root.showHighLow); root.columnsChanged() }
            }
        }
    }

    MwAddCandidates { id: addList }
    // Opening and focusing wait for the menu's own closing to finish.
    Timer { id: openAdd; interval: 0; onTriggered: if (!addPopup.opened) addPopup.open() }
    Timer { id: focusSearch; interval: 0; onTriggered: addSearch.forceActiveFocus() }

    Popup {
        id: addPopup
        objectName: "AddPopup"
        parent: addSymbolButton
        // The list inside takes the popup's width, so the width is set here, not measured.
        width: 260
        y: addSymbolButton.height + 2
        x: addSymbolButton.width - width
        padding: 0
        topPadding: 4
        bottomPadding: 4
        closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnEscape
        background: Rectangle {
            color: Theme.MenuFlyoutPresenterBackground
            border.width: 1
            border.color: Theme.MenuFlyoutPresenterBorderBrush
        }
        onOpened: {
            addSearch.text = ""
            addList.filter("")
            focusSearch.restart()
        }
        Column {
            width: addPopup.availableWidth
            Keys.onEscapePressed: (event) => { event.accepted = true; addPopup.close() }
            Item {
                width: parent.width
                height: 24
                Text {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: "ADD SYMBOL"
                    font.family: Theme.FontUi
                    font.pixelSize: 10
                    font.weight: 600
                    color: Theme.BrushAmber
                }
                Rectangle {
                    id: addClose
                    objectName: "AddClose"
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: closeText.implicitWidth + 12
                    height: parent.height
                    color: "transparent"
                    Text {
                        id: closeText
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: "\u2715"
                        font.pixelSize: 11
                        color: closeArea.containsMouse ? Theme.BrushTxt : Theme.BrushDim
                    }
                    MouseArea { id: closeArea; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onPressed: addPopup.close() }
                    TipArea { tip: "Close (Esc)" }
                }
            }
            Item {
                width: parent.width
                height: 22
                TextField {
                    id: addSearch
                    objectName: "AddSearch"
                    x: 12
                    width: parent.width - 24
                    padding: 0
                    background: null
                    placeholderText: "search symbols\u2026"
                    placeholderTextColor: Theme.BrushDim
                    font.family: Theme.FontMono
                    font.pointSize: 10.5 * 0.75
                    color: Theme.BrushTxt
                    Keys.onEscapePressed: (event) => { event.accepted = true; addPopup.close() }
                    onTextChanged: addList.filter(text)
                }
                Rectangle { x: 12; anchors.bottom: parent.bottom; width: parent.width - 24; height: 1; color: Theme.BrushLine }
            }
            ListView {
                objectName: "AddItems"
                width: parent.width
                height: Math.min(320, contentHeight)
                clip: true
                model: addList.items
                boundsBehavior: Flickable.StopAtBounds
                delegate: Rectangle {
                    id: item
                    required property var modelData
                    width: ListView.view.width
                    height: 26
                    color: itemArea.containsMouse ? Theme.MenuFlyoutItemBackgroundPointerOver : "transparent"
                    Text {
                        x: 12
                        width: 72
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: item.modelData.symbol
                        font.family: Theme.FontMono
                        font.pixelSize: 12
                        font.weight: 600
                        color: Theme.BrushTxt
                    }
                    Text {
                        x: 84
                        width: parent.width - 96
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: item.modelData.description
                        elide: Text.ElideRight
                        font.family: Theme.FontMono
                        font.pixelSize: 11
                        color: Theme.BrushMut
                    }
                    MouseArea {
                        id: itemArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onPressed: { addPopup.close(); root.addRequested(item.modelData.symbol) }
                    }
                }
            }
            Text {
                objectName: "AddEmpty"
                x: 12
                width: parent.width - 24
                topPadding: 4
                bottomPadding: 4
                textFormat: Text.PlainText
                text: addList.emptyText
                visible: addList.emptyShown
                font.family: Theme.FontMono
                font.pixelSize: 11
                color: Theme.BrushDim
            }
        }
    }
}
