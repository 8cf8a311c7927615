/*
 * Checks which staff requests the server refuses, with which status and code, and that a refused
 * request leaves nothing behind. The first test sends a table of routes as seven kinds of caller
 * and compares settings and audit before and after. The others cover what a scoped manager finds
 * in lists and searches, which settings writes are turned down, and how the address allowlist cuts
 * callers off. Settings live on the broker, so the tests that store an allowlist clear it again
 * before they end.
 */
#include "BackOfficeSupport.h"
#include "support/RawWrites.h"

namespace ondel::test {
namespace {

using api::ApiClient;
using api::ApiResult;
using api::JsonBody;
using io::JsonElement;

class RefusalTableTest : public StaffSuite {};

struct Route {
    const char* Method;
    const char* Path;
    const char* Body;   // nullptr: none
};

// Status and error code per caller: admin, scoped manager, support, read-only admin, pending enrolment,
// no session, trader cookie. An empty code: the route answered (2xx or its own validation).
struct Expect {
    int Status;
    const char* Code;
};

// The expected codes show the order of the checks. A missing staff session gives 401 first, then
// unfinished enrolment, then role or read-only, then whether the account exists, then scope, and
// the body comes last. The malformed order shows it: for account 5002 admin2 gets 400, but the
// manager gets ACCOUNT_OUT_OF_SCOPE and support FORBIDDEN for the same body. For 9999 admin2 and
// the manager both get 404.
TEST_F(RefusalTableTest, EveryStaffKindMeetsTheOneCheckInItsOrder) {
    const char* kinds[] = {"admin2", "manager", "support", "readonly", "pending", "none", "trader"};
    constexpr Expect Ok{200, ""};
    constexpr Expect Unauth{401, "UNAUTHORIZED"};
    constexpr Expect Forbidden{403, "FORBIDDEN"};
    constexpr Expect ReadOnly{403, "READ_ONLY"};
    constexpr Expect Enrol{403, "TWO_FACTOR_SETUP_REQUIRED"};
    const struct {
        Route R;
        // One entry per caller, in the order of kinds. A row has to fill all seven: an entry left
        // out would be zeroed, and the loop below dereferences its null Code.
        Expect E[7];
    } table[] = {
        {{"GET", "/api/manage/shell-info", nullptr}, {Ok, Ok, Ok, Ok, Ok, Unauth, Unauth}},
        {{"GET", "/api/admin/sessions", nullptr}, {Ok, Ok, Ok, Ok, Ok, Unauth, Unauth}},
        {{"GET", "/api/manage/notifications", nullptr}, {Ok, Ok, Ok, Ok, Enrol, Unauth, Unauth}},
        {{"PATCH", "/api/manage/notifications/ntf-1", R"({"read":true})"}, {Ok, Ok, Ok, Ok, Enrol, Unauth, Unauth}},
        {{"GET", "/api/manage/admins", nullptr}, {Ok, Forbidden, Forbidden, Ok, Enrol, Unauth, Unauth}},
        {{"PATCH", "/api/manage/admins/stf-victim", R"({"status":"ACTIVE"})"}, {Ok, Forbidden, Forbidden, ReadOnly, Enrol, Unauth, Unauth}},
        {{"GET", "/api/manage/audit", nullptr}, {Ok, Forbidden, Forbidden, Ok, Enrol, Unauth, Unauth}},
        {{"GET", "/api/manage/reports/clients", nullptr}, {Ok, Forbidden, Forbidden, Ok, Enrol, Unauth, Unauth}},
        {{"PATCH", "/api/manage/settings", R"({"hedgingAllowed":true})"}, {Ok, Forbidden, Forbidden, ReadOnly, Enrol, Unauth, Unauth}},
        {{"POST", "/api/manage/accounts/5002/orders", R"({"type":"LIMIT","symbolId":"nope"})"},
         {{400, "INVALID_REQUEST"}, {403, "ACCOUNT_OUT_OF_SCOPE"}, Forbidden, ReadOnly, Enrol, Unauth, Unauth}},
        {{"POST", "/api/manage/accounts/9999/orders", R"({"type":"LIMIT","symbolId":"nope"})"},
         {{404, "ACCOUNT_NOT_FOUND"}, {404, "ACCOUNT_NOT_FOUND"}, Forbidden, ReadOnly, Enrol, Unauth, Unauth}},
        {{"PATCH", "/api/manage/admins/stf-admin2", R"({"status":"DISABLED"})"},
         {{409, "SELF_PROTECTED"}, Forbidden, Forbidden, ReadOnly, Enrol, Unauth, Unauth}},
        {{"POST", "/api/manage/admins/stf-victim/reset-password", nullptr}, {Ok, Forbidden, Forbidden, ReadOnly, Enrol, Unauth, Unauth}},
    };

    // Filled in the order of kinds, so the index k picks the same caller here, in kinds and in E.
    // The sessions are opened once and serve every row.
    std::vector<StaffBroker::Client> clients;
    for (const char* kind : kinds) {
        if (kind == std::string_view("none"))
            clients.push_back(broker->NewClient());
        else if (kind == std::string_view("trader"))
            clients.push_back(broker->Trader());
        else
            clients.push_back(broker->Staff(QString::fromLatin1(kind)));
    }
    auto admin = broker->Staff(QStringLiteral("admin"));   // a second admin to look at what changed
    const auto settingsBefore = Await(admin.Office->FetchSettingsAsync());
    // Read after all the sign-ins above, so whatever they add to the audit is already part of the
    // baseline.
    const auto auditBefore = Await(admin.Office->FetchAuditAsync({}));
    ASSERT_TRUE(settingsBefore.Ok() && auditBefore.Ok());

    int accepted = 0;
    for (const auto& row : table) {
        for (size_t k = 0; k < std::size(kinds); ++k) {
            SCOPED_TRACE(std::string(kinds[k]) + " " + row.R.Method + " " + row.R.Path);
            ApiClient& api = *clients[k].Api;
            const QString method = QString::fromLatin1(row.R.Method);
            const QString path = QString::fromLatin1(row.R.Path);
            // A null Body in the table sends no body at all, which differs from sending an empty
            // object.
            const ApiResult<JsonElement> r = method == u"GET"
                ? Await(api.GetJsonAsync(path))
                : Await(ondel::api::Raw(api).SendJsonAsync(method, path, row.R.Body ? std::optional<JsonBody::Value>(io::ParseJson(row.R.Body)) : std::nullopt));
            const Expect& e = row.E[k];
            EXPECT_EQ(r.Status(), e.Status) << r.ErrorBody().toStdString();
            if (*e.Code) {
                EXPECT_EQ(r.Error(), QString::fromLatin1(e.Code));
            }
            // Scope and read-only refusals carry the permission label just as a plain FORBIDDEN
            // does; the enrolment refusal is the one 403 in the table exempt from this check.
            if (e.Status == 403 && e.Code != std::string_view("TWO_FACTOR_SETUP_REQUIRED")) {
                EXPECT_TRUE(r.ErrorBody().contains(QStringLiteral("\"permissionLabel\"")));
            }
            // Counts the writes that the audit must show. The notification PATCH succeeds for four
            // callers but is left out, since the audit is expected to grow by exactly this count.
            if (r.Ok() && method != u"GET" && !path.contains(u"notifications"))
                ++accepted;
        }
    }
    // Refusals changed nothing: the settings are as before apart from the admin's own accepted writes, and
    // the audit grew only by them.
    EXPECT_EQ(accepted, 3);   // admin2's status PATCH, settings PATCH, password reset
    const auto settingsAfter = Await(admin.Office->FetchSettingsAsync());
    // The accepted PATCH sets hedgingAllowed to the value it already had, which is why the whole
    // record can be compared for equality.
    EXPECT_EQ(settingsAfter.Value(), settingsBefore.Value());
    EXPECT_EQ(Await(admin.Office->FetchAuditAsync({})).Value().size(), auditBefore.Value().size() + accepted);
    const auto admins = Await(admin.Office->FetchAdminsAsync());
    // Covers the refused attempt of admin2 to disable its own account as well as the writes aimed
    // at stf-victim.
    for (const auto& a : admins.Value().Rows)
        EXPECT_EQ(a.Status, QStringLiteral("ACTIVE")) << a.Id.toStdString();
}

TEST_F(RefusalTableTest, ScopedListsLeaveOtherAccountsOut) {
    auto manager = broker->Staff(QStringLiteral("manager"));
    auto admin = broker->Staff(QStringLiteral("admin2"));
    // A search can return hits of several kinds, so only the client hits are kept for comparison.
    const auto clients = [](const api::ApiResult<QList<backoffice::SearchHit>>& r) {
        QStringList ids;
        for (const auto& hit : r.Value())
            if (hit.Kind == u"CLI")
                ids << hit.Id;
        return ids;
    };
    // The text 500 matches both 5001 and 5002. The admin gets both below, so the single hit here
    // comes from the manager's scope and not from the search text.
    const auto scoped = Await(manager.Office->ManageSearchAsync(QStringLiteral("500")));
    ASSERT_TRUE(scoped.Ok());
    EXPECT_EQ(clients(scoped), QStringList{"5001"});
    EXPECT_EQ(clients(Await(admin.Office->ManageSearchAsync(QStringLiteral("500")))), (QStringList{"5001", "5002"}));
    EXPECT_EQ(Await(manager.Office->FetchDashboardAsync(QStringLiteral("all"))).Value().TotalClients, 1);
}

TEST_F(RefusalTableTest, ATicketNumberFindsItsPositionAndOrderOnce) {
    auto trader = broker->Trader();
    const auto placed = Await(trader.Api->PlaceMarketOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("0.10"),
                                                                QString(), {}, {}, QStringLiteral("search-ticket-1")));
    ASSERT_TRUE(placed.Ok()) << placed.Error().toStdString();
    // A missing ticket becomes 0, which the check below rejects before it is used as a search
    // text.
    const qint64 positionTicket = placed.Value().Get(u"position").Get(u"ticket").Int64().value_or(0);
    const QString positionId = placed.Value().Get(u"position").Get(u"id").String();
    ASSERT_GT(positionTicket, 0);

    auto admin = broker->Staff(QStringLiteral("admin2"));
    // Blanks and a leading # around the number must not matter: the manager's search below uses
    // the bare number and finds the same position.
    const auto found = Await(admin.Office->ManageSearchAsync(QStringLiteral(" #%1 ").arg(positionTicket)));
    ASSERT_TRUE(found.Ok());
    ASSERT_FALSE(found.Value().isEmpty());
    const backoffice::SearchHit& hit = found.Value().front();
    EXPECT_EQ(hit.Kind, QStringLiteral("POS"));
    EXPECT_EQ(hit.Id, positionId);
    EXPECT_EQ(hit.AccountId, QStringLiteral("5001"));
    EXPECT_EQ(hit.Title, QStringLiteral("#%1 BUY EURUSD").arg(positionTicket));
    EXPECT_EQ(hit.Detail, QStringLiteral("5001 · OPEN"));
    ASSERT_TRUE(hit.Ticket.has_value());
    EXPECT_EQ(hit.Ticket->Ticket, positionTicket);

    // Another number finds no ticket; the scoped manager finds the ticket on its own account.
    EXPECT_TRUE(Await(admin.Office->ManageSearchAsync(QString::number(positionTicket + 1000000))).Value().isEmpty());
    auto manager = broker->Staff(QStringLiteral("manager"));
    // value(0) gives a default hit when the list is empty, so a search without results fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(Await(manager.Office->ManageSearchAsync(QString::number(positionTicket))).Value().value(0).Id, positionId);
}

TEST_F(RefusalTableTest, SettingsTakeOnlyTheirOwnKeysAndNeverShutTheCallerOut) {
    auto admin = broker->Staff(QStringLiteral("admin2"));
    // One valid key and one unknown key in the same request. The write is refused as a whole:
    // hedgingAllowed is still true when the settings are read below.
    const auto unknown = Await(admin.Office->PatchSettingsAsync({{"hedgingAllowed", false}, {"tier", "FREE"}}));
    EXPECT_EQ(unknown.Status(), 400);
    EXPECT_TRUE(unknown.ErrorBody().contains(QStringLiteral("\"field\":\"tier\"")));
    // A number sent as text is refused, not converted.
    const auto badType = Await(admin.Office->PatchSettingsAsync({{"defaultAccountLeverage", "100"}}));
    EXPECT_EQ(badType.Status(), 400);
    const auto lockout = Await(admin.Office->PatchSettingsAsync({{"staffIpAllowlist", JsonBody::Array{"10.0.0.0/8"}}}));
    EXPECT_EQ(lockout.Status(), 409);
    EXPECT_EQ(lockout.Error(), QStringLiteral("ALLOWLIST_LOCKOUT"));
    const auto settings = Await(admin.Office->FetchSettingsAsync());
    EXPECT_EQ(settings.Value().HedgingAllowed, true);   // nothing of a refused write was kept
    EXPECT_EQ(settings.Value().StaffIpAllowlist, std::nullopt);
    // Both loopback forms are listed because this client was created without naming the one it
    // connects over.
    const auto own = Await(admin.Office->PatchSettingsAsync({{"staffIpAllowlist", JsonBody::Array{"10.0.0.0/8", "127.0.0.1", "::1"}}}));
    EXPECT_TRUE(own.Ok()) << own.ErrorBody().toStdString();
    EXPECT_TRUE(Await(admin.Office->PatchSettingsAsync({{"staffIpAllowlist", nullptr}})).Ok());
}

// The allowlist holds for every staff route, sign-in included; the caller's own address stays reachable. The
// broker listens on both loopback addresses, so one of them stands for a staff member elsewhere.
TEST_F(RefusalTableTest, AnAllowlistKeepsOutEveryOtherAddressFromSignInOn) {
    // Both clients sign in as the same staff member and before any list exists, so the address is
    // the only thing that sets them apart later.
    auto inside = broker->Staff(QStringLiteral("admin2"), QStringLiteral("[::1]"));
    auto outside = broker->Staff(QStringLiteral("admin2"), QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(Await(outside.Office->FetchShellInfoAsync()).Ok());
    // A /128 covers exactly one IPv6 address, here the caller's own, so the lockout check lets it
    // pass.
    const auto set = Await(inside.Office->PatchSettingsAsync({{"staffIpAllowlist", JsonBody::Array{"::1/128"}}}));
    ASSERT_TRUE(set.Ok()) << set.ErrorBody().toStdString();

    // This session was opened before the list was set. It is refused all the same, so the list is
    // applied to each request and not only at sign-in.
    const auto shell = Await(outside.Office->FetchShellInfoAsync());
    EXPECT_EQ(shell.Status(), 403);
    EXPECT_EQ(shell.Error(), QStringLiteral("IP_NOT_ALLOWED"));
    auto fresh = broker->NewClient(QStringLiteral("127.0.0.1"));
    // The credentials are right, yet the answer is the address refusal and not a session.
    const auto login = Await(fresh.Office->ManageLoginAsync(StaffBroker::Email(QStringLiteral("admin2")),
                                                            QString::fromLatin1(StaffBroker::StaffPassword), false));
    EXPECT_EQ(login.Status(), 403);
    EXPECT_EQ(login.Error(), QStringLiteral("IP_NOT_ALLOWED"));
    EXPECT_TRUE(Await(inside.Office->FetchShellInfoAsync()).Ok());

    // An IPv4 network admits the other address again; lifting the list opens every address.
    ASSERT_TRUE(Await(inside.Office->PatchSettingsAsync({{"staffIpAllowlist", JsonBody::Array{"::1", "127.0.0.0/8"}}})).Ok());
    // The session from before the list works again without a new sign-in, so the refusal had
    // blocked it but not ended it.
    EXPECT_TRUE(Await(outside.Office->FetchShellInfoAsync()).Ok());
    ASSERT_TRUE(Await(inside.Office->PatchSettingsAsync({{"staffIpAllowlist", nullptr}})).Ok());
    EXPECT_TRUE(Await(fresh.Office->ManageLoginAsync(StaffBroker::Email(QStringLiteral("admin2")),
                                                     QString::fromLatin1(StaffBroker::StaffPassword), false)).Ok());
}

}  // namespace
}  // namespace ondel::test
