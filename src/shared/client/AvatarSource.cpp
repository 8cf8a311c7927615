#include "shared/client/AvatarSource.h"

#include "shared/io/Json.h"

#include <QCryptographicHash>
#include <QUrl>

namespace ondel::client {

std::optional<QString> AvatarSource::Loadable(const QString& address) {
    if (address.trimmed().isEmpty() || address.size() > MaxLength)
        return std::nullopt;
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty())
        return std::nullopt;
    const QString host = url.host().toLower();
    bool accepted = false;
    for (const QString& allowed : Hosts)
        if (host == allowed || host.endsWith(QLatin1Char('.') + allowed)) {
            accepted = true;
            break;
        }
    if (!accepted)
        accepted = host == StorageHost && url.path(QUrl::FullyEncoded).startsWith(BucketPrefix);
    if (!accepted)
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QString> AvatarSource::FromResponse(const io::JsonElement& answer) {
    if (!answer.IsObject() || !answer["avatarUrl"].IsString())
        return std::nullopt;
    return Loadable(answer["avatarUrl"].String());
}

QString AvatarSource::CacheFileName(const QString& address) {
    const QByteArray digest = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(digest.left(32)) + QStringLiteral(".img");
}

}  // namespace ondel::client
