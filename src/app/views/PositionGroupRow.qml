import QtQuick
import Ondel.Ui
import Ondel.App

// The positions of one symbol: a header line with the net figures and group actions (for two or more
// positions), the note of a group level edit, and the position rows while expanded.
Column {
    id: group
    property PositionsPanelBase panel: null
    required property var item
    readonly property var layout: item ? item.layout : null
    readonly property bool tight: layout ? layout.tight : false
    readonly property bool pinned: panel ? panel.actionsPinned : false
    function col(key: string): var { return group.layout ? group.layout.item(key) : null }
    objectName: "Group_" + (item ? item.symbol : "")

    Rectangle {
        id: header
        objectName: "GroupHeader"
        visible: group.item ? group.item.isMulti : false
        width: cells.implicitWidth
        height: 28
        color: Theme.BrushP1
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushRowLine }
        HoverHandler { id: headerHover; cursorShape: Qt.PointingHandCursor }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onPressed: mouse => { mouse.accepted = group.panel.onGroupPressed(group.item, mouse.button, header) }
        }
        TipArea { tip: group.item ? group.item.tooltip : "" }
        RuledRow {
            ruleColor: Theme.BrushColLine
            height: header.height
            width: cells.implicitWidth
            Row {
                id: cells
                height: header.height
                Row {
                    readonly property var col: group.col("ticket")
                    width: col ? col.width : 0
                    visible: col ? col.visible : true
                    height: parent.height
                    clip: true
                    Text {
                        objectName: "Chevron"
                        anchors.verticalCenter: parent.verticalCenter
                        leftPadding: 8
                        text: group.item ? group.item.chevron : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        color: Theme.BrushMut
                    }
                    DockCell { leftPadding: 5; rightPadding: 4; anchors.verticalCenter: parent.verticalCenter; text: group.item ? group.item.countText : "" }
                }
                DockCell { col: group.col("opened"); tight: group.tight; height: parent.height }
                DockCell { col: group.col("symbol"); tight: group.tight; height: parent.height; text: group.item ? group.item.symbol : ""; font.weight: Font.DemiBold }
                DockCell {
                    col: group.col("side"); tight: group.tight; height: parent.height; trim: false
                    text: group.item ? group.item.netSide : ""; font.pixelSize: 11; font.weight: Font.Bold
                    color: group.item ? Converters.boolToUpDownBrush(group.item.netUp).color : Theme.BrushTxt
                }
                DockCell {
                    col: group.col("lots"); tight: group.tight; height: parent.height; alignEnd: true
                    text: group.item ? group.item.netText : ""; font.weight: Font.DemiBold
                    color: group.item ? Converters.boolToUpDownBrush(group.item.netUp).color : Theme.BrushTxt
                }
                DockCell { col: group.col("open"); tight: group.tight; height: parent.height; alignEnd: true; text: group.item ? group.item.avgEntry : "" }
                DockCell {
                    col: group.col("current"); tight: group.tight; height: parent.height; alignEnd: true
                    text: group.item ? group.item.current : ""; stale: group.item ? group.item.isStale : false
                }
                DockCell { col: group.col("duration"); tight: group.tight; height: parent.height; text: group.item ? group.item.duration : "" }
                LevelCell {
                    panel: group.panel; target: group.item; group: true; leg: "sl"; col: group.col("sl"); tight: group.tight
                    levelText: group.item ? group.item.slText : ""; editText: group.item ? group.item.sl : ""
                    pencilShown: group.item ? group.item.slPencil : true; rowHovered: headerHover.hovered
                    tip: group.item ? group.item.slTip : ""; pencilTip: group.item ? group.item.levelTip : ""
                }
                LevelCell {
                    panel: group.panel; target: group.item; group: true; leg: "tp"; col: group.col("tp"); tight: group.tight
                    levelText: group.item ? group.item.tpText : ""; editText: group.item ? group.item.tp : ""
                    pencilShown: group.item ? group.item.tpPencil : true; rowHovered: headerHover.hovered
                    tip: group.item ? group.item.tpTip : ""; pencilTip: group.item ? group.item.levelTip : ""
                }
                DockCell { col: group.col("swap"); tight: group.tight; height: parent.height }
                DockCell { col: group.col("comm"); tight: group.tight; height: parent.height }
                DockCell {
                    col: group.col("pl"); tight: group.tight; height: parent.height; alignEnd: true
                    text: group.item ? group.item.plUsd : ""; font.weight: Font.DemiBold
                    color: group.item ? Converters.colorKeyToBrush(group.item.plColor).color : Theme.BrushTxt
                }
                DockCell { col: group.col("comment"); tight: group.tight; height: parent.height }
                Rectangle {
                    id: actions
                    width: group.panel ? group.panel.actionsWidth : 126
                    height: parent.height
                    color: group.pinned ? Theme.BrushP1 : "transparent"
                    transform: Translate { x: group.panel ? group.panel.actionsPinX : 0 }
                    Rectangle { width: 1; height: parent.height; color: Theme.BrushColLine; visible: group.pinned }
                    Row {
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3
                        Row {
                            spacing: 3
                            visible: !(group.panel && group.panel.actionsCompact)
                            DockChip {
                                tag: "BE"; label: "BE"
                                enabled: group.item ? group.item.canBreakEven : false
                                tip: group.item ? group.item.breakEvenTip : ""
                                action: ((button, anchor) => group.panel.onGroupBreakEven(group.item, button))
                            }
                            DockChip {
                                tag: "PARTIAL"; label: "PART"
                                tip: "Close part: 25 / 50 / 75 % of every position in this symbol"
                                action: ((button, anchor) => group.panel.onGroupAction(group.item, "PARTIAL", button, anchor))
                            }
                        }
                        DockChip {
                            tag: "SHARE"; chipWidth: 24
                            iconPath: "M6,1 L6,8 M3,4 L6,1 L9,4 M2,6 L1,6 L1,11 L11,11 L11,6 L10,6"
                            enabled: group.item ? group.item.canShareNet : false
                            tip: group.item ? group.item.shareNetTip : ""
                            action: ((button, anchor) => group.panel.onGroupAction(group.item, "SHARE", button, anchor))
                        }
                        DockChip {
                            tag: "REVERSE"; chipWidth: 24
                            iconPath: "M3,1 L3,10 M1,3 L3,1 L5,3 M9,11 L9,2 M7,9 L9,11 L11,9"
                            tip: "Reverse every position in this symbol (close and open the opposite side at the same volume)"
                            action: ((button, anchor) => group.panel.onGroupAction(group.item, "REVERSE", button, anchor))
                        }
                        DockChip {
                            tag: "MORE"; chipWidth: 24; dots: true
                            visible: group.panel ? group.panel.actionsCompact : true
                            tip: "More: modify all, break-even all, close part"
                            action: ((button, anchor) => group.panel.onGroupMore(group.item, button, anchor))
                        }
                        DockChip {
                            tag: "CLOSE"; label: "✕"; closeKind: true
                            tip: "Close all: close every position in this symbol at market"
                            action: ((button, anchor) => group.panel.onGroupCloseAll(group.item, button))
                        }
                    }
                }
            }
        }
    }
    Rectangle {
        objectName: "GroupEditNote"
        visible: group.item ? group.item.hasEditNote : false
        width: header.width
        height: note.implicitHeight + 5
        color: Theme.BrushP1
        Text {
            id: note
            x: 10
            y: 2
            width: parent.width - 18
            text: group.item ? group.item.editNote : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.FontUi
            font.pixelSize: 11
            color: group.item && group.item.editNoteBad ? Theme.BrushDown : Theme.BrushMut
        }
    }
    Repeater {
        model: group.item && group.item.showRows ? group.item.shownRows : null
        // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
        // qmllint disable unqualified
        delegate: PositionRow {
            panel: group.panel
        }
        // qmllint enable unqualified
    }
}
