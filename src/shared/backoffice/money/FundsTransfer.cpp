/*
 * Holds the rules, texts and lists behind moving money between two accounts of one client, along
 * with the transfer rows' menu and CSV. SameClient is the base: OwnAccounts, Refusal and
 * FromCandidates all rest on it. TransferDialog turns those rules into choices, a block reason, a
 * validation message and a preview, and TrxImpact lays out the rows that describe the move. The
 * functions work on the values passed in and move no money themselves.
 */
#include "shared/backoffice/money/FundsTransfer.h"

#include "shared/backoffice/accounts/GroupsAndSymbols.h"
#include "shared/backoffice/client/StaffAmount.h"
#include "shared/backoffice/money/FundsFlow.h"
#include "shared/backoffice/money/FundsTabs.h"
#include "shared/backoffice/money/StaffFundsForm.h"
#include "shared/backoffice/statements/ReportRange.h"

#include "shared/core/ExactDecimal.h"
#include "shared/core/FormulaGuard.h"
#include "shared/core/NumberFormat.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace ondel::backoffice {

namespace {

// FromChoices searches a label for this same separator, so Label and FromChoices must go on
// sharing it.
const QString TrxDot = QStringLiteral(" \u00B7 ");
// Lets an amount equal to the balance or to the limit through despite binary rounding.
constexpr double TrxTolerance = 0.000000001;

QString TrxMoney(double value) { return core::NumberFormat::Pattern(value, core::NumberFormat::MoneyPattern); }

// A balance after a move, added as decimals so "0.30 − 0.10" shows 0.20.
QString TrxMoneyAfter(double balance, double delta) {
    return FundsText::Money(FundsText::Exact(balance) + FundsText::Exact(delta));
}

QString TrxCcyWord(const QString& currency) { return currency.trimmed().toUpper(); }

// Label and Preview end in a space and the currency; a blank currency would leave that space
// behind.
QString TrimEnd(QString text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    text.truncate(n);
    return text;
}

bool HasPortalId(const ManageAccount& a) { return a.PortalClient && !a.PortalClient->Id.isEmpty(); }

}  // namespace

// When both accounts carry a portal id, the ids alone decide, even if the e-mails agree; otherwise
// the e-mails are compared. The relation does not chain: with one shared e-mail, an account
// without a portal id matches accounts of portal ids 1 and 2, yet those two do not match each
// other.
bool TransferRules::SameClient(const ManageAccount& a, const ManageAccount& b) {
    if (HasPortalId(a) && HasPortalId(b))
        return a.PortalClient->Id == b.PortalClient->Id;
    // Two accounts without an e-mail say nothing about their owner: money never moves on a blank match.
    const QString email = a.Email.trimmed();
    return !email.isEmpty() && email.compare(b.Email.trimmed(), Qt::CaseInsensitive) == 0;
}

QList<ManageAccount> TransferRules::OwnAccounts(const ManageAccount& from, const QList<ManageAccount>& accounts) {
    QList<ManageAccount> own;
    for (const ManageAccount& a : accounts)
        if (a.Id != from.Id && !ClientList::IsSystem(a) && SameClient(from, a))
            own.append(a);
    // Numbers are compared as text, so "1000" sorts before "999".
    std::stable_sort(own.begin(), own.end(), [](const ManageAccount& x, const ManageAccount& y) { return x.AccountNumber < y.AccountNumber; });
    return own;
}

QString TransferRules::Label(const ManageAccount& account) {
    return TrimEnd(account.AccountNumber + TrxDot + account.AccountMode + TrxDot + TrxMoney(account.Balance) + u' ' +
                   TrxCcyWord(account.Currency));
}

// Gives the first reason that applies, starting with ownership, so accounts of different clients
// are never told about a currency or status mismatch. No target yet means no refusal. The account
// mode must match exactly, while the currency ignores case.
QString TransferRules::Refusal(const ManageAccount& from, const std::optional<ManageAccount>& to) {
    if (!to)
        return {};
    if (!SameClient(from, *to))
        return FundsWindowText::SameClientRefusal;
    if (from.AccountMode != to->AccountMode)
        return FundsWindowText::DemoLiveRefusal;
    if (from.Currency.compare(to->Currency, Qt::CaseInsensitive) != 0)
        return FundsWindowText::CrossCurrencyRefusal(TrxCcyWord(from.Currency), TrxCcyWord(to->Currency));
    if (to->Status != u"ACTIVE")
        return FundsWindowText::NotActiveTarget;
    return {};
}

// Returns the first error, or nothing when the amount can move. A missing amount and one that does
// not read get the same message.
std::optional<QString> TransferRules::Validate(const std::optional<QString>& amount, double available, std::optional<double> limit,
                                               const QString& currency) {
    const auto value = amount ? StaffFundsForm::TryAmount(*amount) : std::nullopt;
    if (!value)
        return QStringLiteral("Amount must be greater than 0.");
    // An amount the currency cannot hold would be booked as another amount.
    if (AmountText(*amount, currency).isEmpty())
        return StaffAmount::TooManyDecimals(currency);
    const QString suffix = currency.trimmed().isEmpty() ? QString() : u' ' + TrxCcyWord(currency);
    // The whole balance may go: with 100 available, 100 passes and 100.01 is refused.
    if (*value > available + TrxTolerance)
        return QStringLiteral("The balance is ") + TrxMoney(available) + suffix + QStringLiteral(": this would take it below 0.");
    // No limit skips this test. A negative limit refuses every amount that gets this far but is
    // shown as 0, since "at most -20" would make no sense.
    if (limit && *value > *limit + TrxTolerance)
        return QStringLiteral("Open positions need their margin: at most ") + TrxMoney(std::max(*limit, 0.0)) + suffix +
               QStringLiteral(" can move.");
    return std::nullopt;
}

// Writes a single currency, the source's, at the end, which is right just when both accounts share
// it; TransferDialog::Preview runs Refusal first for that reason. Moving 50 takes balances of 200
// and 10 to 150 and 60.
QString TransferRules::Preview(const ManageAccount& from, const ManageAccount& to, const QString& amount) {
    const auto value = StaffFundsForm::TryAmount(amount);
    if (!value)
        return {};
    return TrimEnd(from.AccountNumber + u' ' + TrxMoney(from.Balance) + QStringLiteral(" to ") + TrxMoneyAfter(from.Balance, -*value) +
                   TrxDot + to.AccountNumber + u' ' + TrxMoney(to.Balance) + QStringLiteral(" to ") + TrxMoneyAfter(to.Balance, *value) +
                   u' ' + TrxCcyWord(from.Currency));
}

// Returns the checked text, or an empty string for an amount that cannot be used. Validate has
// already parsed the amount when it calls this, so an empty result there comes from the currency
// check.
QString TransferRules::AmountText(const QString& amount, const QString& currency) {
    if (!StaffFundsForm::TryAmount(amount))
        return {};
    const StaffAmount::Checked checked = StaffAmount::Check(amount.trimmed(), currency, u"0.00");
    return checked.Ok() ? checked.Text : QString();
}

// Keeps the accounts that have at least one other account of the same client to send to, so each
// one kept has a non-empty OwnAccounts over the same list.
QList<ManageAccount> TransferDialog::FromCandidates(const QList<ManageAccount>& accounts) {
    QList<ManageAccount> rest;
    for (const ManageAccount& a : accounts)
        if (!ClientList::IsSystem(a))
            rest.append(a);
    // Buckets by e-mail and by portal id spare a comparison of every account with every other.
    // Both are needed, as two accounts can share a portal id under different e-mails, or match by
    // e-mail when one has no portal id.
    QHash<QString, QList<qsizetype>> byEmail, byPortal;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        byEmail[rest[i].Email.trimmed().toLower()].append(i);
        if (HasPortalId(rest[i]))
            byPortal[rest[i].PortalClient->Id].append(i);
    }
    // A shared bucket is just a hint: blank e-mails land together, and one e-mail can cover two
    // portal ids, so SameClient has the last word. Comparing ids keeps an account from being its
    // own partner.
    const auto partnered = [&rest](qsizetype self, const QList<qsizetype>& group) {
        return std::any_of(group.cbegin(), group.cend(), [&](qsizetype other) {
            return rest[other].Id != rest[self].Id && TransferRules::SameClient(rest[self], rest[other]);
        });
    };
    QList<ManageAccount> kept;
    for (qsizetype i = 0; i < rest.size(); ++i)
        if (partnered(i, byEmail.value(rest[i].Email.trimmed().toLower())) ||
            (HasPortalId(rest[i]) && partnered(i, byPortal.value(rest[i].PortalClient->Id))))
            kept.append(rest[i]);
    std::stable_sort(kept.begin(), kept.end(), [](const ManageAccount& x, const ManageAccount& y) { return x.AccountNumber < y.AccountNumber; });
    return kept;
}

TransferDialog::Choices TransferDialog::FromChoices(const QList<ManageAccount>& candidates) {
    Choices out;
    for (const ManageAccount& a : candidates) {
        const QString label = TransferRules::Label(a);
        // Cuts the account number off the front of the label so the full name can go in after it:
        // "1001 · DEMO · 50.00 USD" becomes "1001 · Ann Lee · DEMO · 50.00 USD".
        const qsizetype dot = label.indexOf(TrxDot);
        out.append({a.Id, a.AccountNumber + TrxDot + a.FullName + TrxDot + (dot < 0 ? QString() : label.mid(dot + TrxDot.size()))});
    }
    return out;
}

// Stays empty until a source is picked, because the targets depend on it.
TransferDialog::Choices TransferDialog::ToChoices(const std::optional<ManageAccount>& from, const QList<ManageAccount>& accounts) {
    Choices out;
    if (from)
        for (const ManageAccount& a : TransferRules::OwnAccounts(*from, accounts))
            out.append({a.Id, TransferRules::Label(a)});
    return out;
}

// Before a source is picked, the question is whether any account could be one; after that, whether
// this one has a target.
QString TransferDialog::BlockReason(const std::optional<ManageAccount>& from, const QList<ManageAccount>& accounts) {
    if (!from)
        return FromCandidates(accounts).isEmpty() ? NoClientHasTwo : QString();
    return TransferRules::OwnAccounts(*from, accounts).isEmpty() ? FundsWindowText::NoOwnAccounts : QString();
}

// Checks run from the source to the target, the amount and last the note, and the first failure is
// returned. The amount is held against the source's balance as given in from.
std::optional<QString> TransferDialog::Validate(const std::optional<ManageAccount>& from, const std::optional<ManageAccount>& to,
                                                const QString& amount, const QString& note, const QList<ManageAccount>& accounts,
                                                std::optional<double> limit) {
    if (!from)
        return PickFromFirst;
    const QList<ManageAccount> own = TransferRules::OwnAccounts(*from, accounts);
    if (!to)
        return own.isEmpty() ? FundsWindowText::NoOwnAccounts : PickTo;
    if (const QString refusal = TransferRules::Refusal(*from, to); !refusal.isEmpty())
        return refusal;
    // Refusal looks at the pair alone. This also stops a target that is the source itself, a
    // system account, or no longer in the list.
    if (std::none_of(own.cbegin(), own.cend(), [&to](const ManageAccount& a) { return a.Id == to->Id; }))
        return FundsWindowText::SameClientRefusal;
    if (auto error = TransferRules::Validate(amount, from->Balance, limit, from->Currency))
        return error;
    if (note.trimmed().isEmpty())
        return NoteRequired;
    return std::nullopt;
}

QString TransferDialog::Preview(const std::optional<ManageAccount>& from, const std::optional<ManageAccount>& to, const QString& amount) {
    if (!from || !to)
        return {};
    // The refusal takes the place of the preview, so the user sees why the pair cannot work before
    // any amount is typed.
    if (const QString refusal = TransferRules::Refusal(*from, to); !refusal.isEmpty())
        return refusal;
    return TransferRules::Preview(*from, *to, amount);
}

// Does no checks of its own: the amount should be positive and already validated, since it is
// subtracted on one side and added on the other. With 50 moved, a source of 200 shows 200 then
// 150. The last row alone depends on needsSecondApproval and tells whether the money moves now or
// waits.
QList<ImpactRow> TrxImpact::Transfer(const ManageAccount& from, const ManageAccount& to, double amount, const QString& note,
                                     bool needsSecondApproval) {
    const QString arrow = QStringLiteral(" \u2192 ");
    return {
        {QStringLiteral("From account"),
         from.AccountNumber + TrxDot + TrxMoney(from.Balance) + arrow + TrxMoneyAfter(from.Balance, -amount) + u' ' + from.Currency,
         QStringLiteral("dn")},
        {QStringLiteral("To account"),
         to.AccountNumber + TrxDot + TrxMoney(to.Balance) + arrow + TrxMoneyAfter(to.Balance, amount) + u' ' + to.Currency,
         QStringLiteral("up")},
        {QStringLiteral("Amount"), TrxMoney(amount) + (from.Currency.isEmpty() ? QString() : u' ' + from.Currency), QString()},
        {QStringLiteral("Client"), from.FullName, QString()},
        {QStringLiteral("Note"), note, QString()},
        needsSecondApproval
            ? ImpactRow{QStringLiteral("After"), QStringLiteral("WAITING: a second admin approves it (Approvals); nothing moves yet"),
                        QStringLiteral("am")}
            : ImpactRow{QStringLiteral("After"), QStringLiteral("MOVED now"), QStringLiteral("up")},
    };
}

EntityMenuDef TrxMenu::Build(const TransferRow& row, const std::function<bool(const QString&)>& allows) {
    EntityMenuDef menu;
    menu.Header = TrxText::DirectionText(row.Type) + TrxDot + row.AccountNumber;
    EntityMenuItem client{QStringLiteral("client"), QStringLiteral("Open client")};
    // An empty allows function counts as a refusal, so the item is still listed but disabled, with
    // the reason shown.
    if (allows && allows(QStringLiteral("CLI"))) {
        client.KeyHint = QStringLiteral("Enter");
        client.Primary = true;
    } else {
        client.Enabled = false;
        client.Reason = QStringLiteral("not in your menu");
    }
    menu.Items = {client, EntityMenuItem{QStringLiteral("from"), QStringLiteral("New transfer from this account\u2026")}};
    return menu;
}

PickerModel TrxMenu::CopyItems(const TransferRow& row) {
    // Without a note the entry stays in the list, with the flag false and "no note" as its reason.
    const bool note = !row.Note.isEmpty();
    return PickerModel{{PickerItem{QStringLiteral("account"), QStringLiteral("Account number"), row.AccountNumber},
                        PickerItem{QStringLiteral("id"), QStringLiteral("Entry ID"), row.Id},
                        PickerItem{QStringLiteral("note"), QStringLiteral("Note"), row.Note, note, note ? QString() : QStringLiteral("no note")}},
                       QString()};
}

// The ids must match those in CopyItems. Anything else, "account" and no id at all included, gives
// the account number.
QString TrxMenu::CopyValue(const TransferRow& row, const std::optional<QString>& id) {
    if (id == u"id")
        return row.Id;
    if (id == u"note")
        return row.Note;
    return row.AccountNumber;
}

// Build writes its cells in this order, so the two must change together.
const QStringList& TrxCsv::Header() {
    static const QStringList header{QStringLiteral("When (UTC)"), QStringLiteral("Account"), QStringLiteral("Direction"),
                                    QStringLiteral("Currency"),   QStringLiteral("Amount"),  QStringLiteral("Note")};
    return header;
}

QString TrxCsv::Build(const QList<TransferRow>& rows, const std::function<QString(const TransferRow&)>& ccyOf) {
    QList<QStringList> lines;
    lines.reserve(rows.size());
    // The amount keeps its stored sign. The currency comes from ccyOf when one is given, else from
    // the row.
    for (const TransferRow& r : rows)
        lines.append({G(r.CreatedAt), G(r.AccountNumber), TrxText::DirectionText(r.Type), G(ccyOf ? ccyOf(r) : r.Currency),
                      core::NumberFormat::Csv(r.Amount, 2), G(r.Note)});
    return ReportRange::Csv(Header(), lines);
}

QString TrxCsv::G(const QString& text) { return core::FormulaGuard::Cell(text); }

}  // namespace ondel::backoffice
