/*
 * Drives the dealing, risk, account and liquidity record readers through tables of bad input and
 * sorts them by how they respond. Some refuse anything but an object and name the kind they got,
 * some of those also refuse the whole record over a strict count that is not a whole 32-bit
 * number, and others quietly return their defaults. The refusal texts are compared exactly, so a
 * change of wording in a reader shows up here.
 */
#include "RecordsJson.h"
#include "shared/backoffice/records/BalanceAdjustmentRequest.h"
#include "shared/backoffice/records/BrokerSymbol.h"
#include "shared/backoffice/records/DealingAuditRow.h"
#include "shared/backoffice/records/DealingOrder.h"
#include "shared/backoffice/records/FeedHealth.h"
#include "shared/backoffice/records/HedgeBook.h"
#include "shared/backoffice/records/LiquidityProvider.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/ManageDeal.h"
#include "shared/backoffice/records/ManageExecution.h"
#include "shared/backoffice/records/ManageGroup.h"
#include "shared/backoffice/records/ManagePosition.h"
#include "shared/backoffice/records/MirrorRule.h"
#include "shared/backoffice/records/PositionActionRequest.h"
#include "shared/backoffice/records/RiskRadarRow.h"
#include "shared/backoffice/records/RiskSettings.h"
#include "shared/backoffice/records/SymbolSession.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ondel::backoffice;
using ondel::io::JsonElement;

namespace {

// What an object-required reader says of one input: its refusal, or "" when it read a record.
template <class T>
std::function<QString(const JsonElement&)> Refusal(ReadResult<T> (*read)(const JsonElement&)) {
    // The record type is erased here: whatever T is, the table only sees a function from an
    // element to its refusal text. The pointer is copied into the lambda, so nothing refers back
    // to this call.
    return [read](const JsonElement& v) { return read(v).Refusal(); };
}

}  // namespace

TEST(BackOfficeRecords, ObjectRequiredReadersRefuseOtherKindsNamingThem) {
    // Two rows are not whole-record readers: GroupPricingRow::Str and DealerFeedRow::RealizedFrom
    // take the same element directly and must refuse it with the same text.
    const std::pair<const char*, std::function<QString(const JsonElement&)>> readers[] = {
        {"AccountSecurity", Refusal(&AccountSecurity::FromJson)},
        {"AccountRisk", Refusal(&AccountRisk::FromJson)},
        {"ManagePosition", Refusal(&ManagePosition::FromJson)},
        {"MarginRow", Refusal(&MarginRow::FromJson)},
        {"ManageGroup", Refusal(&ManageGroup::FromJson)},
        {"GroupPricingRow", Refusal(&GroupPricingRow::FromJson)},
        {"GroupPricingRow.Str", [](const JsonElement& v) { return GroupPricingRow::Str(v, u"spreadMarkup").Refusal(); }},
        {"GroupSymbols", Refusal(&GroupSymbols::FromJson)},
        {"BrokerSymbol", Refusal(&BrokerSymbol::FromJson)},
        {"SymbolHoursPreset", Refusal(&SymbolHoursPreset::FromJson)},
        {"RiskSettings", Refusal(&RiskSettings::FromJson)},
        {"BrokerSettings", Refusal(&BrokerSettings::FromJson)},
        {"DealerFeedRow", Refusal(&DealerFeedRow::FromJson)},
        {"DealerFeedRow.RealizedFrom", [](const JsonElement& v) { return DealerFeedRow::RealizedFrom(v).Refusal(); }},
        {"PositionActionRequest", Refusal(&PositionActionRequest::FromJson)},
        {"PositionReplay", Refusal(&PositionReplay::FromJson)},
        {"OrderLatency", Refusal(&OrderLatency::FromJson)},
        {"IncidentRow", Refusal(&IncidentRow::FromJson)},
        {"MirrorRule", Refusal(&MirrorRule::FromJson)},
        {"RiskRadarRow", Refusal(&RiskRadarRow::FromJson)},
        {"BalanceAdjustmentRequest", Refusal(&BalanceAdjustmentRequest::FromJson)},
        {"DealingAuditRow", Refusal(&DealingAuditRow::FromJson)},
    };
    // The kind in the message is that of the input, so a text gives "got String". The last row is
    // the control: {} must be read without a refusal, which shows that no member is mandatory.
    const std::pair<const char*, QString> inputs[] = {
        {"[]", "expected an object, got Array"},
        {"\"x\"", "expected an object, got String"},
        {"5", "expected an object, got Number"},
        {"null", "expected an object, got Null"},
        {"{}", ""},
    };
    for (const auto& [name, read] : readers)
        for (const auto& [json, refusal] : inputs) {
            SCOPED_TRACE(std::string(name) + " " + json);
            // V wraps the text as the member of an object and takes it out again, so the reader
            // sees a nested element: for "5" the document is {"v":5} and the element is the 5.
            EXPECT_EQ(read(V(json)), refusal);
        }
}

TEST(BackOfficeRecords, StrictNumbersRefuseTheWholeRecord) {
    // Every strict count of the records, each read from a one-member object. A literal count takes only an
    // integer literal (95); the others take any whole number (95.0, 1e3).
    struct Field {
        // Serves twice, as the member name in the JSON and as the name the refusal must quote, so
        // it has to match the spelling the reader looks up.
        const char* name;
        std::function<QString(const JsonElement&)> read;
        // Chooses which of the two expectations in Value applies to this field; only
        // durationSeconds sets it.
        bool literal;
    };
    const Field fields[] = {
        {"enabledSymbolCount", Refusal(&ManageGroup::FromJson), false},
        {"allowedSymbolCount", Refusal(&ManageGroup::FromJson), false},
        {"sessionCount", Refusal(&BrokerSymbol::FromJson), false},
        {"requoteExpirySeconds", Refusal(&RiskSettings::FromJson), false},
        {"offerExpirySeconds", Refusal(&RiskSettings::FromJson), false},
        {"maxLeverage", Refusal(&RiskSettings::FromJson), false},
        {"sessionTimeoutMinutes", Refusal(&BrokerSettings::FromJson), false},
        {"auditRetentionDays", Refusal(&BrokerSettings::FromJson), false},
        {"passwordMaxAgeDays", Refusal(&BrokerSettings::FromJson), false},
        {"durationSeconds", Refusal(&IncidentRow::FromJson), true},
    };
    struct Value {
        // Pasted into the JSON unchanged, so a text value has to carry its own quotes.
        const char* json;
        bool refusedByAll;
        bool refusedByLiteral;
    };
    // 3000000000 is whole but above the 32-bit maximum of 2147483647, and its negative is below
    // the minimum. 12.0 and 1e3 are whole by value but not integer literals, so only the literal
    // field refuses them. A text or null is not judged as a number at all, which is why "12.5" in
    // quotes is let through although the bare 12.5 is refused.
    const Value values[] = {
        {"12.5", true, true}, {"3000000000", true, true}, {"-3000000000", true, true},
        {"12", false, false}, {"-12", false, false},     {"12.0", false, true}, {"1e3", false, true},
        {"\"12.5\"", false, false}, {"null", false, false},
    };
    for (const Field& f : fields)
        for (const Value& v : values) {
            const std::string json = std::string("{\"") + f.name + "\":" + v.json + "}";
            SCOPED_TRACE(json);
            const bool refused = f.literal ? v.refusedByLiteral : v.refusedByAll;
            // The refusal quotes the number as it was written, so 12.0 stays "12.0" and 1e3 does
            // not turn into 1000. Both placeholders are filled by one arg call, which keeps the
            // inserted texts from being scanned for placeholders again.
            EXPECT_EQ(f.read(J(json.c_str())), refused ? QStringLiteral("%1 %2 is not a whole 32-bit number").arg(f.name, v.json) : QString());
        }
    // The last value of a repeated member is the one judged.
    EXPECT_EQ(Refusal(&ManageGroup::FromJson)(J(R"({"enabledSymbolCount":12.5,"enabledSymbolCount":12})")), "");
    // The reverse order: the valid 12 comes first and does not rescue the record, because the
    // later 12.5 replaces it.
    EXPECT_EQ(Refusal(&RiskSettings::FromJson)(J(R"({"maxLeverage":12,"maxLeverage":12.5})")), "maxLeverage 12.5 is not a whole 32-bit number");
}

// These readers return the record itself, not a result that can fail, so their callers have no
// refusal to check and depend on the defaults fixed here.
TEST(BackOfficeRecords, NeverRefusingReadersGiveTheirFallbacksForOtherKinds) {
    for (const char* json : {"[]", "\"x\"", "5", "null"}) {
        SCOPED_TRACE(json);
        const JsonElement v = V(json);
        // Equality with a default record would still hold if a default changed, since both sides
        // would change together. The single fields checked beside it, such as "USD" and "FULL",
        // fix the actual values that callers see.
        EXPECT_EQ(ManageAccount::FromJson(v), ManageAccount());
        EXPECT_EQ(ManageAccount::FromJson(v).Currency, "USD");
        EXPECT_EQ(ManageAccount::FromJson(v).TradingRights, "FULL");
        EXPECT_EQ(EquityPoint::FromJson(v), EquityPoint());
        EXPECT_EQ(ManageDeal::FromJson(v), ManageDeal());
        EXPECT_EQ(ManageDeal::FromJson(v).Digits, 5);
        EXPECT_EQ(SymbolSession::FromJson(v), SymbolSession());
        EXPECT_EQ(SymbolSession::FromJson(v).Kind, "TRADE");
        EXPECT_EQ(BrokerFlags::FromJson(v), BrokerFlags());
        EXPECT_EQ(DealingOrder::FromJson(v), DealingOrder());
        EXPECT_EQ(DealingOrder::FromJson(v).Kind, "OPEN");
        EXPECT_EQ(RestingOrder::FromJson(v), RestingOrder());
        EXPECT_EQ(ManageExecution::FromJson(v), ManageExecution());
        EXPECT_EQ(HedgeBook::FromJson(v), HedgeBook());
        EXPECT_EQ(HedgeRow::FromJson(v).Kind, "OPEN");
        EXPECT_EQ(HedgeExposure::FromJson(v).UnhedgedLots, "0");
        EXPECT_EQ(LpConnection::FromJson(v), LpConnection());
        EXPECT_EQ(LpConnection::FromJson(v).Dialect, "FIX44");
        EXPECT_EQ(LpConnection::FromJson(v).Tls, "OFF");
        // A fallback need not be zero or empty: a connection without data still gets 30 here, and
        // a routing rule gets the text "1" as its weight.
        EXPECT_EQ(LpConnection::FromJson(v).HeartbeatSecs, 30);
        EXPECT_EQ(LpRoutingRule::FromJson(v).Weight, "1");
        EXPECT_EQ(FeedHealth::FromJson(v), FeedHealth());
        EXPECT_EQ(SameIpAccount::FromJson(v), SameIpAccount());
        // The optional parts differ from the records above: with no object to read they are absent
        // altogether, not present with defaults.
        EXPECT_EQ(PendingAction::FromJson(v, u"pendingAction"), std::nullopt);
        // Has and From must agree: where Has says no, From gives nothing.
        EXPECT_FALSE(PortalClientRef::Has(v));
        EXPECT_EQ(PortalClientRef::From(v), std::nullopt);
    }
}
