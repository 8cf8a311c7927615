/*
 * Follows a staff deposit or withdrawal from typed text to request body, and checks the hints
 * shown around the form. The same typed text goes first through Validate and then through the
 * exact decimal parser into StaffFundsRequest, so the two must agree on what a readable amount is.
 * The last test feeds one parsed set of form data to the method list, the limit warnings and the
 * margin lines.
 */
#include "shared/backoffice/money/StaffFundsForm.h"
#include "shared/backoffice/money/StaffFundsRequest.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

TEST(StaffFundsForm, ValidateChecksAmountThenReferenceThenReason) {
    const QString decimals = u"Enter the amount with at most 2 decimals."_qs;
    const QString positive = u"Amount must be greater than 0."_qs;
    // Each pair sits on a limit and one character past it.
    const QString ref100 = QString(100, u'r'), ref101 = QString(101, u'r');
    const QString why500 = QString(500, u'w'), why501 = QString(501, u'w');
    struct Case {
        QString Amount, Reference, Reason;
        // The loop below turns "no error" into an empty string, so that an empty text here matches
        // std::nullopt.
        QString Error;   // empty: valid
        QString Currency = {};
    };
    // Two messages split the bad amounts. Readable numbers in a form that is not accepted, such as
    // 1e3 or +5, get the decimals text; zero, negatives and unreadable text get the "greater than
    // 0" text. Blanks around the reference do not count towards its length: 104 characters with
    // 100 between the blanks pass. A reference that is too long is reported before a missing
    // reason.
    const QList<Case> cases{
        {u"12.345"_qs, {}, u"x"_qs, decimals},
        {u"1e3"_qs, {}, u"x"_qs, decimals},
        {u"+5"_qs, {}, u"x"_qs, decimals},
        {u"12."_qs, {}, u"x"_qs, {}},
        {u" 12.5 "_qs, {}, u"x"_qs, {}},
        {u"-5"_qs, {}, u"x"_qs, positive},
        {u"0"_qs, {}, u"x"_qs, positive},
        {u"abc"_qs, {}, u"x"_qs, positive},
        {u"1,000"_qs, {}, u"x"_qs, positive},
        {u"0x10"_qs, {}, u"x"_qs, positive},
        {u"Infinity"_qs, {}, u"x"_qs, positive},
        {u"NaN"_qs, {}, u"x"_qs, positive},
        {QString(), ref101, QString(), positive},   // the amount first
        {u"10"_qs, u"  "_qs + ref100 + u"  "_qs, u"x"_qs, {}},
        {u"10"_qs, ref101, QString(), u"The reference is too long (100 characters at most)."_qs},
        {u"10"_qs, {}, u"   "_qs, u"Write the reason."_qs},
        {u"10"_qs, {}, why500, {}},
        {u"10"_qs, {}, why501, u"The reason is too long (500 characters at most)."_qs},
        // The account's currency sets the decimals.
        {u"12.34"_qs, {}, u"x"_qs, {}, u"usd"_qs},
        {u"1000.5"_qs, {}, u"x"_qs, u"Enter the amount without decimals."_qs, u"JPY"_qs},
        {u"1000."_qs, {}, u"x"_qs, {}, u"JPY"_qs},
        {u"12.345"_qs, {}, u"x"_qs, {}, u"KWD"_qs},
        {u"12.3456"_qs, {}, u"x"_qs, u"Enter the amount with at most 3 decimals."_qs, u"KWD"_qs},
        // More digits than the amount is read with: its last decimal would be rounded away.
        {u"1.00000000000000000000000000001"_qs, {}, u"x"_qs, decimals},
        {u"12345678901234567890123456789.5"_qs, {}, u"x"_qs, decimals},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StaffFundsForm::Validate(c.Amount, c.Reference, c.Reason, c.Currency).value_or(QString()), c.Error)
            << c.Amount.toStdString() << " " << c.Currency.toStdString();
}

// The amount must not pass through a double on its way: 12345678901234567.89 has 19 significant
// digits, more than a double can hold.
TEST(StaffFundsForm, TheValidatedTextIsSentExactlyWithTwoDecimals) {
    const struct {
        QString Typed, Sent, Currency;
    } cases[] = {{u"1250.5"_qs, u"1250.50"_qs, {}},
                 {u" 12345678901234567.89 "_qs, u"12345678901234567.89"_qs, {}},
                 {u"12."_qs, u"12.00"_qs, {}},
                 {u"12.345"_qs, u"12.345"_qs, u"KWD"_qs},   // a dinar amount keeps its third decimal
                 {u"12.3"_qs, u"12.300"_qs, u"KWD"_qs},
                 {u"1000"_qs, u"1000.00"_qs, u"JPY"_qs}};
    for (const auto& [typed, sent, currency] : cases) {
        ASSERT_FALSE(StaffFundsForm::Validate(typed, {}, u"wire"_qs, currency));
        const auto amount = core::ExactDecimal::Parse(typed);
        ASSERT_TRUE(amount) << typed.toStdString();
        // The currency is not written to the body. It only sets how many decimals the amount is
        // padded to: 12.3 becomes 12.300 in KWD, while JPY still gets two.
        const StaffFundsRequest req{u"DEPOSIT"_qs, *amount, u"MANUAL"_qs, {}, u"wire"_qs, u"k"_qs, currency};
        // Comparing the whole text also fixes the order of the keys, the amount as a JSON string
        // and the empty reference as null.
        EXPECT_EQ(api::JsonBody::Serialize(req.Body()),
                  uR"({"type":"DEPOSIT","amount":")"_qs + sent +
                      uR"(","paymentMethodId":"MANUAL","reference":null,"note":"wire","idempotencyKey":"k"})"_qs);
    }
}

TEST(StaffFundsForm, MethodsLimitsAndLines) {
    // The entry without an id is dropped while parsing, so Methods[1] is "card" and Methods[2] is
    // "num".
    const StaffFundsFormData withMethods = StaffFundsFormData::FromJson(io::ParseJson(QByteArray(R"({"currency":"USD",
        "freeMargin":"500","withdrawalCompletesAtOnce":true,
        "paymentMethods":[{"name":"no id"},{"id":"bank"},{"id":"card","name":"Card","minAmount":"100","maxAmount":"0"},
                          {"id":"num","minAmount":100,"maxAmount":" 2000 "}]})")));
    using Choices = QList<std::pair<QString, QString>>;
    // A method without a name is listed under its id.
    EXPECT_EQ(StaffFundsForm::MethodChoices(withMethods),
              (Choices{{u"bank"_qs, u"bank"_qs}, {u"card"_qs, u"Card"_qs}, {u"num"_qs, u"num"_qs}}));
    // With no form data there is still one choice, so the form can be used.
    EXPECT_EQ(StaffFundsForm::MethodChoices(std::nullopt), (Choices{{u"MANUAL"_qs, u"Manual / Bank transfer"_qs}}));

    // Limits only warn. They do not stop the entry from being recorded.
    EXPECT_EQ(StaffFundsForm::LimitWarning(withMethods.Methods[1], 50),
              u"Below this method's minimum (100.00); recorded anyway."_qs);
    EXPECT_FALSE(StaffFundsForm::LimitWarning(withMethods.Methods[1], 1e9));   // a maximum of 0: none
    EXPECT_FALSE(StaffFundsForm::LimitWarning(withMethods.Methods[2], 50));    // a number is no limit text
    EXPECT_EQ(StaffFundsForm::LimitWarning(withMethods.Methods[2], 2500),
              u"Above this method's maximum (2,000.00); recorded anyway."_qs);
    EXPECT_FALSE(StaffFundsForm::LimitWarning(std::nullopt, 1));

    EXPECT_EQ(StaffFundsForm::Preview(u"WITHDRAWAL"_qs, 50, u"100"_qs, u"USD"_qs), u"Balance 50.00 \u2192 \u221250.00 USD"_qs);
    EXPECT_EQ(StaffFundsForm::Preview(u"DEPOSIT"_qs, 0.1, u"0.2"_qs, {}), u"Balance 0.10 \u2192 0.30"_qs);
    // An unreadable amount empties the preview, whereas the free margin line below counts it as
    // nothing and keeps showing 500.00.
    EXPECT_EQ(StaffFundsForm::Preview(u"DEPOSIT"_qs, 1, u"x"_qs, {}), QString());
    EXPECT_EQ(StaffFundsForm::FreeMarginLine(withMethods, u"x"_qs, u"USD"_qs), u"Free margin after: 500.00 USD"_qs);
    EXPECT_EQ(StaffFundsForm::FreeMarginLine(withMethods, u"600"_qs, {}), u"Free margin after: \u2212100.00"_qs);
    EXPECT_EQ(StaffFundsForm::FreeMarginLine(std::nullopt, u"1"_qs, {}), QString());

    ManageAccount account;
    account.AccountNumber = u"5001"_qs;
    account.Email = u"a@b.c"_qs;
    account.Balance = 1234.5;
    account.Currency = u"EUR"_qs;
    EXPECT_EQ(StaffFundsForm::Detail(account, std::nullopt, u"DEPOSIT"_qs, true), u"5001 \u00B7 a@b.c \u00B7 balance 1,234.50 EUR"_qs);
    // The form data says that withdrawals complete at once and has no such entry for deposits, so
    // the deposit further down goes to Waiting.
    EXPECT_EQ(StaffFundsForm::Detail(account, withMethods, u"WITHDRAWAL"_qs, false),
              u"5001 \u00B7 a@b.c\nfree margin 500.00 \u00B7 Completes at once"_qs);
    EXPECT_EQ(StaffFundsForm::Detail(account, withMethods, u"DEPOSIT"_qs, false),
              u"5001 \u00B7 a@b.c\nGoes to Waiting for a second admin"_qs);

    // Known reasons are reworded for display; an unknown one passes through unchanged, even its
    // lower-case first letter.
    EXPECT_EQ(StaffFundsText::BlockFor(u"needs Deposit & withdrawal approval right"_qs),
              u"Needs the Deposit & withdrawal approval right"_qs);
    EXPECT_EQ(StaffFundsText::BlockFor(u"server update needed"_qs), u"Server update needed"_qs);
    EXPECT_EQ(StaffFundsText::BlockFor(u"other"_qs), u"other"_qs);
    EXPECT_EQ(StaffFundsText::RecordedBy({}), u"Recorded by staff"_qs);
    EXPECT_EQ(StaffFundsText::Tabs().at(1), std::make_pair(u"WITHDRAWAL"_qs, u"WITHDRAW"_qs));
}

}  // namespace
}  // namespace ondel::backoffice
