import QtQuick
import Ondel.Ui

// A single-line text box in the look of ThemedTextField on Qt Quick alone: the sign-in card is the first
// window's content, and a card without Qt Quick Controls draws before the Controls' types and libraries load.
// It is a TextInput, as a TextField is, so focus, keys and the text-box checks treat both alike. Its height is
// its text's with the padding.
TextInput {
    id: control
    property string placeholderText: ""
    property color placeholderTextColor: Theme.BrushDim
    readonly property bool hovered: hover.hovered
    property color faceColor: face.themeFace
    property color edgeColor: face.themeEdge
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    activeFocusOnTab: true
    selectByMouse: true
    verticalAlignment: TextInput.AlignVCenter
    font.family: Theme.FontUi
    font.pixelSize: 12
    color: enabled ? Theme.BrushTxt : Theme.BrushDim
    selectionColor: Theme.TextControlSelectionHighlightColor
    selectedTextColor: Theme.BrushTxt

    FieldFace {
        id: face
        objectName: "Face"
        z: -1
        anchors.fill: parent
        focused: control.activeFocus
        hovered: control.hovered
        color: control.faceColor
        border.color: control.edgeColor
    }
    Text {
        objectName: "Placeholder"
        x: control.leftPadding
        y: control.topPadding
        width: control.width - (control.leftPadding + control.rightPadding)
        height: control.height - (control.topPadding + control.bottomPadding)
        text: control.placeholderText
        textFormat: Text.PlainText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        elide: Text.ElideRight
        renderType: control.renderType
        visible: !control.length && !control.preeditText && (!control.activeFocus || control.horizontalAlignment !== Qt.AlignHCenter)
    }
    // A TextField shows the text cursor over itself; a TextInput does not of itself.
    HoverHandler {
        id: hover
        cursorShape: Qt.IBeamCursor
    }
}
