#pragma once

#include <QString>

#include <vector>

namespace ondel::trading {

// The ping shown in the status bar.
class PingText {
public:
    static QString Of(double milliseconds);
};

// The median of the last few server round trips.
class PingMedian {
public:
    explicit PingMedian(int window);

    void Add(double sample);
    double Value() const;
    void Clear();

private:
    std::vector<double> _ring;
    int _count = 0;
    int _next = 0;
};

}  // namespace ondel::trading
