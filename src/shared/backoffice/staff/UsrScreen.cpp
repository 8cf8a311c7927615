/*
 * Decides what may be done to a staff row and builds the texts, menu, detail figures, bulk plans
 * and CSV export for it. UsrRules answers with a reason text, where empty means allowed, and
 * UsrMenu turns that reason into an entry's flag and explanation. The bulk plans apply the same
 * limits to a whole selection, but count down the active admins as they go instead of asking about
 * each row alone. Permission names come from the list StaffPermissionList currently holds, so the
 * export depends on that shared state as well as on its arguments.
 */
#include "shared/backoffice/staff/UsrScreen.h"

#include "shared/backoffice/staff/StaffPermissionList.h"
#include "shared/backoffice/statements/ReportRange.h"
#include "shared/core/FormulaGuard.h"

namespace ondel::backoffice {

QString UsrText::RoleLabel(const QString& role) {
    if (role == u"BROKER_ADMIN")
        return QStringLiteral("ADMIN");
    // A role other than BROKER_ADMIN keeps its code with underscores turned to spaces, so
    // "RISK_DESK" reads "RISK DESK". The copy is needed because replace() edits the string in
    // place.
    return QString(role).replace(u'_', u' ');
}

QString UsrText::RoleItem(const QString& role) {
    if (role == u"BROKER_ADMIN")
        return QStringLiteral("Admin");
    if (role == u"MANAGER")
        return QStringLiteral("Manager");
    if (role == u"SUPPORT")
        return QStringLiteral("Support");
    return role;
}

QString UsrText::PermName(const QString& key) {
    const QString label = StaffPermissionList::Label(key);
    const qsizetype cut = label.indexOf(QLatin1String(" ("));
    // "Approve funds (deposits)" becomes "Approve funds". A label that begins with " (" is kept
    // whole, so the cut cannot leave an empty name.
    return cut > 0 ? label.left(cut) : label;
}

QString UsrText::TwoFaText(std::optional<bool> enabled) {
    // An unset value means the state is not known and gives an empty text, distinct from a known
    // "not set up".
    return !enabled ? QString() : *enabled ? QStringLiteral("SET UP") : QStringLiteral("AT NEXT SIGN-IN");
}

QString UsrText::TwoFaBadge(std::optional<bool> enabled) {
    return !enabled ? QString() : *enabled ? QStringLiteral("ON") : QStringLiteral("NOT SET UP");
}

bool UsrRules::IsLastActiveAdmin(const ManageAdmin& user, const QList<ManageAdmin>& all) {
    if (!IsActiveAdmin(user))
        return false;
    // The user is skipped by Id, so the answer is the same whether or not the list contains the
    // user's own row.
    for (const ManageAdmin& other : all)
        if (other.Id != user.Id && IsActiveAdmin(other))
            return false;
    return true;
}

QString UsrRules::ChangeReason(const ManageAdmin& user, const QList<ManageAdmin>& all, const QString& myId, bool guardLastAdmin) {
    // Tested first, so an admin who is both the viewer and the last active admin gets the own-row
    // reason.
    if (user.Id == myId)
        return UsrText::SelfReason;
    if (guardLastAdmin && IsLastActiveAdmin(user, all))
        return UsrText::LastAdminReason;
    return {};
}

EntityMenuDef UsrMenu::Build(const ManageAdmin& user, const QList<ManageAdmin>& all, const QString& myId) {
    const bool self = user.Id == myId;
    EntityMenuDef menu{user.Email + QStringLiteral(" · ") + UsrText::RoleLabel(user.Role), {}};
    // Ties the flag to the reason: an entry is blocked exactly when it has a reason to show.
    const auto add = [&menu](const QString& id, const QString& label, MenuSection section, const QString& reason, bool danger = false) {
        menu.Items.append({id, label, section, reason.isEmpty(), reason, {}, danger});
    };
    menu.Items.append({QStringLiteral("edit"), QStringLiteral("Edit…"), MenuSection::Top, true, {}, QStringLiteral("Enter"), false, true});
    // Changing the role of someone who is not an admin cannot lower the number of admins, so the
    // last-admin guard is requested for admins only.
    const bool admin = user.Role == u"BROKER_ADMIN";
    // The current role is checked before the change rules, so on one's own row that role says
    // "current role" and the other roles give the own-row reason.
    for (const QString& role : UsrText::Roles)
        add(QStringLiteral("role:") + role, UsrText::RoleItem(role), MenuSection::Role,
            user.Role == role ? UsrText::CurrentRole : UsrRules::ChangeReason(user, all, myId, admin));
    add(QStringLiteral("reset"), QStringLiteral("Reset password…"), MenuSection::Security, self ? UsrText::OwnPassword : QString());
    // Comparing the optional with false matches only a known "not set up"; when the state is
    // unknown the reset stays available.
    add(QStringLiteral("reset2fa"), QStringLiteral("Reset two-step sign-in (2FA)…"), MenuSection::Security,
        self ? UsrText::Own2fa : user.TwoFactorEnabled == false ? UsrText::No2fa : QString());
    add(QStringLiteral("signout"), QStringLiteral("Sign out everywhere…"), MenuSection::Security, self ? UsrText::OwnSignOut : QString());
    // Any status other than ACTIVE gets the re-activate entry. It needs no last-admin check, since
    // activating cannot reduce the active admins.
    if (user.Status == u"ACTIVE")
        add(QStringLiteral("disable"), QStringLiteral("Disable access…"), MenuSection::Access, UsrRules::ChangeReason(user, all, myId, true), true);
    else
        add(QStringLiteral("activate"), QStringLiteral("Re-activate…"), MenuSection::Access, self ? UsrText::SelfReason : QString());
    return menu;
}

PickerModel UsrMenu::CopyItems(const ManageAdmin& user) {
    return {{{QStringLiteral("email"), QStringLiteral("E-mail"), user.Email, true, {}},
             {QStringLiteral("id"), QStringLiteral("Staff ID"), user.Id, true, {}}},
            {}};
}

QList<Figure> UsrFigures::For(const ManageAdmin& user, const Formatter& time) {
    // An empty formatter is allowed and leaves the time text as received; calling an empty
    // std::function would throw.
    const auto at = [&time](const QString& t) { return time ? time(t) : t; };
    const std::optional<bool> twoFa = user.TwoFactorEnabled;
    // Known statuses are reworded and an unknown one is shown as received, but only ACTIVE gets
    // the "ok" style. An unknown 2FA state keeps its row with an empty value.
    return {
        {QStringLiteral("E-mail"), user.Email, {}, {}},
        {QStringLiteral("Role"), UsrText::RoleLabel(user.Role), user.Role == u"BROKER_ADMIN" ? QStringLiteral("or") : QString(), {}},
        {QStringLiteral("Status"),
         user.Status == u"ACTIVE" ? QStringLiteral("Active") : user.Status == u"DISABLED" ? QStringLiteral("Disabled") : user.Status,
         user.Status == u"ACTIVE" ? QStringLiteral("ok") : QStringLiteral("dn"), {}},
        {QStringLiteral("Last sign-in (UTC)"), user.LastLoginAt.isEmpty() ? UsrText::Never : at(user.LastLoginAt), QStringLiteral("t2"), {}},
        {QStringLiteral("Created (UTC)"), user.CreatedAt.isEmpty() ? QString() : at(user.CreatedAt), QStringLiteral("t2"), {}},
        {QStringLiteral("Two-step sign-in (2FA)"),
         !twoFa ? QString() : *twoFa ? QStringLiteral("Set up") : QStringLiteral("Not yet: at next sign-in"),
         !twoFa ? QStringLiteral("mu") : *twoFa ? QStringLiteral("ok") : QStringLiteral("am"), {}},
    };
}

QList<Figure> UsrFigures::For(const ManageAdmin& user, const Formatter& time, const std::optional<StaffSignIns>& signIns,
                              const Formatter& device) {
    QList<Figure> out = For(user, time);
    // Unset sign-in data adds no rows, while data with empty lists still adds both, each saying
    // that there is nothing to show.
    if (signIns) {
        out.append({QStringLiteral("Devices"), DevicesText(*signIns, device), signIns->Devices.isEmpty() ? QStringLiteral("mu") : QString(), {}});
        out.append({QStringLiteral("IP addresses"), IpText(*signIns), QStringLiteral("t2"), {}});
    }
    return out;
}

QString UsrFigures::DevicesText(const StaffSignIns& signIns, const Formatter& device) {
    if (signIns.Devices.isEmpty())
        return QStringLiteral("None signed in now");
    QStringList parts;
    for (const StaffDevice& d : signIns.Devices) {
        const QString name = device ? device(d.UserAgent) : d.UserAgent;
        parts.append(d.Ip.isEmpty() ? name : name + QStringLiteral(" (") + d.Ip + u')');
    }
    return parts.join(QStringLiteral(" · "));
}

QString UsrFigures::IpText(const StaffSignIns& signIns) {
    if (signIns.SignIns.isEmpty())
        return QStringLiteral("No sign-ins recorded yet");
    QStringList entries;
    for (const StaffSignIn& s : signIns.SignIns) {
        // The refusal mark is part of the compared text, so one address can appear twice. Accepted
        // A, accepted A, refused B, accepted B gives "A, B (refused), B".
        const QString entry = (s.Ip.isEmpty() ? QStringLiteral("unknown") : s.Ip) + (s.Blocked() ? QStringLiteral(" (refused)") : QString());
        if (!entries.contains(entry))
            entries.append(entry);
        // Counts distinct entries, not sign-ins, so repeats do not use up the limit of five.
        if (entries.size() == 5)
            break;
    }
    return entries.join(QStringLiteral(", "));
}

UsrBulk::Plan UsrBulk::DisablePlan(const QList<ManageAdmin>& selected, const QList<ManageAdmin>& all, const QString& myId) {
    // Counted over all staff, not the selection, because admins who were not selected also keep
    // the broker manageable. The viewer's own row counts here too, though it is never taken.
    int activeAdmins = 0;
    for (const ManageAdmin& u : all)
        activeAdmins += UsrRules::IsActiveAdmin(u) ? 1 : 0;
    Plan plan;
    for (const ManageAdmin& u : selected) {
        if (u.Id == myId || u.Status != u"ACTIVE")
            continue;
        if (UsrRules::IsActiveAdmin(u)) {
            // Each admin taken lowers the count, so the last one is left out. With two active
            // admins, both selected and neither the viewer, the first is taken and the second
            // skipped; selection order decides which stays.
            if (activeAdmins < 2)
                continue;
            --activeAdmins;
        }
        plan.Take.append(u);
    }
    plan.Skipped = int(selected.size() - plan.Take.size());
    return plan;
}

UsrBulk::Plan UsrBulk::ActivatePlan(const QList<ManageAdmin>& selected, const QString& myId) {
    Plan plan;
    for (const ManageAdmin& u : selected)
        if (u.Id != myId && u.Status != u"ACTIVE")
            plan.Take.append(u);
    plan.Skipped = int(selected.size() - plan.Take.size());
    return plan;
}

// The order must match the cells appended in Build, which are matched to these titles by position
// only.
const QStringList UsrCsv::Header{QStringLiteral("Staff"),         QStringLiteral("Role"),
                                 QStringLiteral("Status"),        QStringLiteral("Last active (UTC)"),
                                 QStringLiteral("Created (UTC)"), QStringLiteral("Two-step sign-in (2FA)"),
                                 QStringLiteral("Extra permissions")};

QString UsrCsv::G(const QString& text) { return core::FormulaGuard::Cell(text); }

QString UsrCsv::Build(const QList<ManageAdmin>& users) {
    QList<QStringList> rows;
    for (const ManageAdmin& u : users) {
        QStringList perms;
        for (const QString& key : u.ExtraPermissions)
            perms.append(UsrText::PermName(key));
        // Every cell but the 2FA word holds server text: guarded like the e-mail so no cell runs as a formula.
        rows.append({G(u.Email), G(UsrText::RoleLabel(u.Role)), G(u.Status), G(u.LastLoginAt), G(u.CreatedAt), UsrText::TwoFaText(u.TwoFactorEnabled),
                     G(perms.join(QStringLiteral(" | ")))});
    }
    return ReportRange::Csv(Header, rows);
}

}  // namespace ondel::backoffice

