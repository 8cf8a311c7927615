import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// The header strip of a side panel: number, code word, subtitle and controls on the right.
Rectangle {
    id: root
    property string number
    property string code
    property string sub
    default property alias rightContent: right.data
    implicitHeight: Math.max(row.implicitHeight, right.childrenRect.height) + 6
    color: Theme.BrushP0

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.BrushLine
    }
    Row {
        id: row
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 16 - right.width
        spacing: 6
        Text {
            objectName: "PART_Number"
            textFormat: Text.PlainText
            text: root.number
            font.family: Theme.FontUi
            font.pointSize: 11.5 * 72 / 96
            font.weight: 700
            color: Theme.BrushHdr
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "PART_Code"
            textFormat: Text.PlainText
            text: root.code
            font.family: Theme.FontUi
            font.pixelSize: 10
            color: Theme.BrushDim
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "PART_Sub"
            textFormat: Text.PlainText
            text: root.sub
            font.family: Theme.FontUi
            font.pointSize: 11.5 * 72 / 96
            font.weight: 600
            color: Theme.BrushTxt
            elide: Text.ElideRight
            width: Math.min(implicitWidth, Math.max(0, row.width - x))
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Item {
        id: right
        objectName: "PART_Right"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
