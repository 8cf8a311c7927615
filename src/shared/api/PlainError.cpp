#include "shared/api/PlainError.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

namespace ondel::api {

namespace {

std::mutex sinkGate;
PlainError::Sink sink;

const QHash<QString, QString>& Codes() {
    static const QHash<QString, QString> codes = {
        {"FORBIDDEN", "not allowed for this role"},
        {"NOT_AUTHENTICATED", "session expired, sign in again"},
        {"UNAUTHORIZED", "session expired, sign in again"},
        {"LP_NOT_CONNECTED", "Not filled: hedging did not go through."},
        {"SYSTEM_ACCOUNT", "Not allowed on the hedge account."},
        {"INSUFFICIENT_MARGIN", "Not enough free margin."},
        {"INSUFFICIENT_BALANCE", "insufficient balance"},
        {"NO_LIVE_FEED", "No live price for this symbol right now."},
        {"PRICE_STALE", "Price updating, try again"},
        {"SLIPPAGE_EXCEEDED", "Slippage exceeded: not filled"},
        {"MARKET_CLOSED", "market is closed for this symbol"},
        {"OFFER_EXPIRED", "This offer expired"},
        {"CLOSE_PENDING", "close already awaiting the dealer"},
        {"NO_CONVERSION_RATE", "no conversion rate for this symbol's currency yet, try again in a moment"},
        {"INVALID_VOLUME", "volume outside the allowed lot range"},
        {"NOT_FOUND", "Not found. It may have been removed."},
        {"TOO_MANY_ATTEMPTS,_TRY_AGAIN_SHORTLY", "too many attempts, wait a minute"},
        {"RATE_LIMITED", "too many attempts, wait a minute"},
        {"INTERNAL", "Could not be processed."},
        {"INTERNAL_ERROR", "Could not be processed."},
        {"GROUP_STEP_OFF_GRID", "This volume step does not fit a symbol's volume step."},
        {"GROUP_STEP_MIN_OFF_GRID", "The group minimum does not fit this volume step."},
    };
    return codes;
}

const QHash<QString, QString>& TerminalCodes() {
    static const QHash<QString, QString> codes = {
        {"FORBIDDEN", "not allowed"},
        {"SYSTEM_ACCOUNT", "This account cannot trade."},
        {"LP_NOT_CONNECTED", "Orders can't be placed on this account right now. Contact support."},
    };
    return codes;
}

const std::vector<std::pair<QRegularExpression, QString>>& Technical() {
    static const auto patterns = [] {
        const std::pair<const char*, QString> raw[] = {
            {R"(requested operation requires an element|is an invalid start of a value|JsonException|InvalidOperationException|Object reference not set|Sequence contains no|Index was out of range|cannot be converted to|unexpected answer)",
             PlainError::Unreadable},
            {R"(timeout after \d+\s*ms)", PlainError::PricesUnavailable},
            {R"(connection dropped after|server closed the stream|ping failed)", PlainError::PricesInterrupted},
            {R"(market data url|read secret|malformed answer|engine unreadable|not on the vps price source|engine book gate|price feed not configured)",
             PlainError::PricesUnavailable},
            {R"(trading is temporarily unavailable|database is being updated)", PlainError::TradingBriefly},
            {R"(resend send failed|send failed \(\d{3}\))", PlainError::EmailFailed},
            {R"(request timed out|timed out|\btimeout\b)", PlainError::NoAnswer},
            {R"(network error|no such host|connection refused|actively refused|name or service not known|\bssl\b|socket)",
             PlainError::Unreachable},
            {R"(request to \S+ failed|request failed \(\d{3}\)|\bHTTP \d{3}\b|/api/)", PlainError::CouldNotLoad},
            {R"(^internal error$|internal server error|\binternal error\b)", PlainError::NotProcessed},
            {R"(\bprisma|\b[A-Z][A-Za-z]+(?:Exception|Error):|\bnats\b|\bcaddy\b|\bneon\b|exception|stack trace|\bECONN\w*|\bETIMEDOUT\b|\bMT5\b|\bgateway\b|\bengine\b|\bdatabase\b|\bcuid\b|\bnull reference\b|object reference)",
             PlainError::Generic},
        };
        std::vector<std::pair<QRegularExpression, QString>> out;
        for (const auto& [pattern, sentence] : raw)
            out.emplace_back(QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption), sentence);
        return out;
    }();
    return patterns;
}

// Unsigned with two decimals and no grouping, halves away from zero.
QString TwoDecimals(double value) {
    if (!std::isfinite(value))
        value = 0;
    const double rounded = std::round(std::abs(value) * 100) / 100;
    if (rounded == 0)
        return QStringLiteral("0.00");
    return (value < 0 ? QStringLiteral("\u2212") : QString()) + QString::number(rounded, 'f', 2);
}

}  // namespace

PlainError::Sink PlainError::RawLog() {
    std::lock_guard lock(sinkGate);
    return sink;
}

void PlainError::SetRawLog(Sink s) {
    std::lock_guard lock(sinkGate);
    sink = std::move(s);
}

QString PlainError::Key(const QString& text) { return text.toUpper().replace(u' ', u'_'); }

QString PlainError::Log(const QString& raw, const QString& sentence) {
    if (raw.isEmpty())
        return sentence;
    if (const Sink s = RawLog()) {
        try {
            s(raw);
        } catch (...) {
        }
    }
    return sentence;
}

const QStringList& PlainError::OwnSentences() {
    static const QStringList own = {ChartSettingsUnread};
    return own;
}

QString PlainError::Map(const std::optional<QString>& raw, bool terminal, const std::optional<QString>& body) {
    const QString text = raw.value_or(QString()).trimmed();
    for (const QString& own : OwnSentences()) {
        if (!text.startsWith(own))
            continue;
        const QStringView cause = QStringView(text).mid(own.size());
        if (cause.isEmpty())
            return text;
        if (cause.startsWith(u" (") && cause.endsWith(u')'))
            return own + QStringLiteral(" (") + Map(cause.mid(2, cause.size() - 3).toString(), terminal, body) + u')';
    }
    const QString bodyCode = BodyCode(body);
    const QString key = Key(text);
    if (bodyCode == GroupMinVolumeCode || key == GroupMinVolumeCode)
        return GroupMinVolume(text, body, terminal);
    if (bodyCode == MinVolumeStepCode || key == MinVolumeStepCode)
        return MinVolumeStep(body);
    if (text.isEmpty())
        return Generic;
    if (terminal) {
        const auto it = TerminalCodes().constFind(key);
        if (it != TerminalCodes().cend())
            return *it;
    }
    const auto it = Codes().constFind(key);
    if (it != Codes().cend())
        return *it;
    for (const auto& [pattern, sentence] : Technical())
        if (pattern.match(text).hasMatch())
            return Log(text, sentence);
    if (!text.contains(u' ')) {
        bool letter = false;
        for (const QChar c : text)
            letter = letter || c.isLetter();
        if (text.contains(u'_') || (text.size() > 2 && letter && text == text.toUpper()))
            return Log(text, Generic);
    }
    return text;
}

bool PlainError::IsPlain(const QString& text, bool terminal) { return Map(text, terminal) == text.trimmed(); }

std::optional<io::JsonElement> PlainError::Root(const std::optional<QString>& body) {
    if (!body || !body->trimmed().startsWith(u'{'))
        return std::nullopt;
    const io::JsonDocument doc = io::JsonDocument::Parse(*body);
    if (!doc.IsValid())
        return std::nullopt;
    return doc.Root();
}

QString PlainError::BodyCode(const std::optional<QString>& body) {
    const auto root = Root(body);
    return root && root->Get(u"code").IsString() ? root->Get(u"code").String() : QString();
}

std::optional<double> PlainError::BodyNumber(const std::optional<QString>& body, const QString& name) {
    const auto root = Root(body);
    if (!root)
        return std::nullopt;
    const io::JsonElement v = root->Get(name);
    if (v.IsNumber())
        return v.Double();
    if (v.IsString()) {
        static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
        if (number.match(v.String()).hasMatch())
            return io::ParseInvariantDouble(v.String().trimmed());
    }
    return std::nullopt;
}

QStringList PlainError::BodyStrings(const std::optional<QString>& body, const QString& name) {
    QStringList out;
    const auto root = Root(body);
    if (!root || !root->Get(name).IsArray())
        return out;
    for (const io::JsonElement& item : root->Get(name).Items())
        if (item.IsString() && !item.String().isEmpty())
            out << item.String();
    return out;
}

QString PlainError::GroupMinVolume(const QString& text, const std::optional<QString>& body, bool terminal) {
    std::optional<double> minimum = BodyNumber(body, QStringLiteral("minVolume"));
    if (!minimum)
        minimum = BodyNumber(body, QStringLiteral("minLot"));
    if (!minimum)
        minimum = BodyNumber(body, QStringLiteral("groupMinLot"));
    if (!minimum) {
        static const QRegularExpression lots(QStringLiteral(R"((\d+(?:\.\d+)?)\s*lots?)"), QRegularExpression::CaseInsensitiveOption);
        const auto m = lots.match(text);
        if (m.hasMatch())
            minimum = io::ParseInvariantDouble(m.captured(1));
    }
    if (terminal)
        return minimum ? QStringLiteral("The smallest trade allowed for this account is ") + TwoDecimals(*minimum) + QStringLiteral(" lots.")
                       : QStringLiteral("This trade is below the smallest size allowed for this account.");
    return minimum ? QStringLiteral("Below this group's minimum volume (") + TwoDecimals(*minimum) + QStringLiteral(" lots).")
                   : QStringLiteral("Below this group's minimum volume.");
}

QString PlainError::MinVolumeStep(const std::optional<QString>& body) {
    const QStringList symbols = BodyStrings(body, QStringLiteral("symbols"));
    if (!symbols.isEmpty())
        return QStringLiteral("This minimum does not fit the volume steps of ") + symbols.join(QStringLiteral(", ")) + u'.';
    return QStringLiteral("This minimum does not fit a symbol's volume step.");
}

}  // namespace ondel::api
