import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Window
import Ondel.Ui
import Ondel.Ui.ChartSettings

// The chart settings dialog: sections on the left, the selected section's page on the right, the status line and
// Save / Cancel in the footer. Every edit previews on the charts; only Save keeps it.
Window {
    id: root
    objectName: "ChartSettingsWindow"
    required property ChartSettingsDialog dialog
    readonly property ChartSettingsViewModel vm: dialog.vm
    property string timeAxisText: "UTC (server time, fixed)"
    title: "Chart settings"
    flags: Qt.Dialog | Qt.FramelessWindowHint
    width: 700
    height: 620
    // No compositor under Xvfb: the window has the card's colour rather than a transparent background.
    color: Theme.BrushP0

    component SectionHeading: Text {
        textFormat: Text.PlainText
        property bool first: false
        font.family: Theme.FontUi
        font.pixelSize: 10
        font.weight: Font.DemiBold
        font.letterSpacing: 0.8
        color: Theme.BrushDim
        topPadding: first ? 4 : 16
        bottomPadding: 6
    }

    component RowLine: Rectangle {
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        height: 1
        color: Theme.BrushLine
    }

    component ChoiceButton: Rectangle {
        id: choiceButton
        required property ChoiceOption option
        objectName: "Choice_" + option.value
        implicitWidth: choiceText.implicitWidth + 20
        implicitHeight: 24
        activeFocusOnTab: true
        color: option.isSelected ? Theme.BrushAccentFill : choiceMouse.containsMouse ? Theme.BrushP2 : "transparent"
        border.width: 1
        border.color: option.isSelected ? Theme.BrushAccentFill
                      : choiceButton.activeFocus ? Theme.BrushTxt : Theme.BrushLine
        Text {
            id: choiceText
            anchors.centerIn: parent
            text: choiceButton.option.text
            textFormat: Text.PlainText
            font.family: Theme.FontUi
            font.pixelSize: 11
            font.weight: choiceButton.option.isSelected ? Font.DemiBold : Font.Normal
            color: choiceButton.option.isSelected ? Theme.BrushOnAccent : Theme.BrushMut
        }
        MouseArea {
            id: choiceMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: choiceButton.option.choose()
        }
        Keys.onSpacePressed: choiceButton.option.choose()
    }

    component OptionList: Row {
        id: optionList
        required property ChoiceFieldViewModel field
        spacing: -1
        Repeater {
            model: optionList.field.options
            delegate: ChoiceButton {
                required property ChoiceOption modelData
                option: modelData
            }
        }
    }

    component Swatch: Rectangle {
        id: swatch
        required property ColorFieldViewModel field
        objectName: "Swatch_" + field.key
        implicitWidth: 30
        implicitHeight: 22
        radius: 2
        activeFocusOnTab: true
        color: field.brush
        border.width: 1
        border.color: swatchMouse.containsMouse || swatch.activeFocus ? Theme.BrushTxt : Theme.BrushLine
        ThemedToolTip { visible: swatchMouse.containsMouse; text: swatch.field.hex }
        MouseArea {
            id: swatchMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: flyout.open()
        }
        Keys.onSpacePressed: flyout.open()
        Popup {
            id: flyout
            objectName: "ColourFlyout_" + swatch.field.key
            y: swatch.height + 2
            margins: 6
            padding: 8
            focus: true
            background: Rectangle {
                color: Theme.BrushP0
                border.width: 1
                border.color: Theme.BrushLine
            }
            Column {
                spacing: 8
                Grid {
                    columns: 6
                    Repeater {
                        model: swatch.field.palette
                                                // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                        // qmllint disable unqualified
                        delegate: Rectangle {
                            id: chip
                            required property string modelData
                            objectName: "Chip_" + modelData
                            width: 24
                            height: 24
                            color: "transparent"
                            activeFocusOnTab: true
                            Rectangle {
                                anchors.fill: parent
                                anchors.margins: 2
                                radius: 2
                                color: chip.modelData
                                border.width: 1
                                border.color: chipMouse.containsMouse || chip.activeFocus ? Theme.BrushTxt
                                                                                          : Theme.BrushLine
                            }
                            MouseArea {
                                id: chipMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: swatch.field.hex = chip.modelData
                            }
                            Keys.onSpacePressed: swatch.field.hex = chip.modelData
                        }
                    }
                }
                Row {
                    spacing: 8
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Hex"
                        font.family: Theme.FontUi
                        font.pixelSize: 11
                        color: Theme.BrushDim
                    }
                    ThemedTextField {
                        objectName: "HexBox"
                        width: 110
                        font.pixelSize: 12
                        text: swatch.field.hex
                        onTextEdited: swatch.field.hex = text
                        Keys.onReturnPressed: flyout.close()
                    }
                }
            }
        }
    }

    component ToggleRow: Item {
        id: toggleRow
        required property ToggleFieldViewModel toggle
        property string text: toggle.label
        implicitHeight: 38
        Layout.fillWidth: true
        width: parent ? parent.width : 0
        ThemedCheckBox {
            objectName: "Toggle_" + toggleRow.toggle.key
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            text: toggleRow.text
            checked: toggleRow.toggle.isOn
            onToggled: toggleRow.toggle.isOn = checked
        }
        RowLine {}
    }

    component ToggleList: Column {
        id: toggleList
        required property list<ToggleFieldViewModel> toggles
        width: parent ? parent.width : 0
        Repeater {
            model: toggleList.toggles
                        // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
            // qmllint disable unqualified
            delegate: ToggleRow {
                required property ToggleFieldViewModel modelData
                toggle: modelData
            }
        }
    }

    component LabelText: Text {
        font.family: Theme.FontUi
        font.pixelSize: 12
        color: Theme.BrushTxt
        textFormat: Text.PlainText
        elide: Text.ElideRight
    }

    component FieldRow: Item {
        id: fieldRow
        property string label: ""
        default property alias content: fieldRowTail.data
        implicitHeight: 38
        width: parent ? parent.width : 0
        LabelText {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: fieldRowTail.left
            text: fieldRow.label
        }
        Row {
            id: fieldRowTail
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
        }
        RowLine {}
    }

    component NumberRow: FieldRow {
        id: numberRow
        required property NumberFieldViewModel field
        label: field.label
        ThemedTextField {
            objectName: "Number_" + numberRow.field.key
            width: 64
            horizontalAlignment: TextInput.AlignRight
            font.pixelSize: 12
            text: numberRow.field.text
            placeholderText: numberRow.field.hint
            onTextEdited: numberRow.field.text = text
        }
        Text {
            textFormat: Text.PlainText
            width: 36
            height: 26
            verticalAlignment: Text.AlignVCenter
            text: numberRow.field.suffix
            font.family: Theme.FontUi
            font.pixelSize: 11
            color: Theme.BrushDim
        }
    }

    component ToggleColourRow: Item {
        id: toggleColourRow
        required property ToggleFieldViewModel toggle
        required property ColorFieldViewModel colour
        property string text: toggle.label
        implicitHeight: 38
        width: parent ? parent.width : 0
        ThemedCheckBox {
            objectName: "Toggle_" + toggleColourRow.toggle.key
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            text: toggleColourRow.text
            checked: toggleColourRow.toggle.isOn
            onToggled: toggleColourRow.toggle.isOn = checked
        }
        Swatch {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            field: toggleColourRow.colour
        }
        RowLine {}
    }

    component PairRows: Column {
        id: pairRows
        required property var rows
        width: parent ? parent.width : 0
        Item {
            width: parent.width
            height: 18
            Text {
                textFormat: Text.PlainText
                x: parent.width - 128 + (64 - width) / 2
                text: "UP"
                font.pixelSize: 10
                color: Theme.BrushDim
            }
            Text {
                textFormat: Text.PlainText
                x: parent.width - 64 + (64 - width) / 2
                text: "DOWN"
                font.pixelSize: 10
                color: Theme.BrushDim
            }
        }
        Repeater {
            model: pairRows.rows
                        // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
            // qmllint disable unqualified
            delegate: Item {
                id: pair
                required property var modelData
                width: pairRows.width
                height: 38
                LabelText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: pair.modelData.label
                }
                Swatch {
                    x: pair.width - 128 + (64 - width) / 2
                    anchors.verticalCenter: parent.verticalCenter
                    field: pair.modelData.up
                }
                Swatch {
                    x: pair.width - 64 + (64 - width) / 2
                    anchors.verticalCenter: parent.verticalCenter
                    field: pair.modelData.down
                }
                RowLine {}
            }
        }
    }

    component FooterButton: Rectangle {
        id: footerButton
        property string text: ""
        property bool primary: false
        signal activated()
        implicitWidth: footerText.implicitWidth + 28
        implicitHeight: 28
        activeFocusOnTab: true
        opacity: enabled ? (primary && footerMouse.containsMouse ? 0.9 : 1) : 0.5
        color: primary ? Theme.BrushAccentFill : footerMouse.containsMouse ? Theme.BrushP2 : "transparent"
        border.width: 1
        border.color: footerButton.activeFocus ? Theme.BrushTxt : primary ? Theme.BrushAccentFill : Theme.BrushLine
        Text {
            textFormat: Text.PlainText
            id: footerText
            anchors.centerIn: parent
            text: footerButton.text
            font.family: Theme.FontUi
            font.pixelSize: 12
            font.weight: footerButton.primary ? Font.DemiBold : Font.Normal
            color: footerButton.primary ? Theme.BrushOnAccent : Theme.BrushTxt
        }
        MouseArea {
            id: footerMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: footerButton.activated()
        }
        Keys.onSpacePressed: footerButton.activated()
    }

    Rectangle {
        id: card
        objectName: "Card"
        anchors.fill: parent
        color: Theme.BrushP0
        border.width: 1
        border.color: Theme.BrushLine
        focus: true
        Keys.onEscapePressed: root.close()
        Keys.onReturnPressed: root.dialog.save()
        Keys.onEnterPressed: root.dialog.save()

        Item {
            id: header
            objectName: "Header"
            x: 1
            y: 1
            width: parent.width - 2
            height: 48
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton
                onPressed: root.startSystemMove()
            }
            Text {
                textFormat: Text.PlainText
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                text: "Chart settings"
                font.family: Theme.FontUi
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.BrushTxt
            }
            Rectangle {
                objectName: "CloseX"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                radius: 4
                color: closeMouse.containsMouse ? Theme.BrushP2 : "transparent"
                ThemedToolTip { visible: closeMouse.containsMouse; text: "Close" }
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: "✕"
                    font.pixelSize: 13
                    color: Theme.BrushMut
                }
                MouseArea {
                    id: closeMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.close()
                }
            }
            RowLine {}
        }

        Rectangle {
            id: sectionPane
            x: 1
            y: header.y + header.height
            width: 176
            height: footer.y - y
            color: Theme.BrushP1
            ListView {
                id: sectionList
                objectName: "SectionList"
                anchors.fill: parent
                anchors.topMargin: 6
                anchors.bottomMargin: 6
                activeFocusOnTab: true
                keyNavigationEnabled: true
                model: root.vm.sectionTitles
                currentIndex: root.vm.sectionIndex
                onCurrentIndexChanged: root.vm.sectionIndex = currentIndex
                                // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                // qmllint disable unqualified
                delegate: Rectangle {
                    id: sectionEntry
                    required property string modelData
                    required property int index
                    objectName: "Section_" + modelData
                    width: ListView.view.width
                    height: 32
                    readonly property bool selected: ListView.isCurrentItem
                    color: selected || entryMouse.containsMouse ? Theme.BrushP2 : "transparent"
                    Rectangle {
                        width: 2
                        height: parent.height
                        color: sectionEntry.selected ? Theme.BrushAccentFill : "transparent"
                    }
                    Text {
                        textFormat: Text.PlainText
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: sectionEntry.modelData
                        font.family: Theme.FontUi
                        font.pixelSize: 12
                        color: sectionEntry.selected || entryMouse.containsMouse ? Theme.BrushTxt : Theme.BrushMut
                    }
                    MouseArea {
                        id: entryMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            sectionList.forceActiveFocus()
                            sectionList.currentIndex = sectionEntry.index
                        }
                    }
                }
            }
            Rectangle {
                anchors.right: parent.right
                width: 1
                height: parent.height
                color: Theme.BrushLine
            }
        }

        Flickable {
            id: contentScroll
            objectName: "ContentScroll"
            x: sectionPane.x + sectionPane.width
            y: sectionPane.y
            width: card.width - x - 1
            height: sectionPane.height
            clip: true
            contentWidth: width
            contentHeight: pages.implicitHeight + 28
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ThemedScrollBar {}

            Column {
                id: pages
                x: 20
                y: 16
                width: contentScroll.width - 40

                Column {
                    objectName: "SectionSymbol"
                    visible: root.vm.sectionKey === "symbol"
                    width: parent.width
                    SectionHeading { text: "CANDLES"; first: true }
                    PairRows { rows: root.vm.candleRows }
                }
                Column {
                    objectName: "SectionStatus"
                    visible: root.vm.sectionKey === "status"
                    width: parent.width
                    SectionHeading { text: "STATUS LINE"; first: true }
                    ToggleList { toggles: root.vm.toggles("status") }
                }
                Column {
                    objectName: "SectionScales"
                    visible: root.vm.sectionKey === "scales"
                    width: parent.width
                    SectionHeading { text: "PRICE SCALE"; first: true }
                    ToggleList { toggles: root.vm.toggles("scales") }
                    SectionHeading { text: "TIME SCALE" }
                    Item {
                        width: parent.width
                        height: 32
                        LabelText { anchors.verticalCenter: parent.verticalCenter; text: "Time axis" }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "TimeAxisText"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.timeAxisText
                            font.pixelSize: 11
                            color: Theme.BrushDim
                        }
                    }
                    SectionHeading { text: "SCALES TEXT AND LINES" }
                    FieldRow {
                        label: "Text size"
                        OptionList { field: root.vm.scaleTextSize; anchors.verticalCenter: parent.verticalCenter }
                        Swatch { field: root.vm.scaleTextColor }
                    }
                    ToggleColourRow { toggle: root.vm.scaleLines; colour: root.vm.scaleLineColor }
                    SectionHeading { text: "MARGINS" }
                    NumberRow { field: root.vm.marginTop }
                    NumberRow { field: root.vm.marginBottom }
                    NumberRow { field: root.vm.rightBars }
                }
                Column {
                    objectName: "SectionCanvas"
                    visible: root.vm.sectionKey === "canvas"
                    width: parent.width
                    SectionHeading { text: "CHART BASIC STYLES"; first: true }
                    FieldRow {
                        label: "Background"
                        OptionList { field: root.vm.bgMode; anchors.verticalCenter: parent.verticalCenter }
                        Swatch { field: root.vm.bgColor }
                        Item {
                            width: 30
                            height: 22
                            Swatch { field: root.vm.bgColor2; visible: root.vm.bgIsGradient }
                        }
                    }
                    ToggleRow { objectName: "BgFollowRow"; toggle: root.vm.bgFollow }
                    ToggleColourRow { toggle: root.vm.gridV; colour: root.vm.gridVColor }
                    ToggleColourRow { toggle: root.vm.gridH; colour: root.vm.gridHColor }
                    FieldRow {
                        label: "Pane separators"
                        Swatch { field: root.vm.paneSepColor }
                    }
                    FieldRow {
                        label: "Crosshair"
                        OptionList { field: root.vm.crossStyle; anchors.verticalCenter: parent.verticalCenter }
                        Swatch { field: root.vm.crossColor }
                    }
                    ToggleColourRow {
                        toggle: root.vm.watermark
                        colour: root.vm.watermarkColor
                        text: "Watermark"
                        OptionList {
                            field: root.vm.watermarkText
                            anchors.right: parent.right
                            anchors.rightMargin: 38
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    SectionHeading { text: "BUTTONS" }
                    FieldRow {
                        label: root.vm.navButtons.label
                        OptionList { field: root.vm.navButtons }
                    }
                    FieldRow {
                        label: root.vm.paneButtons.label
                        OptionList { field: root.vm.paneButtons }
                    }
                    SectionHeading { text: "VOLUME" }
                    PairRows { rows: root.vm.volumeRows }
                }
                Column {
                    objectName: "SectionSessions"
                    visible: root.vm.sectionKey === "sessions"
                    width: parent.width
                    SectionHeading { text: "TRADING SESSIONS"; first: true }
                    ToggleList { toggles: root.vm.toggles("sessions") }
                }
                Column {
                    objectName: "SectionTrading"
                    visible: root.vm.sectionKey === "trading"
                    width: parent.width
                    SectionHeading { text: "POSITION LINES"; first: true }
                    Repeater {
                        model: [["Each", "Each: a line per position"],
                                ["Grouped", "Grouped: one line per side at the average price"],
                                ["Off", "Off: no position lines (SL / TP stay)"]]
                                                // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                        // qmllint disable unqualified
                        delegate: Item {
                            id: modeRow
                            required property var modelData
                            width: parent.width
                            height: 38
                            ThemedRadioButton {
                                objectName: "Pos_" + modeRow.modelData[0]
                                anchors.verticalCenter: parent.verticalCenter
                                text: modeRow.modelData[1]
                                checked: root.vm.positionLines === modeRow.modelData[0]
                                onToggled: if (checked) root.vm.positionLines = modeRow.modelData[0]
                            }
                            RowLine {}
                        }
                    }
                    SectionHeading { text: "TAGS" }
                    ToggleList { toggles: root.vm.toggles("trading") }
                }
                Column {
                    objectName: "SectionAlerts"
                    visible: root.vm.sectionKey === "alerts"
                    width: parent.width
                    SectionHeading { text: "ALERTS"; first: true }
                    ToggleList { toggles: root.vm.toggles("alerts") }
                }
                Column {
                    objectName: "SectionEvents"
                    visible: root.vm.sectionKey === "events"
                    width: parent.width
                    SectionHeading { text: "ON THE CHART"; first: true }
                    ToggleList { toggles: root.vm.toggles("events") }
                    SectionHeading { text: "SOUNDS" }
                    ToggleList { toggles: root.vm.toggles("eventSounds") }
                }
            }
        }

        Item {
            id: footer
            x: 1
            y: card.height - height - 1
            width: card.width - 2
            height: 48
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.BrushLine
            }
            FooterButton {
                id: templateButton
                objectName: "TemplateButton"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                text: "Template ▾"
                onActivated: templateMenu.open()
                Popup {
                    id: templateMenu
                    objectName: "TemplateMenu"
                    y: -height - 4
                    margins: 6
                    padding: 4
                    focus: true
                    background: Rectangle {
                        color: Theme.BrushP0
                        border.width: 1
                        border.color: Theme.BrushLine
                    }
                    Column {
                        Text {
                            textFormat: Text.PlainText
                            leftPadding: 8
                            bottomPadding: 4
                            text: "TEMPLATE"
                            font.pixelSize: 10
                            color: Theme.BrushDim
                        }
                        Rectangle {
                            objectName: "ApplyDefaultsItem"
                            width: 160
                            height: 28
                            activeFocusOnTab: true
                            color: applyMouse.containsMouse || activeFocus ? Theme.BrushP2 : "transparent"
                            Text {
                                textFormat: Text.PlainText
                                x: 8
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Apply defaults"
                                font.family: Theme.FontUi
                                font.pixelSize: 12
                                color: Theme.BrushTxt
                            }
                            MouseArea {
                                id: applyMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: { root.vm.applyDefaults(); templateMenu.close() }
                            }
                            Keys.onSpacePressed: { root.vm.applyDefaults(); templateMenu.close() }
                        }
                    }
                }
            }
            Text {
                objectName: "StatusLine"
                anchors.left: templateButton.right
                anchors.leftMargin: 12
                anchors.right: buttons.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: root.vm.status
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.FontUi
                font.pixelSize: 11
                color: Theme.BrushMut
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                FooterButton {
                    objectName: "CancelButton"
                    text: "Cancel"
                    onActivated: root.close()
                }
                FooterButton {
                    objectName: "SaveButton"
                    text: "Save"
                    primary: true
                    enabled: !root.dialog.saving
                    onActivated: root.dialog.save()
                }
            }
        }
    }
}
