/*
 * Checks the typed entry of the staff deposit and withdrawal form and builds the lines shown
 * around it. TryAmount is the common reader of the amount: Validate refuses what it cannot read,
 * while the preview lines fall back to an empty text or to zero. Server data is optional
 * throughout, so each line has an answer for the time before it has arrived. The methods hold no
 * state and compare the type with the code "WITHDRAWAL", not with a tab's label.
 */
#include "shared/backoffice/money/StaffFundsForm.h"

#include "shared/backoffice/client/StaffAmount.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/money/FundsFlow.h"
#include "shared/core/ExactDecimal.h"
#include "shared/core/NumberFormat.h"
#include "shared/io/Json.h"

#include <QStringList>

#include <cmath>

namespace ondel::backoffice {

namespace {

// An empty, unreadable, zero or negative limit counts as no limit, so a method with a maximum of
// "0" never warns.
std::optional<double> FormLimit(const QString& text) {
    const auto value = io::ParseInvariantDouble(QStringView(text).trimmed());
    return value && *value > 0 ? value : std::nullopt;
}

}  // namespace

// The first of each pair is the code that the other methods compare; for withdrawals it differs
// from the label, "WITHDRAWAL" against "WITHDRAW".
const QList<std::pair<QString, QString>>& StaffFundsText::Tabs() {
    static const QList<std::pair<QString, QString>> tabs{{QStringLiteral("DEPOSIT"), TabDeposit},
                                                         {QStringLiteral("WITHDRAWAL"), TabWithdraw}};
    return tabs;
}

QString StaffFundsText::DepositRefused(const QString& status) {
    return QStringLiteral("Deposits are not accepted on a ") + status.toLower() + QStringLiteral(" account.");
}

// Shortens the reasons that StaffFundsGate::Reason returns. They are matched by their full text,
// so the read-only literal here and the one in the gate must change together; any other reason,
// the empty one included, comes back as it is.
QString StaffFundsText::BlockFor(const QString& reason) {
    if (reason == NoRightReason)
        return QStringLiteral("Needs the Deposit & withdrawal approval right");
    if (reason == ServerUpdateReason)
        return QStringLiteral("Server update needed");
    if (reason == u"read-only role")
        return QStringLiteral("Read-only role");
    return reason;
}

QString StaffFundsText::RecordedBy(const QString& name) {
    return name.isEmpty() ? QStringLiteral("Recorded by staff") : QStringLiteral("Recorded by ") + name;
}

QList<std::pair<QString, QString>> StaffFundsForm::MethodChoices(const std::optional<StaffFundsFormData>& data) {
    QList<std::pair<QString, QString>> out;
    if (data)
        for (const StaffFundsMethod& m : data->Methods)
            out.append({m.Id, m.Name});
    // Covers both missing data and data without a usable method, so the list always has at least
    // one choice.
    if (out.isEmpty())
        out.append({StaffFundsText::ManualId, StaffFundsText::ManualLabel});
    return out;
}

std::optional<QString> StaffFundsForm::LimitWarning(const std::optional<StaffFundsMethod>& method, double amount) {
    if (!method)
        return std::nullopt;
    // The limits themselves are within range: with a minimum of "10", 10 gives no warning and 9.99
    // does. The minimum is tested first, and at most one warning is returned.
    if (const auto min = FormLimit(method->MinAmount); min && amount < *min)
        return QStringLiteral("Below this method's minimum (") + Money(*min) + QStringLiteral("); recorded anyway.");
    if (const auto max = FormLimit(method->MaxAmount); max && amount > *max)
        return QStringLiteral("Above this method's maximum (") + Money(*max) + QStringLiteral("); recorded anyway.");
    return std::nullopt;
}

std::optional<double> StaffFundsForm::TryAmount(const QString& text) {
    const auto value = io::ParseInvariantDouble(QStringView(text).trimmed());
    if (!value || !std::isfinite(*value) || *value <= 0)
        return std::nullopt;
    return value;
}

std::optional<QString> StaffFundsForm::Validate(const QString& amount, const QString& reference, const QString& reason,
                                                const QString& currency) {
    const QString a = amount.trimmed();
    if (!TryAmount(a))
        return QStringLiteral("Amount must be greater than 0.");
    // Digits after the point are counted in the text: "12.345" has 6 - 2 - 1 = 3, too many for a
    // currency with two decimals but fine for one with three. Exponents are refused because the
    // count cannot see them: "1e-5" has no point and would pass.
    const qsizetype point = a.indexOf(u'.');
    const int decimals = StaffAmount::CurrencyDecimals(currency);
    // An amount with more digits than an exact decimal keeps would be rounded when it is read for sending.
    if (a.contains(u'e', Qt::CaseInsensitive) || a.startsWith(u'+') || (point >= 0 && a.size() - point - 1 > decimals) ||
        !core::ExactDecimal::ParseExact(a))
        return decimals == 0 ? QStringLiteral("Enter the amount without decimals.")
                             : QStringLiteral("Enter the amount with at most ") + QString::number(decimals) + QStringLiteral(" decimals.");
    // Lengths are taken after trimming and count UTF-16 units. The bounds of 100 and 500 are also
    // written into the REFERENCE_TOO_LONG and NOTE_TOO_LONG sentences of StaffFundsError.
    if (reference.trimmed().size() > 100)
        return QStringLiteral("The reference is too long (100 characters at most).");
    const QString why = reason.trimmed();
    if (why.isEmpty())
        return QStringLiteral("Write the reason.");
    if (why.size() > 500)
        return QStringLiteral("The reason is too long (500 characters at most).");
    return std::nullopt;
}

// Empty while the amount cannot be read. Any type other than "WITHDRAWAL" is added: a balance of
// 100 and an amount of "30" lead to 70 for a withdrawal and 130 otherwise.
QString StaffFundsForm::Preview(const QString& type, double balance, const QString& amount, const QString& currency) {
    const auto value = TryAmount(amount);
    if (!value)
        return {};
    // The sum is done in exact decimals to keep binary rounding out of the shown balance; plain
    // doubles serve only when either value has no exact form.
    const auto b = core::ExactDecimal::FromDouble(balance), v = core::ExactDecimal::FromDouble(*value);
    const double after = b && v ? (type == u"WITHDRAWAL" ? *b - *v : *b + *v).ToDouble()
                                : (type == u"WITHDRAWAL" ? balance - *value : balance + *value);
    return FundsText::WithCcy(QStringLiteral("Balance ") + Money(balance) + QStringLiteral(" \u2192 ") + Money(after), currency);
}

QString StaffFundsForm::FreeMarginLine(const std::optional<StaffFundsFormData>& data, const QString& amount,
                                       const QString& currency) {
    if (!data || !data->FreeMargin)
        return {};
    // Unlike Preview, an unreadable amount counts as 0, so the line then shows the present free
    // margin. The value is always subtracted, which suits a withdrawal only.
    const double value = TryAmount(amount).value_or(0);
    const auto f = core::ExactDecimal::FromDouble(*data->FreeMargin), v = core::ExactDecimal::FromDouble(value);
    const double after = f && v ? (*f - *v).ToDouble() : *data->FreeMargin - value;
    return FundsText::WithCcy(QStringLiteral("Free margin after: ") + Money(after), currency);
}

QString StaffFundsForm::CompletionLine(const std::optional<StaffFundsFormData>& data, const QString& type) {
    if (!data)
        return {};
    return data->CompletesAtOnce(type) ? StaffFundsText::CompletesAtOnce : StaffFundsText::GoesToWaiting;
}

// Builds one or two lines: the account, then how the entry completes, with the free margin in
// front for a withdrawal. Without form data a deposit has no second line.
QString StaffFundsForm::Detail(const ManageAccount& account, const std::optional<StaffFundsFormData>& data,
                               const QString& type, bool withBalance) {
    // The form data's currency and name go before those of the account record, and the e-mail
    // stands in when neither has a name. The balance below still comes from the account record.
    const QString currency = data && !data->Currency.isEmpty() ? data->Currency : account.Currency;
    QString name = data ? data->AccountFullName : QString();
    if (name.isEmpty())
        name = account.FullName.isEmpty() ? account.Email : account.FullName;
    const QString first = Parts::Dot(
        {account.AccountNumber, name,
         withBalance ? FundsText::WithCcy(QStringLiteral("balance ") + Money(account.Balance), currency) : QString()});
    QString second = CompletionLine(data, type);
    if (type == u"WITHDRAWAL")
        second = Parts::Dot({data && data->FreeMargin ? QStringLiteral("free margin ") + Money(*data->FreeMargin) : QString(),
                          second});
    return second.isEmpty() ? first : first + u'\n' + second;
}

QString StaffFundsForm::Money(double value) { return core::NumberFormat::Unsigned(value, 2, true); }

}  // namespace ondel::backoffice
