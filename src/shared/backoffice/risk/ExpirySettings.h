#pragma once

#include "shared/backoffice/risk/RiskForms.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// The expiry times of requotes and offers, in whole seconds.
class ExpirySettings {
public:
    static inline const QString RequoteRow = QStringLiteral("Requote expires after (s)");
    static inline const QString OfferRow = QStringLiteral("Offer expires after (s)");
    static constexpr int Min = 10;
    static constexpr int Max = 86400;
    static constexpr int RequoteDefault = 60;
    static constexpr int OfferDefault = 300;
    static inline const QString NotAdminReason = QStringLiteral("Only an Admin can change this");
    static inline const QString ReadOnlyReason = QStringLiteral("Read-only session");
    static inline const QString Coming = QStringLiteral("Coming with the next server update");
    static inline const QString Garbage = QStringLiteral("Enter a whole number of seconds from 10 to 86400");

    struct Parsed {
        bool Ok = false;
        int Seconds = 0;
        QString Error;
        bool operator==(const Parsed&) const = default;
    };

    static QString Hint(bool requote);
    static QString Value(std::optional<int> seconds);
    // Digit grouping ("86,400") and leading zeros ("0010") are allowed.
    static Parsed Parse(const QString& text);
    static RiskBody Body(bool requote, const QString& text);
    // Why the setting cannot be changed; empty when it can.
    static QString Reason(const std::optional<QString>& role, bool readOnly, bool supported);
};

}  // namespace ondel::backoffice
