#pragma once
#include "shared/trading/quotes/SpreadRule.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace ondel::trading {

// The two quote rows of the symbol specification, in words a trader may see.
class VurizeQuoteRows {
public:
    static inline const QString BidAskLabel = QStringLiteral("Bid / Ask");
    static inline const QString SpreadLabel = QStringLiteral("Client spread (points)");
    static inline const QStringList ForbiddenWords = {QStringLiteral("markup"), QStringLiteral("raw"), QStringLiteral("source spread"),
                                                      QStringLiteral("market spread"), QStringLiteral("fixed spread"), QStringLiteral("target")};

    static QList<std::pair<QString, QString>> Rows(double bid, double ask, int digits, const SpreadRule& rule);
    // False for a text that names markups, raw or source spreads or targets.
    static bool IsVurizeSafe(const QString& text);
};

}  // namespace ondel::trading
