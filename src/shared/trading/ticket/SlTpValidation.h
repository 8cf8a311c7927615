#pragma once
#include <QString>
#include <optional>

namespace ondel::trading {

// How a stop-loss or take-profit was entered.
enum class SlTpUnit { Pips = 0, Price = 1, Amount = 2 };

// Whether a stop-loss or take-profit lies on the right side of its reference price and far enough from it.
class SlTpValidation {
public:
    // The first problem, or none. The reference name defaults to the closing side ("Bid" for a buy, "Ask" for a sell).
    static std::optional<QString> Validate(bool isBuy, double reference, std::optional<double> sl, std::optional<double> tp, int digits,
                                           std::optional<int> stopLevel, const std::optional<QString>& referenceName = std::nullopt);
    // The server's own stop-loss or take-profit refusal in the words of Validate, else the trimmed text.
    static QString MapServerError(const QString& text, bool isBuy, double reference, int digits,
                                  const std::optional<QString>& referenceName = std::nullopt);
    static QString CloseSideName(bool isBuy) { return isBuy ? QStringLiteral("Bid") : QStringLiteral("Ask"); }
    static QString FillSideName(bool isBuy) { return isBuy ? QStringLiteral("Ask") : QStringLiteral("Bid"); }
};

// A stop-loss or take-profit typed as a price or in pips, turned into a price level.
class SlTpUnits {
public:
    struct Resolved {
        std::optional<QString> Error;
        bool Ok = false;
        double Price = 0;
        bool operator==(const Resolved&) const = default;
    };

    static Resolved Resolve(const QString& text, SlTpUnit unit, bool isSl, bool isBuy, double reference, int digits);
    static double PipSize(int digits);
    static double PipsToDistance(double pips, int digits);
    // A leg box is emptied when its unit changes.
    static QString AfterUnitChange() { return QString(); }
};

}  // namespace ondel::trading
