#pragma once

#include <QString>

namespace ondel::api {

// One weekly trading session of a symbol: day 0 = Sunday … 6 = Saturday, times "HH:mm" UTC as sent.
struct TradingWindow {
    int DayOfWeek = 0;
    QString OpenTime;
    QString CloseTime;

    bool operator==(const TradingWindow&) const = default;
};

}  // namespace ondel::api
