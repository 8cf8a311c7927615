#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::io {
class JsonElement;
}

namespace ondel::client {

// Which avatar image addresses the terminal may download, and the name of the cached image.
class AvatarSource {
public:
    // The avatar service of this build: its own domains and its image bucket, which is also reached
    // through the storage service's general host under the bucket's folder.
    static inline const QStringList Hosts{QStringLiteral("avatarhub.io"), QStringLiteral("avatarhub-labs.com"),
                                          QStringLiteral("avatarhub-sdk.dev"),
                                          QStringLiteral("avatarhub-images.storage.cloudvault.net")};
    static inline const QString StorageHost = QStringLiteral("storage.cloudvault.net");
    static inline const QString BucketPrefix = QStringLiteral("/avatarhub-images/");
    static constexpr int MaxLength = 2048;

    static std::optional<QString> Loadable(const QString& address);
    static std::optional<QString> FromResponse(const io::JsonElement& answer);
    static QString CacheFileName(const QString& address);
};

}  // namespace ondel::client
