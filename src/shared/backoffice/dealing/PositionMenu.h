#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/records/ManagePosition.h"

#include <QList>
#include <QString>

#include <functional>

namespace ondel::backoffice {

// The words of a client position's menu shared by the dealing screens.
class PositionMenu {
public:
    // "#1042 EURUSD SELL 0.50 · 50012" (no ticket part without a ticket).
    static QString Header(const ManagePosition& p);
    // Hedge legs are closed from the hedge account, never ticked for a bulk close.
    static bool Selectable(const ManagePosition& p) { return !p.IsCoverageLeg; }

    static inline const QString ReadOnlyReason = QStringLiteral("read-only role");
    using Allows = std::function<bool(const QString& code)>;
    static bool IsClientBook(const ManagePosition& p) { return !p.IsCoverageLeg && !p.IsInternal; }
    static EntityMenuDef Build(const ManagePosition& p, const QList<ManagePosition>& all, bool readOnly, const Allows& allows);
    static PickerModel CloseByItems(const ManagePosition& p, const QList<ManagePosition>& all);
};

}  // namespace ondel::backoffice
