import QtQuick
import Ondel.Ui
import Ondel.App

// The actions cell of a position row: break-even, part close, share, reverse, more and close, or the
// badge of a close waiting for the dealer. Chips act on the primary button; other presses reach the row.
Rectangle {
    id: cell
    property PositionsPanelBase panel: null
    property var target: null
    readonly property bool pinned: panel ? panel.actionsPinned : false
    objectName: "RowActions"
    width: panel ? panel.actionsWidth : 126
    color: pinned ? Theme.BrushBg : "transparent"
    transform: Translate { x: cell.panel ? cell.panel.actionsPinX : 0 }
    Rectangle {
        width: 1
        height: parent.height
        color: Theme.BrushColLine
        visible: cell.pinned
    }
    Row {
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        enabled: cell.target ? !cell.target.busy : true
        Row {
            spacing: 3
            visible: cell.target ? cell.target.showActionChips && !(cell.panel && cell.panel.actionsCompact) : false
            DockChip {
                tag: "BE"; label: "BE"
                enabled: cell.target ? cell.target.canBreakEven : false
                tip: cell.target ? cell.target.breakEvenTip : ""
                action: ((button, anchor) => cell.panel.onRowAction(cell.target, "BE", button, anchor))
            }
            DockChip {
                tag: "PARTIAL"; label: "PART"
                enabled: cell.target ? cell.target.canPartial : false
                tip: cell.target ? cell.target.partTip : ""
                action: ((button, anchor) => cell.panel.onRowAction(cell.target, "PARTIAL", button, anchor))
            }
        }
        DockChip {
            tag: "SHARE"; chipWidth: 24
            iconPath: "M6,1 L6,8 M3,4 L6,1 L9,4 M2,6 L1,6 L1,11 L11,11 L11,6 L10,6"
            visible: cell.target ? cell.target.showActionChips : false
            tip: "Share this trade (P/L card)"
            action: ((button, anchor) => cell.panel.onRowAction(cell.target, "SHARE", button, anchor))
        }
        DockChip {
            tag: "REVERSE"; chipWidth: 24
            iconPath: "M3,1 L3,10 M1,3 L3,1 L5,3 M9,11 L9,2 M7,9 L9,11 L11,9"
            visible: cell.target ? cell.target.showActionChips : false
            tip: "Reverse: close and open the opposite side at the same volume"
            action: ((button, anchor) => cell.panel.onRowAction(cell.target, "REVERSE", button, anchor))
        }
        DockChip {
            tag: "MORE"; chipWidth: 24; dots: true
            visible: cell.target ? cell.target.showActionChips && (cell.panel ? cell.panel.actionsCompact : true) : false
            tip: "More: break-even, close part, modify, close by"
            action: ((button, anchor) => cell.panel.onRowMore(cell.target, button, anchor))
        }
        DockChip {
            tag: "CLOSE"; label: "✕"; closeKind: true
            visible: cell.target ? cell.target.showActionChips : false
            tip: "Close position at market"
            action: (button => cell.panel.onCloseRow(cell.target, button))
        }
        Rectangle {
            objectName: "ClosePendingBadge"
            visible: cell.target ? cell.target.closePending : false
            width: badge.implicitWidth + 10
            height: badge.implicitHeight + 2
            color: Theme.BrushWarnTint
            border.width: 1
            border.color: Theme.BrushWarn
            Text {
                id: badge
                anchors.centerIn: parent
                text: cell.target ? cell.target.closePendingShort : ""
                textFormat: Text.PlainText
                font.family: Theme.FontUi
                font.pixelSize: 10
                font.weight: Font.DemiBold
                color: Theme.BrushWarn
            }
            TipArea { tip: cell.target ? cell.target.closePendingText : "" }
        }
    }
}
