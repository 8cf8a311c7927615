/*
 * Carries the back-office calls for liquidity providers, their connections and symbols, routing
 * rules, mirror rules, bridge and feed status, and an account's live-engine switch. Reads name a
 * path and turn the answer into records through a FromJson reader, or hand back the raw JSON.
 * Writes go through Send with an operation, the ids it applies to in order, and a body or nullopt.
 * Two saves first compare a stored record with an edited draft and may end without a request.
 * Parameters are taken by value because a coroutine's frame keeps its own copies across each wait,
 * while a reference could outlive the caller's object.
 */
#include "shared/backoffice/client/BackOfficeClient.h"

namespace ondel::backoffice {

using api::JsonBody;

namespace {
const QString ProvidersPath = QStringLiteral("/api/manage/liquidity-providers");
const QString RoutingPath = QStringLiteral("/api/manage/lp-routing");
const QString MirrorPath = QStringLiteral("/api/manage/mirror-rules");
const QString AccountsBase = QStringLiteral("/api/manage/accounts");
}  // namespace

BackOfficeClient::Task<QList<LiquidityProvider>> BackOfficeClient::FetchLiquidityProvidersAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<LiquidityProvider>(ProvidersPath, &LiquidityProvider::FromJson, cancel);
}

// All six keys are sent every time, so a field left blank goes out as an empty string, not as a
// missing key.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::CreateLiquidityProviderAsync(QString name, QString protocol, QString contactName,
                                                                                       QString contactEmail, QString contactPhone,
                                                                                       QString notes, std::stop_token cancel) {
    JsonBody::Object body{{"name", name},           {"protocol", protocol},         {"contactName", contactName},
                          {"contactEmail", contactEmail}, {"contactPhone", contactPhone}, {"notes", notes}};
    co_return co_await Send({C::ProviderCreate}, std::move(body), cancel);
}

// Both fields are optional and ProviderPatchBody decides what they become. There is no empty-body
// shortcut here, unlike UpdateLpConnectionAsync: a call with neither field given still reaches
// Send.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PatchLiquidityProviderAsync(QString providerId, std::optional<QString> status,
                                                                                      std::optional<QString> notes, std::stop_token cancel) {
    JsonBody::Object body = BrokerAnswers::ProviderPatchBody(status, notes);
    co_return co_await Send({C::ProviderUpdate, providerId}, std::move(body), cancel);
}

// Uses the same operation as PatchLiquidityProviderAsync, but the body holds the name alone, so
// status and notes are not mentioned in the request.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::RenameLiquidityProviderAsync(QString providerId, QString name,
                                                                                       std::stop_token cancel) {
    JsonBody::Object body{{"name", name}};
    co_return co_await Send({C::ProviderUpdate, providerId}, std::move(body), cancel);
}

// The nullopt says there is no body at all, which is not the same as passing an empty object; the
// other deletes here do likewise.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::DeleteLiquidityProviderAsync(QString providerId, std::stop_token cancel) {
    co_return co_await Send({C::ProviderDelete, providerId}, std::nullopt, cancel);
}

BackOfficeClient::Task<QList<LpConnection>> BackOfficeClient::FetchLpConnectionsAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<LpConnection>(LpConnPath, &LpConnection::FromJson, cancel);
}

// The caller builds the body and gives it up by move; no key in it is checked here before it goes
// out.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::CreateLpConnectionAsync(JsonBody::Object body, std::stop_token cancel) {
    co_return co_await Send({C::LpConnectionCreate}, JsonBody::Value(std::move(body)), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PatchLpConnectionAsync(QString connectionId, JsonBody::Object body,
                                                                                 std::stop_token cancel) {
    co_return co_await Send({C::LpConnectionUpdate, connectionId}, JsonBody::Value(std::move(body)), cancel);
}

// The stored record serves twice: as the baseline the draft is compared with, and as the source of
// the id to patch. A stale copy therefore yields a patch worked out against old values.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::UpdateLpConnectionAsync(LpConnection stored, LpConn::Draft edited,
                                                                                  std::stop_token cancel) {
    JsonBody::Object body = LpConn::Patch(stored, edited);
    // This success carries status 0 and a default Json, because no server was asked. A caller that
    // tests Ok() sees an ordinary success, but one that looks for a 2xx status or reads the value
    // must allow for this case.
    if (body.empty())
        co_return api::ApiResult<Json>::Success(Json(), 0);   // nothing changed: nothing to send
    co_return co_await PatchLpConnectionAsync(stored.Id, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::DeleteLpConnectionAsync(QString connectionId, std::stop_token cancel) {
    co_return co_await Send({C::LpConnectionDelete, connectionId}, std::nullopt, cancel);
}

// The three quantities stay text all the way into the body, so no number conversion here can round
// them. Their format is not checked here either.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::AddLpConnectionSymbolAsync(QString connectionId, QString symbolId, QString venueId,
                                                                                     QString contractSize, QString minUnits, QString stepUnits,
                                                                                     std::stop_token cancel) {
    JsonBody::Object body{{"symbolId", symbolId}, {"venueId", venueId}, {"contractSize", contractSize}, {"minUnits", minUnits},
                          {"stepUnits", stepUnits}};
    co_return co_await Send({C::LpSymbolAdd, connectionId}, std::move(body), cancel);
}

// The order of the ids matters: the connection comes first, then the symbol entry within it. That
// second id is connectionSymbolId, a different parameter from the symbolId that
// AddLpConnectionSymbolAsync puts in its body.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PatchLpConnectionSymbolAsync(QString connectionId, QString connectionSymbolId,
                                                                                       JsonBody::Object body, std::stop_token cancel) {
    co_return co_await Send({C::LpSymbolUpdate, connectionId, connectionSymbolId}, JsonBody::Value(std::move(body)), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::DeleteLpConnectionSymbolAsync(QString connectionId, QString connectionSymbolId,
                                                                                        std::stop_token cancel) {
    co_return co_await Send({C::LpSymbolDelete, connectionId, connectionSymbolId}, std::nullopt, cancel);
}

BackOfficeClient::Task<LpSymbolDefaults> BackOfficeClient::FetchLpSymbolDefaultsAsync(QString symbolId, std::stop_token cancel) {
    // The id goes into a query string, so it is escaped first. Unescaped, a symbol such as A&B
    // would end the parameter at A and start another one named B.
    const QString path = LpConnPath + QStringLiteral("/symbol-defaults?symbolId=") + api::ApiClient::Escape(symbolId);
    const Result<Json> r = co_await Get(path, cancel);
    // The result goes to Record without an Ok() test, so a failed read takes the same way out as a
    // good one.
    co_return Record<LpSymbolDefaults>(r, path, &LpSymbolDefaults::FromJson);
}

BackOfficeClient::Task<QList<LpRoutingRule>> BackOfficeClient::FetchLpRoutingAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<LpRoutingRule>(RoutingPath, &LpRoutingRule::FromJson, cancel);
}

// groupId and weight may be absent, and RoutingRuleBody receives them as optionals, so the
// difference between absent and blank is still there when the body is built.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::CreateRoutingRuleAsync(QString providerId, QString symbolId, int priority, QString notes,
                                                                                 std::optional<QString> groupId, std::optional<QString> weight,
                                                                                 bool enabled, std::stop_token cancel) {
    JsonBody::Object body = BrokerAnswers::RoutingRuleBody(providerId, symbolId, priority, notes, groupId, weight, enabled);
    co_return co_await Send({C::RoutingCreate}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PatchRoutingRuleAsync(QString ruleId, JsonBody::Object body, std::stop_token cancel) {
    co_return co_await Send({C::RoutingUpdate, ruleId}, JsonBody::Value(std::move(body)), cancel);
}

// Works like UpdateLpConnectionAsync: the draft is compared with the stored rule, an empty patch
// ends as a success with status 0, and anything else goes to PatchRoutingRuleAsync under the
// stored rule's id.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SaveRoutingRuleAsync(LpRoutingRule stored, LpRules::Draft edited, std::stop_token cancel) {
    JsonBody::Object body = LpRules::Patch(stored, edited);
    if (body.empty())
        co_return api::ApiResult<Json>::Success(Json(), 0);   // nothing changed: nothing to send
    co_return co_await PatchRoutingRuleAsync(stored.Id, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::DeleteRoutingRuleAsync(QString ruleId, std::stop_token cancel) {
    co_return co_await Send({C::RoutingDelete, ruleId}, std::nullopt, cancel);
}

// The only list read among the liquidity calls that also passes "rows" to ListAsync; dropping that
// argument changes how the answer is read.
BackOfficeClient::Task<QList<MirrorRule>> BackOfficeClient::FetchMirrorRulesAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<MirrorRule>(MirrorPath, &MirrorRule::FromJson, cancel, QStringLiteral("rows"));
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::CreateMirrorRuleAsync(JsonBody::Object body, std::stop_token cancel) {
    co_return co_await Send({C::MirrorCreate}, JsonBody::Value(std::move(body)), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PatchMirrorRuleAsync(QString ruleId, JsonBody::Object body, std::stop_token cancel) {
    co_return co_await Send({C::MirrorUpdate, ruleId}, JsonBody::Value(std::move(body)), cancel);
}

// Patches the planned rules one after another and pairs each rule's id with its own answer. A
// failed patch is recorded and the loop goes on, so the caller has to look at each entry. Rules
// the plan leaves out get no entry. With three rules to change and a stop requested while the
// second call is out, the list ends with two entries once that call returns, and the third rule is
// never sent.
QCoro::Task<QList<std::pair<QString, api::ApiResult<io::JsonElement>>>> BackOfficeClient::SetMirrorRulesEnabledAsync(QList<MirrorRule> rules,
                                                                                                                   bool enable,
                                                                                                                   std::stop_token cancel) {
    const CopyRuleMenu::BulkPlan plan = CopyRuleMenu::Plan(rules, enable);
    QList<std::pair<QString, api::ApiResult<Json>>> answers;
    for (const MirrorRule& rule : plan.Change) {
        // Tested before each call, the first included, so a stop requested beforehand gives an
        // empty list. Rules already patched are not rolled back.
        if (cancel.stop_requested())
            break;
        const QString id = rule.Id;   // the plan is ours: nothing in it changes while a call is out
        JsonBody::Object body{{"enabled", enable}};
        answers.append({id, co_await PatchMirrorRuleAsync(id, std::move(body), cancel)});
    }
    co_return answers;
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::DeleteMirrorRuleAsync(QString ruleId, std::stop_token cancel) {
    co_return co_await Send({C::MirrorDelete, ruleId}, std::nullopt, cancel);
}

// There is no request for a single rule here: the whole mirror list is read and KilledAt looks for
// ruleId in it. A failed read gives an empty string, so its status and error text do not reach the
// caller.
QCoro::Task<QString> BackOfficeClient::FetchMirrorKilledAtAsync(QString ruleId, std::stop_token cancel) {
    const Result<Json> r = co_await Get(MirrorPath, cancel);
    co_return r.Ok() ? BrokerAnswers::KilledAt(r.Value(), ruleId) : QString();
}

BackOfficeClient::Task<BridgeStatus> BackOfficeClient::FetchLiquidityStatusAsync(std::stop_token cancel) {
    const QString path = QStringLiteral("/api/manage/liquidity/status");
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<BridgeStatus>(r, path, &BridgeStatus::FromJson);
}

BackOfficeClient::Task<FeedHealth> BackOfficeClient::FetchFeedHealthAsync(std::stop_token cancel) {
    const QString path = QStringLiteral("/api/manage/feed-health");
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<FeedHealth>(r, path, &FeedHealth::FromJson);
}

// The account id becomes part of the path here, so Segment must accept it first. If it does not,
// the call ends with RefusedIdentifier and no request is made.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::FetchEngineLiveAsync(QString accountId, std::stop_token cancel) {
    const auto id = Segment(accountId);
    if (!id)
        co_return RefusedIdentifier<Json>();
    // Uses the checked segment, not the raw accountId; dereferencing it is valid only because the
    // empty case has already returned.
    co_return co_await Get(AccountsBase + u'/' + *id + QStringLiteral("/engine-live"), cancel);
}

// Takes the raw account id, since Send receives ids apart from any path. The reason is sent even
// when it is blank.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetEngineLiveAsync(QString accountId, bool enabled, QString reason,
                                                                             std::stop_token cancel) {
    JsonBody::Object body{{"enabled", enabled}, {"reason", reason}};
    co_return co_await Send({C::AccountEngineLive, accountId}, std::move(body), cancel);
}

}  // namespace ondel::backoffice
