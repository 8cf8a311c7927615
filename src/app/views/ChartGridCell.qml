pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.Ui.Charting
import Ondel.App

// One cell of the chart grid: a small chart under its own header (symbol button with a search list, last
// price, day high and low, status, seven timeframe chips). A press anywhere focuses the cell.
Rectangle {
    id: cell
    property ChartGridCellViewModel vm: null
    readonly property ChartControlView chartControl: chart
    signal focusRequested()
    signal symbolRequested(string symbol)
    signal timeframeRequested(string timeframe)

    readonly property bool focused: cell.vm !== null && cell.vm.isFocused
    color: Theme.BrushBg
    border.width: cell.focused ? 1.5 : 1
    border.color: cell.focused ? Theme.BrushAccent : Theme.BrushLine

    Rectangle {
        id: header
        objectName: "CellHeader"
        x: cell.border.width
        y: cell.border.width
        width: cell.width - 2 * cell.border.width
        height: 28
        color: Theme.BrushP0
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine }

        Row {
            id: left
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            width: chips.x - 8 - 6
            spacing: 6
            clip: true
            Item {
                id: symbolButton
                objectName: "SymbolButton"
                width: symbolText.implicitWidth
                height: header.height - 1
                Text {
                    id: symbolText
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: cell.vm ? cell.vm.symbolLabel : "--  \u25BE"
                    font.family: Theme.FontUiSemi
                    font.pointSize: 11.5 * 72 / 96
                    font.weight: 600
                    color: Theme.BrushTxt
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onPressed: {
                        cell.focusRequested()
                        if (cell.vm)
                            cell.vm.filterSymbols("")
                        symbolSearch.text = ""
                        MenuHost.toggleFlyout(symbolButton, symbolFlyout)
                    }
                }
                ChartMenuFlyout {
                    id: symbolFlyout
                    objectName: "SymbolFlyout"
                    minimumWidth: 160
                    onOpened: symbolSearch.forceActiveFocus()
                    ThemedTextField {
                        id: symbolSearch
                        objectName: "SymbolSearch"
                        x: 8
                        width: parent.width - 16
                        placeholderText: "Search symbol"
                        onTextChanged: if (cell.vm) cell.vm.filterSymbols(text)
                    }
                    Item { width: 1; height: 4 }
                    ListView {
                        objectName: "SymbolList"
                        width: parent.width
                        height: Math.min(count * 28, 320)
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: cell.vm ? cell.vm.shownSymbols : []
                        delegate: ChartMenuRow {
                            required property string modelData
                            width: ListView.view.width
                            tag: modelData
                            text: modelData
                            onPressed: (tag) => {
                                symbolFlyout.close()
                                cell.symbolRequested(tag)
                            }
                        }
                    }
                }
            }
            Text {
                objectName: "CellPrice"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: cell.vm ? cell.vm.priceText : ""
                font.family: Theme.FontNum
                font.pixelSize: 11
                font.weight: 600
                color: cell.vm && cell.vm.priceLive ? Theme.BrushOk : Theme.BrushDim
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: cell.vm ? cell.vm.highLowText : ""
                font.family: Theme.FontNum
                font.pointSize: 9.5 * 72 / 96
                color: Theme.BrushDim
            }
            Text {
                objectName: "CellStatus"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, left.width - x)
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: cell.vm ? cell.vm.status : ""
                font.family: Theme.FontUi
                font.pointSize: 9.5 * 72 / 96
                color: Theme.BrushAmber
            }
        }
        Row {
            id: chips
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Repeater {
                model: [["M1", "1M"], ["M5", "5M"], ["M15", "15M"], ["M30", "30M"], ["H1", "1H"], ["H4", "4H"], ["D1", "D"]]
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    readonly property bool lit: cell.vm !== null && cell.vm.timeframe === modelData[0]
                    objectName: "CellTf_" + modelData[0]
                    width: chipText.implicitWidth + 10
                    height: chipText.implicitHeight + 4
                    radius: 4
                    color: lit ? Theme.BrushAccentFill : "transparent"
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: chip.modelData[1]
                        font.family: Theme.FontUi
                        font.pointSize: 9.5 * 72 / 96
                        color: chip.lit ? Theme.BrushOnAccent : Theme.BrushMut
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onPressed: {
                            cell.focusRequested()
                            cell.timeframeRequested(chip.modelData[0])
                        }
                    }
                }
            }
        }
    }

    // qmllint disable
    // The chart item is a C++ type the linter does not see as an item from this module.
    ChartControlView {
        id: chart
        objectName: "Chart"
        // On whole pixels whatever the frame's width, else the chart is drawn blurred.
        x: Math.ceil(cell.border.width)
        y: Math.ceil(header.y + header.height)
        width: Math.floor(cell.width) - 2 * chart.x
        height: Math.max(0, Math.floor(cell.height) - chart.y - chart.x)
        opacity: cell.vm && cell.vm.isLastKnown ? 0.6 : 1
    }
    ChartContextMenu { anchors.fill: chart; chart: chart }
    // qmllint enable

    // The frame's press, also over the chart (the press goes on to it); the symbol button and the chips focus
    // the cell themselves, so they are left out here.
    MouseArea {
        anchors.fill: parent
        onPressed: (mouse) => {
            mouse.accepted = false
            const inButton = symbolButton.contains(symbolButton.mapFromItem(cell, mouse.x, mouse.y))
            const inChips = chips.contains(chips.mapFromItem(cell, mouse.x, mouse.y))
            if (!inButton && !inChips)
                cell.focusRequested()
        }
    }
}
