#pragma once

#include "shared/core/ExactDecimal.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace ondel::backoffice {

// A money amount that staff typed: read as a decimal, held to the decimals of the account's currency and sent as
// typed. It never passes through a double and is never rounded: an amount with too many decimals is refused.
class StaffAmount {
public:
    static inline const QString NotANumber = QStringLiteral("amount must be a finite number that is not zero");

    // The decimals of a currency's smallest unit (ISO 4217): 0 for the yen and its like, 3 for the dinars, else 2.
    static int CurrencyDecimals(const QString& currency);
    // "An amount in USD has at most 2 decimals." (or "… no decimals.")
    static QString TooManyDecimals(const QString& currency);

    // Whether the decimal fits the currency's smallest unit ("12.340" fits USD, "12.345" does not).
    static bool Fits(const core::ExactDecimal& value, const QString& currency);
    // pattern ("0.00", "0.##") widened to the currency's decimals when it shows fewer, so that writing a value
    // that fits never rounds it.
    static QString Pattern(QStringView pattern, const QString& currency);

    struct Checked {
        QString Text;    // what is sent, when the amount may be sent
        QString Error;   // else why not; nothing is sent
        bool Ok() const { return Error.isEmpty(); }
    };
    // The typed text as an invariant decimal other than zero with no more decimals than the currency has. The text
    // sent is its value written by pattern ("0.00" pads, "0.##" drops trailing zeros), widened to the currency's
    // decimals when it has more, so that writing it never rounds.
    static Checked Check(const QString& typed, const QString& currency, QStringView pattern);
};

// An amount as staff typed it, with the currency it is in.
struct TypedAmount {
    QString Text;
    QString Currency;

    bool operator==(const TypedAmount&) const = default;
};

}  // namespace ondel::backoffice
