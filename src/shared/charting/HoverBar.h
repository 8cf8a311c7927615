#pragma once

#include "shared/charting/Candle.h"

#include <QString>

#include <optional>
#include <utility>

namespace ondel::charting {

// The readout of the bar under the pointer, every field ready to show.
struct HoverBar {
    QString Time;
    QString Open;
    QString High;
    QString Low;
    QString Close;
    QString Change;
    bool Up = true;

    bool operator==(const HoverBar&) const = default;

    static int IndexAt(double x, double leftGlobal, double pitch, int candleCount, int bucketCount);
    static HoverBar From(const Candle& k, int digits, qint64 bucketStartMs, std::optional<double> prevClose);
    // (text, up): "−0.00123 (−0.11%)" with the true minus sign.
    static std::pair<QString, bool> ChangeText(double close, double basis, int digits);
};

}  // namespace ondel::charting
