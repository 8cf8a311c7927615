#pragma once

#include "shared/io/Json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// One provider session (lane) of the bridge.
struct BridgeLane {
    QString Id;
    QString Name;
    QString State;
    int InFlight = 0;
    int Delivered = 0;
    int LogonRejects = 0;
    int MaintenanceRefusals = 0;

    bool operator==(const BridgeLane&) const = default;
};

// The bridge's detailed status: health, the orders it holds back and why, its lanes.
struct BridgeConsole {
    QString Health;
    int HeldTotal = 0;
    QList<std::pair<QString, int>> HeldByReason;
    QList<BridgeLane> Lanes;

    bool operator==(const BridgeConsole&) const = default;
    // The "console" of the whole answer; none when it has none.
    static std::optional<BridgeConsole> FromJson(const io::JsonElement& answer);
    // A JSON number that is a whole 32-bit number; 0 for anything else.
    static int Int(const io::JsonElement& e, QStringView key);
};

// The state of the bridge that carries the broker's hedge orders to its providers.
struct BridgeStatus {
    QString Badge;
    QString Text;
    std::optional<QDateTime> Since;
    std::optional<QDateTime> LastReportAt;
    std::optional<BridgeConsole> Console;

    bool operator==(const BridgeStatus&) const = default;
    // Never fails on missing or mistyped members.
    static BridgeStatus FromJson(const io::JsonElement& answer);
    // The member's string as a date and time in UTC (a value without zone taken as UTC); none otherwise.
    static std::optional<QDateTime> Ts(const io::JsonElement& e, QStringView key);
};

// The bridge badge of the dealing area.
class BridgeBadgeText {
public:
    static inline const QString EventType = QStringLiteral("dealing.bridge_status");
    // The staff events on which the badge re-reads the status.
    static bool IsBridgeEvent(const QString& type);
    static QString Tag(const BridgeStatus& s);
    static QString Kind(const BridgeStatus& s);
    static QString Detail(const BridgeStatus& s, const QDateTime& now);
    static QString Clock(const QDateTime& at, const QDateTime& now);
    static QString Ago(const QDateTime& at, const QDateTime& now);
};

// The bridge console panel: health, held orders and lanes. Pairs are (label, tone).
class BridgeConsoleText {
public:
    static inline const QString Title = QStringLiteral("Bridge status");
    static inline const QString NotReported = QStringLiteral("Detailed status not reported yet");
    static inline const QString None = QStringLiteral("none");
    static const QList<std::pair<QString, QString>>& Reasons();
    static const QList<std::pair<QString, std::pair<QString, QString>>>& States();
    static std::pair<QString, QString> Health(const QString& health);
    static QString Held(const BridgeConsole& c);
    static std::pair<QString, QString> LaneState(const QString& state);
    static QString LaneName(const BridgeLane& lane, const QHash<QString, QString>& names);
};

}  // namespace ondel::backoffice
