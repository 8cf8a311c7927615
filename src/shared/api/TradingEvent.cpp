/*
 * Turns raw stream messages into typed events and sorts staff events into screen families. Trading
 * messages are parsed and checked before an event exists, and the event keeps the parsed message,
 * so later field lookups need no second parse. Staff events derive their family from the type on
 * each call.
 */
#include "shared/api/TradingEvent.h"

#include "shared/api/records/JsonExt.h"

namespace ondel::api {

QString TradingEvent::Text(QStringView key) const { return JsonExt::GetStringOr(Payload, key, QString()); }

QString TradingEvent::ToString() const {
    return QStringLiteral("TradingEvent { Type = %1, Payload = %2, ReceivedAtMs = %3 }")
        .arg(Type, QString::fromUtf8(Payload.ToJson()))
        .arg(ReceivedAtMs);
}

std::optional<TradingEvent> TradingEvent::Read(QByteArrayView text, qint64 receivedAtMs) {
    const io::JsonElement root = io::ParseJson(text);
    // An array, a bare value or anything else that did not parse to an object is dropped without
    // an error.
    if (!root.IsObject())
        return std::nullopt;
    const QString type = root["type"].String();
    if (type.isEmpty())
        return std::nullopt;
    return TradingEvent{type, root, receivedAtMs};
}

QString AdminEvent::Text(QStringView key) const { return JsonExt::GetStringOr(Payload, key, QString()); }

QString AdminEvent::FamilyOf(const QString& type) {
    // Matching runs on the lower-case type and the first hit wins, so the order of the tests below
    // is part of the result.
    const QString t = type.toLower();
    auto begins = [&t](std::initializer_list<const char*> prefixes) {
        for (const char* p : prefixes)
            if (t.startsWith(QLatin1String(p)))
                return true;
        return false;
    };
    // The exact dealing types here and in the next test must come before the "dealing" prefix,
    // which would otherwise claim them.
    if (begins({"kyc"}) || t == QLatin1String("dealing.kyc_submitted"))
        return QStringLiteral("kyc");
    if (begins({"liveaccount"}) || t == QLatin1String("dealing.live_account_requested"))
        return QStringLiteral("lar");
    if (begins({"approval"}))
        return QStringLiteral("approval");
    // "dealingqueued" is tested ahead of "dealing", so "DealingQueued" gives "order" and not
    // "dealing".
    if (begins({"order", "dealingqueued"}))
        return QStringLiteral("order");
    if (begins({"position", "stoploss", "takeprofit"}))
        return QStringLiteral("position");
    if (begins({"dealing", "dealer"}))
        return QStringLiteral("dealing");
    if (begins({"margin", "stopout"}))
        return QStringLiteral("margin");
    if (begins({"account", "balance"}))
        return QStringLiteral("account");
    if (begins({"config"}))
        return QStringLiteral("config");
    if (begins({"funds"}))
        return QStringLiteral("funds");
    // An unmatched type is its own family in lower case: "News.Added" gives "news.added", and an
    // empty type gives an empty family.
    return t;
}

QString AdminEvent::ToString() const {
    return QStringLiteral("AdminEvent { Type = %1, Payload = %2, ReceivedAtMs = %3, Family = %4 }")
        .arg(Type, QString::fromUtf8(Payload.ToJson()))
        .arg(ReceivedAtMs)
        .arg(Family());
}

bool AdminEventFamilies::IsBookFamily(const QString& family) {
    return family == QLatin1String("position") || family == QLatin1String("order") || family == QLatin1String("account") ||
           family == QLatin1String("margin");
}

}  // namespace ondel::api
