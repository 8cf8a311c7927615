/*
 * Translates between the broker-configuration calls and the server's JSON in both directions. The
 * body builders turn records and loose arguments into lists of keys in a fixed order, and the
 * readers turn an answered element into records, with empty lists or blank records where the shape
 * does not fit. MovePreview works on a whole result instead of an element, because one kind of
 * failure has to become a value there. The methods are static and share no state, so they can be
 * called in any order.
 */
#include "shared/backoffice/client/BrokerAnswers.h"

#include "shared/backoffice/records/BoFields.h"

namespace ondel::backoffice {

using io::JsonElement;

BrokerAnswers::Result<GroupMovePreview::Figures> BrokerAnswers::MovePreview(const Result<Json>& r) {
    using Figures = GroupMovePreview::Figures;
    if (r.Ok())
        return Result<Figures>::Success(GroupMovePreview::FromJson(r.Value()), r.Status());
    const QString body = r.ErrorBody();
    // Both the status and the code must match, so a 409 with another cause stays a failure. The
    // code is looked for in the raw text before anything is parsed; a body that contains it but is
    // not valid JSON falls through to the failure at the end.
    if (r.Status() == 409 && body.contains(GroupMovePreview::BelowStopOutCode)) {
        const io::JsonDocument doc = io::JsonDocument::Parse(body);
        if (doc.IsValid()) {
            const JsonElement root = doc.Root();
            Figures f;
            f.BelowStopOut = true;
            // Only a JSON string counts as a reason, and "reason" goes before "error". A body with
            // "error": "X" and no "reason" gives X; one with "reason": 5 and no "error" gives the
            // result's own error text.
            f.Reason = root.Get(u"reason").IsString() ? root.Get(u"reason").String()
                       : root.Get(u"error").IsString() ? root.Get(u"error").String()
                                                        : r.Error();
            // The refusal comes back as a success, so a caller has to look at BelowStopOut or the
            // 409 before it treats the move as allowed.
            return Result<Figures>::Success(f, 409);
        }
    }
    // The failure is rebuilt for another value type, so error, status, body and delivery state are
    // each carried over by hand. Without the last call the caller would lose what r knew about the
    // delivery.
    return Result<Figures>::Fail(r.Error(), r.Status(), body).WithDelivery(r.DeliveryState());
}

api::JsonBody::Object BrokerAnswers::SymbolSaveBody(const BrokerSymbol& s) {
    using api::JsonBody;
    const auto orNull = [](const QString& text) { return text.isEmpty() ? JsonBody::Value() : JsonBody::Value(text); };
    JsonBody::Object body{{"symbolId", s.SymbolId},
                          {"spreadMarkup", s.SpreadMarkup},
                          {"minLot", s.MinLot},
                          {"maxLot", s.MaxLot},
                          {"lotStep", s.LotStep},
                          {"swapLong", s.SwapLong},
                          {"swapShort", s.SwapShort},
                          {"enabled", s.Enabled},
                          {"commissionPerLot", s.CommissionPerLot},
                          {"maxExposure", orNull(s.MaxExposure)},
                          {"tradingMode", s.TradingMode},
                          {"hedgedMarginPct", s.HedgedMarginPct},
                          {"confirmBelowFloor", s.ConfirmBelowFloor},
                          {"stopLevel", JsonBody::Value(s.StopLevel)}};
    // There are three cases: with no cap reported the key is left out, an absent or blank cap is
    // sent as null, and other text is sent exactly as held. Trimming serves only the blank test,
    // so " 5 " goes out with its spaces.
    if (s.SlippageCapPresent)
        body.emplace_back(QStringLiteral("maxSlippagePoints"), orNull(s.MaxSlippagePoints.value_or(QString()).trimmed().isEmpty()
                                                                         ? QString()
                                                                         : *s.MaxSlippagePoints));
    if (s.Bo1101) {
        // An absent optional becomes null while an empty text stays an empty text. This differs
        // from orNull above, which turns empty text into null.
        const auto text = [](const std::optional<QString>& v) { return JsonBody::Value(v); };
        body.emplace_back(QStringLiteral("tickSize"), text(s.TickSize));
        body.emplace_back(QStringLiteral("tickValue"), text(s.TickValue));
        body.emplace_back(QStringLiteral("marginCurrency"), text(s.MarginCurrency));
        body.emplace_back(QStringLiteral("profitCurrency"), text(s.ProfitCurrency));
        body.emplace_back(QStringLiteral("executionMode"), text(s.ExecutionMode));
        body.emplace_back(QStringLiteral("fillPolicy"), text(s.FillPolicy));
        body.emplace_back(QStringLiteral("swapType"), text(s.SwapType));
        body.emplace_back(QStringLiteral("tripleSwapDay"), JsonBody::Value(s.TripleSwapDay));
        body.emplace_back(QStringLiteral("freezeLevel"), JsonBody::Value(s.FreezeLevel));
        body.emplace_back(QStringLiteral("marginInitial"), text(s.MarginInitial));
        body.emplace_back(QStringLiteral("marginMaintenance"), text(s.MarginMaintenance));
        body.emplace_back(QStringLiteral("description"), text(s.Description));
        body.emplace_back(QStringLiteral("displayOrder"), JsonBody::Value(s.DisplayOrder));
    }
    return body;
}

api::JsonBody::Object BrokerAnswers::SymbolOrderBody(const QList<std::pair<QString, int>>& order) {
    using api::JsonBody;
    JsonBody::Array rows;
    // The number sent is the one held in the pair, not the pair's place in the list: (A, 20), (B,
    // 10) goes out as A with 20, then B with 10. Gaps and duplicates pass through unchanged.
    for (const auto& [id, displayOrder] : order)
        rows.emplace_back(JsonBody::Object{{"id", id}, {"displayOrder", displayOrder}});
    return JsonBody::Object{{"order", JsonBody::Value(std::move(rows))}};
}

api::JsonBody::Object BrokerAnswers::SessionsBody(const QList<TradingSession>& sessions) {
    using api::JsonBody;
    JsonBody::Array rows;
    for (const TradingSession& s : sessions)
        rows.emplace_back(JsonBody::Object{{"dayOfWeek", s.DayOfWeek}, {"openTime", s.OpenTime}, {"closeTime", s.CloseTime}});
    return JsonBody::Object{{"sessions", JsonBody::Value(std::move(rows))}};
}

api::JsonBody::Object BrokerAnswers::WeekBody(const QList<SymbolSession>& sessions) {
    using api::JsonBody;
    JsonBody::Array rows;
    for (const SymbolSession& s : sessions)
        rows.emplace_back(JsonBody::Object{{"kind", s.Kind}, {"dayOfWeek", s.DayOfWeek}, {"openTime", s.OpenTime}, {"closeTime", s.CloseTime}});
    return JsonBody::Object{{"sessions", JsonBody::Value(std::move(rows))}};
}

QList<TradingSession> BrokerAnswers::SessionRows(const Json& answer) {
    return bo::ItemsOf<TradingSession>(answer, [](const JsonElement& item) {
        // The fields are filled by position, so this order must follow the declaration of
        // TradingSession. Both times are read as text, and swapping them would still compile.
        return TradingSession{bo::Str(item.Get(u"id")), bo::Int(item.Get(u"dayOfWeek")), bo::Str(item.Get(u"openTime")),
                              bo::Str(item.Get(u"closeTime"))};
    });
}

QList<SymbolSession> BrokerAnswers::WeekRows(const Json& answer) { return bo::ItemsOf<SymbolSession>(answer, &SymbolSession::FromJson); }

QList<SymbolHoursPreset> BrokerAnswers::Presets(const Json& answer) {
    // The reader must return a preset for every item it is given, so a refused item becomes a
    // blank one and the refusal itself is dropped. Callers have to expect blank entries.
    return bo::ItemsOf<SymbolHoursPreset>(answer, [](const JsonElement& item) {
        ReadResult<SymbolHoursPreset> one = SymbolHoursPreset::FromJson(item);
        return one.Ok() ? one.Take() : SymbolHoursPreset{};
    });
}

RiskRadar BrokerAnswers::Radar(const Json& answer) {
    RiskRadar radar;
    // Both accepted shapes are reduced to one element here. Any other answer becomes a default
    // element, which gives an empty list of rows.
    const JsonElement rows = answer.IsArray() ? answer : answer.IsObject() ? answer.Get(u"rows") : JsonElement();
    radar.Rows = bo::ItemsOf<RiskRadarRow>(rows, [](const JsonElement& item) {
        ReadResult<RiskRadarRow> one = RiskRadarRow::FromJson(item);
        return one.Ok() ? one.Take() : RiskRadarRow{};
    });
    // A bare array has no place for clusters, so they are read only from the object form.
    if (answer.IsObject())
        radar.Clusters = bo::ItemsOf<SameIpCluster>(answer.Get(u"sameIpClusters"), [](const JsonElement& item) {
            return SameIpCluster{bo::Str(item.Get(u"ipAddress")), bo::ItemsOf<SameIpAccount>(item.Get(u"accounts"), &SameIpAccount::FromJson)};
        });
    return radar;
}

api::JsonBody::Object BrokerAnswers::ProviderPatchBody(const std::optional<QString>& status, const std::optional<QString>& notes) {
    using api::JsonBody;
    // With neither argument given the body is still "notes": null, not an empty object. With a
    // status and no notes, the "notes" key is left out altogether.
    if (!status)
        return JsonBody::Object{{"notes", JsonBody::Value(notes)}};
    JsonBody::Object body{{"status", *status}};
    if (notes)
        body.emplace_back(QStringLiteral("notes"), *notes);
    return body;
}

api::JsonBody::Object BrokerAnswers::RoutingRuleBody(const QString& providerId, const QString& symbolId, int priority, const QString& notes,
                                                     const std::optional<QString>& groupId, const std::optional<QString>& weight,
                                                     bool enabled) {
    using api::JsonBody;
    JsonBody::Object body{{"liquidityProviderId", providerId}, {"symbolId", symbolId}, {"priority", priority}, {"notes", notes}, {"enabled", enabled}};
    // An absent group or weight leaves its key out of the body; it is not sent as null, as the
    // type of a coverage order is.
    if (groupId)
        body.emplace_back(QStringLiteral("groupId"), *groupId);
    if (weight)
        body.emplace_back(QStringLiteral("weight"), *weight);
    return body;
}

QString BrokerAnswers::KilledAt(const Json& answer, const QString& ruleId) {
    const JsonElement rules = answer.IsArray() ? answer : answer.IsObject() ? answer.Get(u"rows") : JsonElement();
    // The first rule with a matching id decides, and later duplicates are not read. An empty
    // result does not tell whether the rule was found, since a found rule can carry an empty
    // "killedAt".
    for (const JsonElement& rule : rules.Items())
        if (bo::Str(rule.Get(u"id")) == ruleId)
            return rule.IsObject() ? bo::Str(rule.Get(u"killedAt")) : QString();
    return QString();
}

api::JsonBody::Object BrokerAnswers::CoverageOrderBody(const QString& symbol, const QString& side, const QString& volume,
                                                       const QString& slPrice, const QString& tpPrice,
                                                       const std::optional<QString>& type, const QString& price) {
    using api::JsonBody;
    // The "type" key is written even when no type is given, with null as its value, whereas the
    // three prices below are left out when they do not apply.
    JsonBody::Object body{{"symbol", symbol}, {"side", side}, {"volume", volume}, {"type", JsonBody::Value(type)}};
    // An absent optional is unequal to any text, so an order without a type still sends its price.
    // The comparison respects case: "MARKET" with price "1.08" drops the price, while "market"
    // keeps it.
    if (type != QStringLiteral("MARKET") && !price.isEmpty())
        body.emplace_back(QStringLiteral("price"), price);
    if (!slPrice.isEmpty())
        body.emplace_back(QStringLiteral("slPrice"), slPrice);
    if (!tpPrice.isEmpty())
        body.emplace_back(QStringLiteral("tpPrice"), tpPrice);
    return body;
}

}  // namespace ondel::backoffice
