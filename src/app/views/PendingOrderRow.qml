import QtQuick
import Ondel.Ui
import Ondel.App

// A pending order (or a market order at the dealer): ten cells, then modify and cancel, or for a requote
// accept and reject.
Rectangle {
    id: row
    property PositionsPanelBase panel: null
    required property var item
    readonly property var layout: item ? item.layout : null
    readonly property bool tight: layout ? layout.tight : false
    function col(key: string): var { return row.layout ? row.layout.item(key) : null }
    objectName: "PendingRow_" + (item ? item.id : "")
    width: cells.implicitWidth
    height: 24
    color: "transparent"
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushRowLine }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: mouse => { mouse.accepted = row.panel.onOrderRowPressed(row.item, mouse.button, row) || mouse.button === Qt.LeftButton }
        onDoubleClicked: row.panel.onOrderRowDoubleTapped(row.item)
    }
    TipArea { tip: row.item ? row.item.tooltip : ""; delay: 2000 }
    RuledRow {
        ruleColor: Theme.BrushColLine
        height: row.height
        width: cells.implicitWidth
        Row {
            id: cells
            height: row.height
            DockCell { col: row.col("ticket"); tight: row.tight; height: parent.height; text: row.item ? row.item.shortId : ""; font.weight: Font.DemiBold }
            DockCell { col: row.col("created"); tight: row.tight; height: parent.height; text: row.item ? row.item.created : "" }
            DockCell { col: row.col("symbol"); tight: row.tight; height: parent.height; text: row.item ? row.item.symbol : ""; font.weight: Font.DemiBold }
            DockCell { col: row.col("type"); tight: row.tight; height: parent.height; text: row.item ? row.item.type : "" }
            DockCell {
                col: row.col("side"); tight: row.tight; height: parent.height; trim: false
                text: row.item ? Converters.buySellText(row.item.isBuy) : ""; font.pixelSize: 11; font.weight: Font.Bold
                color: row.item ? Converters.buySellBrush(row.item.isBuy).color : Theme.BrushTxt
            }
            DockCell { col: row.col("lots"); tight: row.tight; height: parent.height; alignEnd: true; text: row.item ? row.item.lots : "" }
            DockCell { col: row.col("price"); tight: row.tight; height: parent.height; alignEnd: true; text: row.item ? row.item.price : "" }
            DockCell { col: row.col("sl"); tight: row.tight; height: parent.height; alignEnd: true; text: row.item ? row.item.slPlain : "" }
            DockCell { col: row.col("tp"); tight: row.tight; height: parent.height; alignEnd: true; text: row.item ? row.item.tpPlain : "" }
            DockCell { col: row.col("status"); tight: row.tight; height: parent.height; text: row.item ? row.item.statusText : "" }
            Item {
                width: 176
                height: parent.height
                Row {
                    x: 4
                    spacing: 4
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.item ? row.item.isRequoted : false
                    DockChip {
                        tag: "ACCEPT"; up: true; chipWidth: accept.implicitWidth + 12
                        tip: "Accept the dealer's offered price"
                        action: ((button, anchor) => row.panel.onAcceptRequote(row.item, button))
                        Text {
                            id: accept
                            anchors.centerIn: parent
                            text: row.item ? row.item.acceptLabel : ""
                            textFormat: Text.PlainText
                            font.family: Theme.FontNum; font.pixelSize: 10; font.weight: Font.Bold
                            color: Theme.BrushUp
                        }
                    }
                    DockChip {
                        tag: "REJECT"; closeKind: true; label: "✕ REJECT"; chipWidth: 64
                        textColor: Theme.BrushDown
                        tip: "Reject the requote (cancels the order)"
                        action: ((button, anchor) => row.panel.onRejectRequote(row.item, button))
                    }
                }
                Row {
                    x: 4
                    spacing: 4
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.item ? !row.item.isRequoted : false
                    DockChip {
                        tag: "MOD"; label: "MOD"
                        visible: row.item ? row.item.canModify : false
                        tip: "Modify entry / SL / TP"
                        action: ((button, anchor) => row.panel.onModifyOrder(row.item, button))
                    }
                    DockChip {
                        tag: "CANCEL"; label: "✕"; closeKind: true
                        textColor: Theme.BrushDown
                        tip: "Cancel"
                        action: ((button, anchor) => row.panel.onCancelOrder(row.item, button))
                    }
                }
            }
        }
    }
}
