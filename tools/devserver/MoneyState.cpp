#include "MoneyState.h"

#include "Broker.h"
#include "ClientBook.h"

#include <QHashFunctions>

MoneyState MoneyState::Of(Broker& broker) {
    MoneyState s;
    // An account opened empty, or a partner link that owes nothing yet, moves no money: only what holds some counts.
    for (const Account& a : broker.Accounts.All())
        if (a.Balance != 0 || a.Credit != 0)
            s.Balances = qHashMulti(s.Balances, a.Number, a.Balance, a.Credit);
    // Owed commission is money the broker holds for a partner: a payout moves it before any balance.
    for (const ClientBook::IbLink& l : ClientBook::Of(broker).IbLinks)
        if (l.Pending != 0)
            s.Balances = qHashMulti(s.Balances, l.Id, l.Pending);
    for (const Position& p : broker.Book->AllPositions())
        s.Positions = qHashMulti(s.Positions, p.Id, int(p.Open), p.Volume, int(p.IsBuy), p.Symbol, p.Account);
    for (const Order& o : broker.Book->AllOrders())
        s.Orders = qHashMulti(s.Orders, o.Id, o.Status, o.Volume, o.Account);
    return s;
}

QStringList MoneyState::MovedSince(const MoneyState& before) const {
    QStringList moved;
    if (Balances != before.Balances)
        moved.append(QStringLiteral("balance"));
    if (Positions != before.Positions)
        moved.append(QStringLiteral("position"));
    if (Orders != before.Orders)
        moved.append(QStringLiteral("order"));
    return moved;
}
