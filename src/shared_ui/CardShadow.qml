import QtQuick

// A soft drop shadow under its parent card (offset 18, blur about 48, black at 40 %); the negative
// z draws it below the card.
Item {
    id: shadow
    z: -1
    y: 18
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    Repeater {
        model: 12
        Rectangle {
            required property int index
            readonly property real spread: (index + 1) * 4
            x: -spread / 2
            y: -spread / 2
            width: parent.width + spread
            height: parent.height + spread
            radius: spread / 2
            color: Qt.rgba(0, 0, 0, 0.025)
        }
    }
}
