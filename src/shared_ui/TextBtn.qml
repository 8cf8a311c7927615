import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// The "btn" text button: P1 face, Line edge, hand cursor; tones "up", "down" and "amber" colour the
// edge and text, "on" (or a checked checkable button) marks a pressed toggle, "small" is the compact
// size, iconName puts one of the library's icons before the text. It takes the keyboard focus
// (shown by the accent edge); Space, Enter and Return press it.
Button {
    id: root
    property string tone: ""
    property bool small: false
    property bool on: false
    property string iconName: ""
    readonly property bool lit: on || checked
    readonly property color edgeColor: !enabled ? Theme.BrushLine
                                     : visualFocus ? Theme.BrushAccentFill
                                     : tone === "down" ? Theme.BrushDown
                                     : tone === "up" ? Theme.BrushUp
                                     : tone === "amber" ? (hovered ? Theme.BrushAmber : Theme.BrushAccentFill)
                                     : (hovered || lit) ? Theme.BrushMut : Theme.BrushLine
    readonly property color textColor: !enabled ? Theme.BrushDim
                                     : tone === "down" ? Theme.BrushDown
                                     : tone === "up" ? Theme.BrushUp
                                     : (tone === "amber" || lit) ? Theme.BrushAmber : Theme.BrushTxt

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    leftPadding: small ? 7 : 10
    rightPadding: small ? 7 : 10
    topPadding: small ? 1 : 4
    bottomPadding: small ? 1 : 4
    spacing: 4
    font.family: Theme.FontUi
    font.pixelSize: 12
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    contentItem: Row {
        spacing: root.spacing
        SvgIcon {
            objectName: "Glyph"
            visible: root.iconName !== ""
            name: root.iconName
            color: root.textColor
            width: 12
            height: 12
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            visible: root.text !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            font: root.font
            color: root.textColor
        }
    }
    background: Rectangle {
        color: root.down ? Theme.BrushLine : (root.hovered || root.lit) ? Theme.BrushP2 : Theme.BrushP1
        border.width: 1
        border.color: root.edgeColor
    }
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    HoverHandler { cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
