#pragma once

namespace ondel::chartui::test {

// The standalone chart with the drawing views around it, in a real window, driven through QTest.
inline constexpr auto kDrawingViewsQml = R"(
import QtQuick
import Ondel.Ui.Charting
Item {
    DrawingToolbar { id: toolbar; objectName: "Toolbar"; chart: chart; height: parent.height }
    ChartControlView {
        id: chart
        objectName: "Chart"
        x: toolbar.width
        width: parent.width - toolbar.width
        height: parent.height
        ChartContextMenu { objectName: "ChartMenu"; anchors.fill: parent; chart: chart }
    }
    DrawingStyleBar { objectName: "StyleBar"; chart: chart }
    DrawingObjectList { objectName: "ObjectList"; chart: chart; x: parent.width - width - 90; y: 40 }
}
)";

}  // namespace ondel::chartui::test
