import QtQuick
import Ondel.Ui

// A row of a key/value list ("krow", "krow4" when tall); compact rows lose their vertical padding
// and hide their hint.
Item {
    id: row
    property string key
    property string value
    property string hint
    property color valueColor: Theme.BrushTxt
    property bool tall: false
    property bool compact: false
    readonly property real verticalPadding: compact ? 0 : (tall ? 4 : 3)
    implicitHeight: Math.max(keyText.implicitHeight, valueText.implicitHeight) + 2 * verticalPadding
    implicitWidth: keyText.implicitWidth + valueText.implicitWidth + 24
    Text {
        id: keyText
        textFormat: Text.PlainText
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.key
        font.family: Theme.FontUi
        font.pixelSize: 12
        color: Theme.BrushMut
    }
    Text {
        objectName: "Hint"
        textFormat: Text.PlainText
        anchors.left: keyText.right
        anchors.leftMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        visible: !row.compact && row.hint !== ""
        text: row.hint
        font.family: Theme.FontUi
        font.pixelSize: 10
        color: Theme.BrushDim
    }
    Text {
        id: valueText
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.value
        font.family: Theme.FontNum
        font.pixelSize: 12
        color: row.valueColor
    }
}
