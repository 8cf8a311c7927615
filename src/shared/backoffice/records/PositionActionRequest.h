#pragma once

#include "shared/backoffice/records/BoFields.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// A staff request to act on a position, waiting for review, with a summary of the position.
struct PositionActionRequest {
    QString Id;
    QString ActionType;
    QString Status;
    QString Reason;
    QString CreatedAt;
    QString RequestedBy;
    QString ReviewedBy;
    QString ReviewNote;
    QString PositionId;
    QString Symbol;
    QString Side;
    double Volume = 0;
    QString OpenPrice;
    QString PositionStatus;
    QString AccountNumber;
    qint64 Ticket = 0;

    BO_RECORD(PositionActionRequest)
    static ReadResult<PositionActionRequest> FromJson(const io::JsonElement& row);
};

// What happened to one position, for a replay of its life.
struct PositionReplay {
    QString Symbol;
    QString Side;
    QString Volume;
    QString OpenPrice;
    QString ClosePrice;
    QString OpenedAt;
    QString ClosedAt;
    QString AccountNumber;
    QString OrderType;
    QString RequestedPrice;
    QString FilledPrice;
    QString RequotedPrice;
    int CandleCount = 0;
    QList<QString> AuditLines;

    BO_RECORD(PositionReplay)
    static ReadResult<PositionReplay> FromJson(const io::JsonElement& answer);
};

// The server's order-latency percentiles.
struct OrderLatency {
    std::optional<double> P50;
    std::optional<double> P95;
    int SampleCount = 0;

    BO_RECORD(OrderLatency)
    static ReadResult<OrderLatency> FromJson(const io::JsonElement& answer);
};

// One emergency incident, active or ended.
struct IncidentRow {
    QString Id;
    QString Kind;
    QString Scope;
    QString StartedAt;
    QString EndedAt;
    QString StartedBy;
    QString EndedBy;
    std::optional<int> DurationSeconds;
    bool Active = false;
    QString Reason;
    QString EndReason;

    BO_RECORD(IncidentRow)
    // Refuses anything but an object, and a "durationSeconds" number that is no 32-bit integer literal.
    static ReadResult<IncidentRow> FromJson(const io::JsonElement& row);
};

}  // namespace ondel::backoffice
