import QtQuick
import Ondel.Ui

// A check box in the look of ThemedCheckBox on Qt Quick alone, for the sign-in card (see PlainTextField). It
// takes no keyboard focus. A click flips `checked` and then says `toggled`: bind `checked` through a Binding
// object where it follows a model, as a click writes it.
Item {
    id: control
    property bool checked: false
    property string text: ""
    property font font
    font.family: Theme.FontUi
    font.pixelSize: 12
    property color textColor: Theme.BrushTxt
    property real spacing: 6
    property real padding: 2
    readonly property bool down: area.pressed
    readonly property bool hovered: area.containsMouse
    signal toggled()

    implicitWidth: label.implicitWidth + 2 * padding
    implicitHeight: Math.max(box.implicitHeight, label.implicitHeight) + 2 * padding

    CheckSquare {
        id: box
        // As the sign-in card's other rectangles (see SignInCard).
        antialiasing: true
        x: control.padding
        y: Math.round((control.height - height) / 2)
        checked: control.checked
        down: control.down
        hovered: control.hovered
    }
    Text {
        id: label
        x: control.padding
        y: control.padding
        width: control.width - 2 * control.padding
        height: control.height - 2 * control.padding
        leftPadding: box.width + control.spacing
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.enabled ? control.textColor : Theme.BrushDim
        verticalAlignment: Text.AlignVCenter
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: {
            control.checked = !control.checked
            control.toggled()
        }
    }
}
