// Which readers refuse input that is not an object, beside those that read their fallbacks from it.
#include "shared/backoffice/records/CrmClientList.h"
#include "shared/backoffice/records/CrmLeadList.h"
#include "shared/backoffice/records/CrmLeverageList.h"
#include "shared/backoffice/records/CrmTicketList.h"
#include "shared/backoffice/records/DashboardInfo.h"
#include "shared/backoffice/records/FundsRequest.h"
#include "shared/backoffice/records/KycRequest.h"
#include "shared/backoffice/records/Lead.h"
#include "shared/backoffice/records/ManageAdmin.h"
#include "shared/backoffice/records/ManageAuditRow.h"
#include "shared/backoffice/records/PaymentMethod.h"
#include "shared/backoffice/records/SearchHit.h"
#include "shared/backoffice/records/ShellInfo.h"
#include "shared/backoffice/records/StaffSession.h"

#include "RecordsJson.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ondel::backoffice;
using ondel::io::JsonElement;

namespace {

// JSON texts rather than parsed elements, so that each check parses its own input and a failure
// message can print it.
const char* const kNotObjects[] = {"[]", "\"x\"", "5", "null"};

// A refusing reader: the reason it gives, empty when it read a record.
template <typename Reader>
std::function<QString(const JsonElement&)> Refusing(Reader read) {
    // The reader is captured by value, so the function outlives this call. Each reader returns a
    // result of a different record type; reducing it to the refusal text gives them one signature,
    // which lets them share a table.
    return [read](const JsonElement& v) { return read(v).Refusal(); };
}

// A never-failing reader: whether it gave the record of fallbacks.
template <typename Record>
std::function<bool(const JsonElement&)> Fallbacks(Record (*read)(const JsonElement&)) {
    // The comparison is with what the same reader makes of an empty object, not with a
    // default-constructed record. It therefore proves that a non-object is read like {} but says
    // nothing about the fallback values themselves. Record is deduced from the reader's return
    // type and needs an equality operator.
    return [read](const JsonElement& v) { return read(v) == read(J("{}")); };
}

}  // namespace

// A reader belongs in this table when a non-object must stop the read with a reason, and in the
// next test's table when it must yield a usable record instead. Moving a reader from one behaviour
// to the other means moving its row.
TEST(RecordsIIRefusals, ObjectRequiredReadersRefuseEveryOtherKind) {
    // DashMoney::FromJson also takes the name of the member to read, so its row binds "net7d" in a
    // lambda instead of going through Refusing.
    const std::pair<const char*, std::function<QString(const JsonElement&)>> readers[] = {
        {"ManageAuditRow", Refusing(ManageAuditRow::FromJson)},
        {"AuditEntry", Refusing(AuditEntry::FromJson)},
        {"ShellInfo", Refusing(ShellInfo::FromJson)},
        {"ManageAdmin", Refusing(ManageAdmin::FromJson)},
        {"ManageAdmins", Refusing(ManageAdmins::FromJson)},
        {"PortalRegistration", Refusing(PortalRegistration::FromJson)},
        {"DashboardInfo", Refusing(DashboardInfo::FromJson)},
        {"DashClientTotals", Refusing(DashClientTotals::FromJson)},
        {"DashCurrencyTotals", Refusing(DashCurrencyTotals::FromJson)},
        {"DashMoney", [](const JsonElement& v) { return DashMoney::FromJson(v, u"net7d").Refusal(); }},
    };
    for (const auto& [name, read] : readers) {
        // An empty object must be accepted by each of these readers: they insist on the object
        // itself but not on a member inside it. Without this check a reader that refused
        // everything would pass the loop below.
        EXPECT_EQ(read(J("{}")), "") << name;
        for (const char* input : kNotObjects) {
            const QString reason = read(J(input));
            // Only the word "object" is looked for, so the rest of the wording may change without
            // breaking this test. An empty reason, which means a record was read, fails here too.
            EXPECT_TRUE(reason.contains("object")) << name << " on " << input << ": " << reason.toStdString();
        }
    }
}

// These readers have no way to report a bad kind in this test: the only thing checked is that the
// outcome equals the fallback one. A caller of such a reader cannot tell a null answer from an
// empty object by the record it gets.
TEST(RecordsIIRefusals, TolerantReadersGiveTheirFallbacksOnTheSameInputs) {
    // Rows with their own lambda do not fit Fallbacks. CrmLeadList returns a result that must be
    // Ok before it is dereferenced, and it is compared with a default-constructed list. The list
    // readers, BookedBalance::Of and CrmJson::Txt have no record to compare, so an empty list or
    // text counts as their fallback.
    const std::pair<const char*, std::function<bool(const JsonElement&)>> readers[] = {
        {"CrmSettings", Fallbacks(CrmSettings::FromJson)},
        {"CrmOwner", Fallbacks(CrmOwner::FromJson)},
        {"CrmLead", Fallbacks(CrmLead::FromJson)},
        {"CrmLeadList",
         [](const JsonElement& v) { return CrmLeadList::FromJson(v).Ok() && *CrmLeadList::FromJson(v) == CrmLeadList{}; }},
        {"CrmLeadDetail", Fallbacks(CrmLeadDetail::FromJson)},
        {"CrmConvertResult", Fallbacks(CrmConvertResult::FromJson)},
        {"CrmNote", Fallbacks(CrmNote::FromJson)},
        {"CrmTask", Fallbacks(CrmTask::FromJson)},
        {"CrmActivity", Fallbacks(CrmActivity::FromJson)},
        {"CrmClientRow", Fallbacks(CrmClientRow::FromJson)},
        {"CrmClientCounts", Fallbacks(CrmClientCounts::FromJson)},
        {"CrmClientList", Fallbacks(CrmClientList::FromJson)},
        {"CrmClientHead", Fallbacks(CrmClientHead::FromJson)},
        {"CrmClientAccount", Fallbacks(CrmClientAccount::FromJson)},
        {"CrmLifetime", Fallbacks(CrmLifetime::FromJson)},
        {"CrmClientDetail", Fallbacks(CrmClientDetail::FromJson)},
        {"CrmTicketRow", Fallbacks(CrmTicketRow::FromJson)},
        {"CrmTicketList", Fallbacks(CrmTicketList::FromJson)},
        {"CrmTicketMessage", Fallbacks(CrmTicketMessage::FromJson)},
        {"CrmTicketHead", Fallbacks(CrmTicketHead::FromJson)},
        {"CrmTicketDetail", Fallbacks(CrmTicketDetail::FromJson)},
        {"TicketHit", Fallbacks(TicketHit::FromJson)},
        {"CrmLeverageRow", Fallbacks(CrmLeverageRow::FromJson)},
        {"CrmLeverageList", Fallbacks(CrmLeverageList::FromJson)},
        {"CrmIbPayoutRow", Fallbacks(CrmIbPayoutRow::FromJson)},
        {"CrmIbPayoutList", Fallbacks(CrmIbPayoutList::FromJson)},
        {"ManageNotification", Fallbacks(ManageNotification::FromJson)},
        {"AdminSessionRow", Fallbacks(AdminSessionRow::FromJson)},
        {"StaffSignIns", Fallbacks(StaffSignIns::FromJson)},
        {"DashExtras", Fallbacks(DashExtras::FromJson)},
        {"FundsRequest", Fallbacks(FundsRequest::FromJson)},
        {"KycRequest", Fallbacks(KycRequest::FromJson)},
        {"ClientKycRequest", Fallbacks(ClientKycRequest::FromJson)},
        {"LiveAccountRequest", Fallbacks(LiveAccountRequest::FromJson)},
        {"PaymentMethod", Fallbacks(PaymentMethod::FromJson)},
        {"TransferRow", Fallbacks(TransferRow::FromJson)},
        {"IbRelationship", Fallbacks(IbRelationship::FromJson)},
        {"Lead", Fallbacks(Lead::FromJson)},
        {"ReportSummary", Fallbacks(ReportSummary::FromJson)},
        {"LeadAssignee", [](const JsonElement& v) { return LeadAssignee::ListFromJson(v).isEmpty(); }},
        {"SearchHit", [](const JsonElement& v) { return SearchHit::ListFromJson(v).isEmpty(); }},
        {"BookedBalance", [](const JsonElement& v) { return BookedBalance::Of(v).isEmpty(); }},
        {"CrmJson.Txt", [](const JsonElement& v) { return CrmJson::Txt(v, u"a").isEmpty(); }},
    };
    // Each reader meets each input, and the failure message names both, because the loop has no
    // other trace to tell one pair from another.
    for (const auto& [name, fallbacks] : readers)
        for (const char* input : kNotObjects)
            EXPECT_TRUE(fallbacks(J(input))) << name << " on " << input;
}
