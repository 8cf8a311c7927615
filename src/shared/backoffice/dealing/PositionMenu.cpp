#include "shared/backoffice/dealing/PositionMenu.h"

#include "shared/core/Decimal.h"

namespace ondel::backoffice {

QString PositionMenu::Header(const ManagePosition& p) {
    const QString ticket = p.TicketText();
    return (ticket.isEmpty() ? QString() : ticket + u' ') + p.SymbolName + u' ' + p.Side + u' ' + core::Decimal::Format(p.Volume, u"0.00") +
           QStringLiteral(" \u00B7 ") + p.AccountNumber;
}

}  // namespace ondel::backoffice
