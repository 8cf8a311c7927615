import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A month calendar in the theme: the month and year between previous and next buttons, the
// weekday names and the days. A click on a day of the shown month picks it; days outside
// [from, to] cannot be picked. Dates are local calendar days; names and the first weekday follow
// the system locale.
Item {
    id: picker
    property date selectedDate: new Date()
    property date from: new Date(1970, 0, 1)
    property date to: new Date(2100, 11, 31)
    property int month: selectedDate.getMonth()
    property int year: selectedDate.getFullYear()
    signal picked(date day)

    implicitWidth: 7 * 28 + 12
    implicitHeight: column.implicitHeight + 12

    // The day stays untyped: qmllint 6.4 can crash on a method call through a typed date parameter.
    function dayKey(day): int { return day.getFullYear() * 10000 + day.getMonth() * 100 + day.getDate() }
    function selectable(day): bool { return dayKey(day) >= dayKey(from) && dayKey(day) <= dayKey(to) }
    function step(months: int) {
        const total = year * 12 + month + months
        year = Math.floor(total / 12)
        month = total - year * 12
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.BrushP0
        border.width: 1
        border.color: Theme.BrushLine
    }
    Column {
        id: column
        x: 6
        y: 6
        width: picker.width - 12
        spacing: 4
        Item {
            width: parent.width
            height: 24
            IconBtn {
                objectName: "PreviousMonth"
                iconName: "chevron-left"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                onClicked: picker.step(-1)
            }
            Text {
                objectName: "MonthTitle"
                anchors.centerIn: parent
                text: Qt.locale().standaloneMonthName(picker.month, Locale.LongFormat) + " " + picker.year
                textFormat: Text.PlainText
                font.family: Theme.FontUiSemi
                font.pixelSize: 12
                color: Theme.BrushTxt
            }
            IconBtn {
                objectName: "NextMonth"
                iconName: "chevron-right"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                onClicked: picker.step(1)
            }
        }
        DayOfWeekRow {
            width: parent.width
            delegate: Text {
                required property string shortName
                text: shortName
                textFormat: Text.PlainText
                font.family: Theme.FontUi
                font.pixelSize: 11
                color: Theme.BrushMut
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        MonthGrid {
            id: grid
            objectName: "Days"
            width: parent.width
            month: picker.month
            year: picker.year
            spacing: 0
            // Qt 6.4's qmllint takes outer ids as unqualified in a delegate with required properties.
            delegate: Rectangle {
                id: cell
                required property var model
                readonly property date day: model.date
                readonly property bool inMonth: model.month === picker.month
                readonly property bool chosen: picker.dayKey(day) === picker.dayKey(picker.selectedDate) // qmllint disable unqualified
                readonly property bool allowed: inMonth && picker.selectable(day) // qmllint disable unqualified
                objectName: inMonth ? "Day" + model.day : ""
                implicitWidth: 28
                implicitHeight: 24
                color: chosen ? Theme.BrushAccentFill : cellHover.hovered && allowed ? Theme.BrushP2 : "transparent"
                border.width: model.today ? 1 : 0
                border.color: Theme.BrushMut
                HoverHandler { id: cellHover }
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: cell.model.day
                    font.family: Theme.FontNum
                    font.pixelSize: 11
                    color: cell.chosen ? DialogChrome.onAccent(Theme.BrushAccentFill)
                           : !cell.allowed ? Theme.BrushDim : Theme.BrushTxt
                    opacity: cell.inMonth ? 1 : 0.5
                }
            }
            onClicked: (day) => {
                if (day.getMonth() !== picker.month || !picker.selectable(day))
                    return
                picker.selectedDate = day
                picker.picked(day)
            }
        }
    }
}
