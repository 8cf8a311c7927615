import QtQuick
import Ondel.Ui

// One journal line: time, source, the timing at its end and the message.
Rectangle {
    id: row
    required property var item
    property var layout: null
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
            DockCell { col: row.col("time"); height: parent.height; text: row.item ? row.item.timeText : "" }
            DockCell { col: row.col("src"); height: parent.height; text: row.item ? row.item.sourceText : "" }
            DockCell { col: row.col("exec"); height: parent.height; alignEnd: true; text: row.item ? row.item.execText : "" }
            DockCell { col: row.col("message"); height: parent.height; text: row.item ? row.item.shown : "" }
        }
    }
}
