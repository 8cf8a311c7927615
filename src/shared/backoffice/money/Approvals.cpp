/*
 * Turns balance and position requests that need a second person's decision into menus, impact
 * rows, figures and CSV text. The menu and figure builders take one request, as do the impact
 * builders for a single decision, while the CSV builders take a whole list. Nothing is stored
 * between calls apart from constant tables, so the calls can come in any order. The sign of an
 * amount comes from AprText::SignedAmount and its description from AprText::What, which keeps
 * screen and export in agreement. Both menus get their approve and reject items from
 * AprMenu::Decide.
 */
#include "shared/backoffice/money/Approvals.h"

#include "shared/backoffice/money/FundsFlow.h"
#include "shared/backoffice/money/FundsMenu.h"
#include "shared/backoffice/statements/ReportRange.h"

#include "shared/core/ExactDecimal.h"
#include "shared/core/FormulaGuard.h"
#include "shared/core/NumberFormat.h"

namespace ondel::backoffice {

namespace {

const QString AprDot = QStringLiteral(" \u00B7 ");

// An empty currency leaves the bare number, with no trailing space; otherwise the code follows the
// amount after one space.
QString AprMoney(double value, const QString& currency = {}) {
    const QString text = core::NumberFormat::Unsigned(value, 2, true);
    return currency.isEmpty() ? text : text + u' ' + currency;
}

// Takes a copy because QString::replace edits in place, and the request's own code must keep its
// underscores for tests such as startsWith in AprImpact::Position. A code "A_B" reads "A B".
QString Spaced(QString code) { return code.replace(u'_', u' '); }

// The reviewer decides whether there is any text: without one the result is empty even if a note
// is set. A reviewer "u1" with the note "ok" gives "u1 · ok", and without a note just "u1".
QString ReviewText(const QString& reviewedBy, const QString& note) {
    if (reviewedBy.isEmpty())
        return {};
    return note.isEmpty() ? reviewedBy : reviewedBy + AprDot + note;
}

// OpenPrice is already text and is joined as it stands, while the volume is formatted here to two
// places. The ticket is added only when the caller asks for it and it is above zero, so a request
// with ticket 0 ends at the price.
QString Summary(const PositionActionRequest& r, bool withTicket) {
    QString s = r.Symbol + u' ' + r.Side + u' ' + core::NumberFormat::Csv(r.Volume, 2) + QStringLiteral(" @ ") + r.OpenPrice;
    if (withTicket && r.Ticket > 0)
        s += QStringLiteral(" \u00B7 #") + QString::number(r.Ticket);
    return s;
}

// Gives the "mu" tone to a cell whose source field is empty, and no tone otherwise.
QString AprMuted(bool empty) { return empty ? QStringLiteral("mu") : QString(); }

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. "PENDING" is paired with "WAITING", the same wording FundsText::Status uses.
const QList<std::pair<QString, QString>>& AprText::Chips() {
    static const QList<std::pair<QString, QString>> chips{{QStringLiteral("PENDING"), QStringLiteral("WAITING")},
                                                          {QStringLiteral("ALL"), QStringLiteral("ALL")}};
    return chips;
}

// A transfer to account 1002 with the note "rent" reads "TRANSFER → 1002 · rent". A payout names
// the client's account instead of the note, and other kinds return the note unchanged.
QString AprText::What(const BalanceAdjustmentRequest& r) {
    if (r.Kind == u"TRANSFER")
        return QStringLiteral("TRANSFER \u2192 ") + r.ToAccountNumber + AprDot + r.Note;
    if (r.Kind == u"IB_PAYOUT")
        return QStringLiteral("IB PAYOUT (client ") + r.IbClientAccountNumber + QStringLiteral(") \u00B7 recomputed on approval");
    return r.Note;
}

// Without the empty check, a request with no requester would count as the user's own whenever the
// current user is not known.
bool AprMenu::Mine(const QString& requestedBy, const QString& currentUser) {
    return !currentUser.isEmpty() && requestedBy.compare(currentUser, Qt::CaseInsensitive) == 0;
}

// Returns both items even when they can't be used, so the menu keeps its shape and shows why.
QList<EntityMenuItem> AprMenu::Decide(const QString& status, const QString& requestedBy, const QString& currentUser, bool readOnly) {
    // The first match wins, so the order sets which reason is shown: a read-only user looking at
    // their own decided request sees "read-only role", not one of the other two reasons.
    const QString reason = readOnly                      ? QStringLiteral("read-only role")
                           : status != u"PENDING"        ? FundsText::DecidedReason
                           : Mine(requestedBy, currentUser) ? FundsText::OwnRequestReason
                                                         : QString();
    // The items are enabled exactly when there is no reason. The FundsText reasons must therefore
    // stay non-empty, or a decided or own request would become selectable.
    const bool on = reason.isEmpty();
    // Approve takes the Enter key and reject has no key, so a rejection has to be picked on
    // purpose.
    return {EntityMenuItem{QStringLiteral("approve"), QStringLiteral("Approve\u2026"), MenuSection::Money, on, reason, QStringLiteral("Enter"),
                           false, true},
            EntityMenuItem{QStringLiteral("reject"), QStringLiteral("Reject\u2026"), MenuSection::Money, on, reason, QString(), true, false}};
}

EntityMenuDef AprMenu::Balance(const BalanceAdjustmentRequest& r, const QString& currentUser, bool readOnly,
                               const std::function<bool(const QString&)>& allowed) {
    EntityMenuDef m{r.KindLabel() + AprDot + r.AccountNumber + AprDot + r.AccountFullName, Decide(r.Status, r.RequestedBy, currentUser, readOnly)};
    // This item gets the allowed callback rather than the decision reason, so a decided request or
    // a read-only role does not by itself turn it off.
    m.Items.append(FundsMenu::ScreenItem(QStringLiteral("client"), QStringLiteral("Open client"), QStringLiteral("CLI"), allowed));
    return m;
}

// Works like Balance, with the action code spaced for reading and the symbol in the header in
// place of the client's name.
EntityMenuDef AprMenu::Position(const PositionActionRequest& r, const QString& currentUser, bool readOnly,
                                const std::function<bool(const QString&)>& allowed) {
    EntityMenuDef m{Spaced(r.ActionType) + AprDot + r.Symbol + AprDot + r.AccountNumber, Decide(r.Status, r.RequestedBy, currentUser, readOnly)};
    m.Items.append(FundsMenu::ScreenItem(QStringLiteral("client"), QStringLiteral("Open client"), QStringLiteral("CLI"), allowed));
    return m;
}

// Words the two counts that RejectPlan returns. With own 2 and decided 1 the text is "2 your own ·
// 1 already decided"; with both zero it is empty, which makes AprImpact::RejectMany leave out its
// "Skipped" row.
QString AprMenu::Skipped(int own, int decided) {
    QStringList parts;
    if (own > 0)
        parts << QString::number(own) + QStringLiteral(" your own");
    if (decided > 0)
        parts << QString::number(decided) + QStringLiteral(" already decided");
    return parts.join(AprDot);
}

QList<ImpactRow> AprImpact::Balance(const BalanceAdjustmentRequest& r, bool approve, const QString& currency) {
    // Negative for a transfer. The amount row, its tone and the new balance all use this one
    // value, so they can't disagree on direction.
    const double signedAmount = AprText::SignedAmount(r);
    QList<ImpactRow> rows{
        {QStringLiteral("Request"), r.KindLabel(), {}},
        {QStringLiteral("Client"), r.AccountFullName + AprDot + r.AccountNumber, {}},
        {QStringLiteral("Amount"), AprMoney(signedAmount, currency), signedAmount >= 0 ? QStringLiteral("up") : QStringLiteral("dn")},
        {QStringLiteral("Balance now"), AprMoney(r.AccountBalance, currency), {}},
    };
    if (r.Kind == u"IB_PAYOUT") {
        rows.append({QStringLiteral("Balance after"), QStringLiteral("recomputed from the closed trades on approval"), QStringLiteral("am")});
    } else if (!approve) {
        rows.append({QStringLiteral("Balance after"), QStringLiteral("unchanged"), QStringLiteral("mu")});
    } else {
        // Added as decimals: the line a second admin approves must not show a binary rounding.
        const core::ExactDecimal after = FundsText::Exact(signedAmount) + FundsText::Exact(r.AccountBalance);
        // A transfer of 250 from a balance of 1000 gives -250 + 1000 = 750. From a balance of 100
        // it gives -150, and the row takes the "dn" tone.
        const QString text = FundsText::Money(after);
        rows.append({QStringLiteral("Balance after"), currency.isEmpty() ? text : text + u' ' + currency,
                     after.IsNegative() ? QStringLiteral("dn") : QString()});
    }
    // Only a transfer has a second account, so other kinds get no "Into" row.
    if (r.Kind == u"TRANSFER")
        rows.append({QStringLiteral("Into"), r.ToAccountNumber, {}});
    rows.append({QStringLiteral("Requested by"), r.RequestedBy, {}});
    rows.append(approve ? ImpactRow{QStringLiteral("After"), QStringLiteral("APPROVED: applied now"), QStringLiteral("ok")}
                        : ImpactRow{QStringLiteral("After"), QStringLiteral("REJECTED: nothing moves"), QStringLiteral("dn")});
    return rows;
}

// The tone is chosen from the raw action code, before its underscores are replaced: a code that
// starts with "DELETE" gets "dn", any other "am". The match is case-sensitive.
QList<ImpactRow> AprImpact::Position(const PositionActionRequest& r, bool approve) {
    return {
        {QStringLiteral("Action"), Spaced(r.ActionType), r.ActionType.startsWith(u"DELETE") ? QStringLiteral("dn") : QStringLiteral("am")},
        {QStringLiteral("Position"), Summary(r, true), {}},
        {QStringLiteral("Account"), r.AccountNumber, {}},
        {QStringLiteral("Requested by"), r.RequestedBy, {}},
        approve ? ImpactRow{QStringLiteral("After"), QStringLiteral("APPROVED: executed now"), QStringLiteral("ok")}
                : ImpactRow{QStringLiteral("After"), QStringLiteral("REJECTED: nothing changes"), QStringLiteral("dn")},
    };
}

// The details and the skipped text arrive ready worded, and only the count is formatted here.
QList<ImpactRow> AprImpact::RejectMany(int count, const QString& details, const QString& skipped) {
    QList<ImpactRow> rows{{QStringLiteral("Requests"), QString::number(count), {}},
                          {QStringLiteral("Details"), details, {}},
                          {QStringLiteral("After"), QStringLiteral("REJECTED: nothing moves"), QStringLiteral("dn")}};
    if (!skipped.isEmpty())
        rows.append({QStringLiteral("Skipped"), skipped, QStringLiteral("mu")});
    return rows;
}

// The currency comes from the caller, not from the request, and has its own row, so the amounts
// are formatted without a code. The requested time is shown as passed in. An amount of zero takes
// the "up" tone.
QList<Figure> AprFigures::Balance(const BalanceAdjustmentRequest& r, const QString& currency, const QString& requested) {
    const double signedAmount = AprText::SignedAmount(r);
    return {
        {QStringLiteral("Status"), FundsText::Status(r.Status), FundsText::StatusTone(r.Status)},
        {QStringLiteral("Request"), r.KindLabel(), {}},
        {QStringLiteral("Currency"), currency, AprMuted(currency.isEmpty())},
        {QStringLiteral("Amount"), AprMoney(signedAmount), signedAmount >= 0 ? QStringLiteral("up") : QStringLiteral("dn")},
        {QStringLiteral("Balance now"), AprMoney(r.AccountBalance), r.AccountBalance < 0 ? QStringLiteral("dn") : QString()},
        {QStringLiteral("Note"), AprText::What(r), AprMuted(r.Note.isEmpty())},
        {QStringLiteral("Requested by"), r.RequestedBy, {}},
        {QStringLiteral("Requested (UTC)"), requested, QStringLiteral("mu")},
        {QStringLiteral("Review note"), ReviewText(r.ReviewedBy, r.ReviewNote), AprMuted(r.ReviewedBy.isEmpty())},
    };
}

// Summary is asked to leave the ticket out because the ticket has its own row, which is empty and
// muted when the number is zero or below.
QList<Figure> AprFigures::Position(const PositionActionRequest& r, const QString& requested) {
    return {
        {QStringLiteral("Status"), FundsText::Status(r.Status), FundsText::StatusTone(r.Status)},
        {QStringLiteral("Action"), Spaced(r.ActionType), {}},
        {QStringLiteral("Ticket #"), r.Ticket > 0 ? u'#' + QString::number(r.Ticket) : QString(), AprMuted(r.Ticket <= 0)},
        {QStringLiteral("Position"), Summary(r, false), {}},
        {QStringLiteral("Position status"), r.PositionStatus, {}},
        {QStringLiteral("Reason"), r.Reason, AprMuted(r.Reason.isEmpty())},
        {QStringLiteral("Requested by"), r.RequestedBy, {}},
        {QStringLiteral("Requested (UTC)"), requested, QStringLiteral("mu")},
        {QStringLiteral("Review note"), ReviewText(r.ReviewedBy, r.ReviewNote), AprMuted(r.ReviewedBy.isEmpty())},
    };
}

// Cells are matched to headings by position alone, so this order must follow the row built in
// AprCsv::Balance: eleven headings, eleven cells.
const QStringList& AprCsv::BalanceHeader() {
    static const QStringList header{"Requested (UTC)", "Account",  "Client",      "Request",      "Status",     "Currency",
                                    "Amount",          "Balance now", "Note", "Requested by", "Review note"};
    return header;
}

// Must keep the order of the row built in AprCsv::Position, twelve headings for twelve cells. A
// column added in one place only would shift everything after it.
const QStringList& AprCsv::PositionHeader() {
    static const QStringList header{"Requested (UTC)", "Action", "Ticket #", "Symbol", "Side",         "Volume (lots)",
                                    "Open price",      "Account", "Status",  "Reason", "Requested by", "Review note"};
    return header;
}

// Short name for the formula guard, so both exports run their request texts through the same
// function.
QString AprCsv::G(const QString& cell) { return core::FormulaGuard::Cell(cell); }

QString AprCsv::Balance(const QList<BalanceAdjustmentRequest>& rows,
                        const std::function<QString(const BalanceAdjustmentRequest&)>& currencyOf) {
    QList<QStringList> lines;
    lines.reserve(rows.size());
    // Calling an empty std::function throws, so currencyOf is tested first and the request's own
    // currency stands in for it. Amounts are signed here too: a transfer of 250 is exported as a
    // negative number.
    for (const BalanceAdjustmentRequest& r : rows)
        lines.append({G(r.CreatedAt), G(r.AccountNumber), G(r.AccountFullName), r.KindLabel(), G(FundsText::Status(r.Status)),
                      G(currencyOf ? currencyOf(r) : r.Currency), core::NumberFormat::Csv(AprText::SignedAmount(r), 2),
                      core::NumberFormat::Csv(r.AccountBalance, 2), G(AprText::What(r)), G(r.RequestedBy), G(r.ReviewNote)});
    return ReportRange::Csv(BalanceHeader(), lines);
}

QString AprCsv::Position(const QList<PositionActionRequest>& rows) {
    QList<QStringList> lines;
    lines.reserve(rows.size());
    // The action code keeps its underscores here, unlike on screen, and the ticket is a bare
    // number without "#". A ticket of zero or below leaves its cell empty so that the later
    // columns stay in place.
    for (const PositionActionRequest& r : rows)
        lines.append({G(r.CreatedAt), G(r.ActionType), r.Ticket > 0 ? QString::number(r.Ticket) : QString(), G(r.Symbol), G(r.Side),
                      core::NumberFormat::Csv(r.Volume, 2), G(r.OpenPrice), G(r.AccountNumber), G(FundsText::Status(r.Status)),
                      G(r.Reason), G(r.RequestedBy), G(r.ReviewNote)});
    return ReportRange::Csv(PositionHeader(), lines);
}

}  // namespace ondel::backoffice
