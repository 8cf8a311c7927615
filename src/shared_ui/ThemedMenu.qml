import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Ondel.Ui

// Context menus and flyouts in the theme: UI font at 12, square corners, padding 0,4. The menu is as wide as its
// widest item, so no label is cut, but never wider than the window; a label still too long then ends in "…".
Menu {
    id: menu
    topPadding: 4
    bottomPadding: 4
    font.family: Theme.FontUi
    font.pixelSize: 12
    readonly property real widestItem: {
        let widest = 0
        for (let i = 0; i < menu.count; ++i) {
            const item = menu.itemAt(i)
            if (item)
                widest = Math.max(widest, item.implicitWidth)
        }
        return widest
    }
    readonly property real roomInWindow: T.Overlay.overlay ? T.Overlay.overlay.width : Infinity
    implicitWidth: Math.min(Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                     Math.ceil(widestItem) + leftPadding + rightPadding),
                            roomInWindow)
    background: Rectangle {
        implicitWidth: 180
        color: Theme.MenuFlyoutPresenterBackground
        border.width: 1
        border.color: Theme.MenuFlyoutPresenterBorderBrush
    }
    delegate: ThemedMenuItem {}
}
