import QtQuick
import Ondel.Ui
import Ondel.App

// The header of one dock table: a cell per column with a resize grip at its right edge. A right press
// opens the column picker; in the history table a click sorts and a drag moves the column.
Item {
    id: header
    property PositionsPanelBase panel: null
    property string layoutName: ""
    property var layout: null
    property bool history: false
    property bool positions: false
    property bool tight: layout ? layout.tight : false
    property real actionsWidth: 0
    property string actionsLabel: ""
    objectName: "Header_" + layoutName
    width: Math.max(cellsRow.implicitWidth + actionsWidth, 1)
    height: 20

    function columnAt(x: real): var {
        if (!header.layout)
            return null
        let sum = 0
        const columns = header.layout.columns
        for (let i = 0; i < columns.count; ++i) {
            const c = columns.get(i)
            if (!c.visible)
                continue
            sum += c.width
            if (sum > x)
                return c
        }
        return null
    }

    MouseArea {
        id: pressArea
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: header.history ? Qt.PointingHandCursor : Qt.ArrowCursor
        onPressed: mouse => {
            mouse.accepted = header.panel.onHeaderPressed(header.layoutName, mouse.button, header.columnAt(mouse.x), mouse.x, header)
        }
        onPositionChanged: mouse => header.panel.onHeaderMoved(mouse.x)
        onReleased: header.panel.onHeaderReleased()
    }
    RuledRow {
        ruleColor: Theme.BrushColLine
        height: header.height
        width: cellsRow.implicitWidth
        Row {
            id: cellsRow
            height: header.height
            Repeater {
                model: header.layout ? header.layout.columns : null
                // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                // qmllint disable unqualified
                delegate: Item {
                    id: cell
                    required property var item
                    objectName: "HeaderCell_" + cell.item.key
                    width: cell.item.width
                    height: header.height
                    visible: cell.item.visible
                    clip: true
                    Text {
                        anchors.fill: parent
                        leftPadding: header.tight ? 3 : 10
                        rightPadding: header.tight ? 3 : 10
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: cell.item.alignRight ? Text.AlignRight : Text.AlignLeft
                        text: header.history ? cell.item.headerShown : header.positions ? cell.item.headerText : cell.item.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.FontUi
                        font.pixelSize: 10
                        color: Theme.BrushTableHead
                    }
                    TipArea { tip: header.history ? "Click to sort; drag to move; right-click for columns" : "Columns" }
                    MouseArea {
                        objectName: "Grip_" + cell.item.key
                        anchors.right: parent.right
                        width: 7
                        height: parent.height
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        cursorShape: Qt.SizeHorCursor
                        function panelX(mouseX: real): real { return mapToItem(header.panel, mouseX, 0).x }
                        onPressed: mouse => {
                            mouse.accepted = mouse.button === Qt.LeftButton && header.panel.onGripPressed(cell.item, panelX(mouse.x))
                        }
                        onPositionChanged: mouse => header.panel.onGripMoved(panelX(mouse.x))
                        onReleased: header.panel.onGripReleased()
                    }
                }
                // qmllint enable unqualified
            }
        }
    }
    Rectangle {
        visible: header.actionsWidth > 0
        x: cellsRow.implicitWidth
        z: 1
        width: header.actionsWidth
        height: header.height
        readonly property bool pinned: header.positions && header.panel ? header.panel.actionsPinned : false
        color: pinned ? Theme.BrushBg : "transparent"
        transform: Translate { x: header.positions && header.panel ? header.panel.actionsPinX : 0 }
        Rectangle { width: 1; height: parent.height; color: Theme.BrushColLine; visible: parent.pinned }
        Text {
            anchors.fill: parent
            leftPadding: header.positions ? 8 : 14
            verticalAlignment: Text.AlignVCenter
            text: header.actionsLabel
            textFormat: Text.PlainText
            font.family: Theme.FontUi
            font.pixelSize: 10
            color: Theme.BrushTableHead
        }
    }
}
