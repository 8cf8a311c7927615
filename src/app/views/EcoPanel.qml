import QtQuick
import QtQuick.Controls.Basic
import QtQml.Models
import QtQml.Models
import Ondel.Ui
import Ondel.App

// The docked economic calendar: impact and country chips, the next-event line, the rows and the status
// line with "retry". The filter lives with the host, read through getFilter and written through setFilter.
Rectangle {
    id: root
    property MainViewModel vm: null
    // Host callbacks: getFilter() -> { countries: [..], impact: ".." }, getCountries() -> [..],
    // setFilter(countries, impact).
    property var getFilter: null
    property var getCountries: null
    property var setFilter: null
    readonly property real valuesRoom: PanelMath.ecoValuesRoom(width)
    readonly property bool showValues: valuesRoom > 0
    // The menus work on the filter as it was read when they opened.
    property var menuCountries: []
    property string menuImpact
    property var impactChosen: []
    property var countryChoices: []
    property var countryChosen: []
    signal retryRequested()
    color: Theme.BrushBg

    // The filter is read and written through callbacks the main window sets; Qt 6.4's qmllint cannot see
    // that they are functions.
    // qmllint disable
    function refreshChips() {
        if (!root.getFilter)
            return
        const f = root.getFilter()
        impactText.text = PanelMath.impactButton(f.impact)
        countryText.text = PanelMath.countryChipText(f.countries)
    }
    function showImpactMenu() {
        if (!root.getFilter)
            return
        const f = root.getFilter()
        root.menuCountries = f.countries
        root.impactChosen = PanelMath.impactChosen(f.impact)
        MenuHost.show(impactMenu, impactChip)
    }
    function applyImpact(chosen: var) {
        root.impactChosen = chosen
        if (root.setFilter)
            root.setFilter(root.menuCountries, PanelMath.impactSetting(chosen))
        refreshChips()
    }
    function showCountryMenu() {
        if (!root.getFilter || !root.getCountries)
            return
        const f = root.getFilter()
        const offered = root.getCountries()
        if (!offered || offered.length === 0)
            return
        root.menuImpact = f.impact
        root.countryChosen = f.countries
        root.countryChoices = PanelMath.countryMenu(offered, f.countries)
        countryMenu.popup(countryChip, 0, countryChip.height)
    }
    function applyCountries(chosen: var) {
        if (root.setFilter)
            root.setFilter(chosen, root.menuImpact)
        refreshChips()
    }
    // qmllint enable

    component Chip: Rectangle {
        id: chip
        default property alias content: chipInner.data
        property alias tip: chipTip.tip
        signal pressed()
        width: chipInner.childrenRect.width + 10
        height: 16
        color: "transparent"
        border.width: 1
        border.color: Theme.BrushLine
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        Item { id: chipInner; x: 5; height: parent.height; width: childrenRect.width }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onPressed: chip.pressed() }
        TipArea { id: chipTip }
    }
    component ChipText: Text {
        textFormat: Text.PlainText
        font.family: Theme.FontUi
        font.pixelSize: 10
        color: Theme.BrushMut
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    }

    PanelTitleBar {
        id: title
        width: parent.width
        number: "5)"
        code: "ECO"
        sub: "ECONOMIC CALENDAR"
        Row {
            spacing: 6
            Chip {
                id: impactChip
                objectName: "ImpactChip"
                tip: "Impacts shown (click to choose)"
                onPressed: root.showImpactMenu()
                ChipText { id: impactText; objectName: "ImpactText"; text: "ALL IMPACT" }
            }
            Chip {
                id: countryChip
                objectName: "CountryChip"
                tip: "Countries shown"
                onPressed: root.showCountryMenu()
                ChipText { id: countryText; objectName: "CountryText"; text: "ALL CCY" }
            }
        }
    }
    // Signed out over a saved session: the mark has a line of its own under the title bar, which has no room for
    // it beside the title and the chips.
    Rectangle {
        id: lastKnownLine
        objectName: "LastKnownLine"
        y: title.height
        width: parent.width
        height: visible ? lastKnownMark.implicitHeight + 6 : 0
        visible: root.vm ? root.vm.isLastKnown : false
        color: "transparent"
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
        Text {
            id: lastKnownMark
            objectName: "LastKnownMark"
            x: 8
            y: 3
            width: parent.width - 16
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: root.vm ? root.vm.lastKnown : ""
            font.family: Theme.FontUi
            font.pointSize: 10.5 * 0.75
            font.weight: 600
            color: Theme.BrushAmber
            TipArea { tip: "Market data from your last session on this server. Live after sign-in." }
        }
    }
    Rectangle {
        id: next
        y: lastKnownLine.y + lastKnownLine.height
        width: parent.width
        height: visible ? nextText.implicitHeight + 8 : 0
        visible: root.vm ? root.vm.ecoNext.length > 0 : false
        color: "transparent"
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
        Text {
            id: nextText
            objectName: "NextText"
            x: 8
            y: 3
            width: parent.width - 16
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: root.vm ? root.vm.ecoNext : ""
            font.family: Theme.FontUi
            font.pixelSize: 11
            font.weight: 600
            color: Theme.BrushTxt
            TipArea { tip: nextText.text }
        }
    }
    ScrollView {
        y: next.y + next.height
        width: parent.width
        height: parent.height - y
        clip: true
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        contentWidth: availableWidth
        Column {
            width: root.width
            Column {
                objectName: "EcoRows"
                width: parent.width
                opacity: root.vm && root.vm.isLastKnown ? 0.6 : 1
                Repeater {
                    model: root.vm ? root.vm.liveEcoRows : null
                    // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
                    // qmllint disable unqualified
                    delegate: Rectangle {
                        id: eco
                        objectName: "EcoRow"
                        required property EcoRow item
                        readonly property real textOpacity: item.isPast ? 0.5 : 1
                        width: root.width
                        height: grid.height + (detail.visible ? detail.height + 3 : 0) + 9
                        color: item.isNext ? Theme.BrushEcoNext : "#00FFFFFF"
                        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.BrushLine2 }
                        Item {
                            id: grid
                            x: 8
                            y: 4
                            width: parent.width - 16
                            height: 16
                            // Sized in points: the values cell takes a half size, and a text whose size is set
                            // in pixels and then in points warns on every row.
                            component Cell: Text {
                                textFormat: Text.PlainText
                                font.family: Theme.FontUi
                                font.pointSize: 11 * 0.75
                                color: Theme.BrushTxt
                                opacity: eco.textOpacity
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Cell { x: 0; width: 68; text: eco.item.time }
                            Cell { x: 68; width: 34; text: eco.item.ccy }
                            Cell {
                                x: 102
                                width: Math.max(0, values.x - 102 - 8)
                                text: eco.item.event
                                elide: Text.ElideRight
                                TipArea { tip: eco.item.eventTip }
                            }
                            Cell {
                                id: values
                                objectName: "Values"
                                x: grid.width - 52 - 8 - width
                                width: root.showValues ? Math.min(implicitWidth, root.valuesRoom) : 0
                                visible: root.showValues
                                text: eco.item.values
                                font.pointSize: 10.5 * 0.75
                                horizontalAlignment: Text.AlignRight
                                elide: Text.ElideRight
                            }
                            Rectangle {
                                objectName: "Badge"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.max(36, badgeText.implicitWidth + 10)
                                height: badgeText.implicitHeight + 2
                                radius: 2
                                color: Converters.impactToBadgeBrush(eco.item.impact).color
                                Text {
                                    id: badgeText
                                    anchors.centerIn: parent
                                    textFormat: Text.PlainText
                                    text: eco.item.impact
                                    font.family: Theme.FontUi
                                    font.pixelSize: 9
                                    font.weight: 700
                                    color: "#FFFFFFFF"
                                }
                            }
                        }
                        Text {
                            id: detail
                            objectName: "Detail"
                            x: 8 + 64
                            y: grid.y + grid.height + 3
                            width: parent.width - x - 8
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            text: eco.item.detail
                            visible: eco.item.isExpanded
                            font.family: Theme.FontUi
                            font.pointSize: 10.5 * 0.75
                            color: Theme.BrushTxt
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: eco.item.detail.length > 0
                            cursorShape: Qt.PointingHandCursor
                            onPressed: eco.item.isExpanded = !eco.item.isExpanded
                        }
                    }
                }
            }
            Row {
                objectName: "EcoStatusLine"
                x: 8
                topPadding: 6
                bottomPadding: 6
                spacing: 4
                visible: root.vm ? root.vm.ecoStatus.length > 0 : false
                Text {
                    textFormat: Text.PlainText
                    text: root.vm ? root.vm.ecoStatus : ""
                    wrapMode: Text.Wrap
                    font.family: Theme.FontUi
                    font.pointSize: 10.5 * 0.75
                    color: Theme.BrushDim
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    textFormat: Text.PlainText
                    text: "\u00B7"
                    visible: root.vm ? root.vm.ecoFailed : false
                    font.pointSize: 10.5 * 0.75
                    color: Theme.BrushDim
                    anchors.verticalCenter: parent.verticalCenter
                }
                Rectangle {
                    objectName: "RetryButton"
                    visible: root.vm ? root.vm.ecoFailed : false
                    width: retryText.implicitWidth + 12
                    height: retryText.implicitHeight + 2
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.BrushLine
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        id: retryText
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: "retry"
                        font.pointSize: 10.5 * 0.75
                        color: Theme.BrushTxt
                    }
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onPressed: root.retryRequested() }
                    TipArea { tip: "Read the calendar again now" }
                }
            }
        }
    }

    // One impact level's row of the impact menu.
    component ImpactLevel: ThemedMenuItem {
        id: levelItem
        property string level
        objectName: "Impact" + level
        text: PanelMath.impactName(level)
        checkable: true
        checked: root.impactChosen.includes(level)
        onTriggered: {
            root.applyImpact(PanelMath.impactToggle(root.impactChosen, levelItem.level))
            checked = Qt.binding(() => root.impactChosen.includes(levelItem.level))
            // A level click keeps the menu open.
            Qt.callLater(() => { if (!impactMenu.opened) MenuHost.show(impactMenu, impactChip) })
        }
    }

    ThemedMenu {
        id: impactMenu
        objectName: "ImpactMenu"
        ThemedMenuItem {
            objectName: "AllImpacts"
            text: "All impacts"
            checkable: true
            checked: root.impactChosen.length === 3
            onTriggered: { root.applyImpact(["HIGH", "MED", "LOW"]); checked = Qt.binding(() => root.impactChosen.length === 3) }
        }
        MenuSeparator {}
        // Three rows written out, not made by a Repeater: a menu moves its rows into its own list, where a
        // Repeater can no longer stack them (Qt warns on each), and rows added later land out of order.
        ImpactLevel { level: "HIGH" }
        ImpactLevel { level: "MED" }
        ImpactLevel { level: "LOW" }
    }
    ThemedMenu {
        id: countryMenu
        objectName: "CountryMenu"
        ThemedMenuItem {
            objectName: "AllCountries"
            text: "All countries"
            checkable: true
            checked: root.countryChosen.length === 0
            onTriggered: root.applyCountries([])
        }
        MenuSeparator {}
        // Qt 6.4's qmllint does not find Instantiator in its import.
        // qmllint disable import type property signal
        Instantiator {
            model: root.countryChoices
            delegate: ThemedMenuItem {
                required property string modelData
                objectName: "Country" + modelData
                text: modelData
                checkable: true
                checked: PanelMath.countryChosen(root.countryChosen, modelData)
                onTriggered: root.applyCountries(PanelMath.countryToggle(root.countryChosen, modelData))
            }
            onObjectAdded: (index, object) => countryMenu.insertItem(index + 2, object)
            onObjectRemoved: (index, object) => countryMenu.removeItem(object)
        }
    }
}
