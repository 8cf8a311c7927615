pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Ondel.Ui
import Ondel.Ui.ChartSettings

// The drawing settings dialog: style, text, coordinates and visibility of one drawing on four tabs. Every edit
// previews on the chart; OK (or Enter outside the multi-line text) applies once and closes, CANCEL, Escape and
// the close button drop the edits.
Window {
    id: root
    objectName: "DrawingSettingsWindow"
    required property DrawingSettingsDialog dialog
    readonly property DrawingSettingsViewModel vm: dialog.vm
    // The element colour the shared picker edits: "fill", "center", "label", "stop" or "target".
    property string elementTarget: ""
    title: dialog.kindName + " settings"
    width: 420
    height: body.implicitHeight + 24
    color: Theme.BrushP0

    Connections {
        target: root.dialog
        function onCloseRequested() { root.close() }
    }

    component Lbl: Text {
        textFormat: Text.PlainText
        font.family: Theme.FontMono
        font.pixelSize: 12
        color: Theme.BrushTxt
    }
    component Sec: Text {
        textFormat: Text.PlainText
        topPadding: 8
        bottomPadding: 2
        font.family: Theme.FontMono
        font.pixelSize: 10
        color: Theme.BrushDim
    }
    component Box: ThemedTextField {
        font.family: Theme.FontMono
        font.pixelSize: 12
        topPadding: 4
        bottomPadding: 4
    }
    component Check: ThemedCheckBox {
        font.family: Theme.FontMono
    }
    component Chip: Rectangle {
        id: chip
        property int tag: 0
        property string text: ""
        property bool on: false
        signal picked(int tag)
        implicitWidth: chipText.implicitWidth + 18
        implicitHeight: chipText.implicitHeight + 8
        activeFocusOnTab: true
        color: chip.on ? Theme.BrushAccentFill : chipMouse.containsMouse ? Theme.BrushP2 : "transparent"
        border.width: 1
        border.color: chip.on ? Theme.BrushAccentFill : chip.activeFocus ? Theme.BrushTxt : Theme.BrushLine
        Text {
            id: chipText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: chip.text
            font.family: Theme.FontMono
            font.pixelSize: 11
            color: chip.on ? Theme.BrushOnAccent : Theme.BrushMut
        }
        MouseArea {
            id: chipMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onPressed: { chip.forceActiveFocus(); chip.picked(chip.tag) }
        }
        Keys.onSpacePressed: chip.picked(chip.tag)
    }
    component ChipRow: Row {
        id: chipRow
        property string label: ""
        property string prefix: ""
        property var texts: []
        property int current: 0
        signal picked(int tag)
        spacing: 4
        Lbl {
            width: 110
            anchors.verticalCenter: parent.verticalCenter
            text: chipRow.label
        }
        Repeater {
            model: chipRow.texts
            delegate: Chip {
                required property string modelData
                required property int index
                objectName: chipRow.prefix + index
                tag: index
                text: modelData
                on: chipRow.current === index
                onPicked: t => chipRow.picked(t)
            }
        }
    }
    component ColourBox: Rectangle {
        id: colourBox
        property string tip: ""
        signal activated()
        implicitWidth: 46
        implicitHeight: 20
        activeFocusOnTab: true
        border.width: 1
        border.color: colourBox.activeFocus ? Theme.BrushTxt : Theme.BrushLine
        MouseArea {
            id: boxMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onPressed: { colourBox.forceActiveFocus(); colourBox.activated() }
        }
        Keys.onSpacePressed: colourBox.activated()
        ThemedToolTip { visible: boxMouse.containsMouse && colourBox.tip !== ""; text: colourBox.tip }
    }
    component ColourRow: Item {
        id: colourRow
        property string label: ""
        default property alias box: boxHolder.data
        width: parent ? parent.width : 0
        height: 26
        Lbl { anchors.verticalCenter: parent.verticalCenter; text: colourRow.label }
        Item {
            id: boxHolder
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 46
            height: 20
        }
    }
    component TabHead: Rectangle {
        id: tabHead
        property int tag: 0
        property string text: ""
        implicitWidth: tabText.implicitWidth + 24
        implicitHeight: tabText.implicitHeight + 12
        activeFocusOnTab: true
        color: "transparent"
        Text {
            id: tabText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: tabHead.text
            font.family: Theme.FontMono
            font.pixelSize: 12
            color: Theme.BrushTxt
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 2
            color: root.vm.tab === tabHead.tag ? Theme.BrushAccentFill
                   : tabHead.activeFocus ? Theme.BrushLine : "transparent"
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onPressed: { tabHead.forceActiveFocus(); root.dialog.selectTab(tabHead.tag) }
        }
        Keys.onSpacePressed: root.dialog.selectTab(tabHead.tag)
    }
    component FooterButton: Rectangle {
        id: footerButton
        property string text: ""
        property bool filled: false
        signal activated()
        implicitWidth: footerText.implicitWidth + (filled ? 28 : 24)
        implicitHeight: footerText.implicitHeight + 10
        activeFocusOnTab: true
        color: filled ? Theme.BrushAccentFill : "transparent"
        border.width: filled && !footerButton.activeFocus ? 0 : 1
        border.color: footerButton.activeFocus ? Theme.BrushTxt : Theme.BrushLine
        Text {
            id: footerText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: footerButton.text
            font.family: Theme.FontMono
            font.pixelSize: 11
            font.bold: footerButton.filled
            color: footerButton.filled ? Theme.BrushOnAccent : Theme.BrushMut
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onPressed: { footerButton.forceActiveFocus(); footerButton.activated() }
        }
        Keys.onSpacePressed: footerButton.activated()
    }

    function openMainPicker(anchor: Item) {
        mainPicker.show(root.dialog.argbOf("main"), root.vm.opacityPct)
        mainFlyout.parent = anchor
        mainFlyout.open()
    }
    function openElementPicker(anchor: Item, target: string) {
        root.elementTarget = target
        elementPicker.show(root.dialog.argbOf(target), 100)
        elementFlyout.parent = anchor
        elementFlyout.open()
    }

    Popup {
        id: mainFlyout
        objectName: "MainColourFlyout"
        // Below the box, right edges aligned; kept inside the window.
        x: parent ? parent.width - width : 0
        y: parent ? parent.height + 2 : 0
        margins: 4
        padding: 0
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Item {}
        ColorPickerPanel {
            id: mainPicker
            objectName: "MainPicker"
            Connections {
                target: mainPicker.model
                function onColorPicked(argb: real) {
                    root.dialog.pick("main", argb)
                    mainPicker.show(argb, root.vm.opacityPct)
                }
                function onOpacityPicked(percent: real) { root.vm.opacityPct = percent }
            }
        }
    }
    // The element colours carry no opacity of their own: their picker's slider stays inert.
    Popup {
        id: elementFlyout
        objectName: "ElementColourFlyout"
        // Below the box, right edges aligned; kept inside the window.
        x: parent ? parent.width - width : 0
        y: parent ? parent.height + 2 : 0
        margins: 4
        padding: 0
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Item {}
        ColorPickerPanel {
            id: elementPicker
            objectName: "ElementPicker"
            Connections {
                target: elementPicker.model
                function onColorPicked(argb: real) {
                    root.dialog.pick(root.elementTarget, argb)
                    elementPicker.show(argb, 100)
                }
            }
        }
    }
    ThemedMenu {
        id: templateMenu
        property bool canLoad: false
        ThemedMenuItem {
            objectName: "TemplateSave"
            text: "Save as the default for this tool"
            onTriggered: root.dialog.saveTemplate()
        }
        ThemedMenuItem {
            objectName: "TemplateLoad"
            text: "Load the saved default"
            enabled: templateMenu.canLoad
            kind: enabled ? "" : "off"
            onTriggered: root.dialog.loadTemplate()
        }
    }

    Item {
        anchors.fill: parent
        focus: true
        // Enter applies from any box but the multi-line text, which takes it as a line break.
        Keys.onEscapePressed: root.close()
        Keys.onReturnPressed: root.dialog.apply()
        Keys.onEnterPressed: root.dialog.apply()

        Column {
            id: body
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 2

            Row {
                spacing: 8
                Text {
                    objectName: "DrawingTitle"
                    textFormat: Text.PlainText
                    text: root.vm.title
                    font.family: Theme.FontMono
                    font.pixelSize: 13
                    font.bold: true
                    color: Theme.BrushAmber
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: root.vm.anchors
                    font.family: Theme.FontMono
                    font.pixelSize: 10
                    color: Theme.BrushDim
                }
            }
            Row {
                topPadding: 6
                TabHead { objectName: "Tab0"; tag: 0; text: "Style" }
                TabHead { objectName: "Tab1"; tag: 1; text: "Text"; visible: root.vm.hasTextTab }
                TabHead { objectName: "Tab2"; tag: 2; text: "Coordinates" }
                TabHead { objectName: "Tab3"; tag: 3; text: "Visibility" }
            }
            Rectangle { width: body.width; height: 1; color: Theme.BrushLine }

            Flickable {
                id: pages
                objectName: "DrawingPages"
                width: body.width
                height: Math.min(contentHeight, 420)
                contentWidth: width
                contentHeight: page.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ThemedScrollBar { policy: pages.contentHeight > pages.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

                Item {
                    id: page
                    width: pages.width - 10
                    implicitHeight: Math.max(stylePage.visible ? stylePage.implicitHeight : 0,
                                             textPage.visible ? textPage.implicitHeight : 0,
                                             coordsPage.visible ? coordsPage.implicitHeight : 0,
                                             tfPage.visible ? tfPage.implicitHeight : 0) + 6

                    Column {
                        id: stylePage
                        y: 6
                        width: parent.width
                        spacing: 6
                        visible: root.vm.tab === 0

                        ColourRow {
                            label: root.vm.colourLabel
                            ColourBox {
                                id: colorButton
                                objectName: "ColorButton"
                                tip: "Swatches, custom colour, opacity"
                                color: root.dialog.mainColor.a > 0 ? root.dialog.mainColor : Theme.BrushBlue
                                onActivated: root.openMainPicker(colorButton)
                            }
                        }
                        Column {
                            width: parent.width
                            spacing: 6
                            visible: root.vm.isRect
                            ColourRow {
                                label: "Fill"
                                ColourBox {
                                    id: fillButton
                                objectName: "FillColorButton"
                                    tip: "Fill colour"
                                    color: root.dialog.fillColor
                                    onActivated: root.openElementPicker(fillButton, "fill")
                                }
                            }
                            ColourRow {
                                label: "Centre line"
                                ColourBox {
                                    id: centerButton
                                objectName: "CenterColorButton"
                                    tip: "Centre line colour"
                                    color: root.dialog.centerColor
                                    onActivated: root.openElementPicker(centerButton, "center")
                                }
                            }
                            ColourRow {
                                label: "Labels"
                                ColourBox {
                                    id: labelButton
                                objectName: "LabelColorButton"
                                    tip: "Labels colour"
                                    color: root.dialog.labelColor
                                    onActivated: root.openElementPicker(labelButton, "label")
                                }
                            }
                        }
                        Column {
                            width: parent.width
                            spacing: 6
                            visible: root.vm.isPosition
                            ColourRow {
                                label: "Target"
                                ColourBox {
                                    id: targetButton
                                objectName: "TargetColorButton"
                                    tip: "Target zone colour"
                                    color: root.dialog.targetColor.a > 0 ? root.dialog.targetColor : Theme.BrushUp
                                    onActivated: root.openElementPicker(targetButton, "target")
                                }
                            }
                            ColourRow {
                                label: "Stop"
                                ColourBox {
                                    id: stopButton
                                objectName: "StopColorButton"
                                    tip: "Stop zone colour"
                                    color: root.dialog.stopColor.a > 0 ? root.dialog.stopColor : Theme.BrushDown
                                    onActivated: root.openElementPicker(stopButton, "stop")
                                }
                            }
                        }
                        Item {
                            visible: root.vm.hasLineStyle
                            width: parent.width
                            height: 28
                            Lbl { anchors.verticalCenter: parent.verticalCenter; text: "Line width" }
                            Box {
                                objectName: "WidthBox"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                width: 120
                                horizontalAlignment: TextInput.AlignRight
                                placeholderText: "1"
                                text: root.vm.width
                                onTextEdited: root.vm.width = text
                            }
                        }
                        ChipRow {
                            visible: root.vm.hasLineStyle
                            label: "Line style"
                            prefix: "Ls"
                            texts: ["Solid", "Dashed", "Dotted"]
                            current: root.vm.lineStyle
                            onPicked: t => root.vm.lineStyle = t
                        }
                        ChipRow {
                            visible: root.vm.canExtend
                            label: "Extend"
                            prefix: "Ex"
                            texts: ["None", "Left", "Right", "Both"]
                            current: root.vm.extend
                            onPicked: t => root.vm.extend = t
                        }
                        Column {
                            visible: root.vm.isLine
                            spacing: 4
                            Check { objectName: "MiddlePoint"; text: "Middle point"; checked: root.vm.middlePoint; onToggled: root.vm.middlePoint = checked }
                            Check { objectName: "PriceLabels"; text: "Price labels"; checked: root.vm.priceLabels; onToggled: root.vm.priceLabels = checked }
                        }
                        Column {
                            visible: root.vm.hasStats
                            spacing: 4
                            ChipRow {
                                label: "Stats"
                                prefix: "St"
                                texts: ["Hidden", "Always", "On hover"]
                                current: root.vm.stats
                                onPicked: t => root.vm.stats = t
                            }
                            Check { text: "Stats at the right end (off = left)"; checked: root.vm.statsRight; onToggled: root.vm.statsRight = checked }
                        }
                        Column {
                            visible: root.vm.isFib
                            width: parent.width
                            spacing: 4
                            Sec { text: "LEVELS" }
                            Repeater {
                                model: root.vm.fibRows
                                delegate: Item {
                                    id: fibRow
                                    required property FibLevelRowViewModel modelData
                                    required property int index
                                    width: parent ? parent.width : 0
                                    height: 28
                                    Check {
                                        objectName: "FibOn_" + fibRow.index
                                        anchors.verticalCenter: parent.verticalCenter
                                        padding: 0
                                        checked: fibRow.modelData.on
                                        onToggled: fibRow.modelData.on = checked
                                    }
                                    Box {
                                        objectName: "FibValue_" + fibRow.index
                                        x: 30
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: parent.width - 30 - 28
                                        text: fibRow.modelData.value
                                        onTextEdited: fibRow.modelData.value = text
                                    }
                                    ColourBox {
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        implicitWidth: 18
                                        implicitHeight: 18
                                        tip: "Level colour"
                                        color: fibRow.modelData.colorBrush
                                        onActivated: fibRow.modelData.nextColor()
                                    }
                                }
                            }
                            Check { text: "Trend line"; checked: root.vm.fibTrendLine; onToggled: root.vm.fibTrendLine = checked }
                            Check { text: "Reverse"; checked: root.vm.fibReverse; onToggled: root.vm.fibReverse = checked }
                            Check { text: "Prices"; checked: root.vm.fibPrices; onToggled: root.vm.fibPrices = checked }
                            Check { text: "Background"; checked: root.vm.fibBackground; onToggled: root.vm.fibBackground = checked }
                        }
                    }

                    Column {
                        id: textPage
                        y: 6
                        width: parent.width
                        spacing: 6
                        visible: root.vm.tab === 1
                        Sec { text: "TEXT" }
                        TextArea {
                            id: textArea
                            objectName: "TextArea"
                            width: parent.width
                            height: Math.max(60, implicitHeight)
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            font.family: Theme.FontMono
                            font.pixelSize: 12
                            color: Theme.BrushTxt
                            selectionColor: Theme.TextControlSelectionHighlightColor
                            selectedTextColor: Theme.BrushTxt
                            leftPadding: 8
                            rightPadding: 8
                            topPadding: 4
                            bottomPadding: 4
                            text: root.vm.text
                            onTextChanged: {
                                if (text !== root.vm.text)
                                    root.vm.text = text
                            }
                            background: Rectangle {
                                color: Theme.BrushBg
                                border.width: 1
                                border.color: textArea.activeFocus ? Theme.BrushAccentFill : Theme.BrushLine
                            }
                        }
                        Item {
                            width: parent.width
                            height: 28
                            Lbl { anchors.verticalCenter: parent.verticalCenter; text: "Size" }
                            Box {
                                objectName: "FontSizeBox"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                width: 80
                                horizontalAlignment: TextInput.AlignRight
                                text: root.vm.fontSize
                                onTextEdited: root.vm.fontSize = text
                            }
                        }
                        Row {
                            spacing: 12
                            Check { text: "B"; font.bold: true; checked: root.vm.bold; onToggled: root.vm.bold = checked }
                            Check { text: "I"; font.italic: true; checked: root.vm.italic; onToggled: root.vm.italic = checked }
                        }
                        Sec { text: "PLACE ON THE OBJECT" }
                        Grid {
                            columns: 3
                            spacing: 2
                            Repeater {
                                model: root.vm.alignCells
                                delegate: Rectangle {
                                    id: cell
                                    required property AlignCellViewModel modelData
                                    objectName: "Align_" + modelData.index
                                    width: 30
                                    height: 24
                                    activeFocusOnTab: true
                                    color: cell.modelData.isSelected ? Theme.BrushAccentFill : "transparent"
                                    border.width: 1
                                    border.color: cell.activeFocus ? Theme.BrushTxt : Theme.BrushLine
                                    MouseArea {
                                        anchors.fill: parent
                                        cursorShape: Qt.PointingHandCursor
                                        onPressed: { cell.forceActiveFocus(); cell.modelData.pick() }
                                    }
                                    Keys.onSpacePressed: cell.modelData.pick()
                                }
                            }
                        }
                    }

                    Column {
                        id: coordsPage
                        y: 6
                        width: parent.width
                        spacing: 6
                        visible: root.vm.tab === 2
                        Sec { text: "TIME (UTC, 2026-10-27 14:30) AND PRICE OF EACH POINT" }
                        Repeater {
                            model: root.vm.anchorRows
                            delegate: Item {
                                id: anchorRow
                                required property AnchorRowViewModel modelData
                                width: parent ? parent.width : 0
                                height: 30
                                Lbl { anchors.verticalCenter: parent.verticalCenter; text: anchorRow.modelData.label }
                                Box {
                                    objectName: "Time_" + anchorRow.modelData.label
                                    x: 64
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - 64 - 116
                                    visible: anchorRow.modelData.hasTime
                                    readOnly: !anchorRow.modelData.editable
                                    text: anchorRow.modelData.time
                                    onTextEdited: anchorRow.modelData.time = text
                                }
                                Box {
                                    objectName: "Price_" + anchorRow.modelData.label
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 110
                                    horizontalAlignment: TextInput.AlignRight
                                    visible: anchorRow.modelData.hasPrice
                                    readOnly: !anchorRow.modelData.editable
                                    text: anchorRow.modelData.price
                                    onTextEdited: anchorRow.modelData.price = text
                                }
                            }
                        }
                    }

                    Column {
                        id: tfPage
                        y: 6
                        width: parent.width
                        spacing: 4
                        visible: root.vm.tab === 3
                        Sec { text: "SHOW ON THESE TIMEFRAMES" }
                        Repeater {
                            model: root.vm.tfRows
                            delegate: Check {
                                required property TimeframeRowViewModel modelData
                                objectName: "Tf_" + modelData.code
                                text: modelData.label
                                checked: modelData.on
                                onToggled: modelData.on = checked
                            }
                        }
                    }
                }
            }

            Text {
                objectName: "DrawingError"
                width: body.width
                visible: root.vm.error !== ""
                topPadding: 8
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: root.vm.error
                font.family: Theme.FontMono
                font.pixelSize: 11
                color: Theme.BrushDown
            }
            Row {
                anchors.right: parent.right
                topPadding: 12
                spacing: 8
                FooterButton {
                    id: templateButton
                    objectName: "TemplateButton"
                    text: "TEMPLATE"
                    onActivated: {
                        templateMenu.canLoad = root.dialog.templateSaved()
                        MenuHost.show(templateMenu, templateButton)
                    }
                }
                FooterButton {
                    objectName: "CancelButton"
                    text: "CANCEL"
                    onActivated: root.close()
                }
                FooterButton {
                    objectName: "OkButton"
                    text: "OK"
                    filled: true
                    onActivated: root.dialog.apply()
                }
            }
        }
    }
}
