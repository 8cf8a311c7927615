/*
 * Downloads raw bytes with a GET, and finds or expires the session cookies held in the client's
 * cookie jar. A download builds its request, sends it through the transport and turns the answer
 * into a Download or a failed result, while a cancel leaves as an exception. Both cookie methods
 * start from CookieUrl and do nothing when it gives no URL.
 */
#include "shared/api/ApiClient.h"

#include "shared/diagnostics/ApiTiming.h"

#include <QCoroFuture>

namespace ondel::api {

using io::JsonElement;

QCoro::Task<ApiResult<ApiClient::Download>> ApiClient::GetBytesAsync(QString path, std::stop_token cancel) {
    HttpRequest request = MakeRequest(QByteArrayLiteral("GET"), path);
    request.Headers.removeIf([](const auto& h) { return h.first == "Accept"; });
    request.Headers.append({QByteArray("Accept"), QByteArray("*/*")});
    request.MaxBodyBytes = MaxDownloadBytes;
    const HttpResponse answer = co_await _transport->Send(std::move(request), cancel);
    switch (answer.Result) {
    case HttpResponse::Outcome::Cancelled:
    // A time-out is thrown just like a cancel, so callers must be ready for RequestCancelled as
    // well as for a failed result.
    case HttpResponse::Outcome::TimedOut:
        throw RequestCancelled();
    case HttpResponse::Outcome::Failed:
        if (answer.TooLarge)
            co_return ApiResult<Download>::Fail(QStringLiteral("download too large"), 0, QString());
        co_return ApiResult<Download>::Fail(NetworkError(answer), 0, QString())
            .WithDelivery(answer.RequestSent ? Delivery::Known : Delivery::NotSent);
    case HttpResponse::Outcome::Answered:
        break;
    }
    if (answer.Status >= 200 && answer.Status <= 299) {
        QString media;
        // Parameters are cut off, so "text/csv; charset=utf-8" gives "text/csv"; if the header is
        // repeated, the last one wins.
        for (const auto& [name, value] : answer.Headers)
            if (name.compare("content-type", Qt::CaseInsensitive) == 0)
                media = QString::fromLatin1(value.split(';').first()).trimmed();
        if (media.isEmpty())
            media = QStringLiteral("application/octet-stream");
        co_return ApiResult<Download>::Success(Download{answer.Body, media}, answer.Status);
    }
    std::optional<JsonElement> body;
    // An error body that is not valid JSON leaves body empty, and ErrorFromBody then has only the
    // status to go by.
    if (const io::JsonDocument doc = io::JsonDocument::Parse(answer.Body); doc.IsValid())
        body = doc.Root();
    co_return ApiResult<Download>::Fail(ErrorFromBody(body, answer.Status), answer.Status, QString());
}

std::optional<CookieJar::Cookie> ApiClient::AdminSessionCookie() const {
    const auto url = CookieUrl();
    if (!url)
        return std::nullopt;
    for (const CookieJar::Cookie& c : _cookies->CookiesFor(*url, QDateTime::currentDateTimeUtc()))
        if (c.Name == ManageSessionCookie)
            return c;
    return std::nullopt;
}

void ApiClient::ClearSession() {
    const auto url = CookieUrl();
    if (!url)
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const CookieJar::Cookie& c : _cookies->CookiesFor(*url, now))
        _cookies->Expire(*url, c.Name, now);
}

}  // namespace ondel::api
