import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.App

// The card that covers the window once the server no longer accepts this version: it runs the update and can
// only be retried after a failure or closed with the program.
Rectangle {
    id: root
    property UpdateRequiredViewModel vm: null

    implicitWidth: stack.width + 64
    implicitHeight: stack.implicitHeight + 52
    width: implicitWidth
    height: implicitHeight
    color: Theme.BrushP0
    border.width: 1
    border.color: Theme.BrushLine
    CardShadow {}

    Column {
        id: stack
        x: 32
        y: 28
        width: 400
        spacing: 0

        BrandLogoRow {
            objectName: "UpdateHeader"
            markSize: 40
            textSize: 20
            textFallback: true
            bottomPadding: 22
        }
        ChromeText {
            objectName: "UpdateTitle"
            width: parent.width
            text: root.vm ? root.vm.title : ""
            size: 20
            weight: 600
            colorKey: "BrushTxt"
            bottomMargin: 8
        }
        ChromeText {
            objectName: "UpdateLine"
            width: parent.width
            text: root.vm ? root.vm.line : ""
            size: 13
            colorKey: "BrushMut"
            bottomMargin: root.vm && root.vm.secondLine !== "" ? 4 : 18
        }
        ChromeText {
            objectName: "UpdateSecondLine"
            width: parent.width
            visible: root.vm !== null && root.vm.secondLine !== ""
            text: root.vm ? root.vm.secondLine : ""
            size: 13
            colorKey: "BrushMut"
            bottomMargin: 18
        }
        ChromeText {
            objectName: "UpdateError"
            width: parent.width
            visible: root.vm !== null && root.vm.showRetry
            text: root.vm ? root.vm.errorLine : ""
            size: 13
            weight: 600
            colorKey: "BrushDown"
            bottomMargin: 18
        }
        Item {
            width: parent.width
            height: bar.height + 22
            visible: root.vm !== null && root.vm.showProgress
            ProgressBar {
                id: bar
                objectName: "UpdateBar"
                width: parent.width
                height: 4
                from: 0
                to: 100
                indeterminate: root.vm !== null && root.vm.percent < 0
                value: root.vm && root.vm.percent > 0 ? root.vm.percent : 0
                background: Rectangle {
                    implicitHeight: 4
                    color: Theme.BrushLine
                }
                contentItem: Item {
                    implicitHeight: 4
                    clip: true
                    Rectangle {
                        objectName: "UpdateBarFill"
                        visible: !bar.indeterminate
                        width: parent.width * bar.visualPosition
                        height: parent.height
                        color: Theme.BrushAccent
                    }
                    Rectangle {
                        visible: bar.indeterminate
                        width: parent.width * 0.3
                        height: parent.height
                        color: Theme.BrushAccent
                        NumberAnimation on x {
                            running: bar.indeterminate && bar.visible
                            from: -bar.width * 0.3
                            to: bar.width
                            duration: 1200
                            loops: Animation.Infinite
                        }
                    }
                }
            }
        }
        Row {
            spacing: 10
            ChromeButton {
                objectName: "UpdateRetry"
                visible: root.vm !== null && root.vm.showRetry
                primary: true
                text: "Retry"
                onClicked: root.vm.retry()
            }
            ChromeButton {
                objectName: "UpdateClose"
                text: "Close"
                onClicked: root.vm.close()
            }
        }
        ChromeText {
            objectName: "UpdateFooter"
            width: parent.width
            visible: root.vm !== null && root.vm.footer !== ""
            text: root.vm ? root.vm.footer : ""
            size: 10
            colorKey: "BrushDim"
            topMargin: 22
        }
    }
}
