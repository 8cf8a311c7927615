#pragma once

#include "shared/charting/drawings/ChartDrawing.h"
#include "shared/charting/drawings/DrawingShape.h"
#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartFrame.h"

#include <QRectF>

namespace ondel::chartui {

// The user's drawings: the stored ones into the drawings layer (repainted only when its signature changes),
// the live, measuring and preview drawings every frame, handles, note bubbles and the axis plates of
// position tools. File and server values are bounded here: widths, text sizes, positions and bubble lines.
class DrawingsPainter {
public:
    static constexpr float MaxWidth = 6;
    static constexpr float MinTextSize = 6;
    static constexpr float MaxTextSize = 72;
    static constexpr int MaxBubbleLines = 40;
    static constexpr float ClipMargin = 64;

    static quint32 Signature(const ChartFrame& f);
    static void PaintLayer(const ChartFrame& f, ChartCanvas& c);
    static void PaintPreview(const ChartFrame& f, ChartCanvas& c);
    static void PositionToolAxisPlates(ChartFrame& f, ChartCanvas& c);
    static void PaintDrawing(const ChartFrame& f, ChartCanvas& c, const charting::ChartDrawing& d, bool preview,
                             bool selected, bool hovered);
    static QRectF HoverNoteRect(const ChartFrame& f);
    static void PaintHoverNote(const ChartFrame& f, ChartCanvas& c);

    // Colours.
    static quint32 WithOpacity(quint32 c, double o);
    static quint32 ThemeInk(const ChartFrame& f);
    static quint32 DrawingColor(const ChartFrame& f, const charting::ChartDrawing& d);
    static quint32 RoleColor(const ChartFrame& f, int role, quint32 fallback, const charting::ChartDrawing& d);
    static quint32 FillColor(const ChartFrame& f, const charting::ChartDrawing& d, int role);
};

}  // namespace ondel::chartui
