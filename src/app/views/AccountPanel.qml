import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.App

// The docked account summary: one row per figure and the margin gauge.
Rectangle {
    id: root
    property MainViewModel vm: null
    readonly property AccountViewModel account: vm ? vm.accountPanel : null
    // Star weights of the gauge fill and the rest; they change only with the fraction. A binding, so that a
    // panel made after the figures arrived shows them too.
    readonly property var gaugeWeights: root.account ? PanelMath.gaugeWeights(root.account.gaugeFraction) : [0, 100]
    readonly property real rowHeight: 24
    color: Theme.BrushBg
    // Its natural height: the window fits the panel to it unless the trader sized it.
    implicitHeight: title.height + rowColumn.implicitHeight + gaugeBox.height

    PanelTitleBar {
        id: title
        width: parent.width
        number: "6)"
        code: "ACC"
        sub: "ACCOUNT"
        Text {
            objectName: "HeaderRight"
            textFormat: Text.PlainText
            text: root.account ? root.account.headerRight : ""
            font.family: Theme.FontUi
            font.pointSize: 11.5 * 0.75
            color: Theme.BrushMut
        }
    }
    // A panel the trader made shorter than its rows shows as many whole rows as fit above the gauge and scrolls to
    // the others a row at a time; the gauge stays in view below them.
    Flickable {
        id: rowScroll
        objectName: "AccRows"
        readonly property real room: Math.max(0, root.height - title.height - gaugeBox.height)
        readonly property bool overflows: rowColumn.implicitHeight > room + 0.5
        y: title.height
        width: parent.width
        height: overflows ? Math.floor(room / root.rowHeight) * root.rowHeight : rowColumn.implicitHeight
        contentWidth: width
        contentHeight: rowColumn.implicitHeight
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
        clip: overflows
        // A taller panel or fewer rows leave no row scrolled past the end.
        onHeightChanged: contentY = Math.max(0, Math.min(contentY, contentHeight - height))
        onContentHeightChanged: contentY = Math.max(0, Math.min(contentY, contentHeight - height))
        ScrollBar.vertical: ThemedScrollBar {
            policy: rowScroll.overflows ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            snapMode: ScrollBar.SnapAlways
            stepSize: rowScroll.contentHeight > 0 ? root.rowHeight / rowScroll.contentHeight : 0
        }
        WheelHandler {
            enabled: rowScroll.overflows
            onWheel: event => {
                const notches = Math.max(1, Math.round(Math.abs(event.angleDelta.y) / 120))
                const rows = event.angleDelta.y < 0 ? notches : event.angleDelta.y > 0 ? -notches : 0
                const top = Math.round(rowScroll.contentY / root.rowHeight) + rows
                rowScroll.contentY = Math.max(0, Math.min(rowScroll.contentHeight - rowScroll.height, top * root.rowHeight))
            }
        }
        Column {
            id: rowColumn
            width: rowScroll.width - (rowScroll.overflows ? rowScroll.ScrollBar.vertical.width : 0)
            Repeater {
                model: root.account ? root.account.rows : null
                // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                // qmllint disable unqualified
                delegate: Item {
                    id: accRow
                    objectName: "AccRow"
                    required property AccRowViewModel item
                    width: rowColumn.width
                    height: item.shown ? root.rowHeight : 0
                    visible: item.shown
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
                    Text {
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: accRow.item.label
                        font.family: Theme.FontUi
                        font.pointSize: 11.5 * 0.75
                        color: Theme.BrushMut
                    }
                    Row {
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            objectName: "Value"
                            textFormat: Text.PlainText
                            text: accRow.item.value
                            font.family: Theme.FontNum
                            font.pointSize: 11.5 * 0.75
                            color: Converters.colorKeyToBrush(accRow.item.colorKey).color
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: accRow.item.unitText
                            font.family: Theme.FontNum
                            font.pointSize: 11.5 * 0.75
                            color: Theme.BrushDim
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: accRow.item.note
                            font.family: Theme.FontNum
                            font.pointSize: 11.5 * 0.75
                            color: Theme.BrushDim
                        }
                    }
                }
            }
        }
    }
    Item {
        id: gaugeBox
        y: rowScroll.y + rowScroll.height
        width: parent.width
        height: gauge.height + 12
        Column {
            id: gauge
            x: 8
            y: 6
            width: parent.width - 16
            Item {
                width: parent.width
                height: gaugeRight.implicitHeight + 3
                Text {
                    textFormat: Text.PlainText
                    text: root.account ? root.account.gaugeLeft : ""
                    font.family: Theme.FontUi
                    font.pixelSize: 10
                    color: Theme.BrushDim
                }
                Text {
                    id: gaugeRight
                    objectName: "GaugeRight"
                    anchors.right: parent.right
                    textFormat: Text.PlainText
                    text: root.account ? root.account.gaugeRight : ""
                    font.family: Theme.FontNum
                    font.pixelSize: 10
                    color: Converters.colorKeyToBrush(root.account ? root.account.levelTone : "").color
                }
            }
            Rectangle {
                objectName: "Track"
                width: parent.width
                height: 5
                color: Theme.BrushP1
                Rectangle {
                    objectName: "LiveGauge"
                    readonly property real total: root.gaugeWeights[0] + root.gaugeWeights[1]
                    width: total > 0 ? parent.width * root.gaugeWeights[0] / total : 0
                    height: parent.height
                    color: root.account && root.account.gaugeWarn ? Theme.BrushDown : Theme.BrushAccentFill
                }
            }
        }
    }
}
