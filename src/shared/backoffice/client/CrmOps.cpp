/*
 * Carries the CRM screens' traffic: leads, clients, notes, tasks, tickets, leverage and payout
 * requests, and a separate plain lead list. Reads join a path with filters or an id and turn the
 * answer into a typed record; the CSV exports return a download. Writes put their fields in a JSON
 * object and send it under an entry of C, with the record's id either in that entry or in the
 * body. Except for the lead conversion, writes return the raw JSON result. Nothing is cached here,
 * so a caller that wants to see the effect of a write has to fetch again.
 */
#include "shared/backoffice/client/BackOfficeClient.h"

#include <QCoroCore>

namespace ondel::backoffice {

using api::ApiClient;
using api::JsonBody;

namespace {

// The base for the list, the CSV export and the single lead alike, so a change here moves these
// three reads together. Writes take their route from C instead.
const QString CrmLeadsPath = QStringLiteral("/api/manage/crm/leads");
const QString CrmClientsPath = QStringLiteral("/api/manage/crm/clients");
const QString CrmTicketsPath = QStringLiteral("/api/manage/crm/tickets");
// A different resource from CrmLeadsPath, with its own record type (Lead) and its own write
// entries. The two families of methods must not be mixed.
const QString PlainLeadsPath = QStringLiteral("/api/manage/leads");

}  // namespace

BackOfficeClient::Task<CrmSettings> BackOfficeClient::FetchCrmSettingsAsync(std::stop_token cancel) {
    const Result<Json> r = co_await Get(CrmSettingsPath, cancel);
    co_return Record<CrmSettings>(r, CrmSettingsPath, &CrmSettings::FromJson);
}

BackOfficeClient::Task<CrmLeadList> BackOfficeClient::FetchCrmLeadsAsync(QString status, QString source, QString owner, QString text,
                                                                       std::stop_token cancel) {
    // The path is kept in a variable because it is needed twice, for the request and for the
    // answer check.
    const QString path = CrmLeadsPath + ClientAnswers::CrmLeadsQuery(status, source, owner, text);
    const Result<Json> r = co_await Get(path, cancel);
    // Uses LeadList instead of Record, because a successful answer without a "rows" array has to
    // fail and not show up as an empty list.
    co_return ClientAnswers::LeadList(r, path);
}

BackOfficeClient::Task<ApiClient::Download> BackOfficeClient::FetchCrmLeadsCsvAsync(QString status, QString source, QString owner,
                                                                                   QString text, std::stop_token cancel) {
    // The filter query is built first and CrmCsv then turns it into the export query. Sharing
    // CrmLeadsQuery with the list read keeps both on the same filter rules. The answer is fetched
    // as bytes, so no JSON parser is involved.
    co_return co_await _api.GetBytesAsync(CrmLeadsPath + ClientAnswers::CrmCsv(ClientAnswers::CrmLeadsQuery(status, source, owner, text)),
                                          cancel);
}

BackOfficeClient::Task<CrmLeadDetail> BackOfficeClient::FetchCrmLeadAsync(QString leadId, std::stop_token cancel) {
    // The empty third argument is the slot for a path suffix after the id; FetchGroupSymbolsAsync
    // fills the same slot with "/symbols".
    co_return co_await RecordAtAsync<CrmLeadDetail>(CrmLeadsPath, leadId, {}, &CrmLeadDetail::FromJson, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::CreateCrmLeadAsync(QString fullName, QString email, QString phone,
                                                                             QString country, QString source, QString ownerId,
                                                                             std::stop_token cancel) {
    // The six keys are put in whether or not their text is empty, so a form field left blank still
    // reaches the body.
    JsonBody::Object body{{"fullName", fullName}, {"email", email},   {"phone", phone},
                          {"country", country},   {"source", source}, {"ownerId", ownerId}};
    co_return co_await Send({C::CrmLeadCreate}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::EditCrmLeadAsync(QString leadId, QString fullName, QString email,
                                                                           QString phone, QString country, QString source,
                                                                           std::stop_token cancel) {
    // There is no "ownerId" here on purpose of the split: contact details, owner and status are
    // three calls to the same C::CrmLeadUpdate, each sending only its own keys. Adding the owner
    // here would let an edit of a phone number also write an owner the caller did not mean to
    // change.
    JsonBody::Object body{{"fullName", fullName}, {"email", email}, {"phone", phone}, {"country", country}, {"source", source}};
    co_return co_await Send({C::CrmLeadUpdate, leadId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::AssignCrmLeadAsync(QString leadId, QString ownerId, std::stop_token cancel) {
    // A body with this single key is what makes the shared update an assignment; the contact
    // fields stay unmentioned.
    JsonBody::Object body{{"ownerId", ownerId}};
    co_return co_await Send({C::CrmLeadUpdate, leadId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetCrmLeadStatusAsync(QString leadId, QString status,
                                                                                 std::stop_token cancel) {
    // The status is passed on as given, with no check against a list of known values.
    JsonBody::Object body{{"status", status}};
    co_return co_await Send({C::CrmLeadUpdate, leadId}, std::move(body), cancel);
}

BackOfficeClient::Task<CrmConvertResult> BackOfficeClient::ConvertCrmLeadAsync(QString leadId, std::stop_token cancel) {
    // The lead's id travels in the write entry, so the body only has to name the action.
    JsonBody::Object body{{"action", "convert"}};
    const Result<Json> r = co_await Send({C::CrmLeadAction, leadId}, std::move(body), cancel);
    // Record is given the plain leads path, without the id, while the request itself went where
    // C::CrmLeadAction points.
    co_return Record<CrmConvertResult>(r, CrmLeadsPath, &CrmConvertResult::FromJson);
}

BackOfficeClient::Task<CrmClientList> BackOfficeClient::FetchCrmClientsAsync(QString kyc, QString stage, QString owner, QString text,
                                                                           std::stop_token cancel) {
    // Clients are filtered by kyc and stage where leads use status and source. The arguments are
    // four strings in a row, so swapping two of them would compile and filter on the wrong field.
    const QString path = CrmClientsPath + ClientAnswers::CrmClientsQuery(kyc, stage, owner, text);
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<CrmClientList>(r, path, &CrmClientList::FromJson);
}

BackOfficeClient::Task<ApiClient::Download> BackOfficeClient::FetchCrmClientsCsvAsync(QString kyc, QString stage, QString owner,
                                                                                     QString text, std::stop_token cancel) {
    // Works like the lead export: the list's own query builder runs first, then CrmCsv, so the
    // list and the file start from the same four filters.
    co_return co_await _api.GetBytesAsync(CrmClientsPath + ClientAnswers::CrmCsv(ClientAnswers::CrmClientsQuery(kyc, stage, owner, text)),
                                          cancel);
}

BackOfficeClient::Task<CrmClientDetail> BackOfficeClient::FetchCrmClientAsync(QString clientId, std::stop_token cancel) {
    co_return co_await RecordAtAsync<CrmClientDetail>(CrmClientsPath, clientId, {}, &CrmClientDetail::FromJson, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::AssignCrmClientAsync(QString clientId, QString ownerId,
                                                                               std::stop_token cancel) {
    // Only the owner is sent; this is the one client field that can be changed from here.
    JsonBody::Object body{{"ownerId", ownerId}};
    co_return co_await Send({C::CrmClientUpdate, clientId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::AddCrmNoteAsync(QString entityType, QString entityId, QString body,
                                                                          std::stop_token cancel) {
    // The object is called note because the parameter body already holds the text. One write
    // serves different kinds of record: entityType and entityId together say what the note hangs
    // on, so they have to be passed as a matching pair.
    JsonBody::Object note{{"entityType", entityType}, {"entityId", entityId}, {"body", body}};
    co_return co_await Send({C::CrmNote}, std::move(note), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::AddCrmTaskAsync(QString entityType, QString entityId, QString title,
                                                                          QString dueAt, QString ownerId, std::stop_token cancel) {
    // dueAt is text and is not parsed or converted here, so the caller must already have it in the
    // form the server reads.
    JsonBody::Object body{{"entityType", entityType}, {"entityId", entityId}, {"title", title}, {"dueAt", dueAt}, {"ownerId", ownerId}};
    co_return co_await Send({C::CrmTaskCreate}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetCrmTaskDoneAsync(QString taskId, bool done, std::stop_token cancel) {
    // The task's id goes in the body, unlike lead and ticket updates, which carry it in the write
    // entry. The flag is sent as a value, so false reopens a task through the same call.
    JsonBody::Object body{{"id", taskId}, {"done", done}};
    co_return co_await Send({C::CrmTaskUpdate}, std::move(body), cancel);
}

BackOfficeClient::Task<CrmTicketList> BackOfficeClient::FetchCrmTicketsAsync(QString status, std::stop_token cancel) {
    // An own query builder takes the single status filter, and the joined path also goes to
    // Record.
    const QString path = CrmTicketsPath + ClientAnswers::CrmTicketsQuery(status);
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<CrmTicketList>(r, path, &CrmTicketList::FromJson);
}

BackOfficeClient::Task<CrmTicketDetail> BackOfficeClient::FetchCrmTicketAsync(QString ticketId, std::stop_token cancel) {
    co_return co_await RecordAtAsync<CrmTicketDetail>(CrmTicketsPath, ticketId, {}, &CrmTicketDetail::FromJson, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::ReplyCrmTicketAsync(QString ticketId, QString body, bool resolve,
                                                                              std::stop_token cancel) {
    // Text and resolve flag travel in one request, so a reply that also settles the ticket does
    // not need a second call that could fail on its own.
    JsonBody::Object reply{{"body", body}, {"resolve", resolve}};
    co_return co_await Send({C::CrmTicketReply, ticketId}, std::move(reply), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetCrmTicketStatusAsync(QString ticketId, QString status,
                                                                                  std::stop_token cancel) {
    // Changes the status without adding a reply; ReplyCrmTicketAsync is the call that carries
    // text.
    JsonBody::Object body{{"status", status}};
    co_return co_await Send({C::CrmTicketUpdate, ticketId}, std::move(body), cancel);
}

BackOfficeClient::Task<CrmLeverageList> BackOfficeClient::FetchCrmLeverageAsync(std::stop_token cancel) {
    // Crm is the shared front part of the path, and the text appended here has no leading slash.
    const QString path = Crm + QStringLiteral("leverage-requests");
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<CrmLeverageList>(r, path, &CrmLeverageList::FromJson);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::ReviewCrmLeverageAsync(QString requestId, QString action, QString reason,
                                                                                 std::stop_token cancel) {
    // The decision is the action text and the request is found by the "id" in the body. The reason
    // key is present even when the reason is empty.
    JsonBody::Object body{{"id", requestId}, {"action", action}, {"reason", reason}};
    co_return co_await Send({C::CrmLeverageRequests}, std::move(body), cancel);
}

BackOfficeClient::Task<CrmIbPayoutList> BackOfficeClient::FetchCrmIbPayoutsAsync(std::stop_token cancel) {
    const QString path = Crm + QStringLiteral("ib-payout-requests");
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<CrmIbPayoutList>(r, path, &CrmIbPayoutList::FromJson);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::ReviewCrmIbPayoutAsync(QString requestId, QString action,
                                                                                 std::stop_token cancel) {
    // Same shape as the leverage decision but with no reason key, so a caller has no way to pass
    // one along.
    JsonBody::Object body{{"id", requestId}, {"action", action}};
    co_return co_await Send({C::CrmIbPayoutRequests}, std::move(body), cancel);
}

// ---- the plain lead list ----

BackOfficeClient::Task<QList<Lead>> BackOfficeClient::FetchLeadsAsync(std::stop_token cancel) {
    // ListAsync is given the parser for one row and the method returns the list of them, so no
    // Record step is needed.
    co_return co_await _api.ListAsync<Lead>(PlainLeadsPath, &Lead::FromJson, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::CreateLeadAsync(QString fullName, QString email, QString phone,
                                                                          QString country, QString source, QString notes,
                                                                          std::stop_token cancel) {
    // Close to the CRM lead body, but the last key is "notes" where the CRM version sends
    // "ownerId". An owner is set separately, through AssignLeadAsync.
    JsonBody::Object body{{"fullName", fullName}, {"email", email},   {"phone", phone},
                          {"country", country},   {"source", source}, {"notes", notes}};
    co_return co_await Send({C::LeadCreate}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetLeadStatusAsync(QString leadId, QString status,
                                                                             std::optional<QString> convertedAccountId,
                                                                             std::stop_token cancel) {
    JsonBody::Object body{{"status", status}};
    // Tests only for presence: nullopt gives a body with just "status", while an account id adds
    // "convertedAccountId" beside it. An optional holding "" still adds the key, so pass nullopt
    // when there is no account.
    if (convertedAccountId)
        body.emplace_back(QStringLiteral("convertedAccountId"), *convertedAccountId);
    co_return co_await Send({C::LeadUpdate, leadId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetLeadNotesAsync(QString leadId, QString notes, std::stop_token cancel) {
    // Sends the whole notes text, not an addition to it; a caller that wants to append has to join
    // the old and new text first.
    JsonBody::Object body{{"notes", notes}};
    co_return co_await Send({C::LeadUpdate, leadId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::AssignLeadAsync(QString leadId, QString adminId, std::stop_token cancel) {
    // The key here is "assignedAdminId", where the CRM lead update uses "ownerId" for its owner.
    JsonBody::Object body{{"assignedAdminId", adminId}};
    co_return co_await Send({C::LeadUpdate, leadId}, std::move(body), cancel);
}

BackOfficeClient::Task<QList<LeadAssignee>> BackOfficeClient::FetchLeadAssigneesAsync(std::stop_token cancel) {
    const QString path = PlainLeadsPath + QStringLiteral("/assignees");
    const Result<Json> r = co_await Get(path, cancel);
    // ParseAssignees gets the whole answer and returns the finished list, so this read passes
    // through Record as one value and not row by row.
    co_return Record<QList<LeadAssignee>>(r, path, &ClientAnswers::ParseAssignees);
}

}  // namespace ondel::backoffice
