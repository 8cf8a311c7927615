/*
 * Runs the API and back-office clients against the suite's broker and checks what a result carries
 * besides its value: truncation counts, a download's media type, the session cookies, and whether
 * a request was not sent or has an unknown outcome. The tests steer the server through /dev paths
 * and then make the product's own calls, waiting for each with Await. A fault is set just before
 * the call it should hit, because the request that meets it uses it up.
 */
#include "BackOfficeSupport.h"
#include "support/RawWrites.h"

namespace ondel::test {
namespace {

using api::ApiClient;
using backoffice::BackOfficeClient;
using api::JsonBody;

class CallFrameTest : public StaffSuite {};

TEST_F(CallFrameTest, AListReadThroughListAsyncCarriesNoHeadersButTheAuditPageKeepsThem) {
    // With three notifications and a limit of 2 the server sends two rows while its total still
    // says 3, which gives both reads below something to report.
    ASSERT_EQ(broker->Control(QStringLiteral("/dev/row-limit"), QStringLiteral("{\"limit\":2}")), 200);
    auto c = broker->Staff(QStringLiteral("admin2"));
    const auto raw = Await(c.Api->GetJsonAsync(QStringLiteral("/api/manage/notifications")));
    ASSERT_TRUE(raw.Truncated());   // the server did cut the list
    EXPECT_EQ(raw.TotalCount(), 3);
    // The typed list succeeds with the two rows but without the frame, so a caller must not take
    // Truncated() == false here as proof of a complete list.
    const auto list = Await(c.Office->FetchNotificationsAsync());
    ASSERT_TRUE(list.Ok()) << list.Error().toStdString();
    EXPECT_EQ(list.Value().size(), 2);
    EXPECT_FALSE(list.Truncated());
    EXPECT_EQ(list.TotalCount(), std::nullopt);
    EXPECT_EQ(list.RowLimit(), std::nullopt);

    const auto page = Await(c.Office->FetchAuditPageAsync({}, {}, {}, {}, {}));
    ASSERT_TRUE(page.Ok()) << page.Error().toStdString();
    EXPECT_TRUE(page.Value().HasOlder);
    EXPECT_TRUE(page.Truncated());
    EXPECT_EQ(page.RowLimit(), 2);
    // value_or(0) turns a missing total into 0, which fails the check.
    EXPECT_GE(page.TotalCount().value_or(0), 5);
    // A limit of 0 takes the cut away, so the same query now has nothing older to offer.
    broker->Control(QStringLiteral("/dev/row-limit"), QStringLiteral("{\"limit\":0}"));
    const auto whole = Await(c.Office->FetchAuditPageAsync({}, {}, {}, {}, {}));
    EXPECT_FALSE(whole.Value().HasOlder);
    EXPECT_FALSE(whole.Truncated());
}

TEST_F(CallFrameTest, DownloadsReportTheirMediaTypeAndRefusalsTheirError) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const auto csv = Await(c.Api->GetBytesAsync(QStringLiteral("/api/manage/reports/clients")));
    ASSERT_TRUE(csv.Ok()) << csv.Error().toStdString();
    EXPECT_EQ(csv.Value().MediaType, QStringLiteral("text/csv"));
    EXPECT_TRUE(csv.Value().Bytes.startsWith("accountNumber,"));
    const auto bare = Await(c.Api->GetBytesAsync(QStringLiteral("/dev/logo?bytes=12&type=")));
    ASSERT_TRUE(bare.Ok());
    EXPECT_EQ(bare.Value().MediaType, QStringLiteral("application/octet-stream"));
    EXPECT_EQ(bare.Value().Bytes.size(), 12);
    const auto none = Await(c.Api->GetBytesAsync(QStringLiteral("/no-such-file")));
    EXPECT_FALSE(none.Ok());
    EXPECT_EQ(none.Status(), 404);
    // The unknown path gives the general text made from the status, while the unknown report below
    // gives the server's own code.
    EXPECT_EQ(none.Error(), QStringLiteral("request failed (404)"));
    const auto named = Await(c.Api->GetBytesAsync(QStringLiteral("/api/manage/reports/nope")));
    EXPECT_EQ(named.Error(), QStringLiteral("REPORT_NOT_FOUND"));
}

TEST_F(CallFrameTest, ADownloadPastTheLimitFails) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    // One byte over the limit is the smallest size that has to fail.
    const auto huge = Await(c.Api->GetBytesAsync(QStringLiteral("/dev/logo?bytes=%1").arg(ApiClient::MaxDownloadBytes + 1)));
    EXPECT_FALSE(huge.Ok());
    EXPECT_EQ(huge.Error(), QStringLiteral("download too large"));
}

TEST_F(CallFrameTest, TheStaffCookieIsTheClientsAndClearSessionExpiresEveryCookie) {
    api::ApiClient noHost;
    EXPECT_EQ(noHost.AdminSessionCookie(), std::nullopt);
    noHost.ClearSession();   // nothing to do, no failure

    auto c = broker->Trader();
    EXPECT_EQ(c.Api->AdminSessionCookie(), std::nullopt);
    // The trade cookie must be there beforehand, or its absence after ClearSession would prove
    // nothing.
    ASSERT_TRUE(c.Api->ExportCookie(ApiClient::TradeSessionCookie));
    JsonBody::Object body{{"email", StaffBroker::Email("admin2")}, {"password", QString::fromLatin1(StaffBroker::StaffPassword)}};
    // Posted through the trader's own client, so that one client holds a trade and a staff cookie
    // and ClearSession has both to remove.
    ASSERT_TRUE(Await(ondel::api::Raw(*c.Api).PostJsonAsync(QStringLiteral("/dev/staff-session"), JsonBody::Value(body))).Ok());
    const auto cookie = c.Api->AdminSessionCookie();
    ASSERT_TRUE(cookie);
    EXPECT_EQ(cookie->Name, ApiClient::ManageSessionCookie);
    c.Api->ClearSession();
    EXPECT_EQ(c.Api->AdminSessionCookie(), std::nullopt);
    EXPECT_EQ(c.Api->ExportCookie(ApiClient::TradeSessionCookie), std::nullopt);
    // The 401 shows the effect on the wire: the next request reaches the server without a session.
    EXPECT_EQ(Await(c.Office->FetchShellInfoAsync()).Status(), 401);
}

TEST_F(CallFrameTest, LocalRefusalsSendNothingAndALostWriteIsOutcomeUnknown) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    // Drops what the sign-in logged, so the empty log below speaks for the refused calls alone.
    broker->ClearRequests();
    // As a path segment, an empty id or a dot segment would make the URL point at another path, so
    // the client refuses these ids itself, with status 0.
    for (const QString& id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        SCOPED_TRACE(id.toStdString());
        for (const auto& r : {Await(c.Office->SetAdminStatusAsync(id, QStringLiteral("DISABLED"))),
                              Await(c.Office->RevokeAdminSessionAsync(id)), Await(c.Office->MarkNotificationReadAsync(id))}) {
            EXPECT_TRUE(r.NotSent());
            EXPECT_EQ(r.Status(), 0);
            EXPECT_EQ(r.Error(), BackOfficeClient::InvalidIdentifier);
        }
        EXPECT_TRUE(Await(c.Office->FetchStaffSignInsAsync(id)).NotSent());
        EXPECT_TRUE(Await(c.Office->ResetStaffPasswordAsync(id)).NotSent());
    }
    EXPECT_TRUE(broker->Requests().isEmpty());

    ASSERT_EQ(broker->Control(QStringLiteral("/dev/fault"),
                              QStringLiteral(R"({"path":"/api/manage/admins/stf-victim/sign-out","drop":"after"})")),
              200);
    const auto lost = Await(c.Office->SignOutStaffAsync(QStringLiteral("stf-victim")));
    EXPECT_TRUE(lost.OutcomeUnknown());
    ASSERT_EQ(broker->Control(QStringLiteral("/dev/fault"),
                              QStringLiteral(R"({"path":"/api/admin/change-password","drop":"after"})")),
              200);
    // The wrong password would be refused, but with the answer lost the client can't know that and
    // has to report the outcome as unknown.
    const auto typed = Await(c.Office->ChangeOwnPasswordAsync(QStringLiteral("wrong"), QStringLiteral("whatever-long-1")));
    EXPECT_TRUE(typed.OutcomeUnknown());
    const auto text = Await(ondel::api::Raw(*c.Api).SendTextAsync(QStringLiteral("POST"), QStringLiteral("/api/manage/admins/stf-victim/sign-out"),
                                                 QStringLiteral("a,b"), QStringLiteral("text/csv")));
    EXPECT_FALSE(text.OutcomeUnknown());   // the fault was used up: the server answers
}

TEST_F(CallFrameTest, ATextUploadSentWithoutAnAnswerIsOutcomeUnknown) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    ASSERT_EQ(broker->Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"/api/manage/settings","drop":"after"})")), 200);
    const auto r = Await(ondel::api::Raw(*c.Api).SendTextAsync(QStringLiteral("PATCH"), QStringLiteral("/api/manage/settings"),
                                              QStringLiteral("{\"hedgingAllowed\":true}"), QStringLiteral("application/json")));
    EXPECT_TRUE(r.OutcomeUnknown());
    // The logged body proves that the upload arrived whole, so "not sent" would be the wrong
    // verdict.
    const auto log = broker->Requests();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last().Body, QStringLiteral("{\"hedgingAllowed\":true}"));
}

}  // namespace
}  // namespace ondel::test
