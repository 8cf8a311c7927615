import QtQuick
import Ondel.Ui
import Ondel.App

// One order of the all-orders table: eight cells, no actions.
Rectangle {
    id: row
    property PositionsPanelBase panel: null
    required property var item
    readonly property var layout: item ? item.layout : null
    function col(key: string): var { return row.layout ? row.layout.item(key) : null }
    objectName: "OrderRow_" + (item ? item.id : "")
    width: cells.implicitWidth
    height: 24
    color: "transparent"
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushRowLine }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onPressed: mouse => { mouse.accepted = row.panel.onOrdersHistoryRowPressed(row.item, mouse.button, row) }
    }
    TipArea { tip: row.item ? row.item.tooltip : ""; delay: 2000 }
    RuledRow {
        ruleColor: Theme.BrushColLine
        height: row.height
        width: cells.implicitWidth
        Row {
            id: cells
            height: row.height
            DockCell { col: row.col("ticket"); height: parent.height; text: row.item ? row.item.shortId : ""; font.weight: Font.DemiBold }
            DockCell { col: row.col("created"); height: parent.height; text: row.item ? row.item.created : "" }
            DockCell { col: row.col("symbol"); height: parent.height; text: row.item ? row.item.symbol : ""; font.weight: Font.DemiBold }
            DockCell { col: row.col("lots"); height: parent.height; alignEnd: true; text: row.item ? row.item.lots : "" }
            DockCell {
                col: row.col("side"); height: parent.height; trim: false
                text: row.item ? Converters.buySellText(row.item.isBuy) : ""; font.pixelSize: 11; font.weight: Font.Bold
                color: row.item ? Converters.buySellBrush(row.item.isBuy).color : Theme.BrushTxt
            }
            DockCell { col: row.col("type"); height: parent.height; text: row.item ? row.item.type : "" }
            DockCell { col: row.col("price"); height: parent.height; alignEnd: true; text: row.item ? row.item.price : "" }
            DockCell { col: row.col("status"); height: parent.height; text: row.item ? row.item.statusText : "" }
        }
    }
}
