import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// Context menus and flyouts in the theme: UI font at 12, square corners, padding 0,4.
Menu {
    id: menu
    topPadding: 4
    bottomPadding: 4
    font.family: Theme.FontUi
    font.pixelSize: 12
    background: Rectangle {
        implicitWidth: 180
        color: Theme.MenuFlyoutPresenterBackground
        border.width: 1
        border.color: Theme.MenuFlyoutPresenterBorderBrush
    }
    delegate: ThemedMenuItem {}
}
