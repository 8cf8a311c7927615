import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui
import Ondel.App

// The account switcher card: the current account, the accounts the server links to this sign-in, and the
// ways on ("+ Add account", "Sign in" after the session ended, "Retry"). It raises the view model's
// events; the main window closes it and hands the choice on.
Rectangle {
    id: root
    property SwitchAccountViewModel vm: null

    width: 440
    implicitHeight: column.implicitHeight + 32
    height: implicitHeight
    color: Theme.BrushP0
    border.width: 1
    border.color: Theme.BrushLine
    CardShadow {}

    component CardText: Text {
        textFormat: Text.PlainText
        font.family: Theme.FontUi
    }
    component Button: Rectangle {
        id: button
        property alias text: label.text
        property bool bold: false
        property bool up: false
        signal pressedOn()
        Layout.alignment: Qt.AlignLeft
        implicitWidth: label.implicitWidth + 24
        implicitHeight: label.implicitHeight + 10
        radius: 3
        color: up ? Theme.BrushAccentFill : "transparent"
        border.width: 1
        border.color: up ? Theme.BrushAccentFill : Theme.BrushLine
        CardText {
            id: label
            anchors.centerIn: parent
            font.pixelSize: 12
            font.weight: button.bold ? 600 : 400
            color: button.up ? Theme.BrushOnAccent : Theme.BrushTxt
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onPressed: button.pressedOn()
        }
    }

    ColumnLayout {
        id: column
        x: 18
        y: 16
        width: parent.width - 36
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 6
            CardText {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: "Accounts"
                font.pixelSize: 15
                font.weight: 600
                color: Theme.BrushTxt
            }
            Rectangle {
                objectName: "CloseX"
                implicitWidth: closeGlyph.implicitWidth + 16
                implicitHeight: closeGlyph.implicitHeight + 6
                color: "transparent"
                border.width: 1
                border.color: Theme.BrushLine
                CardText {
                    id: closeGlyph
                    anchors.centerIn: parent
                    text: "\u2715"
                    font.pixelSize: 12
                    color: Theme.BrushMut
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onPressed: if (root.vm) root.vm.closeX()
                }
                TipArea { tip: "Close" }
            }
        }

        Rectangle {
            objectName: "CurrentCard"
            Layout.fillWidth: true
            implicitHeight: cardRow.implicitHeight + 22
            radius: 6
            color: Theme.BrushBg
            border.width: 1.5
            border.color: Theme.BrushAccent
            RowLayout {
                id: cardRow
                x: 12
                y: 11
                width: parent.width - 24
                spacing: 0
                Rectangle {
                    objectName: "BrandSquare"
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: 38
                    implicitHeight: 38
                    radius: 8
                    clip: true
                    color: Theme.BrushAccent
                    ImageView {
                        objectName: "BrandImage"
                        anchors.fill: parent
                        anchors.margins: 3
                        owner: root.vm
                        key: "brandMark"
                        visible: root.vm ? root.vm.hasBrandMark : false
                    }
                    CardText {
                        objectName: "BrandInitial"
                        anchors.centerIn: parent
                        text: root.vm ? root.vm.brandInitial : ""
                        visible: root.vm ? !root.vm.hasBrandMark : true
                        font.pixelSize: 16
                        font.weight: 700
                        color: Theme.BrushOnAccent
                    }
                }
                ColumnLayout {
                    objectName: "CurrentHeader"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    Layout.leftMargin: 12
                    Layout.rightMargin: 8
                    spacing: 2
                    Row {
                        spacing: 7
                        CardText {
                            objectName: "CurrentPlan"
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.vm ? root.vm.currentPlan : ""
                            font.pointSize: 12.5 * 0.75
                            font.weight: 600
                            color: Theme.BrushMut
                        }
                        Rectangle {
                            id: modeBadge
                            objectName: "ModeBadge"
                            readonly property bool live: root.vm ? root.vm.currentIsLive : false
                            readonly property color tone: live ? Theme.BrushBadgeLiveFg : Theme.BrushBlue
                            anchors.verticalCenter: parent.verticalCenter
                            implicitWidth: modeText.implicitWidth + 12
                            implicitHeight: modeText.implicitHeight + 2
                            width: implicitWidth
                            height: implicitHeight
                            radius: 3
                            color: "transparent"
                            border.width: 1
                            border.color: tone
                            CardText {
                                id: modeText
                                objectName: "ModeText"
                                anchors.centerIn: parent
                                text: root.vm ? root.vm.currentMode : ""
                                font.pixelSize: 10
                                font.weight: 600
                                font.letterSpacing: 0.4
                                color: modeBadge.tone
                            }
                        }
                    }
                    CardText {
                        objectName: "CurrentNumber"
                        text: root.vm ? root.vm.currentNumber : ""
                        font.pixelSize: 16
                        font.weight: 600
                        color: Theme.BrushTxt
                    }
                    CardText {
                        objectName: "CurrentBalance"
                        text: root.vm ? root.vm.currentBalanceText : ""
                        font.pixelSize: 12
                        color: Theme.BrushMut
                    }
                }
                Rectangle {
                    Layout.alignment: Qt.AlignTop | Qt.AlignRight
                    implicitWidth: currentTag.implicitWidth + 14
                    implicitHeight: currentTag.implicitHeight + 4
                    radius: 3
                    color: Theme.BrushAccentTint
                    CardText {
                        id: currentTag
                        anchors.centerIn: parent
                        text: "CURRENT"
                        font.pixelSize: 10
                        font.weight: 600
                        font.letterSpacing: 0.5
                        color: Theme.BrushAccent
                    }
                }
            }
        }

        CardText {
            Layout.topMargin: 12
            text: "SWITCH TO"
            font.pixelSize: 11
            font.weight: 600
            font.letterSpacing: 0.4
            color: Theme.BrushDim
        }
        CardText {
            objectName: "ListStatus"
            Layout.fillWidth: true
            Layout.topMargin: 2
            Layout.bottomMargin: 2
            text: root.vm ? root.vm.listStatus : ""
            visible: text.length > 0
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.BrushMut
        }
        ListView {
            id: accountList
            objectName: "AccountList"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(210, contentHeight)
            visible: root.vm ? root.vm.hasAccounts : false
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.vm ? root.vm.accounts : null
            // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
            // qmllint disable unqualified
            ScrollBar.vertical: ThemedScrollBar { policy: accountList.contentHeight > accountList.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
            delegate: Rectangle {
                id: accountRow
                objectName: "AccountRow"
                required property linkedAccountRow item
                readonly property string tag: item.accountNumber
                width: ListView.view.width
                height: rowLabel.implicitHeight + 18
                color: rowHover.hovered ? Theme.BrushP2 : "transparent"
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
                CardText {
                    id: rowLabel
                    x: 10
                    width: parent.width - 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: accountRow.item.label
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: Theme.BrushTxt
                }
                HoverHandler { id: rowHover }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onPressed: if (root.vm) root.vm.pick(accountRow.tag)
                }
                TipArea { tip: "Sign in to this account" }
            }
        }
        Button {
            objectName: "RetryButton"
            text: "Retry"
            visible: root.vm ? root.vm.canRetry : false
            onPressedOn: if (root.vm) root.vm.retry()
        }
        Button {
            objectName: "SignInButton"
            text: "Sign in"
            bold: true
            up: true
            visible: root.vm ? root.vm.expired : false
            onPressedOn: if (root.vm) root.vm.signInAgain()
        }
        Rectangle {
            objectName: "AnotherAccount"
            Layout.fillWidth: true
            Layout.topMargin: 12
            implicitHeight: anotherText.implicitHeight + 18
            visible: root.vm ? !root.vm.expired : true
            radius: 4
            color: Theme.BrushAccent
            opacity: anotherHover.hovered ? 0.9 : 1
            CardText {
                id: anotherText
                anchors.centerIn: parent
                text: "+ Add account"
                font.pixelSize: 13
                font.weight: 600
                color: Theme.BrushOnAccent
            }
            HoverHandler { id: anotherHover }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onPressed: if (root.vm) root.vm.another()
            }
        }
    }
}
