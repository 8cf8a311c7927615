pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.Ui.Charting

// The drawing toolbar down the chart's left edge: cursor and crosshair, one button per tool group (a press
// arms the group's last tool, its arrow strip at the right edge opens the group's flyout), magnet, undo and redo;
// at the bottom the zoom buttons, stay in drawing mode, lock all, hide all, remove all and the object list.
Rectangle {
    id: root
    property alias chart: toolbarSource.chart
    readonly property alias source: toolbarSource
    // The owner shows or hides the object list and tells the button.
    property bool listOpen: false
    signal objectListToggleRequested()
    readonly property real buttonSize: height > 0 && height < 552 ? 24 : 28
    // "hover" shows the zoom buttons only while the pointer is over the chart or the toolbar.
    readonly property real navOpacity: toolbarSource.navButtons !== "hover" || toolbarSource.chartHovered
                                       || toolbarHover.hovered ? 1 : 0
    implicitWidth: 36
    color: Theme.BrushP1
    border.width: 0

    DrawingToolbarSource { id: toolbarSource }
    HoverHandler { id: toolbarHover }

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.BrushLine
    }

    // The buttons scroll when the chart is too short for them (no scroll bar); with room to spare the bottom stack
    // sits at the bottom.
    Flickable {
        id: scroller
        objectName: "ToolScroller"
        anchors.fill: parent
        anchors.rightMargin: 1
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, topStack.height + bottomStack.height + 8)
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        Column {
            id: topStack
            x: 2
            y: 4
            spacing: 1

            DrawingToolButton {
                objectName: "ToolCursor"
                size: root.buttonSize
                wide: 32
                iconKey: "cursor"
                tip: "Arrow (Esc): the normal pointer, objects hover and drag"
                on: toolbarSource.cursorOn
                onClicked: toolbarSource.pressCursor()
            }
            DrawingToolButton {
                objectName: "ToolCrosshair"
                size: root.buttonSize
                wide: 32
                iconKey: "crosshair"
                tip: "Crosshair: price and time lines follow the pointer"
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
                wide: 32
                    iconKey: modelData.icon
                    tip: modelData.tip
                    on: modelData.on
                    onClicked: toolbarSource.armGroup(modelData.key)
                    Keys.onRightPressed: {
                        flyout.current = 0
                        flyout.open()
                    }
                    function toggleFlyout() {
                        if (flyout.opened) {
                            flyout.close()
                        } else {
                            flyout.current = -1
                            flyout.open()
                        }
                    }
                    // A right press anywhere on the button opens the flyout too.
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: groupButton.toggleFlyout()
                    }
                    // The arrow strip at the right edge: the group's flyout.
                    Item {
                        objectName: "GroupArrow_" + groupButton.modelData.key
                        anchors.right: parent.right
                        width: 9
                        height: parent.height
                        StrokeIcon {
                            anchors.right: parent.right
                            anchors.rightMargin: 2
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            viewBox: 8
                            strokeWidth: 1.2
                            pathData: "M1,0.5 L4,3.5 L1,6.5"
                            color: arrowHover.hovered ? Theme.BrushTxt : Theme.BrushDim
                        }
                        HoverHandler { id: arrowHover }
                        TapHandler { onTapped: groupButton.toggleFlyout() }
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
                                text: groupButton.modelData.title.toUpperCase()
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
                                    width: 210
                                    height: 26
                                    color: rowHover.hovered || flyout.current === row.index ? Theme.BrushP2 : "transparent"
                                    DrawingIcon {
                                        x: 6
                                        anchors.verticalCenter: parent.verticalCenter
                                        key: row.modelData.icon
                                        color: row.modelData.current ? Theme.BrushAccent : Theme.BrushMut
                                    }
                                    Text {
                                        x: 32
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
            Rectangle { x: 6; width: 20; height: 1; color: Theme.BrushLine }
            DrawingToolButton {
                objectName: "ToolMagnet"
                size: root.buttonSize
                wide: 32
                iconKey: "magnet"
                tip: "Magnet: snap to the nearest candle open, high, low or close (hold Ctrl for it while you draw)"
                on: toolbarSource.magnetOn
                onClicked: toolbarSource.toggleMagnet()
            }
            Rectangle { x: 6; width: 20; height: 1; color: Theme.BrushLine }
            DrawingToolButton {
                objectName: "ToolUndo"
                size: root.buttonSize
                wide: 32
                iconKey: "undo"
                tip: "Undo (Ctrl+Z)"
                opacity: toolbarSource.undoOpacity
                onClicked: toolbarSource.undo()
            }
            DrawingToolButton {
                objectName: "ToolRedo"
                size: root.buttonSize
                wide: 32
                iconKey: "redo"
                tip: "Redo (Ctrl+Y)"
                opacity: toolbarSource.redoOpacity
                onClicked: toolbarSource.redo()
            }
        }
        Column {
            id: bottomStack
            x: 2
            y: scroller.contentHeight - height - 4
            spacing: 1
            Rectangle { x: 6; width: 20; height: 1; color: Theme.BrushLine }
            DrawingToolButton {
                id: zoomIn
                objectName: "ToolZoomIn"
                size: root.buttonSize
                wide: 32
                iconKey: "zoomin"
                tip: "Zoom in"
                visible: toolbarSource.navButtons !== "never"
                opacity: root.navOpacity
                onClicked: toolbarSource.zoomIn()
            }
            DrawingToolButton {
                objectName: "ToolZoomOut"
                size: root.buttonSize
                wide: 32
                iconKey: "zoomout"
                tip: "Zoom out"
                visible: zoomIn.visible
                opacity: root.navOpacity
                onClicked: toolbarSource.zoomOut()
            }
            DrawingToolButton {
                objectName: "ToolStay"
                size: root.buttonSize
                wide: 32
                iconKey: "stay"
                tip: "Stay in drawing mode"
                on: toolbarSource.stayOn
                onClicked: toolbarSource.toggleStay()
            }
            DrawingToolButton {
                objectName: "ToolLockAll"
                size: root.buttonSize
                wide: 32
                iconKey: toolbarSource.lockIcon
                tip: toolbarSource.lockTip
                on: toolbarSource.lockAllOn
                onClicked: toolbarSource.toggleLockAll()
            }
            DrawingToolButton {
                objectName: "ToolHideAll"
                size: root.buttonSize
                wide: 32
                iconKey: toolbarSource.hideIcon
                tip: toolbarSource.hideTip
                on: toolbarSource.hideAllOn
                onClicked: toolbarSource.toggleHideAll()
            }
            DrawingToolButton {
                objectName: "ToolRemoveAll"
                size: root.buttonSize
                wide: 32
                iconKey: "trash"
                tip: "Remove all drawings"
                opacity: toolbarSource.removeAllOpacity
                onClicked: toolbarSource.removeAll()
            }
            DrawingToolButton {
                objectName: "ToolObjectList"
                size: root.buttonSize
                wide: 32
                iconKey: "list"
                tip: "Object list"
                on: root.listOpen
                onClicked: root.objectListToggleRequested()
            }
        }
    }
}
