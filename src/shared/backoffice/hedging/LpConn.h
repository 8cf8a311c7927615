#pragma once

#include "shared/api/records/JsonBody.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/LiquidityProvider.h"
#include "shared/core/ExactDecimal.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// Words of the provider connections (bridge sessions) view.
class LpConnText {
public:
    using Codes = QList<std::pair<QString, QString>>;
    static Codes Roles();
    static Codes Dialects();
    static Codes TlsModes();

    static inline const QString View = QStringLiteral("CONNECTIONS");
    static inline const QString Title = QStringLiteral("FIX SESSIONS");
    static inline const QString SymbolsTitle = QStringLiteral("SYMBOLS AT THE PROVIDER");
    static inline const QString Add = QStringLiteral("ADD CONNECTION");
    static inline const QString AddSymbol = QStringLiteral("ADD SYMBOL");
    static inline const QString Provider = QStringLiteral("PROVIDER");
    static inline const QString Use = QStringLiteral("USE");
    static inline const QString Type = QStringLiteral("TYPE");
    static inline const QString Host = QStringLiteral("HOST");
    static inline const QString Port = QStringLiteral("PORT");
    static inline const QString Symbols = QStringLiteral("SYMBOLS");
    static inline const QString Status = QStringLiteral("STATUS");
    static inline const QString Symbol = QStringLiteral("SYMBOL");
    static inline const QString Venue = QStringLiteral("PROVIDER SYMBOL");
    static inline const QString Contract = QStringLiteral("CONTRACT SIZE");
    static inline const QString Min = QStringLiteral("MIN (UNITS)");
    static inline const QString Step = QStringLiteral("STEP (UNITS)");
    static inline const QString NewTitle = QStringLiteral("NEW CONNECTION");
    static inline const QString EditTitle = QStringLiteral("CONNECTION");
    static inline const QString NewSymbolTitle = QStringLiteral("ADD SYMBOL");
    static inline const QString EditSymbolTitle = QStringLiteral("EDIT SYMBOL");
    static inline const QString DeleteTitle = QStringLiteral("DELETE CONNECTION");
    static inline const QString RemoveSymbolTitle = QStringLiteral("REMOVE SYMBOL");
    static inline const QString Hint = QStringLiteral("The bridge server reads these sessions when it starts: a saved change applies at its next restart.");
    static inline const QString PasswordNote = QStringLiteral("On your bridge server");
    static inline const QString NeverStored = QStringLiteral("The password is never stored here.");
    static inline const QString NoConnections = QStringLiteral("No connections yet");
    static inline const QString NoSymbols = QStringLiteral("No symbols on this connection");
    static inline const QString PickConnection = QStringLiteral("Select a connection to see its symbols");
    static inline const QString VenueApiNeedsSymbols = QStringLiteral("A venue API connection needs at least one symbol before it can be switched on.");

    static QString Stat(int count);
    static QString Label(const Codes& codes, const QString& code);
    static QString RoleText(const QString& code) { return Label(Roles(), code); }
    static QString DialectText(const QString& code) { return Label(Dialects(), code); }
    static QString TlsText(const QString& code) { return Label(TlsModes(), code); }
    static QString StatusText(bool enabled) { return enabled ? QStringLiteral("On") : QStringLiteral("Off"); }
};

// The connection editor: validation and request bodies. The password never passes through here.
class LpConn {
public:
    struct Draft {
        QString ProviderId;
        QString Role;
        QString Dialect;
        QString Host;
        QString Port;
        QString SenderCompId;
        QString TargetCompId;
        QString SenderSubId;
        QString TargetSubId;
        QString Username;
        QString Tls;
        QString TlsServerName;
        QString Heartbeat;
        bool ResetSeq = false;
        bool Enabled = true;

        bool operator==(const Draft&) const = default;
        static Draft Of(const LpConnection& c);
        static Draft New(const QString& providerId);
    };

    static const QRegularExpression& FixText();
    static const QRegularExpression& HostName();
    static const QRegularExpression& Digits();
    static core::ExactDecimal MaxUnits();

    static std::optional<QString> Text(const std::optional<QString>& value, const QString& label, int maxLength, const QRegularExpression& pattern,
                                       const QString& rule, bool required);
    static std::optional<int> Int(const QString& text, int minimum, int maximum);
    static std::optional<QString> Opt(const QString& text);
    static std::optional<QString> Problem(const Draft& d, bool hasSymbols);
    static api::JsonBody::Object Fields(const Draft& d);
    static api::JsonBody::Object Body(const Draft& d);
    // Only the changed settings; the use ("role") of a connection is never changed by an update.
    static api::JsonBody::Object Patch(const LpConnection& c, const Draft& d);
    static std::optional<QString> SymbolProblem(const QString& venue, const QString& contract, const QString& minUnits, const QString& stepUnits,
                                                const QString& dialect);
    static std::optional<QString> Units(const std::optional<QString>& text);
    static std::optional<QString> Plain(const std::optional<QString>& text);
    static QList<ImpactRow> DeleteImpact(const LpConnection& c);
};

}  // namespace ondel::backoffice
