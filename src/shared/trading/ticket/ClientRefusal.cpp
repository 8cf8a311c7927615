/*
 * Reduces the server's many ways of refusing a request to a small set of codes, each with one user
 * text. CodeOf handles an HTTP answer and CodeOfRow a JSON row; both accept a known clientReason
 * first and otherwise end in Fallback, which tries exact aliases and then text patterns. Message
 * and MessageOfRow turn the code into text, letting the server's own sentence through only for
 * InvalidSlTp.
 */
#include "shared/trading/ticket/ClientRefusal.h"

#include <QRegularExpression>

#include <utility>

namespace ondel::trading {

// Reasons that turn a market-closed answer into OffQuotes when it names no next opening time.
const QStringList ClientRefusal::OffQuotesReasons = {QStringLiteral("NOT_QUOTING"), QStringLiteral("PRICE_STALE"), QStringLiteral("NO_LIVE_FEED"),
                                                     QStringLiteral("NO_PRICE"), QStringLiteral("PRICE_UNAVAILABLE")};

// Doubles as the list of known codes: a clientReason missing here is ignored by TextOf, and a code
// missing here would produce an empty message. Keys must be upper case, since TextOf looks them up
// that way.
const QHash<QString, QString>& ClientRefusal::Messages() {
    static const QHash<QString, QString> messages = {
        {MarketClosed, QStringLiteral("Market closed")},
        {OffQuotes, QStringLiteral("Off quotes - try again")},
        {NotEnoughMargin, QStringLiteral("Not enough margin")},
        {InvalidPrice, QStringLiteral("Invalid price")},
        {InvalidVolume, QStringLiteral("Invalid volume")},
        {InvalidSlTp, QStringLiteral("Invalid SL or TP")},
        {SymbolNotAvailable, QStringLiteral("Symbol not available")},
        {TradingDisabled, QStringLiteral("Trading disabled")},
        {RejectedCode, Rejected},
        {TooManyRequests, QStringLiteral("Too many requests - wait a moment")},
        {ClosePending, QStringLiteral("Close already with the dealer")},
    };
    return messages;
}

// Written by result for reading, then flipped into alias to code for lookup. Aliases must have the
// form Key produces, upper case with underscores for spaces but punctuation kept, which is why one
// entry contains a comma. An alias listed under two codes would end up with the later one.
const QHash<QString, QString>& ClientRefusal::Aliases() {
    static const QHash<QString, QString> aliases = [] {
        const std::pair<QString, QStringList> table[] = {
            {OffQuotes, {"REQUOTE", "NO_PRICE", "REQUOTED", "OFF_QUOTES", "NOT_QUOTING", "PRICE_STALE", "NO_LIVE_FEED", "PRICE_CHANGED",
                         "PRICE_DEVIATION", "PRICE_UNAVAILABLE", "SLIPPAGE_EXCEEDED", "NO_CONVERSION_RATE"}},
            {TradingDisabled, {"HALTED", "CLOSE_ONLY", "SYMBOL_HALTED", "SYSTEM_ACCOUNT", "TRADING_HALTED", "ACCOUNT_DISABLED", "LP_NOT_CONNECTED",
                               "TRADING_DISABLED", "ACCOUNT_SUSPENDED", "TRADING_NOT_ALLOWED"}},
            {InvalidSlTp, {"INVALID_SL", "INVALID_TP", "INVALID_SLTP", "SL_TP_INVALID", "INVALID_STOPS", "STOPS_TOO_CLOSE", "INVALID_STOP_LOSS",
                           "INVALID_TAKE_PROFIT"}},
            {InvalidVolume, {"VOLUME_STEP", "INVALID_LOTS", "INVALID_VOLUME", "MIN_VOLUME_STEP", "GROUP_MIN_VOLUME", "VOLUME_TOO_SMALL",
                             "VOLUME_TOO_LARGE"}},
            {SymbolNotAvailable, {"NO_SYMBOL", "UNKNOWN_SYMBOL", "SYMBOL_DISABLED", "SYMBOL_NOT_FOUND", "SYMBOL_NOT_ENABLED", "SYMBOL_NOT_AVAILABLE"}},
            {NotEnoughMargin, {"MARGIN_CALL", "NOT_ENOUGH_MARGIN", "INSUFFICIENT_FUNDS", "INSUFFICIENT_MARGIN", "INSUFFICIENT_BALANCE"}},
            {InvalidPrice, {"BAD_PRICE", "PRICE_INVALID", "INVALID_PRICE"}},
            {TooManyRequests, {"RATE_LIMITED", "TOO_MANY_REQUESTS", "TOO_MANY_ATTEMPTS,_TRY_AGAIN_SHORTLY"}},
            {ClosePending, {"CLOSE_PENDING"}},
        };
        QHash<QString, QString> map;
        for (const auto& [code, keys] : table) {
            for (const QString& key : keys)
                map.insert(key, code);
        }
        return map;
    }();
    return aliases;
}

std::optional<QString> ClientRefusal::TextOf(const QString& code) {
    // Case and outer blanks are forgiven, but inner spaces are not turned into underscores as Key
    // does.
    const auto it = Messages().constFind(code.trimmed().toUpper());
    if (it == Messages().constEnd())
        return std::nullopt;
    return *it;
}

QString ClientRefusal::Key(const QString& text) {
    return text.trimmed().toUpper().replace(u' ', u'_');
}

QString ClientRefusal::Str(const io::JsonElement& element, QStringView name) {
    return element.IsObject() ? element.Get(name).String() : QString();
}

std::optional<io::JsonElement> ClientRefusal::BodyObject(const QString& body) {
    qsizetype i = 0;
    while (i < body.size() && body[i].isSpace())
        ++i;
    // An empty body, plain text or an array is no object and is left unparsed.
    if (i >= body.size() || body[i] != u'{')
        return std::nullopt;
    const io::JsonDocument doc = io::JsonDocument::Parse(body);
    if (!doc.IsValid())
        return std::nullopt;
    return doc.Root();
}

std::optional<QString> ClientRefusal::ByCode(const QString& key) {
    const auto it = Aliases().constFind(key);
    if (it == Aliases().constEnd())
        return std::nullopt;
    return *it;
}

// The caller's error text takes precedence; the body's error field only fills in when it is empty.
// A body that is no JSON object leaves the other fields empty, so status and error decide alone.
QString ClientRefusal::CodeOf(int status, const QString& error, const QString& body) {
    QString clientReason, reason, code;
    QString err = error;
    bool hasNextOpen = false;
    if (const auto root = BodyObject(body)) {
        clientReason = Str(*root, u"clientReason");
        reason = Str(*root, u"reason");
        code = Str(*root, u"code");
        hasNextOpen = !Str(*root, u"nextOpenAt").isEmpty();
        if (err.isEmpty())
            err = Str(*root, u"error");
    }
    return CodeOf(status, err, clientReason, reason, code, hasNextOpen);
}

QString ClientRefusal::CodeOf(int status, const QString& error, const QString& clientReason, const QString& reason, const QString& code,
                              bool hasNextOpen) {
    // The order matters: a known clientReason outranks even status 429, while an unknown one is
    // dropped and 429 then outranks code, error and reason.
    if (TextOf(clientReason))
        return clientReason.trimmed().toUpper();
    if (status == 429)
        return TooManyRequests;
    return Fallback(error, reason, code, hasNextOpen);
}

// Same order as CodeOf, but a row carries no HTTP status, so there is no 429 step. A row that is
// no object counts as a plain rejection.
QString ClientRefusal::CodeOfRow(const io::JsonElement& row) {
    if (!row.IsObject())
        return RejectedCode;
    const QString clientReason = Str(row, u"clientReason");
    if (TextOf(clientReason))
        return clientReason.trimmed().toUpper();
    return Fallback(Str(row, u"error"), Str(row, u"reason"), Str(row, u"code"), !Str(row, u"nextOpenAt").isEmpty());
}

QString ClientRefusal::Fallback(const QString& error, const QString& reason, const QString& code, bool hasNextOpen) {
    const QString reasonKey = Key(reason);
    // The code is tried before the error. An error of "Price changed" becomes PRICE_CHANGED and so
    // matches the OffQuotes aliases.
    for (const QString& key : {Key(code), Key(error)}) {
        if (key.isEmpty())
            continue;
        // The prefix with its comma catches sentences: "Market closed, opens Monday" becomes
        // "MARKET_CLOSED,_OPENS_MONDAY".
        if (key == MarketClosed || key.startsWith(QStringLiteral("MARKET_CLOSED,"))) {
            // A next opening time proves a real closure. Without one, a reason such as "price
            // stale" becomes PRICE_STALE and yields OffQuotes; an empty reason stays MarketClosed.
            if (hasNextOpen)
                return MarketClosed;
            return OffQuotesReasons.contains(reasonKey) ? OffQuotes : MarketClosed;
        }
        if (const auto byCode = ByCode(key))
            return *byCode;
    }
    // The first match wins, so the order is part of the result: "Invalid price: stop loss too
    // close" gives InvalidSlTp because that pattern stands before the one for InvalidPrice.
    static const std::pair<QRegularExpression, QString> patterns[] = {
        {QRegularExpression(QStringLiteral("too many (requests|attempts)|rate.?limit")), TooManyRequests},
        {QRegularExpression(QStringLiteral("awaiting the dealer|close pending|close already")), ClosePending},
        {QRegularExpression(QStringLiteral(
             "no live (feed|price)|stale|not quoting|off quotes|price (is )?unavailable|requote|slippage|price (moved|deviat|changed)")),
         OffQuotes},
        {QRegularExpression(QStringLiteral("market (is )?closed")), MarketClosed},
        {QRegularExpression(QStringLiteral("margin|insufficient (balance|funds)")), NotEnoughMargin},
        {QRegularExpression(QStringLiteral("\\b(stop.?loss|take.?profit|sl/tp|sl or tp|stop level)\\b|\\bsl\\b.*\\btp\\b")), InvalidSlTp},
        {QRegularExpression(QStringLiteral("volume|\\blots?\\b")), InvalidVolume},
        {QRegularExpression(QStringLiteral("invalid price|price must|bad price")), InvalidPrice},
        {QRegularExpression(QStringLiteral("symbol.*(not (available|enabled|found|allowed)|unknown|disabled)|unknown symbol")), SymbolNotAvailable},
        {QRegularExpression(QStringLiteral(
             "halted|close.?only|trading (is )?(disabled|not allowed|suspended)|account (is )?(disabled|suspended|blocked)")),
         TradingDisabled},
    };
    // Lowered because the patterns are lower case and match case-sensitively. The code is not part
    // of the text; it only takes part in the alias lookup above.
    const QString text = (error + u' ' + reason).toLower();
    for (const auto& [pattern, result] : patterns) {
        if (pattern.match(text).hasMatch())
            return result;
    }
    return RejectedCode;
}

std::optional<QString> ClientRefusal::SlTpSentence(const QString& body) {
    const auto root = BodyObject(body);
    if (!root)
        return std::nullopt;
    const QString message = Str(*root, u"message");
    // A message that merely repeats the standard text counts as no sentence of its own.
    if (message.isEmpty() || message == Messages().value(InvalidSlTp))
        return std::nullopt;
    return message;
}

QString ClientRefusal::Message(int status, const QString& error, const QString& body) {
    const QString code = CodeOf(status, error, body);
    // Only this code lets server wording through, as its sentence can say more than the fixed
    // text. Without a usable sentence the fixed text is shown.
    if (code == InvalidSlTp) {
        if (const auto sentence = SlTpSentence(body))
            return *sentence;
    }
    return Messages().value(code);
}

// The row counterpart of Message, reading the sentence straight from the row because there is no
// body to parse.
QString ClientRefusal::MessageOfRow(const io::JsonElement& row) {
    const QString code = CodeOfRow(row);
    if (code == InvalidSlTp) {
        const QString message = Str(row, u"message");
        if (!message.isEmpty() && message != Messages().value(InvalidSlTp))
            return message;
    }
    return Messages().value(code);
}

}  // namespace ondel::trading
