/*
 * Supplies the texts, context menu, copy picker, detail figures, mark-read plan and CSV export for
 * notifications, computed from the rows and flags passed in. The related-record text comes from
 * NtfText::RelatedOf wherever it is needed, so picker, figures and export agree. Nothing here
 * marks a row read or resets a password; the menu only describes which actions are open to the
 * user and why others are not.
 */
#include "shared/backoffice/framework/NtfScreen.h"

#include "shared/backoffice/framework/AuditScreen.h"
#include "shared/backoffice/statements/ReportRange.h"
#include "shared/core/FormulaGuard.h"

namespace ondel::backoffice {

namespace {

// QString::replace changes the string in place, so it works on a copy: "PRICE_SOURCE_DOWN" gives
// "PRICE SOURCE DOWN".
QString NtfSpaced(const QString& type) { return QString(type).replace(u'_', u' '); }

}  // namespace

QString NtfText::Stat(int unread, int total) {
    return QString::number(unread) + QStringLiteral(" UNREAD \u00B7 ") + QString::number(total) + QStringLiteral(" TOTAL");
}

QString NtfText::TypeLabel(const QString& type) { return NtfSpaced(type); }

// Ignores case and takes the first rule that fits. STOP_OUT must match in full, so
// COVERAGE_STOP_OUT falls under COVERAGE. Types outside these groups give an empty string.
QString NtfText::TypeGroup(const QString& type) {
    const QString t = type.toUpper();
    if (t == u"STOP_OUT")
        return QStringLiteral("STOP OUT");
    if (t == u"MARGIN_CALL")
        return QStringLiteral("MARGIN CALL");
    if (t.startsWith(QLatin1String("COVERAGE")))
        return QStringLiteral("COVERAGE");
    if (t.startsWith(QLatin1String("PRICE_SOURCE")))
        return QStringLiteral("PRICE SOURCE");
    if (t.contains(QLatin1String("KYC")))
        return QStringLiteral("KYC");
    return {};
}

// Prefers the ready label; otherwise it names the kind of record in capitals, without its id.
// Empty means there is no related record, which callers test for.
QString NtfText::RelatedOf(const ManageNotification& n) {
    if (!n.EntityLabel.isEmpty())
        return n.EntityLabel;
    if (n.EntityId.isEmpty())
        return {};
    return AudText::EntityName(n.EntityType).toUpper();
}

// The exact type is required, and an entity id too.
bool NtfText::CanResetPassword(const ManageNotification& n) {
    return n.Type == u"PASSWORD_RESET_REQUESTED" && !n.EntityId.isEmpty();
}

// Items that cannot be used stay in the menu, disabled and with a reason. inMenu must be callable
// if there is a link or if a password reset is offered to a role that may write.
EntityMenuDef NtfMenu::Build(const ManageNotification& n, const std::optional<RecordLink>& link,
                             const std::function<bool(const QString& code)>& inMenu, bool readOnly) {
    static const QString notInMenu = QStringLiteral("not in your menu");
    static const QString readOnlyRole = QStringLiteral("read-only role");
    EntityMenuDef menu;
    menu.Header = n.Title + QStringLiteral(" \u00B7 ") + (n.Read ? NtfText::Read : NtfText::Unread);
    EntityMenuItem open;
    open.Id = QStringLiteral("open");
    if (link) {
        open.Label = OpenWords::For(link->Code, link->Target);
        // Reason, key hint and primary mark all follow from this flag, so a disabled item never
        // claims the Enter key.
        open.Enabled = inMenu(link->Code);
        open.Reason = open.Enabled ? QString() : notInMenu;
        open.KeyHint = open.Enabled ? QStringLiteral("Enter") : QString();
        open.Primary = open.Enabled;
    } else {
        open.Label = QStringLiteral("Open the record");
        open.Enabled = false;
        open.Reason = OpenWords::NoScreen;
    }
    menu.Items.append(open);
    EntityMenuItem read;
    read.Id = QStringLiteral("read");
    read.Label = QStringLiteral("Mark read");
    read.Enabled = !readOnly && !n.Read;
    // For a read-only role that reason wins, even if the notification is already read.
    read.Reason = read.Enabled ? QString() : readOnly ? readOnlyRole : NtfText::AlreadyRead;
    menu.Items.append(read);
    // Unlike the two items above, this one is left out entirely when it does not apply.
    if (NtfText::CanResetPassword(n)) {
        EntityMenuItem reset;
        reset.Id = QStringLiteral("reset");
        reset.Label = QStringLiteral("Reset client password\u2026");
        reset.Section = MenuSection::Account;
        reset.Enabled = !readOnly && inMenu(QStringLiteral("CLI"));
        reset.Reason = reset.Enabled ? QString() : readOnly ? readOnlyRole : notInMenu;
        reset.Danger = true;
        menu.Items.append(reset);
    }
    return menu;
}

// The ids title, body and related are the ones CopyValue understands; keep both in step. An empty
// body or related record is disabled with a reason, while the title is always enabled.
PickerModel NtfMenu::CopyItems(const ManageNotification& n) {
    const QString related = NtfText::RelatedOf(n);
    return PickerModel{{PickerItem{QStringLiteral("title"), QStringLiteral("Title"), n.Title, true, QString(), QString()},
                        PickerItem{QStringLiteral("body"), QStringLiteral("Message"), n.Body.isEmpty() ? QString() : Short(n.Body),
                                   !n.Body.isEmpty(), n.Body.isEmpty() ? QStringLiteral("no message") : QString(), QString()},
                        PickerItem{QStringLiteral("related"), QStringLiteral("Related record"), related, !related.isEmpty(),
                                   related.isEmpty() ? QStringLiteral("no record") : QString(), QString()}},
                       QString()};
}

// Returns the full body, not the shortened one shown in the picker. An unknown id gives the title.
QString NtfMenu::CopyValue(const ManageNotification& n, const QString& id) {
    if (id == u"body")
        return n.Body;
    if (id == u"related")
        return NtfText::RelatedOf(n);
    return n.Title;
}

// Counts UTF-16 units: a text of 40 stays whole, and one of 41 becomes its first 40 plus an
// ellipsis, 41 in all.
QString NtfMenu::Short(const QString& text) { return text.size() > 40 ? text.left(40) + QStringLiteral("\u2026") : text; }

// The received time arrives already formatted and is shown unchanged.
QList<Figure> NtfFigures::For(const ManageNotification& n, const QString& receivedText) {
    const QString related = NtfText::RelatedOf(n);
    const QString t2 = QStringLiteral("t2");
    return {{QStringLiteral("Status"), n.Read ? QStringLiteral("Read") : QStringLiteral("Unread"), n.Read ? QStringLiteral("mu") : QStringLiteral("or"), {}},
            {QStringLiteral("Type"), NtfSpaced(n.Type), t2, {}},
            {QStringLiteral("Related record"), related, related.isEmpty() ? QStringLiteral("mu") : t2, {}},
            {QStringLiteral("Received (UTC)"), receivedText, t2, {}}};
}

// Splits the rows without changing them and keeps the unread ones in their order: five rows with
// two unread give two in Unread and an AlreadyRead of 3.
NtfBulk::Plan NtfBulk::MarkReadPlan(const QList<ManageNotification>& rows) {
    Plan plan;
    for (const ManageNotification& n : rows)
        if (!n.Read)
            plan.Unread.append(n);
    plan.AlreadyRead = int(rows.size() - plan.Unread.size());
    return plan;
}

// The column order must match the cells that Build appends for each row.
const QStringList& NtfCsv::Header() {
    static const QStringList header{"Received (UTC)", "Status", "Type", "Title", "Message", "Related record"};
    return header;
}

QString NtfCsv::G(const QString& cell) { return core::FormulaGuard::Cell(cell); }

// Cells taken from notification data pass through G. Status is one of two fixed words and goes in
// directly. An empty list still passes the header on to ReportRange::Csv.
QString NtfCsv::Build(const QList<ManageNotification>& rows) {
    QList<QStringList> lines;
    lines.reserve(rows.size());
    for (const ManageNotification& n : rows)
        lines.append({G(n.CreatedAt), n.Read ? QStringLiteral("Read") : QStringLiteral("Unread"), G(NtfSpaced(n.Type)), G(n.Title), G(n.Body),
                      G(NtfText::RelatedOf(n))});
    return ReportRange::Csv(Header(), lines);
}

}  // namespace ondel::backoffice
