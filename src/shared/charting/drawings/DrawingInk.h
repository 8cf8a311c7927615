#pragma once

#include <QtGlobal>

namespace ondel::charting {

// Text colours that stay readable on the chart's background and on label plates.
class DrawingInk {
public:
    static constexpr double MinContrast = 90.0;

    // Luma on the 0 to 255 scale, without gamma.
    static double Luma(quint32 argb);
    // A colour close to `argb` whose luma differs from the background's by at least MinContrast.
    static quint32 Readable(quint32 argb, quint32 bgArgb);
    // Opaque white on a plate darker than luma 150, else opaque black.
    static quint32 OnPlate(quint32 plateArgb);
};

}  // namespace ondel::charting
