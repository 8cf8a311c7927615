import QtQuick
import Ondel.Ui
import Ondel.App

// One line of the history table: a closed trade, a position with its closes (chevron), or one close of
// an expanded group. Cells follow the history layout's order, widths and visibility.
Item {
    id: line
    property PositionsPanelBase panel: null
    required property var item
    readonly property var layout: item ? item.layout : null
    readonly property bool tight: layout ? layout.tight : false
    function col(key: string): var { return line.layout ? line.layout.item(key) : null }
    function shown(key: string): bool { const c = line.col(key); return c ? c.visible : false }
    objectName: "HistoryLine_" + (item ? (item.isChild ? "child_" + item.shortId : item.shortId) : "")
    width: item && item.isChild ? childPanel.implicitWidth : mainPanel.implicitWidth
    height: 24
    opacity: item ? item.rowOpacity : 1

    Rectangle {
        anchors.fill: parent
        color: line.item && line.item.isChild ? Theme.BrushP1 : "transparent"
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushRowLine }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: mouse => { mouse.accepted = line.panel.onHistoryRowPressed(line.item, mouse.button, line) }
    }
    RuledRow {
        visible: line.item ? line.item.isParentOrPlain : false
        ruleColor: Theme.BrushColLine
        width: mainPanel.implicitWidth
        height: line.height
        ColumnRowPanel {
            id: mainPanel
            layout: line.layout
            height: line.height
            Item {
                ColumnRowPanel.col: "ticket"
                visible: line.shown("ticket")
                DockCell {
                    visible: line.item ? !line.item.isGroup : false
                    height: parent.height; width: parent.width; tight: line.tight
                    text: line.item ? line.item.shortId : ""; font.weight: Font.DemiBold
                }
                Row {
                    visible: line.item ? line.item.isGroup : false
                    height: parent.height
                    Text {
                        objectName: "HistoryChevron"
                        width: 10; x: 2
                        anchors.verticalCenter: parent.verticalCenter
                        leftPadding: 2
                        text: line.item ? line.item.chevron : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 9
                        color: Theme.BrushMut
                    }
                    DockCell {
                        height: parent.height; leftPadding: 2; rightPadding: 0
                        text: line.item ? line.item.shortId : ""; font.weight: Font.DemiBold
                    }
                }
            }
            DockCell { ColumnRowPanel.col: "symbol"; visible: line.shown("symbol"); tight: line.tight; text: line.item ? line.item.symbol : ""; font.weight: Font.DemiBold }
            DockCell {
                ColumnRowPanel.col: "side"; visible: line.shown("side"); tight: line.tight; trim: false
                text: line.item ? Converters.buySellText(line.item.isBuy) : ""; font.pixelSize: 11; font.weight: Font.Bold
                color: line.item ? Converters.buySellBrush(line.item.isBuy).color : Theme.BrushTxt
            }
            DockCell { ColumnRowPanel.col: "lots"; visible: line.shown("lots"); tight: line.tight; alignEnd: true; text: line.item ? line.item.lots : "" }
            DockCell { ColumnRowPanel.col: "opened"; visible: line.shown("opened"); tight: line.tight; text: line.item ? line.item.opened : "" }
            DockCell { ColumnRowPanel.col: "open"; visible: line.shown("open"); tight: line.tight; alignEnd: true; text: line.item ? line.item.open : "" }
            Rectangle {
                ColumnRowPanel.col: "sl"
                visible: line.shown("sl")
                color: line.item && line.item.tintSl ? Theme.BrushDownTint : "transparent"
                DockCell {
                    anchors.fill: parent; tight: line.tight; alignEnd: true; text: line.item ? line.item.sl : ""
                    color: line.item && line.item.hitSl ? Theme.BrushDown : Theme.BrushTxt
                }
            }
            Rectangle {
                ColumnRowPanel.col: "tp"
                visible: line.shown("tp")
                color: line.item && line.item.tintTp ? Theme.BrushUpTint : "transparent"
                DockCell {
                    anchors.fill: parent; tight: line.tight; alignEnd: true; text: line.item ? line.item.tp : ""
                    color: line.item && line.item.hitTp ? Theme.BrushUp : Theme.BrushTxt
                }
            }
            DockCell { ColumnRowPanel.col: "closed"; visible: line.shown("closed"); tight: line.tight; text: line.item ? line.item.closed : "" }
            DockCell { ColumnRowPanel.col: "close"; visible: line.shown("close"); tight: line.tight; alignEnd: true; text: line.item ? line.item.close : "" }
            DockCell { ColumnRowPanel.col: "comm"; visible: line.shown("comm"); tight: line.tight; alignEnd: true; text: line.item ? line.item.commission : "" }
            DockCell { ColumnRowPanel.col: "swap"; visible: line.shown("swap"); tight: line.tight; alignEnd: true; text: line.item ? line.item.swap : "" }
            DockCell {
                ColumnRowPanel.col: "reason"; visible: line.shown("reason"); tight: line.tight
                text: line.item ? line.item.reason : ""; font.weight: Font.Bold
                color: !line.item ? Theme.BrushTxt : line.item.hitTp ? Theme.BrushUp : line.item.hitSl ? Theme.BrushDown : Theme.BrushTxt
            }
            DockCell { ColumnRowPanel.col: "duration"; visible: line.shown("duration"); tight: line.tight; text: line.item ? line.item.duration : "" }
            DockCell {
                ColumnRowPanel.col: "pl"; visible: line.shown("pl"); tight: line.tight; alignEnd: true
                text: line.item ? line.item.pnl : ""
                color: line.item ? Converters.boolToUpDownBrush(line.item.pnlUp).color : Theme.BrushTxt
                TipArea { tip: line.item ? line.item.pnlTip : "" }
            }
        }
    }
    RuledRow {
        visible: line.item ? line.item.isChild : false
        ruleColor: Theme.BrushColLine
        width: childPanel.implicitWidth
        height: line.height
        ColumnRowPanel {
            id: childPanel
            layout: line.layout
            height: line.height
            DockCell {
                objectName: "ChildLead"
                ColumnRowPanel.col: "ticket"; ColumnRowPanel.span: "ticket,symbol,side"
                visible: line.item ? line.item.childSpanVisible : false
                leftPadding: 16; rightPadding: 4
                text: line.item ? line.item.childLead : ""
                TipArea { tip: line.item ? line.item.childBy : "" }
            }
            DockCell { ColumnRowPanel.col: "lots"; visible: line.shown("lots"); tight: line.tight; alignEnd: true; text: line.item ? line.item.childLotsVolume : ""
                TipArea { tip: line.item ? line.item.childLots : "" } }
            DockCell { ColumnRowPanel.col: "opened"; visible: line.shown("opened"); tight: line.tight; text: line.item ? line.item.childLotsOf : ""; color: Theme.BrushMut }
            DockCell { ColumnRowPanel.col: "open"; visible: line.shown("open") }
            DockCell { ColumnRowPanel.col: "sl"; visible: line.shown("sl") }
            DockCell { ColumnRowPanel.col: "tp"; visible: line.shown("tp") }
            DockCell { ColumnRowPanel.col: "closed"; visible: line.shown("closed"); tight: line.tight; text: line.item ? line.item.childClosed : "" }
            DockCell { ColumnRowPanel.col: "close"; visible: line.shown("close"); tight: line.tight; alignEnd: true; text: line.item ? line.item.childClose : "" }
            DockCell { ColumnRowPanel.col: "comm"; visible: line.shown("comm") }
            DockCell { ColumnRowPanel.col: "swap"; visible: line.shown("swap") }
            DockCell { ColumnRowPanel.col: "reason"; visible: line.shown("reason") }
            DockCell { ColumnRowPanel.col: "duration"; visible: line.shown("duration") }
            DockCell {
                ColumnRowPanel.col: "pl"; visible: line.shown("pl"); tight: line.tight; alignEnd: true
                text: line.item ? line.item.childPnl : ""
                color: line.item ? Converters.boolToUpDownBrush(line.item.childPnlUp).color : Theme.BrushTxt
            }
        }
    }
}
