/*
 * Checks which positions staff may close against a chosen one.
 */
#include "shared/backoffice/dealing/StaffCloseBy.h"

#include <gtest/gtest.h>

using namespace ondel::backoffice;

TEST(StaffCloseBy, OffersBackOfficePositionsOfTheSameAccountOnTheOtherSide) {
    auto row = [](const QString& id, const QString& account, const QString& symbol, const QString& side, qint64 ticket) {
        ManagePosition p;
        p.Id = id;
        p.AccountId = account;
        p.SymbolName = symbol;
        p.Side = side;
        p.Ticket = ticket;
        return p;
    };
    const auto buy = row("1", "A", "EURUSD", "BUY", 1);
    // Only rows 2 and 3 share account A and the symbol, in any letter case, and lie on the other
    // side. They come back by ticket, 4 before 9, not in book order.
    const QList<ManagePosition> book{
        buy, row("2", "A", "eurusd", "SELL", 9), row("3", "A", "EURUSD", "SELL", 4), row("4", "B", "EURUSD", "SELL", 2),
        row("5", "A", "EURUSD", "BUY", 3), row("6", "A", "GBPUSD", "SELL", 5),
    };
    QStringList ids;
    for (const auto& p : StaffCloseBy::Candidates(book, buy))
        ids << p.Id;
    EXPECT_EQ(ids, (QStringList{"3", "2"}));
}
