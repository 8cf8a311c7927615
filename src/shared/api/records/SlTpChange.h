#pragma once

#include <QString>

#include <cmath>
#include <optional>

namespace ondel::api {

// What a modify request does to one stop-loss or take-profit leg.
struct SlTpChange {
    bool Touch = false;
    std::optional<double> Value;
    std::optional<QString> Amount;
    bool ClearAmount = false;

    // Sent as a money amount rather than a price.
    bool IsAmount() const { return Amount.has_value() || ClearAmount; }

    static const SlTpChange Keep;
    static const SlTpChange Clear;
    static const SlTpChange RemoveAmount;
    static SlTpChange Set(double price) { return {true, price, std::nullopt, false}; }
    static SlTpChange SetAmount(const QString& text) { return {true, std::nullopt, text, false}; }

    // Two not-a-number prices count as equal.
    bool operator==(const SlTpChange& other) const {
        const bool sameValue = Value.has_value() == other.Value.has_value()
            && (!Value || *Value == *other.Value || (std::isnan(*Value) && std::isnan(*other.Value)));
        return Touch == other.Touch && sameValue && Amount == other.Amount && ClearAmount == other.ClearAmount;
    }
};

inline const SlTpChange SlTpChange::Keep{};
inline const SlTpChange SlTpChange::Clear{true, std::nullopt, std::nullopt, false};
inline const SlTpChange SlTpChange::RemoveAmount{true, std::nullopt, std::nullopt, true};

}  // namespace ondel::api
