#pragma once

#include "shared/api/records/AlertInfo.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ondel::trading {

// The state filter, the counts line and the expiry reading of the price-alerts dialog.
class AlertFilter {
public:
    struct Expiry {
        bool Ok = false;
        std::optional<QDateTime> At;   // none: the alert never expires
        QString Error;
    };

    static QList<api::AlertInfo> Apply(const QList<api::AlertInfo>& alerts, const QString& filter);
    static QString Counts(const QList<api::AlertInfo>& alerts);
    static Expiry TryParseExpiry(const QString& text, const QDateTime& now);
};

}  // namespace ondel::trading
