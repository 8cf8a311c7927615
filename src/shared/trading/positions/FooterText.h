#pragma once

#include "shared/trading/positions/FooterPart.h"

#include <QList>
#include <QString>

namespace ondel::trading {

// Footer parts joined into one line, tab captions, and a few footer measures.
class FooterText {
public:
    static constexpr double PencilRoom = 14;

    static QString Compose(const QList<FooterPart>& parts);
    static QString TabLabel(const QString& caption, int count);
    static bool CountsOn(const QString& tabKey);
    static QString TradeRight(const QString& swapText, const QString& pnlText);
    static double LevelMin(double a, double b, bool noPencil) { return a + b + (noPencil ? 0 : PencilRoom); }
    static bool CloseCollapsed(double available, double w1, double w2, double w3, double w4) {
        return available > 0 && w1 + w2 + w3 + w4 > available;
    }
};

}  // namespace ondel::trading
