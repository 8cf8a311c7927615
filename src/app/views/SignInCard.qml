import QtQuick
import QtQuick.Layouts
import Ondel.Ui
import Ondel.App

// The sign-in card: server, account and password or the authenticator code, the saved accounts of this
// computer, the forgotten-password step, the stay link and the update prompt. It never talks to a server
// and never closes itself: every request leaves as a signal for the sign-in controller.
Item {
    id: root
    property SignInViewModel vm: null
    // Optional line under the brand logo.
    property string brandSubtitle: ""
    readonly property bool accountListOpen: accountList ? accountList.opened : false
    readonly property Item passwordField: passwordBox
    readonly property string fontName: DialogChrome.fontName

    signal submitRequested()
    signal cancelBusyRequested()
    signal forgotRequested()
    signal backToSignInRequested()
    signal sendForgotRequested()
    signal backFromCodeRequested()
    signal stayRequested()
    signal themeToggleRequested()
    signal updateClickRequested()
    signal updateRestartRequested()
    signal updateLaterRequested()
    signal closeAppRequested()
    signal accountListRequested()
    signal accountPicked(string account)

    width: 400
    implicitWidth: 400
    implicitHeight: loginCard.implicitHeight
    height: implicitHeight

    readonly property bool busy: vm ? vm.busy : false
    readonly property real accountListWidth: accountList ? accountList.width : 0
    // The saved-account list (SignInAccountList.qml), built the first time it opens.
    property var accountList: null

    // Runs after the controller has filled the form for a picked account.
    Timer {
        id: focusAfterPick
        interval: 0
        onTriggered: if (root.vm && !root.vm.passwordRemembered) root.focusPassword()
    }

    function focusPassword() { passwordBox.forceFieldFocus() }
    function focusCode() { codeBox.forceActiveFocus() }
    function focusFirstEmpty() {
        if (!vm)
            return
        if (vm.needsTwoFactor) {
            focusCode()
            return
        }
        if (vm.account.trim() === "")
            accountBox.forceActiveFocus()
        else
            focusPassword()
    }
    // The forgotten-password step's account field, once the step is built.
    function forgotAccountBox(): Item { return forgotStep.item ? forgotStep.item.accountBox : null } // qmllint disable type
    function setThemeGlyph(dark: bool) { themeGlyph.text = dark ? "☾" : "☀" }

    // Opens the saved-account list under an account field; with no anchor, under the field of the step shown.
    function showAccountList(anchor: Item) {
        if (!vm)
            return
        const field = anchor ? anchor : (vm.forgotMode ? root.forgotAccountBox() : accountBox)
        if (!field || vm.busy)
            return
        accountListRequested()
        if (vm.savedAccounts.length === 0)
            return
        const list = buildAccountList()
        if (!list || (list.opened && list.parent === field))
            return
        list.close()
        list.anchorWidth = field.width
        MenuHost.toggleFlyout(field, list)
    }
    function buildAccountList() {
        if (accountList)
            return accountList
        const component = Qt.createComponent(Qt.resolvedUrl("SignInAccountList.qml"))
        if (component.status !== Component.Ready) {
            console.warn("saved-account list:", component.errorString())
            return null
        }
        accountList = component.createObject(root, { vm: root.vm })
        accountList.vm = Qt.binding(() => root.vm)
        accountList.picked.connect(root.pick)
        return accountList
    }
    function pick(account: string) {
        if (accountList)
            accountList.close()
        accountPicked(account)
        if (!vm.forgotMode)
            focusAfterPick.restart()
    }
    function dropPressed(fieldName: string) {
        if (busy)
            return
        if (accountList && accountList.opened) {
            accountList.close()
            return
        }
        showAccountList(fieldName === "ForgotAccountBox" ? root.forgotAccountBox() : accountBox)
    }

    component CardText: Text {
        textFormat: Text.PlainText
        font.family: DialogChrome.fontName
        color: Theme.BrushTxt
    }
    component FieldLabel: CardText {
        font.pixelSize: 10
        font.letterSpacing: 0.6
        color: Theme.BrushDim
        topPadding: 10
        bottomPadding: 4
    }
    component Link: CardText {
        id: link
        signal pressedOn()
        font.pixelSize: 11
        color: Theme.BrushMut
        property string tip: ""
        // The underline where the font puts its own: a font's underline is drawn with a material of its own, one
        // more shader program for a first start on OpenGL than the card's rectangles need.
        FontMetrics {
            id: linkMetrics
            font: link.font
        }
        Rectangle {
            objectName: "Underline"
            x: link.leftPadding
            y: Math.round(link.topPadding + linkMetrics.ascent + linkMetrics.underlinePosition)
            width: Math.round(link.contentWidth)
            height: Math.max(1, Math.round(linkMetrics.lineWidth))
            antialiasing: true
            color: link.color
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onPressed: (mouse) => { mouse.accepted = true; link.pressedOn() }
        }
        TipArea { tip: link.tip }
    }
    component Field: PlainTextField {
        id: field
        leftPadding: 10
        rightPadding: 10
        topPadding: 8
        bottomPadding: 8
        font.family: DialogChrome.fontName
        font.pixelSize: 13
        Layout.fillWidth: true
        edgeColor: field.activeFocus ? Theme.BrushAccent : field.hovered ? Theme.BrushMut : Theme.BrushLine
    }
    component DropButton: Rectangle {
        id: drop
        property string tag: ""
        signal pressedOn(string tag)
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: dropGlyph.implicitWidth + 16
        color: "transparent"
        CardText {
            id: dropGlyph
            anchors.centerIn: parent
            text: "▾"
            font.pixelSize: 13
            color: dropArea.containsMouse ? Theme.BrushTxt : Theme.BrushMut
        }
        MouseArea {
            id: dropArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onPressed: (mouse) => { mouse.accepted = true; drop.pressedOn(drop.tag) }
        }
        TipArea { tip: "Accounts on this computer (Down arrow)" }
    }
    component FillButton: Rectangle {
        id: fill
        antialiasing: true
        property alias text: fillText.text
        property real textSize: 12.5
        property real textSpacing: 1
        signal pressedOn()
        implicitWidth: fillText.implicitWidth + 36
        implicitHeight: fillText.implicitHeight + 20
        color: Theme.BrushAccent
        opacity: enabled ? 1 : 0.55
        CardText {
            id: fillText
            anchors.centerIn: parent
            font.pointSize: fill.textSize * 0.75
            font.weight: 700
            font.letterSpacing: fill.textSpacing
            color: "white"
        }
        MouseArea {
            anchors.fill: parent
            enabled: fill.enabled
            cursorShape: Qt.PointingHandCursor
            onPressed: (mouse) => { mouse.accepted = true; fill.pressedOn() }
        }
    }
    component LineButton: Rectangle {
        id: line
        antialiasing: true
        property alias text: lineText.text
        property color textColor: Theme.BrushMut
        signal pressedOn()
        implicitWidth: lineText.implicitWidth + 24
        implicitHeight: lineText.implicitHeight + 18
        color: "transparent"
        border.width: 1
        border.color: Theme.BrushLine
        CardText {
            id: lineText
            anchors.centerIn: parent
            font.pixelSize: 11
            color: line.textColor
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onPressed: (mouse) => { mouse.accepted = true; line.pressedOn() }
        }
    }
    component ServerMarker: Rectangle {
        property bool live: false
        implicitWidth: 7
        implicitHeight: 7
        radius: 4
        color: live ? Theme.BrushOk : Theme.BrushAccentFill
    }

    // Every rectangle of the card is antialiased, as its shadow's rounded ones are: on OpenGL the card then draws
    // all its rectangles with one material (one shader program fewer to compile on a first start); on whole pixels
    // the edges are the same.
    Rectangle {
        id: loginCard
        objectName: "LoginCard"
        antialiasing: true
        width: parent.width
        implicitHeight: column.implicitHeight + 52
        color: Theme.BrushP0
        border.width: 1
        border.color: Theme.BrushLine
        CardShadow {}

        ColumnLayout {
            id: column
            x: 30
            y: 26
            width: parent.width - 60
            spacing: 0

            // Header: brand block, theme toggle and close.
            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 14
                Column {
                    objectName: "BrandHeader"
                    // Filling the width, it needs no horizontal alignment (an or of two flags is evaluated as script).
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 3
                    BrandLogoRow {
                        objectName: "BrandRow"
                        markSize: 40
                        textSize: 20
                        textFallback: true
                    }
                    CardText {
                        text: root.brandSubtitle
                        visible: root.brandSubtitle !== ""
                        font.pixelSize: 11
                        color: Theme.BrushMut
                    }
                }
                Rectangle {
                    objectName: "ThemeToggle"
                    antialiasing: true
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: themeGlyph.implicitWidth + 16
                    implicitHeight: themeGlyph.implicitHeight + 6
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.BrushLine
                    CardText {
                        id: themeGlyph
                        objectName: "ThemeGlyph"
                        anchors.centerIn: parent
                        text: "☾"
                        font.pixelSize: 12
                        color: Theme.BrushMut
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onPressed: (mouse) => { mouse.accepted = true; root.themeToggleRequested() }
                    }
                    TipArea { tip: "Light / dark" }
                }
                Rectangle {
                    id: closeX
                    objectName: "CloseX"
                    antialiasing: true
                    Layout.alignment: Qt.AlignVCenter
                    Layout.leftMargin: 6
                    implicitWidth: closeGlyph.implicitWidth + 16
                    implicitHeight: closeGlyph.implicitHeight + 6
                    color: closeArea.containsMouse ? Theme.BrushDown : "transparent"
                    border.width: 1
                    border.color: Theme.BrushLine
                    CardText {
                        id: closeGlyph
                        anchors.centerIn: parent
                        text: "✕"
                        font.pixelSize: 12
                        color: closeArea.containsMouse ? "white" : Theme.BrushMut
                    }
                    MouseArea {
                        id: closeArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onPressed: (mouse) => {
                            mouse.accepted = true
                            if (!root.vm)
                                return
                            if (root.vm.isSwitch) {
                                if (!root.vm.busy)
                                    root.stayRequested()
                            } else {
                                root.closeAppRequested()
                            }
                        }
                    }
                    TipArea { tip: "Close" }
                }
            }

            Rectangle {
                objectName: "UpdateChip"
                antialiasing: true
                visible: root.vm ? root.vm.updateReady : false
                Layout.alignment: Qt.AlignLeft
                Layout.topMargin: -4
                Layout.bottomMargin: 14
                implicitWidth: chipText.implicitWidth + 14
                implicitHeight: chipText.implicitHeight + 6
                color: Theme.BrushWarnTint
                border.width: 1
                border.color: Theme.BrushWarn
                CardText {
                    id: chipText
                    anchors.centerIn: parent
                    text: root.vm ? root.vm.updateText : ""
                    font.pixelSize: 10
                    font.weight: 600
                    color: Theme.BrushWarn
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onPressed: (mouse) => { mouse.accepted = true; root.updateClickRequested() }
                }
                TipArea { tip: "A newer version is ready. Click to restart and install it." }
            }

            // The sign-in step.
            ColumnLayout {
                objectName: "SignInStep"
                visible: root.vm ? !root.vm.forgotMode : true
                Layout.fillWidth: true
                spacing: 0

                ColumnLayout {
                    objectName: "ServerBlock"
                    visible: root.vm ? root.vm.showServerSelector : false
                    Layout.fillWidth: true
                    spacing: 0
                    FieldLabel { text: root.vm ? root.vm.serverLabel : "" }
                    Row {
                        id: segments
                        objectName: "ServerSegments"
                        visible: root.vm ? root.vm.showSegmented : false
                        enabled: !root.busy
                        Layout.fillWidth: true
                        Repeater {
                            model: root.vm ? root.vm.servers : []
                            delegate: Rectangle {
                                id: segment
                                required property ServerChoiceRow modelData
                                required property int index
                                readonly property bool on: modelData.isSelected
                                objectName: "Segment" + index
                                antialiasing: true
                                width: (root.width - 60) / Math.max(1, root.vm ? root.vm.servers.length : 1) // qmllint disable unqualified
                                implicitHeight: segText.implicitHeight + 18
                                color: on || segArea.containsMouse ? Theme.BrushP2 : Theme.BrushP1
                                border.width: 1
                                border.color: on ? Theme.BrushAccent : Theme.BrushLine
                                z: on ? 1 : 0
                                Row {
                                    anchors.centerIn: parent
                                    width: Math.min(implicitWidth, segment.width - 16)
                                    spacing: 7
                                    ServerMarker {
                                        anchors.verticalCenter: parent.verticalCenter
                                        live: segment.modelData.isLive
                                    }
                                    CardText {
                                        id: segText
                                        width: Math.min(implicitWidth, segment.width - 30)
                                        text: segment.modelData.name
                                        font.pixelSize: 12
                                        font.weight: segment.on ? 600 : 400
                                        color: segment.on ? Theme.BrushTxt : Theme.BrushMut
                                        elide: Text.ElideRight
                                    }
                                }
                                MouseArea {
                                    id: segArea
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onPressed: (mouse) => {
                                        if (!root.vm || root.vm.busy) {
                                            mouse.accepted = false
                                            return
                                        }
                                        mouse.accepted = true
                                        root.vm.selectName(segment.modelData.name)
                                    }
                                }
                                TipArea { tip: segment.modelData.name }
                            }
                        }
                    }
                    // Built from its own file when it first shows.
                    Loader {
                        id: dropdown
                        visible: active
                        active: root.vm ? root.vm.showDropdown : false
                        enabled: !root.busy
                        Layout.fillWidth: true
                        source: active ? "SignInServerDropdown.qml" : ""
                        onLoaded: item.vm = Qt.binding(() => root.vm)
                    }
                }

                ColumnLayout {
                    objectName: "HostEditor"
                    visible: root.vm ? root.vm.showHostEditor : false
                    Layout.fillWidth: true
                    spacing: 0
                    FieldLabel { text: "SERVER ADDRESS" }
                    Field {
                        objectName: "HostBox"
                        enabled: !root.busy
                        placeholderText: "your server address"
                        text: root.vm ? root.vm.host : ""
                        onTextEdited: if (root.vm) root.vm.host = text
                    }
                }

                ColumnLayout {
                    objectName: "Credentials"
                    visible: root.vm ? !root.vm.needsTwoFactor : true
                    Layout.fillWidth: true
                    spacing: 0
                    FieldLabel { text: root.vm ? root.vm.accountLabel : "" }
                    Field {
                        id: accountBox
                        objectName: "AccountBox"
                        enabled: !root.busy
                        rightPadding: root.vm && root.vm.hasSavedAccounts ? 34 : 10
                        placeholderText: root.vm ? root.vm.accountWatermark : ""
                        text: root.vm ? root.vm.account : ""
                        onTextEdited: if (root.vm) root.vm.account = text
                        Keys.priority: Keys.BeforeItem
                        Keys.onPressed: (event) => {
                            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                                event.accepted = true
                                root.submitRequested()
                            } else if (event.key === Qt.Key_Down) {
                                event.accepted = true
                                root.showAccountList(null)
                            }
                        }
                        DropButton {
                            objectName: "AccountListButton"
                            tag: "AccountBox"
                            visible: root.vm ? root.vm.hasSavedAccounts : false
                            onPressedOn: (tag) => root.dropPressed(tag)
                        }
                    }
                    FieldLabel { text: "PASSWORD" }
                    PasswordBox {
                        id: passwordBox
                        objectName: "PasswordBox"
                        Layout.fillWidth: true
                        enabled: !root.busy
                        fieldClasses: "lg"
                        styleRightPadding: 10
                        // The box assigns both itself while the user types, so plain bindings would break.
                        Binding {
                            target: passwordBox
                            property: "text"
                            value: root.vm ? root.vm.password : ""
                        }
                        Binding {
                            target: passwordBox
                            property: "isRemembered"
                            value: root.vm ? root.vm.passwordRemembered : false
                        }
                        onTextChanged: if (root.vm && root.vm.password !== text) root.vm.password = text
                        onIsRememberedChanged: if (root.vm && root.vm.passwordRemembered !== isRemembered) root.vm.passwordRemembered = isRemembered
                        Component.onCompleted: {
                            inner.leftPadding = 10
                            inner.topPadding = 8
                            inner.bottomPadding = 8
                            inner.font.pixelSize = 13
                        }
                        Keys.onPressed: (event) => {
                            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                                event.accepted = true
                                root.submitRequested()
                            }
                        }
                    }
                }

                ColumnLayout {
                    objectName: "CodeBlock"
                    visible: root.vm ? root.vm.needsTwoFactor : false
                    Layout.fillWidth: true
                    spacing: 0
                    FieldLabel { text: root.vm ? root.vm.accountLabel : "" }
                    CardText {
                        objectName: "CodeAccount"
                        topPadding: 2
                        text: root.vm ? root.vm.account : ""
                        font.pixelSize: 13
                    }
                    FieldLabel { text: "AUTHENTICATOR CODE" }
                    Field {
                        id: codeBox
                        objectName: "CodeBox"
                        enabled: !root.busy
                        maximumLength: 6
                        placeholderText: "6 digits"
                        text: root.vm ? root.vm.code : ""
                        onTextEdited: if (root.vm) root.vm.code = text
                        Keys.priority: Keys.BeforeItem
                        Keys.onPressed: (event) => {
                            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                                event.accepted = true
                                root.submitRequested()
                            }
                        }
                    }
                    Link {
                        objectName: "BackFromCode"
                        Layout.topMargin: 8
                        visible: !root.busy
                        text: "← Back to sign in"
                        tip: "Change the account or password; signing in again asks for a new code"
                        onPressedOn: root.backFromCodeRequested()
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    PlainCheckBox {
                        id: rememberBox
                        objectName: "RememberBox"
                        Layout.fillWidth: true
                        enabled: !root.busy
                        text: "Remember me on this computer"
                        font.pixelSize: 12
                        font.family: root.fontName
                        Binding {
                            target: rememberBox
                            property: "checked"
                            value: root.vm ? root.vm.remember : false
                        }
                        onToggled: if (root.vm) root.vm.remember = checked
                        TipArea { tip: "Saved locally" }
                    }
                    Link {
                        objectName: "ForgotLink"
                        Layout.alignment: Qt.AlignVCenter
                        text: "Forgot password?"
                        onPressedOn: root.forgotRequested()
                    }
                }

                Link {
                    objectName: "ClearSavedLink"
                    Layout.topMargin: 8
                    visible: root.vm ? root.vm.showClearSaved : false
                    text: "Clear saved sign-in"
                    onPressedOn: if (root.vm) root.vm.askClearAll()
                }

                Rectangle {
                    objectName: "ForgetConfirm"
                    antialiasing: true
                    visible: root.vm ? root.vm.forgetConfirmVisible : false
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    implicitHeight: forgetRow.implicitHeight + 12
                    color: Theme.BrushP1
                    border.width: 1
                    border.color: Theme.BrushLine
                    RowLayout {
                        id: forgetRow
                        x: 10
                        y: 6
                        width: parent.width - 20
                        CardText {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignVCenter
                            text: root.vm ? root.vm.forgetConfirmText : ""
                            font.pointSize: 11.5 * 0.75
                            wrapMode: Text.Wrap
                        }
                        Link {
                            objectName: "ForgetYes"
                            Layout.leftMargin: 12
                            text: "Forget"
                            onPressedOn: if (root.vm) root.vm.confirmForget()
                        }
                        Link {
                            objectName: "ForgetNo"
                            Layout.leftMargin: 12
                            text: "Cancel"
                            onPressedOn: if (root.vm) root.vm.pendingForget = ""
                        }
                    }
                }

                Rectangle {
                    objectName: "ErrorLine"
                    antialiasing: true
                    visible: root.vm ? root.vm.error !== "" : false
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    implicitHeight: errorText.implicitHeight + 12
                    color: Theme.BrushP1
                    border.width: 1
                    border.color: Theme.BrushDown
                    CardText {
                        id: errorText
                        objectName: "ErrorText"
                        x: 10
                        y: 6
                        width: parent.width - 20
                        text: root.vm ? root.vm.error : ""
                        font.pointSize: 11.5 * 0.75
                        color: Theme.BrushDown
                        wrapMode: Text.Wrap
                    }
                }

                CardText {
                    objectName: "StatusLine"
                    visible: root.vm ? root.vm.status !== "" : false
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    text: root.vm ? root.vm.status : ""
                    font.pixelSize: 11
                    color: Theme.BrushMut
                    wrapMode: Text.Wrap
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    spacing: 0
                    LineButton {
                        objectName: "CancelBusy"
                        visible: root.busy
                        Layout.rightMargin: 8
                        text: "CANCEL"
                        onPressedOn: root.cancelBusyRequested()
                    }
                    FillButton {
                        objectName: "SignInButton"
                        Layout.fillWidth: true
                        enabled: !root.busy
                        text: root.vm ? root.vm.buttonText : "SIGN IN"
                        onPressedOn: root.submitRequested()
                    }
                }
            }

            // The forgotten-password step, built when it shows. Its parts read the card by its id.
            // qmllint disable unqualified
            Loader {
                id: forgotStep
                visible: active
                active: root.vm ? root.vm.forgotMode : false
                Layout.fillWidth: true
                sourceComponent: ColumnLayout {
                    objectName: "ForgotStep"
                    readonly property Item accountBox: forgotAccountBox
                    spacing: 0
                    CardText {
                        text: "RESET YOUR PASSWORD"
                        font.pixelSize: 12
                        font.weight: 700
                        font.letterSpacing: 1
                    }
                    CardText {
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        text: root.vm ? root.vm.forgotIntro : ""
                        font.pixelSize: 11
                        color: Theme.BrushMut
                        wrapMode: Text.Wrap
                    }
                    FieldLabel { text: root.vm ? root.vm.accountLabel : "" }
                    Field {
                        id: forgotAccountBox
                        objectName: "ForgotAccountBox"
                        enabled: !root.busy
                        rightPadding: root.vm && root.vm.hasSavedAccounts ? 34 : 10
                        placeholderText: root.vm ? root.vm.accountWatermark : ""
                        text: root.vm ? root.vm.account : ""
                        onTextEdited: if (root.vm) root.vm.account = text
                        Keys.priority: Keys.BeforeItem
                        Keys.onPressed: (event) => {
                            if (event.key === Qt.Key_Down) {
                                event.accepted = true
                                root.showAccountList(null)
                            }
                        }
                        DropButton {
                            objectName: "ForgotAccountListButton"
                            tag: "ForgotAccountBox"
                            visible: root.vm ? root.vm.hasSavedAccounts : false
                            onPressedOn: (tag) => root.dropPressed(tag)
                        }
                    }
                    FieldLabel { text: "NOTE FOR SUPPORT (OPTIONAL)" }
                    Field {
                        objectName: "ForgotNoteBox"
                        enabled: !root.busy
                        maximumLength: 500
                        placeholderText: "how to reach you, preferred time…"
                        text: root.vm ? root.vm.forgotNote : ""
                        onTextEdited: if (root.vm) root.vm.forgotNote = text
                    }
                    Rectangle {
                        objectName: "ForgotError"
                        antialiasing: true
                        visible: root.vm ? root.vm.error !== "" : false
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        implicitHeight: forgotErrorText.implicitHeight + 12
                        color: Theme.BrushP1
                        border.width: 1
                        border.color: Theme.BrushDown
                        CardText {
                            id: forgotErrorText
                            x: 10
                            y: 6
                            width: parent.width - 20
                            text: root.vm ? root.vm.error : ""
                            font.pixelSize: 11
                            color: Theme.BrushDown
                            wrapMode: Text.Wrap
                        }
                    }
                    Rectangle {
                        objectName: "ForgotSentBox"
                        antialiasing: true
                        visible: root.vm ? root.vm.forgotSent : false
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        implicitHeight: sentText.implicitHeight + 16
                        color: Theme.BrushP1
                        border.width: 1
                        border.color: Theme.BrushOk
                        CardText {
                            id: sentText
                            x: 10
                            y: 8
                            width: parent.width - 20
                            text: "Reset request sent. Support will contact you."
                            font.pointSize: 11.5 * 0.75
                            color: Theme.BrushOk
                            wrapMode: Text.Wrap
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        spacing: 0
                        Link {
                            objectName: "BackToSignIn"
                            Layout.alignment: Qt.AlignVCenter
                            Layout.rightMargin: 12
                            text: "← Back to sign in"
                            onPressedOn: root.backToSignInRequested()
                        }
                        FillButton {
                            objectName: "SendForgotButton"
                            Layout.fillWidth: true
                            visible: root.vm ? !root.vm.forgotSent : true
                            enabled: !root.busy
                            text: "SEND REQUEST"
                            onPressedOn: root.sendForgotRequested()
                        }
                    }
                }
            }
            // qmllint enable unqualified

            Link {
                objectName: "StayLink"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 14
                visible: root.vm ? root.vm.showStay : false
                text: root.vm ? root.vm.stayText : ""
                onPressedOn: if (root.vm && !root.vm.busy) root.stayRequested()
            }

            // The update prompt, built when it shows.
            // qmllint disable unqualified
            Loader {
                id: updatePrompt
                visible: active
                active: root.vm ? root.vm.updateConfirm : false
                Layout.fillWidth: true
                Layout.topMargin: 8
                sourceComponent: Rectangle {
                    objectName: "UpdatePrompt"
                    antialiasing: true
                    implicitHeight: promptColumn.implicitHeight + 16
                    color: Theme.BrushP1
                    border.width: 1
                    border.color: Theme.BrushLine
                    ColumnLayout {
                        id: promptColumn
                        x: 10
                        y: 8
                        width: parent.width - 20
                        spacing: 8
                        CardText {
                            Layout.fillWidth: true
                            text: root.vm ? root.vm.updateConfirmText : ""
                            font.pixelSize: 11
                            wrapMode: Text.Wrap
                        }
                        RowLayout {
                            Layout.alignment: Qt.AlignRight
                            spacing: 8
                            LineButton {
                                objectName: "UpdateLater"
                                implicitHeight: 26
                                text: "Not now"
                                onPressedOn: root.updateLaterRequested()
                            }
                            FillButton {
                                objectName: "UpdateRestart"
                                implicitWidth: 92
                                implicitHeight: 26
                                textSize: 11
                                textSpacing: 0
                                text: "Restart now"
                                onPressedOn: root.updateRestartRequested()
                            }
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
