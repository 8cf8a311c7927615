// Every reader of the back office's trading records over one value: none may crash, throw or hang.
#include "StaffRecordsFuzzI.h"

#include "shared/backoffice/records/BalanceAdjustmentRequest.h"
#include "shared/backoffice/records/BrokerSymbol.h"
#include "shared/backoffice/records/DealingAuditRow.h"
#include "shared/backoffice/records/DealingOrder.h"
#include "shared/backoffice/records/FeedHealth.h"
#include "shared/backoffice/records/HedgeBook.h"
#include "shared/backoffice/records/LiquidityProvider.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/ManageDeal.h"
#include "shared/backoffice/records/ManageExecution.h"
#include "shared/backoffice/records/ManageGroup.h"
#include "shared/backoffice/records/ManagePosition.h"
#include "shared/backoffice/records/MirrorRule.h"
#include "shared/backoffice/records/PositionActionRequest.h"
#include "shared/backoffice/records/RiskRadarRow.h"
#include "shared/backoffice/records/RiskSettings.h"
#include "shared/backoffice/records/SymbolSession.h"

namespace ondel::fuzz {

// Each reader gets the same value whatever its shape, so a value that suits one record is a
// mismatched input for the others. Results are cast to void because only finishing counts. Nothing
// is caught here, so an exception from a reader leaves this function at once and the readers after
// it do not run.
void ReadStaffRecordsI(const io::JsonElement& value) {
    using namespace backoffice;
    const ManageAccount account = ManageAccount::FromJson(value);
    (void)ManageAccount::NullableBool(value, u"isInternal");
    (void)PortalClientRef::Has(value);
    (void)account.PortalClient;
    (void)AccountSecurity::FromJson(value);
    (void)EquityPoint::FromJson(value);
    (void)AccountRisk::FromJson(value);
    // The reader may give no position, so its members are called only inside the test. Joining the
    // texts runs all three members in one expression; Unpriced goes through QString::number first,
    // so that a number is added as digits.
    if (const auto p = ManagePosition::FromJson(value))
        (void)(p->TicketText() + p->PnlCurrency() + QString::number(p->Unpriced()));
    (void)MarginRow::FromJson(value);
    (void)ManageDeal::Parse(value);
    (void)ManageDeal::FromJson(value).TicketText();
    if (const auto g = ManageGroup::FromJson(value))
        (void)g->AcceptsAccounts();
    (void)GroupDisplayName::Check(value.String());
    (void)GroupPricingRow::FromJson(value);
    (void)GroupPricingRow::Str(value, u"spreadMarkup");
    (void)GroupSymbols::FromJson(value);
    // WithBo1101 is given the same value the symbol was read from, so one input drives both steps.
    if (const auto s = BrokerSymbol::FromJson(value))
        (void)s->WithBo1101(value);
    (void)SymbolSession::FromJson(value);
    (void)SymbolHoursPreset::FromJson(value);
    (void)SymbolLpRouting::FromJson(value);
    (void)SymbolLpConnection::FromJson(value);
    (void)RiskSettings::FromJson(value);
    (void)BrokerSettings::FromJson(value);
    (void)BrokerFlags::FromJson(value);
    // The two prices are fixed and only the order comes from the input. The first pair is
    // ordinary, 0.0002 apart; the second has a zero, and a negative price below it, so the fill
    // price is also worked out from numbers no market quotes.
    const DealingOrder order = DealingOrder::FromJson(value);
    (void)order.IsPartial();
    (void)order.FillPriceAt(1.1, 1.1002);
    (void)order.FillPriceAt(0, -1);
    (void)RestingOrder::FromJson(value);
    (void)PendingAction::FromJson(value, u"pendingAction");
    (void)DealingAuditRow::FromJson(value);
    (void)DealingAuditRow::ListFromJson(value);
    const ManageExecution execution = ManageExecution::FromJson(value);
    (void)(execution.TicketText() + execution.PositionTicketText() + execution.ByPositionTicketText());
    (void)DealerFeedRow::FromJson(value);
    (void)DealerFeedRow::RealizedFrom(value);
    (void)PositionActionRequest::FromJson(value);
    (void)PositionReplay::FromJson(value);
    (void)OrderLatency::FromJson(value);
    (void)IncidentRow::FromJson(value);
    // Routes must stay a data member for this loop: binding the loop to a member of the temporary
    // book keeps the whole book alive until the loop ends. An accessor returning a reference would
    // not get that extension from the binding.
    for (const HedgeRoute& route : HedgeBook::FromJson(value).Routes)
        (void)route.Text();
    (void)HedgeRow::FromJson(value);
    (void)HedgeExposure::FromJson(value);
    (void)BookExposureRow::FromJson(value);
    (void)LiquidityProvider::FromJson(value);
    (void)LpRoutingRule::FromJson(value);
    (void)LpConnection::FromJson(value);
    (void)LpSymbolDefaults::FromJson(value);
    const FeedHealth health = FeedHealth::FromJson(value);
    // OffQuotes runs only for a stat whose MarketClosed is false, as the or stops at the first
    // true.
    for (const FeedSymbolStat& stat : health.PerSymbol)
        (void)(stat.MarketClosed() || stat.OffQuotes());
    (void)MirrorRule::FromJson(value);
    if (const auto row = RiskRadarRow::FromJson(value))
        (void)row->IsFlagged();
    (void)SameIpAccount::FromJson(value);
    // KindLabel needs a request that was read; a value the reader turns down ends here without a
    // label.
    if (const auto request = BalanceAdjustmentRequest::FromJson(value))
        (void)request->KindLabel();
    (void)bo::Ticket(value);
}

}  // namespace ondel::fuzz
