#pragma once
#include <QList>
#include <QString>

namespace ondel::trading {

// Used margin with opposite legs of one symbol netted by the symbol's hedged-margin percentage:
// the hedged volume is charged pct/200 of both sides' margin, the unmatched rest in full.
class HedgedMargin {
public:
    struct Leg {
        QString Symbol;
        bool IsBuy = false;
        double Volume = 0;
        double Margin = 0;
        double HedgedMarginPct = 0;

        bool operator==(const Leg&) const = default;
    };

    // Symbols compare ignoring case; the first leg of a symbol fixes its percentage.
    static double UsedMargin(const QList<Leg>& legs);
    // The margin of one symbol's book from the sums of its two sides.
    // Inline: the account panel makes one a moved symbol.
    static double BookMargin(double buyVolume, double buyMargin, double sellVolume, double sellMargin, double pct) {
        const bool buyBig = buyVolume >= sellVolume;
        const double bigVolume = buyBig ? buyVolume : sellVolume;
        const double smallVolume = buyBig ? sellVolume : buyVolume;
        const double bigMargin = buyBig ? buyMargin : sellMargin;
        const double smallMargin = buyBig ? sellMargin : buyMargin;
        if (smallVolume == 0)
            return bigMargin + smallMargin;
        const double matched = smallVolume * bigMargin / bigVolume;
        return (matched + smallMargin) * pct / 200 + (bigMargin - matched);
    }
};

}  // namespace ondel::trading
