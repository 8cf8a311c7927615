/*
 * Builds what staff see when they act on a funds request: its menu, the preview of what a decision
 * changes, and the figures of its detail panel. The step worked out beforehand picks the decision
 * row for a withdrawal, and the decision ids used in the menu are the ones the impact preview
 * expects. For a bulk reject, RejectPlan splits the selection and RejectMany summarises the two
 * halves. Everything here is computed from the arguments; no request is changed and nothing is
 * sent.
 */
#include "shared/backoffice/money/FundsMenu.h"

#include <cmath>

namespace ondel::backoffice {

namespace {

// A decision before the role and status checks are applied. An empty Reason means the step itself
// does not stop it. The defaults describe an ordinary main action, so the rows below only spell
// out what differs, by position.
struct DecisionRow {
    QString Id;
    QString Label;
    QString Reason;
    bool KeyHint = true;
    bool Danger = false;
    bool Primary = true;
};

const QString PayoutLabel = QStringLiteral("Approve & pay out\u2026");
const QString ApproveWLabel = QStringLiteral("Approve withdrawal\u2026");
const QString ConfirmLabel = QStringLiteral("Confirm withdrawal (second admin)\u2026");
const QString MarkLabel = QStringLiteral("Approve withdrawal (first admin)\u2026");

// Maps a step to the main row of a withdrawal. Blocked steps keep the id and label of the action
// they block and add a reason, so the user sees the action greyed out with its cause instead of
// missing.
DecisionRow WithdrawalDecision(FundsStep step) {
    const QString payout = QStringLiteral("payout"), approveW = QStringLiteral("approveW"), confirm = QStringLiteral("confirm"),
                  mark = QStringLiteral("mark");
    switch (step) {
    case FundsStep::PayOut:
        return {payout, PayoutLabel, {}, true, true};
    case FundsStep::PayOutBrokerAdminOnly:
        return {payout, PayoutLabel, QStringLiteral("admin only"), true, true};
    case FundsStep::KycBlockedSingle:
        return {payout, PayoutLabel, FundsFlow::KycReason, true, true};
    case FundsStep::ApproveNeutral:
        return {approveW, ApproveWLabel, {}, true, true};
    case FundsStep::KycBlockedNeutral:
        return {approveW, ApproveWLabel, FundsFlow::KycReason, true, true};
    case FundsStep::Confirm:
        return {confirm, ConfirmLabel, {}, true, true};
    case FundsStep::CancelMark:
    case FundsStep::KycBlockedMine:
        // The user gave the first approval, so the second one is shown but blocked. It has no key
        // hint and is not primary; Build adds the row for cancelling the approval next to it.
        return {confirm, ConfirmLabel, FundsFlow::MarkedByYouReason, false, true, false};
    case FundsStep::KycBlocked:
        // The danger flag stays off, unlike in the payout and confirm rows: a first approval moves
        // no money yet.
        return {mark, MarkLabel, FundsFlow::KycReason};
    default:
        // Steps without a case of their own, Mark among them, offer the first approval.
        return {mark, MarkLabel};
    }
}

bool IsDeposit(const FundsRequest& r) { return r.Type == u"DEPOSIT"; }

QString MoneyWith(double amount, const QString& currency) { return FundsText::WithCcy(FundsText::Money(amount), currency); }

QString FigureTone(const QString& value) { return value.isEmpty() ? QStringLiteral("mu") : QString(); }

}  // namespace

EntityMenuDef FundsMenu::Build(const FundsRequest& request, FundsStep step, bool readOnly, const std::function<bool(const QString&)>& allowed) {
    const bool pending = request.Status == u"PENDING";
    const auto item = [&](const DecisionRow& d) {
        // One reason is shown, the broadest first: a read-only user looking at a completed request
        // sees the role, not that it was decided. The item is enabled exactly when no reason is
        // left, so a new block only has to supply a text.
        const QString reason = readOnly ? QStringLiteral("read-only role") : !pending ? FundsText::DecidedReason : d.Reason;
        return EntityMenuItem{d.Id,   d.Label,   MenuSection::Money, reason.isEmpty(), reason,
                              d.KeyHint ? QStringLiteral("Enter") : QString(), d.Danger, d.Primary};
    };
    EntityMenuDef menu;
    menu.Header = request.Type + QStringLiteral(" \u00B7 ") + request.AccountNumber + QStringLiteral(" \u00B7 ") + request.AccountFullName;
    // A deposit's row does not depend on the step; only the role and the status can turn it off.
    // Types other than DEPOSIT take the withdrawal path.
    if (IsDeposit(request)) {
        menu.Items.append(item({QStringLiteral("approve"), QStringLiteral("Approve deposit\u2026")}));
    } else {
        menu.Items.append(item(WithdrawalDecision(step)));
        // Offered also while KYC blocks the confirmation, so users can still take back their own
        // approval. It is not primary, so Enter does not run it.
        if (step == FundsStep::CancelMark || step == FundsStep::KycBlockedMine)
            menu.Items.append(item({QStringLiteral("cancelMark"), QStringLiteral("Cancel my approval\u2026"), {}, false, false, false}));
    }
    // Not primary either: when the main decision is disabled, Enter must not fall through to a
    // rejection.
    menu.Items.append(item({QStringLiteral("reject"), QStringLiteral("Reject\u2026"), {}, false, true, false}));
    // The screen items bypass the role and status checks, so a read-only user can still open them
    // on a decided request.
    menu.Items.append(ScreenItem(QStringLiteral("client"), QStringLiteral("Open client"), QStringLiteral("CLI"), allowed));
    menu.Items.append(ScreenItem(QStringLiteral("wallet"), QStringLiteral("Account balances"), QStringLiteral("WAL"), allowed));
    return menu;
}

EntityMenuItem FundsMenu::ScreenItem(const QString& id, const QString& label, const QString& screen,
                                     const std::function<bool(const QString&)>& allowed) {
    // Calling an empty std::function throws, so it is tested first and counts as no permission.
    const bool open = allowed && allowed(screen);
    return EntityMenuItem{id, label, MenuSection::Top, open, open ? QString() : QStringLiteral("not in your menu")};
}

QString FundsMenu::Primary(const EntityMenuDef& menu) {
    for (const EntityMenuItem& i : menu.Items)
        if (i.Primary && i.Enabled)
            return i.Id;
    return {};
}

PickerModel FundsMenu::CopyItems(const FundsRequest& request) {
    // The ids here are the ones CopyValue looks for; a new entry needs a branch there, or it would
    // copy the request id.
    return PickerModel{{PickerItem{QStringLiteral("id"), QStringLiteral("Request ID"), request.Id},
                        PickerItem{QStringLiteral("account"), QStringLiteral("Account number"), request.AccountNumber},
                        PickerItem{QStringLiteral("client"), QStringLiteral("Client name"), request.AccountFullName}},
                       QString()};
}

QString FundsMenu::CopyValue(const FundsRequest& request, const std::optional<QString>& id) {
    // An optional without a value equals no text, so no choice, like an unknown id, ends at the
    // request id.
    if (id == u"account")
        return request.AccountNumber;
    if (id == u"client")
        return request.AccountFullName;
    return request.Id;
}

std::pair<QList<FundsRequest>, QList<FundsRequest>> FundsMenu::RejectPlan(const QList<FundsRequest>& requests) {
    std::pair<QList<FundsRequest>, QList<FundsRequest>> plan;
    // Each request lands in exactly one list, and the test is the one Build uses to tell open
    // requests from decided ones.
    for (const FundsRequest& r : requests)
        (r.Status == u"PENDING" ? plan.first : plan.second).append(r);
    return plan;
}

QList<ImpactRow> FundsImpact::For(const FundsRequest& request, const QString& decision, const QString& currency) {
    // The decisions that can lead to a payout or a credited deposit. The others, such as mark,
    // cancelMark and reject, show the balance as unchanged.
    const bool moves = decision == u"approve" || decision == u"payout" || decision == u"confirm" || decision == u"approveW";
    const bool deposit = IsDeposit(request);
    // The direction comes from the type, not from the sign. A withdrawal of −80 on a balance of 50
    // becomes 80 and leaves −30; subtracting the signed value would give 130 instead.
    const double amount = std::fabs(request.Amount);
    const core::ExactDecimal after =
        deposit ? FundsText::Exact(request.CurrentBalance) + FundsText::Exact(amount) : FundsText::Exact(request.CurrentBalance) - FundsText::Exact(amount);
    QList<ImpactRow> rows{
        {QStringLiteral("Client"), request.AccountFullName + QStringLiteral(" \u00B7 ") + request.AccountNumber, {}},
        {QStringLiteral("Request"), request.Type, {}},
        {QStringLiteral("Amount"), MoneyWith(amount, currency), deposit ? QStringLiteral("up") : QStringLiteral("dn")},
        {QStringLiteral("Balance now"), MoneyWith(request.CurrentBalance, currency), {}},
    };
    // For approveW the text adds "when paid out", because another approval may still be needed
    // before the balance moves. A result below zero is toned as a fall but blocks nothing here.
    if (moves)
        rows.append({QStringLiteral("Balance after"),
                     FundsText::WithCcy(FundsText::Money(after), currency) +
                         (decision == u"approveW" ? QStringLiteral(" when paid out") : QString()),
                     after.IsNegative() ? QStringLiteral("dn") : QString()});
    else
        rows.append({QStringLiteral("Balance after"), QStringLiteral("unchanged"), QStringLiteral("mu")});
    // Shown only where the first approval matters: when it is being completed or withdrawn.
    if (request.IsMarked() && (decision == u"confirm" || decision == u"cancelMark"))
        rows.append({QStringLiteral("Approved by (first admin)"), request.MarkedByAdminEmail, {}});
    static const QList<std::tuple<QString, QString, QString>> outcomes{
        {QStringLiteral("approve"), QStringLiteral("COMPLETED: the deposit is on the balance"), QStringLiteral("ok")},
        {QStringLiteral("payout"), QStringLiteral("COMPLETED: paid out now"), QStringLiteral("ok")},
        {QStringLiteral("approveW"), QStringLiteral("the withdrawal approval setting decides: paid out now, or after another approval"),
         QStringLiteral("ok")},
        {QStringLiteral("mark"), QStringLiteral("WAITING: a second admin confirms the payout"), QStringLiteral("am")},
        {QStringLiteral("confirm"), QStringLiteral("COMPLETED: paid out"), QStringLiteral("ok")},
        {QStringLiteral("cancelMark"), QStringLiteral("WAITING: your approval is removed"), QStringLiteral("am")},
        {QStringLiteral("reject"), QStringLiteral("REJECTED: nothing moves"), QStringLiteral("dn")},
    };
    // A decision id that is not listed adds no outcome row.
    for (const auto& [id, text, tone] : outcomes)
        if (id == decision)
            rows.append({QStringLiteral("After"), text, tone});
    return rows;
}

QList<ImpactRow> FundsImpact::RejectMany(const QList<FundsRequest>& toReject, const QList<FundsRequest>& skipped,
                                         const std::function<QString(const FundsRequest&)>& currencyOf) {
    // Adds up one type at a time, so deposits and withdrawals are never netted against each other.
    // Requests of another type count in the first row but in neither sum.
    const auto totals = [&](const char16_t* type) {
        QList<FundsRequest> of;
        for (const FundsRequest& r : toReject)
            if (r.Type == QStringView(type))
                of.append(r);
        // The caller's currency lookup wins when it is given; otherwise the request's own code is
        // used. Absolute amounts keep a negative one from cancelling another: −20 and 30 in one
        // currency total 50.
        return FundsText::PerCurrency(
            of, [&](const FundsRequest& r) { return currencyOf ? currencyOf(r) : r.Currency; },
            [](const FundsRequest& r) { return std::fabs(r.Amount); });
    };
    QList<ImpactRow> rows{
        {QStringLiteral("Requests"), QString::number(toReject.size()), {}},
        {QStringLiteral("Deposits"), totals(u"DEPOSIT"), {}},
        {QStringLiteral("Withdrawals"), totals(u"WITHDRAWAL"), {}},
        {QStringLiteral("After"), QStringLiteral("REJECTED: nothing moves"), QStringLiteral("dn")},
    };
    if (!skipped.isEmpty())
        rows.append({QStringLiteral("Skipped"), QString::number(skipped.size()) + QStringLiteral(" already decided"), QStringLiteral("mu")});
    return rows;
}

QList<Figure> FundsFigures::For(const FundsRequest& request, const QString& stepText, const QString& currency, const QString& note,
                                const QString& staffNote, std::optional<bool> kycApproved, const QString& requested, bool twoStep) {
    QList<Figure> f{
        {QStringLiteral("Status"), FundsText::Status(request.Status), FundsText::StatusTone(request.Status)},
        {QStringLiteral("Approval step"), stepText, {}},
        {QStringLiteral("Currency"), currency, FigureTone(currency)},
        {QStringLiteral("Amount"), FundsText::Money(std::fabs(request.Amount)), IsDeposit(request) ? QStringLiteral("up") : QStringLiteral("dn")},
        {QStringLiteral("Balance now"), FundsText::Money(request.CurrentBalance), request.CurrentBalance < 0 ? QStringLiteral("dn") : QString()},
    };
    // With two-step approval the row is there even before anyone has approved, empty and muted, so
    // a pending first approval can be seen.
    if (twoStep)
        f.append({QStringLiteral("Approved by (first admin)"), request.IsMarked() ? request.MarkedByAdminEmail : QString(),
                  request.IsMarked() ? QString() : QStringLiteral("mu")});
    const bool staff = request.IsStaff();
    if (staff)
        f.append({QStringLiteral("Recorded by"), request.CreatedByAdminName.isEmpty() ? QStringLiteral("staff") : request.CreatedByAdminName, {}});
    // Requests recorded by staff show the method and the reference even when empty, which makes a
    // gap visible; for other requests an empty one is left out.
    if (staff || !request.PaymentMethodName.isEmpty())
        f.append({QStringLiteral("Payment method"), request.PaymentMethodName, {}});
    if (staff || !request.Reference.isEmpty())
        f.append({QStringLiteral("Reference"), request.Reference, QStringLiteral("t2")});
    // The same note is labelled by who wrote the request: a reason from staff, otherwise the
    // client's note.
    f.append({staff ? QStringLiteral("Reason") : QStringLiteral("Client note"), note, FigureTone(note)});
    f.append({QStringLiteral("Staff note"), staffNote, FigureTone(staffNote)});
    // Three cases: unknown gives an empty muted value, false gives "Not verified" in the waiting
    // tone, and true gives a plain "Approved". Unknown must not read as a refusal.
    f.append({QStringLiteral("KYC"),
              !kycApproved ? QString() : *kycApproved ? QStringLiteral("Approved") : QStringLiteral("Not verified"),
              !kycApproved ? QStringLiteral("mu") : *kycApproved ? QString() : QStringLiteral("am")});
    f.append({QStringLiteral("Requested (UTC)"), requested, QStringLiteral("mu")});
    return f;
}

}  // namespace ondel::backoffice
