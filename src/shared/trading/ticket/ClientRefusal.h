#pragma once
#include "shared/io/Json.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace ondel::trading {

// Reduces any refused trade answer, or refused row of a bulk answer, to one of eleven refusal codes and its message.
class ClientRefusal {
public:
    static inline const QString MarketClosed = QStringLiteral("MARKET_CLOSED");
    static inline const QString OffQuotes = QStringLiteral("OFF_QUOTES");
    static inline const QString NotEnoughMargin = QStringLiteral("NOT_ENOUGH_MARGIN");
    static inline const QString InvalidPrice = QStringLiteral("INVALID_PRICE");
    static inline const QString InvalidVolume = QStringLiteral("INVALID_VOLUME");
    static inline const QString InvalidSlTp = QStringLiteral("INVALID_SLTP");
    static inline const QString SymbolNotAvailable = QStringLiteral("SYMBOL_NOT_AVAILABLE");
    static inline const QString TradingDisabled = QStringLiteral("TRADING_DISABLED");
    static inline const QString RejectedCode = QStringLiteral("REJECTED");
    static inline const QString TooManyRequests = QStringLiteral("TOO_MANY_REQUESTS");
    static inline const QString ClosePending = QStringLiteral("CLOSE_PENDING");
    static inline const QString Rejected = QStringLiteral("Order rejected");

    static const QHash<QString, QString>& Messages();
    static const QHash<QString, QString>& Aliases();
    static const QStringList OffQuotesReasons;

    // The message of a code (any case, blanks around); none for unknown codes.
    static std::optional<QString> TextOf(const QString& code);
    static QString CodeOf(int status, const QString& error, const QString& body);
    static QString CodeOf(int status, const QString& error, const QString& clientReason, const QString& reason, const QString& code,
                          bool hasNextOpen);
    static QString CodeOfRow(const io::JsonElement& row);
    static QString Message(int status, const QString& error, const QString& body);
    static QString MessageOfRow(const io::JsonElement& row);
    // The server's own stop-loss or take-profit sentence of a refusal body.
    static std::optional<QString> SlTpSentence(const QString& body);
    static QString Fallback(const QString& error, const QString& reason, const QString& code, bool hasNextOpen);
    static std::optional<QString> ByCode(const QString& key);
    // Trimmed, upper case, blanks turned to "_".
    static QString Key(const QString& text);
    // A JSON string member; anything else reads as "".
    static QString Str(const io::JsonElement& element, QStringView name);
    // The root of a body that begins with "{" (after white space) and parses; none otherwise.
    static std::optional<io::JsonElement> BodyObject(const QString& body);
};

}  // namespace ondel::trading
