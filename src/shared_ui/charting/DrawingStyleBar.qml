pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.Ui.Charting
import Ondel.Ui.ChartSettings

// The floating style bar over the chart's selected drawing: a move grip, its colour and opacity (the colour
// picker), width, line style, extend switches, text, the lots of a position tool with SEND TO TICKET and PLACE
// ORDER, lock, clone, delete, settings, the template menu and "More". Set chart to the ChartControlView it
// floats over; the bar places itself above the drawing and hides while nothing is selected. Every change is one
// undo step on the chart; the requests (settings, ticket, order, object list) go out through source.
Rectangle {
    id: root
    property alias chart: barSource.chart
    readonly property alias source: barSource
    // The grip's drag, in the coordinates of the bar's parent: the owner moves the bar.
    signal gripPressed(point at)
    signal gripMoved(point at)
    signal gripReleased()
    // Set by an owner that places the bar itself (at `place`); otherwise the bar sits over the drawing.
    property bool ownerPlaces: false
    property point place
    visible: barSource.shown
    // The palette never outlives the bar.
    onVisibleChanged: if (!visible) pickerFlyout.close()
    x: ownerPlaces ? place.x : barSource.anchor.x
    // Above the drawing; below its top when the chart's top edge is too near.
    y: ownerPlaces ? place.y : barSource.roomAbove >= height + 4 ? barSource.anchor.y - height : barSource.anchor.y + 24
    width: Math.min(bar.implicitWidth + 12, barSource.maxWidth)
    clip: width < bar.implicitWidth + 12
    height: 32
    color: Theme.BrushP0
    border.width: 1
    border.color: Theme.BrushLine

    // Puts the keyboard focus into the text box with its text selected, when the box is shown.
    function focusText() {
        if (textBox.visible)
            focusLater.start()
    }
    // After the event that asked for it: the text box may only just have been shown.
    Timer {
        id: focusLater
        interval: 0
        onTriggered: {
            textBox.forceActiveFocus()
            textBox.selectAll()
        }
    }

    DrawingStyleBarSource {
        id: barSource
        onFocusTextRequested: root.focusText()
    }

    component Sep: Rectangle {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        width: 11
        height: 16
        color: "transparent"
        Rectangle { x: 5; width: 1; height: parent.height; color: Theme.BrushLine }
    }
    component BarButton: DrawingToolButton {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        size: 24
        wide: 26
    }
    component TextButton: Button {
        id: textButton
        property string tip: ""
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        leftPadding: 8
        rightPadding: 8
        topPadding: 3
        bottomPadding: 3
        implicitHeight: 22
        contentItem: Text {
            textFormat: Text.PlainText
            text: textButton.text
            font.family: Theme.FontUiSemi
            font.pixelSize: 10
            verticalAlignment: Text.AlignVCenter
            color: textButton.hovered ? Theme.BrushTxt : Theme.BrushMut
        }
        background: Rectangle {
            color: textButton.down ? Theme.BrushLine : textButton.hovered ? Theme.BrushP2 : "transparent"
            border.width: 1
            border.color: textButton.visualFocus ? Theme.BrushAccentFill : Theme.BrushLine
        }
        Keys.onReturnPressed: textButton.clicked()
        TipArea { tip: textButton.tip }
    }

    // The bar's own presses (a gap, a dimmed button) never reach the chart beneath, which would drop the
    // selection.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    Row {
        id: bar
        x: 5
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1

        // The grip: the owner moves the bar while it is dragged.
        Item {
            objectName: "StyleGrip"
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 24
            StrokeIcon {
                anchors.centerIn: parent
                width: 14
                height: 14
                viewBox: 14
                strokeWidth: 2.2
                pathData: "M4,3 L4.1,3 M4,7 L4.1,7 M4,11 L4.1,11 M9,3 L9.1,3 M9,7 L9.1,7 M9,11 L9.1,11"
                color: "#808080"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.SizeAllCursor
                onPressed: mouse => root.gripPressed(mapToItem(root.parent, mouse.x, mouse.y))
                onPositionChanged: mouse => root.gripMoved(mapToItem(root.parent, mouse.x, mouse.y))
                onReleased: root.gripReleased()
                // A drag the bar's hiding (Escape) cut off ends too: its owner would hold the drag for good.
                onCanceled: root.gripReleased()
            }
            TipArea { tip: "Drag to move the toolbar" }
        }
        Item { width: 4; height: 1 }
        // The drawing's colour; a press opens the picker.
        Rectangle {
            id: swatch
            objectName: "StyleSwatch"
            anchors.verticalCenter: parent.verticalCenter
            width: 26
            height: 20
            activeFocusOnTab: true
            color: barSource.swatchColor
            border.width: swatch.activeFocus ? 2 : 1.5
            border.color: swatch.activeFocus ? Theme.BrushAccentFill : Theme.BrushTxt
            function openPicker() {
                picker.show(barSource.argb, barSource.opacityPercent)
                pickerFlyout.open()
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onPressed: swatch.openPicker()
            }
            Keys.onSpacePressed: swatch.openPicker()
            TipArea { tip: "Colour and opacity" }
            Popup {
                id: pickerFlyout
                objectName: "StylePickerFlyout"
                y: swatch.height + 4
                margins: 4
                padding: 0
                focus: true
                // Escape ends the drawing's selection: the palette closes, and the bar goes with it.
                closePolicy: Popup.CloseOnPressOutside
                background: Item {}
                ColorPickerPanel {
                    id: picker
                    focus: true
                    Keys.onEscapePressed: event => {
                        pickerFlyout.close()
                        barSource.escape()
                        event.accepted = true
                    }
                    Connections {
                        target: picker.model
                        function onColorPicked(argb: real) {
                            barSource.setArgb(argb)
                            picker.show(barSource.argb, barSource.opacityPercent)
                        }
                        function onOpacityPicked(percent: real) { barSource.setOpacity(percent) }
                    }
                }
            }
        }
        Sep {}
        Repeater {
            model: [1, 2, 3, 4]
            delegate: DrawingToolButton {
                required property int modelData
                objectName: "Width_" + modelData
                anchors.verticalCenter: parent.verticalCenter
                size: 24
                wide: 22
                glyph: String(modelData)
                tip: "Line width " + modelData
                on: barSource.widthOn === modelData
                onClicked: barSource.setWidth(modelData)
            }
        }
        Sep {}
        Repeater {
            model: [{ "style": 0, "icon": "solid", "tip": "Solid" }, { "style": 1, "icon": "dashed", "tip": "Dashed" },
                    { "style": 2, "icon": "dotted", "tip": "Dotted" }]
            delegate: BarButton {
                required property var modelData
                objectName: "Style_" + modelData.tip
                iconKey: modelData.icon
                tip: modelData.tip
                on: barSource.lineStyle === modelData.style
                onClicked: barSource.setLineStyle(modelData.style)
            }
        }
        Sep { visible: barSource.extLeftShown || barSource.extRightShown }
        BarButton {
            objectName: "StyleExtendLeft"
            visible: barSource.extLeftShown
            iconKey: "extleft"
            tip: "Extend left"
            on: barSource.extLeftOn
            onClicked: barSource.toggleExtend(true)
        }
        BarButton {
            objectName: "StyleExtendRight"
            visible: barSource.extRightShown
            iconKey: "extright"
            tip: "Extend right"
            on: barSource.extRightOn
            onClicked: barSource.toggleExtend(false)
        }
        Sep { visible: barSource.textSepShown || !barSource.textBoxShown }
        // Kinds without a text of their own: the button reveals the box.
        BarButton {
            id: textButton
            objectName: "StyleTextButton"
            property bool revealed: false
            visible: !barSource.textBoxShown && !barSource.lotsShown
            iconKey: "Text"
            tip: "Text"
            on: revealed
            onClicked: {
                revealed = !revealed
                if (revealed)
                    focusLater.start()
            }
        }
        ThemedTextField {
            id: textBox
            objectName: "StyleTextBox"
            anchors.verticalCenter: parent.verticalCenter
            visible: barSource.textBoxShown || textButton.revealed
            width: 130
            leftPadding: 6
            rightPadding: 6
            topPadding: 2
            bottomPadding: 2
            font.pixelSize: 11
            placeholderText: "Text"
            text: barSource.text
            onTextEdited: barSource.setText(text)
        }
        ThemedTextField {
            id: lotsBox
            objectName: "StyleLotsBox"
            anchors.verticalCenter: parent.verticalCenter
            visible: barSource.lotsShown
            width: 64
            leftPadding: 6
            rightPadding: 6
            topPadding: 2
            bottomPadding: 2
            font.pixelSize: 11
            placeholderText: "Lots"
            text: barSource.lotsText
            Keys.onReturnPressed: event => { barSource.applyLots(text); event.accepted = true }
            Keys.onEnterPressed: event => { barSource.applyLots(text); event.accepted = true }
            onActiveFocusChanged: {
                if (!activeFocus)
                    barSource.applyLots(text)
            }
        }
        Item { width: 4; height: 1; visible: barSource.sendShown }
        TextButton {
            objectName: "StyleSendToTicket"
            visible: barSource.sendShown
            text: "SEND TO TICKET"
            tip: "Fill the order ticket with this side, entry, stop, target and lots. Nothing is sent."
            onClicked: barSource.sendToTicket()
        }
        Item { width: 4; height: 1; visible: barSource.sendShown }
        TextButton {
            objectName: "StylePlaceOrder"
            visible: barSource.sendShown
            text: "PLACE ORDER"
            tip: "Place this order now: the entry is the limit (or stop) price, with this side, stop, target and lots."
            onClicked: barSource.placeOrder()
        }
        Sep {}
        BarButton {
            objectName: "StyleLock"
            iconKey: barSource.lockIcon
            tip: barSource.lockTip
            on: barSource.lockOn
            onClicked: barSource.toggleLock()
        }
        BarButton {
            objectName: "StyleClone"
            iconKey: "copy"
            tip: "Clone"
            onClicked: barSource.clone()
        }
        BarButton {
            objectName: "StyleRemove"
            iconKey: "trash"
            tip: "Delete"
            enabled: !barSource.lockOn
            opacity: enabled ? 1 : 0.4
            onClicked: barSource.remove()
        }
        BarButton {
            objectName: "StyleSettings"
            iconKey: "gear"
            tip: "Settings"
            onClicked: barSource.requestSettings()
        }
        BarButton {
            id: templateButton
            objectName: "StyleTemplate"
            iconKey: "star"
            tip: "Template: save this style as the default for the tool, or apply the saved one"
            onClicked: MenuHost.show(templateMenu, templateButton)
        }
        BarButton {
            id: moreButton
            objectName: "StyleMore"
            iconKey: "more"
            tip: "More"
            onClicked: MenuHost.show(moreMenu, moreButton)
        }
    }

    ThemedMenu {
        id: templateMenu
        ThemedMenuItem {
            objectName: "StyleSaveDefault"
            text: "Save style as the default for this tool"
            onTriggered: barSource.saveDefault()
        }
        ThemedMenuItem {
            objectName: "StyleApplyDefault"
            text: "Apply the saved default"
            enabled: barSource.hasDefault
            kind: enabled ? "" : "off"
            onTriggered: barSource.applyDefault()
        }
    }
    ThemedMenu {
        id: moreMenu
        ThemedMenuItem {
            objectName: "StyleHide"
            text: "Hide"
            onTriggered: barSource.hide()
        }
        ThemedMenuItem {
            objectName: "StyleObjectList"
            text: "Object list"
            onTriggered: barSource.requestObjectList()
        }
    }
}
