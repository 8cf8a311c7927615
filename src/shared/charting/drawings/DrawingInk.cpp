/*
 * Judges contrast by luma: Readable mixes a too similar colour towards white or black, and OnPlate
 * picks one of the two outright.
 */
#include "shared/charting/drawings/DrawingInk.h"

#include <algorithm>
#include <cmath>

namespace ondel::charting {

double DrawingInk::Luma(quint32 argb) {
    return 0.2126 * ((argb >> 16) & 0xFF) + 0.7152 * ((argb >> 8) & 0xFF) + 0.0722 * (argb & 0xFF);
}

quint32 DrawingInk::Readable(quint32 argb, quint32 bgArgb) {
    const double l1 = Luma(argb), l2 = Luma(bgArgb);
    if (std::abs(l1 - l2) >= MinContrast)
        return argb;
    const bool dark = l2 < 128;
    const double c = dark ? 255 : 0;
    const double want = dark ? std::min(255.0, l2 + MinContrast) : std::max(0.0, l2 - MinContrast);
    // Luma is linear in the channels, so one share fits all three: luma 50 on black wants 90, so t
    // is 40 / 205, about 0.2.
    const double t = std::abs(c - l1) < 1e-9 ? 1 : std::max(0.0, std::min((want - l1) / (c - l1), 1.0));
    const auto mix = [&](int shift) {
        const double channel = (argb >> shift) & 0xFF;
        return (quint32(qint64(std::nearbyint(channel + (c - channel) * t))) & 0xFF) << shift;
    };
    return (argb & 0xFF000000u) | mix(16) | mix(8) | mix(0);
}

quint32 DrawingInk::OnPlate(quint32 plateArgb) { return Luma(plateArgb) < 150 ? 0xFFFFFFFFu : 0xFF000000u; }

}  // namespace ondel::charting
