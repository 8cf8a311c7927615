#pragma once
#include "shared/io/Json.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace ondel::trading {

// The user text of a failed trade request or refused row, with one diagnostic line per failure.
class TradeError {
public:
    using Sink = std::function<void(const QString& line)>;

    static inline const QString NoResponse = QStringLiteral("No response - check your positions");
    static inline const QString SessionExpired = QStringLiteral("Session expired, sign in again");

    // Where the diagnostic lines go: the application connects it to the raw error log; a failing sink is ignored.
    static void SetRawLog(Sink sink);

    static QString Decide(int status, const QString& error, const QString& body, const QString& requestId);
    static QString DecideRow(const io::JsonElement& row);
    // The request got no answer that says what happened: nothing came back, or a gateway failed without a body.
    static bool IsNoAnswer(int status, const QString& error, const QString& body);
    // "x-request-id", else "x-vercel-id", the first that is not empty.
    static QString RequestIdOf(const std::optional<QHash<QString, QString>>& headers);
    static QString BodyCode(const QString& body);
};

}  // namespace ondel::trading
