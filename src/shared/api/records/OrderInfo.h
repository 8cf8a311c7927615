#pragma once

#include "shared/io/Json.h"

#include <QString>

#include <optional>

namespace ondel::api {

// One order as the server reports it: pending, filled, or closing a position.
struct OrderInfo {
    QString Id;
    QString Symbol;
    bool IsBuy = false;
    QString Type;
    double Volume = 0;
    double Price = 0;
    QString Status;
    std::optional<double> SlPrice;
    std::optional<double> TpPrice;
    QString CreatedAt;
    std::optional<double> FilledPrice;
    int Digits = 5;
    qint64 Ticket = 0;
    bool ClosedByAdmin = false;
    qint64 ClosesTicket = 0;
    QString ClosesPositionId;
    std::optional<QString> SlAmount;
    std::optional<QString> TpAmount;
    QString Source;
    QString IdempotencyKey;
    std::optional<double> RequotedPrice;

    QString TicketLabel() const;
    bool IsClose() const { return !ClosesPositionId.isEmpty(); }
    // The type word, or "CLOSE #1234" for a close order.
    QString TypeLabel() const;
    QString SourceText() const;

    bool operator==(const OrderInfo&) const = default;

    static OrderInfo FromJson(const io::JsonElement& row);
};

}  // namespace ondel::api
