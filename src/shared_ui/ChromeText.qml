import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A wrapping text of a code-built dialog, coloured by a theme key, with its own margins.
Item {
    id: root
    property alias text: label.text
    property real size: 12
    property int weight: 400
    property string colorKey: "BrushTxt"
    property real leftMargin: 0
    property real topMargin: 0
    property real rightMargin: 0
    property real bottomMargin: 0
    readonly property alias label: label
    implicitWidth: label.implicitWidth + leftMargin + rightMargin
    implicitHeight: label.implicitHeight + topMargin + bottomMargin

    Text {
        id: label
        textFormat: Text.PlainText
        x: root.leftMargin
        y: root.topMargin
        width: Math.max(0, root.width - root.leftMargin - root.rightMargin)
        wrapMode: Text.Wrap
        font.family: DialogChrome.fontName
        font.pixelSize: root.size
        font.weight: root.weight
        color: Theme[root.colorKey]
    }
}
