import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// The "ibtn" icon button: P1 face and Line edge, P2 and Mut on hover; iconName draws one of the
// library's icons, or the children are the face. Takes the keyboard focus like TextBtn.
Button {
    id: root
    default property alias content: holder.data
    property string iconName: ""
    readonly property color glyphColor: !enabled ? Theme.BrushDim : hovered ? Theme.BrushTxt : Theme.BrushMut
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    padding: 0
    horizontalPadding: root.iconName !== "" ? 4 : 0
    implicitWidth: Math.max(20, (root.iconName !== "" ? 12 : holder.childrenRect.width) + 10)
    implicitHeight: Math.max(20, root.iconName !== "" ? 12 : holder.childrenRect.height)
    contentItem: SvgIcon {
        objectName: "Glyph"
        visible: root.iconName !== ""
        width: 12
        height: 12
        name: root.iconName
        color: root.glyphColor
    }
    background: Rectangle {
        color: root.down ? Theme.BrushLine : root.hovered ? Theme.BrushP2 : Theme.BrushP1
        border.width: 1
        border.color: !root.enabled ? Theme.BrushLine : root.visualFocus ? Theme.BrushAccentFill
                      : root.hovered ? Theme.BrushMut : Theme.BrushLine
    }
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Item {
        id: holder
        x: 5
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
    HoverHandler { cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
