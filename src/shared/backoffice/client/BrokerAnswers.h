#pragma once

#include "shared/api/ApiResult.h"
#include "shared/api/records/JsonBody.h"
#include "shared/backoffice/accounts/GroupMovePreview.h"
#include "shared/backoffice/records/BrokerSymbol.h"
#include "shared/backoffice/records/RiskRadarRow.h"
#include "shared/backoffice/records/SymbolSession.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// The typed answers and request bodies of the broker-configuration operations (groups, symbols, risk,
// coverage, liquidity). Pure: never throws, never fails on a missing or mistyped key.
class BrokerAnswers {
public:
    using Json = io::JsonElement;
    template <typename T>
    using Result = api::ApiResult<T>;

    // An ok answer read as it is; a 409 naming LEVERAGE_MOVE_BELOW_STOPOUT in a JSON body is the preview of a
    // move below stop-out (Ok, status 409); any other failure keeps its error, body and status.
    static Result<GroupMovePreview::Figures> MovePreview(const Result<Json>& r);

    // The save body of one symbol, keys in the server's order: the extended contract fields only when the
    // symbol was read with them (Bo1101), the slippage cap only when the server reported one.
    static api::JsonBody::Object SymbolSaveBody(const BrokerSymbol& symbol);
    static api::JsonBody::Object SymbolOrderBody(const QList<std::pair<QString, int>>& order);
    // Sessions without their ids; the week's sessions with their kind.
    static api::JsonBody::Object SessionsBody(const QList<TradingSession>& sessions);
    static api::JsonBody::Object WeekBody(const QList<SymbolSession>& sessions);
    // Session rows of an array answer, day rounded halves to even; anything but an array gives none.
    static QList<TradingSession> SessionRows(const Json& answer);
    static QList<SymbolSession> WeekRows(const Json& answer);
    // Presets of an array answer; an item that is no object keeps its place as an empty preset.
    static QList<SymbolHoursPreset> Presets(const Json& answer);

    // The radar's rows (a bare array, or "rows") and its same-IP clusters; shapes that do not fit give empty
    // lists, and a row the reader refuses keeps its place as an empty row.
    static RiskRadar Radar(const Json& answer);

    // A coverage order: type null when none is given; the price only when the type is not exactly "MARKET"
    // and the price is not empty; stop-loss and take-profit only when not empty.
    // The provider patch chooses its body by absence: no status sends notes (null when none); a status sends
    // status, then notes when given. An empty text counts as given.
    static api::JsonBody::Object ProviderPatchBody(const std::optional<QString>& status, const std::optional<QString>& notes);
    // Five keys, then groupId and weight each only when given (an empty text is given).
    static api::JsonBody::Object RoutingRuleBody(const QString& providerId, const QString& symbolId, int priority, const QString& notes,
                                                 const std::optional<QString>& groupId, const std::optional<QString>& weight, bool enabled);
    // The "killedAt" of the rule whose id is exactly ruleId in a mirror-rule list (an array or "rows"); empty
    // for any other answer.
    static QString KilledAt(const Json& answer, const QString& ruleId);
    static api::JsonBody::Object CoverageOrderBody(const QString& symbol, const QString& side, const QString& volume,
                                                   const QString& slPrice, const QString& tpPrice,
                                                   const std::optional<QString>& type, const QString& price);
};

}  // namespace ondel::backoffice
