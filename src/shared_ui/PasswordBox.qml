import QtQuick
import Ondel.Ui

// A masked password field with an eye to show or hide it, a Caps Lock warning, and a remembered
// state that shows a fixed mask (a saved sign-in whose secret never enters the control).
Column {
    id: root
    property string text: ""
    property string watermark: ""
    property string fieldClasses: ""
    property bool isRevealed: false
    property bool isRemembered: false
    // The field's padding on the right as its look sets it; the eye needs at least 38.
    property real styleRightPadding: 8
    readonly property string rememberedMask: "••••••••••"
    readonly property alias inner: field
    readonly property bool eyeVisible: eye.visible
    readonly property bool capsWarningVisible: caps.visible
    property bool _setting: false
    property string _appliedClasses: ""

    function _onFieldText(value) {
        if (_setting)
            return
        let t = value === undefined || value === null ? "" : value
        if (isRemembered) {
            if (t === rememberedMask)
                return
            t = t.replace(/•/g, "")
            isRemembered = false
            if (field.text !== t) {
                _setting = true
                field.text = t
                _setting = false
                field.cursorPosition = t.length
            }
        }
        if (t !== text)
            text = t
        _applyReveal()
    }

    function _applyRemembered() {
        _setting = true
        if (isRemembered) {
            isRevealed = false
            field.text = rememberedMask
        } else if (field.text === rememberedMask) {
            field.text = text
        }
        _setting = false
        _applyReveal()
    }

    function _applyReveal() {
        if (isRemembered && isRevealed)
            isRevealed = false
    }

    function _applyClasses(classes) {
        const old = _appliedClasses.split(" ").filter(c => c !== "")
        let now = field.classes.filter(c => old.indexOf(c) < 0)
        for (const c of classes.split(" ").filter(c => c !== ""))
            if (now.indexOf(c) < 0)
                now.push(c)
        field.classes = now
        _appliedClasses = classes
    }

    function _refreshCaps() {
        caps.visible = field.activeFocus && CapsLock.isOn()
    }

    onTextChanged: {
        if (isRemembered) {
            if (text === "")
                return
            isRemembered = false
        }
        if (field.text !== text) {
            _setting = true
            field.text = text
            _setting = false
        }
        _applyReveal()
    }
    onIsRememberedChanged: _applyRemembered()
    onIsRevealedChanged: _applyReveal()
    onFieldClassesChanged: _applyClasses(fieldClasses)
    Component.onCompleted: {
        _applyClasses(fieldClasses)
        if (isRemembered)
            _applyRemembered()
    }

    function forceFieldFocus() { field.forceActiveFocus() }

    Item {
        width: root.width
        implicitWidth: field.implicitWidth
        implicitHeight: Math.max(30, field.implicitHeight)
        height: implicitHeight

        PlainTextField {
            id: field
            objectName: "Field"
            property var classes: []
            width: parent.width
            height: parent.height
            echoMode: root.isRevealed ? TextInput.Normal : TextInput.Password
            passwordCharacter: "•"
            placeholderText: root.watermark
            topPadding: 6
            bottomPadding: 6
            leftPadding: 10
            rightPadding: Math.max(root.styleRightPadding, 38)
            font.pixelSize: 13
            color: Theme.BrushTxt
            faceColor: Theme.BrushP1
            edgeColor: field.activeFocus ? Theme.BrushAccentFill : Theme.BrushLine
            onTextChanged: root._onFieldText(text)
            onActiveFocusChanged: {
                if (activeFocus) {
                    root._refreshCaps()
                    if (root.isRemembered)
                        selectAll()
                } else {
                    caps.visible = false
                }
            }
            Keys.priority: Keys.BeforeItem
            Keys.onPressed: (event) => { CapsLock.observe(event.key); root._refreshCaps(); event.accepted = false }
            Keys.onReleased: (event) => { root._refreshCaps(); event.accepted = false }
        }

        Item {
            id: eye
            objectName: "Eye"
            anchors.right: parent.right
            width: 34
            height: parent.height
            visible: !root.isRemembered && field.text !== ""
            readonly property string tip: root.isRevealed ? "Hide password" : "Show password"
            MouseArea {
                id: eyeArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onPressed: (mouse) => {
                    mouse.accepted = true
                    root.isRevealed = !root.isRevealed
                    field.forceActiveFocus()
                }
            }
            TipArea { tip: eye.tip; delay: 400 }
            Canvas {
                id: glyph
                objectName: "EyeGlyph"
                anchors.centerIn: parent
                width: 16
                height: 16
                enabled: false
                property color stroke: Theme.BrushMut
                property bool slash: root.isRevealed
                onStrokeChanged: requestPaint()
                onSlashChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.strokeStyle = stroke
                    ctx.lineWidth = 1.3
                    ctx.lineJoin = "round"
                    ctx.lineCap = "round"
                    ctx.path = "M1,8 C3.2,4 5.6,2.6 8,2.6 C10.4,2.6 12.8,4 15,8 C12.8,12 10.4,13.4 8,13.4 C5.6,13.4 3.2,12 1,8 Z M8,5.6 A2.4,2.4 0 1 1 7.99,5.6 Z"
                    ctx.stroke()
                    if (slash) {
                        ctx.beginPath()
                        ctx.moveTo(2.5, 2.5)
                        ctx.lineTo(13.5, 13.5)
                        ctx.stroke()
                    }
                }
            }
        }
    }

    Text {
        id: caps
        textFormat: Text.PlainText
        objectName: "CapsWarning"
        text: "Caps Lock is on"
        font.pointSize: 10.5 * 72 / 96
        font.family: Theme.FontUi
        topPadding: 4
        color: Theme.BrushAmber
        visible: false
    }
}
