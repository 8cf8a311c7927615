pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.Ui.Charting

// The floating list of the chart's drawings, newest first: a press on a row selects its drawing, the row's
// buttons hide, lock and delete it. Set chart to the ChartControlView and shown to open it.
Rectangle {
    id: root
    property alias chart: listSource.chart
    property alias shown: listSource.shown
    readonly property alias source: listSource
    visible: listSource.shown
    width: 300
    height: Math.min(header.height + Math.max(rowsView.contentHeight, 40) + 2, 380)
    color: Theme.BrushP1
    border.width: 1
    border.color: Theme.BrushLine

    DrawingObjectListSource { id: listSource }

    // Presses in the list never reach the chart beneath.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Item {
        id: header
        x: 1
        y: 1
        width: parent.width - 2
        height: 30
        Text {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 44
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: listSource.title
            font.family: Theme.FontUiSemi
            font.pixelSize: 11
            color: Theme.BrushMut
        }
        DrawingToolButton {
            objectName: "ObjectListClose"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            size: 22
            glyph: "✕"
            tip: "Close"
            onClicked: listSource.shown = false
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine }
    }

    Text {
        objectName: "ObjectListEmpty"
        visible: rowsView.count === 0
        anchors.horizontalCenter: parent.horizontalCenter
        y: header.height + 12
        textFormat: Text.PlainText
        text: listSource.emptyText
        font.family: Theme.FontUi
        font.pixelSize: 12
        color: Theme.BrushDim
    }

    ListView {
        id: rowsView
        x: 1
        y: header.y + header.height
        width: parent.width - 2
        height: parent.height - y - 1
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: listSource.rows
        ScrollBar.vertical: ThemedScrollBar {}
        delegate: Rectangle {
            id: row
            required property var modelData
            objectName: "Row_" + modelData.id
            width: rowsView.width
            height: 28
            color: row.modelData.selected ? Theme.BrushP2 : rowHover.hovered ? Theme.BrushP2 : "transparent"
            HoverHandler { id: rowHover }
            TapHandler { onTapped: listSource.press(row.modelData.id) }
            Rectangle {
                visible: row.modelData.selected
                width: 2
                height: parent.height
                color: Theme.BrushAccent
            }
            DrawingIcon {
                x: 6
                anchors.verticalCenter: parent.verticalCenter
                key: row.modelData.icon
                opacity: row.modelData.dimmed ? 0.5 : 1
            }
            Text {
                x: 30
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - buttons.width - 40
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: row.modelData.name
                opacity: row.modelData.dimmed ? 0.5 : 1
                font.family: Theme.FontUi
                font.pixelSize: 12
                color: Theme.BrushTxt
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                DrawingToolButton {
                    objectName: "Hide_" + row.modelData.id
                    size: 24
                    iconKey: row.modelData.hideIcon
                    tip: row.modelData.hideTip
                    on: row.modelData.hideOn
                    onClicked: listSource.toggleHidden(row.modelData.id)
                }
                DrawingToolButton {
                    objectName: "Lock_" + row.modelData.id
                    size: 24
                    iconKey: row.modelData.lockIcon
                    tip: row.modelData.lockTip
                    on: row.modelData.lockOn
                    onClicked: listSource.toggleLocked(row.modelData.id)
                }
                DrawingToolButton {
                    objectName: "Delete_" + row.modelData.id
                    size: 24
                    iconKey: "trash"
                    tip: "Delete"
                    onClicked: listSource.remove(row.modelData.id)
                }
            }
        }
    }
}
