import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.App

// A context menu of the dock built from the panel's menu model: items, headings, separators and
// sub-menus. A chosen item runs the panel's action for its key.
ThemedMenu {
    id: menu
    property var entries: []
    property PositionsPanelBase panel: null
    objectName: "DockMenu"

    // Rows are made inside the menu's list (a menu is no item of the scene), then handed to the menu.
    function build() {
        for (let i = 0; i < menu.entries.length; ++i) {
            const e = menu.entries[i]
            if (e.separator) {
                menu.addItem(separator.createObject(menu.contentItem))
            } else if (e.children) {
                const sub = Qt.createComponent("DockMenu.qml").createObject(menu, { title: e.text, entries: e.children, panel: menu.panel })
                menu.addMenu(sub)
            } else if (e.keepOpen) {
                menu.addItem(stayingEntry.createObject(menu.contentItem, {
                    text: e.text,
                    enabled: e.enabled !== false,
                    checkable: e.checkable === true,
                    checked: e.checked === true,
                    key: e.key ? e.key : 0,
                    owner: menu.panel
                }))
            } else {
                const item = entry.createObject(menu.contentItem, {
                    text: e.text,
                    enabled: e.enabled !== false,
                    kind: e.kind ? e.kind : (e.danger ? "danger" : ""),
                    checkable: e.checkable === true,
                    checked: e.checked === true,
                    key: e.key ? e.key : 0,
                    owner: menu.panel
                })
                menu.addItem(item)
            }
        }
    }
    Component.onCompleted: build()

    Component {
        id: entry
        ThemedMenuItem {
            id: line
            property int key: 0
            property PositionsPanelBase owner: null
            onTriggered: {
                if (line.key > 0 && line.owner)
                    line.owner.activateMenuItem(line.key)
            }
        }
    }
    // An entry that leaves the menu open when clicked (the column picker's check items): a menu item would close
    // it, so this one is a plain button in the menu item's look.
    Component {
        id: stayingEntry
        AbstractButton {
            id: staying
            property int key: 0
            property PositionsPanelBase owner: null
            readonly property real checkColumn: 18
            readonly property color textColor: !enabled ? Theme.MenuFlyoutItemForegroundDisabled
                                              : down ? Theme.MenuFlyoutItemForegroundPressed
                                              : hovered ? Theme.MenuFlyoutItemForegroundPointerOver
                                              : Theme.MenuFlyoutItemForeground
            objectName: "StayingEntry"
            hoverEnabled: true
            leftPadding: 8
            rightPadding: 12
            topPadding: 4
            bottomPadding: 4
            font.family: Theme.FontUi
            font.pixelSize: 12
            implicitWidth: leftPadding + (contentItem ? contentItem.implicitWidth : 0) + rightPadding
            implicitHeight: Math.max(24, (contentItem ? contentItem.implicitHeight : 0) + topPadding + bottomPadding)
            indicator: SvgIcon {
                objectName: "CheckMark"
                x: staying.leftPadding
                y: Math.round((staying.height - height) / 2)
                width: 12
                height: 12
                name: "check"
                color: staying.textColor
                visible: staying.checkable && staying.checked
            }
            contentItem: Text {
                leftPadding: staying.checkColumn
                text: staying.text
                textFormat: Text.PlainText
                font: staying.font
                color: staying.textColor
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitHeight: 24
                color: !staying.enabled ? Theme.MenuFlyoutItemBackgroundDisabled
                       : staying.down ? Theme.MenuFlyoutItemBackgroundPressed
                       : staying.hovered ? Theme.MenuFlyoutItemBackgroundPointerOver
                       : Theme.MenuFlyoutItemBackground
            }
            onClicked: {
                if (staying.key > 0 && staying.owner)
                    staying.owner.activateMenuItem(staying.key)
            }
        }
    }
    Component {
        id: separator
        MenuSeparator {
            contentItem: Rectangle {
                implicitHeight: 1
                color: Theme.MenuFlyoutSeparatorBackground
            }
        }
    }
}
