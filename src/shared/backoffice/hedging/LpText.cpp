/*
 * Supplies the wording of the liquidity-provider screens and builds the row menus, copy lists and
 * the summary shown for a status change. Menus and summary take their status words from
 * StatusText, so a provider reads the same in each. A menu entry is enabled exactly when its
 * reason text is empty, and that reason tells the user why it is closed. Nothing here changes a
 * provider: the functions return values built from their arguments.
 */
#include "shared/backoffice/hedging/LpText.h"

#include "shared/backoffice/accounts/GroupsAndSymbols.h"
#include "shared/backoffice/hedging/HedgingMenus.h"
#include "shared/core/Decimal.h"

namespace ondel::backoffice {

namespace {
const QString LpDot = QStringLiteral(" \u00B7 ");
const QString ReadOnlyRole = QStringLiteral("read-only role");
}  // namespace

// Pairs of stored code and label, in the order the status menu shows them. CONNECTED is shown as
// "Enabled", so compare codes and never labels.
QList<std::pair<QString, QString>> LpText::Statuses() {
    return {{QStringLiteral("PROSPECTIVE"), QStringLiteral("Prospective")},
            {QStringLiteral("NEGOTIATING"), QStringLiteral("Negotiating")},
            {QStringLiteral("CONTRACTED"), QStringLiteral("Contracted")},
            {QStringLiteral("CONNECTED"), QStringLiteral("Enabled")}};
}

// Only 1 takes the singular: "1 PROVIDER", but "0 PROVIDERS".
QString LpText::Stat(int count) { return QString::number(count) + QStringLiteral(" PROVIDER") + (count == 1 ? QString() : QStringLiteral("S")); }

QString LpText::StatusText(const std::optional<QString>& status) {
    if (!status || status->isEmpty())
        return QString();
    // Codes other than CONNECTED pass through unchanged, so a status unknown to Statuses still
    // shows instead of vanishing.
    return status->compare(u"CONNECTED", Qt::CaseInsensitive) == 0 ? QStringLiteral("ENABLED") : *status;
}

QString LpText::StatusKind(const std::optional<QString>& status) {
    if (status && status->compare(u"CONNECTED", Qt::CaseInsensitive) == 0)
        return QStringLiteral("ok");
    // An absent status compares unequal here and falls through to the plain kind below.
    if (status == QStringLiteral("CONTRACTED"))
        return QStringLiteral("info");
    return QStringLiteral("b");
}

QString LpText::RulesHidden(int saved) {
    const QString base = QStringLiteral("Routing rules apply once hedging is switched on");
    return saved == 0 ? base : base + QStringLiteral(" (") + QString::number(saved) + QStringLiteral(" saved)");
}

// Keeps three states apart: a desk whose state is not known must not read as OFF, since that text
// says orders are filled at once.
QString LpText::Desk(std::optional<bool> deskOn) {
    if (!deskOn)
        return QStringLiteral("UNKNOWN");
    return *deskOn ? QStringLiteral("ON \u00B7 REVIEWING ORDERS") : QStringLiteral("OFF \u00B7 FILLED AT ONCE");
}

QString LpText::Lots(double lots) { return core::Decimal::Format(lots, u"#,##0.00"); }

QString LpText::HandlingText(const std::optional<QString>& category) { return GroupText::Handling(category).value_or(QString()); }

// The reasons have an order: the read-only role comes first, then the entry's own limit. A
// read-only admin therefore sees "read-only role" on each entry.
EntityMenuDef LpMenu::Build(const LiquidityProvider& p, bool readOnly, bool admin) {
    const QString r = readOnly ? ReadOnlyRole : QString();
    EntityMenuDef m{p.Name + LpDot + LpText::StatusText(p.Status), {}};
    m.Items.append({QStringLiteral("notes"), QStringLiteral("Edit notes\u2026"), MenuSection::Top, r.isEmpty(), r, QStringLiteral("Enter"), false, true});
    for (const auto& [value, label] : LpText::Statuses()) {
        const bool current = value.compare(p.Status, Qt::CaseInsensitive) == 0;
        // CONNECTED is listed only while it is the provider's status, so it can be seen but not
        // chosen. The separate connect entry stands for that step.
        if (value == u"CONNECTED" && !current)
            continue;
        const QString reason = !r.isEmpty() ? r : current ? CurrentReason : QString();
        // The code is carried in the entry id, as in "status:CONTRACTED", so the caller can
        // recover it from the chosen entry.
        m.Items.append({QStringLiteral("status:") + value, label, MenuSection::Status, reason.isEmpty(), reason});
    }
    const QString adminReason = !r.isEmpty() ? r : admin ? QString() : QStringLiteral("admin only");
    m.Items.append({QStringLiteral("connect"), QStringLiteral("Connect (FIX session)\u2026"), MenuSection::Manage, adminReason.isEmpty(), adminReason});
    m.Items.append({QStringLiteral("delete"), QStringLiteral("Delete provider\u2026"), MenuSection::Manage, adminReason.isEmpty(), adminReason, {}, true});
    return m;
}

// The e-mail entry stays in the list without an address, disabled and with a reason, so the list
// keeps its shape.
PickerModel LpMenu::CopyItems(const LiquidityProvider& p) {
    const bool hasMail = !p.ContactEmail.isEmpty();
    return {{{QStringLiteral("name"), QStringLiteral("Provider"), p.Name},
             {QStringLiteral("email"), QStringLiteral("Contact e-mail"), p.ContactEmail, hasMail, hasMail ? QString() : QStringLiteral("no e-mail")},
             {QStringLiteral("id"), QStringLiteral("Provider ID"), p.Id}},
            QString()};
}

// The ids must match those of CopyItems. No id, or one not known here, gives the name.
QString LpMenu::CopyValue(const LiquidityProvider& p, const std::optional<QString>& itemId) {
    if (itemId == QStringLiteral("email"))
        return p.ContactEmail;
    if (itemId == QStringLiteral("id"))
        return p.Id;
    return p.Name;
}

// The canOpen callback is handed to the navigation entry, so access to the target screen is
// decided by the caller's rule.
EntityMenuDef LpMenu::Group(const ManageGroup& g, const std::function<bool(const QString&)>& canOpen) {
    return {g.Name + LpDot + LpText::HandlingText(g.Category),
            {HedgingNavItem(QStringLiteral("open"), QStringLiteral("Open in Groups"), true, canOpen, "GRP")}};
}

EntityMenuDef LpMenu::Symbol(const QString& header, const std::function<bool(const QString&)>& canOpen) {
    return {header,
            {HedgingNavItem(QStringLiteral("exposure"), QStringLiteral("Live exposure for this symbol"), true, canOpen, "EXP"),
             HedgingNavItem(QStringLiteral("settings"), QStringLiteral("Symbol settings"), false, canOpen, "SYM")}};
}

// Sets the present status beside the chosen label, which is shown as passed in. The last row says
// that trading does not change, and mentions routing rules only when hedging is on.
QList<ImpactRow> LpImpact::Status(const LiquidityProvider& p, const QString& newLabel, bool hedgingOn) {
    return {{QStringLiteral("Provider"), p.Name, QString()},
            {QStringLiteral("Status now"), LpText::StatusText(p.Status), QString()},
            {QStringLiteral("After"), newLabel, QString()},
            {QStringLiteral("Trading"),
             hedgingOn ? QStringLiteral("unchanged: a status is your record only; routing rules decide the hedging")
                       : QStringLiteral("unchanged: a status is your record only"),
             QStringLiteral("mu")}};
}

}  // namespace ondel::backoffice
