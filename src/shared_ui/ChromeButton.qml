import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A dialog button: the primary one on the accent fill, the secondary one outlined.
Button {
    id: control
    property bool primary: false
    leftPadding: 20
    rightPadding: 20
    topPadding: 8
    bottomPadding: 8
    implicitWidth: Math.max(110, implicitContentWidth + leftPadding + rightPadding)
    font.family: DialogChrome.fontName
    font.pixelSize: 13
    font.weight: primary ? 600 : 400
    contentItem: Text {
        textFormat: Text.PlainText
        text: control.text
        font: control.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: control.primary ? DialogChrome.onAccent(Theme.BrushAccentFill) : Theme.BrushTxt
    }
    background: Rectangle {
        radius: 4
        color: control.primary ? Theme.BrushAccentFill : "transparent"
        border.width: control.primary ? 0 : 1
        border.color: Theme.BrushLine
        opacity: control.down ? 0.85 : 1
    }
}
