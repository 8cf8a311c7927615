/*
 * Checks the registrations list, the rules for resending a verification e-mail and the wording of
 * resend and password-reset results. The gate and the registrations menu both depend on the
 * process-wide state in ResendVerificationSupport: after RouteMissing they answer "server update
 * needed" until Reset is called. Tests that depend on this state hold a RouteFlagGuard for their
 * whole body. Password results are parsed from JSON first and then worded, with separate checks on
 * where the password may appear.
 */
#include "shared/backoffice/onboarding/PasswordResetOutcome.h"
#include "shared/backoffice/onboarding/Registrations.h"
#include "shared/backoffice/onboarding/ResendVerificationGate.h"
#include "shared/backoffice/onboarding/ResendVerificationSupport.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

PortalRegistration SignUp(const QString& id, bool verified, const QString& status = QStringLiteral("ACTIVE")) {
    PortalRegistration r;
    r.Id = id;
    r.Email = id + QStringLiteral("@example.test");
    r.Status = status;
    r.Verified = verified;
    return r;
}

// Leaves the process-wide flag as every other test expects it.
struct RouteFlagGuard {
    // Resetting on entry drops what an earlier test left behind; the destructor also runs when an
    // ASSERT leaves the test early.
    RouteFlagGuard() { ResendVerificationSupport::Reset(); }
    ~RouteFlagGuard() { ResendVerificationSupport::Reset(); }
};

TEST(Registrations, StatFilterAndMenu) {
    RouteFlagGuard flag;
    // A zero first count decides the text alone, even with 5 as the second. The second count is
    // shown when it is not zero.
    EXPECT_EQ(RegistrationsText::Stat(0, 5), "NONE");
    EXPECT_EQ(RegistrationsText::Stat(3, 0), "3 WITHOUT AN ACCOUNT");
    EXPECT_EQ(RegistrationsText::Stat(3, 2), "3 WITHOUT AN ACCOUNT · 2 NOT VERIFIED");

    // The verified row comes first, so mid(0, 1) is the verified part and mid(1) the unverified
    // one.
    const QList<PortalRegistration> rows{SignUp("a", true), SignUp("b", false), SignUp("c", false)};
    EXPECT_EQ(RegistrationsText::Filter(rows, std::nullopt), rows);
    EXPECT_EQ(RegistrationsText::Filter(rows, QStringLiteral("ALL")), rows);
    EXPECT_EQ(RegistrationsText::Filter(rows, QStringLiteral("UNVERIFIED")), rows.mid(1));
    EXPECT_EQ(RegistrationsText::Filter(rows, QStringLiteral("VERIFIED")), rows.mid(0, 1));
    // Filter keys are case-sensitive, and an unknown key shows the full list instead of an empty
    // one.
    EXPECT_EQ(RegistrationsText::Filter(rows, QStringLiteral("verified")), rows);

    // The first case is both verified and read-only yet reads "already verified", so the state of
    // the row is tested before the role.
    const struct {
        PortalRegistration Row;
        bool ReadOnly;
        const char* Reason;
    } cases[] = {
        {SignUp("v", true), true, "already verified"},
        {SignUp("s", false, "SUSPENDED"), false, "this client is not active"},
        {SignUp("r", false), true, "read-only role"},
        {SignUp("ok", false), false, ""},
    };
    for (const auto& c : cases) {
        const EntityMenuDef m = RegistrationsMenu::Build(c.Row, c.ReadOnly);
        ASSERT_EQ(m.Items.size(), 1);
        EXPECT_EQ(m.Items[0].Reason, QString::fromUtf8(c.Reason)) << c.Row.Id.toStdString();
        // An entry is enabled exactly when it has no reason against it.
        EXPECT_EQ(m.Items[0].Enabled, QString::fromUtf8(c.Reason).isEmpty());
        EXPECT_EQ(m.Items[0].Id, "resendVerify");
    }
    // Without a name, the e-mail stands in for it and appears twice.
    EXPECT_EQ(RegistrationsMenu::Build(SignUp("x", false), false).Header, "x@example.test · x@example.test");
}

TEST(Registrations, GateOffersAndExplains) {
    RouteFlagGuard flag;
    // With false first, even an empty id and an unknown state get the offer. With true first, it
    // takes a non-empty id and an explicit false: nullopt means unknown and is not offered.
    EXPECT_TRUE(ResendVerificationGate::Offer(false, "", std::nullopt));
    EXPECT_TRUE(ResendVerificationGate::Offer(true, "c", false));
    EXPECT_FALSE(ResendVerificationGate::Offer(true, "c", std::nullopt));
    EXPECT_FALSE(ResendVerificationGate::Offer(true, "c", true));
    EXPECT_FALSE(ResendVerificationGate::Offer(true, "", false));

    // The role is reported ahead of the missing route and the empty id, both of which also apply
    // here.
    EXPECT_EQ(ResendVerificationGate::Reason(true, false, ""), "read-only role");
    EXPECT_EQ(ResendVerificationGate::Reason(false, false, "c"), "server update needed");
    EXPECT_EQ(ResendVerificationGate::Reason(false, true, "c"), "");
    EXPECT_EQ(ResendVerificationGate::Reason(false, true, ""), "no client-portal login");
    // The recorded missing route overrides the true passed as second argument, and reaches the
    // menu as well.
    ResendVerificationSupport::RouteMissing();
    EXPECT_EQ(ResendVerificationGate::Reason(false, true, "c"), "server update needed");
    EXPECT_EQ(RegistrationsMenu::Build(SignUp("ok", false), false).Items[0].Reason, "server update needed");
    ResendVerificationSupport::Reset();
    EXPECT_EQ(ResendVerificationGate::Reason(false, true, "c"), "");
}

TEST(Registrations, ResendWording) {
    // The code is weighed before the status: a 404 with CLIENT_NOT_FOUND is about the client, a
    // bare 404 means the server lacks the route. An unknown code falls back to the server's
    // message, and with no message either the text is "Refused". For SEND_FAILED the server's own
    // prefix is removed regardless of case and the rest trimmed, so the sentence does not appear
    // twice.
    const struct {
        ResendVerificationResult R;
        const char* Text;
    } cases[] = {
        {{false, "", "", "", 404}, "Server update needed"},
        {{false, "", "CLIENT_NOT_FOUND", "gone", 404}, "This client was not found"},
        {{false, "", "ALREADY_VERIFIED", "", 409}, "Already verified"},
        {{false, "", "CLIENT_NOT_ACTIVE", "", 409}, "This client is not active"},
        {{false, "", "EMAIL_NOT_CONFIGURED", "", 503}, "E-mail is not set up"},
        {{false, "", "RATE_LIMITED", "", 429}, "Too many resends for this client, try again in an hour"},
        {{false, "", "SEND_FAILED", "THE E-MAIL COULD NOT BE SENT:  relay down ", 502}, "The e-mail could not be sent: relay down"},
        {{false, "", "", "", 403}, "Read-only role"},
        {{false, "", "OTHER", "Odd refusal", 400}, "Odd refusal"},
        {{false, "", "", "", 0}, "Refused"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResendVerificationText::Refusal(c.R), QString::fromUtf8(c.Text)) << c.Text;
    EXPECT_EQ(ResendVerificationText::StripPrefix("relay down"), "relay down");
    EXPECT_EQ(ResendVerificationText::Sent(""), "Verification e-mail sent to the client");
    EXPECT_EQ(ResendVerificationText::Sent("a@b"), "Verification e-mail sent to a@b");
    EXPECT_EQ(ResendVerificationText::Confirm("a@b"), "Send a new verification link to a@b?");
}

TEST(Registrations, PasswordResetOutcomeReadsAndWords) {
    const auto from = [](const char* json) { return PasswordResetOutcome::From(io::ParseJson(QByteArray(json))); };
    // A root that is not an object, or fields of the wrong type, give the default outcome instead
    // of a failure.
    EXPECT_EQ(from("[1]"), PasswordResetOutcome{});
    EXPECT_EQ(from(R"({"emailed":"yes","password":7})"), PasswordResetOutcome{});
    // A null reason is kept apart from an absent one: ReasonKnown is true although the text is
    // empty.
    const PasswordResetOutcome nullReason = from(R"({"notEmailedReason":null})");
    EXPECT_TRUE(nullReason.ReasonKnown);
    EXPECT_TRUE(nullReason.NotEmailedReason.isEmpty());

    const PasswordResetOutcome mailed = from(R"({"emailed":true,"to":"t@x.test"})");
    EXPECT_EQ(mailed.Message("8001"),
              "Account 8001: a new password was e-mailed to t@x.test.\n\nNothing to hand over: the trader signs in with the e-mailed password.");
    EXPECT_EQ(mailed.Toast("8001"), "8001 · new password e-mailed");
    EXPECT_EQ(from(R"({"emailed":true})").Message("1"),
              "Account 1: a new password was e-mailed to the trader.\n\nNothing to hand over: the trader signs in with the e-mailed password.");
    // Neither a password nor an e-mail was reported, and the text says so instead of implying
    // success in handing it over.
    EXPECT_EQ(from("{}").Message("1"), "Account 1: password reset. The server returned no password and did not report an e-mail.");

    const PasswordResetOutcome handed = from(R"({"password":"Zq7!kk2p","emailFallback":false})");
    EXPECT_EQ(handed.Message("8001"), "Account 8001\n\nNew password:  Zq7!kk2p\n\nCopy it now: it cannot be shown again.");
    EXPECT_EQ(handed.Toast("8001"), "8001 · password reset");
    const PasswordResetOutcome fallback = from(R"({"password":"Zq7!kk2p","emailFallback":true,"notEmailedReason":"SMTP"})");
    EXPECT_TRUE(fallback.Message("8001").endsWith(
        "Copy it now: it cannot be shown again.\n\nIt was NOT e-mailed (e-mail is not set up, or sending failed): pass it to the trader over a secure channel."));
    EXPECT_EQ(fallback.NotEmailedReason, "SMTP");

    // Message has to show the password, but debug output and the toast must not, since they can
    // end up in logs or in plain view.
    QString printed;
    QDebug(&printed) << fallback;
    EXPECT_FALSE(printed.contains("Zq7!kk2p")) << printed.toStdString();
    EXPECT_FALSE(fallback.Toast("8001").contains("Zq7!kk2p"));
}

}  // namespace
}  // namespace ondel::backoffice
