import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A chart menu's section heading ("cmhead").
Text {
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 4
    textFormat: Text.PlainText
    font.family: Theme.FontUiSemi
    font.pixelSize: 10
    font.weight: 600
    font.letterSpacing: 0.8
    color: Theme.BrushDim
}
