#pragma once

#include <QString>

#include <cmath>
#include <optional>

namespace ondel::app {

// One close of a position as the journal tells it apart from the position's other closes: its lots and the lots
// left after it, each when known. The lots left tell two closes of the same size apart, since a position's lots
// only go down. What is not known matches anything.
struct CloseId {
    QString PositionId;
    std::optional<double> Volume, Remaining;

    bool SameClose(const CloseId& other) const {
        const auto same = [](const std::optional<double>& a, const std::optional<double>& b) {
            return !a || !b || std::abs(*a - *b) < 1e-6;
        };
        return PositionId == other.PositionId && same(Volume, other.Volume) && same(Remaining, other.Remaining);
    }
};

}  // namespace ondel::app
