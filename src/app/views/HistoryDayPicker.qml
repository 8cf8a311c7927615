import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui

// A day of the custom history period: typed as "yyyy-mm-dd" or picked in the calendar. The selected day
// is a "yyyy-MM-dd" text, empty for none; no day after maxDay can be picked.
Row {
    id: picker
    property string tag: ""
    property string selectedDay: ""
    property string maxDay: ""
    property string tip: ""
    signal dayEdited(string day)
    spacing: 2

    function parse(text: string): var {
        if (!/^\d{4}-\d{2}-\d{2}$/.test(text))
            return null
        const d = new Date(Number(text.slice(0, 4)), Number(text.slice(5, 7)) - 1, Number(text.slice(8, 10)))
        return d.getMonth() === Number(text.slice(5, 7)) - 1 ? d : null
    }
    function format(d: var): string {
        const m = d.getMonth() + 1
        const day = d.getDate()
        return d.getFullYear() + "-" + (m < 10 ? "0" : "") + m + "-" + (day < 10 ? "0" : "") + day
    }

    TextField {
        id: field
        objectName: "DayText"
        width: 84
        height: 18
        topPadding: 0
        bottomPadding: 0
        leftPadding: 4
        rightPadding: 4
        text: picker.selectedDay
        placeholderText: "yyyy-mm-dd"
        placeholderTextColor: Theme.BrushDim
        font.family: Theme.FontMono
        font.pixelSize: 10
        color: Theme.BrushTxt
        background: Rectangle { color: Theme.BrushP1; border.width: 1; border.color: field.activeFocus ? Theme.BrushMut : Theme.BrushLine }
        onEditingFinished: {
            const typed = field.text.trim()
            if (typed === "" || (picker.parse(typed) !== null && (picker.maxDay === "" || typed <= picker.maxDay)))
                picker.dayEdited(typed)
            else
                field.text = picker.selectedDay
        }
        TipArea { tip: picker.tip }
    }
    Rectangle {
        objectName: "CalendarButton"
        width: 18
        height: 18
        color: calendarHover.hovered ? Theme.BrushP2 : Theme.BrushP1
        border.width: 1
        border.color: Theme.BrushLine
        Text { anchors.centerIn: parent; text: "▾"; font.pixelSize: 10; color: Theme.BrushMut; textFormat: Text.PlainText }
        HoverHandler { id: calendarHover; cursorShape: Qt.PointingHandCursor }
        MouseArea { anchors.fill: parent; onClicked: calendar.open() }
        Popup {
            id: calendar
            y: parent.height + 2
            padding: 0
            DatePicker {
                id: month
                selectedDate: picker.parse(picker.selectedDay) !== null ? picker.parse(picker.selectedDay) : new Date()
                to: picker.parse(picker.maxDay) !== null ? picker.parse(picker.maxDay) : new Date(2100, 11, 31)
                onPicked: day => {
                    calendar.close()
                    picker.dayEdited(picker.format(day))
                }
            }
        }
    }
}
