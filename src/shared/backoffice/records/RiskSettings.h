#pragma once

#include "shared/backoffice/records/BoFields.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// The broker's risk settings. Limits and percentages are decimal texts as sent; SlippageCapKnown tells a
// server that has no slippage cap setting from one whose cap is empty.
struct RiskSettings {
    bool TradingHalted = false;
    bool CloseOnly = false;
    bool DealingMode = false;
    QString DealingModeAt;
    QString TotalExposureLimit;
    int MaxOpenPositionsPerAccount = 0;
    QString SmartDealerAcceptPct;
    QString SmartDealerRejectPct;
    QString DefaultMaxSlippagePips;
    QString CoverageAccountNumber;
    QString DefaultMaxSlippagePoints;
    std::optional<int> RequoteExpirySeconds;
    std::optional<int> OfferExpirySeconds;
    std::optional<int> MaxLeverage;
    bool SlippageCapKnown = false;
    QString SlippageCapXauPoints;
    QString SlippageCapRefPrice;
    QString SlippageAction;

    BO_RECORD(RiskSettings)
    // Refuses anything but an object, and an optional integer that is no whole 32-bit number.
    static ReadResult<RiskSettings> FromJson(const io::JsonElement& answer);
};

// The broker's general and staff-security settings.
struct BrokerSettings {
    QString Name;
    QString Subdomain;
    QString CustomDomain;
    QString Tier;
    QString Status;
    QString DefaultAccountCurrency;
    int DefaultAccountLeverage = 0;
    QString WithdrawalApproval;  // "SINGLE" or "DUAL"
    std::optional<int> SessionTimeoutMinutes;
    std::optional<int> AuditRetentionDays;
    QString AutoApproveMax;
    std::optional<bool> HedgingAllowed;
    bool ExtraReported = false;
    std::optional<int> PasswordMaxAgeDays;
    std::optional<QList<QString>> StaffIpAllowlist;

    BO_RECORD(BrokerSettings)
    // Refuses anything but an object, and an optional integer that is no whole 32-bit number.
    static ReadResult<BrokerSettings> FromJson(const io::JsonElement& answer);
};

// Two broker feature switches.
struct BrokerFlags {
    std::optional<bool> NegativeBalanceProtection;
    std::optional<bool> PricingEngineEnabled;

    BO_RECORD(BrokerFlags)
    // Never refuses.
    static BrokerFlags FromJson(const io::JsonElement& answer);
    static std::optional<bool> Opt(const io::JsonElement& answer, QStringView key) { return answer.Get(key).Bool(); }
};

}  // namespace ondel::backoffice
