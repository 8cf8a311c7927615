/*
 * Builds the menu for a partner payout request, with the items in a fixed order and none ever left
 * out. The caller works out why a request can't be reviewed and passes it as text.
 */
#include "shared/backoffice/crm/CrmIbPayoutMenu.h"

#include "shared/backoffice/onboarding/ClientsText.h"

namespace ondel::backoffice {

EntityMenuDef CrmIbPayoutMenu::Build(const CrmIbPayoutRow& request, const QString& reviewReason, bool partnersAllowed) {
    EntityMenuDef m;
    m.Header = request.Client + QStringLiteral(" · ") + request.IbAccount;
    // Marking done and declining share reviewReason, so they are held back together, while opening
    // the partners screen depends on partnersAllowed alone.
    auto done = ClientsText::Item(QStringLiteral("done"), QStringLiteral("Mark done"), MenuSection::Top, reviewReason);
    done.Primary = true;
    done.KeyHint = QStringLiteral("Enter");
    m.Items.append(done);
    auto decline = ClientsText::Item(QStringLiteral("decline"), QStringLiteral("Decline…"), MenuSection::Top, reviewReason);
    decline.Danger = true;
    m.Items.append(decline);
    m.Items.append(ClientsText::Item(QStringLiteral("ib"), QStringLiteral("Open Partners (IB)"), MenuSection::Top,
                                     partnersAllowed ? QString() : QStringLiteral("not in your menu")));
    return m;
}

}  // namespace ondel::backoffice
