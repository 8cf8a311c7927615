import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// The application's tool tip look: P2 face, column-line edge, UI font at 12, no animation.
ToolTip {
    id: tip
    delay: TooltipRules.showDelayMs
    padding: 0
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    font.family: Theme.FontUi
    font.pixelSize: 12
    enter: null
    exit: null
    contentItem: Text {
        text: tip.text
        font: tip.font
        color: Theme.ToolTipForeground
        wrapMode: Text.Wrap
        width: Math.min(implicitWidth, 360)
    }
    background: Rectangle {
        color: Theme.ToolTipBackground
        border.width: 1
        border.color: Theme.ToolTipBorderBrush
        radius: 0
    }
    width: Math.min(implicitWidth, 380)
}
