#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace ondel::charting {

// One computed line, one value per candle, NaN where there is none. Arrays compare by identity.
struct IndicatorLine {
    QString Name;
    std::shared_ptr<std::vector<double>> Values;
    bool IsHistogram = false;
    std::shared_ptr<std::vector<bool>> Up;   // per-bar rising flags of a volume histogram; null otherwise

    bool operator==(const IndicatorLine&) const = default;
};

// RangeLo = RangeHi = 0: the pane scales itself to the values in view.
struct IndicatorResult {
    QList<IndicatorLine> Lines;
    double RangeLo = 0;
    double RangeHi = 0;

    bool operator==(const IndicatorResult&) const = default;
};

}  // namespace ondel::charting
