#pragma once

#include "shared/io/Json.h"

#include <QString>

namespace ondel::api {

// One entry of the account's audit trail.
struct AuditRow {
    QString Id;
    QString Time;       // "time", else "createdAt"
    QString Message;    // "message", else "action"
    QString At;

    bool operator==(const AuditRow&) const = default;

    static AuditRow FromJson(const io::JsonElement& row);
};

}  // namespace ondel::api
