/*
 * Serves the back office's liquidity settings from lists of JSON texts held in the BrokerConfig of
 * one Broker. A write handler checks the request body, finds or builds a row, merges the new
 * members into it and puts the text back in its list; reads add names and counts from related rows
 * just for the reply. BrokerConfig::Down is the state shared between the dev route, which sets and
 * clears keys in it, and the bridge and feed reports, which look those keys up.
 * RegisterLiquidityRoutes seeds the config before it adds the handlers, and they hold references
 * to the broker and config, so both must outlive the routers.
 */
#include "BrokerConfig.h"

#include "shared/io/JsonWriter.h"

using Method = QHttpServerRequest::Method;
using ondel::io::JsonElement;
using ondel::io::JsonWriter;

// Liquidity providers, their connections and the symbols mapped on them, routing rules, mirror (copy) rules,
// the bridge status, feed health and the per-account engine switch. No FIX session exists here: connections
// are stored settings, the bridge and the feed report from the dev market, and /dev/liquidity-down marks a
// provider, a feed or a service down.
namespace {

// The body fields that both create and PATCH check for a connection. The password is listed so
// that its kind is checked, but the handlers take it out before the row is built. The provider id
// is added by the create handler alone.
const QList<ConfigField> ConnectionFields{
    {"role", ConfigKind::Text},          {"enabled", ConfigKind::Flag},       {"host", ConfigKind::Text},
    {"port", ConfigKind::WholeOrNull},   {"senderCompId", ConfigKind::Text},  {"targetCompId", ConfigKind::Text},
    {"senderSubId", ConfigKind::TextOrNull}, {"targetSubId", ConfigKind::TextOrNull}, {"username", ConfigKind::TextOrNull},
    {"password", ConfigKind::Text},      {"tls", ConfigKind::Text},           {"tlsServerName", ConfigKind::TextOrNull},
    {"dialect", ConfigKind::Text},       {"heartbeatSecs", ConfigKind::WholeOrNull}, {"resetSeqOnLogon", ConfigKind::Flag}};
// Shared by adding and changing a mapped symbol. symbolId is not here because the mapping's id is
// built from it, so it is asked for on create only.
const QList<ConfigField> ConnSymbolFields{{"venueId", ConfigKind::Text}, {"contractSize", ConfigKind::Decimal},
                                          {"minUnits", ConfigKind::Decimal}, {"stepUnits", ConfigKind::Decimal}};
// The part of a routing rule that PATCH checks; the create handler appends the provider and the
// symbol, which it also looks up.
const QList<ConfigField> RoutingFields{{"priority", ConfigKind::WholeOrNull}, {"notes", ConfigKind::Text}, {"enabled", ConfigKind::Flag},
                                       {"groupId", ConfigKind::Text},        {"weight", ConfigKind::Decimal}};
// Used as it stands on create; PATCH adds "status" to a copy, since a new rule starts as ACTIVE.
const QList<ConfigField> MirrorFields{
    {"sourceType", ConfigKind::Text},    {"sourceId", ConfigKind::Text},         {"targetAccountId", ConfigKind::Text},
    {"direction", ConfigKind::Text},     {"multiplier", ConfigKind::Decimal},    {"fillPriceMode", ConfigKind::Text},
    {"symbolFilter", ConfigKind::TextOrNull}, {"maxOpenLots", ConfigKind::DecimalOrNull}, {"maxDailyLoss", ConfigKind::DecimalOrNull},
    {"enabled", ConfigKind::Flag}};

// ConfigMerge takes parsed elements, so plain text is written as a JSON string and parsed back.
// Going through JsonWriter keeps text such as a"b valid, which pasting it between quotes would
// not.
JsonElement LqText(const QString& text) { return ondel::io::ParseJson(JsonWriter().String(text).Take()); }
QString LqNow() { return TradingBook::IsoTime(TradingBook::NowMs()); }

// The index of the object with this id in a list; -1 when none.
int LqIndex(const QList<QByteArray>& list, const QString& id, const char* member = "id") {
    // Rows are stored as text, so each one is parsed until the first match. Passing another member
    // finds references instead of ids: with "liquidityProviderId" it tells whether a list still
    // points at a provider. The index holds only until the list next loses a row.
    for (int i = 0; i < list.size(); ++i)
        if (ondel::io::ParseJson(list[i])[member].String() == id)
            return i;
    return -1;
}

// Seeded rows have named ids, so that they never meet the numbered ids of new ones.
void LqSeed(BrokerConfig& config) {
    // The provider list alone decides whether to seed. Both rows go in together because the
    // connection refers to lp-prime by id.
    if (!config.Providers.isEmpty())
        return;
    config.Providers.append(R"({"id":"lp-prime","name":"Prime One","protocol":"FIX","contactName":"Desk","contactEmail":"desk@prime-one.localhost","contactPhone":"","status":"ACTIVE","notes":"","createdAt":"2026-01-05T09:00:00.000Z"})");
    // The row has no password member, like the rows the create handler builds, and carries an
    // empty symbols array for the symbol routes to rewrite.
    config.Connections.append(R"({"id":"lpc-prime","liquidityProviderId":"lp-prime","role":"TRADE","enabled":true,"host":"fix.prime-one.localhost","port":9443,"senderCompId":"ONDEL","targetCompId":"PRIME1","senderSubId":null,"targetSubId":null,"username":"ondel","tls":"ON","tlsServerName":null,"dialect":"FIX44","heartbeatSecs":30,"resetSeqOnLogon":true,"symbols":[],"createdAt":"2026-01-05T09:00:00.000Z"})");
}

// The provider fields a connection or a routing rule shows beside its own.
QByteArray LqWithProvider(BrokerConfig& config, const QByteArray& row) {
    // Joined for the reply and not written back, so a renamed or paused provider shows at once on
    // its connections and rules without touching their stored rows.
    const JsonElement r = ondel::io::ParseJson(row);
    const int p = LqIndex(config.Providers, r["liquidityProviderId"].String());
    // With no matching provider an empty element is used, so the two members are still added to
    // the reply.
    const JsonElement provider = p >= 0 ? ondel::io::ParseJson(config.Providers[p]) : JsonElement();
    return ConfigMerge(row, {{QStringLiteral("liquidityProviderName"), LqText(provider["name"].String())},
                             {QStringLiteral("liquidityProviderStatus"), LqText(provider["status"].String())}});
}

// Returns nothing when the provider exists and a field error otherwise, so a handler can return
// the refusal directly. It runs before a row is built, which keeps new connections and rules from
// pointing at no provider.
std::optional<Reply> LqProviderRefusal(BrokerConfig& config, const JsonElement& id) {
    if (LqIndex(config.Providers, id.String()) < 0)
        return StaffFieldError(QStringLiteral("liquidityProviderId"), QStringLiteral("no such provider"));
    return std::nullopt;
}

// Compares the symbol's Id, not its Name, and the match is case-sensitive.
bool LqSymbolKnown(Broker& broker, const QString& id) {
    for (const SymbolSpec& s : broker.Prices->Symbols())
        if (s.Id == id)
            return true;
    return false;
}

// Builds the bridge report afresh on each call from the stored connections, with one lane for each
// enabled connection. Lanes go to a writer of their own because the badge and the text, which come
// first in the reply, depend on counts known only after the loop.
QByteArray LqBridge(Broker& broker, BrokerConfig& config) {
    int up = 0, down = 0;
    JsonWriter lanes;
    lanes.BeginArray();
    for (const QByteArray& row : config.Connections) {
        const JsonElement c = ondel::io::ParseJson(row);
        // A disabled connection gets no lane and counts neither as up nor as down, so switching
        // one off cannot degrade the badge.
        if (!c["enabled"].Bool().value_or(false))
            continue;
        const QString provider = c["liquidityProviderId"].String();
        const int p = LqIndex(config.Providers, provider);
        // A lane is up only if its provider exists, is not marked in Down and has the status
        // ACTIVE. Pausing or disabling a provider therefore takes all its enabled connections
        // down. Providers are keyed in Down by their bare id.
        const bool isUp = p >= 0 && !config.Down.contains(provider) && ondel::io::ParseJson(config.Providers[p])["status"].String() == u"ACTIVE";
        (isUp ? up : down)++;
        // Falls back to the provider's id as the lane name when no provider row is found.
        lanes.BeginObject().Key("id").Element(c["id"]).Key("name").String(p >= 0 ? ondel::io::ParseJson(config.Providers[p])["name"].String() : provider);
        // Hedges are not split by connection here, so every lane shows the same total. The other
        // counters are fixed at zero, as no session runs that could raise them.
        lanes.Key("state").String(isUp ? "ready" : "disconnected").Key("inFlight").Int(0).Key("completedSinceStart").Int(config.Hedges.size());
        lanes.Key("logonRejects").Int(0).Key("maintenanceRefusals").Int(0).EndObject();
    }
    lanes.EndArray();
    Q_UNUSED(broker);
    // With one lane up and one down the badge is DEGRADED and the text "1 of 2 sessions up". With
    // no enabled connection both counts are 0, which gives NOT_CONNECTED and "0 of 0 sessions up".
    // The health value below follows the same three cases and must be changed together with this
    // line.
    const char* badge = up > 0 && down == 0 ? "CONNECTED" : up > 0 ? "DEGRADED" : "NOT_CONNECTED";
    JsonWriter w;
    w.BeginObject().Key("badge").String(badge).Key("text").String(QStringLiteral("%1 of %2 sessions up").arg(up).arg(up + down));
    // Both times are the moment of the request, not of a stored event, so they move on with each
    // call.
    w.Key("since").String(LqNow()).Key("lastReportAt").String(LqNow()).Key("console").BeginObject();
    w.Key("health").String(down == 0 && up > 0 ? "ok" : up > 0 ? "degraded" : "down");
    w.Key("held").BeginObject().Key("total").Int(0).Key("byReason").BeginObject().EndObject().EndObject();
    w.Key("lanes").Element(ondel::io::ParseJson(lanes.Take())).EndObject().EndObject();
    return w.Take();
}

// Reports on the three services that can be marked down. A service that is down has its whole
// section left out of the object, rather than shown with zeros, so with all three down the reply
// is {}.
QByteArray LqFeedHealth(Broker& broker, BrokerConfig& config) {
    const qint64 now = TradingBook::NowMs();
    JsonWriter w;
    w.BeginObject();
    // The prefixed keys must be spelled as /dev/liquidity-down builds them: "service:" and the
    // service's name.
    if (!config.Down.contains(QStringLiteral("service:core"))) {
        w.Key("feedStats").BeginObject().Key("per_symbol").BeginArray();
        for (const SymbolSpec& s : broker.Prices->Symbols()) {
            // Feeds are keyed by the symbol's Name, while the routing and mapping checks use its
            // Id.
            const bool down = config.Down.contains(QStringLiteral("feed:") + s.Name);
            const Quote q = broker.Prices->QuoteOf(s.Name);
            // The session result is passed through broker.Faults, which has the last word on
            // whether the market counts as open.
            const bool open = broker.Faults.IsOpen(s.Name, broker.Prices->InSession(s, now));
            // The figure is the tick count of the live M1 bar, or 0 for a feed marked down.
            w.BeginObject().Key("symbol").String(s.Name).Key("ticks_60s").Int(down ? 0 : broker.Prices->LiveBar(s.Name, QStringLiteral("M1")).Ticks);
            // A quote with no tick time reports an age of 0 instead of the whole time since the
            // epoch. Prices go out as text with the symbol's own digits: 1.1 with 5 digits becomes
            // "1.10000".
            w.Key("last_tick_age_ms").Int(q.TickMs > 0 ? now - q.TickMs : 0).Key("bid").String(QString::number(q.Bid, 'f', s.Digits));
            // Down is tested before open, so a stopped feed shows OFF_QUOTES even in session. Its
            // bid, ask and tick age still come from the quote.
            w.Key("ask").String(QString::number(q.Ask, 'f', s.Digits)).Key("marketState").String(down ? "OFF_QUOTES" : open ? "OPEN" : "CLOSED");
            // This depends on the market's hours alone: it is empty while the market is open, also
            // for a feed marked down.
            w.Key("nextOpenAt").String(open ? QString() : TradingBook::IsoTime(broker.Prices->NextOpenMs(s, now))).EndObject();
        }
        w.EndArray().EndObject();
    }
    if (!config.Down.contains(QStringLiteral("service:gateway")))
        w.Key("gatewayStats").BeginObject().Key("port").Int(broker.GatewayPort).EndObject();
    if (!config.Down.contains(QStringLiteral("service:alerts")))
        w.Key("alertStats").BeginObject().Key("active").Int(0).EndObject();
    w.EndObject();
    return w.Take();
}

// Picks the account id, the first wildcard of the path, for the engine-live routes. value(0) gives
// an empty string if there is no argument, where at(0) would be out of range.
QString LqAccountArg(const Call&, const QStringList& args) { return args.value(0); }

}  // namespace

// Adds the staff routes to the router and the dev switch to the HTTP server directly. The handlers
// run after this function has returned, so they capture broker and config by reference but copy
// the local helpers connSymbol and routingCheck.
void RegisterLiquidityRoutes(StaffRouter& router, QHttpServer& http, Broker& broker) {
    BrokerConfig& config = BrokerConfig::Of(broker);
    LqSeed(config);
    // ---- providers ----
    router.Add({Method::Get, "/api/manage/liquidity-providers", StaffFamily::ConfigRead, [&config](StaffCall&) {
        QList<QByteArray> rows;
        for (const QByteArray& p : config.Providers) {
            const QString id = ondel::io::ParseJson(p)["id"].String();
            // The count is worked out on every read and not stored, so adding or removing a
            // routing rule needs no change to the provider's row.
            int rules = 0;
            for (const QByteArray& r : config.Routing)
                rules += ondel::io::ParseJson(r)["liquidityProviderId"].String() == id ? 1 : 0;
            rows.append(ConfigMerge(p, {{QStringLiteral("routingRuleCount"), ondel::io::ParseJson(QByteArray::number(rules))}}));
        }
        // The rows are already JSON text, so joining them with commas makes the array; an empty
        // list gives "[]".
        return Reply::Json("[" + rows.join(',') + "]");
    }});
    router.Add({Method::Post, "/api/manage/liquidity-providers", StaffFamily::Config, [&broker, &config](StaffCall& staff) {
        const JsonElement& b = staff.Http.Body;
        // Checks come before NewId and the append, so a refused request leaves no row and no audit
        // entry.
        if (auto refusal = ConfigCheck(b, {{"name", ConfigKind::Text}, {"protocol", ConfigKind::Text}, {"contactName", ConfigKind::Text},
                                           {"contactEmail", ConfigKind::Text}, {"contactPhone", ConfigKind::Text}, {"notes", ConfigKind::Text}}))
            return *refusal;
        if (b["name"].String().trimmed().isEmpty())
            return StaffFieldError(QStringLiteral("name"), QStringLiteral("is required"));
        const QString id = config.NewId("lp-");
        QByteArray row = ConfigMerge("{}", {{QStringLiteral("id"), LqText(id)}});
        // The status and creation time are merged last, over the body, so a new provider starts
        // ACTIVE whatever the body says.
        row = ConfigMerge(ConfigMerge(row, b.Members()), {{QStringLiteral("status"), LqText(QStringLiteral("ACTIVE"))},
                                                          {QStringLiteral("createdAt"), LqText(LqNow())}});
        config.Providers.append(row);
        ConfigAudit(broker, staff, QStringLiteral("LP_CREATED"), QStringLiteral("Provider created"), QStringLiteral("LP"), id, {});
        return Reply::Json(row, 201);
    }});
    router.Add({Method::Patch, "/api/manage/liquidity-providers/*", StaffFamily::Config, [&broker, &config](StaffCall& staff) {
        const int i = LqIndex(config.Providers, staff.Arg());
        if (i < 0)
            return Reply::Error(404, "LP_NOT_FOUND", "No such provider");
        const JsonElement& b = staff.Http.Body;
        if (auto refusal = ConfigCheck(b, {{"status", ConfigKind::Text}, {"notes", ConfigKind::TextOrNull}, {"name", ConfigKind::Text}}))
            return *refusal;
        // Of the three, only ACTIVE lets the bridge count the provider's connections as up.
        static const QStringList statuses{"ACTIVE", "PAUSED", "DISABLED"};
        // Each member is tested only if it was sent, so a PATCH may carry any part of the fields.
        // A name may be left out but not blanked.
        if (b.Has(u"status") && !statuses.contains(b["status"].String()))
            return StaffFieldError(QStringLiteral("status"), QStringLiteral("ACTIVE, PAUSED or DISABLED"));
        if (b.Has(u"name") && b["name"].String().trimmed().isEmpty())
            return StaffFieldError(QStringLiteral("name"), QStringLiteral("is required"));
        QList<std::pair<QString, JsonElement>> members = b.Members();
        // A null for notes clears them. It is turned into empty text so that the stored member
        // stays a string, as it is on create. The loop changes a copy of the members, not the
        // request body.
        for (auto& [name, value] : members)
            if (name == u"notes" && value.IsNull())
                value = LqText(QString());
        config.Providers[i] = ConfigMerge(config.Providers[i], members);
        // The new status is the audit entry's detail, so a pause can be told from an edit of the
        // notes.
        ConfigAudit(broker, staff, QStringLiteral("LP_UPDATED"), QStringLiteral("Provider updated"), QStringLiteral("LP"), staff.Arg(),
                    b["status"].String());
        return Reply::Json(config.Providers[i]);
    }});
    router.Add({Method::Delete, "/api/manage/liquidity-providers/*", StaffFamily::Config, [&broker, &config](StaffCall& staff) {
        const int i = LqIndex(config.Providers, staff.Arg());
        if (i < 0)
            return Reply::Error(404, "LP_NOT_FOUND", "No such provider");
        // Connections and rules hold the provider's id, and nothing here deletes them along with
        // it. Refusing with 409 keeps them from pointing at a missing row, so a client must delete
        // the dependants first.
        if (LqIndex(config.Connections, staff.Arg(), "liquidityProviderId") >= 0 || LqIndex(config.Routing, staff.Arg(), "liquidityProviderId") >= 0)
            return Reply::Error(409, "LP_IN_USE", "Remove the provider's connections and routing rules first");
        config.Providers.removeAt(i);
        ConfigAudit(broker, staff, QStringLiteral("LP_DELETED"), QStringLiteral("Provider deleted"), QStringLiteral("LP"), staff.Arg(), {});
        return Reply::Json("{\"ok\":true}");
    }});

    // ---- connections and their symbols ----
    router.Add({Method::Get, "/api/manage/lp-connections", StaffFamily::ConfigRead, [&config](StaffCall&) {
        QList<QByteArray> rows;
        for (const QByteArray& c : config.Connections)
            rows.append(LqWithProvider(config, c));
        return Reply::Json("[" + rows.join(',') + "]");
    }});
    router.Add({Method::Post, "/api/manage/lp-connections", StaffFamily::Config, [&broker, &config](StaffCall& staff) {
        const JsonElement& b = staff.Http.Body;
        // Works on a copy, as the shared list also serves PATCH, where the provider is not among
        // the checked fields.
        QList<ConfigField> fields = ConnectionFields;
        fields.append({"liquidityProviderId", ConfigKind::Text});
        if (auto refusal = ConfigCheck(b, fields))
            return *refusal;
        if (auto refusal = LqProviderRefusal(config, b["liquidityProviderId"]))
            return *refusal;
        const QString id = config.NewId("lpc-");
        QList<std::pair<QString, JsonElement>> members{{QStringLiteral("id"), LqText(id)}};
        // The password goes to ConnectionPasswords under the connection's id and stays out of the
        // row. Rows are sent back whole by the list and by the replies to create and PATCH, so a
        // password left in one would be sent too.
        for (const auto& m : b.Members())
            if (m.first != u"password")
                members.append(m);
        // The array starts empty, and the routes for mapped symbols then rewrite it as a whole.
        members.append({QStringLiteral("symbols"), ondel::io::ParseJson(QByteArray("[]"))});
        members.append({QStringLiteral("createdAt"), LqText(LqNow())});
        if (b.Has(u"password"))
            config.ConnectionPasswords.insert(id, b["password"].String());
        config.Connections.append(ConfigMerge("{}", members));
        ConfigAudit(broker, staff, QStringLiteral("LP_CONNECTION_CREATED"), QStringLiteral("Connection created"), QStringLiteral("LP_CONNECTION"), id, {});
        return Reply::Json(LqWithProvider(config, config.Connections.last()), 201);
    }});
    router.Add({Method::Patch, "/api/manage/lp-connections/*", StaffFamily::Config, [&broker, &config](StaffCall& staff) {
        const int i = LqIndex(config.Connections, staff.Arg());
        if (i < 0)
            return Reply::Error(404, "LP_CONNECTION_NOT_FOUND", "No such connection");
        const JsonElement& b = staff.Http.Body;
        if (auto refusal = ConfigCheck(b, ConnectionFields))
            return *refusal;
        // The same split as on create: without it the merge would write the password into the row
        // that the reply sends.
        QList<std::pair<QString, JsonElement>> members;
        for (const auto& m : b.Members())
            if (m.first != u"password")
                members.append(m);
        // Replaces the earlier password only when the body has one; a PATCH without the field
        // leaves it as it was.
        if (b.Has(u"password"))
            config.ConnectionPasswords.insert(staff.Arg(), b["password"].String());
        config.Connections[i] = ConfigMerge(config.Connections[i], members);
        ConfigAudit(broker, staff, QStringLiteral("LP_CONNECTION_UPDATED"), QStringLiteral("Connection updated"), QStringLiteral("LP_CONNECTION"),
                    staff.Arg(), {});
        return Reply::Json(LqWithProvider(config, config.Connections[i]));
    }});
    router.Add({Method::Delete, "/api/manage/lp-connections/*", StaffFamily::Config, [&broker, &config](StaffCall& staff) {
        const int i = LqIndex(config.Connections, staff.Arg());
        if (i < 0)
            return Reply::Error(404, "LP_CONNECTION_NOT_FOUND", "No such connection");
        config.Connections.removeAt(i);
        // The password lives outside the row, so it has to be removed by hand or it would stay
        // behind under an id that no longer exists.
        config.ConnectionPasswords.remove(staff.Arg());
        ConfigAudit(broker, staff, QStringLiteral("LP_CONNECTION_DELETED"), QStringLiteral("Connection deleted"), QStringLiteral("LP_CONNECTION"),
                    staff.Arg(), {});
        return Reply::Json("{\"ok\":true}");
    }});
    // Offers starting values for a new mapping; nothing is stored.
    router.Add({Method::Get, "/api/manage/lp-connections/symbol-defaults", StaffFamily::ConfigRead, [&broker](StaffCall& staff) {
        const QString id = staff.Http.Query(QStringLiteral("symbolId"));
        for (const SymbolSpec& s : broker.Prices->Symbols()) {
            if (s.Id != id)
                continue;
            JsonWriter w;
            w.BeginObject().Key("symbolId").String(s.Id).Key("symbolName").String(s.Name).Key("contractSize").String(QString::number(s.ContractSize, 'f', 0));
            // Turns lots into units: a minimum of 0.01 lots with a contract size of 100000 gives
            // "1000". The text has no decimals, so the results are rounded to whole units.
            w.Key("minUnits").String(QString::number(s.MinLot * s.ContractSize, 'f', 0)).Key("stepUnits").String(QString::number(s.LotStep * s.ContractSize, 'f', 0));
            w.EndObject();
            return Reply::Json(w.Take());
        }
        return Reply::Error(404, "SYMBOL_NOT_FOUND", "No such symbol");
    }});
    // A connection symbol's id is the connection's id, "/" and the symbol's id.
    router.Add({Method::Post, "/api/manage/lp-connections/*/symbols", StaffFamily::Config, [&broker, &config](StaffCall& staff) {
        const int i = LqIndex(config.Connections, staff.Arg());
        if (i < 0)
            return Reply::Error(404, "LP_CONNECTION_NOT_FOUND", "No such connection");
        const JsonElement& b = staff.Http.Body;
        // symbolId is required to name a symbol of the price source, which is looked up just
        // below; a later PATCH of the mapping checks the numbers and the venue id only.
        QList<ConfigField> fields = ConnSymbolFields;
        fields.append({"symbolId", ConfigKind::Text});
        if (auto refusal = ConfigCheck(b, fields))
            return *refusal;
        if (!LqSymbolKnown(broker, b["symbolId"].String()))
            return StaffFieldError(QStringLiteral("symbolId"), QStringLiteral("no such symbol"));
        const JsonElement connection = ondel::io::ParseJson(config.Connections[i]);
        // For the connection lpc-prime and a symbol with the id eurusd this gives
        // "lpc-prime/eurusd", so one symbol can be mapped on several connections and still have
        // distinct ids.
        const QString id = staff.Arg() + u'/' + b["symbolId"].String();
        QList<QByteArray> symbols;
        // One pass both looks for a duplicate and collects the present symbols as text. Leaving
        // with 409 halfway is harmless because the row is written only after the loop.
        for (const JsonElement& s : connection["symbols"].Items()) {
            if (s["id"].String() == id)
                return Reply::Error(409, "LP_SYMBOL_EXISTS", "The symbol is mapped on this connection");
            symbols.append(s.ToJson());
        }
        QList<std::pair<QString, JsonElement>> members{{QStringLiteral("id"), LqText(id)}};
        members += b.Members();
        // The name shown is the symbol's id in capitals: eurusd becomes EURUSD. The routing list
        // derives its symbolName the same way.
        members.append({QStringLiteral("symbolName"), LqText(b["symbolId"].String().toUpper())});
        symbols.append(ConfigMerge("{}", members));
        // The symbols are nested in the connection's text, so the full array is rebuilt and merged
        // over the old one. Merging just the new symbol would lose the others.
        config.Connections[i] = ConfigMerge(config.Connections[i], {{QStringLiteral("symbols"), ondel::io::ParseJson("[" + symbols.join(',') + "]")}});
        return Reply::Json(symbols.last(), 201);
    }});
    // The common part of changing and deleting a mapped symbol. It rebuilds the connection's array
    // and passes the matching symbol to the callback, which returns the new text to keep it or
    // nothing to drop it. Order is kept, and the other symbols are copied unchanged.
    const auto connSymbol = [&config](StaffCall& staff, const std::function<std::optional<QByteArray>(const JsonElement&)>& change) {
        const int i = LqIndex(config.Connections, staff.Arg(0));
        if (i < 0)
            return Reply::Error(404, "LP_CONNECTION_NOT_FOUND", "No such connection");
        QList<QByteArray> symbols;
        bool found = false;
        for (const JsonElement& s : ondel::io::ParseJson(config.Connections[i])["symbols"].Items()) {
            // The second path argument is compared with the whole stored id, connection part
            // included.
            if (s["id"].String() != staff.Arg(1)) {
                symbols.append(s.ToJson());
                continue;
            }
            found = true;
            if (const auto changed = change(s))
                symbols.append(*changed);
        }
        // Tells an unknown symbol from a deleted one, since both leave nothing new in the list.
        // The row has not been written at this point.
        if (!found)
            return Reply::Error(404, "LP_SYMBOL_NOT_FOUND", "No such connection symbol");
        config.Connections[i] = ConfigMerge(config.Connections[i], {{QStringLiteral("symbols"), ondel::io::ParseJson("[" + symbols.join(',') + "]")}});
        return Reply::Json("{\"ok\":true}");
    };
    router.Add({Method::Patch, "/api/manage/lp-connections/*/symbols/*", StaffFamily::Config, [connSymbol](StaffCall& staff) {
        if (auto refusal = ConfigCheck(staff.Http.Body, ConnSymbolFields))
            return *refusal;
        // Merges the body over the present symbol, so fields that were not sent keep their values.
        // The callback may capture staff by reference because it runs before connSymbol returns.
        return connSymbol(staff, [&staff](const JsonElement& s) { return std::optional<QByteArray>(ConfigMerge(s.ToJson(), staff.Http.Body.Members())); });
    }});
    router.Add({Method::Delete, "/api/manage/lp-connections/*/symbols/*", StaffFamily::Config, [connSymbol](StaffCall& staff) {
        // The empty optional makes connSymbol leave the symbol out of the rebuilt array.
        return connSymbol(staff, [](const JsonElement&) { return std::optional<QByteArray>(); });
    }});

    // ---- routing rules ----
    router.Add({Method::Get, "/api/manage/lp-routing", StaffFamily::ConfigRead, [&broker, &config](StaffCall&) {
        QList<QByteArray> rows;
        for (const QByteArray& r : config.Routing) {
            const JsonElement rule = ondel::io::ParseJson(r);
            // Groups belong to the broker's office data, not to this config, so their name and
            // category are looked up at read time. If the group is not found, an empty element
            // supplies the two members.
            const int g = ConfigGroupIndex(broker, rule["groupId"].String());
            const JsonElement group = g >= 0 ? ondel::io::ParseJson(broker.Office->Groups[g]) : JsonElement();
            rows.append(ConfigMerge(LqWithProvider(config, r), {{QStringLiteral("symbolName"), LqText(rule["symbolId"].String().toUpper())},
                                                                {QStringLiteral("groupName"), LqText(group["name"].String())},
                                                                {QStringLiteral("groupCategory"), LqText(group["category"].String())}}));
        }
        return Reply::Json("[" + rows.join(',') + "]");
    }});
    // Shared by create and PATCH. An absent or empty groupId passes, so a rule can exist without a
    // group; any other value must name a known group.
    const auto routingCheck = [&broker](const JsonElement& b) -> std::optional<Reply> {
        if (b.Has(u"groupId") && !b["groupId"].String().isEmpty() && ConfigGroupIndex(broker, b["groupId"].String()) < 0)
            return StaffFieldError(QStringLiteral("groupId"), QStringLiteral("no such group"));
        return std::nullopt;
    };
    router.Add({Method::Post, "/api/manage/lp-routing", StaffFamily::Config, [&broker, &config, routingCheck](StaffCall& staff) {
        const JsonElement& b = staff.Http.Body;
        QList<ConfigField> fields = RoutingFields;
        // The provider and the symbol are asked for and looked up on create only, so the shared
        // list leaves them out.
        fields += QList<ConfigField>{{"liquidityProviderId", ConfigKind::Text}, {"symbolId", ConfigKind::Text}};
        if (auto refusal = ConfigCheck(b, fields))
            return *refusal;
        if (auto refusal = LqProviderRefusal(config, b["liquidityProviderId"]))
            return *refusal;
        if (!LqSymbolKnown(broker, b["symbolId"].String()))
            return StaffFieldError(QStringLiteral("symbolId"), QStringLiteral("no such symbol"));
        if (auto refusal = routingCheck(b))
            return *refusal;
        const QString id = config.NewId("lpr-");
        QList<std::pair<QString, JsonElement>> members{{QStringLiteral("id"), LqText(id)}};
        members += b.Members();
        members.append({QStringLiteral("createdAt"), LqText(LqNow())});
        // The stored row holds ids only. The reply sends it as it is, without the provider, symbol
        // and group names that the list route adds.
        config.Routing.append(ConfigMerge("{}", members));
        ConfigAudit(broker, staff, QStringLiteral("LP_ROUTING_CREATED"), QStringLiteral("Routing rule created"), QStringLiteral("LP_ROUTING"), id, {});
        return Reply::Json(config.Routing.last(), 201);
    }});
    router.Add({Method::Patch, "/api/manage/lp-routing/*", StaffFamily::Config, [&broker, &config, routingCheck](StaffCall& staff) {
        const int i = LqIndex(config.Routing, staff.Arg());
        if (i < 0)
            return Reply::Error(404, "LP_ROUTING_NOT_FOUND", "No such routing rule");
        if (auto refusal = ConfigCheck(staff.Http.Body, RoutingFields))
            return *refusal;
        if (auto refusal = routingCheck(staff.Http.Body))
            return *refusal;
        // Both checks have passed by now, so a bad group leaves the old rule untouched. Members
        // that were not sent stay as they were.
        config.Routing[i] = ConfigMerge(config.Routing[i], staff.Http.Body.Members());
        ConfigAudit(broker, staff, QStringLiteral("LP_ROUTING_UPDATED"), QStringLiteral("Routing rule updated"), QStringLiteral("LP_ROUTING"), staff.Arg(), {});
        return Reply::Json(config.Routing[i]);
    }});
    router.Add({Method::Delete, "/api/manage/lp-routing/*", StaffFamily::Config, [&broker, &config](StaffCall& staff) {
        const int i = LqIndex(config.Routing, staff.Arg());
        if (i < 0)
            return Reply::Error(404, "LP_ROUTING_NOT_FOUND", "No such routing rule");
        config.Routing.removeAt(i);
        ConfigAudit(broker, staff, QStringLiteral("LP_ROUTING_DELETED"), QStringLiteral("Routing rule deleted"), QStringLiteral("LP_ROUTING"), staff.Arg(), {});
        return Reply::Json("{\"ok\":true}");
    }});

    // ---- mirror rules ----
    router.Add({Method::Get, "/api/manage/mirror-rules", StaffFamily::ConfigRead, [&config](StaffCall&) {
        // Unlike the provider, connection and routing lists, which are bare arrays, this one is
        // wrapped in an object; with no rules it is {"rows":[]}.
        return Reply::Json("{\"rows\":[" + config.MirrorRules.join(',') + "]}");
    }});
    router.Add({Method::Post, "/api/manage/mirror-rules", StaffFamily::Config, [&broker, &config](StaffCall& staff) {
        const JsonElement& b = staff.Http.Body;
        if (auto refusal = ConfigCheck(b, MirrorFields))
            return *refusal;
        // The account must exist when the rule is created; this is checked before an id is drawn.
        if (!broker.Accounts.Find(b["targetAccountId"].String()))
            return StaffFieldError(QStringLiteral("targetAccountId"), QStringLiteral("no such account"));
        const QString id = config.NewId("mr-");
        QList<std::pair<QString, JsonElement>> members{{QStringLiteral("id"), LqText(id)}};
        members += b.Members();
        // A new rule has both status and killedAt from the start, so PATCH only replaces members
        // that are already there.
        members += QList<std::pair<QString, JsonElement>>{{QStringLiteral("status"), LqText(QStringLiteral("ACTIVE"))},
                                                          {QStringLiteral("createdAt"), LqText(LqNow())},
                                                          {QStringLiteral("killedAt"), ondel::io::ParseJson(QByteArray("null"))}};
        config.MirrorRules.append(ConfigMerge("{}", members));
        ConfigAudit(broker, staff, QStringLiteral("MIRROR_RULE_CREATED"), QStringLiteral("Mirror rule created"), QStringLiteral("MIRROR_RULE"), id, {});
        return Reply::Json(config.MirrorRules.last(), 201);
    }});
    // "status": "KILLED" stops a rule and stamps killedAt; "ACTIVE" brings it back.
    router.Add({Method::Patch, "/api/manage/mirror-rules/*", StaffFamily::Config, [&broker, &config](StaffCall& staff) {
        const int i = LqIndex(config.MirrorRules, staff.Arg());
        if (i < 0)
            return Reply::Error(404, "MIRROR_RULE_NOT_FOUND", "No such mirror rule");
        const JsonElement& b = staff.Http.Body;
        QList<ConfigField> fields = MirrorFields;
        fields.append({"status", ConfigKind::Text});
        if (auto refusal = ConfigCheck(b, fields))
            return *refusal;
        // A copy, because killedAt is added to what the client sent.
        QList<std::pair<QString, JsonElement>> members = b.Members();
        if (b.Has(u"status")) {
            const QString status = b["status"].String();
            if (status != u"ACTIVE" && status != u"KILLED")
                return StaffFieldError(QStringLiteral("status"), QStringLiteral("ACTIVE or KILLED"));
            // The time follows the status: KILLED stamps the present moment, also when the rule
            // was killed before, and ACTIVE sets it back to null. A PATCH without a status changes
            // neither.
            members.append({QStringLiteral("killedAt"), status == u"KILLED" ? LqText(LqNow()) : ondel::io::ParseJson(QByteArray("null"))});
        }
        config.MirrorRules[i] = ConfigMerge(config.MirrorRules[i], members);
        ConfigAudit(broker, staff, QStringLiteral("MIRROR_RULE_UPDATED"), QStringLiteral("Mirror rule updated"), QStringLiteral("MIRROR_RULE"),
                    staff.Arg(), b["status"].String());
        return Reply::Json(config.MirrorRules[i]);
    }});
    router.Add({Method::Delete, "/api/manage/mirror-rules/*", StaffFamily::Config, [&broker, &config](StaffCall& staff) {
        const int i = LqIndex(config.MirrorRules, staff.Arg());
        if (i < 0)
            return Reply::Error(404, "MIRROR_RULE_NOT_FOUND", "No such mirror rule");
        config.MirrorRules.removeAt(i);
        ConfigAudit(broker, staff, QStringLiteral("MIRROR_RULE_DELETED"), QStringLiteral("Mirror rule deleted"), QStringLiteral("MIRROR_RULE"), staff.Arg(), {});
        return Reply::Json("{\"ok\":true}");
    }});

    // ---- bridge, feed, engine ----
    router.Add({Method::Get, "/api/manage/liquidity/status", StaffFamily::ConfigRead, [&broker, &config](StaffCall&) {
        return Reply::Json(LqBridge(broker, config));
    }});
    router.Add({Method::Get, "/api/manage/feed-health", StaffFamily::ConfigRead, [&broker, &config](StaffCall&) {
        return Reply::Json(LqFeedHealth(broker, config));
    }});
    router.Add({Method::Get, "/api/manage/accounts/*/engine-live", StaffFamily::ConfigRead, [&config](StaffCall& staff) {
        JsonWriter w;
        // An account that was never switched has no entry and reads as false; reading does not add
        // one.
        w.BeginObject().Key("accountId").String(staff.Arg()).Key("enabled").Bool(config.EngineLive.value(staff.Arg(), false)).EndObject();
        return Reply::Json(w.Take());
    }, false, LqAccountArg});
    router.Add({Method::Patch, "/api/manage/accounts/*/engine-live", StaffFamily::Config, [&broker, &config](StaffCall& staff) {
        const JsonElement& b = staff.Http.Body;
        if (auto refusal = ConfigCheck(b, {{"enabled", ConfigKind::Flag}, {"reason", ConfigKind::Text}}))
            return *refusal;
        // Checked apart from ConfigCheck because the value is dereferenced below, and
        // dereferencing an empty optional is undefined. The switch must be a real true or false.
        if (!b["enabled"].IsBool())
            return StaffFieldError(QStringLiteral("enabled"), QStringLiteral("true or false"));
        // A reason of blanks alone is refused, since the trimmed text becomes the detail of the
        // audit entry.
        if (b["reason"].String().trimmed().isEmpty())
            return StaffFieldError(QStringLiteral("reason"), QStringLiteral("is required for the audit trail"));
        // Keyed by the account id from the path. Switching off stores false instead of removing
        // the entry, and both read the same.
        config.EngineLive.insert(staff.Arg(), *b["enabled"].Bool());
        ConfigAudit(broker, staff, QStringLiteral("ENGINE_LIVE_TOGGLED"), *b["enabled"].Bool() ? QStringLiteral("Engine live on") : QStringLiteral("Engine live off"),
                    QStringLiteral("ACCOUNT"), staff.Arg(), b["reason"].String().trimmed());
        JsonWriter w;
        w.BeginObject().Key("accountId").String(staff.Arg()).Key("enabled").Bool(*b["enabled"].Bool()).EndObject();
        return Reply::Json(w.Take());
    }, false, LqAccountArg});

    // {"provider": id | "feed": symbol | "service": "core" | "gateway" | "alerts", "down": bool}
    AddRoute(http, broker, "/dev/liquidity-down", Method::Post, [&broker, &config](const Call& call) {
        // One call marks one target. If several are sent, provider wins over feed and feed over
        // service. Provider ids go in bare and the others with a prefix, so a feed cannot clash
        // with a service: {"feed":"EURUSD","down":true} stores "feed:EURUSD", which the feed
        // report looks up.
        QString key;
        if (call.Body["provider"].IsString())
            key = call.Body["provider"].String();
        else if (call.Body["feed"].IsString())
            key = QStringLiteral("feed:") + call.Body["feed"].String();
        else if (call.Body["service"].IsString())
            key = QStringLiteral("service:") + call.Body["service"].String();
        // The down flag has to be an actual boolean, as it is dereferenced next; a missing one is
        // refused, not read as false.
        if (key.isEmpty() || !call.Body["down"].IsBool())
            return Reply::Error(400, "INVALID_REQUEST", "provider, feed or service, and down");
        const bool down = *call.Body["down"].Bool();
        // Must be worked out before the set is changed, or it would always be false. Repeating a
        // call that changes nothing then sends no event.
        const bool changed = down != config.Down.contains(key);
        if (down)
            config.Down.insert(key);
        else
            config.Down.remove(key);
        // A provider going down or up changes the bridge's state: the staff stream tells the back office.
        if (changed && call.Body["provider"].IsString())
            broker.Streams->PublishStaff(QByteArrayLiteral(R"({"type":"dealing.bridge_status"})"));
        return Reply::Json("{\"ok\":true}");
    });
}
