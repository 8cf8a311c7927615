/*
 * Checks the cards that hand over login details, together with the password, phone and test
 * account rules used around them. A card is built as a list of labelled rows, and the copied text
 * is then made from those same rows, so a row dropped for being empty is missing from both. The
 * password is the sensitive part: its row is flagged as secret, it must stay out of debug output,
 * and whether the card starts hidden depends on how the reset went. All helpers are called on
 * plain values, with no state carried between tests.
 */
#include "shared/backoffice/onboarding/CredentialCard.h"
#include "shared/backoffice/onboarding/InternalAccountText.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

TEST(CredentialCard, NewAccountCardDropsEmptyRowsAndCopiesWithCrLf) {
    // Web login and password are empty, so those rows go. The group name is empty too, but its row
    // stays because DEMO alone gives "Demo".
    const CredentialCardSpec card = CredentialText::NewAccount("8001", "Ana Lima", "", "DEMO", "trade.ondel.localhost", "", "", "");
    QStringList labels;
    for (const auto& r : card.Rows)
        labels << r.Label;
    EXPECT_EQ(labels, QStringList({"Account", "Name", "Group", "Server"}));
    EXPECT_EQ(card.Rows[2].Value, "Demo");
    EXPECT_EQ(card.Subtitle, "8001 · Ana Lima");
    EXPECT_EQ(card.Title, "NEW ACCOUNT");
    EXPECT_EQ(CredentialText::GroupLine("Pro", "standard"), "Pro · Live");
    EXPECT_EQ(CredentialText::GroupLine("  ", ""), "");
    // Blanks and trailing slashes are removed before the scheme and path are added. A blank host
    // gives an empty address, which in turn leaves the row out of the card.
    EXPECT_EQ(CredentialText::WebLoginUrl(" web.ondel.localhost// "), "https://web.ondel.localhost/trade");
    EXPECT_EQ(CredentialText::WebLoginUrl("  "), "");

    const CredentialCardSpec withPw = CredentialText::NewAccount("8001", "Ana", "Pro", "live", "srv", "https://w/trade", "Zq7kk2pp", "n");
    EXPECT_TRUE(withPw.Rows.last().Secret);
    // The copied text holds the password in plain form and has no line break after the last row. A
    // blank brand, as in the next check, drops the heading line as well.
    EXPECT_EQ(CredentialText::CopyBlock(withPw, " Ondel "),
              "Ondel: your login details\r\nAccount: 8001\r\nName: Ana\r\nGroup: Pro · Live\r\nServer: srv\r\n"
              "Web login: https://w/trade\r\nPassword: Zq7kk2pp");
    EXPECT_EQ(CredentialText::CopyBlock(card, "  "), "Account: 8001\r\nName: Ana Lima\r\nGroup: Demo\r\nServer: trade.ondel.localhost");

    // Rows can end up in a log through QDebug, so printing one must not reveal the value of a
    // secret row.
    QString printed;
    QDebug(&printed) << withPw.Rows.last();
    EXPECT_FALSE(printed.contains("Zq7kk2pp"));
}

TEST(CredentialCard, PasswordCardsFollowTheResetOutcome) {
    PasswordResetOutcome mailed;
    mailed.Emailed = true;
    const CredentialCardSpec m = CredentialText::Password(mailed, "Zq7kk2pp", "8001", "Ana", "", "", "", "", false);
    EXPECT_EQ(m.Title, "PASSWORD RESET");
    EXPECT_EQ(m.HeadLine, "✓ New password sent to the client");
    EXPECT_TRUE(m.HeadOk);
    EXPECT_TRUE(m.Hidden);
    // With no password to show and the last flag set, the card is open even though the mail went
    // out.
    EXPECT_FALSE(CredentialText::Password(mailed, "", "8001", "Ana", "", "", "", "", true).Hidden);

    // The reason code picks the line. An empty reason with the fallback set reads as e-mail being
    // unavailable, and an unknown code gets the plain "Not e-mailed" instead of showing the code
    // to staff.
    const struct {
        const char* Reason;
        bool Fallback;
        const char* Line;
    } cases[] = {
        {"INTERNAL_ACCOUNT", false, "Internal account: not e-mailed"},
        {"NO_EMAIL", true, "No e-mail address on this account"},
        {"NOT_REQUESTED", true, "Not e-mailed"},
        {"UNAVAILABLE", false, "Not e-mailed: e-mail is unavailable"},
        {"", true, "Not e-mailed: e-mail is unavailable"},
        {"ODD", false, "Not e-mailed"},
    };
    for (const auto& c : cases) {
        PasswordResetOutcome o;
        o.NotEmailedReason = c.Reason;
        o.EmailFallback = c.Fallback;
        const CredentialCardSpec card = CredentialText::Password(o, "Zq7kk2pp", "8001", "Ana", "", "", "", "", true);
        EXPECT_EQ(card.HeadLine, QString::fromUtf8(c.Line)) << c.Reason;
        EXPECT_FALSE(card.HeadOk);
        EXPECT_FALSE(card.Hidden);
        EXPECT_EQ(card.Title, "PASSWORD SET");
    }

    const CredentialCardSpec staff = CredentialText::Staff(true, "ops@broker.test", "", "bo.localhost", "Zq7kk2pp");
    EXPECT_EQ(staff.Title, "NEW STAFF");
    // The empty third argument makes no row, which leaves the server at index 1 and the password
    // last.
    ASSERT_EQ(staff.Rows.size(), 3);
    EXPECT_EQ(staff.Rows[1], (CredentialRow{"Backoffice server", "bo.localhost", false}));
    EXPECT_EQ(CredentialText::Staff(false, "a", "b", "", "").Title, "STAFF PASSWORD RESET");
}

TEST(CredentialCard, PasswordRuleCountsCodePoints) {
    // One code point, but two UTF-16 units, so QString::size() would count it twice.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The length runs from 8 to 128 code points: 127 letters and a digit pass, 128 and a digit do
    // not. At least one letter and one digit are needed, in any of the scripts tried here, and
    // other characters may be mixed in.
    const struct {
        QString Password;
        bool Ok;
    } cases[] = {
        {"abc1234", false},
        {"abcd1234", true},
        {QString(127, u'a') + u'1', true},
        {QString(128, u'a') + u'1', false},
        {"abcdefghij", false},
        {"1234567890", false},
        {"abc123" + emoji, false},   // 7 code points, 8 UTF-16 units
        {"abc123" + emoji + emoji, true},
        {QString::fromUtf8("пароль12"), true},
        {QString::fromUtf8("abcdefg\u0663"), true},   // an Arabic-Indic digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasswordRule::Ok(c.Password), c.Ok) << c.Password.toStdString();
    EXPECT_EQ(PasswordRule::Hint(""), "8+ characters, letters and digits");
    EXPECT_EQ(PasswordRule::Hint("abcd1234"), "✓ Strong enough");
    // These two texts are weak and also differ; the strength message comes first.
    EXPECT_EQ(PasswordRule::Validate("abc", "xyz"), std::optional<QString>("Use at least 8 characters with letters and digits."));
    EXPECT_EQ(PasswordRule::Validate("abcd1234", "abcd1235"), std::optional<QString>("Passwords don't match."));
    EXPECT_EQ(PasswordRule::Validate("abcd1234", "abcd1234"), std::nullopt);
}

TEST(CredentialCard, PhoneInputChecksShapeAndKeepsTheUsersNumber) {
    // The phone is optional, so none and blanks pass. Otherwise 8 digits are enough, 7 are too few
    // and 16 too many. A plus is accepted at the start but not later, and the letter O is not
    // taken for a zero.
    const struct {
        std::optional<QString> Text;
        bool Ok;
    } cases[] = {
        {std::nullopt, true},       {"  ", true},
        {"+44 (7700) 900-12.3", true}, {"12345678", true},
        {"1234567", false},         {"1234567890123456", false},
        {"+44 +7700 900123", false}, {"+44 7700 9OO123", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhoneInput::Check(c.Text).isEmpty(), c.Ok) << c.Text.value_or("<none>").toStdString();
    EXPECT_EQ(PhoneInput::Check("x"), PhoneInput::BadShape);
    EXPECT_EQ(PhoneInput::Normalize("+44 (7700) 900-123"), "+447700900123");
    EXPECT_EQ(PhoneInput::Normalize("abc"), "");

    using P = std::pair<QString, QString>;
    // The result is the new field text and the prefix that was filled in automatically. The caller
    // passes that prefix back next time, which is how an untouched "+44 " can be swapped for "+33
    // " while a number typed by the user is left alone.
    EXPECT_EQ(PhoneInput::OnCountryChanged("", "", "+44"), P("+44 ", "+44 "));
    EXPECT_EQ(PhoneInput::OnCountryChanged("+44 ", "+44 ", "+33"), P("+33 ", "+33 "));
    EXPECT_EQ(PhoneInput::OnCountryChanged("+44 ", "+44 ", ""), P("", ""));
    EXPECT_EQ(PhoneInput::OnCountryChanged("+44 7700 900123", "+44 ", "+33"), P("+44 7700 900123", "+44 "));
    EXPECT_TRUE(PhoneInput::IsOnlyAuto(" +44", "+44 "));
    // With no automatic prefix, an empty field does not count as automatic.
    EXPECT_FALSE(PhoneInput::IsOnlyAuto("", ""));
}

TEST(CredentialCard, TestAccountTexts) {
    EXPECT_EQ(InternalAccountText::Confirm("8001", true), "Mark 8001 as a test account? It is left out of totals and reports.");
    EXPECT_EQ(InternalAccountText::Done("8001", false), "8001 is no longer a test account");
    ManageAccount a;
    a.IsInternal = true;
    EXPECT_TRUE(InternalAccountText::ShowCheckbox(a, true));
    EXPECT_FALSE(InternalAccountText::ShowCheckbox(a, false));
    a.IsCoverage = true;
    EXPECT_FALSE(InternalAccountText::ShowCheckbox(a, true));
    // Coverage is switched off again so that the next check fails for one reason only: the
    // internal flag is unknown, which hides the box just as coverage did.
    a.IsCoverage = false;
    a.IsInternal.reset();
    EXPECT_FALSE(InternalAccountText::ShowCheckbox(a, true));
    EXPECT_EQ(InternalAccountText::Refusal(403, "X", "f"), "Only an admin can change this");
    EXPECT_EQ(InternalAccountText::Refusal(400, "BROKER_ADMIN_ONLY", "f"), "Only an admin can change this");
    // A 404 without an error code is read as a server that lacks this call; with a code it is an
    // ordinary refusal and shows the fallback text.
    EXPECT_EQ(InternalAccountText::Refusal(404, "", "f"), "Server update needed");
    EXPECT_EQ(InternalAccountText::Refusal(404, "NOT_FOUND", "f"), "f");
}

}  // namespace
}  // namespace ondel::backoffice
