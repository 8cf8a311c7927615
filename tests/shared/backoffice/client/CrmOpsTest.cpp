/*
 * Checks the staff client's CRM, lead, ticket, leverage and partner payout calls against the test
 * broker, and the query building and answer parsing of ClientAnswers without any broker. The large
 * test makes its records through the broker's /dev paths and keeps their ids by name in a hash.
 * Table rows write those names as {name} in targets and bodies, while their callbacks read the
 * same hash and add the ids that come up on the way. A row that uses such an id therefore has to
 * stay behind the row that stores it. Two further tests follow the CRM switch with its rights, and
 * a payout from request to booking.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/client/ClientAnswers.h"

#include <QHash>


namespace ondel::test {
namespace {

using backoffice::BackOfficeClient;
using backoffice::ClientAnswers;

class CrmOpsTest : public StaffSuite {
protected:
    // QLatin1String takes the bytes as Latin-1, so paths and account numbers passed to these two
    // helpers should stay plain ASCII.
    static QString Made(const char* path, const QString& json) { return broker->Made(QLatin1String(path), json); }
    static double Balance(BackOfficeClient& o, const char* account) { return StaffBalance(o, QLatin1String(account)); }
};

TEST_F(CrmOpsTest, EveryCrmOperationSendsItsRequestAndReadsItsAnswer) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;
    // Ids by the name the rows use for them. Some are set here; lead, task, converted and plain
    // are stored by callbacks while the table runs.
    QHash<QString, QString> v;
    v["client"] = Made("/dev/registration", R"({"email":"tia@portal.localhost","fullName":"Tia Ticket"})");
    v["ticket"] = Made("/dev/ticket", QStringLiteral(R"({"clientId":"%1","subject":"Withdrawal","body":"where is it?"})").arg(v["client"]));
    v["lev"] = Made("/dev/leverage-request", R"({"account":"5001","to":500})");
    // The account has to exist before the relationship can name it, hence an ASSERT: without it
    // the payout steps below would mean nothing.
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7301","owner":"cli-crm","balance":100})"), 200);
    // 5001 is the partner who earns and 7301 the client brought in; the balance check at the end
    // of the test is on 5001.
    v["ib"] = Await(o.CreateIbRelationshipAsync("5001", "7301", "PER_LOT", 2)).Value().Get(u"id").String();
    // The commission comes before the payout request of the same 30.00, so that the request has
    // something owed to draw on.
    broker->Control("/dev/ib-commission", QStringLiteral(R"({"relationshipId":"%1","amount":"30.00"})").arg(v["ib"]));
    v["payout"] = Made("/dev/payout-request", QStringLiteral(R"({"relationshipId":"%1","amount":"30.00"})").arg(v["ib"]));
    // Read after the set-up and before the table, so the difference at the end is what the rows
    // did, whatever 5001 held before.
    const double ibBefore = Balance(o, "5001");

    // The callbacks capture the hash by reference and so see ids stored by earlier rows; a copy
    // would still lack {lead} and the others.
    const std::vector<OpsRow> rows = {
        {"GET", "/api/manage/crm/settings", "", [&] { EXPECT_TRUE(Await(o.FetchCrmSettingsAsync()).Value().Enabled); }},
        {"POST", "/api/manage/crm/leads",
         R"({"fullName":"Lee Lead","email":"lee@x.localhost","phone":"+44 7700 900","country":"GB","source":"WEB","ownerId":"stf-crm"})", [&] {
             const auto r = Await(o.CreateCrmLeadAsync("Lee Lead", "lee@x.localhost", "+44 7700 900", "GB", "WEB", "stf-crm"));
             ASSERT_EQ(r.Status(), 201) << r.ErrorBody().toStdString();
             // Every later row with {lead} depends on this id.
             v["lead"] = r.Value().Get(u"id").String();
         }},
        // "ALL" and empty filters are left out; free text travels as one escaped value.
        {"GET", "/api/manage/crm/leads?status=NEW&q=lee%20lead", "", [&] {
             const auto r = Await(o.FetchCrmLeadsAsync("NEW", "", "ALL", "lee lead"));
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             // The search "lee lead" finds "Lee Lead", so case makes no difference to it.
             ASSERT_EQ(r.Value().Rows.size(), 1);
             EXPECT_EQ(r.Value().Rows[0].OwnerHandle(), QStringLiteral("crm"));
             // Masking keeps the length: the eight characters of "+44 7700" turn into eight stars
             // and the last four, " 900", stay readable.
             EXPECT_EQ(r.Value().Rows[0].PhoneMasked, QStringLiteral("******** 900"));
         }},
        {"GET", "/api/manage/crm/leads?status=all", "", [&] { EXPECT_TRUE(Await(o.FetchCrmLeadsAsync("all", "ALL", "", "")).Value().Rows.isEmpty()); }},
        {"GET", "/api/manage/crm/leads?format=csv", "", [&] {
             // With no filter left the query is the format alone; the file still has to contain
             // the lead created above.
             const auto r = Await(o.FetchCrmLeadsCsvAsync("ALL", "", "ALL", ""));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().MediaType, QStringLiteral("text/csv"));
             EXPECT_TRUE(r.Value().Bytes.contains("Lee Lead"));
         }},
        {"PATCH", "/api/manage/crm/leads/{lead}", R"({"fullName":"Lee Lead","email":"lee@x.localhost","phone":"+44 7700 900","country":"GB","source":"REFERRAL"})", [&] {
             // An edit sends the contact fields and the source. Owner and status are not in this
             // body; the next two rows change each of them by a PATCH of its own.
             EXPECT_TRUE(Await(o.EditCrmLeadAsync(v["lead"], "Lee Lead", "lee@x.localhost", "+44 7700 900", "GB", "REFERRAL")).Ok());
         }},
        {"PATCH", "/api/manage/crm/leads/{lead}", R"({"ownerId":"stf-admin2"})", [&] { EXPECT_TRUE(Await(o.AssignCrmLeadAsync(v["lead"], "stf-admin2")).Ok()); }},
        {"PATCH", "/api/manage/crm/leads/{lead}", R"({"status":"CONTACTED"})", [&] { EXPECT_TRUE(Await(o.SetCrmLeadStatusAsync(v["lead"], "CONTACTED")).Ok()); }},
        {"POST", "/api/manage/crm/notes", R"({"entityType":"LEAD","entityId":"{lead}","body":"=keen, call again"})", [&] {
             // The leading = is deliberate test data: the lead's page below has to give the note
             // back without escaping or trimming it.
             EXPECT_EQ(Await(o.AddCrmNoteAsync("LEAD", v["lead"], "=keen, call again")).Status(), 201);
         }},
        {"POST", "/api/manage/crm/tasks", R"({"entityType":"LEAD","entityId":"{lead}","title":"call back","dueAt":"2030-01-01T09:00:00.000Z","ownerId":"stf-crm"})", [&] {
             const auto r = Await(o.AddCrmTaskAsync("LEAD", v["lead"], "call back", "2030-01-01T09:00:00.000Z", "stf-crm"));
             ASSERT_EQ(r.Status(), 201);
             v["task"] = r.Value().Get(u"id").String();
         }},
        {"GET", "/api/manage/crm/leads/{lead}", "", [&] {
             const auto r = Await(o.FetchCrmLeadAsync(v["lead"]));
             ASSERT_TRUE(r.Ok());
             // REFERRAL and CONTACTED come from two separate PATCHes, so this also shows that the
             // later one did not undo the edit.
             EXPECT_EQ(r.Value().Lead.Source, QStringLiteral("REFERRAL"));
             EXPECT_EQ(r.Value().Lead.Status, QStringLiteral("CONTACTED"));
             ASSERT_EQ(r.Value().Notes.size(), 1);
             EXPECT_EQ(r.Value().Notes[0].Body, QStringLiteral("=keen, call again"));   // plain text, unchanged
             EXPECT_EQ(r.Value().Tasks.size(), 1);
         }},
        {"PATCH", "/api/manage/crm/tasks", R"({"id":"{task}","done":true})", [&] { EXPECT_TRUE(Await(o.SetCrmTaskDoneAsync(v["task"], true)).Ok()); }},
        {"POST", "/api/manage/crm/leads/{lead}", R"({"action":"convert"})", [&] {
             const auto r = Await(o.ConvertCrmLeadAsync(v["lead"]));
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             EXPECT_TRUE(r.Value().Invited);
             // Converting gives the person a client id of its own. The client rows below use this
             // one, not the lead's.
             v["converted"] = r.Value().ClientId;
         }},
        {"GET", "/api/manage/crm/clients?q=lee", "", [&] {
             const auto r = Await(o.FetchCrmClientsAsync("ALL", "", "ALL", "lee"));
             ASSERT_TRUE(r.Ok());
             // This client exists only since the conversion, so the row cannot move above it.
             ASSERT_EQ(r.Value().Rows.size(), 1);
             EXPECT_EQ(r.Value().Rows[0].Id, v["converted"]);
         }},
        {"GET", "/api/manage/crm/clients?kyc=APPROVED&format=csv", "", [&] {
             const auto r = Await(o.FetchCrmClientsCsvAsync("APPROVED", "", "", ""));
             ASSERT_TRUE(r.Ok());
             // Only the header line is checked, which holds whether or not the broker has an
             // approved client.
             EXPECT_TRUE(r.Value().Bytes.startsWith("Ref,Name"));
         }},
        {"GET", "/api/manage/crm/clients/{converted}", "", [&] {
             const auto r = Await(o.FetchCrmClientAsync(v["converted"]));
             ASSERT_TRUE(r.Ok());
             // The email was typed for the lead and has followed it into the client record.
             EXPECT_EQ(r.Value().Client.Email, QStringLiteral("lee@x.localhost"));
         }},
        {"PATCH", "/api/manage/crm/clients/{converted}", R"({"ownerId":"stf-crm"})", [&] { EXPECT_TRUE(Await(o.AssignCrmClientAsync(v["converted"], "stf-crm")).Ok()); }},
        {"GET", "/api/manage/crm/tickets?status=OPEN", "", [&] {
             const auto r = Await(o.FetchCrmTicketsAsync("OPEN"));
             ASSERT_TRUE(r.Ok());
             // Indexing the first row relies on the ticket made in the set-up still being open;
             // the reply that resolves it comes later.
             EXPECT_EQ(r.Value().Rows[0].Id, v["ticket"]);
             EXPECT_EQ(r.Value().Rows[0].ClientName, QStringLiteral("Tia Ticket"));
         }},
        {"GET", "/api/manage/crm/tickets/{ticket}", "", [&] { EXPECT_EQ(Await(o.FetchCrmTicketAsync(v["ticket"])).Value().Messages.size(), 1); }},
        {"POST", "/api/manage/crm/tickets/{ticket}", R"({"body":"paid today","resolve":true})", [&] {
             // Answer and resolution travel in one request. The row after this one sets the ticket
             // back to OPEN.
             EXPECT_TRUE(Await(o.ReplyCrmTicketAsync(v["ticket"], "paid today", true)).Ok());
         }},
        {"PATCH", "/api/manage/crm/tickets/{ticket}", R"({"status":"OPEN"})", [&] { EXPECT_TRUE(Await(o.SetCrmTicketStatusAsync(v["ticket"], "OPEN")).Ok()); }},
        {"GET", "/api/manage/crm/leverage-requests", "", [&] {
             const auto r = Await(o.FetchCrmLeverageAsync());
             ASSERT_TRUE(r.Ok());
             // The request was made with the number 500 and is read as text.
             EXPECT_EQ(r.Value().Rows[0].To, QStringLiteral("500"));
         }},
        {"PATCH", "/api/manage/crm/leverage-requests", R"({"id":"{lev}","action":"REJECT","reason":"too high"})", [&] {
             // A rejection carries its reason in the body; the payout approval below is sent
             // without one.
             EXPECT_TRUE(Await(o.ReviewCrmLeverageAsync(v["lev"], "REJECT", "too high")).Ok());
         }},
        {"GET", "/api/manage/crm/ib-payout-requests", "", [&] {
             const auto r = Await(o.FetchCrmIbPayoutsAsync());
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().Rows[0].Amount, QStringLiteral("30.00"));
         }},
        {"PATCH", "/api/manage/crm/ib-payout-requests", R"({"id":"{payout}","action":"APPROVE"})", [&] {
             EXPECT_TRUE(Await(o.ReviewCrmIbPayoutAsync(v["payout"], "APPROVE")).Ok());   // the partner asked, not this staff member
         }},
        {"POST", "/api/manage/leads", R"({"fullName":"Pat Plain","email":"pat@x.localhost","phone":"","country":"DE","source":"EXPO","notes":"met"})", [&] {
             const auto r = Await(o.CreateLeadAsync("Pat Plain", "pat@x.localhost", "", "DE", "EXPO", "met"));
             ASSERT_EQ(r.Status(), 201);
             // Plain leads have their own path and their own ids, so this one is kept apart from
             // {lead}.
             v["plain"] = r.Value().Get(u"id").String();
         }},
        {"PATCH", "/api/manage/leads/{plain}", R"({"status":"CONTACTED"})", [&] { EXPECT_TRUE(Await(o.SetLeadStatusAsync(v["plain"], "CONTACTED", std::nullopt)).Ok()); }},
        {"PATCH", "/api/manage/leads/{plain}", R"({"status":"CONVERTED","convertedAccountId":"5001"})", [&] {
             // The account number is sent only when it is given: the CONTACTED row passes nullopt
             // and its body has no convertedAccountId.
             EXPECT_TRUE(Await(o.SetLeadStatusAsync(v["plain"], "CONVERTED", QStringLiteral("5001"))).Ok());
         }},
        {"PATCH", "/api/manage/leads/{plain}", R"({"notes":"signed"})", [&] { EXPECT_TRUE(Await(o.SetLeadNotesAsync(v["plain"], "signed")).Ok()); }},
        {"PATCH", "/api/manage/leads/{plain}", R"({"assignedAdminId":"stf-crm"})", [&] { EXPECT_TRUE(Await(o.AssignLeadAsync(v["plain"], "stf-crm")).Ok()); }},
        {"GET", "/api/manage/leads", "", [&] {
             const auto r = Await(o.FetchLeadsAsync());
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value()[0].ConvertedAccountNumber, QStringLiteral("5001"));
             // The assignment sent the id stf-crm; the list answers with that member's email.
             EXPECT_EQ(r.Value()[0].AssignedAdminEmail, QStringLiteral("crm@ondel.localhost"));
         }},
        {"GET", "/api/manage/leads/assignees", "", [&] {
             const auto r = Await(o.FetchLeadAssigneesAsync());
             ASSERT_TRUE(r.Ok());
             // Looks for one pair and not for the exact list, since the broker's other staff may
             // be assignable as well.
             EXPECT_TRUE(r.Value().contains(backoffice::LeadAssignee{"stf-crm", "crm@ondel.localhost"}));
         }},
    };
    // The hash is still being filled while the table runs: {lead} has no value until the create
    // row has stored it, so the names cannot all be replaced up front.
    RunOpsTable(*broker, rows, v);
    EXPECT_DOUBLE_EQ(Balance(o, "5001"), ibBefore + 30);   // the approved payout, booked once
}

TEST_F(CrmOpsTest, WhileTheCrmIsOffOnlyItsSettingsAnswerAndWritesNeedTheCrmRight) {
    auto support = broker->Staff(QStringLiteral("support"));
    auto crm = broker->Staff(QStringLiteral("crm"));
    auto readonly = broker->Staff(QStringLiteral("readonly"));
    EXPECT_TRUE(Await(support.Office->FetchCrmLeadsAsync("", "", "", "")).Ok());   // reading needs no CRM right
    const auto denied = Await(support.Office->CreateCrmLeadAsync("No Right", "", "", "", "", ""));
    EXPECT_EQ(denied.Status(), 403);
    EXPECT_TRUE(denied.ErrorBody().contains(QStringLiteral("FORBIDDEN")));
    EXPECT_EQ(Await(support.Office->CreateLeadAsync("No Right", "", "", "", "", "")).Status(), 403);
    // The same call that support was refused, now from a member who holds the CRM right.
    EXPECT_EQ(Await(crm.Office->CreateCrmLeadAsync("With Right", "", "", "", "", "")).Status(), 201);
    const auto ro = Await(readonly.Office->AddCrmNoteAsync("LEAD", "x", "y"));
    // "x" is no lead made here, yet the answer is READ_ONLY: the member's right decides before the
    // lead is looked for.
    EXPECT_TRUE(ro.ErrorBody().contains(QStringLiteral("READ_ONLY")));

    ASSERT_EQ(broker->Control("/dev/crm", R"({"enabled":false})"), 200);
    const auto settings = Await(crm.Office->FetchCrmSettingsAsync());
    ASSERT_TRUE(settings.Ok());
    // The settings call itself still succeeds while the CRM is off; the gate reads the switch from
    // the answer, not from whether the call worked.
    EXPECT_FALSE(backoffice::CrmGate::IsEnabled(settings));
    const auto off = Await(crm.Office->FetchCrmLeadsAsync("", "", "", ""));
    EXPECT_EQ(off.Status(), 403);
    EXPECT_EQ(Await(crm.Office->FetchCrmTicketsAsync("")).Status(), 403);
    // This member could create a lead a few lines above, so the 403 comes from the switch and not
    // from a right.
    EXPECT_EQ(Await(crm.Office->CreateCrmLeadAsync("Off", "", "", "", "", "")).Status(), 403);
    EXPECT_TRUE(Await(crm.Office->FetchLeadsAsync()).Ok());   // the plain lead list is no part of the CRM
    // The broker is shared by the whole suite, so the CRM has to be on again for the other tests.
    ASSERT_EQ(broker->Control("/dev/crm", R"({"enabled":true})"), 200);
}

TEST_F(CrmOpsTest, AnIbPayoutIsApprovedOnlyByAnotherStaffMemberAndOnlyOnce) {
    auto first = broker->Staff(QStringLiteral("admin2"));
    auto second = broker->Staff(QStringLiteral("admin"));
    // Both accounts start at zero, so the balance at the end is exactly what was paid out.
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7311","owner":"cli-pay","balance":0})"), 200);
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7312","owner":"cli-ib2","balance":0})"), 200);
    const QString link = Await(first.Office->CreateIbRelationshipAsync("7312", "7311", "PERCENTAGE", 10)).Value().Get(u"id").String();
    // The amount owed is booked directly, so the 10 percent of the relationship plays no part in
    // the 42.50.
    broker->Control("/dev/ib-commission", QStringLiteral(R"({"relationshipId":"%1","amount":"42.50"})").arg(link));
    const auto asked = Await(first.Office->PayIbCommissionAsync(link));
    // 202 and not 200: the call only files a request, and no money moves until somebody else
    // approves it.
    ASSERT_EQ(asked.Status(), 202);
    const QString payout = asked.Value().Get(u"requestId").String();
    EXPECT_EQ(Await(first.Office->PayIbCommissionAsync(link)).Status(), 400);   // already waiting: nothing more is owed
    const auto own = Await(first.Office->ReviewCrmIbPayoutAsync(payout, "APPROVE"));
    EXPECT_EQ(own.Status(), 403);
    EXPECT_TRUE(own.ErrorBody().contains(QStringLiteral("OWN_REQUEST")));
    EXPECT_TRUE(Await(second.Office->ReviewCrmIbPayoutAsync(payout, "APPROVE")).Ok());
    // A second approval conflicts, and the balance below, 42.50 and not 85, shows that it paid
    // nothing.
    EXPECT_EQ(Await(second.Office->ReviewCrmIbPayoutAsync(payout, "APPROVE")).Status(), 409);
    EXPECT_DOUBLE_EQ(Balance(*first.Office, "7312"), 42.5);
    // The list is copied out because the answer it comes from is a temporary that ends with this
    // statement.
    const auto links = Await(first.Office->FetchIbRelationshipsAsync()).Value();
    const auto it = std::find_if(links.cbegin(), links.cend(), [&](const auto& l) { return l.Id == link; });
    ASSERT_NE(it, links.cend());
    // Approval clears what was owed and stamps the time; a request still waiting would not have
    // done so.
    EXPECT_EQ(it->PendingCommission, 0);
    EXPECT_FALSE(it->LastPayoutAt.isEmpty());
}

TEST(CrmAnswers, QueriesSkipOnlyAllInCapitalsAndEscapeFreeTextAsOneValue) {
    EXPECT_EQ(ClientAnswers::CrmLeadsQuery("ALL", "", "ALL", ""), QString());
    // The format is appended with ? when no filter is left and with & after one, as the APPROVED
    // case below shows.
    EXPECT_EQ(ClientAnswers::CrmCsv(ClientAnswers::CrmLeadsQuery("ALL", "", "ALL", "")), QStringLiteral("?format=csv"));
    EXPECT_EQ(ClientAnswers::CrmLeadsQuery("NEW", "", "ALL", "smith jr"), QStringLiteral("?status=NEW&q=smith%20jr"));
    // Only the exact word ALL is dropped. In small letters it is an ordinary value and goes to the
    // server, which finds no lead with that status.
    EXPECT_EQ(ClientAnswers::CrmLeadsQuery("all", "", "", ""), QStringLiteral("?status=all"));
    // Unescaped, & would start a new parameter and # would end the query. The é travels as its two
    // UTF-8 bytes, C3 and A9.
    EXPECT_EQ(ClientAnswers::CrmLeadsQuery("", "", "", "a&b=c#d é"), QStringLiteral("?q=a%26b%3Dc%23d%20%C3%A9"));
    EXPECT_EQ(ClientAnswers::CrmCsv(ClientAnswers::CrmClientsQuery("APPROVED", "", "", "")), QStringLiteral("?kyc=APPROVED&format=csv"));
    EXPECT_EQ(ClientAnswers::CrmTicketsQuery("ALL"), QString());
    // nullopt leaves the key out, while a single blank counts as a value and is not trimmed away.
    EXPECT_EQ(ClientAnswers::CrmQuery({{"k", std::nullopt}, {"x", QStringLiteral(" ")}}), QStringLiteral("?x=%20"));
}

TEST(CrmAnswers, OnlyAnObjectWithARowsArrayIsALeadListAndAssigneesNeedBothTexts) {
    using R = api::ApiResult<io::JsonElement>;
    const auto json = [](const char* text) { return io::ParseJson(QByteArray(text)); };
    // A bare array, an object without rows, rows that are an object, and no JSON at all: none of
    // them may pass for an empty lead list.
    for (const char* answer : {"[]", "{}", R"({"rows":{}})", ""}) {
        const auto r = ClientAnswers::LeadList(R::Success(json(answer), 200), QStringLiteral("/api/manage/crm/leads"));
        EXPECT_FALSE(r.Ok()) << answer;
        EXPECT_EQ(r.Error(), ClientAnswers::NoLeadList);
        // The status stays 200 although the result is a failure, so callers have to ask Ok() and
        // not the status.
        EXPECT_EQ(r.Status(), 200);
    }
    EXPECT_TRUE(ClientAnswers::LeadList(R::Success(json(R"({"rows":[]})"), 200), QString()).Ok());
    const auto failed = ClientAnswers::LeadList(R::Fail("no", 503, R"({"code":"X"})"), QString());
    EXPECT_EQ(failed.Status(), 503);
    // An answer that had already failed keeps its status but loses its body on the way through.
    EXPECT_TRUE(failed.ErrorBody().isEmpty());

    const QList<backoffice::LeadAssignee> one{{"a1", "a@x"}};
    EXPECT_EQ(ClientAnswers::ParseAssignees(json(R"({"rows":[{"id":"a1","email":"a@x"}]})")), one);
    // Entries that do not fit are skipped one by one: a number as id, a plain text and an empty
    // email drop out, and a1 remains.
    EXPECT_EQ(ClientAnswers::ParseAssignees(json(R"([{"id":"a1","email":"a@x"},{"id":5,"email":"b@x"},"c",{"id":"d","email":""}])")), one);
    // Under any other key than rows the entries are not looked for, and the result is empty
    // instead of an error.
    EXPECT_TRUE(ClientAnswers::ParseAssignees(json(R"({"items":[{"id":"a1","email":"a@x"}]})")).isEmpty());
}

}  // namespace
}  // namespace ondel::test
