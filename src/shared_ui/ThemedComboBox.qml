import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A drop-down list in the theme: the box like a text box with a chevron, the list in the menu's
// colours. Arrow keys move the current item while it is open; Escape closes only the list.
ComboBox {
    id: control
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    leftPadding: 8
    rightPadding: 24
    font.family: Theme.FontUi
    font.pixelSize: 12
    // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
    delegate: ItemDelegate { // qmllint disable unqualified
        id: row
        required property int index
        objectName: "Option" + index
        width: ListView.view ? ListView.view.width : implicitWidth
        highlighted: control.highlightedIndex === index // qmllint disable unqualified
        hoverEnabled: true
        leftPadding: 8
        rightPadding: 8
        topPadding: 4
        bottomPadding: 4
        font: control.font // qmllint disable unqualified
        contentItem: Text {
            text: control.textAt(row.index) // qmllint disable unqualified
            textFormat: Text.PlainText
            font: row.font
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: row.highlighted ? Theme.MenuFlyoutItemForegroundPointerOver
                   : control.currentIndex === row.index ? Theme.BrushAmber : Theme.MenuFlyoutItemForeground // qmllint disable unqualified
        }
        background: Rectangle {
            implicitHeight: 24
            color: row.down ? Theme.MenuFlyoutItemBackgroundPressed
                   : row.highlighted ? Theme.MenuFlyoutItemBackgroundPointerOver : Theme.MenuFlyoutItemBackground
        }
    }
    indicator: SvgIcon {
        objectName: "Chevron"
        x: control.width - width - 8
        y: Math.round((control.height - height) / 2)
        width: 10
        height: 10
        name: "chevron-down"
        color: !control.enabled ? Theme.BrushDim : control.hovered ? Theme.BrushTxt : Theme.BrushMut
    }
    contentItem: Text {
        text: control.displayText
        textFormat: Text.PlainText
        font: control.font // qmllint disable unqualified
        color: control.enabled ? Theme.BrushTxt : Theme.BrushDim
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 140
        implicitHeight: 26
        color: !control.enabled ? Theme.BrushP2 : control.down ? Theme.BrushP2 : Theme.BrushP1
        border.width: 1
        border.color: !control.enabled ? Theme.BrushLine
                      : control.visualFocus || control.popup.visible ? Theme.BrushAccentFill
                      : control.hovered ? Theme.BrushMut : Theme.BrushLine
    }
    popup: Popup {
        objectName: "ComboPopup"
        y: control.height
        width: control.width
        implicitHeight: Math.min(contentItem.implicitHeight + 2, 300)
        padding: 1
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            // The delegate model's type is not in Qt 6.4's type information.
            model: control.popup.visible ? control.delegateModel : null // qmllint disable
            currentIndex: control.highlightedIndex
            ScrollBar.vertical: ThemedScrollBar {}
        }
        background: Rectangle {
            color: Theme.MenuFlyoutPresenterBackground
            border.width: 1
            border.color: Theme.MenuFlyoutPresenterBorderBrush
        }
    }
}
