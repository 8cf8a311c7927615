/*
 * Ties order tickets to one window's service: it gives a further ticket its hooks, symbol terms
 * and prices, and pushes later changes of account, trading state and stale feed to it and to the
 * docked ticket. Bind puts a ticket on the service's BoundTickets list, the change handlers walk
 * that list, and Unbind takes it off. The docked ticket is not put on the list here, so the
 * handlers for account and stale notice serve it separately. BindMain fills named window slots
 * with checks that the docked ticket has what it needs.
 */
#include "app/window/TicketBinding.h"

#include "app/services/MarketDataService.h"
#include "app/services/OrderSend.h"
#include "app/services/PollsAndConfig.h"
#include "app/services/ServiceState.h"
#include "app/services/TickPipeline.h"
#include "app/services/TradingEvents.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/window/WindowSlots.h"

#include <utility>

namespace ondel::app {

TicketBinding::TicketBinding(MarketDataService& service, WindowSlots& filled, QObject* parent)
    : QObject(parent), _service(service), _slots(filled) {
    connect(&_service, &MarketDataService::AccountChanged, this, &TicketBinding::OnAccountChanged);
    MainViewModel& vm = *_service.State().Vm;
    // The feed's state lands in the view model before the service keeps its notice: read it once both are set.
    connect(&vm, &MainViewModel::FeedStaleChanged, this, &TicketBinding::OnStaleChanged);
    connect(&vm, &MainViewModel::FeedStaleTextChanged, this, &TicketBinding::OnStaleChanged);
    connect(vm.Ticket(), &OrderTicketViewModel::GatesChanged, this, &TicketBinding::OnMainGates);
}

void TicketBinding::BindMain() {
    OrderTicketViewModel* main = _service.State().Vm->Ticket();
    // The checks hold a weak pointer, so one that runs after the ticket is gone answers false.
    QPointer<OrderTicketViewModel> t(main);
    // The docked ticket's gates and rate source are set with the service; the window checks they are there.
    _slots.Fill(QStringLiteral("ticket/rate-source"), [t] { return t && t->RateSource; });
    _slots.Fill(QStringLiteral("ticket/open-gate"), [t] { return t && t->OpenGate; });
    _slots.Fill(QStringLiteral("ticket/margin-preview"), [t] { return t && t->MarginPreview; });
    _slots.Fill(QStringLiteral("ticket/refusal-log"));
    ApplyAccount(*main);
    ApplyStale(*main);
    MarketDataService* service = &_service;
    // Signed in, the docked ticket holds the account's balance and leverage: risk sizing and margin need them.
    _slots.Fill(QStringLiteral("ticket/account-terms"), [t, service] {
        if (!t)
            return false;
        // Without a live service there are no account terms to compare, so the check passes.
        if (!service->IsLive())
            return true;
        const auto& account = service->State().Account;
        return account && t->Balance() == account->Balance && t->Leverage() == account->Leverage &&
               t->Currency() == account->Currency;
    });
    _slots.Fill(QStringLiteral("ticket/stale-notice"), [t, service] {
        return t && t->StaleNotice() == service->State().StaleNotice;
    });
}

void TicketBinding::Bind(OrderTicketViewModel& ticket, const QString& symbol) {
    ServiceState& s = _service.State();
    // Bind runs again when the ticket picks another symbol; the test keeps the ticket on the list
    // once.
    if (!s.BoundTickets.contains(&ticket))
        s.BoundTickets.append(&ticket);
    ApplyStale(ticket);
    // The hooks live in the ticket and may outlast the service. Once it is gone, the rate and
    // margin hooks give no value and the open gate gives an empty text.
    const QPointer<MarketDataService> service(&_service);
    ticket.RateSource = [service](const QString& name) -> std::optional<double> {
        return service ? service->Ticks().RateFor(name) : std::nullopt;
    };
    ticket.OpenGate = [service](const QString& name, bool isBuy, double lots, double price) {
        return service ? service->Send().OpenGateFor(name, isBuy, lots, price) : QString();
    };
    ticket.MarginPreview = [service](const QString& name, bool isBuy, double lots,
                                     double price) -> std::optional<trading::PreTradeGate::Result> {
        return service ? service->Send().MarginGateFor(name, isBuy, lots, price) : std::nullopt;
    };
    // The unique connection keeps a second Bind of the same ticket from logging each refused order
    // twice.
    connect(&ticket, &OrderTicketViewModel::OrderRefused, this, &TicketBinding::OnRefused, Qt::UniqueConnection);
    // The symbol goes first, then its terms, and the prices last, so that prices arrive on a
    // ticket already set up for that symbol.
    ticket.SetSymbol(symbol);
    _service.Config().ApplySymbolTerms(ticket, symbol);
    ApplyAccount(ticket);
    ticket.SetTradingState(s.Vm->Ticket()->TradingState());
    ticket.SetRate(_service.Ticks().RateFor(symbol));
    _service.Ticks().ReapplyTicketPrices();
}

bool TicketBinding::Unbind(OrderTicketViewModel& ticket) {
    disconnect(&ticket, &OrderTicketViewModel::OrderRefused, this, &TicketBinding::OnRefused);
    auto& bound = _service.State().BoundTickets;
    // Entries whose ticket was destroyed are cleared first and do not count, so the result speaks
    // of this ticket alone. The hooks set by Bind stay on the ticket; only the refusal log and the
    // updates end.
    bound.removeAll(nullptr);
    return bound.removeAll(&ticket) > 0;
}

void TicketBinding::ApplyAccount(OrderTicketViewModel& ticket) const {
    const auto& account = _service.State().Account;
    if (!account)
        return;
    ticket.SetBalance(account->Balance);
    ticket.SetLeverage(account->Leverage);
    // An account without a currency leaves the one the ticket has.
    if (!account->Currency.isEmpty())
        ticket.SetCurrency(account->Currency);
}

void TicketBinding::ApplyStale(OrderTicketViewModel& ticket) const {
    const ServiceState& s = _service.State();
    ticket.SetStaleLabel(s.StaleShown);
    ticket.SetStaleNotice(s.StaleNotice);
}

void TicketBinding::OnAccountChanged() {
    ServiceState& s = _service.State();
    ApplyAccount(*s.Vm->Ticket());
    // The loop walks a copy, so a Bind or Unbind reached from a ticket's setter cannot disturb it.
    for (const QPointer<OrderTicketViewModel>& ticket : QList(s.BoundTickets))
        if (ticket)
            ApplyAccount(*ticket);
}

void TicketBinding::OnStaleChanged() {
    // A change of the state and of its text arrive as two signals; the first posts one update and
    // the second finds it pending. The flag is cleared before the update reads the service, so a
    // later change posts anew.
    if (std::exchange(_stalePosted, true))
        return;
    QMetaObject::invokeMethod(this, [this] {
        _stalePosted = false;
        ServiceState& s = _service.State();
        ApplyStale(*s.Vm->Ticket());
        for (const QPointer<OrderTicketViewModel>& ticket : QList(s.BoundTickets))
            if (ticket)
                ApplyStale(*ticket);
    }, Qt::QueuedConnection);
}

void TicketBinding::OnMainGates() {
    ServiceState& s = _service.State();
    const trading::TradingState state = s.Vm->Ticket()->TradingState();
    // Tickets that already have the state are skipped, which spares them a needless change.
    for (const QPointer<OrderTicketViewModel>& ticket : QList(s.BoundTickets))
        if (ticket && ticket->TradingState() != state)
            ticket->SetTradingState(state);
}

void TicketBinding::OnRefused(const QString& side, double lots, const QString& symbol, const QString& message) {
    _service.TradeEvents().LogRefusedOrder(side, lots, symbol, message);
    _service.Send().SettleAfterRefusedPress(side, symbol);
}

}  // namespace ondel::app
