import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.App

// The one-line price tape: "TAPE" with the feed warning, then the quotes scrolling right to left without
// a seam. Identical copies of the item run sit side by side and the strip moves by a translation that
// jumps back by one copy width, which looks the same; no layout pass per frame.
Rectangle {
    id: root
    property MainViewModel vm: null
    readonly property alias scroll: scroll
    readonly property alias strip: strip
    readonly property int copies: scroll.copiesNeeded(firstCopyWidth, viewport.width)
    property real firstCopyWidth: 0
    // The scroll runs only while the window is shown and active.
    readonly property bool windowIdle: !Window.active || Window.window === null || Window.window.visibility === Window.Minimized

    signal symbolRequested(string symbol)

    implicitHeight: 22
    color: Theme.BrushP0

    TapeScroll {
        id: scroll
        live: root.vm ? root.vm.isLive : false
        paused: viewportHover.hovered
        onPausedChanged: if (!paused) resetClock(Date.now())
    }
    onVmChanged: scroll.restart()

    function copyResized(width: real) {
        firstCopyWidth = width
        if (scroll)
            scroll.copyWidth = width
    }

    // It steps only while the strip can move: not signed out, hovered or empty (the shell behind the sign-in card).
    Timer {
        id: timer
        objectName: "TapeStep"
        interval: 33
        repeat: true
        running: !root.windowIdle && root.visible && scroll.live && !scroll.paused && scroll.copyWidth > 1
        onRunningChanged: if (running) scroll.resetClock(Date.now())
        onTriggered: scroll.step(Date.now())
    }

    Rectangle {
        id: label
        objectName: "TapeLabel"
        width: labelRow.implicitWidth + 16
        height: 22
        color: "transparent"
        Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Theme.BrushLine }
        Row {
            id: labelRow
            x: 8
            spacing: 8
            anchors.verticalCenter: parent.verticalCenter
            Text {
                text: "TAPE"
                textFormat: Text.PlainText
                font.family: Theme.FontUiMedium
                font.pointSize: 11.5 * 0.75
                color: Theme.BrushDim
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "TapeStaleMark"
                text: root.vm ? root.vm.feedStaleText : ""
                visible: root.vm ? root.vm.feedStale : false
                textFormat: Text.PlainText
                font.family: Theme.FontUi
                font.pointSize: 10.5 * 0.75
                font.weight: 600
                color: Theme.BrushWarn
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Item {
        id: viewport
        objectName: "LiveTapeViewport"
        x: label.width
        width: parent.width - label.width
        height: 22
        clip: true
        onWidthChanged: scroll.viewportResized(width)
        HoverHandler { id: viewportHover }

        Row {
            id: strip
            objectName: "LiveTapeStrip"
            transform: Translate { x: scroll.shift }
            Repeater {
                model: root.vm ? root.copies : 0
                // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                // qmllint disable unqualified
                Row {
                    id: copy
                    objectName: "TapeCopy"
                    required property int index
                    // While the window is torn down the delegates outlive the tape's own objects.
                    // Told after the change settles: the copy count follows this width, and a new count remakes
                    // the copies, so telling it at once would loop.
                    onWidthChanged: if (copy.index === 0 && root) Qt.callLater(root.copyResized, width)
                    Component.onCompleted: if (copy.index === 0) Qt.callLater(root.copyResized, width)
                    Repeater {
                        model: root.vm ? root.vm.liveTape : null
                        Rectangle {
                            id: tapeItem
                            objectName: "TapeItem"
                            required property TapeItemViewModel item
                            readonly property color plainColor: item.isStale ? Theme.BrushStale : Theme.BrushTxt
                            width: itemRow.implicitWidth + 24
                            height: 22
                            color: "transparent"
                            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Theme.BrushLine2 }
                            Row {
                                id: itemRow
                                x: 12
                                spacing: 6
                                anchors.verticalCenter: parent.verticalCenter
                                Text {
                                    objectName: "TapeSymbol"
                                    text: tapeItem.item.symbol
                                    textFormat: Text.PlainText
                                    font.family: Theme.FontNum
                                    font.pointSize: 11.5 * 0.75
                                    color: tapeItem.plainColor
                                }
                                Text {
                                    objectName: "TapePrice"
                                    text: tapeItem.item.price
                                    textFormat: Text.PlainText
                                    font.family: Theme.FontNum
                                    font.pointSize: 11.5 * 0.75
                                    color: tapeItem.plainColor
                                }
                                Text {
                                    objectName: "TapeChange"
                                    text: tapeItem.item.change
                                    textFormat: Text.PlainText
                                    font.family: Theme.FontNum
                                    font.pointSize: 11.5 * 0.75
                                    color: Converters.colorKeyToBrush(tapeItem.item.changeColor).color
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                acceptedButtons: Qt.AllButtons
                                cursorShape: Qt.PointingHandCursor
                                onPressed: (mouse) => {
                                    mouse.accepted = false
                                    root.symbolRequested(tapeItem.item.symbol)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
