import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A number box of the order cards: right-aligned mono text, accent edge with the focus.
TextField {
    id: box
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    font.family: Theme.FontMono
    font.pixelSize: 12
    color: Theme.BrushTxt
    placeholderTextColor: Theme.BrushDim
    selectionColor: Theme.BrushP2
    selectedTextColor: Theme.BrushTxt
    horizontalAlignment: TextInput.AlignRight
    background: Rectangle {
        implicitWidth: 120
        color: Theme.BrushBg
        border.width: 1
        border.color: box.activeFocus ? Theme.BrushAccentFill : Theme.BrushLine
    }
}
