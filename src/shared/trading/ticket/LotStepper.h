#pragma once
#include <QString>
#include <optional>

namespace ondel::trading {

// Stepping a volume on the lot grid, which starts at the minimum lot, and writing lot sizes.
class LotStepper {
public:
    static constexpr int HoldDelayMs = 400;
    static constexpr int RepeatMs = 70;

    // A direction below 0 steps down, any other up; an off-grid volume moves to the neighbouring grid value.
    static double Step(std::optional<double> current, int direction, double minLot, double lotStep, double maxLot);
    // The lots with as many decimals as the step has, at least 2 for a step below 1 (0.001 → 3, 1 → 0).
    static QString Text(double lots, double lotStep);
};

// The ticket's live volume block and clamping.
class LotGate {
public:
    // Empty when the volume may be sent.
    static QString Block(std::optional<double> volume, double minLot, double maxLot, double lotStep);
    static double Clamp(double volume, double minLot, double maxLot);
    static QString Fmt(double lots, double lotStep) { return LotStepper::Text(lots, lotStep); }
};

}  // namespace ondel::trading
