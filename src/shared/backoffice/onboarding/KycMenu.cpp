/*
 * Builds the row menu of a KYC check, trims it for the inspector, and pairs a copy picker with the
 * lookup of the picked text. The item ids tie these together: ForInspector filters on ids that
 * Build assigns, and CopyValue switches on ids that CopyItems hands out, so an id has to change in
 * both places. Reasons for switched-off items come from ClientsText and ResendVerificationGate.
 */
#include "shared/backoffice/onboarding/KycMenu.h"

#include "shared/backoffice/onboarding/ClientsText.h"
#include "shared/backoffice/onboarding/ResendVerificationGate.h"

namespace ondel::backoffice {

EntityMenuDef KycMenu::Build(const KycItem& item, bool readOnly, const Allows& allows) {
    // Approve and reject share this one reason, so they are on or off together.
    const QString decision = ClientsText::DecisionReason(readOnly, item.Status);
    EntityMenuDef m;
    m.Header = item.Name + QStringLiteral(" · ") + (item.InApp ? QStringLiteral("IN-APP") : QStringLiteral("CLIENT PORTAL"));

    auto review = ClientsText::Item(QStringLiteral("review"), QStringLiteral("Review documents"), MenuSection::Top, {});
    review.Primary = true;
    review.KeyHint = QStringLiteral("Enter");
    m.Items.append(review);

    m.Items.append(ClientsText::Item(QStringLiteral("client"), QStringLiteral("Open client"), MenuSection::Top,
                                     ClientsText::OpenReason(item.AccountNumber, allows)));

    m.Items.append(ClientsText::Item(QStringLiteral("approve"), QStringLiteral("Approve…"), MenuSection::Decision, decision));
    auto reject = ClientsText::Item(QStringLiteral("reject"), QStringLiteral("Reject…"), MenuSection::Decision, decision);
    reject.Danger = true;
    m.Items.append(reject);

    // In-app checks skip the gate entirely. For portal checks the gate still returns nothing
    // unless there is a client id and the e-mail is known to be unverified.
    if (!item.InApp)
        if (const auto resend = ResendVerificationGate::Item(readOnly, item.ClientId, item.ClientEmailVerified))
            m.Items.append(*resend);
    return m;
}

// Any status other than PENDING counts as decided, an unknown one included. The remaining items
// keep their order: review, client, approve, reject becomes review, client.
EntityMenuDef KycMenu::ForInspector(const EntityMenuDef& menu, const QString& status) {
    if (status == u"PENDING")
        return menu;
    EntityMenuDef m;
    m.Header = menu.Header;
    for (const auto& it : menu.Items)
        if (it.Id != u"approve" && it.Id != u"reject")
            m.Items.append(it);
    return m;
}

// Keeps a selection only while its id is still in the list; otherwise the result is empty, meaning
// nothing is selected.
QString KycMenu::KeepSelection(const QString& selected, const QStringList& ids) {
    return !selected.isEmpty() && ids.contains(selected) ? selected : QString();
}

PickerModel KycMenu::CopyItems(const KycItem& item) {
    PickerModel p;
    p.Items.append({QStringLiteral("name"), QStringLiteral("Client name"), item.Name});
    if (!item.AccountNumber.isEmpty()) {
        p.Items.append({QStringLiteral("account"), QStringLiteral("Account number"), item.AccountNumber});
    } else {
        // Without an account number the e-mail takes the second place. A missing e-mail leaves the
        // entry visible but disabled, with the reason beside it.
        PickerItem e{QStringLiteral("email"), QStringLiteral("E-mail"), item.Email};
        e.Enabled = !item.Email.isEmpty();
        if (!e.Enabled)
            e.Reason = QStringLiteral("no e-mail");
        p.Items.append(e);
    }
    p.Items.append({QStringLiteral("id"), QStringLiteral("Check ID"), item.Id});
    return p;
}

// No id and an unrecognised id both fall through to the client name.
QString KycMenu::CopyValue(const KycItem& item, const std::optional<QString>& id) {
    const QString k = id.value_or(QString());
    if (k == u"account")
        return item.AccountNumber;
    if (k == u"email")
        return item.Email;
    if (k == u"id")
        return item.Id;
    return item.Name;
}

std::pair<QList<KycItem>, int> KycMenu::RejectPlan(const QList<KycItem>& items) { return ClientsText::PendingPlan(items); }

}  // namespace ondel::backoffice
