import QtQuick
import Ondel.Ui
import Ondel.App

// The row of one open position: fourteen cells sized by the positions layout, then the actions cell
// (pinned to the view's right edge while the table is wider than the view).
Rectangle {
    id: row
    property PositionsPanelBase panel: null
    required property var item
    readonly property var layout: item ? item.layout : null
    readonly property bool tight: layout ? layout.tight : false
    function col(key: string): var { return row.layout ? row.layout.item(key) : null }
    objectName: "PositionRow_" + (item ? item.id : "")
    // The row notifies its live texts only while a view shows it.
    property var shownItem: null
    function showItem(next: var) {
        if (next === shownItem)
            return
        if (shownItem)
            shownItem.setShown(false)
        shownItem = next
        if (next)
            next.setShown(true)
    }
    onItemChanged: showItem(item)
    Component.onCompleted: showItem(item)
    Component.onDestruction: showItem(null)
    width: cells.implicitWidth
    height: 24
    color: item && item.isSelected ? Theme.ListBoxItemBackgroundSelected : "transparent"
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.BrushRowLine
    }
    HoverHandler { id: rowHover }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: mouse => { mouse.accepted = row.panel.onPositionRowPressed(row.item, mouse.button, row) || mouse.button === Qt.LeftButton }
        onDoubleClicked: row.panel.onPositionRowDoubleTapped(row.item)
    }
    TipArea {
        tip: row.item ? row.item.tooltip : ""
        delay: 2000
    }
    RuledRow {
        ruleColor: Theme.BrushColLine
        height: row.height
        width: cells.implicitWidth
        Row {
            id: cells
            height: row.height
            DockCell { col: row.col("ticket"); tight: row.tight; text: row.item ? row.item.shortId : ""; font.weight: Font.DemiBold }
            DockCell { col: row.col("opened"); tight: row.tight; text: row.item ? row.item.opened : "" }
            DockCell { col: row.col("symbol"); tight: row.tight; text: row.item ? row.item.symbol : ""; font.weight: Font.DemiBold }
            DockCell {
                col: row.col("side"); tight: row.tight; trim: false
                text: row.item ? Converters.buySellText(row.item.isBuy) : ""
                font.pixelSize: 11; font.weight: Font.Bold
                color: row.item ? Converters.buySellBrush(row.item.isBuy).color : Theme.BrushTxt
            }
            DockCell {
                col: row.col("lots"); tight: row.tight; alignEnd: true; text: row.item ? row.item.lots : ""
                color: row.item ? Converters.buySellBrush(row.item.isBuy).color : Theme.BrushTxt
            }
            DockCell { col: row.col("open"); tight: row.tight; alignEnd: true; text: row.item ? row.item.open : "" }
            DockCell {
                col: row.col("current"); tight: row.tight; alignEnd: true; text: row.item ? row.item.current : ""
                stale: row.item ? row.item.isStale : false
            }
            DockCell { col: row.col("duration"); tight: row.tight; text: row.item ? row.item.duration : "" }
            LevelCell {
                panel: row.panel; target: row.item; leg: "sl"; col: row.col("sl"); tight: row.tight
                levelText: row.item ? row.item.slPlain : ""; editText: row.item ? row.item.sl : ""
                pencilShown: row.layout ? row.layout.pencilRoom : true; rowHovered: rowHover.hovered
                tip: "Double-click to edit the stop loss"; pencilTip: "Set stop loss"
            }
            LevelCell {
                panel: row.panel; target: row.item; leg: "tp"; col: row.col("tp"); tight: row.tight
                levelText: row.item ? row.item.tpPlain : ""; editText: row.item ? row.item.tp : ""
                pencilShown: row.layout ? row.layout.pencilRoom : true; rowHovered: rowHover.hovered
                tip: "Double-click to edit the take profit"; pencilTip: "Set take profit"
            }
            DockCell { col: row.col("swap"); tight: row.tight; alignEnd: true; text: row.item ? row.item.swap : "" }
            DockCell { col: row.col("comm"); tight: row.tight; alignEnd: true; text: row.item ? row.item.comm : "" }
            DockCell {
                col: row.col("pl"); tight: row.tight; alignEnd: true; text: row.item ? row.item.plUsd : ""; font.weight: Font.DemiBold
                color: row.item ? Converters.colorKeyToBrush(row.item.plColor).color : Theme.BrushTxt
            }
            CommentBox {
                panel: row.panel; target: row.item; col: row.col("comment"); tight: row.tight
                height: row.height
            }
            // The actions cell comes after the columns and is drawn above them while pinned.
            RowActions { panel: row.panel; target: row.item; height: row.height }
        }
    }
}
