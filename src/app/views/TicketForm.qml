pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ondel.Ui
import Ondel.App

// The order ticket form: type tabs, symbol, price, volume stepper, stop-loss and take-profit in any
// unit, risk, readouts and the two side faces. It holds no trading logic: presses become requests.
Item {
    id: form
    property OrderTicketViewModel vm: null
    property bool showStatus: true
    // A short right column (under 800 high) tightens the rows, so that the hotkeys and sessions below keep room.
    property bool compact: false
    // Set by a host laid out narrow: every row's padding is 8,2,8,2 instead of 8,5,8,5.
    property bool compactRows: false
    property var symbols: []
    // Press-and-hold repeat of the volume stepper: one step at once, the next after 400 ms, then every 70 ms.
    property int volumeHoldMs: 400
    property int volumeRepeatMs: 70
    property Item _prefilledBox: null
    property int _volDir: 0

    signal typeRequested(string type)
    signal symbolRequested(string symbol)
    signal orderRequested(string side)

    implicitWidth: 280
    implicitHeight: stack.implicitHeight

    onVmChanged: if (form.vm) TicketFormSupport.wireStrip(form, form.vm, "status", "StatusBox", "StatusX")
    Component.onCompleted: if (form.vm) TicketFormSupport.wireStrip(form, form.vm, "status", "StatusBox", "StatusX")

    function startVolStep(direction: int): void {
        form._volDir = direction;
        form.doVolStep();
        volTimer.stop();
        volTimer.interval = form.volumeHoldMs;
        volTimer.start();
    }
    function stopVolStep(): void { volTimer.stop(); }
    function doVolStep(): void { if (form.vm) form.vm.stepVolume(form._volDir); }
    function legFocus(box: TextField, isSl: bool): void {
        if (!form.vm) return;
        const filled = form.vm.prefillLeg(isSl);
        if (filled === undefined || filled === null) return;
        form._prefilledBox = box;
        selectLater.start();
    }
    // The view model knows whether a keystroke made the fill the trader's.
    function legBlur(box: TextField, isSl: bool): void {
        if (!form.vm || box !== form._prefilledBox) return;
        form.vm.leaveLeg(isSl);
        form._prefilledBox = null;
    }
    function pressSide(isBuy: bool): void {
        if (form.vm && form.vm.refuseClick(isBuy)) return;
        form.orderRequested(isBuy ? "BUY" : "SELL");
    }

    // Selects the prefilled leg once the focus change that brought it here has settled.
    Timer {
        id: selectLater
        interval: 0
        onTriggered: if (form._prefilledBox) (form._prefilledBox as TextField).selectAll()
    }
    Timer {
        id: volTimer
        objectName: "VolTimer"
        repeat: true
        onTriggered: { interval = form.volumeRepeatMs; form.doVolStep(); }
    }

    component TkRow: Rectangle {
        id: row
        default property alias content: inner.data
        // Rows sit closer inside a compact host (the narrow right-hand column): the nearest item that says so.
        readonly property int pad: {
            for (let p = row.parent; p; p = p.parent)
                if (p.compactRows !== undefined)
                    return p.compactRows ? 2 : 5;
            return 5;
        }
        width: parent ? parent.width : 0
        implicitHeight: inner.implicitHeight + 2 * pad
        color: "transparent"
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
        RowLayout { id: inner; anchors.fill: parent; anchors.leftMargin: 8; anchors.rightMargin: 8; anchors.topMargin: row.pad; anchors.bottomMargin: row.pad; spacing: 0 }
    }
    component TkLabel: Text {
        textFormat: Text.PlainText
        font.family: Theme.FontUi
        font.pointSize: 10.5 * 0.75
        color: Theme.BrushMut
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
    }
    // A label that explains itself on hover.
    component TkTipLabel: TkLabel {
        id: tipLabel
        property string tip
        MouseArea { id: tipArea; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
        ThemedToolTip { visible: tipArea.containsMouse; text: tipLabel.tip }
    }
    component TkValue: Text {
        textFormat: Text.PlainText
        font.family: Theme.FontNum
        font.pointSize: 11.5 * 0.75
        font.weight: Font.DemiBold
        color: Theme.BrushTxt
        Layout.alignment: Qt.AlignVCenter
    }
    component TkUnit: Text {
        textFormat: Text.PlainText
        font.family: Theme.FontNum
        font.pixelSize: 10
        color: Theme.BrushDim
        leftPadding: 5
        Layout.alignment: Qt.AlignVCenter
    }
    component TkBox: TextField {
        background: Rectangle {
            color: "transparent"
            Rectangle { visible: parent.parent.activeFocus; anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushAccentFill }
        }
        padding: 0
        implicitWidth: 90
        Layout.minimumWidth: 56
        font.family: Theme.FontMono
        font.pointSize: 11.5 * 0.75
        font.weight: Font.DemiBold
        color: Theme.BrushTxt
        placeholderTextColor: Theme.BrushMut
        selectionColor: Theme.BrushP2
        selectedTextColor: Theme.BrushTxt
        horizontalAlignment: TextInput.AlignRight
        verticalAlignment: TextInput.AlignVCenter
    }
    component TkSeg: Rectangle {
        id: seg
        property string tag
        property string label
        property bool lit: false
        property bool dimmed: false
        property string tip: ""
        signal pressed()
        implicitWidth: segText.implicitWidth + 16
        implicitHeight: segText.implicitHeight + 4
        color: lit ? Theme.BrushP2 : "transparent"
        border.width: 1
        border.color: lit ? Theme.BrushAccentFill : Theme.BrushLine2
        opacity: dimmed ? 0.45 : 1
        Text {
            id: segText
            anchors.centerIn: parent
            text: seg.label
            textFormat: Text.PlainText
            font.family: Theme.FontUi
            font.pointSize: 9.5 * 0.75
            font.weight: Font.DemiBold
            color: seg.lit ? Theme.BrushTabActive : Theme.BrushMut
        }
        MouseArea {
            id: segMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: seg.dimmed ? Qt.ArrowCursor : Qt.PointingHandCursor
            onClicked: seg.pressed()
        }
        ThemedToolTip { visible: seg.tip !== "" && segMouse.containsMouse; text: seg.tip }
    }
    component Notice: Rectangle {
        property alias text: noticeText.text
        property alias textColor: noticeText.color
        x: 8
        width: parent ? parent.width - 16 : 0
        implicitHeight: noticeText.implicitHeight + 6 + 6
        color: "transparent"
        Rectangle {
            width: parent.width
            height: parent.height - 6
            color: Theme.BrushP0
            border.color: Theme.BrushLine
            border.width: 1
            Text {
                id: noticeText
                x: 8
                y: 3
                width: parent.width - 16
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font.family: Theme.FontUi
                font.pointSize: 10.5 * 0.75
            }
        }
    }
    component SideFace: Rectangle {
        id: face
        property bool isBuy
        property string caption
        property string priceText
        property bool clickable
        property bool marginOnly
        property string tip
        property bool stale
        signal pressed()
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        radius: 2
        readonly property color fill: isBuy ? Theme.BrushBuy : Theme.BrushSell
        color: !clickable && !marginOnly ? Qt.darker(fill, 1.6) : faceMouse.pressed ? Qt.darker(fill, 1.2) : faceMouse.containsMouse ? Qt.lighter(fill, 1.1) : fill
        opacity: clickable ? 1 : 0.55
        border.width: 1
        border.color: isBuy ? Theme.BrushBuyEdge : Theme.BrushSellEdge
        Column {
            anchors.centerIn: parent
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: face.caption
                textFormat: Text.PlainText
                font.family: Theme.FontUi
                font.pixelSize: 10
                font.weight: Font.DemiBold
                font.letterSpacing: 0.5
                color: face.isBuy ? Theme.BrushOnBuy : Theme.BrushOnSell
            }
            // The price with the direction of its last move beside it; a stale quote shows no arrow.
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                Text {
                    objectName: face.isBuy ? "BuyFaceText" : "SellFaceText"
                    text: face.priceText
                    textFormat: Text.PlainText
                    font.family: Theme.FontNum
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: face.isBuy ? Theme.BrushOnBuy : Theme.BrushOnSell
                    // qmllint disable
                    // The attached flash is a C++ type the linter does not see from this module.
                    PriceFlash.enabled: true
                    PriceFlash.stale: face.stale
                    PriceFlash.arrowTarget: faceArrow
                }
                // qmllint enable
                Item {
                    visible: faceArrow.text !== ""
                    width: visible ? faceArrow.implicitWidth + 4 : 0
                    height: faceArrow.implicitHeight
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        id: faceArrow
                        objectName: face.isBuy ? "BuyArrow" : "SellArrow"
                        x: 4
                        textFormat: Text.PlainText
                        font.pixelSize: 9
                        opacity: 0.6
                        color: "white"
                    }
                }
            }
        }
        MouseArea {
            id: faceMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: if (face.clickable) face.pressed()
        }
        ThemedToolTip { visible: face.tip !== "" && faceMouse.containsMouse; text: face.tip }
    }

    Column {
        id: stack
        width: form.width

        // Staff: the client the ticket trades for.
        TkRow {
            objectName: "ClientRow"
            visible: form.vm !== null && form.vm.hasStaff
            TkLabel { text: "CLIENT"; Layout.fillWidth: false; Layout.rightMargin: 10 }
            TkValue {
                objectName: "ClientValue"
                text: form.vm ? form.vm.staffHeader : ""
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignRight
                Layout.fillWidth: true
            }
        }

        // Type tabs.
        Rectangle {
            width: parent.width
            implicitHeight: 26
            color: "transparent"
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
            RowLayout {
                objectName: "TypeTabs"
                anchors.fill: parent
                spacing: 0
                Repeater {
                    id: tabRepeater
                    model: form.vm && form.vm.showManualTab ? ["MARKET", "LIMIT", "STOP", "MANUAL"] : ["MARKET", "LIMIT", "STOP"]
                    delegate: Rectangle {
                        id: tab
                        required property string modelData
                        required property int index
                        objectName: "Tab" + modelData
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        readonly property bool active: form.vm !== null && form.vm.orderType === modelData
                        color: active ? Theme.BrushP2 : "transparent"
                        Rectangle { visible: tab.index < tabRepeater.count - 1; anchors.right: parent.right; width: 1; height: parent.height; color: Theme.BrushLine2 }
                        Text {
                            anchors.centerIn: parent
                            text: tab.modelData
                            textFormat: Text.PlainText
                            font.family: Theme.FontUi
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: tab.active ? Theme.BrushTabActive : Theme.BrushMut
                        }
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: form.typeRequested(tab.modelData) }
                    }
                }
            }
        }

        TkRow {
            TkLabel { text: "SYMBOL" }
            Item {
                objectName: "SymbolButton"
                implicitWidth: symbolText.implicitWidth
                implicitHeight: symbolText.implicitHeight
                TkValue { id: symbolText; text: form.vm ? form.vm.symbolLabel : "" }
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: symbolFlyout.open() }
                Popup {
                    id: symbolFlyout
                    objectName: "SymbolFlyout"
                    y: parent.height + 2
                    x: parent.width - width
                    padding: 4
                    focus: false
                    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
                    background: Rectangle { color: Theme.BrushP0; border.color: Theme.BrushLine; border.width: 1 }
                    ListView {
                        objectName: "SymbolItems"
                        implicitWidth: 140
                        implicitHeight: Math.min(contentHeight, 320)
                        clip: true
                        model: form.symbols
                        delegate: Rectangle {
                            id: symbolRow
                            required property string modelData
                            objectName: "Symbol_" + modelData
                            width: ListView.view ? ListView.view.width : 140
                            implicitHeight: rowText.implicitHeight + 10
                            color: rowMouse.containsMouse ? Theme.BrushP2 : "transparent"
                            Text {
                                id: rowText
                                x: 10
                                anchors.verticalCenter: parent.verticalCenter
                                text: symbolRow.modelData
                                textFormat: Text.PlainText
                                font.family: Theme.FontUi
                                font.pixelSize: 11
                                color: Theme.BrushTxt
                            }
                            MouseArea {
                                id: rowMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: { symbolFlyout.close(); form.symbolRequested(symbolRow.modelData); }
                            }
                        }
                    }
                }
            }
        }

        TkRow {
            visible: form.vm !== null && !form.vm.isMarket
            TkLabel { text: form.vm ? form.vm.priceLabel : "" }
            TkBox {
                objectName: "PriceBox"
                text: form.vm ? form.vm.price : ""
                onTextEdited: if (form.vm) form.vm.price = text
            }
        }

        // Staff: the open time of a manual position, with the time looked up from its price.
        Item {
            objectName: "OpenTimeBlock"
            visible: form.vm !== null && form.vm.showOpenTime && form.vm.staff !== null
            width: parent.width
            implicitHeight: openTimeStack.implicitHeight + 10
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
            Column {
                id: openTimeStack
                x: 8; y: 5
                width: parent.width - 16
                spacing: 3
                RowLayout {
                    width: parent.width
                    spacing: 0
                    TkLabel { text: "OPEN TIME UTC" }
                    TkBox {
                        objectName: "OpenTimeBox"
                        Layout.minimumWidth: 150
                        implicitWidth: 150
                        text: form.vm && form.vm.staff ? form.vm.staff.openTimeValue : ""
                        onTextEdited: if (form.vm && form.vm.staff) form.vm.staff.openTimeValue = text
                    }
                }
                Text {
                    objectName: "OpenTimeNote"
                    visible: form.vm !== null && form.vm.staff !== null && form.vm.staff.hasTimeNote
                    width: parent.width
                    horizontalAlignment: Text.AlignRight
                    text: form.vm && form.vm.staff ? form.vm.staff.openTimeNote : ""
                    textFormat: Text.PlainText
                    font.family: Theme.FontUi
                    font.pixelSize: 10
                    color: Theme.BrushMut
                }
                Text {
                    objectName: "UseLookup"
                    visible: form.vm !== null && form.vm.staff !== null && form.vm.staff.canUseLookup
                    anchors.right: parent.right
                    text: form.vm && form.vm.staff ? form.vm.staff.useLookupText : ""
                    textFormat: Text.PlainText
                    font.family: Theme.FontUi
                    font.pixelSize: 10
                    font.underline: true
                    color: Theme.BrushTxt
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: if (form.vm && form.vm.staff) form.vm.staff.useLookup()
                    }
                }
                Text {
                    objectName: "PriceNotFound"
                    visible: form.vm !== null && form.vm.staff !== null && form.vm.staff.priceNotFound
                    width: parent.width
                    horizontalAlignment: Text.AlignRight
                    wrapMode: Text.Wrap
                    text: form.vm && form.vm.staff ? form.vm.staff.notFoundText : ""
                    textFormat: Text.PlainText
                    font.family: Theme.FontUi
                    font.pixelSize: 10
                    color: Theme.BrushAmber
                }
            }
        }

        TkRow {
            TkLabel { text: "VOLUME LOTS" }
            Rectangle {
                id: volDown
                objectName: "VolDown"
                implicitWidth: 26
                implicitHeight: 18
                Layout.rightMargin: 2
                color: Theme.BrushP2
                Text { anchors.centerIn: parent; text: "\u2212"; textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.BrushMut }
                MouseArea {
                    id: volDownMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.LeftButton
                    cursorShape: Qt.PointingHandCursor
                    onPressed: form.startVolStep(-1)
                    onReleased: form.stopVolStep()
                    onCanceled: form.stopVolStep()
                }
                ThemedToolTip { visible: volDownMouse.containsMouse && !volDownMouse.pressed; text: "One lot step down (hold to repeat)" }
            }
            TkBox {
                objectName: "VolumeBox"
                implicitWidth: 70
                text: form.vm ? form.vm.volume : ""
                onTextEdited: if (form.vm) form.vm.volume = text
            }
            Rectangle {
                objectName: "VolUp"
                implicitWidth: 26
                implicitHeight: 18
                Layout.leftMargin: 2
                color: Theme.BrushP2
                Text { anchors.centerIn: parent; text: "+"; textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.BrushMut }
                MouseArea {
                    id: volUpMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.LeftButton
                    cursorShape: Qt.PointingHandCursor
                    onPressed: form.startVolStep(1)
                    onReleased: form.stopVolStep()
                    onCanceled: form.stopVolStep()
                }
                ThemedToolTip { visible: volUpMouse.containsMouse && !volUpMouse.pressed; text: "One lot step up (hold to repeat)" }
            }
        }

        TkRow {
            TkLabel { text: "STOP LOSS" }
            TkBox {
                id: slBox
                objectName: "SlBox"
                text: form.vm ? form.vm.sl : ""
                placeholderText: form.vm ? form.vm.slWatermark : ""
                onTextEdited: if (form.vm) form.vm.sl = text
                onActiveFocusChanged: activeFocus ? form.legFocus(slBox, true) : form.legBlur(slBox, true)
            }
        }
        TkRow {
            visible: form.vm !== null && form.vm.unitsVisible
            TkLabel { text: "SL UNIT" }
            Row {
                spacing: 1
                TkSeg { objectName: "SlPrice"; label: "PRICE"; lit: form.vm !== null && form.vm.slIsPrice; onPressed: form.vm.setUnit("sl", 1) }
                TkSeg { objectName: "SlPips"; label: "PIPS"; lit: form.vm !== null && form.vm.slIsPips; onPressed: form.vm.setUnit("sl", 0) }
                TkSeg {
                    objectName: "SlAmount"; label: "AMOUNT"
                    lit: form.vm !== null && form.vm.slIsAmount
                    dimmed: form.vm !== null && !form.vm.amountEnabled
                    tip: form.vm ? form.vm.amountTip : ""
                    onPressed: form.vm.setUnit("sl", 2)
                }
            }
        }
        TkRow {
            TkLabel { text: "TAKE PROFIT" }
            TkBox {
                id: tpBox
                objectName: "TpBox"
                text: form.vm ? form.vm.tp : ""
                placeholderText: form.vm ? form.vm.tpWatermark : ""
                onTextEdited: if (form.vm) form.vm.tp = text
                onActiveFocusChanged: activeFocus ? form.legFocus(tpBox, false) : form.legBlur(tpBox, false)
            }
        }
        TkRow {
            visible: form.vm !== null && form.vm.unitsVisible
            TkLabel { text: "TP UNIT" }
            Row {
                spacing: 1
                TkSeg { objectName: "TpPrice"; label: "PRICE"; lit: form.vm !== null && form.vm.tpIsPrice; onPressed: form.vm.setUnit("tp", 1) }
                TkSeg { objectName: "TpPips"; label: "PIPS"; lit: form.vm !== null && form.vm.tpIsPips; onPressed: form.vm.setUnit("tp", 0) }
                TkSeg {
                    objectName: "TpAmount"; label: "AMOUNT"
                    lit: form.vm !== null && form.vm.tpIsAmount
                    dimmed: form.vm !== null && !form.vm.amountEnabled
                    tip: form.vm ? form.vm.amountTip : ""
                    onPressed: form.vm.setUnit("tp", 2)
                }
            }
        }
        TkRow {
            TkLabel { text: "RISK %" }
            TkBox {
                objectName: "RiskBox"
                text: form.vm ? form.vm.riskPct : ""
                placeholderText: form.vm ? form.vm.riskPctWatermark : ""
                onTextEdited: if (form.vm) form.vm.riskPct = text
            }
        }
        // Staff: why the order is placed for the client.
        TkRow {
            objectName: "ReasonRow"
            visible: form.vm !== null && form.vm.hasStaff
            TkLabel { text: "REASON"; Layout.fillWidth: false; Layout.rightMargin: 10 }
            TkBox {
                objectName: "ReasonBox"
                Layout.fillWidth: true
                Layout.minimumWidth: 120
                placeholderText: "reason"
                text: form.vm && form.vm.staff ? form.vm.staff.reason : ""
                onTextEdited: if (form.vm && form.vm.staff) form.vm.staff.reason = text
            }
        }
        Item {
            visible: form.vm !== null && form.vm.riskNote !== ""
            width: parent.width
            implicitHeight: riskNote.implicitHeight + 4
            Text {
                id: riskNote
                x: 8; y: 2
                width: parent.width - 16
                text: form.vm ? form.vm.riskNote : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.FontUi
                font.pixelSize: 11
                color: Theme.BrushAmber
            }
        }
        TkRow {
            TkLabel { text: "LEVERAGE" }
            TkValue { objectName: "LeverageValue"; text: form.vm ? form.vm.leverageText : "" }
        }
        TkRow {
            TkTipLabel {
                objectName: "MarginLabel"
                text: form.vm ? form.vm.marginLabel : ""
                elide: Text.ElideRight
                tip: "Margin this order adds, in the account currency. Against an opposite open position only the hedged increase is charged (B = buy, S = sell when they differ)."
            }
            TkValue { objectName: "MarginValue"; text: form.vm ? form.vm.marginReqText : "" }
            TkUnit { text: form.vm ? form.vm.currency : "" }
        }
        TkRow {
            TkTipLabel {
                objectName: "PointValueLabel"
                text: form.vm ? form.vm.pointValueLabel : ""
                tip: "Money per 1-point move at this volume (10 points = 1 pip)"
            }
            TkValue { objectName: "PointValue"; text: form.vm ? form.vm.pipValueText : "" }
            TkUnit { text: form.vm ? form.vm.currency : "" }
        }

        // Side faces.
        Item {
            width: parent.width
            implicitHeight: 48 + 12 + 12
            Rectangle { y: 6; width: parent.width; height: 1; color: Theme.BrushLine }
            Rectangle { y: parent.height - 7; width: parent.width; height: 1; color: Theme.BrushLine }
            RowLayout {
                anchors.fill: parent
                anchors.margins: 6
                anchors.topMargin: 12
                anchors.bottomMargin: 12
                spacing: 6
                SideFace {
                    objectName: "SellButton"
                    isBuy: false
                    caption: form.vm ? form.vm.sellLabel : "SELL"
                    priceText: form.vm ? form.vm.sellFace : ""
                    clickable: form.vm === null || form.vm.sellClickable
                    marginOnly: form.vm !== null && form.vm.sellMarginOnly
                    tip: form.vm ? form.vm.sellTip : ""
                    stale: form.vm !== null && form.vm.quoteStale
                    onPressed: form.pressSide(false)
                }
                SideFace {
                    objectName: "BuyButton"
                    isBuy: true
                    caption: form.vm ? form.vm.buyLabel : "BUY"
                    priceText: form.vm ? form.vm.buyFace : ""
                    clickable: form.vm === null || form.vm.buyClickable
                    marginOnly: form.vm !== null && form.vm.buyMarginOnly
                    tip: form.vm ? form.vm.buyTip : ""
                    stale: form.vm !== null && form.vm.quoteStale
                    onPressed: form.pressSide(true)
                }
            }
        }

        Notice {
            objectName: "LegHint"
            visible: form.vm !== null && form.vm.legHint !== ""
            text: form.vm ? form.vm.legHint : ""
            textColor: form.vm && form.vm.legHintIsError ? Theme.BrushDown : Theme.BrushMut
        }
        Notice {
            objectName: "TradingNoticeBox"
            visible: form.vm !== null && !form.vm.canOpen
            text: form.vm ? form.vm.tradingNotice : ""
            textColor: Theme.BrushAmber
        }
        Notice {
            objectName: "GateNoticeBox"
            visible: form.vm !== null && form.vm.hasGateNotice
            text: form.vm ? form.vm.gateNotice : ""
            textColor: Theme.BrushWarn
        }
        Notice {
            objectName: "ErrorBox"
            visible: form.vm !== null && form.vm.shownError !== ""
            text: form.vm ? form.vm.shownError : ""
            textColor: Theme.BrushDown
        }

        // Readouts.
        Rectangle {
            width: parent.width
            implicitHeight: readouts.implicitHeight
            color: "transparent"
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine }
            RowLayout {
                id: readouts
                width: parent.width
                spacing: 0
                Repeater {
                    model: 3
                    delegate: Rectangle {
                        id: cell
                        required property int index
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: cellColumn.implicitHeight + 10
                        color: "transparent"
                        readonly property string value: !form.vm ? "" : index === 0 ? form.vm.riskText : index === 1 ? form.vm.rewardText : form.vm.rrText
                        readonly property bool zero: !form.vm ? false : index === 0 ? form.vm.riskZero : index === 1 ? form.vm.rewardZero : form.vm.rrZero
                        Rectangle { visible: cell.index < 2; anchors.right: parent.right; width: 1; height: parent.height; color: Theme.BrushLine2 }
                        Column {
                            id: cellColumn
                            anchors.centerIn: parent
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: ["RISK", "REWARD", "R:R"][cell.index]
                                textFormat: Text.PlainText
                                font.family: Theme.FontUi
                                font.pixelSize: 10
                                color: Theme.BrushDim
                            }
                            // A long figure (a ten-digit loss) shrinks to its third of the row: its sign never
                            // falls off the panel's edge.
                            Text {
                                objectName: ["RiskValue", "RewardValue", "RrValue"][cell.index]
                                width: cell.width - 8
                                horizontalAlignment: Text.AlignHCenter
                                visible: cell.value !== ""
                                text: cell.value
                                textFormat: Text.PlainText
                                font.family: Theme.FontNum
                                font.pixelSize: 12
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 7
                                color: cell.index === 0 ? Theme.BrushDown : cell.index === 1 ? Theme.BrushUp : Theme.BrushTxt
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                visible: cell.zero
                                text: "0.00"
                                textFormat: Text.PlainText
                                font.family: Theme.FontNum
                                font.pixelSize: 12
                                color: Theme.BrushDim
                            }
                        }
                    }
                }
            }
        }

        // Status strip.
        Item {
            visible: form.showStatus
            width: parent.width
            implicitHeight: statusBox.visible ? statusBox.implicitHeight + 12 : 0
            Rectangle {
                id: statusBox
                objectName: "StatusBox"
                visible: form.vm !== null && form.vm.status !== ""
                x: 8; y: 6
                width: parent.width - 16
                implicitHeight: statusText.implicitHeight + 6
                color: Theme.BrushP0
                border.color: Theme.BrushLine
                border.width: 1
                Text {
                    id: statusText
                    objectName: "StatusText"
                    x: 8; y: 3
                    width: parent.width - 16 - statusX.width - 8
                    text: form.vm ? form.vm.status : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.FontUi
                    font.pixelSize: 11
                    color: form.vm && !form.vm.statusOk ? Theme.BrushDown : Theme.BrushTxt
                }
                Text {
                    id: statusX
                    objectName: "StatusX"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    y: 3
                    text: "\u2715"
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.BrushMut
                    MouseArea { anchors.fill: parent; anchors.margins: -4; cursorShape: Qt.PointingHandCursor; onClicked: if (form.vm) form.vm.status = "" }
                }
            }
        }
    }
}
