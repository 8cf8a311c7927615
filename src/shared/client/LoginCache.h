#pragma once

#include "shared/io/Json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ondel::client {

// The last symbol-list answer and broker name per server host, so going live can start from them at once.
class LoginCache {
public:
    static constexpr int Version = 1;
    static constexpr qint64 MaxAgeDays = 7;

    struct Entry {
        QDateTime SavedAt;
        std::optional<io::JsonElement> Symbols;
        QString Broker;
        bool operator==(const Entry&) const = default;
    };

    static QString PathFor(const QString& folder, const QString& host);
    static std::optional<Entry> TryLoad(const QString& folder, const QString& host, const QDateTime& now,
                                        bool ignoreAge = false);
    static bool Save(const QString& folder, const QString& host, const std::optional<QByteArray>& rawSymbols,
                     const std::optional<QString>& broker, const QDateTime& now);
};

}  // namespace ondel::client
