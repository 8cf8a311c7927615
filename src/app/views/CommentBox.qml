import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.App

// The position's comment, edited in place: Enter stores it, leaving the box stores a changed text.
TextField {
    id: box
    property PositionsPanelBase panel: null
    property var target: null
    property var col: null
    property bool tight: false
    readonly property string stored: target ? target.comment : ""
    objectName: "CommentBox"
    width: col ? col.width : 120
    visible: col ? col.visible : true
    text: stored
    maximumLength: 120
    placeholderText: "note…"
    placeholderTextColor: Theme.BrushDim
    leftPadding: tight ? 3 : 10
    rightPadding: tight ? 3 : 10
    topPadding: 4
    bottomPadding: 4
    font.family: Theme.FontMono
    font.pixelSize: 12
    color: Theme.BrushTxt
    selectionColor: Theme.TextControlSelectionHighlightColor
    horizontalAlignment: TextInput.AlignLeft
    background: Rectangle {
        color: "transparent"
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.BrushAccentFill
            visible: box.activeFocus
        }
    }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            box.panel.onCommentEntered(box.target, box.text)
        }
    }
    onActiveFocusChanged: {
        if (!box.activeFocus && box.panel)
            box.panel.onCommentLeft(box.target, box.text)
    }
}
