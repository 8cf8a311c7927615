/*
 * Drives the staff client through its operations against a dev server and checks each call from
 * both ends: the typed result inside a row's lambda, then the method, target and body the server
 * logged. The rows share one client and one server state, so their order matters: counts and
 * settings are read before later rows change them, and the calls that end sessions come last. Qt
 * messages, failure signals and server output are gathered along the way and finally searched for
 * the passwords and tokens that were used.
 */
#include "BackOfficeSupport.h"

#include <QDateTime>
#include <QTimeZone>

#include <functional>
#include <mutex>

namespace ondel::test {
namespace {

using api::ApiClient;
using api::ApiFailure;
using api::JsonBody;
using backoffice::BackOfficeClient;

// Every Qt message of the process while a test runs, to prove that no secret is written to a log.
QStringList& CapturedMessages() {
    // Built on first use and shared by the whole process, so the list is touched only while
    // CapturedGate is held.
    static QStringList lines;
    return lines;
}
std::mutex& CapturedGate() {
    static std::mutex gate;
    return gate;
}
// Qt calls the handler on whichever thread logs, hence the lock. The text is stored and not passed
// on to the earlier handler, so messages logged during the run do not reach the usual output.
void Capture(QtMsgType, const QMessageLogContext&, const QString& text) {
    std::lock_guard lock(CapturedGate());
    CapturedMessages().append(text);
}

class OperationsTableTest : public StaffSuite {};

// Compared field by field with the server's log entry at the same index as the row.
struct Sent {
    QString Method;
    QString Target;
    QString Body;   // as the dev server logged it, secrets replaced
};

TEST_F(OperationsTableTest, EveryOperationSendsItsExactRequestAndReadsItsTypedResult) {
    const QString pw = QString::fromLatin1(StaffBroker::StaffPassword);
    const QString odd = StaffBroker::OddId;
    // The id is one path segment, so its slash must be escaped or the server would see two
    // segments. Spaces become %20 and é becomes its two UTF-8 bytes %C3%A9, while the tilde is
    // unreserved and stays as it is.
    const QString oddPath = QStringLiteral("/api/manage/admins/odd%2Fid%20%C3%A9~%201");
    auto c = broker->Staff(QStringLiteral("admin2"));
    QList<ApiFailure> failures;
    // Failures are kept whole because their error text and body could carry a secret too; they
    // join the searched lines at the end.
    QObject::connect(c.Api.get(), &ApiClient::RequestFailed, [&failures](const ApiFailure& f) { failures.append(f); });
    // The handler is global to the process, so the earlier one is remembered and put back as soon
    // as the rows have run.
    QtMessageHandler previous = qInstallMessageHandler(&Capture);
    BackOfficeClient& o = *c.Office;
    // Filled by the reset-password row, since the server picks this password and the final search
    // needs its value.
    QString resetPassword;
    const QString nextPassword = QStringLiteral("another-pass-77");

    // A row stands for one logged request, not for one call: where a lambda sends two, the second
    // belongs to the next row, whose own lambda is empty. A failed ASSERT leaves only the lambda
    // it is in, so the rows after it still run.
    struct Row {
        Sent Expected;
        std::function<void()> Run;   // runs the operation and checks its typed result
    };
    const std::vector<Row> rows = {
        // Staff sign-in, two-factor and sessions.
        {{"POST", "/api/manage/login/verify-2fa", R"({"pendingToken":"[redacted]","backupCode":"[redacted]","remember":true})"}, [&] {
             // An unknown pending token is refused with 401, and this failure must reach the
             // caller without a body, unlike the refused code of the confirm row below.
             const auto r = Await(o.ManageVerifyTwoFactorAsync(QStringLiteral("no-such-token"), QStringLiteral("bk-1"), true, true));
             EXPECT_EQ(r.Status(), 401);
             EXPECT_TRUE(r.ErrorBody().isEmpty());
         }},
        {{"POST", "/api/manage/login", R"({"email":"admin2@ondel.localhost","password":"[redacted]","remember":false})"}, [&] {
             // This sign-in opens a second session for the same person. The password change near
             // the end relies on it: it then finds one other session to close.
             const auto r = Await(o.ManageLoginAsync(StaffBroker::Email("admin2"), pw, false));
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             EXPECT_EQ(r.Value().Id, QStringLiteral("stf-admin2"));
             EXPECT_FALSE(r.Value().RequiresTwoFactor);
         }},
        {{"POST", "/api/admin/forgot-password", R"({"email":"x@y.localhost","note":"help é"})"}, [&] {
             EXPECT_TRUE(Await(o.ManageForgotPasswordAsync(QStringLiteral("x@y.localhost"), QStringLiteral("help é"))).Ok());
         }},
        {{"GET", "/api/admin/two-factor/status", ""}, [&] {
             const auto r = Await(o.FetchTwoFactorStatusAsync());
             EXPECT_EQ(r.Value(), (backoffice::AdminTwoFactorStatus{false, 0}));
         }},
        {{"POST", "/api/admin/two-factor/setup", "{}"}, [&] {
             // Without a password the body is an empty object, not an empty string and not a null
             // member; the next row shows the same call with one.
             const auto r = Await(o.StartTwoFactorSetupAsync(std::nullopt));
             EXPECT_TRUE(r.Ok() && r.Value().QrPng && !r.Value().Secret.isEmpty());
         }},
        {{"POST", "/api/admin/two-factor/setup", R"({"password":"[redacted]"})"}, [&] {
             EXPECT_TRUE(Await(o.StartTwoFactorSetupAsync(pw)).Ok());
         }},
        {{"POST", "/api/admin/two-factor/confirm", R"({"code":"[redacted]"})"}, [&] {
             const auto r = Await(o.ConfirmTwoFactorAsync(QStringLiteral(" 000000 ")));
             EXPECT_EQ(r.Status(), 400);
             EXPECT_TRUE(r.ErrorBody().contains(QStringLiteral("INVALID_CODE")));   // kept with its body
         }},
        {{"POST", "/api/admin/two-factor/disable", R"({"password":"[redacted]"})"}, [&] {
             EXPECT_TRUE(Await(o.DisableTwoFactorAsync(pw)).Ok());
         }},
        {{"GET", "/api/admin/sessions", ""}, [&] {
             const auto r = Await(o.FetchAdminSessionsAsync());
             ASSERT_TRUE(r.Ok());
             EXPECT_GE(r.Value().size(), 1);
         }},
        {{"DELETE", "/api/admin/sessions/ses%2F%C3%A9%20x", ""}, [&] {
             // Ids in a session path are escaped like staff ids: the slash, é and space of "ses/é
             // x" become %2F, %C3%A9 and %20. The 404 shows that the request got through and found
             // no such session.
             EXPECT_EQ(Await(o.RevokeAdminSessionAsync(QStringLiteral("ses/é x"))).Status(), 404);
         }},
        // Staff administration.
        {{"GET", "/api/manage/admins", ""}, [&] {
             const auto r = Await(o.FetchAdminsAsync());
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             EXPECT_EQ(r.Value().CurrentAdminId, QStringLiteral("stf-admin2"));
             // The list must contain the odd id before the following rows use it in their paths.
             EXPECT_TRUE(std::any_of(r.Value().Rows.cbegin(), r.Value().Rows.cend(), [&](const auto& a) { return a.Id == odd; }));
         }},
        {{"POST", "/api/manage/admins", R"({"email":"new@ondel.localhost","password":"[redacted]","role":"SUPPORT"})"}, [&] {
             const auto r = Await(o.CreateAdminAsync(QStringLiteral("new@ondel.localhost"), QStringLiteral("a-long-password-1"),
                                                     QStringLiteral("SUPPORT")));
             EXPECT_EQ(r.Status(), 201);
         }},
        {{"PATCH", oddPath, R"({"status":"DISABLED"})"}, [&] {
             EXPECT_TRUE(Await(o.SetAdminStatusAsync(odd, QStringLiteral("DISABLED"))).Ok());
         }},
        {{"PATCH", oddPath, R"({"role":"MANAGER"})"}, [&] {
             EXPECT_TRUE(Await(o.SetAdminRoleAsync(odd, QStringLiteral("MANAGER"))).Ok());
         }},
        {{"PATCH", oddPath, R"({"extraPermissions":["AUDIT_VIEW","CLIENT_TRADING","AUDIT_VIEW"]})"}, [&] {
             // The list goes out as given, with its order and its repeated AUDIT_VIEW; the client
             // neither sorts nor removes duplicates.
             EXPECT_TRUE(Await(o.SetAdminPermissionsAsync(odd, {"AUDIT_VIEW", "CLIENT_TRADING", "AUDIT_VIEW"})).Ok());
         }},
        {{"PATCH", oddPath, R"({"extraPermissions":[]})"}, [&] {
             // An empty list is still sent as [], which differs from leaving the member out.
             EXPECT_TRUE(Await(o.SetAdminPermissionsAsync(odd, {})).Ok());
         }},
        {{"POST", oddPath + "/reset-password", ""}, [&] {
             // This POST has no body at all, while the two resets and sign-outs after it send an
             // empty object. The expected bodies keep that difference.
             const auto r = Await(o.ResetStaffPasswordAsync(odd));
             ASSERT_TRUE(r.Ok());
             resetPassword = r.Value();
             EXPECT_GE(resetPassword.size(), 10);
         }},
        {{"POST", oddPath + "/reset-2fa", "{}"}, [&] { EXPECT_TRUE(Await(o.ResetStaffTwoFactorAsync(odd)).Ok()); }},
        {{"POST", oddPath + "/sign-out", "{}"}, [&] { EXPECT_TRUE(Await(o.SignOutStaffAsync(odd)).Ok()); }},
        {{"GET", "/api/manage/permissions", ""}, [&] {
             const auto r = Await(o.FetchStaffPermissionListAsync());
             ASSERT_TRUE(r.Ok() && !r.Value().isEmpty());
             EXPECT_EQ(r.Value().first(), (backoffice::StaffPermissionList::Item{"CLIENT_TRADING", "Client trading", true}));
             EXPECT_FALSE(r.Value().last().Checklist);
         }},
        {{"GET", oddPath + "/sign-ins", ""}, [&] {
             const auto r = Await(o.FetchStaffSignInsAsync(odd));
             EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
         }},
        // Shell, dashboard, badges, search and notifications.
        {{"GET", "/api/manage/shell-info", ""}, [&] {
             const auto r = Await(o.FetchShellInfoAsync());
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().AdminEmail, StaffBroker::Email("admin2"));
             // Read before the rows that mark notifications as read; moved below them, the count
             // of 2 here and in the badges row could no longer be relied on.
             EXPECT_EQ(r.Value().UnreadNotifications, 2);
         }},
        {{"GET", "/api/manage/dashboard?scope=live", ""}, [&] {
             // The scope is lowered for the query, so "Live" is sent as live, while the answer
             // names it in capitals. Only one of the two clients counts as live.
             const auto r = Await(o.FetchDashboardAsync(QStringLiteral("Live")));
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             EXPECT_EQ(r.Value().Scope, QStringLiteral("LIVE"));
             EXPECT_EQ(r.Value().TotalClients, 1);
         }},
        {{"GET", "/api/manage/dashboard?scope=all&range=7D", ""}, [&] {
             // The range goes the other way and is raised, from "7d" to 7D. Empty dates add no
             // from or to.
             EXPECT_EQ(Await(o.FetchDashboardAsync(QStringLiteral("All"), QStringLiteral("7d"), {}, {})).Value().TotalClients, 2);
         }},
        {{"GET", "/api/manage/dashboard?scope=demo&from=2024-03-05T07%3A08%3A09.500Z&to=2024-03-06", ""}, [&] {
             // Explicit dates win over the range: "7d" is passed but does not appear in the
             // target. Colons in the time are escaped as %3A; the dot and hyphens stay.
             EXPECT_TRUE(Await(o.FetchDashboardAsync(QStringLiteral("demo"), QStringLiteral("7d"), QStringLiteral("2024-03-05T07:08:09.500Z"),
                                                     QStringLiteral("2024-03-06"))).Ok());
         }},
        {{"GET", "/api/manage/badges", ""}, [&] {
             const auto r = Await(o.FetchNavBadgesAsync());
             EXPECT_EQ(r.Value().Unread, 2);
             EXPECT_EQ(r.Value().Kyc, 1);
         }},
        {{"GET", "/api/manage/search?q=Ada", ""}, [&] {
             // Outer blanks are trimmed before the query is built, so " Ada " is sent as q=Ada.
             // Blanks inside the text are kept, as the next row shows.
             const auto r = Await(o.ManageSearchAsync(QStringLiteral(" Ada ")));
             ASSERT_TRUE(r.Ok() && r.Value().size() == 1);
             EXPECT_EQ(r.Value().first().Kind, QStringLiteral("CLI"));
             EXPECT_EQ(r.Value().first().Title, QStringLiteral("5001"));
         }},
        {{"GET", "/api/manage/search?q=EUR%2FUSD%20%C3%A9", ""}, [&] {
             EXPECT_TRUE(Await(o.ManageSearchAsync(QStringLiteral("EUR/USD é"))).Ok());
         }},
        {{"GET", "/api/manage/notifications", ""}, [&] { EXPECT_EQ(Await(o.FetchNotificationsAsync()).Value().size(), 3); }},
        {{"PATCH", "/api/manage/notifications/ntf-2", R"({"read":true})"}, [&] {
             EXPECT_TRUE(Await(o.MarkNotificationReadAsync(QStringLiteral("ntf-2"))).Ok());
         }},
        {{"PATCH", "/api/manage/notifications", R"({"markAllRead":true})"}, [&] {
             EXPECT_TRUE(Await(o.MarkAllNotificationsReadAsync()).Ok());
         }},
        // Audit, incidents, reports and platform settings.
        {{"GET", "/api/manage/audit", ""}, [&] { EXPECT_GE(Await(o.FetchAuditAsync({})).Value().size(), 5); }},
        {{"GET", "/api/manage/audit?q=Staff%20user", ""}, [&] {
             const auto r = Await(o.FetchAuditAsync(QStringLiteral("Staff user")));
             ASSERT_TRUE(r.Ok());
             EXPECT_GE(r.Value().size(), 1);
         }},
        {{"GET", "/api/manage/audit?beforeId=aud-3", ""}, [&] {
             // A search text of blanks counts as none, so q is left out and beforeId is the sole
             // parameter.
             const auto r = Await(o.FetchAuditPageAsync(QStringLiteral(" "), {}, {}, {}, QStringLiteral("aud-3")));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().Rows.size(), 2);   // aud-2 and aud-1
         }},
        {{"GET", "/api/manage/audit?q=x&from=2024-03-05T07%3A08%3A09.500Z&to=2024-03-05T07%3A08%3A09.500Z&before=2024-03-05T07%3A08%3A09.500Z&beforeId=id~1", ""},
         [&] {
             // With every filter set, the parameters follow a fixed order: q, from, to, before,
             // beforeId. The comparison is on text, so a changed order fails even if the server
             // would accept it.
             EXPECT_TRUE(Await(o.FetchAuditPageAsync(QStringLiteral("x"), QStringLiteral("2024-03-05T07:08:09.500Z"),
                                                     QStringLiteral("2024-03-05T07:08:09.500Z"), QStringLiteral("2024-03-05T07:08:09.500Z"),
                                                     QStringLiteral("id~1"))).Ok());
         }},
        {{"GET", "/api/manage/emergency/incidents", ""}, [&] {
             const auto r = Await(o.FetchIncidentsAsync());
             ASSERT_EQ(r.Value().size(), 2);
             EXPECT_TRUE(r.Value().first().Active);
         }},
        {{"GET", "/api/manage/reports/summary", ""}, [&] {
             EXPECT_EQ(Await(o.FetchReportSummaryAsync()).Value().NewClients, 2);
         }},
        {{"GET", "/api/manage/reports/clients", ""}, [&] {
             const auto r = Await(o.FetchReportAsync(QStringLiteral("clients")));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().Header.value(0), QStringLiteral("accountNumber"));
             EXPECT_EQ(r.Value().Rows.size(), 2);
         }},
        {{"GET", "/api/manage/settings", ""}, [&] {
             // Must come before the PATCH rows, which set the leverage to 200 and then to 50.
             EXPECT_EQ(Await(o.FetchSettingsAsync()).Value().DefaultAccountLeverage, 100);
         }},
        {{"GET", "/api/manage/settings", ""}, [&] {
             // Sends the same request as the row above but returns a pair, with the flags as its
             // second part.
             EXPECT_EQ(Await(o.FetchSettingsWithFlagsAsync()).Value().second.NegativeBalanceProtection, true);
         }},
        {{"PATCH", "/api/manage/settings", R"({"name":"Dev Broker é","passwordMaxAgeDays":null})"}, [&] {
             // A null value is sent as JSON null, so a setting can be cleared; the key is not
             // dropped.
             EXPECT_TRUE(Await(o.PatchSettingsAsync({{"name", "Dev Broker é"}, {"passwordMaxAgeDays", nullptr}})).Ok());
         }},
        {{"PATCH", "/api/manage/settings", R"({"defaultAccountLeverage":200})"}, [&] {
             // Here an absent value means "leave unchanged": its key is omitted. With all three
             // absent, as in the next row, an empty object is still sent.
             EXPECT_TRUE(Await(o.SaveSettingsAsync(std::nullopt, 200, std::nullopt)).Ok());
         }},
        {{"PATCH", "/api/manage/settings", "{}"}, [&] {
             EXPECT_TRUE(Await(o.SaveSettingsAsync(std::nullopt, std::nullopt, std::nullopt)).Ok());
         }},
        {{"PATCH", "/api/manage/settings", R"({"defaultAccountCurrency":"EUR","defaultAccountLeverage":50,"withdrawalApproval":"DUAL"})"}, [&] {
             // Two requests leave this lambda, the PATCH and a GET that reads the change back. The
             // empty row that follows accounts for the GET.
             EXPECT_TRUE(Await(o.SaveSettingsAsync(QStringLiteral("EUR"), 50, QStringLiteral("DUAL"))).Ok());
             EXPECT_EQ(Await(o.FetchSettingsAsync()).Value().WithdrawalApproval, QStringLiteral("DUAL"));
         }},
        {{"GET", "/api/manage/settings", ""}, [] {}},
        // Last: the password change and sign-out end sessions.
        {{"POST", "/api/admin/change-password", R"({"currentPassword":"[redacted]","newPassword":"[redacted]"})"}, [&] {
             const auto r = Await(o.ChangeOwnPasswordAsync(pw, nextPassword));
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             EXPECT_EQ(r.Value(), 1);   // the session the dev control opened before the sign-in
         }},
        {{"POST", "/api/admin/logout", ""}, [&] {
             // The small coroutine gives Await a bool to return once the sign-out is done. The
             // client is passed as a parameter so that the reference lives in the coroutine's
             // frame and not in the lambda object.
             Await([](BackOfficeClient& office) -> QCoro::Task<bool> {
                 co_await office.RevokeManageSessionAsync();
                 co_return true;
             }(o));
             // The 401 proves that the session is gone on the server. This second request is
             // matched by the last, empty row.
             EXPECT_EQ(Await(o.FetchShellInfoAsync()).Status(), 401);
         }},
        {{"GET", "/api/manage/shell-info", ""}, [] {}},
    };
    // Drops what the setup has already sent, so that index 0 of the log is the first row's
    // request.
    broker->ClearRequests();
    for (const Row& row : rows) {
        SCOPED_TRACE((row.Expected.Method + u' ' + row.Expected.Target).toStdString());
        row.Run();
    }
    qInstallMessageHandler(previous);

    const auto log = broker->Requests();
    // Fatal, because one extra or missing request would shift the later comparisons and could
    // index past the end.
    ASSERT_EQ(log.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[qsizetype(i)].Method, rows[i].Expected.Method);
        EXPECT_EQ(log[qsizetype(i)].Target, rows[i].Expected.Target);
        EXPECT_EQ(log[qsizetype(i)].Body, rows[i].Expected.Body);
    }

    // No password, code or secret in the request log, the server's output or anything the client logged.
    ASSERT_FALSE(resetPassword.isEmpty());
    const QStringList secrets{pw, nextPassword, resetPassword, QStringLiteral("a-long-password-1"), QStringLiteral("bk-1"),
                              QStringLiteral("no-such-token")};
    const QString serverOutput = broker->Process().Log();
    QStringList clientLines;
    {
        // Copied under the lock, then searched without it, so a late message cannot change the
        // list during the loop.
        std::lock_guard lock(CapturedGate());
        clientLines = CapturedMessages();
    }
    for (const ApiFailure& f : failures)
        clientLines << f.Method + u' ' + f.Path + u' ' + f.Error + u' ' + f.Body;
    // Several rows fail on purpose. If none was reported, the signal was not connected and the
    // search would prove nothing about failures.
    EXPECT_FALSE(failures.isEmpty());
    for (const QString& secret : secrets) {
        SCOPED_TRACE(secret.toStdString());
        // Targets are searched as well as bodies, since a secret in a path or query would be
        // logged just the same.
        for (const auto& e : log)
            EXPECT_FALSE(e.Body.contains(secret) || e.Target.contains(secret));
        EXPECT_FALSE(serverOutput.contains(secret));
        for (const QString& line : clientLines)
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
}

}  // namespace
}  // namespace ondel::test
