import QtQuick
import Ondel.Ui

// The brand's lockup mark and its two-word wordmark in brand colours.
Row {
    id: row
    property real markSize: 48
    property real textSize: 24
    property var text: null
    property bool textFallback: false
    readonly property var runs: BrandImages.wordmarkRuns(typeof text === "string" ? text : null)
    readonly property string shownText: runs.first + runs.second
    readonly property color wordmarkColor: {
        const brand = BrandImages.wordmarkColor(Theme.dark)
        return brand.valid ? brand : Theme.BrushWordmark
    }
    readonly property color plainColor: Theme.BrushTxt
    readonly property bool secondEmpty: runs.second === ""
    readonly property color firstColor: secondEmpty ? (textFallback ? wordmarkColor : plainColor)
                                                    : (runs.accentFirst ? wordmarkColor : plainColor)
    readonly property color secondColor: secondEmpty || !runs.accentFirst ? wordmarkColor : plainColor

    spacing: BrandImages.hasLockup ? Math.round(markSize * 0.28) : 0
    visible: textFallback || BrandImages.hasLockup

    BrandLockup {
        objectName: "Mark"
        logicalHeight: row.markSize
        visible: BrandImages.hasLockup || !row.textFallback
        anchors.verticalCenter: parent.verticalCenter
    }
    Row {
        objectName: "Word"
        visible: BrandImages.markMode || (row.textFallback && !BrandImages.hasLockup)
        anchors.verticalCenter: parent.verticalCenter
        Text {
            objectName: "First"
            textFormat: Text.PlainText
            text: row.runs.first
            color: row.firstColor
            font.family: DialogChrome.fontName
            font.pixelSize: row.textSize
            font.weight: 600
            font.letterSpacing: row.textSize * 0.14
        }
        Text {
            objectName: "Second"
            textFormat: Text.PlainText
            text: row.runs.second
            color: row.secondColor
            font.family: DialogChrome.fontName
            font.pixelSize: row.textSize
            font.weight: 600
            font.letterSpacing: row.textSize * 0.14
        }
    }
}
