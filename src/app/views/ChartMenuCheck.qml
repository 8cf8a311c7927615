import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A toggle row of a chart menu ("cmcheck"): a 14 px box that fills with the accent and shows a tick when checked,
// the row lit under the pointer, the whole row dimmed when disabled.
CheckBox {
    id: check
    property string sub
    width: parent ? parent.width : implicitWidth
    implicitHeight: 28
    leftPadding: 12
    rightPadding: 12
    topPadding: 0
    bottomPadding: 0
    spacing: 8
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    font.family: Theme.FontUi
    font.pixelSize: 12
    background: Rectangle { color: check.hovered ? Theme.MenuFlyoutItemBackgroundPointerOver : "transparent" }
    indicator: Rectangle {
        objectName: "Box"
        x: check.leftPadding
        y: Math.round((check.height - height) / 2)
        implicitWidth: 14
        implicitHeight: 14
        radius: 2
        color: check.checked ? Theme.BrushAccentFill : "transparent"
        border.width: 1
        border.color: check.checked ? Theme.BrushAccentFill : check.hovered ? Theme.BrushTxt : Theme.BrushDim
        Canvas {
            objectName: "Glyph"
            anchors.fill: parent
            visible: check.checked
            property color ink: Theme.BrushOnAccent
            onInkChanged: requestPaint()
            onPaint: {
                const g = getContext("2d")
                g.reset()
                g.strokeStyle = ink
                g.lineWidth = 1.8
                g.lineCap = "round"
                g.lineJoin = "round"
                g.beginPath()
                g.moveTo(2, 6.2)
                g.lineTo(4.8, 9)
                g.lineTo(10, 3)
                g.stroke()
            }
        }
    }
    contentItem: Row {
        leftPadding: check.indicator.width + check.spacing
        spacing: 8
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(implicitWidth, 110)
            textFormat: Text.PlainText
            text: check.text
            font: check.font
            color: Theme.MenuFlyoutItemForeground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: check.sub.length > 0
            textFormat: Text.PlainText
            text: check.sub
            font.family: Theme.FontUi
            font.pointSize: 10.5 * 72 / 96
            color: Theme.BrushDim
        }
    }
}
