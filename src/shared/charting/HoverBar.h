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
    // The change against a basis as its two texts with the true minus sign ("−0.00123", "−0.11%"); none without a
    // basis.
    struct ChangeTexts {
        QString Amount;
        QString Percent;
        bool Up = true;
    };
    static std::optional<ChangeTexts> ChangeParts(double close, double basis, int digits);
    // (text, up): "−0.00123 (−0.11%)".
    static std::pair<QString, bool> ChangeText(double close, double basis, int digits);
};

}  // namespace ondel::charting
