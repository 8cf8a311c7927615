#pragma once

#include <QStringList>

#include <cstddef>

class Broker;

// Digests of what a request may move: every account's balance and credit with the commission owed to partners, every
// position, every order. The request log compares the digests before and after a handler to say what it moved, so
// that a test can tell a call that moves money from one that does not by what the call did, not by its name.
struct MoneyState {
    size_t Balances = 0;
    size_t Positions = 0;
    size_t Orders = 0;

    static MoneyState Of(Broker& broker);
    // Which of "balance", "position" and "order" differ from before, in that order.
    QStringList MovedSince(const MoneyState& before) const;
};
