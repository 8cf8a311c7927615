/*
 * Decides which actions the menu of one trading account offers, from the account's state and the
 * staff member's rights. Build appends the items in display order, each with its own condition,
 * and an action that doesn't apply is left out instead of being shown disabled. Funds translates
 * the same rights for FundsTabs, whose answer decides on the funds item. CopyItems and CopyValue
 * serve the copy picker and agree on its ids.
 */
#include "shared/backoffice/accounts/AccountMenu.h"

#include "shared/backoffice/accounts/ClientList.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/onboarding/ResendVerificationGate.h"

namespace ondel::backoffice {

FundsContext AccountMenuContext::Funds() const {
    FundsContext f;
    f.ReadOnly = ReadOnly;
    f.CanRecordFunds = CanRecordFunds;
    f.StaffFundsServer = StaffFundsServer;
    f.CanFinance = CanFinance;
    f.BrokerAdmin = BrokerAdmin;
    f.CanTransfer = May(QStringLiteral("TRX"));
    // History opens for either of two view rights, and also for staff who can record funds or do
    // finance work, so they can see the entries without a separate right.
    f.CanHistory = May(QStringLiteral("DEP")) || May(QStringLiteral("WAL")) || CanRecordFunds || CanFinance;
    // Set without looking at the client's accounts, so the transfer choice isn't ruled out here
    // for want of a second account.
    f.HasOtherAccount = true;
    return f;
}

namespace {

EntityMenuItem MenuItemOf(const char* id, const QString& label, MenuSection section) {
    EntityMenuItem item;
    item.Id = QString::fromLatin1(id);
    item.Label = label;
    item.Section = section;
    return item;
}

}  // namespace

EntityMenuDef AccountMenu::Build(const ManageAccount& a, const AccountMenuContext& c) {
    const bool system = ClientList::IsSystem(a);
    // The base condition of most items: hedge accounts and read-only staff keep little more than
    // opening, exposure, funds and the statement.
    const bool editable = !system && !c.ReadOnly;
    const bool live = a.AccountMode == u"LIVE";
    EntityMenuDef menu;
    menu.Header = Parts::Dot({a.AccountNumber, system ? QStringLiteral("Hedge account") : a.FullName});
    // Returns the new item for further settings, or null when the condition fails. The pointer
    // leads into menu.Items and may dangle after the next append, so finish with it before calling
    // add again.
    auto add = [&menu](bool when, const char* id, const QString& label, MenuSection section) -> EntityMenuItem* {
        if (!when)
            return nullptr;
        menu.Items.append(MenuItemOf(id, label, section));
        return &menu.Items.last();
    };
    EntityMenuItem* open = add(true, "open", QStringLiteral("Open client"), MenuSection::Top);
    // No null check is needed, because this item is added unconditionally.
    open->Primary = true;
    open->KeyHint = QStringLiteral("Enter");
    add(c.May(QStringLiteral("EXP")), "exposure", QStringLiteral("Open in Live exposure"), MenuSection::Top);
    add(!FundsTabs::For(a, c.Funds()).isEmpty(), "fundsWindow", QStringLiteral("Funds\u2026"), MenuSection::Money);
    const QString leverage = QStringLiteral("Change leverage\u2026");
    // The one change a hedge account allows, and only for a broker admin. Since editable excludes
    // system accounts, this and the later leverage item never appear together, and the id stays
    // unique.
    add(system && c.BrokerAdmin && !c.ReadOnly, "leverage", leverage, MenuSection::Trading);
    if (auto* group = add(editable, "group", QStringLiteral("Change group"), MenuSection::Trading))
        group->HasSubmenu = true;
    add(editable, "leverage", leverage, MenuSection::Trading);
    add(editable, "risk", QStringLiteral("Risk limits\u2026"), MenuSection::Trading);
    if (auto* rights = add(editable, "tradingRights", QStringLiteral("Trading rights"), MenuSection::Trading))
        rights->HasSubmenu = true;
    // Only a count equal to zero hides the item.
    if (auto* closeAll = add(editable && c.OpenPositions != 0, "closeAll", QStringLiteral("Close all positions\u2026"), MenuSection::Trading))
        closeAll->Danger = true;
    add(editable && c.BrokerAdmin && live, "engineLive", QStringLiteral("Live pilot\u2026"), MenuSection::Trading);
    const bool idWaiting = editable && c.May(QStringLiteral("KYC")) && a.KycStatus == u"PENDING";
    add(idWaiting, "idApprove", QStringLiteral("Approve KYC\u2026"), MenuSection::Account);
    add(idWaiting, "idReject", QStringLiteral("Reject KYC\u2026"), MenuSection::Account);
    if (auto* partner = add(editable && c.BrokerAdmin && live && !a.HasIbLink, "partner", QStringLiteral("Assign partner (IB)"), MenuSection::Account))
        partner->HasSubmenu = true;
    add(true, "statement", QStringLiteral("Statement\u2026"), MenuSection::Account);
    add(editable, "password", QStringLiteral("Reset client password\u2026"), MenuSection::Security);
    // Shown whether IsInternal holds true or false; only an unset value hides it.
    add(editable && a.IsInternal.has_value(), "setPassword", QStringLiteral("Set password\u2026"), MenuSection::Security);
    add(editable, "signOut", QStringLiteral("Force sign-out\u2026"), MenuSection::Security);
    // Only a value equal to false hides the reset.
    add(editable && c.BrokerAdmin && a.TwoFactorEnabled != false, "reset2fa", QStringLiteral("Reset two-step sign-in (2FA)\u2026"),
        MenuSection::Security);
    // Without a portal client the id is empty and the verified state stays unset, which keeps
    // "unknown" apart from "not verified" for the gate.
    const QString portalId = a.PortalClient ? a.PortalClient->Id : QString();
    const std::optional<bool> verified = a.PortalClient ? std::optional<bool>(a.PortalClient->EmailVerified) : std::nullopt;
    // Both answers are needed: the gate must offer the action and give no reason against it. A
    // blocked resend is therefore missing from the menu, not greyed out.
    add(editable && ResendVerificationGate::Offer(a.PortalClientKnown, portalId, verified) &&
            ResendVerificationGate::Reason(false, a.PortalClientKnown, portalId).isEmpty(),
        "resendVerify", QStringLiteral("Resend verification e-mail"), MenuSection::Security);
    const bool closed = a.Status == u"CLOSED";
    const bool active = a.Status == u"ACTIVE";
    // Two items use the id "activate" but at most one is added. CLOSED gives reopen alone, ACTIVE
    // gives suspend and close, and any other status, such as SUSPENDED, gives activate and close.
    add(editable && closed, "activate", QStringLiteral("Reopen account\u2026"), MenuSection::Security);
    if (auto* suspend = add(editable && active, "suspend", QStringLiteral("Suspend account\u2026"), MenuSection::Security))
        suspend->Danger = true;
    add(editable && !closed && !active, "activate", QStringLiteral("Activate account\u2026"), MenuSection::Security);
    if (auto* close = add(editable && !closed, "close", QStringLiteral("Close account\u2026"), MenuSection::Security))
        close->Danger = true;
    return menu;
}

PickerModel AccountMenu::CopyItems(const ManageAccount& a) {
    // The e-mail row stays in the picker without an address, marked by the false flag and the text
    // that says why.
    const bool hasEmail = !a.Email.isEmpty();
    return {{{QStringLiteral("number"), QStringLiteral("Account number"), a.AccountNumber, true, {}, {}},
             {QStringLiteral("email"), QStringLiteral("E-mail"), a.Email, hasEmail, hasEmail ? QString() : QStringLiteral("no e-mail on file"), {}}},
            {}};
}

// Any id other than "email" yields the account number, so an unknown id still copies something.
QString AccountMenu::CopyValue(const ManageAccount& a, const QString& id) { return id == u"email" ? a.Email : a.AccountNumber; }

}  // namespace ondel::backoffice
