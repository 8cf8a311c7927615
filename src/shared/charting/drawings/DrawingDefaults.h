#pragma once

#include "shared/charting/drawings/ChartDrawing.h"

namespace ondel::charting {

// The saved style of one drawing tool.
struct DrawingDefaults {
    quint32 Color = 0;
    double Width = 0;
    DrawingLineStyle Style = DrawingLineStyle::Solid;
    double Opacity = 1;
    quint32 Fill = 0;
    bool ExtendLeft = false;
    bool ExtendRight = false;
    double FontSize = 12;

    // The style of a drawing.
    static DrawingDefaults From(const ChartDrawing& d);
    // The drawing with this style; its anchors, texts, levels and other colours stay.
    ChartDrawing Apply(const ChartDrawing& d) const;
    bool operator==(const DrawingDefaults&) const = default;
};

}  // namespace ondel::charting
