#pragma once
#include "shared/trading/ticket/PreTradeGate.h"

#include <QString>
#include <optional>

namespace ondel::trading {

// The order ticket's margin readout from both sides' gross margin and gate verdicts.
class MarginReadout {
public:
    struct Side {
        std::optional<double> Gross;
        std::optional<PreTradeGate::Result> Gate;

        bool operator==(const Side&) const = default;
        std::optional<double> Charged() const;
        // Netting lowers the charge by more than half a cent.
        bool Hedged() const;
    };

    struct Readout {
        QString Text;
        bool Hedged = false;
        bool Unpriced = false;

        bool operator==(const Readout&) const = default;
    };

    static Readout Build(const Side& buy, const Side& sell);
    static QString Label(bool hedged, bool bothSides);
    static bool IsBothSides(const QString& text);
    // Two decimals, halves away from zero, no grouping.
    static QString Money(double amount);
};

}  // namespace ondel::trading
