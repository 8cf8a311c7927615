#pragma once

#include "shared/backoffice/records/ManagePosition.h"

#include <QString>

namespace ondel::backoffice {

// The words of a client position's menu shared by the dealing screens.
class PositionMenu {
public:
    // "#1042 EURUSD SELL 0.50 · 50012" (no ticket part without a ticket).
    static QString Header(const ManagePosition& p);
    // Hedge legs are closed from the hedge account, never ticked for a bulk close.
    static bool Selectable(const ManagePosition& p) { return !p.IsCoverageLeg; }
};

}  // namespace ondel::backoffice
