import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.App

// The strip along the bottom: connection, clock, sessions with the update chip, ping, and the
// function-key bar.
Rectangle {
    id: root
    property MainViewModel vm: null
    signal fKeyRequested(string key)
    signal updatePressed()
    implicitHeight: 26
    color: Theme.BrushP0
    clip: true

    component Cell: Item {
        default property alias content: inner.data
        width: inner.childrenRect.width + 20
        height: 26
        Item { id: inner; x: 10; width: childrenRect.width; height: parent.height }
        Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Theme.BrushLine2 }
    }
    component BarText: Text {
        textFormat: Text.PlainText
        font.family: Theme.FontUi
        font.pixelSize: 11
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    }

    Row {
        id: cells
        height: parent.height
        Cell {
            Row {
                height: 26
                spacing: 6
                BrandLogoRow {
                    objectName: "StatusBrandHost"
                    textFallback: true
                    markSize: 14
                    textSize: 11
                    visible: root.vm ? root.vm.statusBrokerIsBrand : false
                    anchors.verticalCenter: parent.verticalCenter
                }
                BarText {
                    objectName: "Broker"
                    text: root.vm ? root.vm.statusBroker : ""
                    visible: root.vm ? root.vm.statusBrokerIsText : false
                    font.weight: 600
                    color: Theme.BrushTxt
                }
                BarText {
                    objectName: "Tail"
                    text: root.vm ? root.vm.statusTail : ""
                    color: Theme.BrushMut
                }
                Rectangle {
                    objectName: "Dot"
                    width: 6
                    height: 6
                    radius: 3
                    anchors.verticalCenter: parent.verticalCenter
                    color: root.vm && root.vm.isStreamConnected ? Theme.BrushOk : Theme.BrushDim
                }
            }
        }
        Cell {
            BarText {
                objectName: "Clock"
                text: root.vm ? root.vm.utcClock : ""
                font.family: Theme.FontNum
                color: Theme.BrushTxt
                TipArea { tip: root.vm ? root.vm.clockTip : "" }
            }
        }
        Cell {
            Row {
                height: 26
                spacing: 14
                BarText {
                    objectName: "Sessions"
                    text: root.vm ? root.vm.sessionsText : ""
                    color: Theme.BrushAmber
                }
                Rectangle {
                    id: chip
                    objectName: "UpdateChip"
                    readonly property bool ready: root.vm ? root.vm.updateReady : false
                    visible: root.vm ? root.vm.updateText.length > 0 : false
                    anchors.verticalCenter: parent.verticalCenter
                    width: chipText.implicitWidth + 12
                    height: chipText.implicitHeight + 4
                    color: ready ? Theme.BrushAccentFill : "transparent"
                    Text {
                        id: chipText
                        objectName: "UpdateText"
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: root.vm ? root.vm.updateText : ""
                        font.family: Theme.FontUi
                        font.pointSize: 10.5 * 0.75
                        color: chip.ready ? Theme.BrushBg : Theme.BrushDim
                    }
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onPressed: root.updatePressed() }
                }
            }
        }
        Cell {
            objectName: "PingCell"
            visible: root.vm ? root.vm.pingText.length > 0 : false
            BarText {
                objectName: "PingLabel"
                text: root.vm ? root.vm.pingText : ""
                font.family: Theme.FontNum
                color: Theme.BrushMut
            }
        }
    }
    // The key bar with every label, measured apart: where it does not fit beside the cells, the keys stand
    // alone with their labels as tool tips, so that no key is cut off.
    Row {
        id: fullKeys
        visible: false
        Repeater {
            model: root.vm ? root.vm.liveFKeys : null
            // qmllint disable unqualified
            delegate: Row {
                id: measured
                required property fKeyItem item
                leftPadding: 11
                rightPadding: 10
                Text { textFormat: Text.PlainText; text: measured.item.key; rightPadding: 3; font.family: Theme.FontUi; font.pixelSize: 11; font.weight: 700 }
                Text { textFormat: Text.PlainText; text: measured.item.label; font.family: Theme.FontUi; font.pixelSize: 11 }
            }
            // qmllint enable unqualified
        }
    }
    readonly property bool keysOnly: cells.width + fullKeys.implicitWidth > root.width
    // The key bar keeps to the right while there is room; on a narrow window it starts after the cells and
    // is cut at the right edge rather than drawn over them.
    ListView {
        objectName: "FKeys"
        x: Math.max(cells.width, parent.width - width)
        height: parent.height
        width: contentWidth
        orientation: ListView.Horizontal
        interactive: false
        model: root.vm ? root.vm.liveFKeys : null
        // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
        // qmllint disable unqualified
        delegate: Rectangle {
            id: fkey
            objectName: "FKey"
            required property fKeyItem item
            width: keyRow.implicitWidth + 21
            height: 26
            color: "transparent"
            Rectangle { width: 1; height: parent.height; color: Theme.BrushLine2 }
            Row {
                id: keyRow
                x: 11
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    textFormat: Text.PlainText
                    text: fkey.item.key
                    rightPadding: 3
                    font.family: Theme.FontUi
                    font.pixelSize: 11
                    font.weight: 700
                    color: Theme.BrushAmber
                }
                Text {
                    objectName: "FKeyLabel"
                    textFormat: Text.PlainText
                    text: fkey.item.label
                    visible: !root.keysOnly
                    font.family: Theme.FontUi
                    font.pixelSize: 11
                    color: Theme.BrushMut
                }
            }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onPressed: root.fKeyRequested(fkey.item.key) }
            TipArea { tip: root.keysOnly ? fkey.item.label : "" }
        }
    }
}
