#pragma once
#include <QStringList>

namespace ondel::trading {

// Arithmetic of the scrolling ticker tape.
class TapeMath {
public:
    static constexpr int MinSymbols = 14;

    static bool Fits(double contentWidth, double viewWidth);
    // The preferred symbols without duplicates (ignoring case), topped up from the others to the minimum.
    static QStringList Pad(const QStringList& preferred, const QStringList& others, int minimum);
    static int CopiesNeeded(double copyWidth, double viewWidth);
    static double Advance(double offset, double step, double copyWidth);
};

}  // namespace ondel::trading
