/*
 * Joins footer parts into one line, adds counts to tab captions, and gives FooterCell its coloured
 * runs by passing Value on to FooterValueRuns.
 */
#include "shared/trading/positions/FooterText.h"

#include "shared/trading/positions/FooterValueRuns.h"

namespace ondel::trading {

namespace {

const QString FooterDot = QStringLiteral(" \u00B7 ");

}  // namespace

QList<FooterSeg> FooterCell::Segments() const {
    return FooterValueRuns::Segments(Value);
}

QString FooterText::Compose(const QList<FooterPart>& parts) {
    QString s;
    for (const FooterPart& p : parts) {
        // Sep is written before the first part too, so that part needs an empty Sep if the line is
        // to start with its text.
        s += p.Sep;
        if (p.Label.isEmpty())
            s += p.Value;
        else if (p.Value.isEmpty())
            s += p.Label;
        else
            s += p.Label + u' ' + p.Value;
    }
    return s;
}

QString FooterText::TabLabel(const QString& caption, int count) {
    // A count of zero or less leaves the bare caption, without a dot.
    return count <= 0 ? caption : caption + FooterDot + QString::number(count);
}

bool FooterText::CountsOn(const QString& tabKey) {
    return tabKey == QLatin1String("POS") || tabKey == QLatin1String("PENDING");
}

QString FooterText::TradeRight(const QString& swapText, const QString& pnlText) {
    return QStringLiteral("SWAP ") + swapText + QStringLiteral(" \u00B7 P/L ") + pnlText;
}

}  // namespace ondel::trading
