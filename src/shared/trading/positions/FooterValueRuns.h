#pragma once

#include "shared/trading/positions/FooterPart.h"

#include <QList>
#include <QString>

namespace ondel::trading {

// Colours the lot figures in front of "BUY" and "SELL" in a footer value.
class FooterValueRuns {
public:
    static QList<FooterSeg> Segments(const QString& value);
};

}  // namespace ondel::trading
