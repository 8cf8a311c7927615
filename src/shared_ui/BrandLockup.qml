import QtQuick
import Ondel.Ui

// The brand lockup image matching its height, the theme variant and the screen scaling; hidden
// when the brand has no lockups.
Image {
    id: lockup
    property real logicalHeight: 32
    readonly property string sourceText: String(source)
    readonly property string currentFile: sourceText === "" ? "" : sourceText.split("/").pop()
    readonly property real scaling: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
    height: logicalHeight
    fillMode: Image.PreserveAspectFit
    smooth: true
    mipmap: true
    visible: BrandImages.hasLockup
    source: BrandImages.lockupSource(Theme.dark, logicalHeight, scaling)
    sourceSize.height: logicalHeight * scaling
}
