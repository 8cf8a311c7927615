#pragma once

#include <QString>

namespace ondel::trading {

// The status word of an order row.
class OrderStatusText {
public:
    static inline const QString AtDealer = QStringLiteral("AT DEALER");

    // A market order still pending waits in the dealer's queue.
    static QString Of(const QString& type, const QString& status) {
        if (type.compare(QLatin1String("market"), Qt::CaseInsensitive) == 0
            && status.compare(QLatin1String("pending"), Qt::CaseInsensitive) == 0)
            return AtDealer;
        return status;
    }
};

}  // namespace ondel::trading
