import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.App

// The sign-in card's server list as a drop-down, for a brand with more servers than the segments show. A file of
// its own that the card loads only when it shows, so the card's first frame builds and compiles none of it.
ThemedComboBox {
    id: dropdown
    property SignInViewModel vm: null
    objectName: "ServerDropdown"
    implicitHeight: 32
    font.pixelSize: 13
    model: vm ? vm.servers : []
    textRole: "name"
    currentIndex: vm ? vm.selectedIndex : -1
    onActivated: (index) => { if (dropdown.vm) dropdown.vm.selectIndex(index) }
    delegate: ItemDelegate {
        id: option
        required property ServerChoiceRow modelData
        required property int index
        objectName: "Option" + index
        width: ListView.view ? ListView.view.width : implicitWidth
        highlighted: dropdown.highlightedIndex === index // qmllint disable unqualified
        hoverEnabled: true
        leftPadding: 8
        rightPadding: 8
        topPadding: 5
        bottomPadding: 5
        contentItem: Row {
            spacing: 8
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 7
                implicitHeight: 7
                radius: 4
                color: option.modelData.isLive ? Theme.BrushOk : Theme.BrushAccentFill
            }
            Text {
                textFormat: Text.PlainText
                text: option.modelData.name
                font.family: DialogChrome.fontName
                font.pointSize: 12.5 * 0.75
                color: option.highlighted ? Theme.MenuFlyoutItemForegroundPointerOver
                                          : Theme.MenuFlyoutItemForeground
            }
        }
        background: Rectangle {
            implicitHeight: 26
            color: option.highlighted ? Theme.MenuFlyoutItemBackgroundPointerOver
                                      : Theme.MenuFlyoutItemBackground
        }
    }
}
