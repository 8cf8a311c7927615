import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A single-line text box in the theme: P1 face, Line edge, Mut edge on hover, accent edge with the
// focus, P2 face and dimmed text when disabled; the selection uses the theme's highlight.
TextField {
    id: control
    hoverEnabled: true
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    font.family: Theme.FontUi
    font.pixelSize: 12
    color: enabled ? Theme.BrushTxt : Theme.BrushDim
    placeholderTextColor: Theme.BrushDim
    selectionColor: Theme.TextControlSelectionHighlightColor
    selectedTextColor: Theme.BrushTxt
    background: FieldFace {
        implicitWidth: 160
        implicitHeight: 26
        focused: control.activeFocus
        hovered: control.hovered
    }
}
