#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::client {

// One trading server of the broker as the sign-in card offers it.
struct ServerChoice {
    QString Name;
    QString Kind;   // "LIVE" or "DEMO"
    bool IsLive() const { return Kind == u"LIVE"; }
    bool IsDemo() const { return Kind == u"DEMO"; }
    bool operator==(const ServerChoice&) const = default;
};

// Where the server list comes from, which server is preselected, and how an account's server kind is checked.
class ServerList {
public:
    static inline const QString Live = QStringLiteral("LIVE");
    static inline const QString Demo = QStringLiteral("DEMO");

    static QString Compact(const QString& brandName);
    static QList<ServerChoice> Fallback(const QString& brandName);
    static QList<ServerChoice> FromBranding(const io::JsonElement& branding, const QString& brandName);
    static std::optional<ServerChoice> Pick(const QList<ServerChoice>& servers, const QString& rememberedName,
                                            const QString& rememberedKind);
    static std::optional<ServerChoice> ForKind(const QList<ServerChoice>& servers, const QString& kind,
                                               const QString& preferredName);
    static QString MismatchText(const QString& actualKind);
    static QString KindFromRefusal(const QString& error);
    static bool Matches(const QString& chosenKind, const QString& accountMode);
};

// Two small rules of the sign-in form.
class LoginServerRules {
public:
    static bool ShowServerChoice(bool brokerBuild) { return !brokerBuild; }
    static std::optional<QString> AccountModeToSend(bool serverHidden, bool serverIsOther, const QString& kind) {
        if (serverHidden || serverIsOther)
            return std::nullopt;
        return kind;
    }
};

}  // namespace ondel::client
