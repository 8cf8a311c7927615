pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.App

// The one-click strip over the chart's top left: SELL with the sell price, the lot box between its steppers,
// BUY with the buy price, the collapse button, the one-click toggle and why trading is blocked. It reads and
// edits the ticket; every press goes to the panel, which decides and raises it. Its colours come from its own theme
// scope, which takes the other variant while the chart's background is of that variant.
Item {
    id: strip
    property ChartPanelBase host: null
    readonly property ChartPanelViewModel m: strip.host ? strip.host.vm : null
    readonly property IOneClickTicket ticket: strip.m ? strip.m.ticket : null
    readonly property string notice: strip.ticket ? strip.ticket.oneClickNotice : ""
    readonly property bool marginBlock: Converters.marginBlock(strip.notice)
    readonly property ThemeScope scope: ThemeScope {
        objectName: "OcScope"
        requested: strip.host ? strip.host.chromeVariant : 0
    }
    implicitWidth: column.implicitWidth + 8
    implicitHeight: column.implicitHeight + 8
    width: implicitWidth
    height: implicitHeight

    component PriceButton: Item {
        id: side
        // The strip hands its own over; until then, the window's.
        property ThemeScope scope: ThemeScope {}
        property bool buy: false
        property string price
        property bool pressable: false
        property bool marginBlock: false
        property bool stale: false
        property string notice
        signal pressed()
        implicitWidth: Math.max(76, face.implicitWidth + 12)
        implicitHeight: face.implicitHeight + 6
        SideButton {
            objectName: side.buy ? "OcBuy" : "OcSell"
            scope: side.scope
            anchors.fill: parent
            buy: side.buy
            oneClick: true
            marginBlock: side.marginBlock
            enabled: side.pressable
            text: ""
            onClicked: side.pressed()
        }
        Column {
            id: face
            anchors.centerIn: parent
            enabled: false
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                textFormat: Text.PlainText
                text: side.buy ? "BUY" : "SELL"
                font.family: side.scope.FontUiSemi
                font.pixelSize: 9
                font.weight: 600
                color: "#FFFFFFFF"
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                Text {
                    objectName: side.buy ? "OcBuyPrice" : "OcSellPrice"
                    textFormat: Text.PlainText
                    text: side.price
                    font.family: side.scope.FontNum
                    font.pixelSize: 13
                    // White on the side's face in both themes: the price flash rests in the text colour, which
                    // the light theme makes dark, so the strip's prices do not flash.
                    color: "#FFFFFFFF"
                    opacity: side.stale ? 0.6 : 1
                }
                Item {
                    // Takes no room while the arrow is empty: the price stands alone, centred.
                    visible: arrowText.text.length > 0
                    width: visible ? arrowText.implicitWidth + 4 : 0
                    height: arrowText.implicitHeight
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        id: arrowText
                        objectName: side.buy ? "OcBuyArrow" : "OcSellArrow"
                        x: 4
                        textFormat: Text.PlainText
                        font.pixelSize: 9
                        opacity: 0.6
                        color: "#FFFFFFFF"
                    }
                }
            }
        }
        TipArea { tip: side.notice }
    }
    component Stepper: Rectangle {
        id: stepper
        property ThemeScope scope: ThemeScope {}
        property string text
        signal pressed()
        anchors.verticalCenter: parent.verticalCenter
        width: stepText.implicitWidth + 12
        height: stepText.implicitHeight + 4
        color: stepper.scope.BrushP2
        Text {
            id: stepText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: stepper.text
            font.family: stepper.scope.FontUi
            font.pixelSize: 12
            color: stepper.scope.BrushMut
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onPressed: stepper.pressed() }
    }

    Column {
        id: column
        x: 4
        y: 4
        spacing: 3
        Row {
            spacing: 4
            PriceButton {
                id: sell
                scope: strip.scope
                pressable: strip.host !== null && strip.host.sellEnabled
                marginBlock: strip.marginBlock
                stale: strip.ticket !== null && strip.ticket.quoteStale
                notice: strip.notice
                objectName: "OcSellBox"
                price: strip.ticket ? strip.ticket.sellText : ""
                onPressed: strip.host.onOneClickSell()
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Stepper { objectName: "OcLotDown"; scope: strip.scope; text: "\u2212"; onPressed: strip.host.onOneClickLotDown() }
                TextField {
                    id: lots
                    objectName: "OcLots"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 46
                    padding: 1
                    leftPadding: 2
                    rightPadding: 2
                    horizontalAlignment: TextInput.AlignHCenter
                    font.family: strip.scope.FontNum
                    font.pixelSize: 12
                    font.weight: 600
                    color: strip.scope.BrushTxt
                    selectionColor: strip.scope.TextControlSelectionHighlightColor
                    background: Rectangle { color: "transparent"; radius: 3; border.width: 1; border.color: strip.scope.BrushLine2 }
                    // The ticket reads the typed size when it is confirmed (Enter) or left, not per keystroke.
                    text: strip.ticket ? strip.ticket.volume : ""
                    Keys.onReturnPressed: (event) => { event.accepted = true; strip.host.onOneClickLotEnter(lots.text); lots.leave() }
                    Keys.onEnterPressed: (event) => { event.accepted = true; strip.host.onOneClickLotEnter(lots.text); lots.leave() }
                    Keys.onEscapePressed: (event) => {
                        event.accepted = true
                        lots.text = Qt.binding(() => strip.ticket ? strip.ticket.volume : "")
                        lots.leave()
                    }
                    onActiveFocusChanged: {
                        if (activeFocus || !strip.ticket)
                            return
                        if (lots.text !== strip.ticket.volume)
                            strip.ticket.volume = lots.text
                        strip.host.onOneClickLotBlur()
                        lots.text = Qt.binding(() => strip.ticket ? strip.ticket.volume : "")
                    }
                    function leave(): void { if (strip.host) strip.host.forceActiveFocus() }
                    TipArea { tip: "Lots" }
                }
                Stepper { objectName: "OcLotUp"; scope: strip.scope; text: "+"; onPressed: strip.host.onOneClickLotUp() }
            }
            PriceButton {
                id: buy
                scope: strip.scope
                pressable: strip.host !== null && strip.host.buyEnabled
                marginBlock: strip.marginBlock
                stale: strip.ticket !== null && strip.ticket.quoteStale
                notice: strip.notice
                objectName: "OcBuyBox"
                buy: true
                price: strip.ticket ? strip.ticket.buyText : ""
                onPressed: strip.host.onOneClickBuy()
            }
            Item {
                objectName: "OcCollapse"
                anchors.verticalCenter: parent.verticalCenter
                width: collapseText.implicitWidth + 8
                height: collapseText.implicitHeight
                Text {
                    id: collapseText
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: "\u2039"
                    font.family: strip.scope.FontUiSemi
                    font.pixelSize: 14
                    font.weight: 700
                    color: strip.scope.BrushMut
                }
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onPressed: strip.host.onOneClickHide() }
                TipArea { tip: "Collapse" }
            }
        }
        Rectangle {
            id: toggle
            objectName: "OcToggle"
            readonly property bool on: strip.m !== null && strip.m.oneClick
            width: toggleText.implicitWidth + 16
            height: toggleText.implicitHeight + 4
            color: toggle.on ? strip.scope.BrushAccentFill : "transparent"
            border.width: 1
            border.color: toggle.on ? strip.scope.BrushAccentFill : strip.scope.BrushLine
            Text {
                id: toggleText
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: strip.m ? strip.m.oneClickLabel : ""
                font.family: strip.scope.FontUiSemi
                font.pointSize: 9.5 * 72 / 96
                font.weight: 600
                color: toggle.on ? strip.scope.BrushOnAccent : strip.scope.BrushMut
            }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onPressed: strip.host.onOneClickToggle() }
        }
        Text {
            objectName: "OcTradingNotice"
            visible: Converters.stripNoticeShown(strip.notice)
            width: Math.min(implicitWidth, 280)
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: Converters.stripNotice(strip.notice)
            font.family: strip.scope.FontUi
            font.pointSize: 9.5 * 72 / 96
            color: strip.scope.BrushAmber
        }
    }
}
