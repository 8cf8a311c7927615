import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.App

// The docked market watch: title strip with the feed marks and the clock over the market watch view,
// clipped so that the list always ends on a whole row.
Rectangle {
    id: root
    property MainViewModel vm: null
    readonly property alias live: live
    readonly property alias searchBox: live.searchBox
    color: Theme.BrushBg

    signal symbolRequested(string symbol)
    signal addRequested(string symbol)
    signal removeRequested(string symbol)
    signal newOrderRequested(string symbol)
    signal specRequested(string symbol)
    signal columnsChanged()

    function setAddCandidates(candidates: var) { live.setAddCandidates(candidates) }
    function clipToWholeRows() {
        if (root.height <= 0)
            return
        const available = root.height - live.y - live.listTop
        const cut = PanelMath.wholeRowsCut(live.rowBottoms().map(b => b - live.listTop), available)
        live.shownHeight = cut
    }

    PanelTitleBar {
        id: title
        width: parent.width
        number: "1)"
        code: "MW"
        sub: root.vm ? root.vm.marketWatchTitle : ""
        Row {
            spacing: 8
            Text {
                objectName: "StaleMark"
                textFormat: Text.PlainText
                text: root.vm ? root.vm.feedStaleText : ""
                visible: root.vm ? root.vm.feedStale : false
                font.family: Theme.FontUi
                font.pointSize: 10.5 * 0.75
                font.weight: 600
                color: Theme.BrushWarn
                anchors.verticalCenter: parent.verticalCenter
                TipArea { tip: "The feed is lost. These are the last known prices. Trading resumes when it is back." }
            }
            Text {
                objectName: "LastKnownMark"
                textFormat: Text.PlainText
                text: root.vm ? root.vm.lastKnown : ""
                visible: root.vm ? root.vm.isLastKnown : false
                font.family: Theme.FontUi
                font.pointSize: 10.5 * 0.75
                font.weight: 600
                color: Theme.BrushAmber
                anchors.verticalCenter: parent.verticalCenter
                TipArea { tip: "Market data from your last session on this server. Live after sign-in." }
            }
            Text {
                objectName: "Clock"
                textFormat: Text.PlainText
                text: root.vm ? root.vm.marketWatch.clock : ""
                visible: root.vm ? !root.vm.isLastKnown : true
                font.family: Theme.FontNum
                font.pointSize: 11.5 * 0.75
                color: Theme.BrushDim
                anchors.verticalCenter: parent.verticalCenter
                TipArea { tip: root.vm ? root.vm.clockTip : "" }
            }
        }
    }

    MarketWatchView {
        id: live
        objectName: "Live"
        readonly property real listTop: 42
        y: title.height
        width: parent.width
        height: parent.height - title.height
        vm: root.vm ? root.vm.marketWatch : null
        onSymbolRequested: (symbol) => root.symbolRequested(symbol)
        onAddRequested: (symbol) => root.addRequested(symbol)
        onRemoveRequested: (symbol) => root.removeRequested(symbol)
        onNewOrderRequested: (symbol) => root.newOrderRequested(symbol)
        onSpecRequested: (symbol) => root.specRequested(symbol)
        onColumnsChanged: root.columnsChanged()
    }
    // Re-clip after every layout change of the list (rows added, filtered, collapsed, resized).
    Connections {
        target: live.list
        function onContentHeightChanged() { reclip.restart() }
        function onCountChanged() { reclip.restart() }
        function onHeightChanged() { reclip.restart() }
    }
    Timer { id: reclip; interval: 0; onTriggered: root.clipToWholeRows() }
}
