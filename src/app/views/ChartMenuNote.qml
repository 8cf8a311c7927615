import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A chart menu's footnote ("cmnote").
Text {
    leftPadding: 12
    rightPadding: 12
    topPadding: 4
    bottomPadding: 4
    width: Math.min(implicitWidth, 264)
    wrapMode: Text.WordWrap
    textFormat: Text.PlainText
    font.family: Theme.FontUi
    font.pointSize: 10.5 * 72 / 96
    color: Theme.BrushDim
}
