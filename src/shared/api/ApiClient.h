#pragma once

#include "shared/api/ApiFailure.h"
#include "shared/api/records/AccountInfo.h"
#include "shared/api/records/AlertInfo.h"
#include "shared/api/ApiResult.h"
#include "shared/api/Changes.h"
#include "shared/api/records/AuditRow.h"
#include "shared/api/records/BulkLevel.h"
#include "shared/api/records/CalendarEvent.h"
#include "shared/api/records/CandleRow.h"
#include "shared/api/CookieJar.h"
#include "shared/api/GatewayExec.h"
#include "shared/api/records/HistoryRow.h"
#include "shared/api/records/OrderInfo.h"
#include "shared/api/records/PeriodSummary.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/api/RemoteDrawings.h"
#include "shared/api/records/SlTpChange.h"
#include "shared/api/StreamSupport.h"
#include "shared/api/records/SymbolInfo.h"
#include "shared/api/records/TransactionRow.h"
#include "shared/api/HttpTransport.h"
#include "shared/api/records/JsonBody.h"
#include "shared/io/Json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace ondel::api {

struct SentChange;

class ProxyDecision;

// Raised out of a call whose caller cancelled its own token (and out of an upload that timed out).
// QCoro 0.8's waitFor never returns when the awaited task throws: await a cancellable call inside a
// coroutine that catches this.
class RequestCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "request cancelled"; }
};

// The update gate's local refusal of a request while an update is required.
struct GateRefusal {
    QString Error;
    QString ErrorBody;
    int Status = 426;
};

// The REST client of the broker's trading server: default headers, the client's own cookie session, GET,
// JSON sends and multipart uploads, each answer read into an ApiResult. Server and transport failures
// come back as results (and through RequestFailed), never as exceptions.
class ApiClient : public QObject, public StreamTicketSource {
    Q_OBJECT
public:
    static constexpr int ConnectTimeoutMs = 5000;
    static constexpr int PooledConnectionLifetimeS = 300;
    static inline const QString TradeSessionCookie = QStringLiteral("ondel_trade_session");
    // The error of a success answer that cannot be read; worded as the server's unreadable answer.
    static inline const QString UnreadableAnswer = QStringLiteral("unexpected answer");

    struct Options {
        QString BuildId = QStringLiteral("dev");    // the brand's build id, sent as X-Client-Build
        // Asked before every JSON send; a refusal is returned without sending.
        std::function<std::optional<GateRefusal>(const QString& method, const QString& path)> UpdateGate;
        int TimeoutMs = 20000;
        ProxyDecision* Proxy = nullptr;              // the process-wide decision when none
        std::function<int(const char* host, addrinfo** out)> Lookup;   // getaddrinfo when unset
    };

    struct FilePart {
        QString Field;
        QString FileName;
        QByteArray Bytes;
    };

    explicit ApiClient(QObject* parent = nullptr);
    explicit ApiClient(Options options, QObject* parent = nullptr);
    // Pending requests are cancelled.
    ~ApiClient() override;

    // Requests begun whose callers have not yet gone on with the answer: 0 once every call of this client is over.
    int RequestsInFlight() const;

    QString Host() const;
    void SetHost(const QString& host);
    QString BaseUrl() const;
    CookieJar& Cookies() { return *_cookies; }

    std::optional<QString> ExportCookie(const QString& name) const;
    void ImportCookie(const QString& host, const QString& name, const QString& value);
    void ExpireCookies(const QString& name);

    QCoro::Task<ApiResult<io::JsonElement>> GetJsonAsync(QString path, std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> GetRawAsync(QString path, std::stop_token cancel = {});
    // Every write names its row: the method is the row's, the path its pattern filled with the write's values. A value
    // that is "", "." or ".." is refused before sending (InvalidIdentifier, status 0, not sent).
    QCoro::Task<ApiResult<io::JsonElement>> SendJsonAsync(Write write, std::optional<JsonBody::Value> body,
                                                          std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> PostMultipartAsync(Write write, QList<QPair<QString, QString>> fields,
                                                               QList<FilePart> files, std::stop_token cancel = {});
    static inline const QString InvalidIdentifier = QStringLiteral("invalid identifier");
    static ApiResult<io::JsonElement> InvalidIdentifierResult();

    static ApiResult<io::JsonElement> ReadResult(const HttpResponse& answer);
    // Marks a failure as never sent or as of unknown outcome (a change sent without a usable answer).
    static ApiResult<io::JsonElement> Classify(const QString& method, const HttpResponse& answer,
                                               const ApiResult<io::JsonElement>& result);
    static ApiResult<io::JsonElement>::Headers_t XHeaders(const HeaderList& headers);
    static QString ErrorFromBody(const std::optional<io::JsonElement>& body, int status);
    static QString NetworkError(const HttpResponse& failure);
    static std::optional<double> ServerAppMs(const QString& serverTiming);

    // Raises RequestFailed for a failed result; a failing subscriber is ignored.
    ApiResult<io::JsonElement> Report(const QString& method, const QString& path, const ApiResult<io::JsonElement>& result,
                                      bool formerSession = false);

    static JsonBody::Object MarketOrderBody(const QString& symbol, const QString& side, const QString& volume,
                                            const QString& price, const QString& slPrice, const QString& tpPrice,
                                            const QString& idempotencyKey, const QString& source,
                                            const QString& slAmount, const QString& tpAmount);
    static JsonBody::Object CloseBody(const QString& closePrice, const std::optional<QString>& volume,
                                      const std::optional<QString>& source);
    // Every id in "positionIds", each level given under "sl" or "tp".
    static JsonBody::Object ModifyBulkBody(const QStringList& positionIds, const std::optional<BulkLevel>& sl,
                                           const std::optional<BulkLevel>& tp);
    static JsonBody::Object CloseBulkBody(const QString& scope, const std::optional<QString>& symbol,
                                          const std::optional<QString>& source, const std::optional<QStringList>& positionIds);


    // ---- Trader endpoints and execution-gateway routing (ApiClientTrade.cpp, ApiClientHistory.cpp,
    // ApiClientGateway.cpp) ----
    struct CandlesAnswer {
        int RequestId = 0;
        ApiResult<QList<CandleRow>> Result;
    };

    QCoro::Task<ApiResult<LoginOutcome>> LoginAsync(QString accountNumber, QString password, bool remember,
                                                    std::stop_token cancel = {},
                                                    std::optional<QString> accountMode = std::nullopt);
    QCoro::Task<ApiResult<LoginOutcome>> VerifyTwoFactorAsync(QString pendingToken, QString code, bool remember,
                                                              std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> ForgotPasswordAsync(QString accountNumber, QString note, std::stop_token cancel = {});
    QCoro::Task<void> LogoutAsync(std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> FetchAccountInfoAsync(std::stop_token cancel = {});
    QCoro::Task<ApiResult<AccountInfo>> FetchAccountAsync(std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> FetchAllSymbolsRawAsync(std::stop_token cancel = {});
    QCoro::Task<ApiResult<QList<SymbolInfo>>> FetchAllSymbolsAsync(std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> FetchWatchlistAsync(std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> AddToWatchlistAsync(QString symbolId, std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> RemoveFromWatchlistAsync(QString symbolId, std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> SaveWatchlistCollapsedAsync(QStringList categories, std::stop_token cancel = {});
    QCoro::Task<ApiResult<QList<CalendarEvent>>> FetchCalendarAsync(std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> FetchBrokerBrandingAsync(std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> FetchPricesAsync(std::stop_token cancel = {});
    QCoro::Task<CandlesAnswer> FetchCandlesAsync(QString symbol, QString timeframe, int limit, std::optional<qint64> beforeMs,
                                                 std::stop_token cancel = {});
    QCoro::Task<CandlesAnswer> FetchCandlesAsync(QString symbol, QString timeframe, int limit, std::stop_token cancel = {});
    QCoro::Task<CandlesAnswer> FetchCandlesAsync(QString symbol, QString timeframe, std::stop_token cancel = {});
    QCoro::Task<ApiResult<QString>> FetchWsTicketAsync(std::stop_token cancel) override;
    QCoro::Task<ApiResult<QList<LinkedAccount>>> FetchLinkedAccountsAsync(std::stop_token cancel = {});

    static QList<SymbolInfo> ParseSymbols(const io::JsonElement& element);
    static QString LimitQuery(int limit);
    // A path part or query value percent-encoded as a URI data string (only unreserved characters kept).
    static QString Escape(const QString& text);

    QCoro::Task<ApiResult<io::JsonElement>> PlaceMarketOrderAsync(QString symbol, QString side, QString volume, QString price,
                                                                  QString slPrice, QString tpPrice, QString idempotencyKey,
                                                                  QString source, std::stop_token cancel,
                                                                  QString slAmount, QString tpAmount);
    QCoro::Task<ApiResult<io::JsonElement>> PlaceMarketOrderAsync(QString symbol, QString side, QString volume, QString price,
                                                                  QString slPrice, QString tpPrice, QString idempotencyKey,
                                                                  std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> PlacePendingOrderAsync(QString symbol, QString side, QString type, QString volume,
                                                                   QString price, QString slPrice, QString tpPrice,
                                                                   QString idempotencyKey, std::stop_token cancel = {},
                                                                   QString slAmount = {}, QString tpAmount = {});
    QCoro::Task<ApiResult<io::JsonElement>> ModifyPositionAsync(QString positionId, std::optional<QString> currentPrice,
                                                                SlTpChange sl, SlTpChange tp, int digits,
                                                                std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> ModifyPendingOrderAsync(QString orderId, std::optional<QString> requestedPrice,
                                                                    std::optional<QString> currentPrice, SlTpChange sl,
                                                                    SlTpChange tp, int digits, std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> ClosePositionAsync(QString positionId, QString closePrice,
                                                               std::optional<QString> volume, std::optional<QString> source,
                                                               std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> CloseByAsync(QString positionId, QString oppositePositionId,
                                                         std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> CloseBulkAsync(QString scope, std::optional<QString> symbol,
                                                           std::stop_token cancel = {}, std::optional<QString> source = std::nullopt,
                                                           std::optional<QStringList> positionIds = std::nullopt);
    QCoro::Task<ApiResult<io::JsonElement>> ModifyBulkAsync(QStringList positionIds, std::optional<BulkLevel> sl,
                                                            std::optional<BulkLevel> tp, std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> CancelOrderAsync(QString orderId, std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> FillTriggeredOrderAsync(QString orderId, QString price, std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> RequoteResponseAsync(QString orderId, bool accept, std::stop_token cancel = {});
    QCoro::Task<ApiResult<QList<PositionInfo>>> FetchPositionsAsync(std::stop_token cancel = {});
    QCoro::Task<ApiResult<QList<OrderInfo>>> FetchOrdersAsync(bool all, std::stop_token cancel = {});

    static JsonBody::Object ModifyPositionBody(const std::optional<QString>& currentPrice, const SlTpChange& sl,
                                               const SlTpChange& tp, int digits);
    static JsonBody::Object ModifyPendingBody(const std::optional<QString>& requestedPrice,
                                              const std::optional<QString>& currentPrice, const SlTpChange& sl,
                                              const SlTpChange& tp, int digits);

    QCoro::Task<ApiResult<QList<HistoryRow>>> FetchHistoryAsync(std::optional<QString> from, std::optional<QString> to,
                                                                std::optional<int> limit, std::stop_token cancel = {});
    QCoro::Task<ApiResult<QList<TransactionRow>>> FetchTransactionsAsync(std::stop_token cancel = {});
    QCoro::Task<ApiResult<QList<AuditRow>>> FetchAuditAsync(std::stop_token cancel = {});
    QCoro::Task<ApiResult<TradePeriods>> FetchTradePeriodsAsync(std::stop_token cancel = {});
    QCoro::Task<ApiResult<PeriodSummary>> FetchTradeSummaryAsync(QDateTime from, QDateTime to, std::stop_token cancel = {});
    QCoro::Task<ApiResult<QList<AlertInfo>>> FetchAlertsAsync(bool all, std::stop_token cancel = {});
    QCoro::Task<ApiResult<QList<AlertInfo>>> FetchAlertsAsync(std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> CreateAlertAsync(QString symbol, QString condition, QString price,
                                                             std::optional<QDateTime> expiry, std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> CreateAlertAsync(QString symbol, QString condition, QString price,
                                                             std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> DeleteAlertAsync(QString alertId, std::stop_token cancel = {});
    // The chart-settings document: the answer's "settings" value when it has one, else the whole answer.
    QCoro::Task<ApiResult<io::JsonElement>> FetchChartSettingsAsync(std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> PutChartSettingsAsync(io::JsonElement document, std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> SaveChartSettingsAsync(io::JsonElement document, std::stop_token cancel = {});

    // The client's drawings remote; a new adapter on every read.
    class DrawingsRemoteAdapter : public IDrawingsRemote {
    public:
        explicit DrawingsRemoteAdapter(ApiClient* api) : _api(api) {}
        QCoro::Task<RemoteDrawings> GetAsync(QString symbol, std::stop_token cancel) override;
        QCoro::Task<RemoteDrawings> PutAsync(QString symbol, qint64 updatedAt, charting::DrawingList drawings,
                                             std::stop_token cancel) override;
        static bool TryParseBody(const QString& text, io::JsonElement& element);
        static RemoteDrawings Parse(int status, const io::JsonElement& element);

    private:
        ApiClient* _api;
    };
    std::unique_ptr<DrawingsRemoteAdapter> DrawingsRemote() { return std::make_unique<DrawingsRemoteAdapter>(this); }
    static QString DrawingsBody(const QString& symbol, qint64 updatedAt, const charting::DrawingList& drawings);
    static qint64 ParseStamp(const io::JsonElement& element);

    static QString HistoryPathFor(const std::optional<QString>& from, const std::optional<QString>& to,
                                  std::optional<int> limit);
    // The closed positions of a history answer: a list, or the list under "history" or "positions".
    static QList<HistoryRow> HistoryRowsFrom(const io::JsonElement& answer);
    // The open positions of a positions answer (its "positions", or the answer itself when it is a list).
    static QList<PositionInfo> PositionsFrom(const io::JsonElement& answer);
    // Whether a list answer holds a list of objects: the answer itself, or under the first of the names it has.
    // A list that is not there, or not of objects, is unreadable: never read as an empty book.
    static bool HoldsList(const io::JsonElement& answer, std::initializer_list<const char16_t*> names);
    // Whether an answer of the orders or positions route is the route's own: an object with its list under key.
    static bool IsRouteList(const io::JsonElement& answer, QStringView key);
    // An invalid from stands for the smallest instant, an invalid to for the largest.
    static QString TradeSummaryPath(const QDateTime& from, const QDateTime& to, const QDateTime& now);

    // The account the gateway routing resolves; none: no account in scope.
    std::optional<QString> ExecAccountNumber() const;
    void SetExecAccountNumber(std::optional<QString> accountNumber);
    std::optional<GatewayExec::Outcome> LastExec() const;
    void SetLastExec(std::optional<GatewayExec::Outcome> outcome);
    void LastExecReset() { SetLastExec(std::nullopt); }
    static void LogExec(const QString& line);
    std::optional<GatewayExec::Target> ExecTarget(const QString& operation, bool plain) const;
    // The request, or the reply that stands in for the gateway's answer when none may be sent.
    std::pair<std::optional<HttpRequest>, std::optional<GatewayExec::Reply>> BuildGatewayRequest(
        const GatewayExec::Target& target, const WriteRoute& route, const QString& json) const;
    QCoro::Task<GatewayExec::Reply> GatewaySendAsync(GatewayExec::Target target, Write write, JsonBody::Object body,
                                                     std::stop_token cancel);
    QCoro::Task<ApiResult<io::JsonElement>> PlaceMarketOrderViaGatewayAsync(
        GatewayExec::Target target, QString symbol, QString side, QString volume, QString price, QString slPrice,
        QString tpPrice, QString idempotencyKey, QString source, QString slAmount, QString tpAmount,
        std::stop_token cancel, std::optional<QString> maxSlippagePoints = std::nullopt);
    QCoro::Task<ApiResult<io::JsonElement>> ClosePositionViaGatewayAsync(GatewayExec::Target target, QString positionId,
                                                                         QString closePrice, std::stop_token cancel,
                                                                         std::optional<QString> maxSlippagePoints = std::nullopt);
    QCoro::Task<ApiResult<io::JsonElement>> CloseBulkViaGatewayAsync(GatewayExec::Target target, QString scope,
                                                                     std::optional<QString> symbol,
                                                                     std::optional<QStringList> positionIds,
                                                                     std::stop_token cancel);
    // ---- end of trader endpoints ----

    // ---- The back-office frame (ApiClientManage.cpp); the operations themselves are backoffice::BackOfficeClient's ----
    static inline const QString ManageSessionCookie = QStringLiteral("ondel_admin_session");
    static inline const QString TwoFactorSetupRequiredCode = QStringLiteral("TWO_FACTOR_SETUP_REQUIRED");
    // Downloads beyond this fail with "download too large" instead of filling memory.
    static constexpr qsizetype MaxDownloadBytes = 64LL * 1024 * 1024;

    struct Download {
        QByteArray Bytes;
        QString MediaType;      // without parameters; "application/octet-stream" when the answer names none

        bool operator==(const Download&) const = default;
    };

    // A file answer, read whole. Not reported through RequestFailed; a cancellation or time-out throws
    // RequestCancelled.
    QCoro::Task<ApiResult<Download>> GetBytesAsync(QString path, std::stop_token cancel = {});
    // A text body (UTF-8, "<mediaType>; charset=utf-8", "text/plain" when none), sent even while an update is
    // required; an answer lost after sending is "outcome unknown" like every write.
    QCoro::Task<ApiResult<io::JsonElement>> SendTextAsync(Write write, QString text, std::optional<QString> mediaType = std::nullopt,
                                                          std::stop_token cancel = {});
    // The staff session cookie for BaseUrl while it lives; nothing without a host.
    std::optional<CookieJar::Cookie> AdminSessionCookie() const;
    // Expires every cookie of the host, the trader's and the staff session alike.
    void ClearSession();

    // The bytes of a "data:image/png;base64," URI (prefix in any letter case); nothing otherwise.
    static std::optional<QByteArray> PngFromDataUri(const QString& text);
    // The clock digits as UTC with milliseconds and "Z": 2024-03-05T07:08:09.500Z. Plain text, escaped
    // where it joins a query like any other value, so it can be handed to operations that take a time text.
    static QString Iso(const QDateTime& at);
    // "Undefined", "Null", "True", "False", "Number", "String", "Array" or "Object".
    static QString KindName(const io::JsonElement& value);

    // A refusal of a staff user who must set up two-factor sign-in first.
    template <typename T>
    static bool IsTwoFactorSetupRequired(const ApiResult<T>& result) {
        if (result.Ok() || result.Status() != 403)
            return false;
        if (result.ErrorBody().contains(TwoFactorSetupRequiredCode))
            return true;
        return result.Error().startsWith(QLatin1String("two-factor setup required"), Qt::CaseInsensitive);
    }

    // The list of an answer: the root array, else the array under rowsKey of a root object. Each element goes
    // through the reader in order; a reader that may refuse (its result has Ok() and Refusal()) refuses the
    // whole list with "unexpected response from <path>: <reason>".
    template <typename T, typename Reader>
    static ApiResult<QList<T>> ParseListBody(const io::JsonElement& root, Reader&& read, const QString& path, int status,
                                             const std::optional<QString>& rowsKey = std::nullopt) {
        io::JsonElement list;
        if (root.IsArray())
            list = root;
        else if (rowsKey && root.IsObject() && root.Has(*rowsKey) && root.Get(*rowsKey).IsArray())
            list = root.Get(*rowsKey);
        if (!list.IsArray()) {
            QString text = QStringLiteral("unexpected response from ") + path + QStringLiteral(": expected a list");
            if (rowsKey)
                text += QStringLiteral(" or \"") + *rowsKey + u'"';
            return ApiResult<QList<T>>::Fail(text + QStringLiteral(", got ") + KindName(root), status, QString());
        }
        QList<T> out;
        out.reserve(list.Size());
        for (const io::JsonElement& item : list.Items()) {
            auto one = read(item);
            if constexpr (requires { one.Refusal(); one.Value(); }) {
                if (!one.Ok())
                    return ApiResult<QList<T>>::Fail(UnexpectedFrom(path, one.Refusal()), status, QString());
                out.append(T(one.Value()));
            } else {
                out.append(T(std::move(one)));
            }
        }
        return ApiResult<QList<T>>::Success(std::move(out), status);
    }
    static QString UnexpectedFrom(const QString& path, const QString& reason) {
        return QStringLiteral("unexpected response from ") + path + QStringLiteral(": ") + reason;
    }

    // GET of a list answer; the result carries no headers (an operation that needs them reads the answer itself).
    template <typename T, typename Reader>
    QCoro::Task<ApiResult<QList<T>>> ListAsync(QString path, Reader read, std::stop_token cancel = {},
                                               std::optional<QString> rowsKey = std::nullopt) {
        const ApiResult<io::JsonElement> r = co_await GetJsonAsync(path, cancel);
        if (!r.Ok())
            co_return ApiResult<QList<T>>::Fail(r.Error(), r.Status(), QString()).WithDelivery(r.DeliveryState());
        co_return ParseListBody<T>(r.Value(), read, path, r.Status(), rowsKey);
    }
    // ---- end of the back-office frame ----

signals:
    // Raised on the thread that completes the call (the transport's I/O thread); subscribers post where they need to.
    void RequestFailed(const ondel::api::ApiFailure& failure);

private:
    // The tests' own writes of a method and path (tests/support/RawWrites.h): the row is found from them, and a write
    // that matches none is not sent.
    friend class RawWrites;
    QCoro::Task<ApiResult<io::JsonElement>> SendRawAsync(QString method, QString path, std::optional<JsonBody::Value> body,
                                                         std::stop_token cancel);
    QCoro::Task<ApiResult<io::JsonElement>> SendTextRawAsync(QString method, QString path, QString text,
                                                             std::optional<QString> mediaType, std::stop_token cancel);
    QCoro::Task<ApiResult<io::JsonElement>> PostMultipartRawAsync(QString path, QList<QPair<QString, QString>> fields,
                                                                  QList<FilePart> files, std::stop_token cancel);
    // A change is sent only to where its row says (WriteRoute): no caller names its method or path.
    QCoro::Task<ApiResult<io::JsonElement>> PostMultipartChangeAsync(WriteRoute route, QList<QPair<QString, QString>> fields,
                                                                     QList<FilePart> files, std::stop_token cancel);
    QCoro::Task<ApiResult<io::JsonElement>> SendChangeAsync(WriteRoute route, std::optional<JsonBody::Value> body,
                                                            std::stop_token cancel);
    QCoro::Task<ApiResult<io::JsonElement>> SendTextChangeAsync(WriteRoute route, QString text, std::optional<QString> mediaType,
                                                                std::stop_token cancel);
    struct Shared;
    // Whether the client behind `shared` still exists: a routed order's later steps run only while it does.
    static bool Alive(const std::shared_ptr<Shared>& shared);
    struct Outcome {
        ApiResult<io::JsonElement> Result;
        bool Cancelled = false;
    };
    class Pending;
    // The request handed to the transport; the answer is read on its I/O thread and the caller resumed from there.
    Pending Start(const QString& method, const QString& path, HttpRequest request, std::stop_token cancel, bool upload);
    HttpRequest MakeRequest(const QByteArray& method, const QString& path) const;
    // The host's root address for cookie look-ups; nothing without a usable host.
    std::optional<QUrl> CookieUrl() const;
    // Whether a request sent with this Cookie header went under a trade session other than the one held now.
    bool FormerSession(const QByteArray& sentCookies) const;

    Options _options;
    std::shared_ptr<CookieJar> _cookies;
    std::unique_ptr<HttpTransport> _transport;
    std::shared_ptr<Shared> _shared;
    mutable std::mutex _hostGate;
    QString _host;
    std::atomic<qint32> _nextCandleRequestId{1};
    mutable std::mutex _execGate;
    std::optional<QString> _execAccount;
    std::optional<GatewayExec::Outcome> _lastExec;
    // gatewaySent: the gateway's request, which its answer must name.
    QCoro::Task<ApiResult<io::JsonElement>> RouteGatewayAsync(Write rest, Change viaGateway, SentChange gatewaySent,
                                                             GatewayExec::GatewayCall gateway, GatewayExec::RestCall restCall,
                                                             bool open, QString kind,
                                                             GatewayExec::Ms budget, std::stop_token cancel,
                                                             GatewayExec::StillOpen stillOpen = {});
};

}  // namespace ondel::api
