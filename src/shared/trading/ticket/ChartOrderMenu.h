#pragma once
#include <QList>
#include <QString>

namespace ondel::trading {

// The pending-order choices of a right-click at a price on the chart.
class ChartOrderMenu {
public:
    struct Option {
        QString Side;  // "BUY" or "SELL"
        QString Type;  // "LIMIT" or "STOP"
        bool operator==(const Option&) const = default;
    };

    static QList<Option> Options(double price, double bid, double ask);
    static QString Where(double price, double bid, double ask);
};

// Whether the positions dock's action column is wide, with hysteresis against flicker.
class RowActions {
public:
    static constexpr double CompactWidth = 126;
    static constexpr double WideWidth = 168;
    static constexpr double Hysteresis = 12;

    static bool WideFits(double availableWidth, double otherColumns, bool compactNow);
};

}  // namespace ondel::trading
