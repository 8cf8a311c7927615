#pragma once

#include "shared/io/Json.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace ondel::api {

// One trading-stream message: its type, the whole message (type included) and when it was parsed.
struct TradingEvent {
    QString Type;
    io::JsonElement Payload;     // keeps its own parsed document alive
    qint64 ReceivedAtMs = 0;

    // The payload member as text, "" when missing or not text.
    QString Text(QStringView key) const;
    QString ToString() const;
    bool operator==(const TradingEvent&) const = default;

    // Reads one trading-stream message: an object with a non-empty "type", or none.
    static std::optional<TradingEvent> Read(QByteArrayView text, qint64 receivedAtMs);
};

// One staff-stream message; Type may be empty.
struct AdminEvent {
    QString Type;
    io::JsonElement Payload;
    qint64 ReceivedAtMs = 0;

    QString Text(QStringView key) const;
    // The screen family of the event's type.
    QString Family() const { return FamilyOf(Type); }
    static QString FamilyOf(const QString& type);
    QString ToString() const;
    bool operator==(const AdminEvent&) const = default;
};

class AdminEventFamilies {
public:
    static bool IsBookFamily(const QString& family);
};

}  // namespace ondel::api

Q_DECLARE_METATYPE(ondel::api::TradingEvent)
Q_DECLARE_METATYPE(ondel::api::AdminEvent)
