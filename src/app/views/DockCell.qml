import QtQuick
import Ondel.Ui

// One text cell of a dock table, sized and shown by its column; text as plain text, cut with an ellipsis.
Text {
    id: cell
    property var col: null
    property bool tight: false
    property bool alignEnd: false
    property bool trim: true
    property bool stale: false
    // The column told when a text that changed no longer fits, so that a table fitted to its texts widens it.
    property var fitsIn: col
    width: col ? col.width : implicitWidth
    visible: col ? col.visible : true
    leftPadding: tight ? 3 : 10
    rightPadding: tight ? 3 : 10
    topPadding: 4
    bottomPadding: 4
    font.family: Theme.FontNum
    font.pixelSize: 12
    color: stale ? Theme.BrushStale : Theme.BrushTableTxt
    elide: trim ? Text.ElideRight : Text.ElideNone
    horizontalAlignment: alignEnd ? Text.AlignRight : Text.AlignLeft
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    maximumLineCount: 1
    onTruncatedChanged: if (cell.truncated && cell.fitsIn) cell.fitsIn.textCut()
}
