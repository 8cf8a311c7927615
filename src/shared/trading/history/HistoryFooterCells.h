/*
 * Turns footer parts into display cells; Ordered gives the complete footer, while the other
 * methods each convert one kind of part.
 */
#pragma once

#include "shared/trading/positions/FooterPart.h"

#include <QList>
#include <QString>

namespace ondel::trading {

// The cells of the history tab's footer.
class HistoryFooterCells {
public:
    // Ordered both writes this label and looks cells up by it, so renaming and ordering depend on
    // the same text.
    static inline const QString NetProfit = QStringLiteral("NET PROFIT");
    static inline const QString Pnl = QStringLiteral("PNL");

    static bool IsResultLabel(const QString& label);
    static QList<FooterCell> Trades(const QList<FooterPart>& parts);
    static QList<FooterCell> Result(const QList<FooterPart>& parts);
    static QList<FooterCell> Funds(const QList<FooterPart>& parts);
    static QList<FooterCell> Ordered(const QList<FooterPart>& tradeParts, const QList<FooterPart>& fundsParts);
};

}  // namespace ondel::trading
