/*
 * Declares the texts, change rules, menu, figures, bulk plans and CSV export of the staff users
 * screen as static functions that keep no state of their own. Callers pass the row, the viewer's
 * own id and the list of all staff. That list must be complete, not filtered or paged, because the
 * last-admin rule is worked out by searching it.
 */
#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/ManageAdmin.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// Wording of the staff users screen.
class UsrText {
public:
    static inline const QString Title = QStringLiteral("STAFF");
    static inline const QString Add = QStringLiteral("ADD STAFF");
    static inline const QString PickHint = QStringLiteral("Select a staff member to view");
    static inline const QString Staff = QStringLiteral("STAFF");
    static inline const QString Role = QStringLiteral("ROLE");
    static inline const QString Last = QStringLiteral("LAST ACTIVE (UTC)");
    static inline const QString Status = QStringLiteral("STATUS");
    static inline const QString TwoFa = QStringLiteral("2FA");
    static inline const QString You = QStringLiteral(" (you)");
    static inline const QString Never = QStringLiteral("never");
    // This and the reason texts below also act as a "blocked" signal: the menu treats an empty
    // reason as allowed, so none of them may be made empty.
    static inline const QString SelfReason = QStringLiteral("your own row");
    static inline const QString LastAdminReason = QStringLiteral("at least one active admin must remain");
    static inline const QString CurrentRole = QStringLiteral("current role");
    static inline const QString OwnPassword = QStringLiteral("your own: change it in Security");
    static inline const QString Own2fa = QStringLiteral("your own: change it in Security");
    static inline const QString OwnSignOut = QStringLiteral("your own: use Security");
    static inline const QString No2fa = QStringLiteral("2FA not set up");
    // The server's role codes, in the order the menu lists them. They are compared exactly with a
    // user's Role and also form the "role:" entry ids.
    static inline const QStringList Roles{QStringLiteral("BROKER_ADMIN"), QStringLiteral("MANAGER"), QStringLiteral("SUPPORT")};

    static QString RoleLabel(const QString& role);
    static QString RoleItem(const QString& role);
    // The number of roles is fixed text that matches the three entries of Roles, so a change to
    // that list has to be made here too.
    static QString Stat(int count) { return QString::number(count) + QStringLiteral(" STAFF · 3 ROLES"); }
    // The permission's label cut before its first " (" (when that is not at the start).
    static QString PermName(const QString& key);
    static QString TwoFaText(std::optional<bool> enabled);
    static QString TwoFaBadge(std::optional<bool> enabled);
    static bool SupportReads(const QString& key) { return key == u"KYC_REVIEW" || key == u"FUNDS_APPROVAL"; }
};

// Who may be changed: never one's own row, never the last active admin.
class UsrRules {
public:
    // Both parts are required: a disabled admin does not count towards the admin who must remain.
    static bool IsActiveAdmin(const ManageAdmin& user) { return user.Role == u"BROKER_ADMIN" && user.Status == u"ACTIVE"; }
    static bool IsLastActiveAdmin(const ManageAdmin& user, const QList<ManageAdmin>& all);
    // Returns an empty text when the change is allowed. Pass guardLastAdmin as true only for a
    // change that would take an active admin away.
    static QString ChangeReason(const ManageAdmin& user, const QList<ManageAdmin>& all, const QString& myId, bool guardLastAdmin);
};

// The entries for one staff row. Blocked entries stay in the menu with their reason, except that
// only one of disable and re-activate is present, depending on the status.
class UsrMenu {
public:
    static EntityMenuDef Build(const ManageAdmin& user, const QList<ManageAdmin>& all, const QString& myId);
    static PickerModel CopyItems(const ManageAdmin& user);
    // The ids are those handed out by CopyItems; anything other than "id" yields the e-mail.
    static QString CopyValue(const ManageAdmin& user, const QString& id) { return id == u"id" ? user.Id : user.Email; }
};

class UsrFigures {
public:
    using Formatter = std::function<QString(const QString&)>;
    static QList<Figure> For(const ManageAdmin& user, const Formatter& time);
    // Extends the shorter overload, whose rows come first and unchanged. An empty device formatter
    // shows the raw user agent.
    static QList<Figure> For(const ManageAdmin& user, const Formatter& time, const std::optional<StaffSignIns>& signIns,
                             const Formatter& device);
    static QString DevicesText(const StaffSignIns& signIns, const Formatter& device);
    static QString IpText(const StaffSignIns& signIns);
};

// Bulk plans: the users an action applies to, and how many of the selected it skips.
class UsrBulk {
public:
    struct Plan {
        QList<ManageAdmin> Take;
        // Selected rows left out of Take; the two together add up to the size of the selection.
        int Skipped = 0;
        bool operator==(const Plan&) const = default;
    };
    // Always leaves at least one active admin among all users.
    static Plan DisablePlan(const QList<ManageAdmin>& selected, const QList<ManageAdmin>& all, const QString& myId);
    // Needs no list of all staff, because activating someone cannot break the last-admin rule.
    static Plan ActivatePlan(const QList<ManageAdmin>& selected, const QString& myId);
};

class UsrCsv {
public:
    static const QStringList Header;
    // Passes a cell through the formula guard; a new column that holds server text needs it as
    // well.
    static QString G(const QString& text);
    static QString Build(const QList<ManageAdmin>& users);
};

}  // namespace ondel::backoffice
