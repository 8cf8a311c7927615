import QtQuick
import Ondel.Ui

// The text a dock table shows, centred in its body, while it has no rows.
Text {
    anchors.centerIn: parent
    textFormat: Text.PlainText
    font.family: Theme.FontNum
    font.pixelSize: 12
    color: Theme.BrushTableTxt
}
