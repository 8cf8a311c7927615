import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// The buy and sell buttons of the ticket ("tkbuy", "tksell") and of the one-click strip
// ("ocbuy", "ocsell"): radial gradient faces, ghost look when disabled, and with marginBlock the
// enabled look although it cannot be pressed (a margin refusal). Its colours come from its scope: the window's
// theme unless a region of its own variant hands its scope over.
Item {
    id: root
    property ThemeScope scope: ThemeScope {}
    property bool buy: true
    property bool oneClick: false
    property bool marginBlock: false
    property alias text: label.text
    readonly property bool hovered: area.containsMouse
    readonly property bool pressed: area.pressed
    readonly property bool ghost: !enabled && !marginBlock
    signal clicked()

    readonly property ThemeBrush face: ghost ? null
                                      : buy ? (pressed ? root.scope.BrushBuyGradPressed : hovered ? root.scope.BrushBuyGradHover : root.scope.BrushBuyGrad)
                                      : (pressed ? root.scope.BrushSellGradPressed : hovered ? root.scope.BrushSellGradHover : root.scope.BrushSellGrad)
    readonly property color edge: ghost ? (buy ? root.scope.BrushBuyTint : root.scope.BrushSell)
                                 : oneClick ? (buy ? root.scope.BrushOcBuyEdge : root.scope.BrushOcSellEdge)
                                 : (buy ? root.scope.BrushBuyEdge : root.scope.BrushSellEdge)
    readonly property real edgeWidth: ghost ? 1.5 : 1
    readonly property color textColor: ghost ? (buy ? root.scope.BrushBuyGhostText : root.scope.BrushSellGhostText) : "#FFFFFFFF"
    readonly property real verticalMargin: oneClick ? (ghost ? -1.5 : -1) : 0

    implicitWidth: Math.max(80, label.implicitWidth + 20)
    implicitHeight: 34

    Canvas {
        id: faceCanvas
        x: 0
        y: root.verticalMargin
        width: root.width
        height: root.height - 2 * root.verticalMargin
        property ThemeBrush brush: root.face
        property color ghostFill: root.buy ? root.scope.BrushBuyGhost : root.scope.BrushSellGhost
        property color edge: root.edge
        property real edgeWidth: root.edgeWidth
        onBrushChanged: requestPaint()
        onGhostFillChanged: requestPaint()
        onEdgeChanged: requestPaint()
        onEdgeWidthChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        Connections {
            target: faceCanvas.brush
            ignoreUnknownSignals: true
            function onColorChanged() { faceCanvas.requestPaint() }
        }
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const w = width, h = height, r = 4
            const rounded = () => {
                ctx.beginPath()
                ctx.moveTo(r, 0); ctx.lineTo(w - r, 0); ctx.arcTo(w, 0, w, r, r)
                ctx.lineTo(w, h - r); ctx.arcTo(w, h, w - r, h, r)
                ctx.lineTo(r, h); ctx.arcTo(0, h, 0, h - r, r)
                ctx.lineTo(0, r); ctx.arcTo(0, 0, r, 0, r)
                ctx.closePath()
            }
            if (brush) {
                // Radial: centre at the middle of the top edge, radii 71 % and 141 % of the box.
                ctx.save()
                rounded()
                ctx.clip()
                const rx = 0.71 * w, ry = 1.41 * h
                ctx.translate(w / 2, 0)
                ctx.scale(1, ry / rx)
                const g = ctx.createRadialGradient(0, 0, 0, 0, 0, rx)
                g.addColorStop(0, brush.startColor)
                g.addColorStop(0.7, brush.endColor)
                g.addColorStop(1, brush.endColor)
                ctx.fillStyle = g
                ctx.fillRect(-w, -h, 2 * w, 2 * h * rx / ry + h)
                ctx.restore()
            } else {
                rounded()
                ctx.fillStyle = ghostFill
                ctx.fill()
            }
            ctx.lineWidth = edgeWidth
            ctx.strokeStyle = edge
            rounded()
            ctx.stroke()
        }
    }
    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        font.family: root.scope.FontUiSemi
        font.pixelSize: 13
        color: root.textColor
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: root.enabled
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
