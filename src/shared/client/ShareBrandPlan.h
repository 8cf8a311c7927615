#pragma once

#include "shared/client/ClientIdentity.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::client {

// What the trading server's broker-branding answer gave.
struct ServerBrand {
    std::optional<QString> PrimaryColor;
    std::optional<QByteArray> LogoBytes;
    std::optional<QString> LogoUrl;

    bool operator==(const ServerBrand&) const = default;
};

// The brand of a share card: accents and logo, and where each came from.
struct ShareBrandPlan {
    static inline const QString Packaged = QStringLiteral("packaged");
    static inline const QString Server = QStringLiteral("server");
    static inline const QString Neutral = QStringLiteral("neutral");
    static inline const QString None = QStringLiteral("none");

    quint32 Accent = 0;   // 0xAARRGGBB
    quint32 Accent2 = 0;
    std::optional<QByteArray> Logo;
    bool LogoIsLockup = false;
    QString Name;
    QString AccentFrom;
    QString LogoFrom;

    bool operator==(const ShareBrandPlan&) const = default;

    // (primary colour, logo address) of a broker-branding answer.
    static std::pair<std::optional<QString>, std::optional<QString>> ParseServer(const io::JsonElement& answer);
    static ShareBrandPlan Resolve(const QString& name, const std::optional<ClientIdentity::Brand>& brand,
                                  const QString& folder, const std::optional<ServerBrand>& server,
                                  quint32 neutralAccent, quint32 neutralAccent2);
    static quint32 Lighten(quint32 argb);
};

}  // namespace ondel::client
