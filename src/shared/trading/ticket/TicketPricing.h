#pragma once
#include <QString>
#include <optional>
#include <utility>

namespace ondel::trading {

// The order ticket's button prices, seeded pending price and wrong-side refusal. Pending types are "LIMIT" and "STOP".
class TicketPricing {
public:
    // (sell button text, buy button text)
    static std::pair<QString, QString> ButtonPrices(bool isMarket, std::optional<double> price, bool hasQuote, double bid, double buyPrice, int digits);
    static QString SeedPrice(const QString& orderType, double bid, double buyPrice, int digits, std::optional<int> stopLevel);
    // "Invalid price for Buy Limit" and the like; empty when the price is acceptable.
    static QString SideBlock(bool isBuy, const QString& orderType, std::optional<double> price, bool hasQuote, double bid, double buyPrice, int digits,
                             std::optional<int> stopLevel);
};

// Whether a ticket's pending price follows the market; one per ticket, UI thread.
class PriceFollow {
public:
    bool Following() const { return _following; }
    void SetFollowing(bool value) { _following = value; }
    void UserEdited() { _following = false; }
    void Resync() { _following = true; }
    // The new seed when following and it differs from the current text; none otherwise.
    std::optional<QString> Next(const QString& orderType, double bid, double buyPrice, int digits, const QString& currentText,
                                std::optional<int> stopLevel) const;

private:
    bool _following = true;
};

}  // namespace ondel::trading
