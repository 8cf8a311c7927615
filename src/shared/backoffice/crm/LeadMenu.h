#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/records/Lead.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// The row menu, copy picker and bulk-lost plan of the plain leads screen.
class LeadMenu {
public:
    using Allows = std::function<bool(const QString&)>;
    static inline const QString ClientReason = QStringLiteral("already a client");
    static inline const QString CurrentReason = QStringLiteral("current status");
    static inline const QString StaffListReason = QStringLiteral("staff list: admin only");

    // Assignment needs either list: the staff users or the server's assignees.
    static EntityMenuDef Build(const Lead& lead, bool readOnly, const Allows& allows, bool staffList, bool assignees);
    static PickerModel CopyItems(const Lead& lead);
    static QString CopyValue(const Lead& lead, const std::optional<QString>& id);
    // The open leads, in order, and how many others a bulk "lost" skips.
    static std::pair<QList<Lead>, int> LostPlan(const QList<Lead>& leads);
};

}  // namespace ondel::backoffice
