import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui
import Ondel.Ui.Overlays
import Ondel.App

// Break-even, partial close at TP1 and trailing stop for one position, armed at the rule engine,
// and the manual actions on it.
DialogCard {
    id: card
    required property SmartRulesViewModel vm
    title: "Smart rules"
    implicitWidth: 560
    implicitHeight: column.implicitHeight + 32

    component Lbl: Text { textFormat: Text.PlainText; color: Theme.BrushMut; font.family: Theme.FontMono; font.pixelSize: 11; Layout.alignment: Qt.AlignVCenter }
    component No: ThemedTextField {
        Layout.preferredWidth: 90
        horizontalAlignment: TextInput.AlignRight
        font.family: Theme.FontMono
        font.pixelSize: 12
    }
    component Rule: Rectangle {
        id: rule
        property string caption
        property bool on
        property string stateText
        property string leftLabel
        property string rightLabel
        property string leftText
        property string rightText
        signal switched(bool on)
        signal leftEdited(string text)
        signal rightEdited(string text)
        Layout.fillWidth: true
        implicitHeight: ruleColumn.implicitHeight + 16
        color: Theme.BrushBg
        border.width: 1
        border.color: Theme.BrushLine
        ColumnLayout {
            id: ruleColumn
            x: 10; y: 8
            width: parent.width - 20
            spacing: 6
            RowLayout {
                ThemedCheckBox { objectName: "Switch"; text: rule.caption; checked: rule.on; onToggled: rule.switched(checked); font.family: Theme.FontMono; font.bold: true; font.pixelSize: 11 }
                Item { Layout.fillWidth: true }
                Text { textFormat: Text.PlainText; text: rule.stateText; color: Theme.BrushDim; font.family: Theme.FontMono; font.pixelSize: 11 }
            }
            RowLayout {
                spacing: 8
                Lbl { text: rule.leftLabel }
                No { objectName: "Left"; text: rule.leftText; onTextEdited: rule.leftEdited(text) }
                Item { Layout.fillWidth: true }
                Lbl { text: rule.rightLabel }
                No { objectName: "Right"; text: rule.rightText; onTextEdited: rule.rightEdited(text) }
            }
        }
    }
    component Chip: TextBtn {
        property string key
        small: true
        font.family: Theme.FontMono
        font.pixelSize: 11
    }

    Rectangle { anchors.fill: parent; color: Theme.BrushP0 }

    ColumnLayout {
        id: column
        x: 16; y: 16
        width: parent.width - 32
        spacing: 6

        Text { textFormat: Text.PlainText; objectName: "Header"; text: card.vm.header; color: Theme.BrushTxt; font.family: Theme.FontMono; font.pixelSize: 12; font.bold: true }
        Text { textFormat: Text.PlainText; objectName: "Live"; text: card.vm.live; color: Theme.BrushMut; font.family: Theme.FontMono; font.pixelSize: 11 }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: noteText.implicitHeight + 12
            color: Theme.BrushP2
            border.width: 1
            border.color: Theme.BrushAccentFill
            Text {
                id: noteText
                textFormat: Text.PlainText
                x: 8; y: 6
                width: parent.width - 16
                text: "Rules run while this terminal is connected · off at launch · armed per position"
                color: Theme.BrushAmber
                font.family: Theme.FontMono
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "StatusText"
            Layout.fillWidth: true
            text: card.vm.statusText
            color: card.vm.armed ? Theme.BrushOk : Theme.BrushDim
            font.family: Theme.FontMono
            font.pixelSize: 11
            font.bold: true
            wrapMode: Text.Wrap
        }
        Text { textFormat: Text.PlainText; objectName: "FiredText"; text: card.vm.firedText; visible: text.length > 0; color: Theme.BrushDim; font.family: Theme.FontMono; font.pixelSize: 11 }

        Text { textFormat: Text.PlainText; text: "AUTOMATED RULES"; color: Theme.BrushHdr; font.family: Theme.FontMono; font.pixelSize: 11; font.bold: true; Layout.topMargin: 4 }
        Rule {
            objectName: "RuleBreakEven"
            caption: "BREAK-EVEN"; on: card.vm.beOn; onSwitched: (v) => card.vm.beOn = v
            stateText: card.vm.beState
            leftLabel: "trigger (pips in profit)"; leftText: card.vm.beTrigger; onLeftEdited: (t) => card.vm.beTrigger = t
            rightLabel: "lock (pips, 0 = open)"; rightText: card.vm.beOffset; onRightEdited: (t) => card.vm.beOffset = t
        }
        Rule {
            objectName: "RulePartial"
            caption: "PARTIAL CLOSE AT TP1"; on: card.vm.pcOn; onSwitched: (v) => card.vm.pcOn = v
            stateText: card.vm.pcState
            leftLabel: "TP1 price"; leftText: card.vm.tp1; onLeftEdited: (t) => card.vm.tp1 = t
            rightLabel: "close (%)"; rightText: card.vm.pcPct; onRightEdited: (t) => card.vm.pcPct = t
        }
        Rule {
            objectName: "RuleTrail"
            caption: "TRAILING STOP"; on: card.vm.trOn; onSwitched: (v) => card.vm.trOn = v
            stateText: card.vm.trState
            leftLabel: "distance (pips)"; leftText: card.vm.trDistance; onLeftEdited: (t) => card.vm.trDistance = t
            rightLabel: "step (pips)"; rightText: card.vm.trStep; onRightEdited: (t) => card.vm.trStep = t
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextBtn { objectName: "Disarm"; text: "DISARM ALL"; font.family: Theme.FontMono; onClicked: card.vm.disarm() }
            TextBtn { objectName: "Arm"; text: "ARM SELECTED RULES"; tone: "amber"; font.family: Theme.FontMono; font.bold: true; onClicked: card.vm.arm() }
        }

        Text { textFormat: Text.PlainText; text: "MANUAL ACTIONS"; color: Theme.BrushHdr; font.family: Theme.FontMono; font.pixelSize: 11; font.bold: true; Layout.topMargin: 4 }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            Chip { objectName: "ChipBe"; key: "be"; onClicked: card.vm.chip(key); text: "BREAK-EVEN NOW"; tone: "amber" }
            Chip { objectName: "Chip25"; key: "25"; onClicked: card.vm.chip(key); text: "CLOSE 25%" }
            Chip { objectName: "Chip50"; key: "50"; onClicked: card.vm.chip(key); text: "CLOSE 50%" }
            Chip { objectName: "Chip75"; key: "75"; onClicked: card.vm.chip(key); text: "CLOSE 75%" }
            Chip { objectName: "ChipAll"; key: "all"; onClicked: card.vm.chip(key); text: "CLOSE"; tone: "down" }
        }
        Text { textFormat: Text.PlainText; objectName: "LastAction"; Layout.fillWidth: true; text: card.vm.lastAction; visible: text.length > 0; color: Theme.BrushMut; font.family: Theme.FontMono; font.pixelSize: 11; wrapMode: Text.Wrap }

        Rectangle {
            objectName: "ConfirmStrip"
            Layout.fillWidth: true
            Layout.topMargin: 6
            visible: card.vm.confirmVisible
            implicitHeight: visible ? confirmColumn.implicitHeight + 16 : 0
            color: Theme.BrushBg
            border.width: 1
            border.color: Theme.BrushAccentFill
            ColumnLayout {
                id: confirmColumn
                x: 10; y: 8
                width: parent.width - 20
                spacing: 4
                Text { textFormat: Text.PlainText; text: card.vm.confirmTitle; color: Theme.BrushAmber; font.family: Theme.FontMono; font.pixelSize: 12; font.bold: true }
                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.vm.confirmDetail; color: Theme.BrushTxt; font.family: Theme.FontMono; font.pixelSize: 11; wrapMode: Text.Wrap }
                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    TextBtn { objectName: "ConfirmCancel"; text: "CANCEL"; small: true; onClicked: card.vm.confirmCancel() }
                    TextBtn { objectName: "ConfirmOk"; text: card.vm.confirmButton; tone: "amber"; on: true; small: true; font.bold: true; onClicked: card.vm.confirmOk() }
                }
            }
        }
        // What was entered is saved once it was taken ("OK · …"): closing then asks nothing. "sending…" is no answer
        // yet, and a refusal leaves the entry unsaved.
        Connections {
            target: card.vm
            function onResultChanged(): void {
                if (card.vm.resultOk && card.vm.result.startsWith("OK"))
                    card.touched = false
            }
        }
        ResultStrip {
            objectName: "ResultBox"
            Layout.fillWidth: true
            text: card.vm.result
            ok: card.vm.resultOk
            onDismissed: card.vm.result = ""
        }
        TextBtn { objectName: "Close"; Layout.alignment: Qt.AlignRight; text: "CLOSE"; onClicked: card.requestClose() }
    }
}
