import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// Places a dialog card over the window: framed (border, shadow, scrolling) or chromeless, centred
// inside the margins 24, topMargin, 24, 24.
Item {
    id: frame
    property Item card
    property real steadyHeight: 0       // the card's, when it gives one (DialogCard.steadyHeight)
    property bool chromeless: false
    property real topMargin: 40
    readonly property real leftMargin: 24
    readonly property real rightMargin: 24
    readonly property real bottomMargin: 24
    readonly property Item box: box
    readonly property real availableWidth: Math.max(0, width - leftMargin - rightMargin)
    readonly property real availableHeight: Math.max(0, height - topMargin - bottomMargin)

    onCardChanged: {
        if (!card)
            return
        card.parent = frame.chromeless ? box : flick.contentItem
        card.x = 0
        card.y = 0
        card.width = Qt.binding(() => box.width - (frame.chromeless ? 0 : 2))
    }

    Rectangle {
        id: box
        objectName: "CardBox"
        readonly property real cardWidth: frame.card ? (frame.card.implicitWidth > 0 ? frame.card.implicitWidth : frame.card.width) : 0
        readonly property real cardHeight: frame.card ? (frame.card.implicitHeight > 0 ? frame.card.implicitHeight : frame.card.height) : 0
        readonly property real edge: frame.chromeless ? 0 : 2
        width: Math.min(cardWidth + edge, frame.availableWidth)
        height: Math.min(cardHeight + edge, frame.availableHeight)
        x: Math.round(frame.leftMargin + (frame.availableWidth - width) / 2)
        // Placed by the card's steady height when it gives one: its top stays while its pages change height.
        readonly property real placedHeight: Math.min(Math.max(height, frame.steadyHeight > 0 ? frame.steadyHeight + edge : 0),
                                                      frame.availableHeight)
        y: Math.round(frame.topMargin + (frame.availableHeight - placedHeight) / 2)
        color: frame.chromeless ? "transparent" : Theme.BrushP0
        border.width: frame.chromeless ? 0 : 1
        border.color: Theme.BrushLine

        CardShadow { visible: !frame.chromeless }

        Flickable {
            id: flick
            visible: !frame.chromeless
            x: 1
            y: 1
            width: parent.width - 2
            height: parent.height - 2
            clip: true
            contentWidth: width
            contentHeight: box.cardHeight
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        }
    }
}
