/*
 * Small JSON texts are read into a CoverageBook and its nested symbols, positions, hedge account
 * and dealer figures, to fix what missing, mistyped and fractional values become. Much of it turns
 * on telling an absent value, nullopt, from one that is present but unreadable, which often falls
 * back to zero. The last test calls the BookJson readers directly on single fields.
 */
#include "shared/backoffice/hedging/CoverageBook.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

CoverageBook Book(const char* json) { return CoverageBook::FromJson(io::ParseJson(QByteArray(json))); }

TEST(CoverageBookTest, EveryValueHasItsDefault) {
    // An array at the root is no book, and it gives the default one rather than an error.
    const CoverageBook empty = Book("[1,2]");
    EXPECT_EQ(empty, CoverageBook());
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    EXPECT_EQ(Book(R"({"positions":2.5,"unhedgedPositions":3.5,"legs":"3"})").Positions, 2);
    EXPECT_EQ(Book(R"({"positions":2.5,"unhedgedPositions":3.5,"legs":"3"})").UnhedgedPositions, 4);
    EXPECT_EQ(Book(R"({"legs":"3"})").Legs, 3);
    EXPECT_EQ(Book(R"({"legs":"x"})").Legs, 0);
    // An empty object is a present dealer block with default figures; an array is the wrong kind
    // and counts as no block at all.
    EXPECT_EQ(Book(R"({"dealerPnl":{}})").Dealer, DealerPnl());
    EXPECT_EQ(Book(R"({"dealerPnl":[]})").Dealer, std::nullopt);

    const CoverageBook b = Book(R"({"symbols":[5,{"symbol":"EURUSD","unpriced":true,
        "bookFloating":[{"currency":"USD"}],
        "clientPositions":[{"ticket":1042,"floatingPnl":"-12.345","legTicket":0},{"floatingPnl":12.5,"legTicket":"x"},{"floatingPnl":null}],
        "hedgeAccount":{"avgOpenPrice":{"buy":"1.08512"},"unpriced":3,"legs":[{"ticket":7,"clients":2.5}]}},
        {"hedgeAccount":{"avgOpenPrice":1.1,"unpriced":true}}]})");
    // The stray 5 keeps its slot as a default symbol, so the later indexes match the positions in
    // the JSON.
    ASSERT_EQ(b.Symbols.size(), 3);
    EXPECT_EQ(b.Symbols[0], BookSymbol());
    const BookSymbol& s = b.Symbols[1];
    // For a symbol, the flag true counts as 1. The hedge account's own field takes a number, 3,
    // but reads true as nullopt, as the last check shows.
    EXPECT_EQ(s.Unpriced, 1);
    EXPECT_EQ(s.BookFloating.value(0).Amount, QStringLiteral("0.00"));
    EXPECT_EQ(s.ClientPositions[0].FloatingPnl, QStringLiteral("-12.345"));
    EXPECT_EQ(s.ClientPositions[0].TicketText(), QStringLiteral("#1042"));
    EXPECT_EQ(s.ClientPositions[0].LegTicket, 0);
    EXPECT_EQ(s.ClientPositions[1].FloatingPnl, QStringLiteral("12.50"));
    // An unreadable leg ticket gives 0, the same as a sent 0; nullopt is kept for a position that
    // carries no such field.
    EXPECT_EQ(s.ClientPositions[1].LegTicket, 0);
    EXPECT_EQ(s.ClientPositions[1].TicketText(), QString());
    EXPECT_EQ(s.ClientPositions[2].FloatingPnl, std::nullopt);
    EXPECT_EQ(s.ClientPositions[2].LegTicket, std::nullopt);
    // The average is an object with a price per side, and one side is enough for HasAvg. The bare
    // number 1.1 on the third symbol is not taken for either side.
    EXPECT_EQ(s.HedgeAccount.AvgBuy, 1.08512);
    EXPECT_EQ(s.HedgeAccount.AvgSell, std::nullopt);
    EXPECT_TRUE(s.HedgeAccount.HasAvg());
    EXPECT_EQ(s.HedgeAccount.Unpriced, 3);
    EXPECT_EQ(s.HedgeAccount.Legs.value(0).Clients, 2);
    EXPECT_EQ(s.HedgeAccount.Floating, std::nullopt);
    EXPECT_FALSE(b.Symbols[2].HedgeAccount.HasAvg());
    EXPECT_EQ(b.Symbols[2].HedgeAccount.Unpriced, std::nullopt);
}

TEST(CoverageBookTest, TheTolerantReaders) {
    const io::JsonElement e = io::ParseJson(QByteArray(R"({"a":" -1.5e2 ","b":"1,000","c":"true","d":true,"e":2.5,"f":"x"})"));
    // Blanks around the number and an exponent are accepted, -1.5e2 being -150, but a thousands
    // comma makes the text unreadable and gives 0.
    EXPECT_EQ(BookJson::GetDoubleOrLocal(e, u"a"), -150);
    EXPECT_EQ(BookJson::GetDoubleOrLocal(e, u"b"), 0);
    EXPECT_FALSE(BookJson::GetBoolOrLocal(e, u"c"));
    EXPECT_TRUE(BookJson::GetBoolOrLocal(e, u"d"));
    EXPECT_EQ(BookJson::GetIntOrLocal(e, u"e"), 2);
    EXPECT_EQ(BookJson::GetStringOrLocal(e, u"f"), QStringLiteral("x"));
    EXPECT_EQ(BookJson::GetStringOrLocal(e, u"e"), QString());
    // The dealer block is copied into d because the book it comes from is a temporary that ends
    // with this statement; a pointer into it would dangle.
    const DealerPnl d = *Book(R"({"dealerPnl":{"range":{"key":"1D"},"byCurrency":[{"currency":"USD","dealerPnl":5,"closedClientTrades":3}],"unpriced":2}})").Dealer;
    EXPECT_EQ(d.RangeKey, QStringLiteral("1D"));
    EXPECT_EQ(d.ByCurrency.value(0).DealerPnl, QStringLiteral("5.00"));
    EXPECT_EQ(d.ByCurrency.value(0).BookPnl, QStringLiteral("0.00"));
    EXPECT_EQ(d.Unpriced, 2);
}

}  // namespace
}  // namespace ondel::backoffice
