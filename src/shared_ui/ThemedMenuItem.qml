import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A menu item in the theme. Disabled items keep full opacity: kind "info" shows normal text,
// "off" dimmed text, other disabled items the theme's disabled colour. A checkable item always
// keeps the room of its check mark.
MenuItem {
    id: item
    property string kind: ""
    leftPadding: 12
    rightPadding: 12
    topPadding: 4
    bottomPadding: 4
    font.family: Theme.FontUi
    font.pixelSize: 12
    readonly property color textColor: !enabled ? (kind === "info" ? Theme.BrushTxt
                                                   : kind === "off" ? Theme.BrushDim
                                                   : Theme.MenuFlyoutItemForegroundDisabled)
                                      : down ? Theme.MenuFlyoutItemForegroundPressed
                                      : highlighted ? Theme.MenuFlyoutItemForegroundPointerOver
                                      : Theme.MenuFlyoutItemForeground
    indicator: Text {
        x: item.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        visible: item.checkable
        opacity: item.checked ? 1 : 0
        text: "✓"
        color: item.textColor
        font: item.font
    }
    contentItem: Text {
        leftPadding: item.checkable ? 16 : 0
        text: item.text
        font: item.font
        color: item.textColor
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitHeight: 24
        color: !item.enabled ? Theme.MenuFlyoutItemBackgroundDisabled
               : item.down ? Theme.MenuFlyoutItemBackgroundPressed
               : item.highlighted ? Theme.MenuFlyoutItemBackgroundPointerOver
               : Theme.MenuFlyoutItemBackground
    }
}
