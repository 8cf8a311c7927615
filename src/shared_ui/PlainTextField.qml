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
        // As the sign-in card's other rectangles (see SignInCard).
        antialiasing: true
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
    // The caret as an antialiased rectangle, blinking as the built-in one does: the built-in caret is drawn with a
    // material of its own, one more shader program for the card's first frame on OpenGL. It reads the box by its id.
    // It blinks on the wall clock's beats (CaretBlink), in the frames the window clock's second draws.
    // qmllint disable unqualified
    cursorDelegate: Rectangle {
        id: caret
        objectName: "Caret"
        width: control.cursorRectangle.width > 0 ? control.cursorRectangle.width : 1
        color: control.color
        antialiasing: true
        visible: control.cursorVisible && !control.readOnly && blink.lit
        CaretBlink {
            id: blink
            running: control.cursorVisible
        }
        Connections {
            target: control // qmllint disable
            function onCursorPositionChanged() { blink.wake() }
            function onTextChanged() { blink.wake() }
        }
    }
    // qmllint enable unqualified
    // A TextField shows the text cursor over itself; a TextInput does not of itself.
    HoverHandler {
        id: hover
        cursorShape: Qt.IBeamCursor
    }
}
