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

    function build() {
        for (let i = 0; i < menu.entries.length; ++i) {
            const e = menu.entries[i]
            if (e.separator) {
                menu.addItem(separator.createObject(menu))
            } else if (e.children) {
                const sub = Qt.createComponent("DockMenu.qml").createObject(menu, { title: e.text, entries: e.children, panel: menu.panel })
                menu.addMenu(sub)
            } else {
                const item = entry.createObject(menu, {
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
