// Sign-in, account, market data, orders, positions and closes.
#include "shared/api/ApiClient.h"

#include "shared/api/Changes.h"
#include "shared/api/records/JsonExt.h"
#include "shared/diagnostics/UiOps.h"

#include <QUrl>

namespace ondel::api {

using io::JsonElement;

namespace {

// The jar outlives a client closed while its sign-out was on the way.
void DropSessionCookie(CookieJar& cookies, const QString& host) {
    // Works from the jar and host it is given and reads nothing from a client. A host that makes
    // no valid URL leaves the jar untouched.
    const QUrl url(QStringLiteral("https://") + host + u'/');
    if (url.isValid() && !url.host().isEmpty())
        cookies.Expire(url, ApiClient::TradeSessionCookie, QDateTime::currentDateTimeUtc());
}

// Carries a failure over to another value type, for use on failed results only, since what it
// returns is always a failure. Error text, status and delivery state are kept; the error body,
// headers and server time are dropped. The delivery state has to be copied by hand because Fail
// sets it to Known, which would make a change with an unknown outcome look settled.
template <typename T>
ApiResult<T> TradeFailedAs(const ApiResult<JsonElement>& r) {
    return ApiResult<T>::Fail(r.Error(), r.Status(), QString()).WithDelivery(r.DeliveryState());
}

// Text parameters in these methods have no separate "absent" state: an empty text, null or not,
// means that the caller gave nothing.
bool TradeGiven(const QString& text) { return !text.isEmpty(); }

// A list answer: a bare array, or the array under the operation's key.
template <typename T>
QList<T> ReadList(const JsonElement& answer, QLatin1StringView key) {
    // An answer of any other shape gives an empty list, not an error. A caller that must tell "no
    // rows" from "wrong answer" has to check the shape first, as FetchOrdersAsync does.
    const JsonElement rows = answer.IsArray() ? answer : answer.IsObject() ? answer.Get(key) : JsonElement();
    QList<T> out;
    if (rows.IsArray()) {
        out.reserve(rows.Size());
        rows.ForEachItem([&out](const JsonElement& row) { out.append(T::FromJson(row)); });
    }
    return out;
}

// Prices are written rounded half away from zero to the symbol's digits, with exactly that many decimals.
QString FormatPrice(double price, int digits) {
    // A negative digit count works as 0 and one above 15 as 15. With 3 digits, 1.25 is written as
    // "1.250".
    const int d = std::clamp(digits, 0, 15);
    return QString::number(JsonExt::RoundHalfAway(price, d), 'f', d);
}

// Writes one leg of a stop or target change and adds at most one key to the body. An untouched leg
// adds no key, which is different from a cleared leg: that one adds its key with an empty
// JsonBody::Value. The digits matter only for a leg given as a price.
void WriteLeg(JsonBody::Object& body, const QString& priceKey, const QString& amountKey, const SlTpChange& leg, int digits) {
    if (!leg.Touch)
        return;
    // An amount leg returns before the price is looked at, so one leg never sends both keys.
    // ClearAmount counts only while Amount is empty; if both are set, the amount is written. The
    // amount goes out as it stands, without the rounding that prices get.
    if (leg.IsAmount()) {
        body.emplace_back(amountKey, leg.ClearAmount && !leg.Amount ? JsonBody::Value() : JsonBody::Value(*leg.Amount));
        return;
    }
    // The price is sent as text, so its trailing zeros survive: 1.1 with 5 digits goes out as
    // "1.10000". A touched leg without a value is the request to clear it.
    body.emplace_back(priceKey, leg.Value ? JsonBody::Value(FormatPrice(*leg.Value, digits)) : JsonBody::Value());
}

}  // namespace

// Success does not yet mean signed in. If RequiresTwoFactor is set, PendingToken is filled,
// AccountMode stays empty, and the caller has to go on to VerifyTwoFactorAsync with that token.
// Otherwise AccountMode is filled and PendingToken stays empty.
QCoro::Task<ApiResult<LoginOutcome>> ApiClient::LoginAsync(QString accountNumber, QString password, bool remember,
                                                           std::stop_token cancel, std::optional<QString> accountMode) {
    JsonBody::Object body = {{"accountNumber", accountNumber}, {"password", password}, {"remember", remember}};
    if (accountMode)
        body.emplace_back(QStringLiteral("accountMode"), *accountMode);
    // The earlier trade session is given up before the request is sent, so a sign-in that is
    // refused or gets no answer does not bring it back.
    ExpireCookies(TradeSessionCookie);
    const auto r = co_await SendJsonAsync({Change::TradeLogin}, JsonBody::Value(std::move(body)), cancel);
    if (!r.Ok())
        co_return TradeFailedAs<LoginOutcome>(r);
    const JsonElement& a = r.Value();
    LoginOutcome out;
    // This is the number the caller typed, not one read from the answer. The status of a
    // successful result is likewise fixed at 200 instead of being taken from the answer.
    out.AccountNumber = accountNumber;
    out.RequiresTwoFactor = JsonExt::GetBoolOr(a, u"requiresTwoFactor", false);
    if (out.RequiresTwoFactor)
        out.PendingToken = JsonExt::GetStringOr(a, u"pendingToken", QString());
    else
        out.AccountMode = JsonExt::GetStringOr(a, u"accountMode", QString());
    co_return ApiResult<LoginOutcome>::Success(out, 200);
}

// Second step of a sign-in, using the PendingToken from LoginAsync. The caller passes no account
// number here, so both the number and the mode are read from the answer, and either is an empty
// text if the answer lacks it.
QCoro::Task<ApiResult<LoginOutcome>> ApiClient::VerifyTwoFactorAsync(QString pendingToken, QString code, bool remember,
                                                                     std::stop_token cancel) {
    ExpireCookies(TradeSessionCookie);
    JsonBody::Object body = {{"pendingToken", pendingToken}, {"code", code}, {"remember", remember}};
    const auto r = co_await SendJsonAsync({Change::TradeVerifyTwoFactor}, JsonBody::Value(std::move(body)), cancel);
    if (!r.Ok())
        co_return TradeFailedAs<LoginOutcome>(r);
    LoginOutcome out;
    out.AccountNumber = JsonExt::GetStringOr(r.Value(), u"accountNumber", QString());
    out.AccountMode = JsonExt::GetStringOr(r.Value(), u"accountMode", QString());
    co_return ApiResult<LoginOutcome>::Success(out, 200);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::ForgotPasswordAsync(QString accountNumber, QString note, std::stop_token cancel) {
    JsonBody::Object body = {{"accountNumber", accountNumber}, {"note", note}};
    co_return co_await SendJsonAsync({Change::TradeForgotPassword}, JsonBody::Value(std::move(body)), cancel);
}

QCoro::Task<void> ApiClient::LogoutAsync(std::stop_token cancel) {
    // Signed out whatever the server answers (or if it does not): the session cookie goes, its value wiped.
    const std::shared_ptr<CookieJar> cookies = _cookies;
    // Jar and host are copied into the coroutine before the first suspension, because the client
    // may be gone when it resumes. Nothing after the co_await may touch a member.
    const QString host = Host();
    try {
        co_await SendJsonAsync({Change::TradeLogout}, std::nullopt, cancel);
    } catch (...) {
        // The send can also end in an exception. The cookie is dropped on that way out too, and
        // the exception then goes on to the caller.
        DropSessionCookie(*cookies, host);
        throw;
    }
    DropSessionCookie(*cookies, host);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::FetchAccountInfoAsync(std::stop_token cancel) {
    co_return co_await GetJsonAsync(QStringLiteral("/api/trade/me"), cancel);
}

QCoro::Task<ApiResult<AccountInfo>> ApiClient::FetchAccountAsync(std::stop_token cancel) {
    const auto r = co_await GetJsonAsync(QStringLiteral("/api/trade/me"), cancel);
    if (!r.Ok())
        co_return TradeFailedAs<AccountInfo>(r);
    // Takes both {"account": {...}} and the account's own fields at the top level. The inner
    // object is preferred; if "account" is missing or is not an object, the whole answer is read
    // as the account.
    const JsonElement inner = r.Value().IsObject() ? r.Value().Get(u"account") : JsonElement();
    co_return ApiResult<AccountInfo>::Success(AccountInfo::FromJson(inner.IsObject() ? inner : r.Value()), r.Status());
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::FetchAllSymbolsRawAsync(std::stop_token cancel) {
    co_return co_await GetJsonAsync(QStringLiteral("/api/trade/symbols"), cancel);
}

// Reads only an object with its list under "symbols". A bare array gives an empty list here,
// unlike in ReadList. It works on any element, so an answer from FetchAllSymbolsRawAsync can be
// passed in as well.
QList<SymbolInfo> ApiClient::ParseSymbols(const JsonElement& element) {
    QList<SymbolInfo> out;
    const JsonElement rows = element.IsObject() ? element.Get(u"symbols") : JsonElement();
    if (rows.IsArray())
        for (const JsonElement& row : rows.Items())
            out.append(SymbolInfo::FromJson(row));
    return out;
}

QCoro::Task<ApiResult<QList<SymbolInfo>>> ApiClient::FetchAllSymbolsAsync(std::stop_token cancel) {
    const auto r = co_await GetJsonAsync(QStringLiteral("/api/trade/symbols"), cancel);
    if (!r.Ok())
        co_return TradeFailedAs<QList<SymbolInfo>>(r);
    // An answer without a symbol list still counts as a success, with an empty list.
    co_return ApiResult<QList<SymbolInfo>>::Success(ParseSymbols(r.Value()), r.Status());
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::FetchWatchlistAsync(std::stop_token cancel) {
    co_return co_await GetJsonAsync(QStringLiteral("/api/trade/watchlist"), cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::AddToWatchlistAsync(QString symbolId, std::stop_token cancel) {
    JsonBody::Object body = {{"symbolId", symbolId}};
    co_return co_await SendJsonAsync({Change::WatchlistAdd}, JsonBody::Value(std::move(body)), cancel);
}

// The symbol travels with the Change and there is no body, whereas AddToWatchlistAsync sends it in
// the body.
QCoro::Task<ApiResult<JsonElement>> ApiClient::RemoveFromWatchlistAsync(QString symbolId, std::stop_token cancel) {
    co_return co_await SendJsonAsync({Change::WatchlistRemove, symbolId},
                                     std::nullopt, cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::SaveWatchlistCollapsedAsync(QStringList categories, std::stop_token cancel) {
    JsonBody::Object body = {{"categories", JsonBody::Value(categories)}};
    co_return co_await SendJsonAsync({Change::WatchlistCollapsed},
                                     JsonBody::Value(std::move(body)), cancel);
}

QCoro::Task<ApiResult<QList<CalendarEvent>>> ApiClient::FetchCalendarAsync(std::stop_token cancel) {
    const auto r = co_await GetJsonAsync(QStringLiteral("/api/trade/news"), cancel);
    if (!r.Ok())
        co_return TradeFailedAs<QList<CalendarEvent>>(r);
    // An answer of the wrong shape is a failure here, so that it cannot pass for a calendar
    // without events. An empty array is a success with no events.
    if (!r.Value().IsArray())
        co_return ApiResult<QList<CalendarEvent>>::Fail(QStringLiteral("the calendar answer was not a list of events"),
                                                        r.Status(), QString());
    QList<CalendarEvent> out;
    for (const JsonElement& row : r.Value().Items())
        out.append(CalendarEvent::FromJson(row));
    co_return ApiResult<QList<CalendarEvent>>::Success(out, r.Status());
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::FetchBrokerBrandingAsync(std::stop_token cancel) {
    co_return co_await GetJsonAsync(QStringLiteral("/api/trade/broker-branding"), cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::FetchPricesAsync(std::stop_token cancel) {
    co_return co_await GetJsonAsync(QStringLiteral("/api/trade/prices?fx=1"), cancel);
}

// Zero or a negative limit adds no parameter, while 200 gives "&limit=200". The text starts with
// "&", so it can only follow a query that already has its first parameter.
QString ApiClient::LimitQuery(int limit) { return limit <= 0 ? QString() : QStringLiteral("&limit=") + QString::number(limit); }

QCoro::Task<ApiClient::CandlesAnswer> ApiClient::FetchCandlesAsync(QString symbol, QString timeframe, int limit,
                                                                   std::optional<qint64> beforeMs, std::stop_token cancel) {
    CandlesAnswer out;
    // fetch_add returns the old value, so a counter at 4 gives this call the id 5. The id is taken
    // before the request is sent: ids follow the order of the calls and not that of the answers,
    // which lets a caller recognise an answer overtaken by a later call. Failed calls carry their
    // id too.
    out.RequestId = _nextCandleRequestId.fetch_add(1) + 1;
    // Symbol and timeframe are escaped because they may hold characters with a meaning in a URL.
    // "EUR/USD" with "M5" and limit 300 gives "symbol=EUR%2FUSD&tf=M5&limit=300".
    QString path = QStringLiteral("/api/trade/candles?symbol=") + Escape(symbol) + QStringLiteral("&tf=") + Escape(timeframe) +
                   LimitQuery(limit);
    // Only an absent value leaves the parameter out; a value of 0 is sent as "&before=0".
    if (beforeMs)
        path += QStringLiteral("&before=") + QString::number(*beforeMs);
    const auto r = co_await GetJsonAsync(path, cancel);
    if (!r.Ok()) {
        out.Result = TradeFailedAs<QList<CandleRow>>(r);
        co_return out;
    }
    QList<CandleRow> rows;
    // An answer that is not an array ends as a success without rows, just like an empty array.
    if (r.Value().IsArray()) {
        for (const JsonElement& row : r.Value().Items()) {
            const auto candle = CandleRow::FromJson(row);
            if (!candle) {
                // A row without its bucket makes the whole answer unusable.
                rows.clear();
                // The result is still a success, but an empty one: if the third row is bad, the
                // two good ones before it are dropped and the later ones are not read.
                break;
            }
            rows.append(*candle);
        }
    }
    // The headers go along so that the caller can ask Truncated, TotalCount and RowLimit about
    // these candles. They are shared by pointer, not copied. A failed answer loses them in
    // TradeFailedAs.
    out.Result = ApiResult<QList<CandleRow>>::Success(rows, r.Status()).WithHeaders(r.HeadersPtr());
    co_return out;
}

QCoro::Task<ApiClient::CandlesAnswer> ApiClient::FetchCandlesAsync(QString symbol, QString timeframe, int limit,
                                                                   std::stop_token cancel) {
    co_return co_await FetchCandlesAsync(std::move(symbol), std::move(timeframe), limit, std::nullopt, cancel);
}

QCoro::Task<ApiClient::CandlesAnswer> ApiClient::FetchCandlesAsync(QString symbol, QString timeframe, std::stop_token cancel) {
    // Limit 0 makes LimitQuery leave the parameter out, so this overload asks for no particular
    // number of candles.
    co_return co_await FetchCandlesAsync(std::move(symbol), std::move(timeframe), 0, std::nullopt, cancel);
}

QCoro::Task<ApiResult<QString>> ApiClient::FetchWsTicketAsync(std::stop_token cancel) {
    const auto r = co_await SendJsonAsync({Change::WsTicket}, std::nullopt, cancel);
    if (!r.Ok())
        co_return TradeFailedAs<QString>(r);
    // An answer without a ticket is a success holding an empty text, so Ok alone does not prove
    // that there is a ticket.
    co_return ApiResult<QString>::Success(JsonExt::GetStringOr(r.Value(), u"ticket", QString()), r.Status());
}

QCoro::Task<ApiResult<QList<LinkedAccount>>> ApiClient::FetchLinkedAccountsAsync(std::stop_token cancel) {
    const auto r = co_await GetJsonAsync(QStringLiteral("/api/trade/linked-accounts"), cancel);
    if (!r.Ok())
        co_return TradeFailedAs<QList<LinkedAccount>>(r);
    co_return ApiResult<QList<LinkedAccount>>::Success(LinkedAccount::ListFromJson(r.Value()), r.Status());
}

// ---- orders, positions and closes ----

QCoro::Task<ApiResult<JsonElement>> ApiClient::PlaceMarketOrderAsync(QString symbol, QString side, QString volume, QString price,
                                                                     QString slPrice, QString tpPrice, QString idempotencyKey,
                                                                     QString source, std::stop_token cancel, QString slAmount,
                                                                     QString tpAmount) {
    // An order is plain when it has no source and no stop or target given as an amount; stop and
    // target prices do not count against it. ExecTarget is told this and decides on the route.
    const bool plain = !TradeGiven(source) && !TradeGiven(slAmount) && !TradeGiven(tpAmount);
    // With a target the order goes through the gateway, otherwise through SendJsonAsync, and this
    // method never tries the second after the first. Both routes are given the caller's
    // idempotencyKey.
    if (const auto target = ExecTarget(QStringLiteral("open"), plain))
        co_return co_await PlaceMarketOrderViaGatewayAsync(*target, symbol, side, volume, price, slPrice, tpPrice,
                                                           idempotencyKey, source, slAmount, tpAmount, cancel);
    co_return co_await SendJsonAsync({Change::OrderPlace},
                                     JsonBody::Value(MarketOrderBody(symbol, side, volume, price, slPrice, tpPrice,
                                                                     idempotencyKey, source, slAmount, tpAmount)),
                                     cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::PlaceMarketOrderAsync(QString symbol, QString side, QString volume, QString price,
                                                                     QString slPrice, QString tpPrice, QString idempotencyKey,
                                                                     std::stop_token cancel) {
    // The empty texts stand for source, slAmount and tpAmount, so an order placed through this
    // overload is always plain.
    co_return co_await PlaceMarketOrderAsync(std::move(symbol), std::move(side), std::move(volume), std::move(price),
                                             std::move(slPrice), std::move(tpPrice), std::move(idempotencyKey), QString(),
                                             cancel, QString(), QString());
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::PlacePendingOrderAsync(QString symbol, QString side, QString type, QString volume,
                                                                      QString price, QString slPrice, QString tpPrice,
                                                                      QString idempotencyKey, std::stop_token cancel,
                                                                      QString slAmount, QString tpAmount) {
    // Pending orders do not ask ExecTarget and go straight to SendJsonAsync, under the same Change
    // as market orders.
    JsonBody::Object body = {{"symbol", symbol}, {"side", side},   {"type", type},
                             {"volume", volume}, {"price", price}, {"idempotencyKey", idempotencyKey}};
    // A stop or target that was not given is left out altogether, not sent as an empty text. Given
    // ones are passed on as the caller wrote them, with no rounding here.
    for (const auto& [key, text] :
         {std::pair{"slPrice", slPrice}, {"tpPrice", tpPrice}, {"slAmount", slAmount}, {"tpAmount", tpAmount}})
        if (TradeGiven(text))
            body.emplace_back(QString::fromLatin1(key), text);
    co_return co_await SendJsonAsync({Change::OrderPlace}, JsonBody::Value(std::move(body)), cancel);
}

// The currentPrice key is written even when the caller has no price. With the stop untouched and
// the target price cleared, the body holds just currentPrice and an empty tpPrice.
JsonBody::Object ApiClient::ModifyPositionBody(const std::optional<QString>& currentPrice, const SlTpChange& sl,
                                               const SlTpChange& tp, int digits) {
    JsonBody::Object body = {{"currentPrice", JsonBody::Value(currentPrice)}};
    WriteLeg(body, QStringLiteral("slPrice"), QStringLiteral("slAmount"), sl, digits);
    WriteLeg(body, QStringLiteral("tpPrice"), QStringLiteral("tpAmount"), tp, digits);
    return body;
}

JsonBody::Object ApiClient::ModifyPendingBody(const std::optional<QString>& requestedPrice,
                                              const std::optional<QString>& currentPrice, const SlTpChange& sl,
                                              const SlTpChange& tp, int digits) {
    JsonBody::Object body;
    // The two prices go together: without a requestedPrice the currentPrice is dropped, even if
    // the caller gave one. A change of only the stop or target therefore sends neither, and with
    // both legs untouched as well the body is empty.
    if (requestedPrice) {
        body.emplace_back(QStringLiteral("requestedPrice"), *requestedPrice);
        body.emplace_back(QStringLiteral("currentPrice"), JsonBody::Value(currentPrice));
    }
    WriteLeg(body, QStringLiteral("slPrice"), QStringLiteral("slAmount"), sl, digits);
    WriteLeg(body, QStringLiteral("tpPrice"), QStringLiteral("tpAmount"), tp, digits);
    return body;
}

// The digits are applied to stop and target prices only. currentPrice is already a text and must
// arrive formatted.
QCoro::Task<ApiResult<JsonElement>> ApiClient::ModifyPositionAsync(QString positionId, std::optional<QString> currentPrice,
                                                                   SlTpChange sl, SlTpChange tp, int digits,
                                                                   std::stop_token cancel) {
    co_return co_await SendJsonAsync({Change::PositionModify, positionId},
                                     JsonBody::Value(ModifyPositionBody(currentPrice, sl, tp, digits)), cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::ModifyPendingOrderAsync(QString orderId, std::optional<QString> requestedPrice,
                                                                       std::optional<QString> currentPrice, SlTpChange sl,
                                                                       SlTpChange tp, int digits, std::stop_token cancel) {
    co_return co_await SendJsonAsync({Change::OrderModify, orderId},
                                     JsonBody::Value(ModifyPendingBody(requestedPrice, currentPrice, sl, tp, digits)), cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::ClosePositionAsync(QString positionId, QString closePrice,
                                                                  std::optional<QString> volume, std::optional<QString> source,
                                                                  std::stop_token cancel) {
    // The gateway call below takes neither volume nor source, so a close with either must not
    // count as plain, or that detail would be lost on the way: a partial close would go out
    // without its volume. A source that is present but empty counts as none.
    const bool plain = !volume && !(source && TradeGiven(*source));
    if (const auto target = ExecTarget(QStringLiteral("close"), plain))
        co_return co_await ClosePositionViaGatewayAsync(*target, positionId, closePrice, cancel);
    co_return co_await SendJsonAsync({Change::PositionClose, positionId},
                                     JsonBody::Value(CloseBody(closePrice, volume, source)), cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::CloseByAsync(QString positionId, QString oppositePositionId,
                                                            std::stop_token cancel) {
    JsonBody::Object body = {{"positionId", positionId}, {"againstPositionId", oppositePositionId}};
    co_return co_await SendJsonAsync({Change::CloseBy}, JsonBody::Value(std::move(body)), cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::CloseBulkAsync(QString scope, std::optional<QString> symbol,
                                                              std::stop_token cancel, std::optional<QString> source,
                                                              std::optional<QStringList> positionIds) {
    // The gateway call takes no source, so a given one rules out plain. The id list may hold up to
    // BulkMaxIds entries, that number included; no list at all or an empty one passes too. Scope
    // and symbol have no say in it.
    const bool plain = !(source && TradeGiven(*source)) && (!positionIds || positionIds->size() <= GatewayExec::BulkMaxIds);
    if (const auto target = ExecTarget(QStringLiteral("close-bulk"), plain))
        co_return co_await CloseBulkViaGatewayAsync(*target, scope, symbol, positionIds, cancel);
    co_return co_await SendJsonAsync({Change::CloseBulk},
                                     JsonBody::Value(CloseBulkBody(scope, symbol, source, positionIds)), cancel);
}

JsonBody::Object ApiClient::ModifyBulkBody(const QStringList& positionIds, const std::optional<BulkLevel>& sl,
                                           const std::optional<BulkLevel>& tp) {
    // The ids are written even if the list is empty. A level that is not set adds no key, so a
    // change of only the stop sends "positionIds" and "sl".
    JsonBody::Object body = {{"positionIds", JsonBody::Value(positionIds)}};
    if (sl)
        body.emplace_back(QStringLiteral("sl"), JsonBody::Value(sl->ToWire()));
    if (tp)
        body.emplace_back(QStringLiteral("tp"), JsonBody::Value(tp->ToWire()));
    return body;
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::ModifyBulkAsync(QStringList positionIds, std::optional<BulkLevel> sl,
                                                               std::optional<BulkLevel> tp, std::stop_token cancel) {
    JsonBody::Object body = ModifyBulkBody(positionIds, sl, tp);
    co_return co_await SendJsonAsync({Change::ModifyBulk}, JsonBody::Value(std::move(body)), cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::CancelOrderAsync(QString orderId, std::stop_token cancel) {
    co_return co_await SendJsonAsync({Change::OrderCancel, orderId},
                                     std::nullopt, cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::FillTriggeredOrderAsync(QString orderId, QString price, std::stop_token cancel) {
    JsonBody::Object body = {{"price", price}};
    co_return co_await SendJsonAsync({Change::OrderFill, orderId},
                                     JsonBody::Value(std::move(body)), cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::RequoteResponseAsync(QString orderId, bool accept, std::stop_token cancel) {
    // Accepting and refusing a requote are the same call and differ only in this flag.
    JsonBody::Object body = {{"accept", accept}};
    co_return co_await SendJsonAsync({Change::RequoteAnswer, orderId},
                                     JsonBody::Value(std::move(body)), cancel);
}

QCoro::Task<ApiResult<QList<PositionInfo>>> ApiClient::FetchPositionsAsync(std::stop_token cancel) {
    const auto r = co_await GetJsonAsync(QStringLiteral("/api/trade/positions"), cancel);
    if (!r.Ok())
        co_return TradeFailedAs<QList<PositionInfo>>(r);
    // The positions settle what a close or a change did: a row without its id as a text makes the list unreadable,
    // and so does a list that is not the route's own answer (its list under its key).
    if (!IsRouteList(r.Value(), u"positions") || !ReadLookupRows(r, u"positions"))
        co_return ApiResult<QList<PositionInfo>>::Fail(UnreadableAnswer, r.Status(), QString());
    // Opened after the answer has arrived and passed its checks, so the scope covers building the
    // records and not the wait for the server.
    diagnostics::UiScope scope("parse:positions");
    co_return ApiResult<QList<PositionInfo>>::Success(PositionsFrom(r.Value()), r.Status());
}

bool ApiClient::IsRouteList(const JsonElement& answer, QStringView key) {
    // The book's routes answer an object with the list under its key. A bare list is some other answer (a proxy's
    // or a cache's), and an empty one would show every order and position absent.
    return answer.IsObject() && answer.Get(key).IsArray();
}

// Tells whether an answer is a usable list of rows: a bare array, or an object with the array
// under one of the names, in which each row is an object. An empty array passes. It is looser than
// IsRouteList, which refuses a bare array.
bool ApiClient::HoldsList(const JsonElement& answer, std::initializer_list<const char16_t*> names) {
    JsonElement rows = answer;
    if (answer.IsObject()) {
        // Cleared first, so that an object with none of the names ends up without rows and is
        // refused.
        rows = JsonElement();
        for (const char16_t* name : names)
            if (answer.Has(QStringView(name))) {
                // The first name present decides, whatever it holds. With the names "a" and "b",
                // {"a": null, "b": []} is refused, because "b" is never looked at.
                rows = answer.Get(QStringView(name));
                break;
            }
    }
    if (!rows.IsArray())
        return false;
    // One bad row spoils the list: [{}, 3] is refused although its first row is fine.
    for (const JsonElement& row : rows.Items())
        if (!row.IsObject())
            return false;
    return true;
}

QList<PositionInfo> ApiClient::PositionsFrom(const JsonElement& answer) {
    // ReadList's rule, each row read where it stays rather than built aside and moved in.
    const JsonElement rows = answer.IsArray() ? answer : answer.IsObject() ? answer.Get(QLatin1StringView("positions")) : JsonElement();
    QList<PositionInfo> out;
    if (rows.IsArray()) {
        out.reserve(rows.Size());
        // Each record is added empty and filled in place. The reference from emplaceBack is used
        // at once and must not be kept, since a later append may move the records.
        rows.ForEachItem([&out](const JsonElement& row) { PositionInfo::ReadInto(row, out.emplaceBack()); });
    }
    return out;
}

QCoro::Task<ApiResult<QList<OrderInfo>>> ApiClient::FetchOrdersAsync(bool all, std::stop_token cancel) {
    // The flag only adds "status=all" to the query; no orders are filtered on this side.
    const auto r = co_await GetJsonAsync(all ? QStringLiteral("/api/trade/orders?status=all") : QStringLiteral("/api/trade/orders"),
                                         cancel);
    if (!r.Ok())
        co_return TradeFailedAs<QList<OrderInfo>>(r);
    // Both checks must come before ReadList, which would turn an answer of the wrong shape into an
    // empty list and so report that there are no orders.
    if (!IsRouteList(r.Value(), u"orders") || !ReadLookupRows(r, u"orders"))
        co_return ApiResult<QList<OrderInfo>>::Fail(UnreadableAnswer, r.Status(), QString());
    diagnostics::UiScope scope("parse:orders");
    co_return ApiResult<QList<OrderInfo>>::Success(ReadList<OrderInfo>(r.Value(), QLatin1StringView("orders")), r.Status());
}

}  // namespace ondel::api
