#pragma once

#include <QString>

#include <optional>

namespace ondel::charting {

// An open position as the chart draws it, its levels and rate already settled by the terminal service.
struct PositionOverlay {
    QString PositionId;
    bool IsBuy = false;
    double Volume = 0;
    double OpenPrice = 0;
    std::optional<double> SlPrice;
    std::optional<double> TpPrice;
    int Digits = 0;
    double ContractSize = 0;
    double LivePnl = 0;                    // the one field set after creation
    std::optional<double> FxRate = 1.0;    // none: no money value of this position can be shown
    QString Currency = QStringLiteral("USD");
    qint64 Ticket = 0;
    bool SlFromAmount = false;             // SlPrice was derived from the stop-loss money amount
    bool TpFromAmount = false;

    bool operator==(const PositionOverlay&) const = default;
};

// A pending limit or stop order as the chart draws it.
struct PendingOverlay {
    QString OrderId;
    bool IsBuy = false;
    bool IsLimit = false;
    double Volume = 0;
    double EntryPrice = 0;
    std::optional<double> SlPrice;
    std::optional<double> TpPrice;
    int Digits = 0;
    double ContractSize = 0;
    std::optional<double> FxRate = 1.0;
    QString Currency = QStringLiteral("USD");
    bool SlFromAmount = false;
    bool TpFromAmount = false;

    bool operator==(const PendingOverlay&) const = default;
};

}  // namespace ondel::charting
