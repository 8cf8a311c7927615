#pragma once

#include "shared/charting/EdgeMarkers.h"
#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartFrame.h"
#include "shared_ui/charting/LabelPlacer.h"

#include <QList>
#include <QRectF>

namespace ondel::chartui {

// Labels whose price lies off the visible range: alone on an edge, a small plate on the price axis with an
// arrow and the price, the text beside it; several, one summary ("3 above") whose rows open when hovered
// and whose press brings the hidden band into view.
class EdgeMarkerPainter {
public:
    static constexpr int MaxRows = 14;

    static void Marker(ChartFrame& f, ChartCanvas& c, const charting::EdgeMarkers::Placed& at, const FrameLabel& label,
                       QList<LabelText>& texts, bool halo);
    struct Shown {
        QList<std::pair<QString, bool>> Rows;
        QRectF Plate;
    };
    static Shown Summary(ChartFrame& f, ChartCanvas& c, const charting::EdgeMarkers::Summary& s,
                         const QList<FrameLabel>& labels);
    // The marker text: cut before its last " at ", else before its last " @ ".
    static QString Cut(const QString& text);
    // The summary's rows: nearest to the visible range first, at most MaxRows with a last "… N more".
    static QList<std::pair<QString, bool>> Rows(const charting::EdgeMarkers::Summary& s, const QList<FrameLabel>& labels,
                                                 quint32 upColor);
};

}  // namespace ondel::chartui
