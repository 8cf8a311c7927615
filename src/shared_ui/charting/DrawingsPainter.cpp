#include "shared_ui/charting/DrawingsPainter.h"

namespace ondel::chartui {

quint32 DrawingsPainter::Signature(const ChartFrame& f) { return quint32(f.M.Drawings->size()); }
void DrawingsPainter::PaintLayer(const ChartFrame&, ChartCanvas&) {}
void DrawingsPainter::PaintPreview(const ChartFrame&, ChartCanvas&) {}
void DrawingsPainter::PositionToolAxisPlates(ChartFrame&, ChartCanvas&) {}
QRectF DrawingsPainter::HoverNoteRect(const ChartFrame&) { return {}; }
void DrawingsPainter::PaintHoverNote(const ChartFrame&, ChartCanvas&) {}

}  // namespace ondel::chartui
