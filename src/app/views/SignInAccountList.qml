import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui
import Ondel.App

// The sign-in card's saved accounts of this computer, under the account field that asked for them. A file of its
// own that the card builds the first time the list opens, so the card's first frame builds and compiles none of it.
Popup {
    id: accountList
    property SignInViewModel vm: null
    signal picked(string account)
    objectName: "AccountList"
    property real anchorWidth: 0
    width: Math.max(220, anchorWidth)
    padding: 0
    topPadding: 4
    bottomPadding: 4
    focus: false
    closePolicy: Popup.NoAutoClose

    component CardText: Text {
        textFormat: Text.PlainText
        font.family: DialogChrome.fontName
        color: Theme.BrushTxt
    }

    background: Rectangle {
        color: Theme.BrushP0
        border.width: 1
        border.color: Theme.BrushLine
    }
    Column {
        objectName: "AccountListPanel"
        CardText {
            leftPadding: 10
            rightPadding: 10
            topPadding: 2
            bottomPadding: 4
            text: "ACCOUNTS ON THIS COMPUTER"
            font.pixelSize: 10
            font.letterSpacing: 0.6
            color: Theme.BrushDim
        }
        Repeater {
            model: accountList.vm ? accountList.vm.savedAccounts : []
            delegate: Rectangle {
                id: accountRow
                required property var modelData
                required property int index
                readonly property string account: modelData.account
                objectName: "SavedAccount" + index
                width: accountList.width // qmllint disable unqualified
                implicitHeight: rowLayout.implicitHeight + 14
                color: rowArea.containsMouse ? Theme.BrushP2 : "transparent"
                MouseArea {
                    id: rowArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onPressed: (mouse) => { mouse.accepted = true; accountList.picked(accountRow.account) }
                }
                TipArea { tip: accountRow.modelData.label }
                RowLayout {
                    id: rowLayout
                    x: 10
                    y: 7
                    width: parent.width - 20
                    spacing: 0
                    CardText {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        text: accountRow.modelData.label
                        font.pointSize: 12.5 * 0.75
                        font.weight: 600
                        elide: Text.ElideRight
                    }
                    CardText {
                        objectName: "SavedMark"
                        Layout.leftMargin: 12
                        Layout.alignment: Qt.AlignVCenter
                        visible: accountRow.modelData.remembered === true
                        text: "SAVED"
                        font.pointSize: 9.5 * 0.75
                        font.weight: 600
                        font.letterSpacing: 0.6
                        color: Theme.BrushOk
                        TipArea { tip: "Signed in on this computer: no password needed" }
                    }
                    CardText {
                        id: forgetText
                        objectName: "ForgetAccount"
                        Layout.leftMargin: 12
                        Layout.alignment: Qt.AlignVCenter
                        text: "Forget"
                        font.pointSize: 10.5 * 0.75
                        color: Theme.BrushMut
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onPressed: (mouse) => {
                                mouse.accepted = true
                                accountList.close()
                                if (accountList.vm)
                                    accountList.vm.askForget(accountRow.account)
                            }
                        }
                        TipArea { tip: "Forget this account on this computer" }
                    }
                }
            }
        }
    }
}
