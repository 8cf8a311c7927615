import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A menu item in the theme. Disabled items keep full opacity: kind "info" shows normal text,
// "off" dimmed text, other disabled items the theme's disabled colour; an enabled "danger" item reads
// in the down colour. Every item keeps the check
// column, so the labels of a menu line up whether or not an item can be checked.
MenuItem {
    id: item
    property string kind: ""
    readonly property real checkColumn: 18
    leftPadding: 8
    rightPadding: 12
    topPadding: 4
    bottomPadding: 4
    font.family: Theme.FontUi
    font.pixelSize: 12
    readonly property color textColor: !enabled ? (kind === "info" ? Theme.BrushTxt
                                                   : kind === "off" ? Theme.BrushDim
                                                   : Theme.MenuFlyoutItemForegroundDisabled)
                                      : kind === "danger" ? Theme.BrushDown
                                      : down ? Theme.MenuFlyoutItemForegroundPressed
                                      : highlighted ? Theme.MenuFlyoutItemForegroundPointerOver
                                      : Theme.MenuFlyoutItemForeground
    indicator: SvgIcon {
        objectName: "CheckMark"
        x: item.leftPadding
        y: Math.round((item.height - height) / 2)
        width: 12
        height: 12
        name: "check"
        color: item.textColor
        visible: item.checkable && item.checked
    }
    contentItem: Text {
        leftPadding: item.checkColumn
        // A sub-menu's arrow stands at the right end: the label keeps clear of it.
        rightPadding: item.subMenu && item.arrow ? item.arrow.width + 6 : 0
        text: item.text
        textFormat: Text.PlainText
        font: item.font
        color: item.textColor
        elide: Text.ElideRight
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
