#pragma once

#include "shared/backoffice/records/BoFields.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// A staff action on a deal that waits for approval (a delete, a void or a reversal).
struct PendingAction {
    QString Type;
    QString RequestId;
    QString RequestedBy;
    QString RequestedAt;

    BO_RECORD(PendingAction)

    // The record of the parent's object under the key; nothing when the parent is no object or the key
    // holds anything but an object.
    static std::optional<PendingAction> FromJson(const io::JsonElement& parent, QStringView key);
    // The record of the child value itself; nothing when it is no object.
    static std::optional<PendingAction> FromValue(const io::JsonElement& child);
};

}  // namespace ondel::backoffice
