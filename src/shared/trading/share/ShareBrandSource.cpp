/*
 * Finds the accent colours and logo for a share card. ResolveAsync first plans from the packaged
 * files alone; if they lack an accent or a logo, LoadAsync brings the server's branding and the
 * plan is made again with it. LoadAsync keeps one entry per host in a process-wide map behind a
 * mutex and has DownloadAsync decode or fetch the logo. Failed requests become empty results, so a
 * card can be planned without the server.
 */
#include "shared/trading/share/ShareBrandSource.h"

#include "shared/api/ApiClient.h"
#include "shared/async/Cancel.h"
#include "shared/async/Clock.h"
#include "shared/client/BrandAssets.h"
#include "shared/client/ClientIdentity.h"
#include "shared/io/TlsTrust.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QHash>
#include <QUrl>

#include <mutex>

namespace ondel::trading {

namespace {

// An empty Brand records a failed request, and AtMs tells when it may be tried again.
struct Entry {
    std::optional<client::ServerBrand> Brand;
    qint64 AtMs = 0;
};

// Guards Cache(). It is held for lookups and inserts but not across a co_await, which would block
// other callers for the whole request.
std::mutex cacheLock;
QHash<QString, Entry>& Cache() {
    static QHash<QString, Entry> cache;
    return cache;
}
std::atomic<const async::Clock*> cacheClock{nullptr};

qint64 NowMs() {
    const async::Clock* c = cacheClock.load();
    return (c ? *c : static_cast<const async::Clock&>(async::SystemClock::Instance())).MonotonicMs();
}

// Made once, with its own connections; the proxy is the application's (the system's), not the server client's choice.
QNetworkAccessManager& Http() {
    io::TlsTrust::AwaitQtDefaults();
    // The manager is not deleted at exit. It belongs to the thread that first gets here, and Qt
    // requires its requests to be made from that thread.
    static QNetworkAccessManager* manager = [] {
        auto* m = new QNetworkAccessManager();
        m->setTransferTimeout(ShareBrandSource::TimeoutMs);
        return m;
    }();
    return *manager;
}

}  // namespace

client::ShareBrandPlan ShareBrandSource::Plan(const QString& name, const std::optional<client::ServerBrand>& server) {
    return client::ShareBrandPlan::Resolve(name, client::ClientIdentity::Current(), client::BrandAssets::BaseDirectory(), server,
                                           DefaultAccent, DefaultAccent2);
}

QCoro::Task<client::ShareBrandPlan> ShareBrandSource::ResolveAsync(QString name, api::ApiClient& api) {
    client::ShareBrandPlan plan = Plan(name, std::nullopt);
    // With both parts packaged the server is not asked, so the card does not wait for the network.
    if (plan.AccentFrom == client::ShareBrandPlan::Packaged && plan.LogoFrom == client::ShareBrandPlan::Packaged)
        co_return plan;
    std::optional<client::ServerBrand> server;
    try {
        server = co_await LoadAsync(api);
    } catch (...) {
        server.reset();
    }
    co_return Plan(name, server);
}

QCoro::Task<std::optional<client::ServerBrand>> ShareBrandSource::LoadAsync(api::ApiClient& api) {
    const QString host = api.Host();
    {
        std::lock_guard lock(cacheLock);
        const auto it = Cache().constFind(host);
        // A brand, once found, is served until ClearCache; a failure only for RetryAfterMs. A call
        // 119 s after a failure gets none at once, a call at 120 s asks again.
        if (it != Cache().constEnd() && (it->Brand || NowMs() - it->AtMs < RetryAfterMs))
            co_return it->Brand;
    }
    std::optional<client::ServerBrand> brand;
    try {
        // One limit spans the branding request and the logo download: if the first takes 2 s,
        // about 1 s is left for the second.
        async::CancelScope limit(async::QtDispatcher::Instance(), TimeoutMs);
        const auto answer = co_await api.FetchBrokerBrandingAsync(limit.Token());
        if (answer.Ok()) {
            const auto [color, logoUrl] = client::ShareBrandPlan::ParseServer(answer.Value());
            client::ServerBrand b;
            b.PrimaryColor = color;
            b.LogoUrl = logoUrl;
            // A logo that cannot be had does not cost the colour: the brand is kept and cached all
            // the same.
            if (logoUrl)
                b.LogoBytes = co_await DownloadAsync(*logoUrl, host, limit.Token());
            brand = std::move(b);
        }
    } catch (...) {
        brand.reset();
    }
    std::lock_guard lock(cacheLock);
    // Failures are stored too. The time is taken after the awaits, so the retry delay runs from
    // the end of the attempt.
    Cache().insert(host, Entry{brand, NowMs()});
    co_return brand;
}

std::optional<QString> ShareBrandSource::LogoAddress(const QString& url, const QString& host) {
    const QString text = url.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return std::nullopt;
    const QUrl absolute(text, QUrl::StrictMode);
    const QString scheme = absolute.scheme().toLower();
    if (absolute.isValid() && (scheme == u"http" || scheme == u"https") && !absolute.host().isEmpty())
        return absolute.toString();
    if (host.trimmed().isEmpty())
        return std::nullopt;
    // The slash is added only where it is lacking, so logo.png and /logo.png give the same
    // address.
    const QString joined = QStringLiteral("https://") + host + (text.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + text;
    const QUrl onHost(joined, QUrl::StrictMode);
    if (!onHost.isValid() || onHost.host().isEmpty())
        return std::nullopt;
    return onHost.toString();
}

QCoro::Task<std::optional<QByteArray>> ShareBrandSource::DownloadAsync(QString url, QString host, std::stop_token cancel) {
    const QString text = url.trimmed();
    if (text.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        const qsizetype marker = text.indexOf(QLatin1String("base64,"), 0, Qt::CaseInsensitive);
        if (marker < 0)
            co_return std::nullopt;
        // Strict decoding: one stray character rejects the logo instead of yielding damaged bytes.
        // The 7 steps over "base64,".
        const auto decoded = QByteArray::fromBase64Encoding(text.mid(marker + 7).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > MaxLogoBytes)
            co_return std::nullopt;
        co_return decoded.decoded;
    }
    const auto address = LogoAddress(text, host);
    if (!address)
        co_return std::nullopt;
    try {
        QNetworkRequest request{QUrl(*address)};
        // Redirects are followed, except from https down to http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        // The reply may still be delivering its finished signal when the coroutine resumes, so it
        // is deleted later from the event loop.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(Http().get(request),
                                                                      [](QNetworkReply* r) { r->deleteLater(); });
        QNetworkReply* raw = reply.get();
        // A declared length above the cap, or a body that grows past it, ends the transfer unread.
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw] {
            const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > MaxLogoBytes)
                raw->abort();
        });
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64) {
            if (received > MaxLogoBytes)
                raw->abort();
        });
        // A stop may be requested on another thread, so the abort is queued to the reply's own.
        // Declared after reply, the callback is unregistered before the reply is let go.
        std::stop_callback onCancel(cancel, [raw] { QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection); });
        co_await qCoro(raw).waitForFinished();
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An aborted transfer, by size or by cancellation, carries an error and leaves here.
        if (raw->error() != QNetworkReply::NoError || status < 200 || status > 299)
            co_return std::nullopt;
        const QByteArray body = raw->readAll();
        if (body.isEmpty() || body.size() > MaxLogoBytes)
            co_return std::nullopt;
        co_return body;
    } catch (...) {
        co_return std::nullopt;
    }
}

// The clock is borrowed: it must outlive its use here, or be replaced with null first.
void ShareBrandSource::SetClock(const async::Clock* clock) { cacheClock.store(clock); }

void ShareBrandSource::ClearCache() {
    std::lock_guard lock(cacheLock);
    Cache().clear();
}

}  // namespace ondel::trading
