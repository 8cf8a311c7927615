import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A rule between chart menu sections ("cmsep").
Item {
    property real topMargin: 4
    property real bottomMargin: 4
    width: parent ? parent.width : 0
    implicitHeight: 1 + topMargin + bottomMargin
    Rectangle { y: parent.topMargin; width: parent.width; height: 1; color: Theme.MenuFlyoutSeparatorBackground }
}
