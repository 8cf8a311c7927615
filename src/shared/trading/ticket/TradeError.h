#pragma once
#include "shared/api/ApiResult.h"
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
    // The request got no answer that says what happened: nothing came back, a gateway failed without a body, or a
    // server error that names no refusal (the server may have acted before it failed).
    static bool IsNoAnswer(int status, const QString& error, const QString& body);

    // What a trading path reads from the answer to its change.
    enum class Answer { Order, Close, CloseBy, BulkClose, PositionChange, OrderChange, OrderCancel, BulkModify, RequoteAnswer };
    // The one rule of every trading path, read through the change table: a change whose answer does not say what
    // happened (nothing came back, an outcome the client could not read, a 408, a bare gateway failure, a server
    // error without a refusal code, or a success that does not carry what the path reads, in the kinds it reads)
    // may still have been carried out. It is looked up, never sent again.
    static bool IsNoAnswer(const api::ApiResult<io::JsonElement>& result, Answer kind);
    // Whether a success carries what the path reads: a JSON object whose members are of the kinds read.
    static bool Carries(Answer kind, const io::JsonElement& value);
    // "x-request-id", else "x-vercel-id", the first that is not empty.
    static QString RequestIdOf(const std::optional<QHash<QString, QString>>& headers);
    static QString BodyCode(const QString& body);
};

}  // namespace ondel::trading
