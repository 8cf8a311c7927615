/*
 * These tests pin the wording of the security screens: device names taken from user agents,
 * session counts, two-factor buttons, the session menu and sign-in times. Many cases sit on the
 * border between two rules, because a user agent can match several platforms at once. The session
 * tests share one current and one other session, since the current one may not be revoked from its
 * own row.
 */
#include "shared/backoffice/staff/SecText.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

TEST(SecTextTest, DevicePlatformFromUserAgents) {
    // One length above the limit and one exactly on it: 60 characters are cut to 40 plus an
    // ellipsis, while 40 stay untouched.
    const QString sixty(60, u'x');
    // The order of the checks decides these results. Android must win over Linux and Windows, and
    // iPad over Mac, because their agents name those systems too. An OndelBuild tag wins over
    // everything around it. Matching is case-sensitive, so "mozilla" and a build tag with "EU"
    // fall through and are shown as they came.
    for (const auto& [ua, shown] : std::initializer_list<std::pair<QString, QString>>{
             {QStringLiteral("   "), QStringLiteral("Unknown device")},
             {sixty, QString(40, u'x') + QStringLiteral("…")},
             {QString(40, u'y'), QString(40, u'y')},
             {QStringLiteral("Mozilla/5.0 (Linux; Android 14) Windows"), QStringLiteral("Web browser · Android")},
             {QStringLiteral("Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)"), QStringLiteral("Web browser · iPhone")},
             {QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)"), QStringLiteral("Web browser · Mac")},
             {QStringLiteral("Mozilla/5.0 (X11; Linux x86_64)"), QStringLiteral("Web browser · Linux")},
             {QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64)"), QStringLiteral("Web browser · Windows")},
             {QStringLiteral("Mozilla/5.0 (PlayStation)"), QStringLiteral("Web browser")},
             {QStringLiteral("mozilla/5.0 (android)"), QStringLiteral("mozilla/5.0 (android)")},
             {QStringLiteral("Mozilla/5.0 Android OndelBuild/eu-2-backoffice-2.4.1 (x)"), QStringLiteral("Windows backoffice 2.4.1")},
             {QStringLiteral("OndelBuild/eu-terminal-10.0.12"), QStringLiteral("Windows terminal 10.0.12")},
             {QStringLiteral("OndelBuild/EU-terminal-1.0.0"), QStringLiteral("OndelBuild/EU-terminal-1.0.0")},
             {QStringLiteral("Ondel-Mobile/3.2 (Android)"), QStringLiteral("Mobile app 3.2")},
         })
        EXPECT_EQ(DeviceText::Platform(ua), shown) << ua.toStdString();
}

TEST(SecTextTest, SessionsSignInsAndTwoFactorWording) {
    EXPECT_EQ(SecText::Stat(0), QStringLiteral("0 DEVICES"));
    EXPECT_EQ(SecText::Stat(1), QStringLiteral("1 DEVICE"));
    EXPECT_EQ(SecText::Stat(2), QStringLiteral("2 DEVICES"));
    // When the second flag is true, the first one decides whether turning 2FA off is offered
    // beside the reset. When it is false, setting up is the only choice.
    EXPECT_EQ(SecText::TwoFactorButtons(false, true), (QStringList{QStringLiteral("RESET 2FA · NEW DEVICE"), QStringLiteral("TURN OFF 2FA")}));
    EXPECT_EQ(SecText::TwoFactorButtons(true, true), QStringList{QStringLiteral("RESET 2FA · NEW DEVICE")});
    EXPECT_EQ(SecText::TwoFactorButtons(true, false), QStringList{QStringLiteral("SET UP 2FA")});

    // This session has no IP address and is flagged as the current one; both facts are needed by
    // the menu checks below.
    const AdminSessionRow current{QStringLiteral("s1"), QStringLiteral("UA"), {}, {}, true};
    const AdminSessionRow other{QStringLiteral("s2"), QStringLiteral("UA"), QStringLiteral("10.0.0.2"), {}, false};
    EntityMenuDef m = SecMenu::Build(current, QStringLiteral("Web browser"));
    EXPECT_EQ(m.Header, QStringLiteral("Web browser · THIS DEVICE"));
    // The next lines index the first item, so a wrong size has to end the test here.
    ASSERT_EQ(m.Items.size(), 1);
    EXPECT_FALSE(m.Items[0].Enabled);
    EXPECT_EQ(m.Items[0].Reason, SecText::ThisReason);
    EXPECT_TRUE(SecMenu::Build(other, {}).Items[0].Enabled);
    EXPECT_EQ(SecMenu::CopyItems(current, {}).Items[1].Reason, QStringLiteral("no IP address"));
    // The plan passes over the current session and keeps the rest. It does not merge repeats: the
    // same other session given twice is taken twice.
    const SecMenu::Plan plan = SecMenu::RevokePlan({other, current, other});
    EXPECT_EQ(plan.Take.size(), 2);
    EXPECT_EQ(plan.Skipped, 1);

    using P = std::pair<QString, QString>;
    // Times are shown in UTC: 23:30:01 at +02:00 becomes 21:30:01. A time without an offset is
    // taken as it stands, and text that is no date comes back whole with an empty time.
    EXPECT_EQ(SignInText95::Split(QStringLiteral("2026-03-05T23:30:01+02:00")), (P{QStringLiteral("5 Mar"), QStringLiteral("21:30:01")}));
    EXPECT_EQ(SignInText95::Split(QStringLiteral("2026-12-31T23:59:59")), (P{QStringLiteral("31 Dec"), QStringLiteral("23:59:59")}));
    EXPECT_EQ(SignInText95::Split(QStringLiteral("yesterday")), (P{QStringLiteral("yesterday"), QString()}));
}

}  // namespace
}  // namespace ondel::backoffice
