/*
 * Decides whether the tape fits, which symbols it holds, how many copies fill the view and where
 * the next step puts it.
 */
#include "shared/trading/market/TapeMath.h"

#include <algorithm>
#include <cmath>

namespace ondel::trading {

bool TapeMath::Fits(double contentWidth, double viewWidth) {
    // Half a unit of tolerance absorbs small layout differences.
    return contentWidth > 1 && viewWidth > 0 && contentWidth <= viewWidth + 0.5;
}

QStringList TapeMath::Pad(const QStringList& preferred, const QStringList& others, int minimum) {
    QStringList list;
    for (const QString& s : preferred) {
        if (!list.contains(s, Qt::CaseInsensitive))
            list.append(s);
    }
    for (const QString& s : others) {
        // The minimum limits only the top-up; preferred symbols are all kept.
        if (list.size() >= minimum)
            break;
        if (!list.contains(s, Qt::CaseInsensitive))
            list.append(s);
    }
    return list;
}

int TapeMath::CopiesNeeded(double copyWidth, double viewWidth) {
    if (copyWidth <= 1)
        return 2;
    // One spare copy covers the gap while scrolling: 1000 over 300 gives 4 + 1 = 5.
    const double n = std::ceil(viewWidth / copyWidth) + 1;
    if (!(n >= 2))
        return 2;
    return n > 12 ? 12 : static_cast<int>(n);
}

double TapeMath::Advance(double offset, double step, double copyWidth) {
    if (copyWidth <= 1)
        return 0;
    double result = offset - step;
    // With width 300, -305 wraps to -5.
    if (-result >= copyWidth)
        result += copyWidth;
    return result;
}

}  // namespace ondel::trading
