#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace ondel::app {

class MarketDataService;
class OrderTicketViewModel;
class WindowSlots;

// The one place where a window binds its order tickets to its service: the docked ticket once, a card's
// ticket while the card is open. A bound ticket has the service's rate source, open gate, margin preview and
// refusal log, the account's terms, the docked ticket's trading state, the feed's stale notice, its symbol's
// terms and then its symbol's current prices; the account, trading state and stale notice follow while bound.
class TicketBinding : public QObject {
    Q_OBJECT
public:
    TicketBinding(MarketDataService& service, WindowSlots& filled, QObject* parent = nullptr);

    // The docked ticket: its hooks are the service's own; the account and the stale notice follow.
    void BindMain();
    // Binds a further ticket to a symbol (again, on a symbol pick): terms and prices of that symbol at once.
    void Bind(OrderTicketViewModel& ticket, const QString& symbol);
    // Stops a ticket's updates; true when it was bound.
    bool Unbind(OrderTicketViewModel& ticket);

private:
    void ApplyAccount(OrderTicketViewModel& ticket) const;
    void ApplyStale(OrderTicketViewModel& ticket) const;
    void ApplyPrices(OrderTicketViewModel& ticket) const;
    void OnAccountChanged();
    void OnStaleChanged();
    void OnMainGates();
    void OnRefused(const QString& side, double lots, const QString& symbol, const QString& message);

    MarketDataService& _service;
    WindowSlots& _slots;
    bool _stalePosted = false;
};

}  // namespace ondel::app
