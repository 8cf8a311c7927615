import QtQuick
import Ondel.Ui

// One balance transaction: date, type and amount (coloured by sign), reason and status.
Rectangle {
    id: row
    required property var item
    readonly property var layout: item ? item.layout : null
    function col(key: string): var { return row.layout ? row.layout.item(key) : null }
    width: cells.implicitWidth
    height: 24
    color: "transparent"
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushRowLine }
    RuledRow {
        ruleColor: Theme.BrushColLine
        height: row.height
        width: cells.implicitWidth
        Row {
            id: cells
            height: row.height
            DockCell { col: row.col("date"); height: parent.height; text: row.item ? row.item.dateText : "" }
            DockCell {
                col: row.col("type"); height: parent.height; text: row.item ? row.item.typeLabel : ""; font.weight: Font.Bold
                color: row.item ? Converters.boolToUpDownBrush(row.item.creditUp).color : Theme.BrushTxt
            }
            DockCell {
                col: row.col("amount"); height: parent.height; alignEnd: true; text: row.item ? row.item.amountText : ""
                color: row.item ? Converters.boolToUpDownBrush(row.item.creditUp).color : Theme.BrushTxt
            }
            DockCell { col: row.col("reason"); height: parent.height; text: row.item ? row.item.reason : "" }
            DockCell { col: row.col("status"); height: parent.height; text: row.item ? row.item.status : "" }
        }
    }
}
