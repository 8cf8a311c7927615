#pragma once

#include "shared/trading/positions/FooterPart.h"

#include <QList>
#include <QString>

namespace ondel::trading {

// The cells of the positions tab's footer.
class PositionsFooter {
public:
    static QList<FooterCell> Cells(int count, double buyLots, double sellLots, double swap, double commission);
    static QString Text(const QList<FooterCell>& cells);
};

}  // namespace ondel::trading
