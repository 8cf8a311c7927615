/*
 * Reads the broker's risk settings, general settings and feature switches from server answers. The
 * two settings readers fill a record in one walk over the members, and pass their optional
 * integers through a StrictInts that lives for that one call. A bad integer does not stop the
 * walk: its refusal is kept by name and looked at only afterwards, when it turns the whole answer
 * into a refusal. The feature switches are looked up directly and have no refusal path.
 */
#include "shared/backoffice/records/RiskSettings.h"

#include <QMap>

namespace ondel::backoffice {

using io::JsonElement;

namespace {

// The strict optional integers of one answer, judged by the last value of each name.
class StrictInts {
public:
    // Each name owns one refusal slot, which StrictInt32 receives to report a bad value. The
    // caller stores the returned optional at once, but the record only counts if Refusal() is
    // empty after the last member.
    std::optional<int> Read(const io::JsonValue& v, std::string_view name) {
        // Indexing the map inserts an empty text for a new name. The size is passed along because
        // a string_view need not end in a null character.
        QString& refusal = _refusals[QString::fromUtf8(name.data(), qsizetype(name.size()))];
        // Clearing first lets a later duplicate cancel an earlier refusal: maxLeverage 1.5
        // followed by 100 is accepted, 100 followed by 1.5 is refused.
        refusal.clear();
        return bo::StrictInt32(v, name, refusal);
    }
    // QMap iterates in key order, so with several bad values the alphabetically first name is
    // reported, not the first in the answer: maxLeverage comes before offerExpirySeconds. An empty
    // text means nothing was refused.
    QString Refusal() const {
        for (const QString& r : _refusals)
            if (!r.isEmpty())
                return r;
        return QString();
    }

private:
    QMap<QString, QString> _refusals;
};

}  // namespace

ReadResult<RiskSettings> RiskSettings::FromJson(const JsonElement& answer) {
    if (!answer.IsObject())
        return ReadResult<RiskSettings>::Refused(bo::NotAnObject(answer));
    RiskSettings r;
    StrictInts strict;
    bo::ForEachMember(answer, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("tradingHalted") r.TradingHalted = bo::Flag(v); break;
            BO_CASE("closeOnly") r.CloseOnly = bo::Flag(v); break;
            BO_CASE("dealingMode") r.DealingMode = bo::Flag(v); break;
            BO_CASE("dealingModeAt") r.DealingModeAt = bo::Str(v); break;
            BO_CASE("totalExposureLimit") r.TotalExposureLimit = bo::Str(v); break;
            BO_CASE("maxOpenPositionsPerAccount") r.MaxOpenPositionsPerAccount = bo::Int(v); break;
            BO_CASE("smartDealerAcceptPct") r.SmartDealerAcceptPct = bo::Str(v); break;
            BO_CASE("smartDealerRejectPct") r.SmartDealerRejectPct = bo::Str(v); break;
            BO_CASE("defaultMaxSlippagePips") r.DefaultMaxSlippagePips = bo::Str(v); break;
            BO_CASE("coverageAccountNumber") r.CoverageAccountNumber = bo::Str(v); break;
            BO_CASE("defaultMaxSlippagePoints") r.DefaultMaxSlippagePoints = bo::Str(v); break;
            BO_CASE("requoteExpirySeconds") r.RequoteExpirySeconds = strict.Read(v, name); break;
            BO_CASE("offerExpirySeconds") r.OfferExpirySeconds = strict.Read(v, name); break;
            BO_CASE("maxLeverage") r.MaxLeverage = strict.Read(v, name); break;
            // Known is set by the member's presence alone, whatever its value, so an empty cap
            // still differs from a server that sends no cap.
            BO_CASE("slippageCapXauPoints")
                r.SlippageCapKnown = true;
                r.SlippageCapXauPoints = bo::Raw(v);
                break;
            BO_CASE("slippageCapRefPrice") r.SlippageCapRefPrice = bo::Str(v); break;
            BO_CASE("slippageAction") r.SlippageAction = bo::Str(v); break;
        default: break;
        }
    });
    // This must wait for the end of the walk, since a later duplicate may still replace a bad
    // value or a good one.
    if (const QString refusal = strict.Refusal(); !refusal.isEmpty())
        return ReadResult<RiskSettings>::Refused(refusal);
    return r;
}

ReadResult<BrokerSettings> BrokerSettings::FromJson(const JsonElement& answer) {
    if (!answer.IsObject())
        return ReadResult<BrokerSettings>::Refused(bo::NotAnObject(answer));
    BrokerSettings s;
    StrictInts strict;
    bo::ForEachMember(answer, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("name") s.Name = bo::Str(v); break;
            BO_CASE("subdomain") s.Subdomain = bo::Str(v); break;
            BO_CASE("customDomain") s.CustomDomain = bo::Str(v); break;
            BO_CASE("tier") s.Tier = bo::Str(v); break;
            BO_CASE("status") s.Status = bo::Str(v); break;
            BO_CASE("defaultAccountCurrency") s.DefaultAccountCurrency = bo::Str(v); break;
            BO_CASE("defaultAccountLeverage") s.DefaultAccountLeverage = bo::Int(v); break;
            BO_CASE("withdrawalApproval") s.WithdrawalApproval = bo::Str(v); break;
            BO_CASE("sessionTimeoutMinutes") s.SessionTimeoutMinutes = strict.Read(v, name); break;
            BO_CASE("auditRetentionDays") s.AuditRetentionDays = strict.Read(v, name); break;
            BO_CASE("autoApproveWithdrawalMax") s.AutoApproveMax = bo::Str(v); break;
            // ExtraReported records that the member was sent, even if OptFlag finds no usable
            // value and HedgingAllowed stays empty.
            BO_CASE("hedgingAllowed")
                s.HedgingAllowed = bo::OptFlag(v);
                s.ExtraReported = true;
                break;
            BO_CASE("passwordMaxAgeDays") s.PasswordMaxAgeDays = strict.Read(v, name); break;
            // An array always yields a list, possibly an empty one, and items that are no strings
            // are dropped: ["a", 5, ""] gives "a" and "". Any other value leaves no list, so
            // callers can tell an empty list from none.
            BO_CASE("staffIpAllowlist")
                if (v.IsArray()) {
                    QList<QString> list;
                    for (const JsonElement& ip : v.Element().Items())
                        if (ip.IsString())
                            list.append(ip.String());
                    s.StaffIpAllowlist = std::move(list);
                } else {
                    // The reset matters for a repeated member: a list from an earlier array must
                    // not outlive a later null.
                    s.StaffIpAllowlist.reset();
                }
                break;
        default: break;
        }
    });
    if (const QString refusal = strict.Refusal(); !refusal.isEmpty())
        return ReadResult<BrokerSettings>::Refused(refusal);
    return s;
}

BrokerFlags BrokerFlags::FromJson(const JsonElement& answer) {
    // The values are positional and follow the field order in the struct. Each switch stays empty
    // when Opt finds no boolean.
    return BrokerFlags{Opt(answer, u"negativeBalanceProtection"), Opt(answer, u"pricingEngineEnabled")};
}

}  // namespace ondel::backoffice
