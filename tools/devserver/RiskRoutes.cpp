/*
 * Lets staff read and change the broker-wide risk settings, and shows them a radar row for each
 * account in their scope. The settings are kept as one JSON text in BrokerConfig, while the
 * coverage account and the leverage cap are fields of their own there and are merged in for each
 * answer. A change is checked for kinds, then for those two fields, then for ranges over the
 * merged result, and is stored only after that. Storing it also resets the platform state of the
 * book. Radar marks sit in BrokerConfig under the account number and are joined to the rows on
 * reading.
 */
#include "BrokerConfig.h"

#include "shared/io/JsonWriter.h"

using Method = QHttpServerRequest::Method;
using ondel::io::JsonElement;
using ondel::io::JsonWriter;

// The broker-wide risk settings, the risk radar (behaviour figures per account, accounts seen from one
// address) and the staff marks on it.
namespace {

// The kinds ConfigCheck holds a PATCH body to before any value is used. Decimals travel as text,
// and the OrNull kinds also admit null. The stored settings hold dealingModeAt as well, which has
// no entry here.
const QList<ConfigField> RiskFields{
    {"tradingHalted", ConfigKind::Flag},          {"closeOnly", ConfigKind::Flag},
    {"dealingMode", ConfigKind::Flag},            {"totalExposureLimit", ConfigKind::DecimalOrNull},
    {"maxOpenPositionsPerAccount", ConfigKind::WholeOrNull}, {"smartDealerAcceptPct", ConfigKind::DecimalOrNull},
    {"smartDealerRejectPct", ConfigKind::DecimalOrNull}, {"defaultMaxSlippagePips", ConfigKind::Decimal},
    {"coverageAccountNumber", ConfigKind::Text},  {"defaultMaxSlippagePoints", ConfigKind::DecimalOrNull},
    {"requoteExpirySeconds", ConfigKind::WholeOrNull}, {"offerExpirySeconds", ConfigKind::WholeOrNull},
    {"maxLeverage", ConfigKind::WholeOrNull},     {"slippageCapXauPoints", ConfigKind::DecimalOrNull},
    {"slippageCapRefPrice", ConfigKind::DecimalOrNull}, {"slippageAction", ConfigKind::Text}};

// The document address the dev broker reports for every trader's sign-in.
const char* const RiskSharedAddress = "203.0.113.7";

// Hands out the stored text itself, so the PATCH route can assign a new text through the
// reference. An empty text counts as not yet set and is filled with the defaults, which leave out
// coverageAccountNumber and maxLeverage.
QByteArray& RiskSettingsJson(Broker& broker) {
    BrokerConfig& config = BrokerConfig::Of(broker);
    if (config.Risk.isEmpty())
        config.Risk = R"({"tradingHalted":false,"closeOnly":false,"dealingMode":false,"dealingModeAt":null,"totalExposureLimit":"5000000.00",)"
                      R"("maxOpenPositionsPerAccount":200,"smartDealerAcceptPct":"0.5","smartDealerRejectPct":"2.0","defaultMaxSlippagePips":"3",)"
                      R"("defaultMaxSlippagePoints":"30","requoteExpirySeconds":10,"offerExpirySeconds":15,"slippageCapXauPoints":"50",)"
                      R"("slippageCapRefPrice":"2000.00","slippageAction":"REQUOTE"})";
    return config.Risk;
}

// Lays the two separately kept values over the stored text at each call, so the answer follows the
// config fields and the text never needs a second copy. The account goes through JsonWriter first
// so that it is quoted and escaped before parsing.
QByteArray RiskAnswer(Broker& broker) {
    BrokerConfig& config = BrokerConfig::Of(broker);
    const auto number = [](qint64 n) { return ondel::io::ParseJson(QByteArray::number(n)); };
    return ConfigMerge(RiskSettingsJson(broker), {{QStringLiteral("coverageAccountNumber"), ondel::io::ParseJson(JsonWriter().String(config.CoverageAccount).Take())},
                                                  {QStringLiteral("maxLeverage"), number(config.MaxLeverage)}});
}

// The ranges of the risk settings, over the settings as they would stand after the change; the first value out of
// range, with its field.
std::optional<Reply> RiskRangeRefusal(const JsonElement& b, const JsonElement& after) {
    // A value that is not text gives nullopt, which skips its check, so a null limit passes.
    const auto number = [](const JsonElement& v) { return v.IsString() ? std::optional(v.String().toDouble()) : std::nullopt; };
    for (const char* key : {"totalExposureLimit", "smartDealerAcceptPct", "smartDealerRejectPct", "defaultMaxSlippagePips"})
        if (const auto n = number(b[key]); n && *n < 0)
            return StaffFieldError(QLatin1String(key), QStringLiteral("0 or more"));
    // Zero is refused here, unlike in the fields above, because having no limit is expressed by
    // null.
    if (const auto n = number(b["defaultMaxSlippagePoints"]); n && *n <= 0)
        return StaffFieldError(QStringLiteral("defaultMaxSlippagePoints"), QStringLiteral("a positive number of points, or null for unlimited"));
    // Both ends are allowed: 10 and 86400 pass, 9 and 86401 are refused.
    for (const char* key : {"requoteExpirySeconds", "offerExpirySeconds"})
        if (const auto n = b[key].Int64(); !b[key].IsNull() && n && (*n < 10 || *n > 86400))
            return StaffFieldError(QLatin1String(key), QStringLiteral("whole seconds from 10 to 86400, or null"));
    // The pair is read from the merged settings because a change may name only one of them. With
    // "0.5" stored for accept, a body with only a reject of "0.3" is refused, while "0.5" passes
    // since equal values are allowed.
    const auto accept = number(after["smartDealerAcceptPct"]);
    const auto reject = number(after["smartDealerRejectPct"]);
    // The error goes to the reject field when the body names it, otherwise to accept, so it points
    // at a field the caller sent.
    if (accept && reject && *reject < *accept)
        return StaffFieldError(b.Has(u"smartDealerRejectPct") ? QStringLiteral("smartDealerRejectPct") : QStringLiteral("smartDealerAcceptPct"),
                               QStringLiteral("reject must be at least accept"));
    return std::nullopt;
}

}  // namespace

// Gives the stored settings alone, without the coverage account and the leverage cap that
// RiskAnswer adds.
ondel::io::JsonElement RiskSettingsOf(Broker& broker) { return ondel::io::ParseJson(RiskSettingsJson(broker)); }

void RegisterRiskRoutes(StaffRouter& router, Broker& broker) {
    router.Add({Method::Get, "/api/manage/risk", StaffFamily::ConfigRead, [&broker](StaffCall&) { return Reply::Json(RiskAnswer(broker)); }});
    router.Add({Method::Patch, "/api/manage/risk", StaffFamily::Config, [&broker](StaffCall& staff) {
        const JsonElement& b = staff.Http.Body;
        // Kinds come first, since the checks below read the values as the types listed in
        // RiskFields.
        if (auto refusal = ConfigCheck(b, RiskFields))
            return *refusal;
        BrokerConfig& config = BrokerConfig::Of(broker);
        // An absent maxLeverage leaves cap empty and the current leverage in place, while one that
        // is given must be a whole number from 1 up.
        const auto cap = b["maxLeverage"].Int64();
        if (b.Has(u"maxLeverage") && (!cap || *cap < 1))
            return StaffFieldError(QStringLiteral("maxLeverage"), QStringLiteral("a whole number of at least 1"));
        const QString coverage = b["coverageAccountNumber"].String();
        // An empty account text passes without a lookup, which is how the coverage account is
        // cleared.
        if (b.Has(u"coverageAccountNumber") && !coverage.isEmpty() && !broker.Accounts.Find(coverage))
            return StaffFieldError(QStringLiteral("coverageAccountNumber"), QStringLiteral("no such account"));
        // The two values with fields of their own are held back here; otherwise the stored text
        // would carry a copy that could drift from them.
        QList<std::pair<QString, JsonElement>> rest;
        for (const auto& m : b.Members())
            if (m.first != u"maxLeverage" && m.first != u"coverageAccountNumber")
                rest.append(m);
        // The merge goes into a local text, so the stored settings stay as they were if the range
        // check refuses.
        const QByteArray after = ConfigMerge(RiskSettingsJson(broker), rest);
        if (auto refusal = RiskRangeRefusal(b, ondel::io::ParseJson(after)))
            return *refusal;
        // The first write. Each refusal lies above this point, so a refused PATCH leaves nothing
        // half changed.
        if (cap)
            config.MaxLeverage = int(*cap);
        // Sending the current account again makes no audit entry of this kind; RISK_UPDATED below
        // is written either way.
        if (b.Has(u"coverageAccountNumber") && coverage != config.CoverageAccount) {
            config.CoverageAccount = coverage;
            ConfigAudit(broker, staff, QStringLiteral("COVERAGE_ACCOUNT_CHANGED"), QStringLiteral("Coverage account changed"),
                        QStringLiteral("ACCOUNT"), coverage, {});
        }
        RiskSettingsJson(broker) = after;
        // The halt and close-only switches hold for every client's next order.
        const JsonElement now = RiskSettingsOf(broker);
        // The halt wins: with both switches on the state is "halted". The state is worked out from
        // the full settings, so a PATCH that names neither switch keeps the one in force.
        broker.Book->PlatformState = now["tradingHalted"].Bool().value_or(false) ? QStringLiteral("halted")
                                   : now["closeOnly"].Bool().value_or(false)    ? QStringLiteral("close_only")
                                                                                : QStringLiteral("open");
        ConfigAudit(broker, staff, QStringLiteral("RISK_UPDATED"), QStringLiteral("Risk settings updated"), QStringLiteral("RISK"),
                    QStringLiteral("risk"), {});
        return Reply::Json(RiskAnswer(broker));
    }});
    router.Add({Method::Get, "/api/manage/risk-radar", StaffFamily::ConfigRead, [&broker](StaffCall& staff) {
        BrokerConfig& config = BrokerConfig::Of(broker);
        JsonWriter w;
        w.BeginObject().Key("rows").BeginArray();
        // Collects the accounts in the caller's scope, so the address cluster below can't reveal
        // others.
        QList<const Account*> shown;
        for (const Account& a : broker.Accounts.All()) {
            if (!StaffRouter::InScope(*staff.User, a.Number))
                continue;
            shown.append(&a);
            int trades = 0;
            // Goes through all positions of the book once for each account shown.
            for (const Position& p : broker.Book->AllPositions())
                trades += p.Account == a.Number ? 1 : 0;
            // Reading with value() gives an account without a mark the default one and adds no
            // entry to Marks.
            const BrokerConfig::Mark mark = config.Marks.value(a.Number);
            w.BeginObject().Key("accountId").String(a.Number).Key("accountNumber").String(a.Number).Key("trades30d").Int(trades);
            // These figures and flags are constants; only the trade count and the mark differ
            // between accounts.
            w.Key("winRatePct").Null().Key("avgHoldMinutes").Null().Key("avgLot").Null().Key("profitVelocityPerDay").Int(0);
            w.Key("scalpFlag").Bool(false).Key("martingaleFlag").Bool(false).Key("latencyArbFlag").Bool(false).Key("newsVurizeFlag").Bool(false);
            w.Key("flagged").Bool(mark.Flagged).Key("whitelisted").Bool(mark.Whitelisted).Key("note").String(mark.Note).EndObject();
        }
        w.EndArray().Key("sameIpClusters").BeginArray();
        // A cluster needs at least two accounts. As there is one shared address, all shown
        // accounts form a single cluster, and with one or none the list stays empty.
        if (shown.size() > 1) {
            w.BeginObject().Key("ipAddress").String(RiskSharedAddress).Key("accounts").BeginArray();
            for (const Account* a : shown)
                w.BeginObject().Key("id").String(a->Number).Key("accountNumber").String(a->Number).Key("fullName").String(a->FullName)
                    .Key("email").String(a->Number + QStringLiteral("@clients.ondel.localhost")).EndObject();
            w.EndArray().EndObject();
        }
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    }});
    router.Add({Method::Put, "/api/manage/risk-radar/marks/*", StaffFamily::Config, [&broker](StaffCall& staff) {
        const JsonElement& b = staff.Http.Body;
        if (auto refusal = ConfigCheck(b, {{"flagged", ConfigKind::Flag}, {"whitelisted", ConfigKind::Flag}, {"note", ConfigKind::Text}}))
            return *refusal;
        // Indexing creates the mark on the first PUT for this account. The reference then lets the
        // lines below change it in place.
        BrokerConfig::Mark& mark = BrokerConfig::Of(broker).Marks[staff.Arg()];
        // A flag left out of the body keeps its value: sending only "flagged" true leaves
        // whitelisted and the note alone.
        mark.Flagged = b["flagged"].Bool().value_or(mark.Flagged);
        mark.Whitelisted = b["whitelisted"].Bool().value_or(mark.Whitelisted);
        // Tested by presence and not by content, so an empty note clears the old one.
        if (b.Has(u"note"))
            mark.Note = b["note"].String();
        ConfigAudit(broker, staff, QStringLiteral("RISK_MARK_SET"), QStringLiteral("Radar mark set"), QStringLiteral("ACCOUNT"), staff.Arg(), mark.Note);
        return Reply::Json("{\"ok\":true}");
    }, false, [](const Call&, const QStringList& args) { return args.value(0); }});
}
