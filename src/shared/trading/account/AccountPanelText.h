#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace ondel::trading {

// Value texts, units and colour keys of the account panel.
class AccountPanelText {
public:
    // Rows by index: 0 balance, 1 equity, 2 open P/L, 3 margin used, 4 free margin, 5 day P/L, 6 week P/L, 7 credit.
    struct AccountDisplay {
        QString EquityText;
        QString EquityLabel;
        QString Unit;
        bool operator==(const AccountDisplay&) const = default;
        static AccountDisplay Of(double value, const QString& currency);
    };

    static QString Money(double value);
    static QString EquityLabel(const QString& currency);
    static QString RowUnit(int row, const QString& currency);
    static QString RowColorKey(int row, double value);
    static QString FooterPnlKey(bool stale, std::optional<bool> up);
    static QString CreditNote(double credit);
    static bool EquityUp(double equity, double balance, double credit) { return equity >= balance + credit; }
    // (left, right) texts beside the margin-level gauge, from the level's LevelPercent (null: no level).
    static std::pair<QString, QString> Gauge(const QString& levelPercent, std::optional<double> marginCallLevel);
    // The level as the gauge shows it: to the whole percent, grouped ("#,##0"), and a percent sign.
    static QString LevelPercent(double level);
    // Two margin levels that show as the same whole percent ("#,##0"): both above one half, below 1e9, and on the
    // same side of every half, well clear of it, so that any rounding to the nearest whole gives both the same
    // text. A level that moved less than that keeps the texts made for the last one.
    static bool SameWholePercent(double a, double b);
};

// The name shown for the signed-in trader.
class AccountDisplayName {
public:
    static QString Of(const QString& nickname, const QString& fullName, const QString& fallback) {
        if (!nickname.trimmed().isEmpty())
            return nickname.trimmed();
        if (!fullName.trimmed().isEmpty())
            return fullName.trimmed();
        return fallback;
    }
};

}  // namespace ondel::trading
