import QtQuick
import Ondel.Ui

// The face of a single-line text box in the theme (ThemedTextField, PlainTextField): P1, P2 when disabled; the
// Line edge, Mut under the pointer, the accent with the focus.
Rectangle {
    property bool focused: false
    property bool hovered: false
    readonly property color themeFace: enabled ? Theme.BrushP1 : Theme.BrushP2
    readonly property color themeEdge: !enabled ? Theme.BrushLine
                                       : focused ? Theme.BrushAccentFill
                                       : hovered ? Theme.BrushMut : Theme.BrushLine
    color: themeFace
    border.width: 1
    border.color: themeEdge
}
