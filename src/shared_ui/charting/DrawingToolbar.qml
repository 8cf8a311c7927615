pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.Ui.Charting

// The drawing toolbar down the chart's left edge: cursor and crosshair, one button per tool group (a press
// arms the group's last tool, its corner arrow opens the group's flyout), then magnet, stay in drawing mode,
// lock all, hide all, remove all, undo and redo.
Rectangle {
    id: root
    property alias chart: toolbarSource.chart
    readonly property alias source: toolbarSource
    readonly property real buttonSize: height > 0 && height < 552 ? 24 : 28
    implicitWidth: buttonSize + 8
    color: Theme.BrushP1
    border.width: 0

    DrawingToolbarSource { id: toolbarSource }

    // "Trend line" gives "TL", "Fib retracement" gives "FR": the group button's face until icons come.
    function glyphOf(name) {
        const words = name.split(/[\s-]+/).filter(w => w.length > 0)
        if (words.length === 1)
            return words[0].substring(0, 2)
        return (words[0][0] + words[1][0]).toUpperCase()
    }

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.BrushLine
    }

    Column {
        id: buttons
        x: 4
        y: 4
        spacing: 2

        DrawingToolButton {
            objectName: "ToolCursor"
            size: root.buttonSize
            glyph: "↖"
            tip: "Cursor"
            on: toolbarSource.cursorOn
            onClicked: toolbarSource.pressCursor()
        }
        DrawingToolButton {
            objectName: "ToolCrosshair"
            size: root.buttonSize
            glyph: "+"
            tip: "Crosshair"
            on: toolbarSource.crosshairOn
            onClicked: toolbarSource.pressCrosshair()
        }
        // Counted, so a change of the groups rebinds each button instead of making new ones (which would
        // lose the keyboard focus and close an open flyout).
        Repeater {
            model: toolbarSource.groups.length
            delegate: DrawingToolButton {
                id: groupButton
                required property int index
                readonly property var modelData: toolbarSource.groups[index]
                objectName: "Group_" + modelData.key
                size: root.buttonSize
                glyph: root.glyphOf(modelData.toolName)
                tip: modelData.tip
                on: modelData.on
                onClicked: toolbarSource.armGroup(modelData.key)
                Keys.onRightPressed: {
                    flyout.current = 0
                    flyout.open()
                }
                // The corner arrow: the group's flyout.
                Item {
                    objectName: "GroupArrow_" + groupButton.modelData.key
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    width: 10
                    height: 10
                    Text {
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.rightMargin: 1
                        textFormat: Text.PlainText
                        text: "▸"
                        font.pixelSize: 8
                        color: arrowHover.hovered ? Theme.BrushTxt : Theme.BrushDim
                    }
                    HoverHandler { id: arrowHover }
                    TapHandler {
                        onTapped: {
                            if (flyout.opened) {
                                flyout.close()
                            } else {
                                flyout.current = -1
                                flyout.open()
                            }
                        }
                    }
                }
                Popup {
                    id: flyout
                    objectName: "Flyout_" + groupButton.modelData.key
                    x: groupButton.width + 6
                    y: -4
                    padding: 4
                    focus: true
                    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                    // The row the keys move over; -1 when the flyout was opened by the mouse.
                    property int current: -1
                    function pick(at) {
                        const tools = groupButton.modelData.tools
                        if (at < 0 || at >= tools.length)
                            return
                        close()
                        toolbarSource.pickTool(groupButton.modelData.key, tools[at].kind)
                    }
                    background: Rectangle {
                        color: Theme.BrushP1
                        border.width: 1
                        border.color: Theme.BrushLine
                    }
                    contentWidth: flyoutRows.implicitWidth
                    contentHeight: flyoutRows.implicitHeight
                    Column {
                        id: flyoutRows
                        focus: true
                        Keys.onDownPressed: flyout.current = Math.min(flyout.current + 1, groupButton.modelData.tools.length - 1)
                        Keys.onUpPressed: flyout.current = Math.max(flyout.current - 1, 0)
                        Keys.onSpacePressed: flyout.pick(flyout.current)
                        Keys.onReturnPressed: flyout.pick(flyout.current)
                        Keys.onEnterPressed: flyout.pick(flyout.current)
                        Text {
                            textFormat: Text.PlainText
                            text: groupButton.modelData.title
                            font.family: Theme.FontUiSemi
                            font.pixelSize: 11
                            color: Theme.BrushDim
                            leftPadding: 8
                            bottomPadding: 4
                            topPadding: 2
                        }
                        Repeater {
                            model: groupButton.modelData.tools
                            delegate: Rectangle {
                                id: row
                                required property var modelData
                                required property int index
                                objectName: "FlyoutRow_" + modelData.name
                                width: 200
                                height: 26
                                color: rowHover.hovered || flyout.current === row.index ? Theme.BrushP2 : "transparent"
                                Text {
                                    x: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    textFormat: Text.PlainText
                                    text: row.modelData.name
                                    font.family: row.modelData.current ? Theme.FontUiSemi : Theme.FontUi
                                    font.pixelSize: 12
                                    color: row.modelData.current ? Theme.BrushAccent : Theme.BrushTxt
                                }
                                Text {
                                    anchors.right: parent.right
                                    anchors.rightMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    textFormat: Text.PlainText
                                    text: row.modelData.shortcut
                                    font.family: Theme.FontUi
                                    font.pixelSize: 11
                                    color: Theme.BrushMut
                                }
                                HoverHandler { id: rowHover; cursorShape: Qt.PointingHandCursor }
                                TapHandler { onTapped: flyout.pick(row.index) }
                            }
                        }
                    }
                }
            }
        }
        Rectangle { width: root.buttonSize; height: 1; color: Theme.BrushLine }
        DrawingToolButton {
            objectName: "ToolMagnet"
            size: root.buttonSize
            glyph: "Mg"
            tip: "Magnet (hold Ctrl)"
            on: toolbarSource.magnetOn
            onClicked: toolbarSource.toggleMagnet()
        }
        DrawingToolButton {
            objectName: "ToolStay"
            size: root.buttonSize
            glyph: "St"
            tip: "Stay in drawing mode"
            on: toolbarSource.stayOn
            onClicked: toolbarSource.toggleStay()
        }
        DrawingToolButton {
            objectName: "ToolLockAll"
            size: root.buttonSize
            glyph: toolbarSource.lockAllOn ? "Lk" : "Ul"
            tip: toolbarSource.lockTip
            on: toolbarSource.lockAllOn
            onClicked: toolbarSource.toggleLockAll()
        }
        DrawingToolButton {
            objectName: "ToolHideAll"
            size: root.buttonSize
            glyph: toolbarSource.hideAllOn ? "Sh" : "Hd"
            tip: toolbarSource.hideTip
            on: toolbarSource.hideAllOn
            onClicked: toolbarSource.toggleHideAll()
        }
        DrawingToolButton {
            objectName: "ToolRemoveAll"
            size: root.buttonSize
            glyph: "✕"
            tip: "Remove all drawings"
            opacity: toolbarSource.removeAllOpacity
            onClicked: toolbarSource.removeAll()
        }
        DrawingToolButton {
            objectName: "ToolUndo"
            size: root.buttonSize
            glyph: "↶"
            tip: "Undo"
            opacity: toolbarSource.undoOpacity
            onClicked: toolbarSource.undo()
        }
        DrawingToolButton {
            objectName: "ToolRedo"
            size: root.buttonSize
            glyph: "↷"
            tip: "Redo"
            opacity: toolbarSource.redoOpacity
            onClicked: toolbarSource.redo()
        }
    }
}
