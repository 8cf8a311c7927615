pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.Ui.Charting

// The chart's context menu: set chart to the ChartControlView and fill it; each menu the chart asks for opens
// through MenuHost at the pressed point, with its checks, separators, headers and submenus.
Item {
    id: root
    property alias chart: menuSource.chart
    readonly property alias source: menuSource
    property ThemedMenu menu: null

    ChartMenuSource {
        id: menuSource
        onMenuRequested: root.build()
    }

    // The point pressed: the menu opens under this empty item.
    Item {
        id: spot
        objectName: "ChartMenuSpot"
        x: menuSource.at.x
        y: menuSource.at.y
        width: 0
        height: 0
    }

    Component { id: menuComponent; ThemedMenu {} }
    Component { id: itemComponent; ThemedMenuItem {} }
    Component { id: separatorComponent; MenuSeparator {} }

    // A section the chart left empty would show two rules in a row: one rule stands between two items. A row is
    // made inside the menu's list (a menu is no item of the scene) and then handed to the menu.
    function fill(target, rows) {
        let ruleDue = false
        for (const row of rows) {
            if (row.kind === 2) {
                ruleDue = target.count > 0
                continue
            }
            if (ruleDue)
                target.addItem(separatorComponent.createObject(target.contentItem))
            ruleDue = false
            if (row.kind === 4) {
                const sub = menuComponent.createObject(target, { title: row.text })
                root.fill(sub, row.children)
                target.addMenu(sub)
            } else {
                const item = itemComponent.createObject(target.contentItem, {
                    text: row.text, objectName: "ChartMenu_" + row.text, checkable: row.kind === 1,
                    checked: row.checked, enabled: row.kind !== 3, kind: row.kind === 3 ? "off" : ""
                })
                const path = row.path
                item.triggered.connect(() => menuSource.trigger(path))
                target.addItem(item)
            }
        }
    }

    function build() {
        if (root.menu)
            root.menu.destroy()
        root.menu = menuComponent.createObject(root)
        root.fill(root.menu, menuSource.items)
        MenuHost.show(root.menu, spot)
    }
}
