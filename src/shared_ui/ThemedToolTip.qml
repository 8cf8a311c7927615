import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// The application's tool tip look (TooltipRules): theme keys for face, edge, text and font, padding
// 8,5, at most 380 wide, no animation. Without the background key it keeps the standard look.
ToolTip {
    id: tip
    readonly property bool themed: Theme[TooltipRules.backgroundKey] !== undefined
    delay: TooltipRules.showDelayMs
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    font.family: Theme[TooltipRules.fontKey] !== undefined ? Theme[TooltipRules.fontKey] : font.family
    font.pixelSize: TooltipRules.fontSize
    enter: null
    exit: null
    width: Math.min(implicitWidth, 380)
    contentItem: Text {
        textFormat: Text.PlainText
        text: tip.text
        font: tip.font
        color: tip.themed && Theme[TooltipRules.foregroundKey] !== undefined ? Theme[TooltipRules.foregroundKey] : "white"
        wrapMode: Text.Wrap
        width: Math.min(implicitWidth, 360)
    }
    background: Rectangle {
        color: tip.themed ? Theme[TooltipRules.backgroundKey] : "#FF333333"
        border.width: 1
        border.color: tip.themed && Theme[TooltipRules.borderKey] !== undefined ? Theme[TooltipRules.borderKey] : color
        radius: 0
    }
}
