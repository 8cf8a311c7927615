pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQml.Models
import Ondel.Ui
import Ondel.Ui.Charting
import Ondel.App

// The chart panel: the title strip with the layout button and the header figures, the tool row (timeframes,
// OHLC legend, indicators, EMA, chart type, sessions, drawing), then one chart with its drawing toolbar,
// one-click strip, object list and action toast (optionally split by a correlated chart), or the 2x2 grid,
// with the margin banners over either. Presses go to the panel's code (ChartPanelBase), which raises them.
ChartPanelBase {
    id: panel
    readonly property ChartPanelViewModel m: panel.vm
    readonly property bool grid: panel.m !== null && panel.m.isGridMode
    clip: true
    mainChart: chart
    corrChartItem: corrChart
    onWidthChanged: panel.onPanelWidth(width)

    // The timeframe chips' tight padding at the tightest legend tier.
    readonly property real chipPad: panel.legendTier >= 3 ? 6 : 9

    component ToastLink: Text {
        id: link
        signal pressed()
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        font.family: Theme.FontUi
        font.pointSize: 10.5 * 72 / 96
        color: Theme.BrushMut
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onPressed: link.pressed() }
    }
    component HeaderFigure: Row {
        id: figure
        property string label
        property string value
        property color valueColor: Theme.BrushTxt
        spacing: 3
        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: figure.label
            font.family: Theme.FontUi
            font.pointSize: 11.5 * 72 / 96
            color: Theme.BrushMut
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: figure.value
            font.family: Theme.FontNum
            font.pointSize: 11.5 * 72 / 96
            font.weight: 700
            color: figure.valueColor
        }
    }
    component LegendPair: Row {
        id: pair
        property string label
        property string value
        property int size: 11
        spacing: 3
        Text {
            textFormat: Text.PlainText
            text: pair.label
            font.family: Theme.FontUi
            font.pixelSize: pair.size
            color: Theme.BrushDim
        }
        Text {
            textFormat: Text.PlainText
            text: pair.value
            font.family: Theme.FontNum
            font.pixelSize: pair.size
            color: Theme.BrushTxt
        }
    }
    component Banner: Rectangle {
        id: banner
        property string text
        property bool stopOut: false
        enabled: false
        width: Math.min(bannerText.implicitWidth + 20, Math.max(0, (parent ? parent.width : 0) - 100))
        height: bannerText.implicitHeight + 6
        radius: 4
        color: Theme.BrushP0
        border.width: 1
        border.color: Theme.BrushLine
        Text {
            id: bannerText
            x: 10
            width: banner.width - 20
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            textFormat: Text.PlainText
            text: banner.text
            font.family: Theme.FontUiSemi
            font.pixelSize: 11
            font.weight: 600
            color: banner.stopOut ? Theme.BrushDown : Theme.BrushWarn
        }
    }

    // Built anew at each press, with the chart's current style checked.
    Component {
        id: chartTypeMenu
        ThemedMenu {
            id: typeMenu
            objectName: "ChartTypeMenu"
            onClosed: typeMenu.destroy()
            ThemedMenuItem { kind: "info"; text: "Chart type"; enabled: false }
            ThemedMenuItem {
                objectName: "Style_candles"; text: "Candles"; checkable: true; checked: panel.chartStyle === "candles"
                onTriggered: panel.onChartStyleChosen("candles")
            }
            ThemedMenuItem {
                objectName: "Style_bars"; text: "Bars"; checkable: true; checked: panel.chartStyle === "bars"
                onTriggered: panel.onChartStyleChosen("bars")
            }
            ThemedMenuItem {
                objectName: "Style_line"; text: "Line"; checkable: true; checked: panel.chartStyle === "line"
                onTriggered: panel.onChartStyleChosen("line")
            }
        }
    }

    // The correlated pane's symbols, built anew at each press on its title.
    Component {
        id: corrSymbolMenu
        ThemedMenu {
            id: corrMenu
            objectName: "CorrSymbolMenu"
            onClosed: corrMenu.destroy()
            ThemedMenuItem { kind: "info"; text: "Correlated symbol"; enabled: false }
            // Qt 6.4's qmllint does not find Instantiator in its import.
            // qmllint disable
            Instantiator {
                model: panel.corrChoices
                delegate: ThemedMenuItem {
                    required property string modelData
                    objectName: "CorrSymbol_" + modelData
                    text: modelData
                    checkable: true
                    checked: modelData.toUpperCase() === panel.corrSymbol.toUpperCase()
                    onTriggered: panel.onCorrSymbolChosen(modelData)
                }
                onObjectAdded: (index, object) => corrMenu.insertItem(index + 1, object)
                onObjectRemoved: (index, object) => corrMenu.removeItem(object)
            }
            // qmllint enable
        }
    }
    Connections {
        target: panel
        function onCorrMenuRequested(anchor) { MenuHost.show(corrSymbolMenu.createObject(anchor), anchor) }
    }

    Rectangle { anchors.fill: parent; color: Theme.BrushBg }

    PanelTitleBar {
        id: title
        objectName: "ChartTitle"
        width: panel.width
        number: panel.m ? panel.m.panelNumber : ""
        code: panel.m ? panel.m.panelCode : ""
        sub: panel.m ? panel.m.chartSubShown : ""

        Row {
            objectName: "HeaderCluster"
            spacing: 8
            Rectangle {
                id: layoutButton
                objectName: "LayoutButton"
                anchors.verticalCenter: parent.verticalCenter
                width: layoutRow.implicitWidth + 16
                height: layoutRow.implicitHeight + 4
                color: "transparent"
                border.width: 1
                border.color: Theme.BrushLine
                Row {
                    id: layoutRow
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Rectangle {
                        objectName: "SingleIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 12
                        color: "transparent"
                        border.width: 1.5
                        border.color: panel.grid ? Theme.BrushDim : Theme.BrushAccentFill
                    }
                    Rectangle {
                        id: gridIcon
                        objectName: "GridIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 12
                        color: "transparent"
                        border.width: 1.5
                        border.color: panel.grid ? Theme.BrushAccentFill : Theme.BrushDim
                        Rectangle { x: 6.25; width: 1.5; height: parent.height; color: gridIcon.border.color }
                        Rectangle { y: 5.25; width: parent.width; height: 1.5; color: gridIcon.border.color }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: panel.m ? panel.m.layoutLabel : ""
                        font.family: Theme.FontUi
                        font.pixelSize: 10
                        color: Theme.BrushMut
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton | Qt.MiddleButton
                    cursorShape: Qt.PointingHandCursor
                    onPressed: (mouse) => {
                        if (mouse.button === Qt.RightButton)
                            MenuHost.toggleFlyout(layoutButton, layoutMenu)
                        else
                            panel.onLayoutPressed()
                    }
                }
                TipArea { tip: "Layout" }
                ChartMenuFlyout {
                    id: layoutMenu
                    objectName: "LayoutMenu"
                    x: layoutButton.width - width
                    ChartMenuHead { text: "CHART LAYOUT" }
                    ChartMenuRow { objectName: "LayoutSingle"; tag: "single"; text: "Single"; onPressed: (tag) => { layoutMenu.close(); panel.onLayoutItemPressed(tag) } }
                    ChartMenuRow { objectName: "LayoutGrid"; tag: "grid"; text: "Grid 2\u00D72"; onPressed: (tag) => { layoutMenu.close(); panel.onLayoutItemPressed(tag) } }
                    ChartMenuSep {}
                    ChartMenuCheck {
                        objectName: "CrosshairSync"
                        text: "Crosshair sync (grid)"
                        checked: panel.m !== null && panel.m.crosshairSync
                        onToggled: if (panel.m) panel.m.crosshairSync = checked
                    }
                    ChartMenuNote { text: "Double-click a cell: maximize / restore" }
                }
            }
            Item {
                objectName: "HdrHoverSlot"
                anchors.verticalCenter: parent.verticalCenter
                width: 92
                height: hoverTime.implicitHeight
                clip: true
                Text {
                    id: hoverTime
                    objectName: "HdrHoverTime"
                    width: parent.width
                    horizontalAlignment: Text.AlignRight
                    textFormat: Text.PlainText
                    text: panel.m ? panel.m.hoverTime : ""
                    opacity: panel.m && panel.m.hasHover ? 1 : 0.45
                    font.family: Theme.FontNum
                    font.pointSize: 11.5 * 72 / 96
                    font.weight: 700
                    color: Theme.BrushTxt
                }
            }
            HeaderFigure {
                objectName: "HdrLast"
                anchors.verticalCenter: parent.verticalCenter
                label: "LAST"
                value: panel.m ? panel.m.chartLast : ""
            }
            HeaderFigure {
                objectName: "HdrChg"
                anchors.verticalCenter: parent.verticalCenter
                visible: panel.m !== null && panel.m.hasChartChg
                label: "CHG"
                value: panel.m ? panel.m.chartChg : ""
                valueColor: panel.m && panel.m.chartChgUp ? Theme.BrushPriceUp : Theme.BrushPriceDown
            }
            HeaderFigure {
                objectName: "HdrVol"
                anchors.verticalCenter: parent.verticalCenter
                visible: panel.hdrVolShown && panel.m !== null && panel.m.hasChartVol
                label: "VOL"
                value: panel.m ? panel.m.chartVol : ""
            }
        }
    }

    Item {
        id: body
        objectName: "ChartBody"
        y: title.height
        width: panel.width
        height: Math.max(0, panel.height - title.height)

        // ---- one chart ----
        Item {
            id: singleView
            objectName: "SingleView"
            anchors.fill: parent
            visible: !panel.grid

            Rectangle {
                id: toolRow
                objectName: "ToolRow"
                width: parent.width
                height: 24
                color: Theme.BrushP0
                Rectangle { width: parent.width; height: 1; color: Theme.BrushLine }

                Row {
                    id: tfChips
                    objectName: "TimeframeChips"
                    y: 1
                    Repeater {
                        model: [["M1", "1M"], ["M5", "5M"], ["M15", "15M"], ["M30", "30M"], ["H1", "1H"], ["H4", "4H"], ["D1", "D"], ["W1", "W"]]
                        delegate: ChartChip {
                            id: tfChip
                            required property var modelData
                            readonly property bool lit: panel.m !== null && panel.m.chartTf === modelData[0]
                            objectName: "Tf_" + modelData[0]
                            text: modelData[1]
                            padH: panel.chipPad
                            ruleRight: true
                            height: 23
                            color: lit ? Theme.BrushAccentFill : "transparent"
                            textColor: lit ? Theme.BrushOnAccent : Theme.BrushMut
                            onPressed: panel.onTimeframePressed(tfChip.modelData[0])
                        }
                    }
                }
                Item {
                    id: legendHost
                    objectName: "HoverLegendHost"
                    x: tfChips.width + 12
                    width: Math.max(0, tools.x - x - 8)
                    height: parent.height
                    clip: true
                    enabled: false
                    visible: panel.m !== null && panel.m.hasLegend && panel.showOhlcBar
                    Row {
                        id: legend
                        objectName: "HoverLegend"
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: panel.legendTier >= 2 ? 6 : 8
                        LegendPair {
                            id: pairO; objectName: "LegendO"; visible: legendHost.pairsShown > 0
                            size: panel.legendTier >= 2 ? 10 : 11; label: "O"; value: panel.m ? panel.m.shownOpen : ""
                        }
                        LegendPair {
                            id: pairH; objectName: "LegendH"; visible: legendHost.pairsShown > 1
                            size: panel.legendTier >= 2 ? 10 : 11; label: "H"; value: panel.m ? panel.m.shownHigh : ""
                        }
                        LegendPair {
                            id: pairL; objectName: "LegendL"; visible: legendHost.pairsShown > 2
                            size: panel.legendTier >= 2 ? 10 : 11; label: "L"; value: panel.m ? panel.m.shownLow : ""
                        }
                        LegendPair {
                            id: pairC; objectName: "LegendC"; visible: legendHost.pairsShown > 3
                            size: panel.legendTier >= 2 ? 10 : 11; label: "C"; value: panel.m ? panel.m.shownClose : ""
                        }
                        Text {
                            objectName: "LegendChange"
                            visible: panel.legendTier === 0
                            textFormat: Text.PlainText
                            text: panel.m ? panel.m.shownChange : ""
                            font.family: Theme.FontNum
                            font.pixelSize: 11
                            color: panel.m && panel.m.shownChangeUp ? Theme.BrushPriceUp : Theme.BrushPriceDown
                        }
                    }
                    // Even the tightest tier may not fit: show the pairs that fit whole, never a number cut in two.
                    readonly property int pairsShown: {
                        let end = 0
                        let n = 0
                        for (const pair of [pairO, pairH, pairL, pairC]) {
                            end += (n > 0 ? legend.spacing : 0) + pair.implicitWidth
                            if (end > legendHost.width)
                                break
                            ++n
                        }
                        return n
                    }
                    // The widths at each tier, measured beside the legend so the fit never toggles what it measures.
                    TextMetrics { id: wide; font.family: Theme.FontNum; font.pixelSize: 11 }
                    TextMetrics { id: narrow; font.family: Theme.FontNum; font.pixelSize: 10 }
                    function need(tier: int): real {
                        const m = panel.m
                        if (!m)
                            return 0
                        const values = ["O", m.shownOpen, "H", m.shownHigh, "L", m.shownLow, "C", m.shownClose]
                        const metrics = tier >= 2 ? narrow : wide
                        let total = 0
                        for (const v of values) {
                            metrics.text = v
                            total += metrics.advanceWidth
                        }
                        total += 4 * 3 + 3 * (tier >= 2 ? 6 : 8)
                        if (tier === 0) {
                            wide.text = m.shownChange
                            total += 8 + wide.advanceWidth
                        }
                        return total
                    }
                    function fit(reset: bool): void {
                        if (toolRow.width <= 0)
                            return
                        const room = Math.max(0, tools.x - tfChips.width - 20)
                        panel.fitLegend(room, need(0), need(1), need(2), reset)
                    }
                    // Refit when the bar resizes (from the widest tier) or the legend's texts change (from the last).
                    readonly property real barWidth: toolRow.width
                    readonly property string texts: panel.m ? panel.m.shownOpen + "|" + panel.m.shownHigh + "|" + panel.m.shownLow
                                                               + "|" + panel.m.shownClose + "|" + panel.m.shownChange : ""
                    property bool refitFromWidest: false
                    onBarWidthChanged: { legendHost.refitFromWidest = true; refit.restart() }
                    onTextsChanged: refit.restart()
                    Timer {
                        id: refit
                        interval: 0
                        onTriggered: {
                            legendHost.fit(legendHost.refitFromWidest)
                            legendHost.refitFromWidest = false
                        }
                    }
                }
                Row {
                    id: tools
                    objectName: "ToolChips"
                    y: 1
                    anchors.right: parent.right
                    ChartChip {
                        height: 23
                        id: studiesButton
                        objectName: "StudiesButton"
                        color: Theme.BrushP2
                        text: panel.m ? panel.m.studiesLabel : "STUDIES"
                        textColor: Theme.BrushTxt
                        onPressed: MenuHost.toggleFlyout(studiesButton, studiesMenu)
                        ChartMenuFlyout {
                            id: studiesMenu
                            objectName: "StudiesMenu"
                            minimumWidth: 260
                            x: studiesButton.width - width
                            Item {
                                width: parent.width
                                height: studiesHead.implicitHeight
                                ChartMenuHead { id: studiesHead; text: "ADD INDICATOR" }
                                Text {
                                    anchors.right: parent.right
                                    rightPadding: 12
                                    topPadding: 6
                                    textFormat: Text.PlainText
                                    text: panel.m ? panel.m.indicatorCountText : ""
                                    font.family: Theme.FontUi
                                    font.pointSize: 10.5 * 72 / 96
                                    color: Theme.BrushDim
                                }
                            }
                            ThemedTextField {
                                id: indicatorSearch
                                objectName: "IndicatorSearch"
                                x: 12
                                width: parent.width - 24
                                placeholderText: "Search indicators"
                                onTextChanged: panel.onIndicatorSearch(text)
                            }
                            ChartMenuSep { topMargin: 6; bottomMargin: 2 }
                            Flickable {
                                objectName: "StudyList"
                                width: parent.width
                                height: Math.min(studyColumn.implicitHeight, 360)
                                contentHeight: studyColumn.implicitHeight
                                clip: true
                                boundsBehavior: Flickable.StopAtBounds
                                Column {
                                    id: studyColumn
                                    width: parent.width
                                    Repeater {
                                        model: panel.m ? panel.m.studies : null
                                        delegate: Column {
                                            id: studyRow
                                            required property StudyToggleViewModel item
                                            width: studyColumn.width
                                            visible: studyRow.item.shown
                                            ChartMenuHead {
                                                visible: studyRow.item.hasGroupHeading
                                                topPadding: 8
                                                bottomPadding: 2
                                                text: studyRow.item.groupHeading
                                            }
                                            ChartMenuRow {
                                                objectName: "Study_" + studyRow.item.name
                                                padV: 4
                                                strong: true
                                                text: studyRow.item.name
                                                sub: studyRow.item.subLine
                                                onPressed: panel.onAddIndicatorPressed(studyRow.item)
                                            }
                                        }
                                    }
                                }
                            }
                            ChartMenuSep {}
                            ChartMenuHead { text: "CHART" }
                            ChartMenuCheck {
                                objectName: "OneClickPanelCheck"
                                visible: panel.m !== null && panel.m.isLive
                                text: "One-click panel"
                                checked: panel.m !== null && panel.m.oneClickPanelShown
                                onToggled: if (panel.m) panel.m.oneClickPanelShown = checked
                            }
                            ChartMenuCheck {
                                objectName: "SessionsCheck"
                                text: "Sessions"
                                sub: "ASIA \u00B7 LONDON \u00B7 NY"
                                checked: panel.m !== null && panel.m.showSessions
                                onToggled: if (panel.m) panel.m.showSessions = checked
                            }
                        }
                    }
                    ChartChip {
                        height: 23
                        objectName: "EmaChip"
                        visible: panel.m !== null && panel.m.emaChipVisible
                        tip: "EMA 20 / 50"
                        text: "EMA 20/50"
                        textColor: panel.m && panel.m.emaChipLit ? Theme.BrushAmber : Theme.BrushDim
                        onPressed: panel.onEmaPressed()
                    }
                    ChartChip {
                        height: 23
                        id: chartTypeChip
                        objectName: "ChartTypeChip"
                        tip: "Chart type"
                        text: panel.chartTypeText
                        onPressed: MenuHost.show(chartTypeMenu.createObject(chartTypeChip), chartTypeChip)
                    }
                    ChartChip {
                        height: 23
                        objectName: "SessionsChip"
                        text: "SESSIONS"
                        textColor: panel.m && panel.m.sessionsChipLit ? Theme.BrushAmber : Theme.BrushDim
                        onPressed: panel.onSessionsPressed()
                    }
                    ChartChip {
                        height: 23
                        id: drawButton
                        objectName: "DrawButton"
                        text: panel.m ? panel.m.drawLabel : "DRAW"
                        textColor: panel.m && panel.m.drawChipLit ? Theme.BrushAmber : Theme.BrushDim
                        onPressed: MenuHost.toggleFlyout(drawButton, drawMenu)
                        ChartMenuFlyout {
                            id: drawMenu
                            objectName: "DrawMenu"
                            x: drawButton.width - width
                            ChartMenuHead { text: "DRAWING TOOLS" }
                            Repeater {
                                model: [["TrendLine", "Trend line"], ["HorizontalLine", "Horizontal line"], ["Ray", "Ray"],
                                        ["Rectangle", "Rectangle"], ["Fibonacci", "Fibonacci retracement"]]
                                delegate: ChartMenuRow {
                                    required property var modelData
                                    objectName: "Draw_" + modelData[0]
                                    tag: modelData[0]
                                    text: modelData[1]
                                    onPressed: (tag) => { drawMenu.close(); panel.onToolPressed(tag) }
                                }
                            }
                            ChartMenuSep {}
                            ChartMenuRow {
                                objectName: "Draw___clear"
                                tag: "__clear"
                                text: ("Clear all drawings " + (panel.m ? panel.m.drawingsCount : "")).trim()
                                textColor: Theme.BrushDown
                                onPressed: (tag) => { drawMenu.close(); panel.onToolPressed(tag) }
                            }
                            ChartMenuRow {
                                objectName: "Draw___settings"
                                tag: "__settings"
                                text: "Chart settings\u2026"
                                textColor: Theme.BrushMut
                                onPressed: (tag) => { drawMenu.close(); panel.onToolPressed(tag) }
                            }
                        }
                    }
                }
            }

            Item {
                id: splitHost
                objectName: "SplitHost"
                y: toolRow.height
                width: parent.width
                height: Math.max(0, parent.height - toolRow.height)
                // The correlated pane takes 0.67 of the main chart's share of the height, never less than 160.
                readonly property real splitterHeight: panel.correlated ? 5 : 0
                readonly property real corrHeight: panel.correlated
                    ? Math.min(Math.max(panel.corrMinHeight, (height - splitterHeight) * panel.corrShare / (1 + panel.corrShare)), height - splitterHeight)
                    : 0
                property real dragged: -1
                readonly property real corrShown: dragged >= 0 && panel.correlated
                    ? Math.min(Math.max(panel.corrMinHeight, dragged), height - splitterHeight) : corrHeight
                onHeightChanged: dragged = -1

                Item {
                    id: mainArea
                    objectName: "MainChartArea"
                    width: parent.width
                    height: Math.max(0, splitHost.height - splitHost.splitterHeight - splitHost.corrShown)

                    DrawingToolbar {
                        id: drawTools
                        objectName: "DrawTools"
                        height: parent.height
                        chart: chart
                    }
                    Item {
                        id: overlay
                        objectName: "ChartOverlay"
                        x: drawTools.width
                        width: parent.width - drawTools.width
                        height: parent.height
                        // The room the strip, or its handle, takes at the chart's top left, told after layout.
                        readonly property real chromeW: strip.visible && strip.width > 0 ? strip.width + strip.x
                            : handle.visible && handle.width > 0 ? handle.width + handle.x : 0
                        readonly property real chromeB: strip.visible && strip.height > 0 ? strip.height + strip.y
                            : handle.visible && handle.height > 0 ? handle.height + handle.y : 0
                        onChromeWChanged: chromeTold.restart()
                        onChromeBChanged: chromeTold.restart()
                        Timer {
                            id: chromeTold
                            interval: 0
                            onTriggered: panel.setOneClickChrome(overlay.chromeW, overlay.chromeB)
                        }

                        // qmllint disable
                        // The chart item is a C++ type the linter does not see as an item from this module.
                        ChartControlView {
                            id: chart
                            objectName: "Chart"
                            anchors.fill: parent
                            opacity: panel.m && panel.m.isLastKnown ? 0.6 : 1
                        }
                        ChartContextMenu { anchors.fill: chart; chart: chart }
                        // qmllint enable
                        OneClickStrip {
                            id: strip
                            objectName: "OneClickWidget"
                            x: 6
                            y: 6
                            host: panel
                            visible: panel.m !== null && panel.m.oneClickPanelVisible
                        }
                        DrawingStyleBar {
                            id: styleBar
                            objectName: "DrawingToolbar"
                            chart: chart
                            // The bar's settings button asks the panel, whose coordinator opens the dialog.
                            Component.onCompleted: styleBar.source.SettingsRequested.connect(panel.onDrawingSettingsPressed)
                        }
                        DrawingObjectList {
                            id: objectList
                            objectName: "ObjectList"
                            chart: chart
                            anchors.right: parent.right
                            anchors.rightMargin: 76
                            y: 8
                        }
                        Rectangle {
                            id: handle
                            objectName: "OneClickHandle"
                            x: 6
                            y: 6
                            visible: panel.m !== null && panel.m.oneClickHandleVisible
                            // The handle's own theme, as the strip's: the other variant over a chart of that variant.
                            readonly property ThemeScope handleScope: ThemeScope {
                                objectName: "OcHandleScope"
                                requested: panel.chromeVariant
                            }
                            width: handleText.implicitWidth + 14
                            height: handleText.implicitHeight + 4
                            color: handle.handleScope.BrushP0
                            border.width: 1
                            border.color: handle.handleScope.BrushLine
                            Text {
                                id: handleText
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: "\u203A"
                                font.family: handle.handleScope.FontUiSemi
                                font.pixelSize: 14
                                font.weight: 700
                                color: handle.handleScope.BrushMut
                            }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onPressed: panel.onOneClickShow() }
                            TipArea { tip: "One-click panel" }
                        }
                        Rectangle {
                            id: toast
                            objectName: "ActionToast"
                            x: 6
                            y: parent.height - height - 26
                            visible: panel.m !== null && panel.m.actionResult.length > 0
                            width: Math.min(toastColumn.implicitWidth + 16, Math.max(0, parent.width - 12))
                            height: toastColumn.implicitHeight + 6
                            color: Theme.BrushP0
                            border.width: 1
                            border.color: Converters.colorKeyToBrush(panel.m ? panel.m.actionResultTone : "").color
                            TipArea { tip: panel.m ? panel.m.actionResultTip : undefined }
                            Column {
                                id: toastColumn
                                x: 8
                                y: 3
                                width: toast.width - 16
                                spacing: 3
                                Row {
                                    spacing: 8
                                    Text {
                                        objectName: "ActionText"
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: Math.min(implicitWidth, Math.max(0, toastColumn.width - x))
                                        elide: Text.ElideRight
                                        textFormat: Text.PlainText
                                        text: panel.m ? panel.m.actionResultShown : ""
                                        font.family: Theme.FontUi
                                        font.pointSize: 10.5 * 72 / 96
                                        color: Theme.BrushTxt
                                    }
                                    ToastLink {
                                        objectName: "ActionWhy"
                                        visible: panel.m !== null && panel.m.actionResultHasDetail
                                        text: "why?"
                                        font.underline: true
                                        onPressed: panel.onActionWhy()
                                    }
                                    ToastLink {
                                        objectName: "ActionFolder"
                                        visible: panel.m !== null && panel.m.actionHasFolder
                                        text: "Open folder"
                                        font.underline: true
                                        onPressed: panel.onActionFolder()
                                    }
                                    ToastLink {
                                        objectName: "ActionDismiss"
                                        visible: panel.m !== null && panel.m.actionResultDismissable
                                        text: "\u2715"
                                        onPressed: panel.onActionDismiss()
                                    }
                                }
                                Text {
                                    objectName: "ActionWhyText"
                                    visible: panel.m !== null && panel.m.actionWhyOpen
                                    width: Math.min(implicitWidth, 380)
                                    wrapMode: Text.WordWrap
                                    textFormat: Text.PlainText
                                    text: panel.m ? panel.m.actionResultDetail : ""
                                    font.family: Theme.FontUi
                                    font.pointSize: 10.5 * 72 / 96
                                    color: Theme.BrushMut
                                }
                            }
                        }
                    }
                }
                Rectangle {
                    id: corrSplitter
                    objectName: "CorrSplitter"
                    visible: panel.correlated
                    y: mainArea.height
                    width: parent.width
                    height: splitHost.splitterHeight
                    color: Theme.BrushLine
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.SizeVerCursor
                        property real start: 0
                        property real from: 0
                        onPressed: (mouse) => { start = splitHost.corrShown; from = mapToItem(splitHost, mouse.x, mouse.y).y }
                        onPositionChanged: (mouse) => { splitHost.dragged = start - (mapToItem(splitHost, mouse.x, mouse.y).y - from) }
                    }
                }
                Item {
                    id: corrPane
                    objectName: "CorrPane"
                    visible: panel.correlated
                    y: mainArea.height + splitHost.splitterHeight
                    width: parent.width
                    height: splitHost.corrShown
                    Rectangle {
                        id: corrHead
                        width: parent.width
                        height: corrTitleRow.implicitHeight + 8
                        color: Theme.BrushP1
                        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine }
                        Rectangle {
                            id: corrPick
                            objectName: "CorrPick"
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            width: corrTitleRow.implicitWidth + 4
                            height: corrTitleRow.implicitHeight + 2
                            radius: 3
                            color: "transparent"
                            Row {
                                id: corrTitleRow
                                x: 2
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 4
                                Text {
                                    objectName: "CorrTitle"
                                    anchors.verticalCenter: parent.verticalCenter
                                    textFormat: Text.PlainText
                                    text: panel.corrTitle
                                    font.family: Theme.FontUiSemi
                                    font.pointSize: 10.5 * 72 / 96
                                    font.weight: 600
                                    color: Theme.BrushMut
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    textFormat: Text.PlainText
                                    text: "\u25BE"
                                    font.family: Theme.FontUi
                                    font.pixelSize: 10
                                    color: Theme.BrushMut
                                }
                            }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onPressed: panel.onCorrPick(corrPick) }
                            TipArea { tip: "Change the symbol of this pane" }
                        }
                        Item {
                            objectName: "CorrClose"
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            Text {
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: "\u2715"
                                font.family: Theme.FontUi
                                font.pixelSize: 11
                                color: Theme.BrushMut
                            }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onPressed: panel.onCorrClose() }
                            TipArea { tip: "Close the correlated chart (or double-click it)" }
                        }
                    }
                    // qmllint disable
                    // The chart item is a C++ type the linter does not see as an item from this module.
                    ChartControlView {
                        id: corrChart
                        objectName: "CorrChart"
                        y: corrHead.height
                        width: corrPane.width
                        height: Math.max(0, corrPane.height - corrHead.height)
                    }
                    ChartContextMenu { anchors.fill: corrChart; chart: corrChart }
                    // qmllint enable
                }
            }
        }

        // ---- the 2x2 grid: 1 px rules between the cells ----
        Rectangle {
            id: gridView
            objectName: "GridView"
            anchors.fill: parent
            visible: panel.grid
            color: Theme.BrushLine
            // Whole pixels: a chart placed at half a pixel is drawn blurred, its labels seemingly doubled.
            readonly property int cellW: Math.floor((width - 1) / 2)
            readonly property int cellH: Math.floor((height - 1) / 2)
            Repeater {
                model: 4
                delegate: ChartGridCell {
                    id: gridCell
                    required property int index
                    objectName: "Cell" + index
                    x: (gridCell.index % 2) * (gridView.cellW + 1)
                    y: Math.floor(gridCell.index / 2) * (gridView.cellH + 1)
                    width: gridCell.index % 2 === 0 ? gridView.cellW : Math.floor(gridView.width) - gridView.cellW - 1
                    height: gridCell.index < 2 ? gridView.cellH : Math.floor(gridView.height) - gridView.cellH - 1
                    vm: panel.vm ? panel.cellVm(gridCell.index) : null
                    onFocusRequested: panel.onCellFocus(gridCell.index)
                    onSymbolRequested: (symbol) => panel.onCellSymbol(gridCell.index, symbol)
                    onTimeframeRequested: (timeframe) => panel.onCellTimeframe(gridCell.index, timeframe)

                    // Only the focused cell shows the margin banner.
                    Banner {
                        objectName: "MarginBannerCell" + gridCell.index
                        text: panel.m ? panel.m.marginBanner : ""
                        stopOut: panel.m !== null && panel.m.marginBannerStopOut
                        visible: panel.m !== null && panel.m.marginBannerGrid && gridCell.focused
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        y: 30
                    }
                }
            }
        }

        Banner {
            objectName: "MarginBannerSingle"
            text: panel.m ? panel.m.marginBanner : ""
            stopOut: panel.m !== null && panel.m.marginBannerStopOut
            visible: panel.m !== null && panel.m.marginBannerSingle
            anchors.right: parent.right
            anchors.rightMargin: 84
            y: 30
        }
    }
}
