/*
 * Matches whole names after trimming, ignoring case: " Equity " is live, "equity total" is not.
 */
#include "shared/client/LiveLabels.h"

#include <QStringList>

namespace ondel::client {

bool LiveLabels::IsLive(const QString& label) {
    static const QStringList keys = {"equity", "free margin", "used margin", "margin level", "margin level (%)",
                                     "floating p/l", "current price"};
    return keys.contains(label.trimmed(), Qt::CaseInsensitive);
}

}  // namespace ondel::client
