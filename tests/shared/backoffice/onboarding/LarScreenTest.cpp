/*
 * Checks the menu, wording, figures and CSV export of the live-account application screen against
 * literal expected text. Application supplies a baseline row, a test changes the fields it cares
 * about, and the static builders turn that row into a menu, figures or a table. The resend-route
 * flag is process-wide, so the menu test resets it before building anything. Exported text is
 * parsed again by test::ReadCsv, so the assertions see cell values and not raw quoting.
 */
#include "shared/backoffice/onboarding/LarScreen.h"
#include "shared/backoffice/onboarding/ResendVerificationSupport.h"
#include "support/SpreadsheetReader.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// ClientId is set and the e-mail is unverified, which is what puts the resend entry in the menu.
// The phone starts with '+', and the export test relies on that to see the formula guard.
LiveAccountRequest Application(const QString& status, const QString& created = {}) {
    LiveAccountRequest a;
    a.Id = QStringLiteral("lar-1");
    a.Status = status;
    a.CreatedAccountNumber = created;
    a.ClientFullName = QStringLiteral("Ana Lima");
    a.ClientEmail = QStringLiteral("ana@example.test");
    a.ClientCountry = QStringLiteral("PT");
    a.ClientPhone = QStringLiteral("+351 912 000 111");
    a.CreatedAt = QStringLiteral("2026-12-01T10:00:00Z");
    a.ClientId = QStringLiteral("c-1");
    a.ClientEmailVerified = false;
    return a;
}

TEST(LarScreen, MenuFollowsRoleStatusAndCreatedAccount) {
    ResendVerificationSupport::Reset();
    const LarMenu::Allows all = [](const QString&) { return true; };
    // Refuses a single command code, the one the "open" entry depends on.
    const LarMenu::Allows noCli = [](const QString& c) { return c != u"CLI"; };

    // The second argument is the read-only role. It blocks approve, reject and resend, while
    // "open" is refused for lack of an account instead.
    const EntityMenuDef pending = LarMenu::Build(Application("PENDING"), true, all);
    EXPECT_EQ(pending.Header, "Ana Lima · ana@example.test");
    EXPECT_EQ(pending.Item("approve")->Reason, "read-only role");
    EXPECT_EQ(pending.Item("reject")->Reason, "read-only role");
    EXPECT_EQ(pending.Item("open")->Label, "Open account");
    EXPECT_EQ(pending.Item("open")->Reason, "no trading account yet");
    EXPECT_EQ(pending.Item("resendVerify")->Reason, "read-only role");

    const EntityMenuDef approved = LarMenu::Build(Application("APPROVED", "9001"), false, all);
    EXPECT_EQ(approved.Item("open")->Label, "Open account 9001");
    EXPECT_TRUE(approved.Item("open")->Enabled);
    EXPECT_EQ(approved.Item("approve")->Reason, "already decided");
    // Same row as above with another predicate, so the menu permission alone causes the refusal.
    EXPECT_EQ(LarMenu::Build(Application("APPROVED", "9001"), false, noCli).Item("open")->Reason, "not in your menu");

    // A verified client loses the resend entry altogether; it is not merely disabled.
    LiveAccountRequest verified = Application("PENDING");
    verified.ClientEmailVerified = true;
    EXPECT_FALSE(LarMenu::Build(verified, false, all).Item("resendVerify").has_value());
    EXPECT_TRUE(LarMenu::Build(Application("PENDING"), false, all).Item("approve")->Enabled);

    EXPECT_EQ(LarText::Stat(0), "NONE WAITING");
    EXPECT_EQ(LarText::RejectManyTitle(2), "REJECT 2 APPLICATIONS");
    EXPECT_EQ(LarText::RejectManyTitle(1), "REJECT LIVE ACCOUNT APPLICATION");
    // With no column given, the copied value falls back to the client's name.
    EXPECT_EQ(LarMenu::CopyValue(Application("PENDING"), std::nullopt), "Ana Lima");
    EXPECT_EQ(LarMenu::CopyValue(Application("PENDING"), QStringLiteral("id")), "lar-1");
    // Three rows go in: the two PENDING ones are kept for rejection and the APPROVED one is just
    // counted as skipped.
    const auto [waiting, skipped] = LarMenu::RejectPlan({Application("PENDING"), Application("APPROVED", "9"), Application("PENDING")});
    EXPECT_EQ(waiting.size(), 2);
    EXPECT_EQ(skipped, 1);
}

TEST(LarScreen, FiguresAndExport) {
    LiveAccountRequest rejected = Application("REJECTED");
    rejected.RejectionReason = QStringLiteral("-blurred, retake");
    const auto f = LarFigures::For(rejected, "01 Dec 10:00");
    // Stops the test here on a wrong count, since the lines below index up to f[6].
    ASSERT_EQ(f.size(), 7);
    EXPECT_EQ(f[0].Tone, "dn");
    EXPECT_EQ(f[4].Tone, "mu");
    EXPECT_EQ(f[5].Tone, "dn");
    EXPECT_EQ(f[6], (Figure{"Requested (UTC)", "01 Dec 10:00", "mu", ""}));
    EXPECT_EQ(LarFigures::For(Application("PENDING"), "").front().Value, "WAITING");
    EXPECT_EQ(LarFigures::For(Application("PENDING"), "").front().Tone, "am");
    EXPECT_EQ(LarFigures::Reject(rejected)[1].Value, "REJECTED: no account is created; the reason is sent to the client");

    LiveAccountRequest odd = Application("APPROVED", "9001");
    odd.ClientEmail = QStringLiteral("@cmd|x");
    // Every other cell of server text is guarded too.
    LiveAccountRequest hostile = Application("@status", "+9002");
    hostile.Id = QStringLiteral("=1+1");
    hostile.ClientCountry = QStringLiteral("-PT");
    hostile.CreatedAt = QStringLiteral("@2026-12-01");
    const auto table = test::ReadCsv(LarCsv::Build({rejected, odd, hostile}));
    // One header row plus three applications.
    ASSERT_EQ(table.size(), 4);
    EXPECT_EQ(table[0].size(), 9);
    // The leading apostrophe makes a spreadsheet take the cell as text instead of a formula; it is
    // part of the cell, so it survives parsing.
    EXPECT_EQ(table[1][4], "'+351 912 000 111");
    EXPECT_EQ(table[1][7], "'-blurred, retake");
    EXPECT_EQ(table[2][2], "'@cmd|x");
    // Starts with a digit, so it stays bare, whereas "+9002" in the same column of the next row is
    // guarded.
    EXPECT_EQ(table[2][6], "9001");
    EXPECT_EQ(table[2][5], "APPROVED");
    // Comparing the whole row also pins the column order. The missing rejection reason stays an
    // empty cell, without an apostrophe.
    EXPECT_EQ(table[3], (QStringList{"'=1+1", "Ana Lima", "ana@example.test", "'-PT", "'+351 912 000 111", "'@status", "'+9002", "",
                                     "'@2026-12-01"}));
}

}  // namespace
}  // namespace ondel::backoffice
