/*
 * Turns a rule that copies trades from a group or an account into another account into
 * staff-facing output: checked limits, a menu, confirmation rows, figures and a CSV export. Limits
 * travel as decimal text and are parsed only to check or format them. A rule stopped by a limit is
 * a third state beside enabled and disabled; IsKilled is asked before Status or Enabled wherever
 * the state is worded or offered as an action. Such a rule is re-enabled by itself, so Plan keeps
 * it out of bulk enabling. Nothing here changes a rule.
 */
#include "shared/backoffice/hedging/CopyRules.h"

#include "shared/backoffice/statements/ReportRange.h"
#include "shared/core/FormulaGuard.h"
#include "shared/trading/numbers/NumberText.h"

namespace ondel::backoffice {

using core::ExactDecimal;

namespace {
const QString CopyDot = QStringLiteral(" \u00B7 ");
const QString CopyReadOnly = QStringLiteral("read-only role");
const QString CopyMu = QStringLiteral("mu");

// A number as staff type it (blanks, grouping, a sign), strictly: "1,5" is not a number.
std::optional<ExactDecimal> CopyNumber(const QString& text) {
    QString t = text.trimmed();
    if (t.endsWith(u'-') || t.endsWith(u'+')) {   // a trailing sign, as typed in some places
        // The sign is taken before chop removes it, then put in front without the blanks between:
        // "5 -" becomes "-5".
        const QChar sign = t.back();
        t.chop(1);
        t = QString(sign) + t.trimmed();
    }
    return trading::NumberText::ReadDecimal(t);
}

// Text that is no number comes back unchanged, so an odd stored value stays visible and does not
// turn into a blank or a zero.
QString CopyFormatted(const QString& text, QStringView pattern) {
    const auto d = CopyNumber(text);
    return d && d->IsValid() ? d->Format(pattern) : text;
}
}  // namespace

// The value is unset both for "no cap" and for a refused entry, so callers must look at the last
// member to tell them apart: empty input is accepted, a bad number is not. The message is filled
// only on refusal.
MirrorCaps::Parsed MirrorCaps::Parse(const std::optional<QString>& typed, const QString& fieldLabel) {
    const QString t = trading::NumberText::NormalizeGrouping(typed.value_or(QString()).trimmed());
    if (t.isEmpty())
        return {std::nullopt, QString(), true};
    // The limit must be strictly above zero. Both "0" and "-5" are refused, since no cap is
    // expressed by leaving the field empty.
    if (const auto d = CopyNumber(t); d && d->IsValid() && *d > ExactDecimal(0))
        return {d->ToText(), QString(), true};
    return {std::nullopt, fieldLabel + QStringLiteral(": a number above 0, or empty for no cap."), false};
}

QString MirrorCaps::ReEnableText(const MirrorRule& r, const QString& stoppedAt, const QString& currency) {
    QString s = r.SourceLabel + QStringLiteral(" -> ") + r.TargetAccountLabel + QStringLiteral("\n\nThe rule stopped by limit");
    if (!stoppedAt.isEmpty())
        s += QStringLiteral(" at ") + stoppedAt + QStringLiteral(" UTC");
    // The unit follows only a real limit, because an empty one is described in words.
    s += QStringLiteral(": it hit a limit (max open volume ") + Describe(r.MaxOpenLots) + (r.MaxOpenLots.isEmpty() ? QString() : QStringLiteral(" lots"));
    // The currency is added only when there is a loss limit and the currency is known: a limit of
    // 500 with EUR reads "500.00 EUR", no limit reads just "no cap".
    s += QStringLiteral(", max daily loss ") + (r.MaxDailyLoss.isEmpty() ? QStringLiteral("no cap") : CopyRuleText::Money(r.MaxDailyLoss)) +
         (!r.MaxDailyLoss.isEmpty() && !currency.isEmpty() ? u' ' + currency : QString());
    s += QStringLiteral(
        ") and stopped copying.\n\nRe-enabling clears the stop and copies new trades again. Raise the limits first if they are too tight.");
    return s;
}

// Any source type other than GROUP is worded as an account.
QString CopyRuleText::Source(const MirrorRule& r) {
    return (r.SourceType == u"GROUP" ? QStringLiteral("GROUP") : QStringLiteral("ACCOUNT")) + CopyDot + r.SourceLabel;
}

// The stop by limit comes first because it must show whatever Status holds. A status other than
// ACTIVE, an empty one included, reads as disabled.
QString CopyRuleText::StatusText(const MirrorRule& r) {
    if (MirrorCaps::IsKilled(r))
        return QStringLiteral("STOPPED BY LIMIT");
    return r.Status == u"ACTIVE" ? QStringLiteral("ACTIVE") : QStringLiteral("DISABLED");
}

// Keep the tests in the same order as in StatusText, or the tone will contradict the word beside
// it.
QString CopyRuleText::StatusKind(const MirrorRule& r) {
    if (MirrorCaps::IsKilled(r))
        return QStringLiteral("bad");
    return r.Status == u"ACTIVE" ? QStringLiteral("ok") : QStringLiteral("b");
}

// Money keeps two decimals and volumes at most two: "1234.5" reads "1,234.50" as money and
// "1,234.5" as lots.
QString CopyRuleText::Money(const QString& text) { return CopyFormatted(text, u"#,##0.00"); }
QString CopyRuleText::Lots(const QString& text) { return CopyFormatted(text, u"#,##0.##"); }

// A limit that is not set is left out, so a rule with neither gives an empty cell.
QString CopyRuleText::LimitsCell(const MirrorRule& r) {
    QStringList parts;
    if (!r.MaxOpenLots.isEmpty())
        parts << QStringLiteral("max ") + Lots(r.MaxOpenLots) + QStringLiteral(" lots");
    if (!r.MaxDailyLoss.isEmpty())
        parts << QStringLiteral("loss ") + Money(r.MaxDailyLoss) + QStringLiteral("/day");
    return parts.join(CopyDot);
}

// One selected rule gets the same title as the action on a single rule; the counted title starts
// at two.
QString CopyRuleText::ManyTitle(int count, bool enable) {
    if (count == 1)
        return enable ? EnableTitle : DisableTitle;
    return (enable ? QStringLiteral("ENABLE ") : QStringLiteral("DISABLE ")) + QString::number(count) + QStringLiteral(" REVERSE RULES");
}

QString CopyRuleText::MaxLossField(const QString& currency) {
    return currency.isEmpty() ? QStringLiteral("Max daily loss (target account currency)") : QStringLiteral("Max daily loss (") + currency + u')';
}

EntityMenuDef CopyRuleMenu::Build(const MirrorRule& r, bool readOnly, const std::function<bool(const QString&)>& canOpen) {
    const QString write = readOnly ? CopyReadOnly : QString();
    // Builds an entry that opens another screen. A label starting with "(deleted" marks a target
    // that is gone, and that reason wins over the missing menu right. Without a canOpen callback
    // the entry is disabled, not allowed. The read-only role plays no part here.
    const auto nav = [&](const QString& id, const QString& label, const QString& target, const char* code) {
        EntityMenuItem item{id, label};
        if (target.startsWith(QStringLiteral("(deleted")))
            item.Reason = DeletedReason;
        else if (!(canOpen && canOpen(QString::fromLatin1(code))))
            item.Reason = QStringLiteral("not in your menu");
        item.Enabled = item.Reason.isEmpty();
        return item;
    };
    const bool group = r.SourceType == u"GROUP";
    const bool killed = MirrorCaps::IsKilled(r);
    EntityMenuDef m{r.SourceLabel + QStringLiteral(" \u2192 ") + r.TargetAccountLabel, {}};
    // The values are matched by position with the members of EntityMenuItem. Enabled and the
    // reason are passed separately here, so they must agree: write is empty exactly when the role
    // may change rules.
    m.Items.append({QStringLiteral("edit"), QStringLiteral("Edit rule\u2026"), MenuSection::Top, write.isEmpty(), write, QStringLiteral("Enter"), false, true});
    m.Items.append({QStringLiteral("limits"), QStringLiteral("Edit limits\u2026"), MenuSection::Top, write.isEmpty(), write});
    m.Items.append(nav(QStringLiteral("source"), group ? QStringLiteral("Open from group") : QStringLiteral("Open from account"), r.SourceLabel,
                       group ? "GRP" : "CLI"));
    m.Items.append(nav(QStringLiteral("target"), QStringLiteral("Open into account"), r.TargetAccountLabel, "CLI"));
    // Just one of re-enable, disable and enable is added. The stop is tested first, so a stopped
    // rule offers re-enabling even if its Enabled flag is still set.
    if (killed)
        m.Items.append({QStringLiteral("reenable"), QStringLiteral("Re-enable (stopped by limit)\u2026"), MenuSection::Trading, write.isEmpty(), write});
    else if (r.Enabled)
        m.Items.append({QStringLiteral("disable"), QStringLiteral("Disable\u2026"), MenuSection::Trading, write.isEmpty(), write, {}, true});
    else
        m.Items.append({QStringLiteral("enable"), QStringLiteral("Enable\u2026"), MenuSection::Trading, write.isEmpty(), write});
    // A running rule has to be disabled before it can be deleted. A rule stopped by a limit copies
    // nothing, so it may be deleted directly even with Enabled set. The role reason still comes
    // first.
    const QString delReason = readOnly ? CopyReadOnly : (r.Enabled && !killed) ? DisableFirstReason : QString();
    m.Items.append({QStringLiteral("delete"), QStringLiteral("Delete rule\u2026"), MenuSection::Manage, delReason.isEmpty(), delReason, {}, true});
    return m;
}

PickerModel CopyRuleMenu::CopyItems(const MirrorRule& r) {
    return {{{QStringLiteral("id"), QStringLiteral("Rule ID"), r.Id},
             {QStringLiteral("source"), QStringLiteral("From"), r.SourceLabel},
             {QStringLiteral("target"), QStringLiteral("Into"), r.TargetAccountLabel}},
            QString()};
}

// An unset or unknown item id falls through to the rule id, which makes that the default; an unset
// optional never equals a text.
QString CopyRuleMenu::CopyValue(const MirrorRule& r, const std::optional<QString>& itemId) {
    if (itemId == QStringLiteral("source"))
        return r.SourceLabel;
    if (itemId == QStringLiteral("target"))
        return r.TargetAccountLabel;
    return r.Id;
}

CopyRuleMenu::BulkPlan CopyRuleMenu::Plan(const QList<MirrorRule>& rules, bool enable) {
    BulkPlan p;
    for (const MirrorRule& r : rules) {
        // Stopped rules are set aside only when enabling. When disabling they are sorted by their
        // Enabled flag like the others. Enabling one stopped, one enabled and one disabled rule
        // gives Stopped 1, Already 1 and Change 1.
        if (enable && MirrorCaps::IsKilled(r)) {
            ++p.Stopped;
            continue;
        }
        (r.Enabled == enable ? p.Already : p.Change).append(r);
    }
    return p;
}

// The stopped rules are mentioned only when there are some, so that staff learn why a selection
// that looks disabled was not enabled.
QString CopyRuleMenu::NothingToDo(int already, int stopped, bool enable) {
    QString s = QStringLiteral("nothing to change \u00B7 ") + QString::number(already) + QStringLiteral(" already ") +
                (enable ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    if (stopped > 0)
        s += CopyDot + QString::number(stopped) + QStringLiteral(" stopped by limit (re-enable one at a time)");
    return s;
}

// The current status is coloured only for a rule stopped by a limit. The last row says what
// happens to positions already copied, since disabling does not close them.
QList<ImpactRow> CopyRuleImpact::Toggle(const MirrorRule& r, bool enable) {
    return {{QStringLiteral("From"), CopyRuleText::Source(r), QString()},
            {QStringLiteral("Into"), r.TargetAccountLabel, QString()},
            {QStringLiteral("Direction"), CopyRuleText::CopyType(r.Direction) + u' ' + CopyRuleText::MultiplierCell(r.Multiplier), QString()},
            {QStringLiteral("Status now"), CopyRuleText::StatusText(r), MirrorCaps::IsKilled(r) ? QStringLiteral("dn") : QString()},
            {QStringLiteral("After"),
             enable ? QStringLiteral("ACTIVE: new trades are copied") : QStringLiteral("DISABLED: nothing new is copied; copied positions stay open"),
             enable ? QStringLiteral("ok") : QStringLiteral("dn")}};
}

QList<ImpactRow> CopyRuleImpact::Many(const QList<MirrorRule>& change, const QList<MirrorRule>& already, int stopped, bool enable) {
    QStringList targets;
    // At most four target accounts are named and the rest become a count: six rules show four
    // labels and " +2". Accounts are listed per rule, so one that several rules share appears more
    // than once.
    for (qsizetype i = 0; i < std::min<qsizetype>(4, change.size()); ++i)
        targets << change[i].TargetAccountLabel;
    QString into = targets.join(QStringLiteral(", "));
    if (change.size() > 4)
        into += QStringLiteral(" +") + QString::number(change.size() - 4);
    QList<ImpactRow> rows{{QStringLiteral("Rules"), QString::number(change.size()), QString()},
                          {QStringLiteral("Into"), into, QString()},
                          enable ? ImpactRow{QStringLiteral("After"), QStringLiteral("ACTIVE"), QStringLiteral("ok")}
                                 : ImpactRow{QStringLiteral("After"), QStringLiteral("DISABLED: copied positions stay open"), QStringLiteral("dn")}};
    // Rules left alone are not part of the count in the first row. They get rows of their own,
    // split into those already in the wanted state and those stopped by a limit.
    if (!already.isEmpty())
        rows.append({QStringLiteral("Skipped"),
                     QString::number(already.size()) + QStringLiteral(" already ") + (enable ? QStringLiteral("enabled") : QStringLiteral("disabled")),
                     CopyMu});
    if (stopped > 0)
        rows.append({QStringLiteral("Not included"), QString::number(stopped) + QStringLiteral(" stopped by limit (re-enable one at a time)"),
                     QStringLiteral("am")});
    return rows;
}

QList<Figure> CopyRuleFigures::For(const MirrorRule& r, const QString& currency, const QString& created, const QString& stopped) {
    // Figures use other tone names than the status badge, so the kind is translated below: "ok"
    // stays, "bad" becomes "dn" and the rest is muted.
    const QString kind = CopyRuleText::StatusKind(r);
    QList<Figure> f{
        {QStringLiteral("Status"), CopyRuleText::StatusText(r), kind == u"ok" ? QStringLiteral("ok") : kind == u"bad" ? QStringLiteral("dn") : CopyMu, {}},
        {QStringLiteral("Direction"), CopyRuleText::CopyType(r.Direction), r.Direction == u"REVERSE" ? QStringLiteral("am") : QString(), {}},
        {QStringLiteral("Ratio"), CopyRuleText::MultiplierCell(r.Multiplier), QString(), {}},
        {QStringLiteral("Fill price"), CopyRuleText::FillPrice(r.FillPriceMode), QString(), {}},
        {QStringLiteral("Symbols"), CopyRuleText::SymbolsCell(r.SymbolFilter), r.SymbolFilter.isEmpty() ? CopyMu : QString(), {}},
        {QStringLiteral("Currency"), currency, currency.isEmpty() ? CopyMu : QString(), {}},
        {QStringLiteral("Max open volume (lots)"), r.MaxOpenLots.isEmpty() ? QStringLiteral("no cap") : CopyRuleText::Lots(r.MaxOpenLots),
         r.MaxOpenLots.isEmpty() ? CopyMu : QString(), {}},
        {QStringLiteral("Max daily loss"), r.MaxDailyLoss.isEmpty() ? QStringLiteral("no cap") : CopyRuleText::Money(r.MaxDailyLoss),
         r.MaxDailyLoss.isEmpty() ? CopyMu : QString(), {}},
        {QStringLiteral("Created (UTC)"), created, CopyMu, {}},
    };
    // The stop time is shown only while the rule is stopped; otherwise the argument is ignored.
    if (MirrorCaps::IsKilled(r))
        f.append({QStringLiteral("Stopped (UTC)"), stopped, QStringLiteral("dn"), {}});
    return f;
}

// Columns stand in the order of the cells that Build writes, so change both together.
QStringList CopyRuleCsv::Header() {
    return {QStringLiteral("From"),    QStringLiteral("Direction"),  QStringLiteral("Into"),
            QStringLiteral("Status"),  QStringLiteral("Ratio"),      QStringLiteral("Fill price"),
            QStringLiteral("Symbols"), QStringLiteral("Max open volume (lots)"), QStringLiteral("Max daily loss"),
            QStringLiteral("Currency"), QStringLiteral("Created (UTC)")};
}

QString CopyRuleCsv::G(const QString& cell) { return core::FormulaGuard::Cell(cell); }

// Limits and ratio go out as stored, without the grouping that Money and Lots add for the screen.
// Without a currencyOf callback the currency column stays empty, but the cell is still written so
// the columns after it keep their place.
QString CopyRuleCsv::Build(const QList<MirrorRule>& rules, const std::function<QString(const MirrorRule&)>& currencyOf) {
    QList<QStringList> rows;
    rows.reserve(rules.size());
    // Ratio, caps, currency and time are server text as stored: each goes through the guard like the names.
    for (const MirrorRule& r : rules)
        rows.append({G(CopyRuleText::Source(r)), CopyRuleText::CopyType(r.Direction), G(r.TargetAccountLabel), CopyRuleText::StatusText(r),
                     G(r.Multiplier), CopyRuleText::FillPrice(r.FillPriceMode), G(r.SymbolFilter), G(r.MaxOpenLots), G(r.MaxDailyLoss),
                     G(currencyOf ? currencyOf(r) : QString()), G(r.CreatedAt)});
    return ReportRange::Csv(Header(), rows);
}

}  // namespace ondel::backoffice
