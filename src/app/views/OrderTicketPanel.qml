import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui
import Ondel.App

// The docked "ORDER TICKET" panel: the ticket form over the hotkey block and the trading sessions.
// It keeps no state: the main view model and its ticket hold everything it shows or edits.
Rectangle {
    id: panel
    property MainViewModel main: null
    // The splitter over the hotkey area, for the window to save or reset its height.
    signal stmSplitPressed()
    signal stmSplitDragEnded()
    signal stmSplitDoubleClicked()
    readonly property OrderTicketViewModel ticket: panel.main ? panel.main.ticket : null
    property list<string> symbols: []
    // Set by the window while the right column is short: rows tighten and the hotkey hint goes.
    property bool compact: false

    signal typeRequested(string type)
    signal symbolRequested(string symbol)
    signal orderRequested(string side)
    signal stmToggleRequested()
    signal hotkeysChanged()

    color: Theme.BrushBg

    function captureKey(event: KeyEvent, box: TextField): void {
        if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab || event.key === Qt.Key_Escape) return;
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) { panel.hotkeysChanged(); return; }
        const editing = [Qt.Key_Backspace, Qt.Key_Delete, Qt.Key_Left, Qt.Key_Right, Qt.Key_Home, Qt.Key_End];
        if (editing.indexOf(event.key) >= 0) return;
        if (event.matches(StandardKey.Copy) || event.matches(StandardKey.Paste) || event.matches(StandardKey.Cut)
                || event.matches(StandardKey.Undo) || event.matches(StandardKey.Redo) || event.matches(StandardKey.SelectAll)) return;
        const gesture = TicketFormSupport.gestureText(event.key, event.modifiers, event.nativeScanCode);
        if (gesture === "") return;
        box.text = gesture;
        event.accepted = true;
    }

    component KeyLabel: Text {
        textFormat: Text.PlainText
        font.family: Theme.FontUi
        font.pixelSize: 10
        color: Theme.BrushMut
        Layout.alignment: Qt.AlignVCenter
    }
    component KRow: Rectangle {
        id: krow
        default property alias content: krowInner.data
        property bool tight: false
        width: parent ? parent.width : 0
        implicitHeight: krowInner.implicitHeight + (tight ? 0 : 6)
        color: "transparent"
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
        RowLayout {
            id: krowInner
            anchors.fill: parent
            anchors.leftMargin: 8; anchors.rightMargin: 8
            anchors.topMargin: krow.tight ? 0 : 3; anchors.bottomMargin: krow.tight ? 0 : 3
            spacing: 0
        }
    }
    component StmBox: TextField {
        background: Rectangle {
            color: "transparent"
            Rectangle { visible: parent.parent.activeFocus; anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushAccentFill }
        }
        padding: 0
        rightPadding: 4
        implicitWidth: 56
        Layout.fillWidth: true
        font.family: Theme.FontMono
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Theme.BrushTxt
        placeholderTextColor: Theme.BrushMut
        selectionColor: Theme.BrushP2
        selectedTextColor: Theme.BrushTxt
        horizontalAlignment: TextInput.AlignRight
        verticalAlignment: TextInput.AlignVCenter
    }
    component Scope: Rectangle {
        id: scope
        property string label
        property bool lit
        property string tip
        signal pressed()
        implicitWidth: scopeText.implicitWidth + 18
        implicitHeight: scopeText.implicitHeight + 4
        radius: 2
        color: lit ? Theme.BrushAccentFill : Theme.BrushP2
        Text {
            id: scopeText
            anchors.centerIn: parent
            text: scope.label
            textFormat: Text.PlainText
            font.family: Theme.FontUi
            font.pixelSize: 9
            font.bold: true
            color: scope.lit ? Theme.BrushBg : Theme.BrushMut
        }
        MouseArea { id: scopeMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: scope.pressed() }
        ThemedToolTip { visible: scopeMouse.containsMouse; text: scope.tip }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PanelTitleBar {
            Layout.fillWidth: true
            number: "3)"
            code: "OT"
            sub: "ORDER TICKET"
            Text {
                text: panel.main ? panel.main.chartSymbol : ""
                textFormat: Text.PlainText
                font.family: Theme.FontUi
                font.pixelSize: 12
                color: Theme.BrushMut
            }
        }

        Item {
            id: liveRows
            objectName: "LiveRows"
            property real stmHeight: 300
            Layout.fillWidth: true
            Layout.fillHeight: true

            ScrollView {
                id: formScroll
                width: parent.width
                height: parent.height - liveRows.stmHeight - 1
                contentWidth: availableWidth
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                TicketForm {
                    id: form
                    objectName: "Form"
                    width: formScroll.availableWidth
                    compact: panel.compact
                    vm: panel.ticket
                    compactRows: panel.compact
                    symbols: panel.symbols
                    onTypeRequested: type => panel.typeRequested(type)
                    onSymbolRequested: symbol => panel.symbolRequested(symbol)
                    onOrderRequested: side => panel.orderRequested(side)
                }
            }
            Rectangle {
                id: rule
                // Above the hotkey area: the lower half of the splitter's grip overlaps it.
                z: 1
                y: formScroll.height
                width: parent.width
                height: 1
                color: Theme.BrushLine
                Splitter {
                    objectName: "SplitStm"
                    horizontal: true
                    tip: "Drag to resize · double-click to reset"
                    y: -3
                    width: parent.width
                    property real startHeight: 0
                    onPressed: { startHeight = liveRows.stmHeight; panel.stmSplitPressed() }
                    onMoved: distance => liveRows.stmHeight = Math.max(120, Math.min(liveRows.height - 161, startHeight - distance))
                    onDragEnded: panel.stmSplitDragEnded()
                    onDoubleClicked: panel.stmSplitDoubleClicked()
                }
            }
            ScrollView {
                id: stmScroll
                objectName: "StmScroll"
                // True while the hotkeys and sessions are taller than their area (a tall form on a short column).
                readonly property bool overflows: contentHeight > availableHeight + 0.5
                y: rule.y + 1
                width: parent.width
                height: liveRows.stmHeight
                contentWidth: availableWidth
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                // What does not fit scrolls, and the bar says so: it stays shown, and the rows end before it.
                ScrollBar.vertical.policy: overflows ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                Column {
                    width: stmScroll.availableWidth - (stmScroll.overflows ? stmScroll.ScrollBar.vertical.width : 0)

                    // Hotkey header with its switch chip.
                    Rectangle {
                        width: parent.width
                        implicitHeight: stmHeader.implicitHeight + 8
                        color: Theme.BrushP0
                        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
                        RowLayout {
                            id: stmHeader
                            anchors.fill: parent
                            anchors.leftMargin: 8; anchors.rightMargin: 8; anchors.topMargin: 4; anchors.bottomMargin: 4
                            Text {
                                Layout.fillWidth: true
                                text: "HOTKEYS"
                                textFormat: Text.PlainText
                                font.family: Theme.FontUi
                                font.pixelSize: 10
                                font.bold: true
                                font.letterSpacing: 0.4
                                color: Theme.BrushHdr
                            }
                            Rectangle {
                                id: chip
                                objectName: "StmChip"
                                readonly property bool lit: panel.main !== null && panel.main.stmEnabled
                                implicitWidth: chipText.implicitWidth + 12
                                implicitHeight: chipText.implicitHeight + 2
                                radius: 2
                                color: lit ? Theme.BrushOk : Theme.BrushDim
                                Text {
                                    id: chipText
                                    objectName: "StmChipText"
                                    anchors.centerIn: parent
                                    text: chip.lit ? "ENABLED" : "ENABLE"
                                    textFormat: Text.PlainText
                                    font.family: Theme.FontUi
                                    font.pixelSize: 9
                                    font.bold: true
                                    color: "white"
                                }
                                MouseArea { id: chipMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: panel.stmToggleRequested() }
                                ThemedToolTip { visible: chipMouse.containsMouse; text: "Hotkeys" }
                            }
                        }
                    }

                    Column {
                        objectName: "StmRows"
                        width: parent.width
                        enabled: panel.main !== null && panel.main.stmEnabled
                        // Dimmed while off, but still readable on the dark faces.
                        opacity: enabled ? 1 : 0.62

                        KRow {
                            tight: panel.compact
                            KeyLabel { text: "SYMBOL \u00B7 TYPE"; Layout.fillWidth: true }
                            Text {
                                text: panel.ticket ? panel.ticket.symbol : ""
                                textFormat: Text.PlainText
                                font.family: Theme.FontUi
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                color: Theme.BrushTxt
                                Layout.rightMargin: 8
                            }
                            Text {
                                text: panel.ticket ? panel.ticket.orderType : ""
                                textFormat: Text.PlainText
                                font.family: Theme.FontUi
                                font.pixelSize: 11
                                color: Theme.BrushAmber
                            }
                        }
                        KRow {
                            tight: panel.compact
                            KeyLabel { text: "LOT SIZE"; Layout.fillWidth: true }
                            StmBox {
                                id: stmLotBox
                                objectName: "StmLotBox"
                                Layout.fillWidth: false
                                // 70 px, wider when a lot size needs it: the label gives way, no digit is cut.
                                Layout.preferredWidth: Math.max(70, Math.ceil(stmLotBox.contentWidth) + stmLotBox.leftPadding + stmLotBox.rightPadding + 2)
                                text: panel.ticket ? panel.ticket.volume : ""
                                onTextEdited: if (panel.ticket) panel.ticket.volume = text
                                onActiveFocusChanged: if (!activeFocus && panel.ticket) panel.ticket.fitVolume()
                            }
                        }
                        KRow {
                            tight: panel.compact
                            KeyLabel { text: "SL"; Layout.rightMargin: 8 }
                            StmBox {
                                objectName: "StmSlBox"
                                text: panel.ticket ? panel.ticket.stmSl : ""
                                placeholderText: panel.ticket ? panel.ticket.stmSlWatermark : ""
                                onTextEdited: if (panel.ticket) panel.ticket.stmSl = text
                            }
                            Item { implicitWidth: 16 }
                            KeyLabel { text: "TP"; Layout.rightMargin: 8 }
                            StmBox {
                                objectName: "StmTpBox"
                                text: panel.ticket ? panel.ticket.stmTp : ""
                                placeholderText: panel.ticket ? panel.ticket.stmTpWatermark : ""
                                onTextEdited: if (panel.ticket) panel.ticket.stmTp = text
                            }
                        }
                        KRow {
                            tight: panel.compact
                            objectName: "StmUnitRow"
                            KeyLabel { text: "SL / TP IN"; Layout.fillWidth: true }
                            Scope {
                                objectName: "StmUnitPips"
                                label: "PIPS"
                                tip: "Type SL and TP as a distance in pips"
                                lit: panel.ticket !== null && panel.ticket.stmAllPips
                                onPressed: if (panel.ticket) { panel.ticket.stmSlPips = true; panel.ticket.stmTpPips = true; }
                            }
                            Scope {
                                objectName: "StmUnitPrice"
                                Layout.leftMargin: 2
                                label: "PRICE"
                                tip: "Type SL and TP as the symbol's absolute price"
                                lit: panel.ticket !== null && panel.ticket.stmAllPrice
                                onPressed: if (panel.ticket) { panel.ticket.stmSlPips = false; panel.ticket.stmTpPips = false; }
                            }
                        }
                        KRow {
                            tight: panel.compact
                            KeyLabel { text: "BUY KEY"; Layout.rightMargin: 6 }
                            StmBox {
                                id: buyKey
                                objectName: "BuyKeyBox"
                                property bool capturesKeys: true
                                text: panel.main ? panel.main.buyHotkey : ""
                                placeholderText: "set key"
                                onTextChanged: if (panel.main && panel.main.buyHotkey !== text) panel.main.buyHotkey = text
                                Keys.onPressed: event => panel.captureKey(event, buyKey)
                                onActiveFocusChanged: if (!activeFocus) panel.hotkeysChanged()
                                ToolTip.text: "Press a key"
                            }
                            Item { implicitWidth: 12 }
                            KeyLabel { text: "SELL KEY"; Layout.rightMargin: 6 }
                            StmBox {
                                id: sellKey
                                objectName: "SellKeyBox"
                                property bool capturesKeys: true
                                text: panel.main ? panel.main.sellHotkey : ""
                                placeholderText: "set key"
                                onTextChanged: if (panel.main && panel.main.sellHotkey !== text) panel.main.sellHotkey = text
                                Keys.onPressed: event => panel.captureKey(event, sellKey)
                                onActiveFocusChanged: if (!activeFocus) panel.hotkeysChanged()
                                ToolTip.text: "Press a key"
                            }
                        }
                        Rectangle {
                            visible: !panel.compact
                            width: parent.width
                            implicitHeight: Math.max(24, hintText.implicitHeight) + 4
                            color: "transparent"
                            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
                            Text {
                                id: hintText
                                x: 8; y: 2
                                width: parent.width - 16
                                text: panel.main ? panel.main.hotkeyHint : ""
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: Theme.FontUi
                                font.pixelSize: 9
                                color: Theme.BrushDim
                            }
                        }
                    }

                    Rectangle {
                        width: parent.width
                        implicitHeight: sessionsHeader.implicitHeight + 8
                        color: Theme.BrushP0
                        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
                        Text {
                            id: sessionsHeader
                            x: 8; y: 4
                            text: panel.main ? panel.main.sessionsHeader : ""
                            textFormat: Text.PlainText
                            font.family: Theme.FontUi
                            font.pixelSize: 10
                            font.bold: true
                            font.letterSpacing: 0.4
                            color: Theme.BrushHdr
                        }
                    }
                    Repeater {
                        model: panel.main ? panel.main.sessionRows : null
                        delegate: Rectangle {
                            id: sessionRow
                            objectName: "SessionRow"
                            required property var item
                            width: parent ? parent.width : 0
                            implicitHeight: sessionLabel.implicitHeight + 8
                            color: "transparent"
                            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
                            Text {
                                id: sessionLabel
                                x: 8
                                anchors.verticalCenter: parent.verticalCenter
                                text: sessionRow.item.label
                                textFormat: Text.PlainText
                                font.family: Theme.FontUi
                                font.pixelSize: 11
                                color: Theme.BrushMut
                            }
                            Text {
                                anchors.right: parent.right
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                text: sessionRow.item.value
                                textFormat: Text.PlainText
                                font.family: Theme.FontUi
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                color: Converters.colorKeyToBrush(sessionRow.item.colorKey).color
                            }
                        }
                    }
                }
            }
        }
    }
}
