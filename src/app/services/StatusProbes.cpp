/*
 * Times round trips to the server for the status bar, finds and shows the account's picture, and
 * builds the trader's name and the broker label. A picture travels from RequestAvatar through the
 * server's address answer to LoadAvatar, then through a cache read or a download to DecodeAvatar
 * and the view model. Coroutines that use members after a wait first test a weak copy of _life,
 * since the object may be gone by then. They also compare the remembered account or address, so an
 * answer that comes late for an earlier one is dropped.
 */
#include "app/services/StatusProbes.h"

#include "app/app/Brand.h"
#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/api/HttpTransport.h"
#include "shared/api/ProxyDecision.h"
#include "shared/client/AvatarSource.h"
#include "shared/client/BrandStore.h"
#include "shared/trading/account/AccountPanelText.h"
#include "shared/io/TlsTrust.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace ondel::app {

namespace {

// The largest picture side decoded; an avatar is shown at a few dozen pixels.
constexpr int AvatarMaxSide = 2048;

// A missing key, a value that is not a string and a raw element that is not an object all give an
// empty string, so the caller can pass the result on without checks.
QString RawText(const io::JsonElement& raw, const char16_t* key) {
    const io::JsonElement e = raw.IsObject() ? raw.Get(key) : io::JsonElement();
    return e.IsString() ? e.String() : QString();
}

}  // namespace

StatusProbes::StatusProbes(ServiceState& state, MarketDataService& service) : ServiceConcern(state, service) {}

// Defined here because the header only forward-declares the HTTP types: destroying a unique_ptr
// needs the complete type.
StatusProbes::~StatusProbes() = default;

// -- ping --

void StatusProbes::ProbePingAsync() {
    if (_pingBusy || !_s.IsLive.load() || _s.Api->Host().isEmpty())
        return;
    // Set before the coroutine starts and cleared when it resumes, so a timer that fires again
    // while an answer is pending starts no second probe.
    _pingBusy = true;
    if (!_pingHttp) {
        // Its own connections, no session cookie and no default headers: the probe measures the network alone.
        api::HttpTransport::Options options;
        options.TimeoutMs = PingTimeoutMs;
        options.PooledLifetimeS = 300;
        options.Proxy = _s.ApiOptions.Proxy ? _s.ApiOptions.Proxy : &api::ProxyDecision::Instance();
        options.Lookup = _s.ApiOptions.Lookup;
        _pingHttp = std::make_unique<api::HttpTransport>(options);
    }
    // The lambda captures nothing and takes its state as parameters. Parameters are kept in the
    // coroutine frame, while captures would die with the temporary lambda at the first suspension.
    [](StatusProbes* self, std::weak_ptr<int> life, QUrl url) -> QCoro::Task<void> {
        api::HttpRequest request;
        request.Url = url;
        QElapsedTimer watch;
        watch.start();
        const api::HttpResponse answer = co_await self->_pingHttp->Send(std::move(request), {});
        // Must come before any use of self: the owner may have been destroyed while the request
        // was out.
        if (life.expired())
            co_return;
        self->_pingBusy = false;
        // Any answer counts, whatever its status; no answer records no sample.
        if (answer.Result == api::HttpResponse::Outcome::Answered)
            self->OnRoundTrip(std::max<qint64>(watch.elapsed(), 1));
    }(this, _life, QUrl(_s.Api->BaseUrl() + QStringLiteral("/api/health")));
}

// The live flag is tested again here because the session can end while a probe is in flight; such
// a late sample must not bring back the text that ClearPing removed.
void StatusProbes::OnRoundTrip(qint64 ms) {
    if (!_s.IsLive.load())
        return;
    _ping.Add(double(ms));
    _pingMs = _ping.Value();
    _s.Vm->SetPingText(trading::PingText::Of(_pingMs));
}

void StatusProbes::ClearPing() {
    _pingMs = 0;
    _ping.Clear();
    if (!_s.Vm->PingText().isEmpty())
        _s.Vm->SetPingText(QString());
}

// -- avatar --

void StatusProbes::RequestAvatar() {
    // Asked on every panel step: the account's number is read in place, not copied.
    if (!_s.Account || _s.Account->AccountNumber.isEmpty() || (_avatarAccount && *_avatarAccount == _s.Account->AccountNumber))
        return;
    // Remembered before the request goes out, so the panel steps that follow find the same number
    // and return. It also gives the coroutine something to compare its own account with.
    _avatarAccount = _s.Account->AccountNumber;
    RequestAvatarAsync(*_avatarAccount);
}

// The account is taken by value because the member it came from can change during the wait. A
// failed request or an exception leaves the address empty, which makes LoadAvatar clear the
// picture.
QCoro::Task<void> StatusProbes::RequestAvatarAsync(QString account) {
    const std::weak_ptr<int> life = _life;
    std::optional<QString> address;
    try {
        const auto answer = co_await _s.Api->GetJsonAsync(QStringLiteral("/api/trade/avatar"));
        if (answer.Ok())
            address = client::AvatarSource::FromResponse(answer.Value());
    } catch (...) {
    }
    // If account A asked and account B signed in before the answer came, _avatarAccount holds B
    // and the answer for A is dropped.
    if (life.expired() || !_avatarAccount || *_avatarAccount != account)
        co_return;
    LoadAvatar(address);
}

void StatusProbes::ForgetAvatar() {
    _avatarAccount.reset();
    LoadAvatar(std::nullopt);
}

// The environment variable, when set, replaces the application data folder. An empty result means
// there is no cache: the reader then returns no bytes and nothing is written.
QString StatusProbes::AvatarCachePath(const QString& address) {
    const QString env = qEnvironmentVariable("ONDEL_SETTINGS_DIR");
    const QString base = env.isEmpty() ? client::AppDataFolder::Dir() : env;
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(QStringLiteral("avatars/") + client::AvatarSource::CacheFileName(address));
}

QImage StatusProbes::DecodeAvatar(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    // The format is taken from the bytes themselves, not from a name or a declared type, and is
    // then matched against the short list below.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    static const QList<QByteArray> known{"png", "jpeg", "jpg", "gif", "webp", "bmp"};
    if (!known.contains(format))
        return {};
    // The header's size is checked before any pixel memory is taken.
    const QSize size = reader.size();
    // Both sides must fit: 2048 x 2048 passes, 2049 x 10 is refused.
    if (!size.isValid() || size.width() > AvatarMaxSide || size.height() > AvatarMaxSide)
        return {};
    QImage image;
    // The decoded image is measured again, so the limit does not rest on the header's word alone.
    if (!reader.read(&image) || image.isNull() || image.width() > AvatarMaxSide || image.height() > AvatarMaxSide)
        return {};
    return image;
}

void StatusProbes::LoadAvatar(const std::optional<QString>& address) {
    const std::optional<QString> kept = address ? client::AvatarSource::Loadable(*address) : std::nullopt;
    // No picture to show clears whatever is shown, even when nothing was loaded before.
    if (!kept) {
        _avatarUrl.reset();
        _s.Vm->SetUserAvatar(QImage());
        return;
    }
    if (kept == _avatarUrl)
        return;
    // Stored before the load starts: LoadAvatarAsync compares its own address with this one after
    // its waits, and a repeated call with the same address returns above.
    _avatarUrl = kept;
    LoadAvatarAsync(*kept);
}

QCoro::Task<void> StatusProbes::LoadAvatarAsync(QString address) {
    const std::weak_ptr<int> life = _life;
    const QString path = AvatarCachePath(address);
    // The cache is read off the UI thread: only a file of 1 byte to 1 MiB is taken.
    // Named, not a temporary inside the await: GCC 12 destroys such temporaries twice.
    const auto read = [path]() -> QByteArray {
        // Runs on a pool thread, so it works on its own copy of the path and touches no member.
        if (path.isEmpty())
            return {};
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.size() < 1 || f.size() > AvatarMaxBytes)
            return {};
        // Asks for one byte more than the limit, so a file that grew after the size check shows
        // itself as 1048577 bytes and is refused.
        const QByteArray data = f.read(AvatarMaxBytes + 1);
        return data.size() >= 1 && data.size() <= AvatarMaxBytes ? data : QByteArray();
    };
    QFuture<QByteArray> reading = QtConcurrent::run(read);
    QByteArray bytes = co_await reading;
    if (life.expired())
        co_return;
    const bool fromCache = !bytes.isEmpty();
    if (!fromCache) {
        const std::optional<QByteArray> downloaded = co_await DownloadAvatarAsync(address);
        if (life.expired() || !downloaded)
            co_return;
        bytes = *downloaded;
    }
    // A newer address may have been set, or the picture forgotten, during the read or the
    // download; the later call then decides what is shown.
    if (_avatarUrl != address)
        co_return;
    const QImage image = DecodeAvatar(bytes);
    if (image.isNull()) {
        // Bytes that do not decode clear the picture. A bad cache file is also deleted, so a later
        // load of this address goes to the network instead of failing on the same file.
        _s.Vm->SetUserAvatar(QImage());
        if (fromCache)
            QFile::remove(path);
        co_return;
    }
    _s.Vm->SetUserAvatar(image);
    // Written only after a successful decode and only for downloaded bytes. The task owns copies
    // of path and bytes and does not need this object; QSaveFile replaces the target only on
    // commit, so a partial write leaves no broken file.
    if (!fromCache && !path.isEmpty())
        (void)QtConcurrent::run([path, bytes] {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QSaveFile f(path);
            if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size())
                f.commit();
        });
}

QCoro::Task<std::optional<QByteArray>> StatusProbes::DownloadAvatarAsync(QString address) {
    io::TlsTrust::AwaitQtDefaults();
    if (!_avatarHttp) {
        // A client of its own: no session cookie and no default headers.
        _avatarHttp = std::make_unique<QNetworkAccessManager>();
    }
    const QUrl url(address, QUrl::StrictMode);
    if (url.scheme() != QLatin1String("https"))
        co_return std::nullopt;
    QNetworkRequest request(url);
    // A redirect could leave the allowed hosts: it is not followed, and counts as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(AvatarTimeoutMs);
    // A QPointer, because the reply belongs to the network manager and can be deleted with it
    // during the wait; it then reads as null.
    QPointer<QNetworkReply> reply = _avatarHttp->get(request);
    // Nothing over 1 MiB is read: a larger declared length or body ends the transfer.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        bool ok = false;
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && declared > AvatarMaxBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        if (reply->bytesAvailable() > AvatarMaxBytes)
            reply->abort();
    });
    // A reply that has already finished will not emit the signal again, so waiting for it would
    // never end.
    if (!reply->isFinished())
        co_await qCoro(reply.data(), &QNetworkReply::finished);
    if (!reply)
        co_return std::nullopt;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // With redirects not followed, a 302 ends here as a status outside 200 to 299, and a reply
    // without a status reads as 0 and is refused too.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299 ||
        reply->bytesAvailable() > AvatarMaxBytes)
        co_return std::nullopt;
    const QByteArray body = reply->read(AvatarMaxBytes + 1);
    if (body.isEmpty() || body.size() > AvatarMaxBytes)
        co_return std::nullopt;
    co_return body;
}

// -- names --

QString StatusProbes::VurizeDisplayName() const {
    if (!_s.Account)
        return {};
    const api::AccountInfo& a = *_s.Account;
    // The session's own account number stands in when the account answer carries none.
    const QString number = a.AccountNumber.isEmpty() ? _s.LiveAccount : a.AccountNumber;
    return trading::AccountDisplayName::Of(RawText(a.Raw, u"nickname"), RawText(a.Raw, u"fullName"), number);
}

QString StatusProbes::BrokerLabel() const {
    // The name falls back in steps: the broker's display name, then the brand's name, and the
    // server's host when the brand is the stock one. Any account mode other than "demo", an empty
    // one included, is labelled Live.
    QString name = _s.BrokerDisplayName.trimmed();
    if (name.isEmpty()) {
        name = Brand::Current().Name;
        if (name.compare(QStringLiteral("ondeltrader"), Qt::CaseInsensitive) == 0)
            name = _s.Api->Host();
    }
    const bool demo = _s.Vm->AccountMode().compare(QStringLiteral("demo"), Qt::CaseInsensitive) == 0;
    return name + QStringLiteral(" \u00B7 ") + (demo ? QStringLiteral("Demo") : QStringLiteral("Live"));
}

}  // namespace ondel::app
