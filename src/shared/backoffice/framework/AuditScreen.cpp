/*
 * Turns audit rows into readable text: who acted, on which record and account, and what changed.
 * AudText holds the rules, and the row menu, copy list, figures and CSV export all build on it, so
 * one row reads the same everywhere. DirectSource is the base of the actor logic: IsDirect relies
 * on it, and ActorOf and Changes rely on IsDirect, so a change there reaches every output.
 */
#include "shared/backoffice/framework/AuditScreen.h"

#include "shared/backoffice/framework/NtfScreen.h"
#include "shared/backoffice/statements/ReportRange.h"
#include "shared/core/Decimal.h"
#include "shared/core/FormulaGuard.h"

namespace ondel::backoffice {

namespace {

// These separators are also used to take labels and change lines apart, in AccountOf and Readable.
// They must match the stored text exactly, spaces included.
const QString AudDot = QStringLiteral(" \u00B7 ");
const QString AudArrow = QStringLiteral(" \u2192 ");

// "TRADING_ACCOUNT" and "TradingAccount" both become "tradingaccount", so names compared with the
// result must be lower case without underscores.
QString AudNormType(const QString& type) { return QString(type).remove(u'_').toLower(); }

}  // namespace

// A recorded ActorKind decides alone. Only rows without one are judged by the email, where empty
// or "system" in any case means no staff member.
bool AudText::NoStaff(const ManageAuditRow& row) {
    if (!row.ActorKind.isEmpty())
        return row.ActorKind != u"STAFF";
    return row.ActorEmail.isEmpty() || row.ActorEmail.compare(QLatin1String("SYSTEM"), Qt::CaseInsensitive) == 0;
}

// A row with another known kind has no direct source. Otherwise the Source field wins, then the
// first change line starting with SourceKey, which is searched only when no staff member acted. A
// DIRECT row with neither says "no note".
QString AudText::DirectSource(const ManageAuditRow& row) {
    if (!row.ActorKind.isEmpty() && row.ActorKind != u"DIRECT")
        return {};
    if (!row.Source.isEmpty())
        return row.Source;
    if (NoStaff(row)) {
        for (const QString& line : row.DiffLines)
            if (line.startsWith(SourceKey))
                return line.mid(SourceKey.size());
        if (row.ActorKind == u"DIRECT")
            return QStringLiteral("no note");
    }
    return {};
}

// The kind is tested on its own because a DIRECT row whose source line has nothing after the key
// gives an empty source.
bool AudText::IsDirect(const ManageAuditRow& row) { return row.ActorKind == u"DIRECT" || !DirectSource(row).isEmpty(); }

// The order matters: NoStaff is also true for DIRECT and CLIENT rows, so testing it first would
// label both as System.
QString AudText::ActorOf(const ManageAuditRow& row) {
    if (IsDirect(row))
        return Direct;
    if (row.ActorKind == u"CLIENT")
        return Client;
    if (NoStaff(row))
        return System;
    return row.ActorEmail;
}

QString AudText::ActorTone(const ManageAuditRow& row) { return NoStaff(row) ? QStringLiteral("mu") : QString(); }

QStringList AudText::Changes(const ManageAuditRow& row) {
    const bool direct = IsDirect(row);
    QStringList out;
    for (const QString& line : row.DiffLines) {
        // For a direct row this line is the source, not a change, and the CSV has its own column
        // for it. Other rows keep the line.
        if (direct && line.startsWith(SourceKey))
            continue;
        out.append(Readable(line));
    }
    return out;
}

// A blank in one of the listed fields means that the value is inherited, so it gets a different
// word from a plain empty field.
QString AudText::EmptyWord(const QString& field) {
    static const QStringList inherit{"swapFree", "spreadMarkup", "targetTotalSpreadPips", "commissionPerLot", "swapLong", "swapShort"};
    for (const QString& f : inherit)
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            return BlankInherits;
    return Empty;
}

QString AudText::Readable(const QString& line) {
    const qsizetype colon = line.indexOf(QLatin1String(": "));
    // A line without a field name before ": " is returned unchanged.
    if (colon <= 0)
        return line;
    const QString field = line.left(colon);
    const QString rest = line.mid(colon + 2);
    const auto v = [&field](const QString& x) { return x == u"-" ? EmptyWord(field) : x; };
    const qsizetype arrow = rest.indexOf(AudArrow);
    if (arrow >= 0)
        return field + QStringLiteral(": ") + v(rest.left(arrow)) + AudArrow + v(rest.mid(arrow + AudArrow.size()));
    static const QString removed = QStringLiteral(" (removed)");
    // The suffix is taken off first so that a bare "-" before it is still recognised, then put
    // back.
    if (rest.endsWith(removed))
        return field + QStringLiteral(": ") + v(rest.chopped(removed.size())) + removed;
    return field + QStringLiteral(": ") + v(rest);
}

// The order's own account wins. Otherwise the label is split: an account label "100234 · Main"
// holds the number first, while a position label "EURUSD · 100234" holds it last. Without a
// separator an account label is used whole, and the other types give nothing.
QString AudText::AccountOf(const ManageAuditRow& row) {
    if (!row.OrderAccount.isEmpty())
        return row.OrderAccount;
    const QString type = AudNormType(row.EntityType);
    QString candidate;
    if (type == u"account" || type == u"tradingaccount") {
        const qsizetype dot = row.EntityLabel.indexOf(AudDot);
        candidate = (dot >= 0 ? row.EntityLabel.left(dot) : row.EntityLabel).trimmed();
    } else if (type == u"position" || type == u"order" || type == u"transaction" || type == u"client") {
        const qsizetype dot = row.EntityLabel.lastIndexOf(AudDot);
        candidate = dot >= 0 ? row.EntityLabel.mid(dot + AudDot.size()).trimmed() : QString();
    }
    if (candidate.isEmpty())
        return {};
    // Only digits pass, which keeps a name or symbol in that place from being taken for an account
    // number.
    for (const QChar c : candidate)
        if (!c.isDigit())
            return {};
    return candidate;
}

// Types without a special word come back as received, not in the normalised form.
QString AudText::EntityName(const QString& type) {
    const QString t = AudNormType(type);
    if (t == u"broker")
        return QStringLiteral("Settings");
    if (t == u"brokersymbol")
        return QStringLiteral("Symbol");
    return type;
}

QString AudText::RecordTypeOf(const ManageAuditRow& row) { return row.EntityType.isEmpty() ? QString() : EntityName(row.EntityType); }

QString AudText::RecordOf(const ManageAuditRow& row) { return row.EntityLabel.isEmpty() ? row.EntityId : row.EntityLabel; }

// A negative loaded count means there is no separate figure to show. 40 shown of 1,200 loaded
// gives "40 ENTRIES SHOWN · 1,200 LOADED", while equal counts collapse to a single number.
QString AudText::Stat(int shown, bool olderExist, const QString& query, int loaded) {
    const QString count = core::Decimal::Format(double(shown), u"#,##0") + (shown == 1 ? QStringLiteral(" ENTRY") : QStringLiteral(" ENTRIES"));
    const QString q = query.isEmpty() ? QString() : AudDot + u'"' + query + u'"';
    if (loaded < 0 || loaded == shown)
        return count + (olderExist ? QStringLiteral(" LOADED \u00B7 OLDER EXIST") : QString()) + q;
    return count + QStringLiteral(" SHOWN \u00B7 ") + core::Decimal::Format(double(loaded), u"#,##0") + QStringLiteral(" LOADED") +
           (olderExist ? QStringLiteral(" \u00B7 OLDER EXIST") : QString()) + q;
}

// Entries that cannot be used stay in the menu, disabled and with a reason. inMenu must be
// callable, as it is invoked for a link and for the client entry.
EntityMenuDef AudMenu::Build(const ManageAuditRow& row, const std::optional<RecordLink>& link,
                             const std::function<bool(const QString& code)>& inMenu) {
    EntityMenuDef menu;
    menu.Header = row.ActionLabel + AudDot + AudText::ActorOf(row);
    EntityMenuItem changes;
    changes.Id = QStringLiteral("changes");
    changes.Label = QStringLiteral("Show changes");
    changes.KeyHint = QStringLiteral("Enter");
    changes.Primary = true;
    menu.Items.append(changes);
    EntityMenuItem open;
    open.Id = QStringLiteral("open");
    if (link) {
        open.Label = OpenWords::For(link->Code, link->Target);
        open.Enabled = inMenu(link->Code);
        open.Reason = open.Enabled ? QString() : QStringLiteral("not in your menu");
    } else {
        open.Label = QStringLiteral("Open the record");
        open.Enabled = false;
        open.Reason = OpenWords::NoScreen;
    }
    menu.Items.append(open);
    // The client entry is left out when no account can be read, or when the record link already
    // leads to the client screen and would repeat it.
    if (!AudText::AccountOf(row).isEmpty() && !(link && link->Code == u"CLI")) {
        EntityMenuItem client;
        client.Id = QStringLiteral("client");
        client.Label = QStringLiteral("Open client");
        client.Enabled = inMenu(QStringLiteral("CLI"));
        client.Reason = client.Enabled ? QString() : QStringLiteral("not in your menu");
        menu.Items.append(client);
    }
    return menu;
}

// The ids here must match those tested in CopyValue. The changes note is a shortened preview,
// while CopyValue returns the full text.
PickerModel AudMenu::CopyItems(const ManageAuditRow& row) {
    const QString account = AudText::AccountOf(row);
    const QString changes = AudText::Changes(row).join(QStringLiteral(" | "));
    const auto item = [](const char* id, const char* label, const QString& note, bool enabled, const char* reason) {
        return PickerItem{QString::fromLatin1(id), QString::fromLatin1(label), note, enabled,
                          enabled ? QString() : QString::fromLatin1(reason), QString()};
    };
    return PickerModel{{item("record", "Record", AudText::RecordOf(row), true, ""),
                        item("ticket", "Ticket #", row.OrderText, !row.OrderText.isEmpty(), "no ticket"),
                        item("account", "Account", account, !account.isEmpty(), "no account"),
                        item("changes", "Changes", changes.isEmpty() ? QString() : NtfMenu::Short(changes), !changes.isEmpty(), "no changes"),
                        item("id", "Entry ID", row.Id, true, "")},
                       QString()};
}

QString AudMenu::CopyValue(const ManageAuditRow& row, const QString& id) {
    if (id == u"ticket")
        return row.OrderText;
    if (id == u"account")
        return AudText::AccountOf(row);
    if (id == u"changes")
        return AudText::Changes(row).join(QStringLiteral(" | "));
    if (id == u"id")
        return row.Id;
    // "record" and any unknown id end here, so a new copy item without its own branch would copy
    // the record text.
    return AudText::RecordOf(row);
}

QList<Figure> AudFigures::For(const ManageAuditRow& row, const QString& when) {
    QList<Figure> out{{QStringLiteral("Done by"), AudText::ActorOf(row), AudText::ActorTone(row), {}},
                      {QStringLiteral("Action"), row.ActionLabel, {}, {}},
                      {QStringLiteral("Record type"), AudText::RecordTypeOf(row), QStringLiteral("t2"), {}}};
    if (const QString record = AudText::RecordOf(row); !record.isEmpty())
        out.append({QStringLiteral("Record"), record, QStringLiteral("t2"), {}});
    if (!row.OrderText.isEmpty())
        out.append({QStringLiteral("Ticket #"), row.OrderText + (row.OrderAccount.isEmpty() ? QString() : AudDot + row.OrderAccount), {}, {}});
    out.append({QStringLiteral("When (UTC)"), when, QStringLiteral("t2"), {}});
    return out;
}

// The column order must match the cells appended in Build, which are joined by position only.
const QStringList& AudCsv::Header() {
    static const QStringList header{"When (UTC)", "Done by", "Source", "Action", "Record type", "Record", "Ticket #", "Account", "Changes"};
    return header;
}

// Data cells pass through this guard before they are written, as labels and change texts may hold
// arbitrary text that a spreadsheet could read as a formula.
QString AudCsv::G(const QString& cell) { return core::FormulaGuard::Cell(cell); }

QString AudCsv::Build(const QList<ManageAuditRow>& rows) {
    QList<QStringList> lines;
    lines.reserve(rows.size());
    for (const ManageAuditRow& r : rows)
        lines.append({G(r.CreatedAtLabel), G(AudText::ActorOf(r)), G(AudText::DirectSource(r)), G(r.ActionLabel), G(AudText::RecordTypeOf(r)),
                      G(AudText::RecordOf(r)), G(r.OrderText), G(AudText::AccountOf(r)), G(AudText::Changes(r).join(QStringLiteral(" | ")))});
    return ReportRange::Csv(Header(), lines);
}

}  // namespace ondel::backoffice
