import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A chart menu's flyout ("chartmenu"): the menu look of the chart panel, its grid cells and drawing menus, below
// its anchor, never wider than 420. Its body is a column of menu rows, headings, rules and checks.
Popup {
    id: flyout
    default property alias body: column.data
    property real minimumWidth: 220
    y: parent ? parent.height : 0
    padding: 0
    topPadding: 4
    bottomPadding: 4
    closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnEscape
    width: Math.min(420, Math.max(flyout.minimumWidth, column.implicitWidth))
    background: Rectangle {
        color: Theme.MenuFlyoutPresenterBackground
        border.width: 1
        border.color: Theme.MenuFlyoutPresenterBorderBrush
    }
    Column {
        id: column
        width: flyout.availableWidth
    }
}
