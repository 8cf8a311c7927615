import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui
import Ondel.Ui.Overlays
import Ondel.App

// The terminal's preferences on four tabs; nothing takes effect before SAVE.
DialogCard {
    id: card
    required property SettingsViewModel vm
    title: "Settings"
    implicitWidth: 760
    implicitHeight: column.implicitHeight
    // As tall as the page shown, placed as the tallest page would be: the tabs stay where they are.
    steadyHeight: column.implicitHeight - pages.implicitHeight + pages.tallest
    dirty: vm.dirty

    component Sec: Text {
        textFormat: Text.PlainText
        color: Theme.BrushAccentInk
        font.family: Theme.FontUi
        font.pixelSize: 10
        font.bold: true
        font.letterSpacing: 0.4
        topPadding: 10
        bottomPadding: 4
    }
    component Note: Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        color: Theme.BrushMut
        font.family: Theme.FontUi
        font.pixelSize: 11
        wrapMode: Text.Wrap
    }
    component Check: ThemedCheckBox {
        Layout.fillWidth: true
        font.pixelSize: 12
    }
    component Tab: Rectangle {
        id: tab
        property string tag
        property string caption
        property bool last: false
        property bool selected: false
        signal picked()
        Layout.fillWidth: true
        implicitHeight: tabText.implicitHeight + 10
        color: selected ? Theme.BrushP2 : "transparent"
        objectName: "Tab" + tag
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
        Rectangle { anchors.right: parent.right; height: parent.height; width: 1; color: Theme.BrushLine2; visible: !tab.last }
        Text {
            id: tabText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: tab.caption
            color: tab.selected ? Theme.BrushTabActive : Theme.BrushMut
            font.family: Theme.FontUi
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onPressed: tab.picked() }
    }
    component Seg: Rectangle {
        id: seg
        property string tag
        property string caption
        implicitWidth: segText.implicitWidth + 20
        implicitHeight: segText.implicitHeight + 6
        objectName: "Zone" + tag
        property bool selected: false
        signal picked()
        color: selected ? Theme.BrushP2 : "transparent"
        border.width: 1
        border.color: Theme.BrushLine
        Text {
            id: segText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: seg.caption
            color: seg.selected ? Theme.BrushTabActive : Theme.BrushMut
            font.family: Theme.FontUi
            font.pixelSize: 11
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onPressed: seg.picked() }
    }
    component Btn: TextBtn {
        Layout.alignment: Qt.AlignLeft
        font.pixelSize: 11
    }

    Rectangle { anchors.fill: parent; color: Theme.BrushP0 }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        RowLayout {
            objectName: "TabStrip"
            Layout.fillWidth: true
            spacing: 0
            Tab { tag: "Trading"; caption: "TRADING"; selected: card.vm.tab === tag; onPicked: card.vm.tab = tag }
            Tab { tag: "Chart"; caption: "CHART"; selected: card.vm.tab === tag; onPicked: card.vm.tab = tag }
            Tab { tag: "Notifications"; caption: "NOTIFICATIONS"; selected: card.vm.tab === tag; onPicked: card.vm.tab = tag }
            Tab { tag: "Workspace"; caption: "WORKSPACE"; selected: card.vm.tab === tag; onPicked: card.vm.tab = tag; last: true }
        }

        Item {
            id: pages
            objectName: "Pages"
            readonly property real tallest: Math.max(pageTrading.implicitHeight, pageChart.implicitHeight,
                                                     pageNotifications.implicitHeight, pageWorkspace.implicitHeight)
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            implicitHeight: card.vm.isTrading ? pageTrading.implicitHeight
                          : card.vm.isChart ? pageChart.implicitHeight
                          : card.vm.isNotifications ? pageNotifications.implicitHeight
                          : pageWorkspace.implicitHeight

            ColumnLayout {
                id: pageTrading
                objectName: "PageTrading"
                width: parent.width
                visible: card.vm.isTrading
                spacing: 2
                Sec { text: "CONFIRMATIONS" }
                Check { objectName: "ConfirmTicketOrders"; text: "Confirm orders from the ticket and New order (F9), closes, partial closes and cancels"; checked: card.vm.confirmTicketOrders; onToggled: card.vm.confirmTicketOrders = checked }
                Check { objectName: "ConfirmChartOrders"; text: "Confirm chart right-click orders"; checked: card.vm.confirmChartOrders; onToggled: card.vm.confirmChartOrders = checked }
                Check { objectName: "ConfirmSlTpDrag"; text: "Confirm stop loss / take profit changes (chart drags, inline edits, break-even)"; checked: card.vm.confirmSlTpDrag; onToggled: card.vm.confirmSlTpDrag = checked }
                Check { objectName: "ConfirmAlerts"; text: "Confirm price alerts"; checked: card.vm.confirmAlerts; onToggled: card.vm.confirmAlerts = checked }
                Note { text: "Close by, reverse and every bulk close always ask. Hotkeys send at once, without a confirmation, and only while Hotkeys are ON." }
                Sec { text: "ONE-CLICK TRADING" }
                Check { objectName: "OneClickDefault"; text: "1-click trading ON when the terminal starts (the chart's 1-CLICK chip switches it now)"; checked: card.vm.oneClickDefault; onToggled: card.vm.oneClickDefault = checked }
                Note { text: "The confirmations and the hotkeys are saved for this account only; 1-click is saved to your account on the server." }
            }

            ColumnLayout {
                id: pageChart
                objectName: "PageChart"
                width: parent.width
                visible: card.vm.isChart
                spacing: 2
                Sec { text: "CHART" }
                Note { text: "Chart options: right-click the chart, then Chart settings." }
                Note { text: "Crosshair sync: the chart header's layout button (single / grid)." }
            }

            ColumnLayout {
                id: pageNotifications
                objectName: "PageNotifications"
                width: parent.width
                visible: card.vm.isNotifications
                spacing: 2
                Sec { text: "SOUNDS" }
                Check { objectName: "SoundsEnabled"; text: "Sounds"; checked: card.vm.soundsEnabled; onToggled: card.vm.soundsEnabled = checked }
                RowLayout {
                    objectName: "SoundVolume"
                    Layout.leftMargin: 18
                    Layout.topMargin: 6
                    enabled: card.vm.soundsEnabled
                    opacity: enabled ? 1 : 0.5
                    spacing: 10
                    Text { textFormat: Text.PlainText; text: "Volume"; color: Theme.BrushMut; font.family: Theme.FontUi; font.pixelSize: 11 }
                    Slider {
                        objectName: "SoundVolumeSlider"
                        Layout.preferredWidth: 220
                        from: 0
                        to: 100
                        value: card.vm.soundVolume
                        onMoved: card.vm.soundVolume = value
                    }
                    Text {
                        textFormat: Text.PlainText
                        Layout.preferredWidth: 40
                        horizontalAlignment: Text.AlignRight
                        text: Math.round(card.vm.soundVolume).toString()
                        color: Theme.BrushTxt
                        font.family: Theme.FontMono
                        font.pixelSize: 11
                    }
                }
            }

            ColumnLayout {
                id: pageWorkspace
                objectName: "PageWorkspace"
                width: parent.width
                visible: card.vm.isWorkspace
                spacing: 2
                Sec { text: "TIME ZONE" }
                RowLayout {
                    spacing: 8
                    Text { textFormat: Text.PlainText; text: "Show times in"; color: Theme.BrushTxt; font.family: Theme.FontUi; font.pixelSize: 12 }
                    Row {
                        spacing: -1
                        Seg { tag: "UTC"; caption: "UTC"; selected: card.vm.timeZone === tag; onPicked: card.vm.timeZone = tag }
                        Seg { tag: "Local"; caption: "My computer"; selected: card.vm.timeZone === tag; onPicked: card.vm.timeZone = tag }
                        Seg { tag: "Broker"; caption: "Broker (New York)"; selected: card.vm.timeZone === tag; onPicked: card.vm.timeZone = tag }
                    }
                }
                Note { text: "Calendar, positions, history, log, alerts, the chart and the clocks. The zone is named beside the clock (UTC, PKT, EDT); point at it for the details." }
                Sec { text: "PANELS" }
                Btn { objectName: "ResetPanelSizes"; text: "RESET PANEL SIZES"; onClicked: card.vm.resetPanels() }
                Note { text: "Drag a line between panels to resize it; double-click the line to put that one back. Sizes are saved for this account." }
                Sec { text: "PERFORMANCE" }
                Check { objectName: "SoftwareRendering"; text: "Software rendering (draw with the CPU)"; checked: card.vm.softwareRendering; onToggled: card.vm.softwareRendering = checked }
                Note { text: "Try it if the terminal is slow or flickers on this PC. Takes effect when you restart the terminal." }
                Check { objectName: "Diagnostics"; text: "Diagnostics (performance log for support)"; checked: card.vm.diagnostics; onToggled: card.vm.diagnostics = checked }
                Note { text: "Writes timings only, never prices, accounts or orders. Switches itself off after 48 hours." }
                Sec { text: "GRID (F11)" }
                Btn { objectName: "ResetGridSymbols"; text: "RESET GRID SYMBOLS"; onClicked: card.vm.resetGrid() }
                Sec { text: "ABOUT" }
                GridLayout {
                    objectName: "About"
                    columns: 2
                    rowSpacing: 3
                    Text { textFormat: Text.PlainText; Layout.preferredWidth: 90; text: "Version"; color: Theme.BrushMut; font.family: Theme.FontUi; font.pixelSize: 12 }
                    Text { textFormat: Text.PlainText; objectName: "AboutVersion"; text: card.vm.aboutVersion; color: Theme.BrushTxt; font.family: Theme.FontMono; font.pixelSize: 12 }
                    Text { textFormat: Text.PlainText; Layout.preferredWidth: 90; text: "Build"; color: Theme.BrushMut; font.family: Theme.FontUi; font.pixelSize: 12 }
                    Text { textFormat: Text.PlainText; objectName: "AboutBuild"; text: card.vm.aboutBuild; color: Theme.BrushTxt; font.family: Theme.FontMono; font.pixelSize: 12 }
                }
                RowLayout {
                    spacing: 8
                    Btn { objectName: "CheckUpdatesButton"; text: "CHECK FOR UPDATES"; opacity: card.vm.updateCheckOpacity; onClicked: card.vm.checkForUpdates() }
                    Btn { objectName: "UpdateNowButton"; text: "UPDATE NOW"; tone: "amber"; visible: card.vm.updateReady; onClicked: card.vm.updateNow() }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "UpdateCheckText"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: card.vm.updateCheckText
                    color: Theme.BrushTxt
                    font.family: Theme.FontUi
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
                Btn { objectName: "UninstallButton"; Layout.topMargin: 8; text: "UNINSTALL…"; onClicked: uninstallPanel.visible = true }
                Rectangle {
                    id: uninstallPanel
                    objectName: "UninstallPanel"
                    visible: false
                    Layout.fillWidth: true
                    implicitHeight: uninstallColumn.implicitHeight + 16
                    color: Theme.BrushP1
                    border.width: 1
                    border.color: Theme.BrushLine
                    ColumnLayout {
                        id: uninstallColumn
                        x: 10
                        y: 8
                        width: parent.width - 20
                        spacing: 6
                        Text { textFormat: Text.PlainText; text: card.vm.uninstallTitle; color: Theme.BrushTxt; font.family: Theme.FontUi; font.pixelSize: 12; font.weight: Font.DemiBold }
                        Check { id: deleteData; objectName: "UninstallDeleteData"; checked: true; text: "Delete user data and sign-in (saved accounts, passwords, layouts, journals, logs)" }
                        RowLayout {
                            spacing: 8
                            Btn { objectName: "UninstallConfirm"; text: "UNINSTALL"; tone: "down"; onClicked: card.vm.uninstall(deleteData.checked) }
                            Btn { objectName: "UninstallCancel"; text: "CANCEL"; onClicked: uninstallPanel.visible = false }
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "UninstallError"
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: card.vm.uninstallError
                            color: Theme.BrushDown
                            font.family: Theme.FontUi
                            font.pixelSize: 12
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            spacing: 8
            Text {
                textFormat: Text.PlainText
                objectName: "Status"
                Layout.fillWidth: true
                text: card.vm.status
                visible: text.length > 0
                color: Theme.BrushMut
                font.family: Theme.FontUi
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                TextBtn { objectName: "Cancel"; text: "CANCEL"; font.pixelSize: 11; onClicked: card.requestClose() }
                TextBtn { objectName: "Save"; text: "SAVE"; tone: "amber"; on: true; font.pixelSize: 11; font.bold: true; enabled: !card.vm.saving; onClicked: card.vm.save() }
            }
        }
    }
}
