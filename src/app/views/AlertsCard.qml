import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui
import Ondel.Ui.Overlays
import Ondel.App

// The account's price alerts: a filtered list with counts, a new-alert form and cancel buttons.
DialogCard {
    id: card
    required property AlertsViewModel vm
    title: "Price Alerts"
    implicitWidth: 640
    implicitHeight: column.implicitHeight + 32

    component H: Text { textFormat: Text.PlainText; color: Theme.BrushDim; font.family: Theme.FontMono; font.pixelSize: 10; leftPadding: 8; rightPadding: 8; topPadding: 3; bottomPadding: 3 }
    component C: Text { textFormat: Text.PlainText; color: Theme.BrushTxt; font.family: Theme.FontMono; font.pixelSize: 12; leftPadding: 8; rightPadding: 8; topPadding: 4; bottomPadding: 4; elide: Text.ElideRight }
    component No: ThemedTextField {
        font.family: Theme.FontMono
        font.pixelSize: 12
        horizontalAlignment: TextInput.AlignRight
    }
    component Chip: Rectangle {
        id: chip
        property string word
        implicitWidth: chipText.implicitWidth + 16
        implicitHeight: chipText.implicitHeight + 6
        objectName: "Filter" + word
        color: Theme.BrushBg
        border.width: 1
        property bool selected: false
        signal picked()
        border.color: selected ? Theme.BrushAccentFill : Theme.BrushLine
        Text { id: chipText; textFormat: Text.PlainText; anchors.centerIn: parent; text: chip.word; color: Theme.BrushTxt; font.family: Theme.FontMono; font.pixelSize: 11 }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onPressed: chip.picked() }
    }

    Rectangle { anchors.fill: parent; color: Theme.BrushP0 }

    ColumnLayout {
        id: column
        x: 16; y: 16
        width: parent.width - 32
        spacing: 8

        Text { textFormat: Text.PlainText; text: "PRICE ALERTS · F8"; color: Theme.BrushDim; font.family: Theme.FontMono; font.pixelSize: 10 }
        RowLayout {
            spacing: 6
            Text { textFormat: Text.PlainText; text: "SYMBOL"; color: Theme.BrushMut; font.family: Theme.FontMono; font.pixelSize: 11 }
            ThemedComboBox {
                objectName: "SymbolButton"
                Layout.preferredWidth: 130
                model: card.vm.symbols
                currentIndex: card.vm.symbolIndex
                displayText: card.vm.symbol
                font.family: Theme.FontMono
                onActivated: (index) => card.vm.pickSymbol(card.vm.symbols[index])
            }
            TextBtn { objectName: "Condition"; text: card.vm.condition; tone: "amber"; font.family: Theme.FontMono; font.pixelSize: 11; onClicked: card.vm.toggleCondition() }
            Text { textFormat: Text.PlainText; text: "PRICE"; color: Theme.BrushMut; font.family: Theme.FontMono; font.pixelSize: 11 }
            No { objectName: "Price"; Layout.fillWidth: true; text: card.vm.price; onTextEdited: card.vm.price = text }
            TextBtn { objectName: "Add"; text: "ADD"; tone: "amber"; on: true; font.family: Theme.FontMono; font.pixelSize: 11; font.bold: true; onClicked: card.vm.add() }
        }
        RowLayout {
            spacing: 6
            Text { textFormat: Text.PlainText; text: "EXPIRES (UTC)"; color: Theme.BrushMut; font.family: Theme.FontMono; font.pixelSize: 11 }
            No { objectName: "Expires"; Layout.preferredWidth: 150; horizontalAlignment: TextInput.AlignLeft; placeholderText: "never"; text: card.vm.expires; onTextEdited: card.vm.expires = text }
            Text { textFormat: Text.PlainText; text: "yyyy-MM-dd HH:mm · empty = never"; color: Theme.BrushDim; font.family: Theme.FontMono; font.pixelSize: 10 }
        }
        Text { textFormat: Text.PlainText; objectName: "Hint"; Layout.fillWidth: true; text: card.vm.hint; color: Theme.BrushDim; font.family: Theme.FontMono; font.pixelSize: 10; wrapMode: Text.Wrap }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.BrushLine }
        RowLayout {
            spacing: 6
            Chip { word: "ACTIVE"; selected: card.vm.filter === word; onPicked: card.vm.filter = word }
            Chip { word: "TRIGGERED"; selected: card.vm.filter === word; onPicked: card.vm.filter = word }
            Chip { word: "ALL"; selected: card.vm.filter === word; onPicked: card.vm.filter = word }
            Text { textFormat: Text.PlainText; objectName: "Counts"; Layout.leftMargin: 6; text: card.vm.counts; color: Theme.BrushDim; font.family: Theme.FontMono; font.pixelSize: 10 }
        }
        Text { textFormat: Text.PlainText; objectName: "Error"; Layout.fillWidth: true; visible: text.length > 0; text: card.vm.error; color: Theme.BrushDown; font.family: Theme.FontMono; font.pixelSize: 11; wrapMode: Text.Wrap }
        Row {
            H { width: 80; text: "SYMBOL" }
            H { width: 72; text: "CONDITION" }
            H { width: 80; text: "PRICE" }
            H { width: 80; text: "STATUS" }
            H { width: 196; text: "WHEN" }
        }
        ListView {
            id: rows
            objectName: "Rows"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(230, contentHeight)
            clip: true
            interactive: contentHeight > height
            model: card.vm.rows
            delegate: Item {
                id: row
                required property int index
                required property AlertRowViewModel item
                width: ListView.view.width
                height: 26
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    C { width: 80; text: row.item ? row.item.symbol : ""; font.weight: Font.DemiBold }
                    C { width: 72; text: row.item ? row.item.conditionText : "" }
                    C { width: 80; text: row.item ? row.item.priceText : "" }
                    C { width: 80; text: row.item ? row.item.status : ""; color: row.item && row.item.isActive ? Theme.BrushAmber : Theme.BrushDim }
                    C { width: 196; text: row.item ? row.item.when : "" }
                }
                TextBtn {
                    objectName: "CancelAlert" + row.index
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    visible: row.item ? row.item.isActive : false
                    small: true
                    tone: "down"
                    text: "✕ CANCEL"
                    font.family: Theme.FontMono
                    font.pixelSize: 10
                    onClicked: row.item.cancel()
                }
            }
        }
        Text { textFormat: Text.PlainText; objectName: "Empty"; visible: text.length > 0; text: card.vm.empty; color: Theme.BrushDim; font.family: Theme.FontMono; font.pixelSize: 11 }

        Rectangle {
            objectName: "ConfirmPanel"
            Layout.fillWidth: true
            visible: card.vm.confirmVisible
            implicitHeight: visible ? confirmColumn.implicitHeight + 16 : 0
            color: Theme.BrushBg
            border.width: 1
            border.color: Theme.BrushAccentFill
            ColumnLayout {
                id: confirmColumn
                x: 10; y: 8
                width: parent.width - 20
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
