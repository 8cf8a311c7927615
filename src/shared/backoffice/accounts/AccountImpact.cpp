/*
 * Works out the equity and free margin of an account and builds the label and value rows shown
 * before a single-account action is confirmed. The row builders share Who for the account's name
 * and M for money, so the same account or amount reads alike in each dialog. Nothing here changes
 * an account; the functions keep no state and work from the records passed in. The third field of
 * a row is a short style code such as "up", "dn" or "mu", and is empty for plain text.
 */
#include "shared/backoffice/accounts/AccountImpact.h"

#include "shared/core/Decimal.h"
#include "shared/core/ExactDecimal.h"

#include <cmath>

namespace ondel::backoffice {

namespace {
// Added as decimals, so 0.1 + 0.2 is the 0.3 a reader expects.
double ExactMoneySum(double a, double b) {
    // Either conversion may give no value; the sum then falls back to plain double addition, so a
    // result is still returned.
    const auto x = core::ExactDecimal::FromDouble(a), y = core::ExactDecimal::FromDouble(b);
    return x && y ? (*x + *y).ToDouble() : a + b;
}
}  // namespace

double AccountMoney::Equity(const ManageAccount& account, const std::optional<MarginRow>& row) {
    return row ? row->Equity : ExactMoneySum(account.Balance, account.Credit);
}

double AccountMoney::FreeMargin(const ManageAccount& account, const std::optional<MarginRow>& row) {
    // Subtracts by adding the negated margin, which keeps the decimal path: 0.3 less 0.1 gives
    // 0.2, where plain doubles give 0.19999999999999998. Without a margin row no used margin is
    // known, so the result equals Equity.
    return row ? ExactMoneySum(row->Equity, -row->UsedMargin) : ExactMoneySum(account.Balance, account.Credit);
}

QString AccountImpact::Who(const ManageAccount& account) {
    return account.FullName.isEmpty() ? account.AccountNumber : account.AccountNumber + QStringLiteral(" \u00B7 ") + account.FullName;
}

QString AccountImpact::M(double amount) {
    // The sign is taken off before formatting and put back as U+2212, so the format never writes
    // its own hyphen: -1234.5 becomes "−1,234.50".
    const QString body = core::Decimal::Format(std::fabs(amount), u"#,##0.00");
    return amount < 0 ? QStringLiteral("\u2212") + body : body;
}

QList<ImpactRow> AccountImpact::CloseAll(const ManageAccount& account, const std::optional<MarginRow>& row) {
    QList<ImpactRow> rows{{QStringLiteral("Account"), Who(account), {}}};
    if (row) {
        rows.append({QStringLiteral("Open positions"), QString::number(row->PositionCount), {}});
        // A floating result of exactly zero is styled "up".
        rows.append({QStringLiteral("Floating P/L now"), M(row->FloatingPnl) + u' ' + account.Currency,
                     row->FloatingPnl >= 0 ? QStringLiteral("up") : QStringLiteral("dn")});
    } else {
        // Without a margin row the position count is unknown, so the row says in words what will
        // be closed and the profit row is left out.
        rows.append({QStringLiteral("Open positions"), QStringLiteral("all of this account's"), QStringLiteral("mu")});
    }
    rows.append({QStringLiteral("Closes at"), QStringLiteral("the live market price, in one request"), {}});
    return rows;
}

QList<ImpactRow> AccountImpact::IdCheck(const ManageAccount& account, const std::optional<KycRequest>& check, bool approve) {
    QList<ImpactRow> rows{{QStringLiteral("Account"), Who(account), {}}};
    if (check)
        rows.append({QStringLiteral("Document"),
                     DocumentName(check->DocumentType) + (check->HasAddressProof ? QStringLiteral(" + proof of address") : QString()),
                     QStringLiteral("mu")});
    // This is fixed text, not the account's own status, so the rows fit only a check that is still
    // waiting. AccountMenu offers approve and reject under that same condition.
    rows.append({QStringLiteral("KYC now"), QStringLiteral("PENDING"), QStringLiteral("am")});
    rows.append(approve ? ImpactRow{QStringLiteral("KYC after"), QStringLiteral("VERIFIED"), QStringLiteral("ok")}
                        : ImpactRow{QStringLiteral("KYC after"), QStringLiteral("REJECTED"), QStringLiteral("dn")});
    return rows;
}

QString AccountImpact::DocumentName(const std::optional<QString>& code) {
    QString c = code.value_or(QString()).toLower();
    if (c == u"passport")
        return QStringLiteral("Passport");
    if (c == u"national_id")
        return QStringLiteral("National ID");
    if (c == u"drivers_license")
        return QStringLiteral("Driver's licence");
    // An unlisted code is shown in lower case with spaces, so "RESIDENCE_PERMIT" reads "residence
    // permit"; a missing code gives an empty string.
    return c.replace(u'_', u' ');
}

QList<ImpactRow> AccountImpact::Partner(const ManageAccount& client, const ManageAccount& partner, const QString& payType, const QString& rate) {
    // Only the exact text "PERCENTAGE" selects the percent label; any other pay type is labelled
    // per lot. The rate is shown as it was passed in.
    return {{QStringLiteral("Referred client"), Who(client), {}},
            {QStringLiteral("Partner"), Who(partner), QStringLiteral("or")},
            {payType == u"PERCENTAGE" ? QStringLiteral("Partner pay rate (%)") : QStringLiteral("Partner pay rate (per lot)"), rate, {}},
            {QStringLiteral("Applies to"), QStringLiteral("trades this client closes from now on"), QStringLiteral("mu")}};
}

QString ActionWording::Outcome(bool pendingApproval, const QString& what) {
    return (pendingApproval ? SentForApproval : Done) + QStringLiteral(" \u00B7 ") + what;
}

}  // namespace ondel::backoffice
