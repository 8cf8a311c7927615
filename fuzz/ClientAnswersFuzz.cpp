/*
 * Feeds one parsed JSON element to the readers of client-money, onboarding, partner and CRM
 * answers, then passes the records they return on to menus, figures, exports and request builders.
 * The element is first taken as a single answer and, where it is an array, also as a list of rows,
 * with the same item read as several record types. Later it is written back to text, which serves
 * as an error body, a filter value and typed form input. Nothing is compared here; the results are
 * dropped.
 */
#include "ClientAnswersFuzz.h"

#include "shared/backoffice/client/ClientAnswers.h"
#include "shared/backoffice/crm/CrmLeadMenu.h"
#include "shared/backoffice/crm/CrmText.h"
#include "shared/backoffice/crm/LeadCsv.h"
#include "shared/backoffice/crm/LeadFigures.h"
#include "shared/backoffice/crm/LeadMenu.h"
#include "shared/backoffice/money/FundsFlow.h"
#include "shared/backoffice/money/FundsHistory.h"
#include "shared/backoffice/money/FundsKpis.h"
#include "shared/backoffice/money/FundsMenu.h"
#include "shared/backoffice/money/FundsQueue.h"
#include "shared/backoffice/money/FundsTransfer.h"
#include "shared/backoffice/money/FundsView.h"
#include "shared/backoffice/money/StaffFundsForm.h"
#include "shared/backoffice/money/StaffFundsFormData.h"
#include "shared/backoffice/money/StaffFundsResult.h"
#include "shared/backoffice/onboarding/KycImpact.h"
#include "shared/backoffice/onboarding/LarApproval.h"
#include "shared/backoffice/onboarding/LarScreen.h"
#include "shared/backoffice/onboarding/PasswordResetOutcome.h"
#include "shared/backoffice/onboarding/Registrations.h"
#include "shared/backoffice/partners/IbCsv.h"
#include "shared/backoffice/partners/IbFigures.h"
#include "shared/backoffice/partners/IbImpact.h"

#include <QTimeZone>

namespace ondel::fuzz {

using namespace backoffice;
using R = api::ApiResult<io::JsonElement>;

void ReadClientAnswers(const io::JsonElement& root) {
    // The view stays in a local because both row loops and the figures between them use its rows.
    const FundsView view = FundsView::FromJson(root);
    // The extra data is looked up by the row's own id, and the step computed by StepOf goes
    // directly into StepText, so the wording is tried on steps that the row and the view's
    // approval settings really lead to.
    for (const FundsRequest& row : view.Base.Rows) {
        (void)FundsView::KycNotVerified(row, view.ExtraFor(row.Id));
        (void)FundsFlow::StepText(row, FundsFlow::StepOf(row, view.Base.CurrentAdminId, view.Base.WithdrawalApproval, true, false));
        (void)BookedBalance::Text(row.BookedBalanceAfter);
    }
    (void)FundsKpis::FromRows(view.Base.Rows, QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()));
    // The queue's rows through its menu, impacts, date filter and export.
    FundsFilter95 filter;
    // The range key is set by hand and the epoch serves as "now", so the date test depends on the
    // row's creation time alone and not on the day the fuzzer runs.
    filter.RangeKey = QStringLiteral("7D");
    // Here the step is fixed at Confirm for every row instead of coming from StepOf, so the menu
    // must also cope with a row whose own state does not fit that step.
    for (const FundsRequest& row : view.Base.Rows) {
        (void)FundsMenu::Build(row, FundsStep::Confirm, false, {});
        (void)FundsImpact::For(row, QStringLiteral("payout"), row.Currency);
        (void)filter.InRange(row.CreatedAt, QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()));
    }
    (void)FundsCsv::Build(view.Base.Rows, {});
    // Transfer rows of an array answer through the transfer history's menu and export.
    if (root.IsArray()) {
        // The rows are collected before use because the export takes the whole list, while the
        // menu takes one transfer at a time. An empty array still exports an empty list.
        QList<TransferRow> transfers;
        for (int i = 0; i < root.Size(); ++i)
            transfers.append(TransferRow::FromJson(root.At(i)));
        for (const TransferRow& t : transfers)
            (void)TrxMenu::Build(t, {});
        (void)TrxCsv::Build(transfers, {});
    }
    // The server's totals and rows through the history screen's chips and totals line.
    const FundsHistory history = FundsHistory::FromJson(root);
    // Each chip is a pair whose first part is the filter key, so the history is asked for exactly
    // the keys that the screen offers.
    for (const auto& chip : FundsHistory::Chips()) {
        (void)history.Filter(chip.first);
        (void)history.TotalsText(chip.first);
    }
    (void)StaffFundsFormData::FromJson(root);
    (void)ClientAnswers::FundsAction(root);
    (void)LarApproval::CreatedAccountNumber(root);
    {
        const PasswordResetOutcome reset = PasswordResetOutcome::From(root);
        (void)reset.Message(QStringLiteral("8001"));
        // Both lists stay empty when the root is not an array, and the two exports after the loop
        // then run on no rows.
        QList<KycItem> checks;
        QList<LiveAccountRequest> applications;
        if (root.IsArray())
            for (int i = 0; i < root.Size(); ++i) {
                // Each item is read as both kinds of KYC request, so an array of three gives six
                // checks but three applications.
                checks.append(KycItem::Of(KycRequest::FromJson(root.At(i))));
                checks.append(KycItem::Of(ClientKycRequest::FromJson(root.At(i))));
                applications.append(LiveAccountRequest::FromJson(root.At(i)));
                // A registration reaches its menu only if its reader reports success; Value is not
                // touched otherwise.
                if (const auto reg = PortalRegistration::FromJson(root.At(i)); reg.Ok())
                    (void)RegistrationsMenu::Build(reg.Value(), false);
            }
        (void)KycCsv::Build(checks);
        (void)LarCsv::Build(applications);
    }
    // Partner links and leads of an array answer through their screens' rows, menus and exports.
    if (root.IsArray()) {
        // Every item is read as a partner link and as a lead, whichever it resembles, so both
        // readers also see rows with foreign or absent fields.
        QList<IbRelationship> links;
        QList<Lead> leads;
        for (int i = 0; i < root.Size(); ++i) {
            links.append(IbRelationship::FromJson(root.At(i)));
            leads.append(Lead::FromJson(root.At(i)));
        }
        // Partners are built from the complete list of links, so this has to follow the loop that
        // fills it.
        const QList<IbPartner> partners = IbPartner::Of(links);
        // Pay and the partner export ask for a currency per partner through this callback; it
        // answers with the partner's own.
        const auto currencyOf = [](const IbPartner& p) { return p.Currency(); };
        for (const IbPartner& p : partners) {
            (void)IbFigures::For(p, p.Currency(), p.LastPaid());
            (void)IbImpact::Suspend(p, p.Currency());
            (void)IbMenu::Partner(p, p.Currency(), false, {}, true);
        }
        (void)IbImpact::Pay(partners, currencyOf, true, 1);
        (void)IbCsv::Build(partners, currencyOf);
        for (const Lead& l : leads) {
            (void)LeadMenu::Build(l, false, {}, false, true);
            (void)LeadFigures::For(l, l.CreatedAt);
        }
        (void)LeadCsv::Build(leads);
    }
    if (const auto crmLeads = CrmLeadList::FromJson(root)) {
        (void)CrmLeadMenu::Csv(crmLeads->Rows);
        (void)CrmLeadMenu::OwnerPicker(QString(), crmLeads->Owners);
    }
    (void)ClientAnswers::ParseAssignees(root);
    // This is the element serialized again, not the original input bytes, so the error and form
    // readers below receive JSON text as the writer produces it.
    const QString text = QString::fromUtf8(root.ToJson());
    // Failures are built even with 200 and 202, so the readers cannot assume that a failed result
    // carries an error status.
    for (int status : {200, 202, 404}) {
        (void)StaffFundsResult::FromJson(root, status).WarningWords();
        (void)StaffFundsError::From(status, text, QStringLiteral("fallback"));
        (void)ClientAnswers::Resend(R::Fail(QStringLiteral("x"), status, text));
    }
    // Resend sees the success and a 500 failure here, after the three failures above: five calls
    // in all.
    for (const R& r : {R::Success(root, 200), R::Fail(QStringLiteral("x"), 500, text)}) {
        (void)ClientAnswers::LeadList(r, QStringLiteral("/api/manage/crm/leads"));
        (void)ClientAnswers::Resend(r);
    }
    (void)CrmText::Money(text);
    (void)CrmText::SortKey(text);
    // Free text of the answer as filter values and identifiers.
    (void)ClientAnswers::CrmCsv(ClientAnswers::CrmLeadsQuery(text, QStringLiteral("ALL"), text.left(3), text));
    (void)ClientAnswers::FundsQuery(text, text, QString(), text);
    (void)ClientAnswers::StaffFundsPath(text);
    // Server text typed into the staff form.
    (void)StaffFundsForm::Validate(text, text, text);
    (void)StaffFundsForm::Preview(QStringLiteral("WITHDRAWAL"), 1.5, text, text);
    (void)TransferRules::AmountText(text, text.left(3));
    (void)TransferRules::Validate(text, 100, -1, text);
    for (const QString& amountText : {QStringLiteral("0.004"), QStringLiteral("12.345"), QStringLiteral("-1"), text}) {
        // The argument of value_or is evaluated before the call, so the division by a
        // default-constructed decimal runs on all four passes, even for "0.004", which does not
        // need the fallback. That division must return a value instead of throwing.
        const auto amount = core::ExactDecimal::Parse(amountText).value_or(core::ExactDecimal(1) / core::ExactDecimal());
        // The fields are filled by position, so a reordering of StaffFundsRequest would silently
        // swap the strings. Different slices of the text give them different lengths; left and
        // right return the whole text when it is shorter than asked.
        const StaffFundsRequest req{text.left(10), amount, text, text.right(5), text, text.left(1), text.left(3)};
        (void)req.Body();
        (void)ClientAnswers::StaffFundsRefusal(req);
    }
}

}  // namespace ondel::fuzz
