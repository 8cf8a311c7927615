import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui
import Ondel.Ui.Overlays
import Ondel.App

// The strip across the top of the main window: brand, command line, and the cells for time, account,
// equity, margin level, theme and user, then the caption buttons. It acts on nothing itself: presses
// end in one of six requests that the main window answers.
Rectangle {
    id: root
    property MainViewModel vm: null
    readonly property alias captionButtons: caption
    // A modal card leaves the strip uncovered for the caption buttons; nothing else of it takes a press meanwhile.
    readonly property bool modalOpen: {
        const host = Window.window ? Overlays.host(root) : null
        return host ? host.hasModal : false
    }

    signal signOutRequested(bool forget)
    signal switchAccountRequested()
    signal settingsRequested()
    signal commandLineRequested()
    signal themeToggleRequested()
    signal personalAreaRequested()
    signal captionCloseRequested(string reason)

    readonly property string iconPerson: "M12,12 A4,4 0 1 0 12,4 A4,4 0 1 0 12,12 M4.5,20 C5.5,16.5 8.5,14.5 12,14.5 C15.5,14.5 18.5,16.5 19.5,20"
    readonly property string iconSwitch: "M4,8 L18,8 M14.5,4.5 L18,8 L14.5,11.5 M20,16 L6,16 M9.5,12.5 L6,16 L9.5,19.5"
    readonly property string iconGear: "M12,15 A3,3 0 1 0 12,9 A3,3 0 1 0 12,15 M12,2.8 L12,5.2 M12,18.8 L12,21.2 M2.8,12 L5.2,12 M18.8,12 L21.2,12 M5.5,5.5 L7.2,7.2 M16.8,16.8 L18.5,18.5 M5.5,18.5 L7.2,16.8 M16.8,7.2 L18.5,5.5 M12,7 A5,5 0 1 0 12,17 A5,5 0 1 0 12,7"
    readonly property string iconSignOut: "M10,4 L5,4 L5,20 L10,20 M15,8 L19,12 L15,16 M19,12 L9,12"

    readonly property real rowHeight: vm ? vm.headerRowHeight : 28
    readonly property string themeGlyph: Theme.dark ? "\u263E DARK" : "\u2600 LIGHT"

    implicitHeight: rowHeight
    color: Theme.BrushP0
    clip: true

    component Caption: Text {
        textFormat: Text.PlainText
        font.family: Theme.FontUi
        font.pointSize: 9.5 * 0.75
        font.letterSpacing: 0.5
        color: Theme.BrushDim
    }
    component Value: Text {
        textFormat: Text.PlainText
        font.family: Theme.FontUi
        font.pointSize: 11.5 * 0.75
        color: Theme.BrushTxt
    }
    // A cell sizes to its one content item; a pressable cell takes presses of any button anywhere on it.
    component Cell: Item {
        id: cell
        default property alias content: inner.data
        property bool pressable: false
        property var tip
        signal pressedOn()
        width: (inner.children.length > 0 ? inner.children[0].width : 0) + 20
        height: parent ? parent.height : 0
        Rectangle { width: 1; height: parent.height; color: Theme.BrushLine }
        Item { id: inner; x: 10; width: parent.width - 20; height: parent.height }
        MouseArea {
            anchors.fill: parent
            enabled: cell.pressable
            acceptedButtons: Qt.AllButtons
            cursorShape: Qt.PointingHandCursor
            onPressed: cell.pressedOn()
        }
        TipArea { tip: cell.tip }
    }
    component MenuEntry: ThemedMenuItem {
        id: entry
        property string glyph
        property color iconColor: Theme.BrushTxt
        property string hint
        property bool external: false
        readonly property string externalGlyph: "M14,4 L20,4 L20,10 M20,4 L11,13 M18,14 L18,20 L4,20 L4,6 L10,6"
        topPadding: 6
        bottomPadding: 6
        contentItem: RowLayout {
            spacing: 10
            StrokeIcon {
                Layout.preferredWidth: 15
                Layout.preferredHeight: 15
                Layout.alignment: Qt.AlignVCenter
                pathData: entry.glyph
                color: entry.iconColor
            }
            Text {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: entry.text
                textFormat: Text.PlainText
                font: entry.font
                color: entry.kind === "danger" ? Theme.BrushDown : entry.textColor
            }
            StrokeIcon {
                visible: entry.external
                Layout.leftMargin: 16
                Layout.preferredWidth: 11
                Layout.preferredHeight: 11
                Layout.alignment: Qt.AlignVCenter
                pathData: entry.externalGlyph
                color: Theme.BrushMut
            }
            Text {
                visible: entry.hint !== ""
                Layout.leftMargin: 16
                Layout.alignment: Qt.AlignVCenter
                text: entry.hint
                textFormat: Text.PlainText
                font.family: Theme.FontUi
                font.pixelSize: 11
                color: Theme.BrushDim
            }
        }
    }
    Item {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8

        Row {
            id: left
            height: parent.height
            Item {
                objectName: "BrandPanel"
                width: brandRow.width + 32
                height: parent.height
                BrandLogoRow {
                    id: brandRow
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    markSize: 20
                    textSize: 14
                    textFallback: true
                }
            }
            Item {
                id: commandLine
                objectName: "CommandLine"
                width: Math.min(260, commandRow.implicitWidth) + 12
                height: parent.height
                clip: true
                Row {
                    id: commandRow
                    x: 6
                    width: Math.min(260, implicitWidth)
                    anchors.verticalCenter: parent.verticalCenter
                    Value {
                        objectName: "CommandPrefix"
                        text: root.vm ? root.vm.commandPrefix : ""
                        font.family: Theme.FontMono
                        font.weight: 600
                        color: Theme.BrushBrand
                    }
                    Value {
                        objectName: "ChartSymbol"
                        text: root.vm ? root.vm.chartSymbol : ""
                        font.family: Theme.FontMono
                        font.weight: 600
                    }
                    Value {
                        objectName: "ChartSymbolDescription"
                        leftPadding: 8
                        text: root.vm ? root.vm.chartSymbolDescription : ""
                        color: Theme.BrushMut
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                    cursorShape: Qt.PointingHandCursor
                    onPressed: root.commandLineRequested()
                }
                TipArea { tip: "Symbol search (F2)" }
            }
        }

        Row {
            id: right
            anchors.right: parent.right
            height: parent.height

            Cell {
                objectName: "DateTimeCell"
                tip: root.vm ? root.vm.clockTip : ""
                visible: root.vm ? root.vm.topTime !== "" : false
                Column {
                    width: Math.max(86, implicitWidth)
                    anchors.verticalCenter: parent.verticalCenter
                    Caption { objectName: "TopDateText"; text: root.vm ? root.vm.topDate : "" }
                    Value { objectName: "TopTimeText"; text: root.vm ? root.vm.topTime : ""; font.family: Theme.FontNum }
                }
            }
            Cell {
                objectName: "AccountCell"
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Caption { text: "ACCOUNT" }
                    Row {
                        Value { objectName: "AccountNumberText"; text: (root.vm ? root.vm.accountNumber : "") + " " }
                        Value {
                            objectName: "BadgeLive"
                            text: root.vm ? root.vm.accountBadge : ""
                            visible: root.vm ? root.vm.accountBadgeLive : false
                            font.weight: 600
                            color: Theme.BrushBadgeLiveFg
                        }
                        Value {
                            objectName: "BadgeDemo"
                            text: root.vm ? root.vm.accountBadge : ""
                            visible: root.vm ? root.vm.accountBadgeDemo : false
                            font.weight: 600
                            color: Theme.BrushBlue
                        }
                    }
                }
            }
            Cell {
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Caption { text: root.vm ? root.vm.equityLabel : "" }
                    Value {
                        objectName: "EquityValue"
                        text: root.vm ? root.vm.equityText : ""
                        font.family: Theme.FontNum
                        color: root.vm && root.vm.feedStale ? Theme.BrushStale : Theme.BrushTxt
                        TipArea { tip: root.vm ? root.vm.feedStaleText : "" }
                    }
                }
            }
            Cell {
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Caption { text: "MARGIN LVL" }
                    Value {
                        objectName: "MarginValue"
                        text: root.vm ? root.vm.marginLevelText : ""
                        font.family: Theme.FontNum
                        color: root.vm && root.vm.feedStale ? Theme.BrushStale : Theme.BrushTxt
                        TipArea { tip: root.vm ? root.vm.feedStaleText : "" }
                    }
                }
            }
            Cell {
                objectName: "ThemeCell"
                pressable: true
                tip: "Theme"
                onPressedOn: root.themeToggleRequested()
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Caption { text: "THEME" }
                    Value { objectName: "ThemeGlyph"; text: root.themeGlyph }
                }
            }
            Cell {
                id: userCell
                objectName: "UserCell"
                pressable: true
                tip: "Account"
                onPressedOn: MenuHost.show(userMenu, userCell)
                Row {
                    spacing: 7
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle {
                        objectName: "UserAvatar"
                        width: 18
                        height: 18
                        radius: 9
                        clip: true
                        color: Theme.BrushAccent
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            objectName: "UserInitials"
                            anchors.centerIn: parent
                            text: root.vm ? root.vm.userInitials : ""
                            visible: root.vm ? !root.vm.hasUserAvatar : true
                            textFormat: Text.PlainText
                            font.family: Theme.FontUi
                            font.pixelSize: 9
                            font.weight: 700
                            color: "#FFFFFF"
                        }
                        ImageView {
                            objectName: "UserAvatarImage"
                            anchors.fill: parent
                            crop: true
                            owner: root.vm
                            key: "userAvatar"
                            visible: root.vm ? root.vm.hasUserAvatar : false
                        }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        Caption { text: "USER" }
                        Value { objectName: "UserName"; text: root.vm ? root.vm.userName : "" }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\u25BE"
                        textFormat: Text.PlainText
                        font.family: Theme.FontUi
                        font.pixelSize: 11
                        color: Theme.BrushMut
                    }
                }
            }
            CaptionButtons {
                id: caption
                objectName: "Caption"
                leftPadding: 6
                height: parent.height
                // The same close as one from outside: the window's closing questions and logout run. The window
                // closes it through the crash guard, which logs it as the user's.
                onCloseRequested: reason => root.captionCloseRequested(reason)
            }
        }
    }

    MouseArea {
        objectName: "ModalBlocker"
        anchors.fill: parent
        anchors.rightMargin: caption.width
        z: 100
        enabled: root.modalOpen
        acceptedButtons: Qt.AllButtons
        hoverEnabled: root.modalOpen
        onPressed: (mouse) => { mouse.accepted = true }
        onWheel: (wheel) => { wheel.accepted = true }
    }

    ThemedMenu {
        id: userMenu
        objectName: "UserMenu"
        implicitWidth: 260
        onAboutToShow: x = parent ? parent.width - width : 0

        MenuItem {
            objectName: "UserHeader"
            enabled: false
            leftPadding: 12
            rightPadding: 12
            topPadding: 8
            bottomPadding: 8
            background: null
            contentItem: Row {
                spacing: 10
                Rectangle {
                    width: 34
                    height: 34
                    radius: 17
                    clip: true
                    color: Theme.BrushAccent
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        anchors.centerIn: parent
                        visible: root.vm ? !root.vm.hasUserAvatar : true
                        text: root.vm ? root.vm.userInitials : ""
                        textFormat: Text.PlainText
                        font.family: Theme.FontUi
                        font.pixelSize: 13
                        font.weight: 700
                        color: Theme.BrushOnAccent
                    }
                    ImageView {
                        anchors.fill: parent
                        crop: true
                        visible: root.vm ? root.vm.hasUserAvatar : false
                        owner: root.vm
                        key: "userAvatar"
                    }
                }
                Column {
                    spacing: 1
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "MenuUserName"
                        width: Math.min(190, implicitWidth)
                        text: root.vm ? root.vm.userName : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.FontUi
                        font.pixelSize: 13
                        font.weight: 600
                        color: Theme.BrushTxt
                    }
                    Text {
                        objectName: "MenuAccountLine"
                        text: ChromeTexts.accountLine(root.vm ? root.vm.accountMode : "", root.vm ? root.vm.accountNumber : "")
                        textFormat: Text.PlainText
                        font.family: Theme.FontUi
                        font.pointSize: 11.5 * 0.75
                        color: Theme.BrushMut
                    }
                }
            }
        }
        MenuSeparator {}
        MenuEntry {
            objectName: "PersonalAreaItem"
            text: "Personal area"
            glyph: root.iconPerson
            external: true
            onTriggered: root.personalAreaRequested()
        }
        MenuEntry {
            objectName: "SwitchAccountItem"
            text: "Switch account\u2026"
            glyph: root.iconSwitch
            onTriggered: root.switchAccountRequested()
        }
        MenuEntry {
            objectName: "SettingsItem"
            text: "Settings\u2026"
            glyph: root.iconGear
            hint: "F12"
            onTriggered: root.settingsRequested()
        }
        MenuSeparator {}
        MenuEntry {
            objectName: "SignOutItem"
            text: "Sign out"
            kind: "danger"
            glyph: root.iconSignOut
            iconColor: Theme.BrushDown
            onTriggered: root.signOutRequested(false)
        }
    }
}
