/*
 * Builds the texts, table rows and tone keys shown for credit changes, adjustments, payment method
 * edits and hedge account changes, and checks a typed credit amount. The functions keep no state
 * between calls and need no order; what they return depends only on their arguments. Credit
 * figures given as doubles become ExactDecimal before they are added, compared or formatted. An
 * ImpactRow carries a label, a value and a tone, and the tone is also data: the count of changed
 * payment method fields is read back from it.
 */
#include "shared/backoffice/money/MoneyTexts.h"

#include "shared/backoffice/client/StaffAmount.h"
#include "shared/backoffice/money/FundsFlow.h"
#include "shared/backoffice/money/StaffFundsForm.h"
#include "shared/core/NumberFormat.h"

#include <algorithm>

namespace ondel::backoffice {

namespace {

// Trimming comes first so that a currency of blanks counts as empty and both suffix helpers leave
// it out.
QString CcyUpper(const QString& currency) { return currency.trimmed().toUpper(); }

}  // namespace

QString CreditText::M(double value) { return FundsText::Exact(value).Format(core::NumberFormat::MoneyPattern); }

// The leading space belongs to the suffix, so callers append it straight to a label: "usd" turns
// "Credit now" into "Credit now (USD)", and an empty currency leaves the label as it was.
QString CreditText::Ccy(const ManageAccount& account) {
    const QString c = CcyUpper(account.Currency);
    return c.isEmpty() ? QString() : QStringLiteral(" (") + c + u')';
}

// The change is signed, negative for a removal: credit 50 with change -20 shows 30 in tone "dn",
// while a change of 0 counts as "up". No limit is applied here; Validate is what refuses a removal
// above the credit.
QList<ImpactRow> CreditText::Impact(const ManageAccount& account, double change) {
    const QString ccy = Ccy(account);
    const core::ExactDecimal after = FundsText::Exact(change) + FundsText::Exact(account.Credit);
    return {
        {QStringLiteral("Account"), account.AccountNumber + (account.FullName.isEmpty() ? QString() : QStringLiteral(" \u00B7 ") + account.FullName), {}},
        {QStringLiteral("Credit now") + ccy, M(account.Credit), QStringLiteral("mu")},
        {QStringLiteral("Credit after") + ccy, after.Format(core::NumberFormat::MoneyPattern), change >= 0 ? QStringLiteral("up") : QStringLiteral("dn")},
        {QStringLiteral("Balance") + ccy, M(account.Balance) + QStringLiteral(" (unchanged)"), QStringLiteral("mu")},
    };
}

// Returns the message to show, or nullopt when the amount passes. The credit matters only for a
// removal.
std::optional<QString> CreditText::Validate(const std::optional<QString>& amount, bool removal, double credit, const QString& currency) {
    if (!amount || !StaffFundsForm::TryAmount(*amount))
        return QStringLiteral("Amount must be greater than 0.");
    // Read as the decimal typed, so that neither the check nor the removal compares a rounded amount.
    const std::optional<core::ExactDecimal> value = core::ExactDecimal::ParseExact(*amount);
    // This must stay ahead of the comparison below, which dereferences the value. An amount that
    // ParseExact cannot read gets the same message as one with too many decimals.
    if (!value || !StaffAmount::Fits(*value, currency))
        return StaffAmount::TooManyDecimals(currency);
    // Removing the whole credit is allowed: with a credit of 50, 50 passes and 51 is refused.
    if (removal && *value > FundsText::Exact(credit))
        return QStringLiteral("This account has ") + M(credit) + QStringLiteral(" of credit.");
    return std::nullopt;
}

// Each pair is a status code, as StatusChip compares it, and its label; they differ only for
// PENDING, worded WAITING as in Stat. The static list lets the returned reference outlive the
// call.
const QList<std::pair<QString, QString>>& AdjustmentsText::Chips() {
    static const QList<std::pair<QString, QString>> chips{{QStringLiteral("ALL"), QStringLiteral("ALL")},
                                                          {QStringLiteral("PENDING"), QStringLiteral("WAITING")},
                                                          {QStringLiteral("APPROVED"), QStringLiteral("APPROVED")},
                                                          {QStringLiteral("REJECTED"), QStringLiteral("REJECTED")}};
    return chips;
}

QString AdjustmentsText::StatusChip(const QString& status) {
    if (status == u"APPROVED")
        return QStringLiteral("ok");
    if (status == u"REJECTED")
        return QStringLiteral("bad");
    if (status == u"PENDING")
        return QStringLiteral("wait");
    // The comparisons are exact and case-sensitive, so an empty, lower-case or new status ends
    // here.
    return QStringLiteral("info");
}

// 5 and 2 give "5 ADJUSTMENTS · 2 WAITING"; a total of 0 gives NONE whatever is waiting.
QString AdjustmentsText::Stat(int total, int waiting) {
    if (total == 0)
        return QStringLiteral("NONE");
    const QString head = QString::number(total) + QStringLiteral(" ADJUSTMENTS");
    return waiting == 0 ? head : head + QStringLiteral(" \u00B7 ") + QString::number(waiting) + QStringLiteral(" WAITING");
}

// Unchanged fields get a row too, in tone "mu". Values are compared as text, so "10" against
// "10.0" counts as a change.
QList<ImpactRow> PspImpact::Save(const PaymentMethod& stored, const PaymentMethod& edited, const QString& tail) {
    QList<ImpactRow> rows;
    const auto change = [&rows](const QString& label, const QString& before, const QString& after) {
        if (before == after)
            rows.append({label, Or(after), QStringLiteral("mu")});
        else
            rows.append({label, Or(before) + QStringLiteral(" \u2192 ") + Or(after), QStringLiteral("or")});
    };
    const auto pair = [&rows](const QString& label, const QString& before, const QString& after) {
        if (before == after) {
            rows.append({label, Or(after), QStringLiteral("mu")});
        } else {
            // Only the "after" row takes tone "or", so a field split over two rows still counts
            // once in Changed.
            rows.append({label + QStringLiteral(" \u00B7 now"), Or(before), QStringLiteral("mu")});
            rows.append({label + QStringLiteral(" \u00B7 after"), Or(after), QStringLiteral("or")});
        }
    };
    const auto onOff = [](bool on) { return on ? QStringLiteral("ON") : QStringLiteral("OFF"); };
    const auto maximum = [](const QString& max) { return max.isEmpty() ? QStringLiteral("none") : max; };
    change(QStringLiteral("Enabled"), onOff(stored.Enabled), onOff(edited.Enabled));
    change(QStringLiteral("Minimum") + tail, stored.MinAmount, edited.MinAmount);
    change(QStringLiteral("Maximum") + tail, maximum(stored.MaxAmount), maximum(edited.MaxAmount));
    change(QStringLiteral("Fee (%)"), stored.FeePercent, edited.FeePercent);
    change(QStringLiteral("Fixed fee") + tail, stored.FeeFixed, edited.FeeFixed);
    pair(QStringLiteral("Wallet address"), stored.WalletAddress, edited.WalletAddress);
    pair(QStringLiteral("Instructions"), stored.Instructions, edited.Instructions);
    return rows;
}

// Counts fields, not rows: a new fee and a new wallet address make 8 rows in Save but give 2 here.
// The tail only alters labels, so it can be empty.
int PspImpact::Changed(const PaymentMethod& stored, const PaymentMethod& edited) {
    const QList<ImpactRow> rows = Save(stored, edited, {});
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const ImpactRow& r) { return r.Tone == u"or"; }));
}

// Carries its own leading space, so a missing currency leaves no double space in the questions
// below.
QString HedgeConfirmText::Cc(const QString& currency) {
    const QString c = CcyUpper(currency);
    return c.isEmpty() ? QString() : u' ' + c;
}

QString HedgeConfirmText::Deposit(const QString& amount, const QString& currency, const QString& account) {
    return QStringLiteral("Deposit ") + amount + Cc(currency) + QStringLiteral(" to the hedge account ") + account + u'?';
}

QString HedgeConfirmText::Withdraw(const QString& amount, const QString& currency, const QString& account) {
    return QStringLiteral("Withdraw ") + amount + Cc(currency) + QStringLiteral(" from the hedge account ") + account + u'?';
}

// The verb alone gives the direction; the amount is printed exactly as passed.
QString HedgeConfirmText::Adjust(bool deduct, const QString& amount, const QString& currency, const QString& account) {
    return deduct ? QStringLiteral("Deduct ") + amount + Cc(currency) + QStringLiteral(" from the hedge account ") + account + QStringLiteral(" balance?")
                  : QStringLiteral("Add ") + amount + Cc(currency) + QStringLiteral(" to the hedge account ") + account + QStringLiteral(" balance?");
}

QString HedgeConfirmText::Leverage(int leverage, const QString& account) {
    return QStringLiteral("Change the hedge account ") + account + QStringLiteral(" leverage to 1:") + QString::number(leverage) + u'?';
}

}  // namespace ondel::backoffice
