import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.App

// The stop-loss or take-profit cell of a position row or a group header: the level (or "SL"/"TP"), the
// pencil and the in-place editor. A position edit is committed by Enter or by leaving the cell and goes
// through the panel's duplicate guard; a group edit is sent only by Enter after the trader typed.
Item {
    id: cell
    property PositionsPanelBase panel: null
    property var target: null          // the row or the group
    property bool group: false
    property string leg: "sl"
    property var col: null
    property bool tight: false
    property bool pencilShown: true
    property string levelText: ""
    property string editText: ""        // the level the editor starts from
    property string tip: ""
    property string pencilTip: ""
    property bool rowHovered: false
    property bool touched: false
    readonly property bool editing: editor.visible
    readonly property string placeholder: leg === "sl" ? "SL" : "TP"
    objectName: "Level_" + leg
    width: col ? col.width : 80
    height: parent ? parent.height : 24
    visible: col ? col.visible : true

    function begin() {
        editor.text = cell.group ? cell.panel.beginGroupLegEdit(cell.target, cell.leg) : cell.editText
        cell.touched = false
        const need = cell.panel.editorNeed(cell.target, editor.font.family, editor.font.pixelSize, 400,
                                           editor.leftPadding)
        editor.wide = cell.width < need
        editor.needWidth = need
        shown.opacity = 0
        editor.visible = true
        editor.forceActiveFocus()
        editor.selectAll()
        if (!cell.group) {
            const unit = cell.panel.openUnitStrip()
            if (unit) {
                strip.unitState = unit
                strip.open()
            }
        }
    }
    function end() {
        strip.close()
        if (!cell.group)
            cell.panel.closeUnitStrip()
        editor.visible = false
        editor.wide = false
        shown.opacity = 1
        editor.text = cell.editText
    }
    function leave() {
        if (cell.panel.Window.window)
            cell.panel.Window.window.contentItem.forceActiveFocus()
    }
    function startByGesture() {
        if (!cell.panel || !cell.target)
            return
        if (cell.group) {
            if (!editor.visible)
                begin()
            return
        }
        if (cell.panel.legEditRefused(cell.target))
            return
        begin()
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: mouse => { mouse.accepted = mouse.button === Qt.LeftButton }
        onDoubleClicked: cell.startByGesture()
    }
    Item {
        id: shown
        anchors.fill: parent
        DockCell {
            anchors.fill: parent
            alignEnd: true
            tight: cell.tight
            visible: cell.levelText !== ""
            fitsIn: cell.col
            text: cell.levelText
        }
        DockCell {
            anchors.fill: parent
            alignEnd: true
            trim: false
            tight: cell.tight
            visible: cell.levelText === ""
            text: cell.placeholder
            color: Theme.BrushDim
        }
        Text {
            id: pencil
            objectName: "Pencil_" + cell.leg
            anchors.left: parent.left
            anchors.leftMargin: 1
            anchors.verticalCenter: parent.verticalCenter
            padding: 2
            visible: cell.pencilShown
            text: "✎"
            textFormat: Text.PlainText
            font.pixelSize: 9
            color: pencilHover.hovered ? Theme.BrushTxt : Theme.BrushMut
            opacity: pencilHover.hovered ? 1 : cell.rowHovered ? 0.7 : 0
            HoverHandler {
                id: pencilHover
                cursorShape: Qt.PointingHandCursor
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                onPressed: mouse => {
                    mouse.accepted = mouse.button === Qt.LeftButton
                    if (mouse.accepted && !editor.visible)
                        cell.startByGesture()
                }
            }
            TipArea { tip: cell.pencilTip }
        }
    }
    TipArea { tip: editor.visible ? "" : cell.tip }
    TextField {
        id: editor
        property bool wide: false
        property real needWidth: 0
        objectName: "Editor_" + cell.leg
        visible: false
        z: 20
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: wide ? needWidth : cell.width
        height: cell.height
        leftPadding: cell.tight ? 3 : 10
        rightPadding: cell.tight ? 3 : 10
        topPadding: 4
        bottomPadding: 4
        font.family: Theme.FontMono
        font.pixelSize: 12
        color: Theme.BrushTxt
        selectionColor: Theme.TextControlSelectionHighlightColor
        horizontalAlignment: TextInput.AlignRight
        background: Rectangle {
            color: editor.wide ? Theme.BrushP1 : "transparent"
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.BrushAccentFill
                visible: editor.activeFocus
            }
        }
        onTextEdited: {
            if (editor.visible && editor.activeFocus)
                cell.touched = true
        }
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = true
                const typed = editor.text
                if (cell.group) {
                    const touched = cell.touched
                    cell.end()
                    cell.leave()
                    cell.panel.commitGroupLeg(cell.target, cell.leg, typed, touched)
                } else {
                    cell.panel.commitLegText(cell.target, cell.leg, typed)
                    cell.end()
                    cell.leave()
                }
            } else if (event.key === Qt.Key_Escape) {
                event.accepted = true
                if (cell.group)
                    cell.panel.cancelGroupLeg(cell.target)
                cell.end()
                cell.leave()
            }
        }
        onActiveFocusChanged: {
            if (editor.activeFocus || !editor.visible)
                return
            if (strip.opened && strip.hovered) {
                Qt.callLater(editor.forceActiveFocus)
                return
            }
            if (cell.group)
                cell.panel.cancelGroupLeg(cell.target)
            else
                cell.panel.commitLegText(cell.target, cell.leg, editor.text)
            cell.end()
        }
    }
    Connections {
        target: cell.panel
        ignoreUnknownSignals: true
        enabled: editor.visible && !cell.group
        function onUnitPicked() {
            editor.text = ""
            editor.forceActiveFocus()
        }
    }
    Popup {
        id: strip
        property var unitState: null
        readonly property bool hovered: stripHover.hovered
        objectName: "UnitStrip"
        y: -height - 2
        x: cell.width - width
        padding: 4
        closePolicy: Popup.NoAutoClose
        focus: false
        background: Rectangle {
            color: Theme.BrushP1
            border.width: 1
            border.color: Theme.BrushLine
            radius: 3
        }
        UnitSelector {
            leg: strip.unitState
            HoverHandler { id: stripHover }
        }
    }
}
