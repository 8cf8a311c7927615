// History, transactions, audit, period figures, statement summaries and price alerts.
#include "shared/api/ApiClient.h"
#include "shared/charting/drawings/DrawingSet.h"
#include "shared/charting/drawings/DrawingsJson.h"
#include "shared/diagnostics/UiOps.h"

#include <QTimeZone>

namespace ondel::api {

using io::JsonElement;

namespace {

// Carries a failed JSON result over to another value type. Error, status and delivery state
// survive; the error body is dropped, so code that needs it must read the original result.
template <typename T>
ApiResult<T> FailedAs(const ApiResult<JsonElement>& r) {
    return ApiResult<T>::Fail(r.Error(), r.Status(), QString()).WithDelivery(r.DeliveryState());
}

// The first of the names that the object holds, whatever its value.
JsonElement FirstPresent(const JsonElement& answer, std::initializer_list<const char16_t*> names) {
    if (!answer.IsObject())
        return {};
    // The order of the names is the order of preference. With {"history": null, "positions": []}
    // the null is returned and positions is never looked at.
    for (const char16_t* name : names)
        if (answer.Has(QStringView(name)))
            return answer.Get(QStringView(name));
    return {};
}

// Anything but an array gives an empty list. No row is skipped, so the output is as long as the
// array and T::FromJson has to cope with odd rows.
template <typename T>
QList<T> ReadRows(const JsonElement& rows) {
    QList<T> out;
    if (rows.IsArray())
        for (const JsonElement& row : rows.Items())
            out.append(T::FromJson(row));
    return out;
}

// The Z in the pattern is literal text, so the time must be converted first: 14:30 at +02:00
// becomes 12:30:00.000Z.
QString UtcText(const QDateTime& at) {
    return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

}  // namespace

// Builds the query from the parts that are given; an empty bound counts as absent. With no bounds
// and a limit of 50 the query is closes=1&limit=50. A limit of zero is still sent, since only
// nullopt leaves it out.
QString ApiClient::HistoryPathFor(const std::optional<QString>& from, const std::optional<QString>& to,
                                  std::optional<int> limit) {
    QStringList parts{QStringLiteral("closes=1")};
    if (from && !from->isEmpty())
        parts << QStringLiteral("from=") + Escape(*from);
    if (to && !to->isEmpty())
        parts << QStringLiteral("to=") + Escape(*to);
    if (limit)
        parts << QStringLiteral("limit=") + QString::number(*limit);
    return QStringLiteral("/api/trade/history?") + parts.join(u'&');
}

QCoro::Task<ApiResult<QList<HistoryRow>>> ApiClient::FetchHistoryAsync(std::optional<QString> from, std::optional<QString> to,
                                                                       std::optional<int> limit, std::stop_token cancel) {
    const auto r = co_await GetJsonAsync(HistoryPathFor(from, to, limit), cancel);
    if (!r.Ok())
        co_return FailedAs<QList<HistoryRow>>(r);
    // HistoryRowsFrom gives an empty list for an answer without rows, so this test is what tells
    // an unreadable answer from an account without history.
    if (!HoldsList(r.Value(), {u"history", u"positions"}))
        co_return ApiResult<QList<HistoryRow>>::Fail(UnreadableAnswer, r.Status(), QString());
    // Opened after the wait, the scope measures the parsing alone and not the network time.
    diagnostics::UiScope scope("parse:history");
    co_return ApiResult<QList<HistoryRow>>::Success(HistoryRowsFrom(r.Value()), r.Status());
}

// Accepts a bare array or an object that wraps it.
QList<HistoryRow> ApiClient::HistoryRowsFrom(const JsonElement& answer) {
    const JsonElement rows = answer.IsArray() ? answer : FirstPresent(answer, {u"history", u"positions"});
    QList<HistoryRow> out;
    if (!rows.IsArray())
        return out;
    out.reserve(rows.Size());
    // Each row is read where it stays, not built aside and moved in.
    rows.ForEachItem([&out](const JsonElement& row) {
        // The row is appended first and filled in place; if it can't be read, removeLast takes off
        // that same row. The reserve above keeps the list from growing repeatedly while this runs.
        if (!HistoryRow::ReadPositionRow(row, out.emplaceBack()))
            out.removeLast();
    });
    return out;
}

QCoro::Task<ApiResult<QList<TransactionRow>>> ApiClient::FetchTransactionsAsync(std::stop_token cancel) {
    const auto r = co_await GetJsonAsync(QStringLiteral("/api/trade/transactions"), cancel);
    if (!r.Ok())
        co_return FailedAs<QList<TransactionRow>>(r);
    diagnostics::UiScope scope("parse:transactions");
    co_return ApiResult<QList<TransactionRow>>::Success(ReadRows<TransactionRow>(r.Value()), r.Status());
}

QCoro::Task<ApiResult<QList<AuditRow>>> ApiClient::FetchAuditAsync(std::stop_token cancel) {
    const auto r = co_await GetJsonAsync(QStringLiteral("/api/trade/audit"), cancel);
    if (!r.Ok())
        co_return FailedAs<QList<AuditRow>>(r);
    diagnostics::UiScope scope("parse:audit");
    // Takes a bare array or the first of three wrapper names. Unlike the history call, an answer
    // with none of them counts as a success with no rows.
    const JsonElement rows = r.Value().IsArray() ? r.Value() : FirstPresent(r.Value(), {u"logs", u"entries", u"audit"});
    co_return ApiResult<QList<AuditRow>>::Success(ReadRows<AuditRow>(rows), r.Status());
}

QCoro::Task<ApiResult<TradePeriods>> ApiClient::FetchTradePeriodsAsync(std::stop_token cancel) {
    const auto r = co_await GetJsonAsync(QStringLiteral("/api/trade/summary/periods"), cancel);
    if (!r.Ok())
        co_return FailedAs<TradePeriods>(r);
    // Parse may refuse the answer, so a successful request can still end as a failure here, with
    // the HTTP status kept.
    const auto periods = TradePeriods::Parse(r.Value());
    if (!periods)
        co_return ApiResult<TradePeriods>::Fail(QStringLiteral("unreadable periods answer"), r.Status(), QString());
    co_return ApiResult<TradePeriods>::Success(*periods, r.Status());
}

// Takes the current time as a parameter, so the result depends on the arguments alone.
QString ApiClient::TradeSummaryPath(const QDateTime& from, const QDateTime& to, const QDateTime& now) {
    // An invalid start means from the beginning and becomes the first instant of the year 2000 in
    // UTC.
    const QDateTime start = from.isValid() ? from : QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    // The caller's end is exclusive while the one sent is the last millisecond included: an end at
    // 00:00:00.000 is sent as 23:59:59.999 of the day before. An invalid or future end becomes
    // now, without the millisecond taken off.
    const QDateTime end = !to.isValid() || to.toMSecsSinceEpoch() > now.toMSecsSinceEpoch() ? now : to.addMSecs(-1);
    return QStringLiteral("/api/trade/summary?from=") + Escape(UtcText(start)) + QStringLiteral("&to=") + Escape(UtcText(end));
}

QCoro::Task<ApiResult<PeriodSummary>> ApiClient::FetchTradeSummaryAsync(QDateTime from, QDateTime to, std::stop_token cancel) {
    const auto r = co_await GetJsonAsync(TradeSummaryPath(from, to, QDateTime::currentDateTimeUtc()), cancel);
    if (!r.Ok())
        co_return FailedAs<PeriodSummary>(r);
    co_return ApiResult<PeriodSummary>::Success(PeriodSummary::FromJson(r.Value()), r.Status());
}

QCoro::Task<ApiResult<QList<AlertInfo>>> ApiClient::FetchAlertsAsync(bool all, std::stop_token cancel) {
    const auto r = co_await GetJsonAsync(all ? QStringLiteral("/api/trade/alerts?status=all") : QStringLiteral("/api/trade/alerts"),
                                         cancel);
    if (!r.Ok())
        co_return FailedAs<QList<AlertInfo>>(r);
    const JsonElement rows = r.Value().IsArray() ? r.Value() : FirstPresent(r.Value(), {u"alerts"});
    co_return ApiResult<QList<AlertInfo>>::Success(ReadRows<AlertInfo>(rows), r.Status());
}

QCoro::Task<ApiResult<QList<AlertInfo>>> ApiClient::FetchAlertsAsync(std::stop_token cancel) {
    co_return co_await FetchAlertsAsync(false, cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::CreateAlertAsync(QString symbol, QString condition, QString price,
                                                                std::optional<QDateTime> expiry, std::stop_token cancel) {
    // The price stays the caller's text, so no rounding through a floating-point number takes
    // place. Without an expiry the key is left out, not sent as null.
    JsonBody::Object body = {{"symbol", symbol}, {"condition", condition}, {"price", price}};
    if (expiry)
        body.emplace_back(QStringLiteral("expiresAt"), UtcText(*expiry));
    co_return co_await SendJsonAsync({Change::AlertCreate}, JsonBody::Value(std::move(body)), cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::CreateAlertAsync(QString symbol, QString condition, QString price,
                                                                std::stop_token cancel) {
    co_return co_await CreateAlertAsync(std::move(symbol), std::move(condition), std::move(price), std::nullopt, cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::DeleteAlertAsync(QString alertId, std::stop_token cancel) {
    co_return co_await SendJsonAsync({Change::AlertDelete, alertId},
                                     std::nullopt, cancel);
}

}  // namespace ondel::api

// ---- chart settings and drawings ----

namespace ondel::api {

QCoro::Task<ApiResult<JsonElement>> ApiClient::FetchChartSettingsAsync(std::stop_token cancel) {
    const auto r = co_await GetJsonAsync(QStringLiteral("/api/trade/chart-settings"), cancel);
    if (!r.Ok())
        co_return FailedAs<JsonElement>(r);
    const JsonElement& a = r.Value();
    // Unwraps the settings member if there is one; otherwise the whole answer is taken as the
    // document.
    co_return ApiResult<JsonElement>::Success(a.IsObject() && a.Has(u"settings") ? a.Get(u"settings") : a, r.Status());
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::PutChartSettingsAsync(JsonElement document, std::stop_token cancel) {
    co_return co_await SendJsonAsync({Change::ChartSettingsPut}, JsonBody::Value(document),
                                     cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::SaveChartSettingsAsync(JsonElement document, std::stop_token cancel) {
    co_return co_await PutChartSettingsAsync(std::move(document), cancel);
}

// Reads a stamp as milliseconds since the epoch. A number is taken as it is, text is parsed as an
// ISO date, and 0 stands for absent or unreadable, so callers can't tell that from the epoch
// itself.
qint64 ApiClient::ParseStamp(const JsonElement& element) {
    if (element.IsNumber())
        return element.Int64().value_or(0);
    if (!element.IsString())
        return 0;
    const QString text = element.String().trimmed();
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        return 0;
    // Text without a zone parses as local time. Its clock reading is relabelled as UTC, not
    // converted: 10:00:00 stays 10:00:00 whatever zone the machine is in. Converting would shift
    // the stamp by the local offset.
    if (at.timeSpec() == Qt::LocalTime)
        at.setTimeSpec(Qt::UTC);
    return at.toMSecsSinceEpoch();
}

// The object is joined by hand because WriteList already delivers finished JSON. The symbol goes
// through the serializer, so that quotes in it are escaped.
QString ApiClient::DrawingsBody(const QString& symbol, qint64 updatedAt, const charting::DrawingList& drawings) {
    const QByteArray array = charting::DrawingsJson::WriteList(drawings);
    return QStringLiteral("{\"symbol\":") + JsonBody::Serialize(JsonBody::Value(symbol)).value_or(QStringLiteral("\"\"")) +
           QStringLiteral(",\"updatedAt\":") + QString::number(updatedAt) + QStringLiteral(",\"drawings\":") +
           QString::fromUtf8(array) + u'}';
}

bool ApiClient::DrawingsRemoteAdapter::TryParseBody(const QString& text, JsonElement& element) {
    const io::JsonDocument doc = io::JsonDocument::Parse(text);
    // The element is overwritten on failure too, so no earlier value is left in it.
    element = doc.IsValid() ? doc.Root() : JsonElement();
    return doc.IsValid();
}

// The list is set from the start, so even an answer without rows yields an empty list. The callers
// use nullopt instead where no drawings were received.
RemoteDrawings ApiClient::DrawingsRemoteAdapter::Parse(int status, const JsonElement& element) {
    RemoteDrawings out{status, 0, charting::DrawingList()};
    if (!element.IsObject())
        return out;
    out.UpdatedAt = element.Has(u"updatedAt") ? ParseStamp(element.Get(u"updatedAt")) : 0;
    const JsonElement rows = element.Get(u"drawings");
    if (rows.IsArray())
        for (const JsonElement& row : rows.Items())
            if (const auto drawing = charting::DrawingSet::ParseDrawing(row))
                out.Drawings->append(*drawing);
    return out;
}

QCoro::Task<RemoteDrawings> ApiClient::DrawingsRemoteAdapter::GetAsync(QString symbol, std::stop_token cancel) {
    const auto r = co_await _api->GetJsonAsync(QStringLiteral("/api/trade/drawings?symbol=") + Escape(symbol), cancel);
    if (!r.Ok())
        co_return RemoteDrawings{r.Status(), 0, std::nullopt};
    co_return Parse(200, r.Value());
}

QCoro::Task<RemoteDrawings> ApiClient::DrawingsRemoteAdapter::PutAsync(QString symbol, qint64 updatedAt,
                                                                       charting::DrawingList drawings,
                                                                       std::stop_token cancel) {
    // SendJsonAsync takes a JSON value and not text, so the finished body is parsed back into an
    // element.
    const JsonElement document = io::ParseJson(DrawingsBody(symbol, updatedAt, drawings).toUtf8());
    const auto r = co_await _api->SendJsonAsync({Change::DrawingsPut},
                                                JsonBody::Value(document), cancel);
    if (r.Ok()) {
        // The server's stamp takes precedence over the one sent, which is used only if the answer
        // has none. The drawings stay nullopt, as the caller already holds what it saved.
        const bool stamped = r.Value().IsObject() && r.Value().Has(u"updatedAt");
        co_return RemoteDrawings{200, stamped ? ParseStamp(r.Value().Get(u"updatedAt")) : updatedAt, std::nullopt};
    }
    JsonElement body;
    // A 409 whose body parses is read like a fetched document, so the caller gets the stamp and
    // drawings that came with the conflict. An unparsable body falls through to the plain failure,
    // with the status alone.
    if (r.Status() == 409 && TryParseBody(r.ErrorBody(), body))
        co_return Parse(409, body);
    co_return RemoteDrawings{r.Status(), 0, std::nullopt};
}

}  // namespace ondel::api
