#pragma once

#include "shared/io/Json.h"

#include <QString>

#include <optional>

namespace ondel::api {

// One price alert of the trader.
struct AlertInfo {
    QString Id;
    QString Symbol;
    QString Condition;
    double Price = 0;
    QString Status = QStringLiteral("ACTIVE");
    QString CreatedAt;
    QString TriggeredAt;
    int Digits = 5;
    std::optional<double> TriggeredPrice;   // none also for a present but unusable value
    QString ExpiresAt;

    bool IsActive() const { return Status == u"ACTIVE" || Status == u"PENDING" || Status.isEmpty(); }
    bool IsTriggered() const { return Status == u"TRIGGERED"; }

    bool operator==(const AlertInfo&) const = default;

    static AlertInfo FromJson(const io::JsonElement& row);
};

}  // namespace ondel::api
