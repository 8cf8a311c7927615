/*
 * Passes one JSON value through the readers of client, staff, money and dashboard records, then
 * calls members that compute something from what was read. Readers that may give nothing are
 * tested before their result is used, and lists are walked row by row. The sign-in outcome and the
 * two-factor setup are also printed to a stream in memory. The calls share only the input, so
 * their order does not matter, apart from the printing, which needs both objects built first.
 */
#include "StaffRecordsFuzzII.h"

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

#include <sstream>

namespace ondel::fuzz {

using namespace backoffice;

// CrmGate takes an API result and not bare settings, so the settings read from the row are first
// wrapped as a success with status 200.
void ReadStaffRecordsII(const io::JsonElement& row) {
    (void)CrmGate::IsEnabled(api::ApiResult<CrmSettings>::Success(CrmSettings::FromJson(row), 200));
    (void)CrmOwner::Short(row, u"owner");
    (void)CrmJson::Txt(row, u"amount");
    // Both the list and its rows can be missing: no list skips the loop, and an empty one runs it
    // zero times.
    if (const auto leads = CrmLeadList::FromJson(row))
        for (const CrmLead& lead : leads->Rows)
            (void)lead.OwnerHandle();
    (void)CrmLeadDetail::FromJson(row);
    (void)CrmConvertResult::FromJson(row);
    for (const CrmClientRow& client : CrmClientList::FromJson(row).Rows)
        (void)client.OwnerHandle();
    (void)CrmClientDetail::FromJson(row);
    (void)CrmTicketList::FromJson(row);
    (void)CrmTicketDetail::FromJson(row);
    (void)CrmLeverageList::FromJson(row);
    (void)CrmIbPayoutList::FromJson(row);
    (void)ManageAuditRow::ListFromJson(row);
    (void)AuditEntry::FromJson(row);
    (void)AuditEntry::ListFromJson(row.Get(u"rows"));
    (void)ManageNotification::FromJson(row);
    if (const auto shell = ShellInfo::FromJson(row))
        (void)shell->Allows(QStringLiteral("DEAL"));
    // The typed name is fixed, so the outcome varies with the row alone.
    const auto outcome = ManageLoginOutcome::Outcome(row, QStringLiteral("typed@x"));
    // The setup takes its values by position. The first two are texts from the same helper, so
    // swapping them would still compile.
    const TwoFactorSetup setup{CrmJson::Txt(row, u"secret"), CrmJson::Txt(row, u"uri"),
                               TwoFactorSetup::PngFromDataUri(CrmJson::Txt(row, u"qrCodeDataUri"))};
    std::ostringstream printed;
    PrintTo(outcome, &printed);
    PrintTo(setup, &printed);
    (void)AdminSessionRow::FromJson(row);
    (void)SearchHit::ListFromJson(row);
    (void)ManageAdmins::FromJson(row);
    for (const StaffSignIn& signIn : StaffSignIns::FromJson(row).SignIns)
        (void)signIn.Blocked();
    (void)LeadAssignee::ListFromJson(row);
    (void)DashboardInfo::FromJson(row);
    // IsStaff is reached only for a request that is not marked.
    for (const FundsRequest& request : FundsRequests::FromJson(row).Rows)
        (void)(request.IsMarked() || request.IsStaff());
    (void)KycRequest::FromJson(row);
    (void)ClientKycRequest::FromJson(row);
    (void)LiveAccountRequest::FromJson(row);
    (void)PortalRegistration::FromJson(row);
    (void)PaymentMethod::FromJson(row);
    (void)TransferRow::FromJson(row);
    (void)IbRelationship::FromJson(row);
    (void)Lead::FromJson(row);
    (void)ReportSummary::FromJson(row);
    (void)ReportTable::FromCsv(QStringLiteral("fuzz"), CrmJson::Txt(row, u"csv"));
}

}  // namespace ondel::fuzz
