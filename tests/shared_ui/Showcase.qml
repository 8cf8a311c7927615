import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui
import Ondel.Ui.Overlays

// Every control of the library, each in its own frame, its states labelled. ShowcaseTest renders
// it in both themes and compares it with the reviewed reference images.
Rectangle {
    id: page
    color: Theme.BrushBg
    property alias menuAnchor: menuAnchor
    property alias menu: menu

    component Frame: Rectangle {
        id: frame
        property string title
        default property alias rows: body.data
        width: 282
        height: body.implicitHeight + 34
        clip: true
        color: Theme.BrushP0
        border.width: 1
        border.color: Theme.BrushLine
        Text {
            x: 8; y: 6
            text: frame.title
            font.family: Theme.FontUiSemi
            font.pixelSize: 11
            color: Theme.BrushHdr
        }
        Column {
            id: body
            x: 8; y: 26
            width: frame.width - 16
            spacing: 6
        }
    }
    component StateRow: RowLayout {
        id: stateRow
        property string label
        default property alias items: slot.data
        width: parent ? parent.width : 0
        spacing: 6
        Text {
            Layout.preferredWidth: 64
            Layout.alignment: Qt.AlignVCenter
            text: stateRow.label
            font.family: Theme.FontUi
            font.pixelSize: 10
            color: Theme.BrushMut
        }
        RowLayout {
            id: slot
            spacing: 6
        }
        Item { Layout.fillWidth: true }
    }

    Flow {
        x: 10; y: 10
        width: page.width - 20
        spacing: 10

        Frame {
            title: "TextBtn"
            StateRow { label: "normal"; TextBtn { text: "Close" } TextBtn { text: "Grouped"; on: true } }
            StateRow { label: "tones"; TextBtn { text: "BUY"; tone: "up" } TextBtn { text: "SELL"; tone: "down" } TextBtn { text: "Alerts"; tone: "amber" } }
            StateRow { label: "pressed"; TextBtn { text: "Close"; down: true } }
            StateRow { label: "disabled"; TextBtn { text: "Close"; enabled: false } }
            StateRow { label: "small"; TextBtn { text: "sm"; small: true } TextBtn { iconName: "more"; small: true } TextBtn { text: "Close" } }
        }
        Frame {
            title: "IconBtn · SvgIcon"
            StateRow { label: "normal"; IconBtn { iconName: "gear" } IconBtn { iconName: "more" } IconBtn { iconName: "calendar" } }
            StateRow { label: "pressed"; IconBtn { iconName: "gear"; down: true } }
            StateRow { label: "disabled"; IconBtn { iconName: "gear"; enabled: false } }
            StateRow { label: "icons"
                Repeater {
                    model: ["check", "gear", "more", "chevron-down", "chevron-up", "chevron-left", "chevron-right", "calendar"]
                    SvgIcon { required property string modelData; name: modelData; width: 14; height: 14; color: Theme.BrushTxt }
                }
            }
        }
        Frame {
            title: "SideButton"
            StateRow { label: "normal"; SideButton { Layout.preferredWidth: 96; buy: false; text: "SELL 1.08412" } SideButton { Layout.preferredWidth: 96; text: "BUY 1.08425" } }
            StateRow { label: "disabled"; SideButton { Layout.preferredWidth: 96; buy: false; enabled: false; text: "SELL" } SideButton { Layout.preferredWidth: 96; enabled: false; text: "BUY" } }
            StateRow { label: "margin"; SideButton { Layout.preferredWidth: 96; enabled: false; marginBlock: true; text: "BUY" } }
            StateRow { label: "one-click"; SideButton { Layout.preferredWidth: 80; Layout.preferredHeight: 26; oneClick: true; buy: false; text: "1.08412" } SideButton { Layout.preferredWidth: 80; Layout.preferredHeight: 26; oneClick: true; text: "1.08425" } }
        }
        Frame {
            title: "ChromeButton · CaptionButtons"
            StateRow { label: "normal"; ChromeButton { text: "Cancel" } }
            StateRow { label: "primary"; ChromeButton { text: "PLACE ORDER"; primary: true } }
            StateRow { label: "caption"; CaptionButtons { height: 28 } }
        }
        Frame {
            title: "ThemedTextField · PasswordBox"
            StateRow { label: "empty"; ThemedTextField { Layout.preferredWidth: 190; placeholderText: "Symbol" } }
            StateRow { label: "text"; ThemedTextField { Layout.preferredWidth: 190; text: "EURUSD" } }
            StateRow { label: "focus"; ThemedTextField { Layout.preferredWidth: 190; text: "1.08425"; focus: true } }
            StateRow { label: "disabled"; ThemedTextField { Layout.preferredWidth: 190; text: "locked"; enabled: false } }
            StateRow { label: "password"; PasswordBox { Layout.preferredWidth: 190; text: "secret"; watermark: "Password" } }
            StateRow { label: "remembered"; PasswordBox { Layout.preferredWidth: 190; isRemembered: true } }
        }
        Frame {
            title: "ThemedCheckBox · ThemedRadioButton"
            StateRow { label: "off"; ThemedCheckBox { text: "Hedge" } ThemedRadioButton { text: "Market" } }
            StateRow { label: "on"; ThemedCheckBox { text: "Hedge"; checked: true } ThemedRadioButton { text: "Limit"; checked: true } }
            StateRow { label: "pressed"; ThemedCheckBox { text: "Hedge"; down: true } ThemedRadioButton { text: "Stop"; down: true } }
            StateRow { label: "disabled"; ThemedCheckBox { text: "Hedge"; checked: true; enabled: false } ThemedRadioButton { text: "Stop"; enabled: false } }
        }
        Frame {
            title: "ThemedComboBox · ThemedSpinBox"
            StateRow { label: "normal"; ThemedComboBox { Layout.preferredWidth: 190; model: ["H1 · 1 hour", "M5", "D1"] } }
            StateRow { label: "disabled"; ThemedComboBox { Layout.preferredWidth: 190; model: ["M15"]; enabled: false } }
            StateRow { label: "spin"; ThemedSpinBox { value: 5 } }
            StateRow { label: "disabled"; ThemedSpinBox { value: 2; enabled: false } }
        }
        Frame {
            title: "Splitter · ThemedScrollBar"
            StateRow { label: "idle"; Item { Layout.preferredWidth: 190; height: 7; Splitter { width: parent.width } } }
            StateRow { label: "dragged"; Item { Layout.preferredWidth: 190; height: 7; SplitLine { anchors.fill: parent; dragging: true } } }
            StateRow { label: "scroll"
                Rectangle {
                    Layout.preferredWidth: 190; height: 52; color: Theme.BrushP1; clip: true
                    Flickable {
                        anchors.fill: parent; contentHeight: 200
                        ScrollBar.vertical: ThemedScrollBar { policy: ScrollBar.AlwaysOn }
                        Text { x: 6; text: "EURUSD\nGBPUSD\nUSDJPY\nXAUUSD"; color: Theme.BrushTxt; font.family: Theme.FontNum; font.pixelSize: 11 }
                    }
                }
            }
        }
        Frame {
            title: "DatePicker"
            DatePicker { selectedDate: new Date(2026, 11, 16); to: new Date(2026, 11, 24); width: parent.width }
        }
        Frame {
            title: "PanelTitleBar · KeyRow · RuledRow"
            PanelTitleBar { width: parent.width; number: "03"; code: "TICKET"; sub: "EURUSD · Euro vs US Dollar"; IconBtn { iconName: "more" } }
            KeyRow { width: parent.width; key: "Balance"; value: "10,250.00"; hint: "USD" }
            KeyRow { width: parent.width; key: "Free margin"; value: "9,871.40"; valueColor: Theme.BrushOk; compact: true }
            RuledRow {
                width: parent.width; height: 22; ruleColor: Theme.BrushColLine
                Row {
                    Repeater {
                        model: ["EURUSD", "BUY", "1.00", "1.08425"]
                        Text { required property string modelData; width: 66; text: modelData; color: Theme.BrushTableTxt
                               font.family: Theme.FontNum; font.pixelSize: 11; leftPadding: 6; height: 22; verticalAlignment: Text.AlignVCenter }
                    }
                }
            }
            Text { text: "OK · BUY 1.00 EURUSD at 1.08425"; color: Theme.BrushOk; font.family: Theme.FontNum; font.pixelSize: 11 }
        }
        Frame {
            title: "ConfirmCard"
            width: 478
            ConfirmCard {
                width: parent.width
                title: "PLACE ORDER"
                message: "Buy 1.00 lot EURUSD at market?"
                detail: "Stop-loss 1.08000 (adjusted to tick size)"
                acceptText: "PLACE ORDER"
                showToggle: true
            }
        }
        Frame {
            id: menuFrame
            title: "ThemedMenu"
            height: 180
            StateRow { label: "open"; TextBtn { id: menuAnchor; text: "Position"; iconName: "chevron-down" } }
        }
    }
    ThemedMenu {
        id: menu
        ThemedMenuItem { text: "Close position" }
        ThemedMenuItem { text: "Modify…" }
        ThemedMenuItem { text: "Grouped"; checkable: true; checked: true }
        ThemedMenuItem { text: "Swap −1.20"; enabled: false; kind: "info" }
        ThemedMenuItem { text: "Break-even"; enabled: false; kind: "off" }
    }
}
