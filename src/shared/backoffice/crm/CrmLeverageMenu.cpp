/*
 * Builds the approve and reject items of a leverage request, each with the reason that blocks it,
 * if there is one.
 */
#include "shared/backoffice/crm/CrmLeverageMenu.h"

#include "shared/backoffice/onboarding/ClientsText.h"

namespace ondel::backoffice {

EntityMenuDef CrmLeverageMenu::Build(const CrmLeverageRow& request, const QString& reviewReason) {
    EntityMenuDef m;
    m.Header = request.AccountNumber + QStringLiteral(" · ") + request.FullName;
    // The review reason comes before the request's own refusal: with "read-only role" and a
    // refusal both present, the first is shown. The refusal appears only to staff who may decide.
    auto approve = ClientsText::Item(QStringLiteral("approve"), QStringLiteral("Approve"), MenuSection::Top,
                                     reviewReason.isEmpty() ? request.Refusal : reviewReason);
    approve.Primary = true;
    approve.KeyHint = QStringLiteral("Enter");
    m.Items.append(approve);
    // Takes the review reason alone, so a refused request can still be closed by rejecting it.
    auto reject = ClientsText::Item(QStringLiteral("reject"), QStringLiteral("Reject…"), MenuSection::Top, reviewReason);
    reject.Danger = true;
    m.Items.append(reject);
    return m;
}

}  // namespace ondel::backoffice
