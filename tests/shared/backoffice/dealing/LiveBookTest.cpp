#include "shared/backoffice/dealing/LiveBook.h"
#include "shared/backoffice/dealing/LiveBookFeed.h"
#include "shared/io/Json.h"
#include "shared/core/Decimal.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

using core::ExactDecimal;

ManagePosition BookPos(const QString& id, const QString& account, const QString& symbol = QStringLiteral("EURUSD"),
                       const QString& side = QStringLiteral("BUY"), double volume = 1, double open = 1.1) {
    ManagePosition p;
    p.Id = id;
    p.AccountId = account;
    p.SymbolName = symbol;
    p.Side = side;
    p.Volume = volume;
    p.OpenPrice = open;
    p.ContractSize = 100000;
    return p;
}

ManageAccount BookAccount(const QString& id, double balance, int leverage = 100) {
    ManageAccount a;
    a.Id = id;
    a.AccountNumber = QStringLiteral("N") + id;
    a.FullName = QStringLiteral("Holder ") + id;
    a.Balance = balance;
    a.Leverage = leverage;
    return a;
}

QStringList Ids(const QList<ManagePosition>& rows) {
    QStringList ids;
    for (const ManagePosition& p : rows)
        ids << p.Id;
    return ids;
}

TEST(LiveBookTest, MergeKeepsPlacesAndLiveFigures) {
    LiveBook book;
    EXPECT_EQ(book.MergePositions({BookPos("a", "1"), BookPos("b", "1"), BookPos("c", "2")}), (LiveBook::MergeCounts{0, 0, 3}));
    EXPECT_TRUE(book.PositionsSeeded);
    EXPECT_EQ(book.Seeds, 1);

    // The book was repriced meanwhile; a fresh list that differs only in live fields changes nothing.
    QList<ManagePosition> live = book.Positions();
    for (ManagePosition& p : live) {
        p.CurrentPrice = 1.2;
        p.FloatingPnl = 10000;
        p.FxRate = 1;
    }
    book.SeedPositions(live);
    QList<ManagePosition> fresh{BookPos("a", "1"), BookPos("b", "1"), BookPos("c", "2")};
    fresh[0].CurrentPrice = 1.19;
    EXPECT_EQ(book.MergePositions(fresh), (LiveBook::MergeCounts{0, 0, 0}));
    EXPECT_EQ(book.Positions(), live);

    // A changed stop without a price keeps the live price, P/L and rate; a fresh price wins.
    fresh = {BookPos("d", "3"), BookPos("c", "2"), BookPos("a", "1"), BookPos("e", "3")};
    fresh[1].SlPrice = 1.05;
    fresh[2].TpPrice = 1.3;
    fresh[2].CurrentPrice = 1.25;
    EXPECT_EQ(book.MergePositions(fresh), (LiveBook::MergeCounts{2, 1, 2}));
    EXPECT_EQ(Ids(book.Positions()), (QStringList{"a", "c", "d", "e"}));
    const ManagePosition& c = book.Positions()[1];
    EXPECT_EQ(c.SlPrice, 1.05);
    EXPECT_EQ(c.CurrentPrice, 1.2);
    EXPECT_EQ(c.FloatingPnl, 10000);
    EXPECT_EQ(c.FxRate, 1);
    const ManagePosition& a = book.Positions()[0];
    EXPECT_EQ(a.CurrentPrice, 1.25);
    EXPECT_FALSE(a.FloatingPnl);
}

TEST(LiveBookTest, SlicesRemovalsAndClear) {
    LiveBook book;
    book.SeedPositions({BookPos("a", "1"), BookPos("b", "2"), BookPos("c", "1")});
    book.SeedAccounts({BookAccount("1", 1000), BookAccount("2", 500)});
    MarginRow server;
    server.AccountId = "1";
    server.MarginCallLevel = 120;
    book.SeedLevels({server});
    EXPECT_TRUE(book.Complete());

    // The slice's positions of other accounts are ignored; its account lands at the end.
    book.ApplySlice("1", BookAccount("1", 2000), {BookPos("x", "1"), BookPos("y", "2")}, std::nullopt);
    EXPECT_EQ(Ids(book.Positions()), (QStringList{"b", "x"}));
    EXPECT_EQ(book.SlicesApplied, 1);
    ManageAccount acc;
    ASSERT_TRUE(book.TryAccount("1", acc));
    EXPECT_EQ(acc.Balance, 2000);
    // Without a margin row the server's row is gone: the live row falls back to 100 and 50.
    const QList<MarginRow> rows = book.MarginRows({}, trading::FxRateBook(), 0);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].MarginCallLevel, 100);

    // No account given keeps the stored one.
    book.ApplySlice("1", std::nullopt, {}, std::nullopt);
    EXPECT_TRUE(book.TryAccount("1", acc));

    QString owner = "stale";
    EXPECT_TRUE(book.RemovePosition("b", owner));
    EXPECT_EQ(owner, "2");
    EXPECT_FALSE(book.RemovePosition("b", owner));
    EXPECT_EQ(owner, "");

    book.Clear();
    EXPECT_FALSE(book.Complete());
    EXPECT_TRUE(book.Positions().isEmpty());
    EXPECT_FALSE(book.TryAccount("1", acc));
    EXPECT_EQ(book.SlicesApplied, 2);
    EXPECT_EQ(book.Seeds, 1);
}

TEST(LiveBookTest, MarginRowsPriceAccountsAndSortByLevel) {
    LiveBook book;
    // Account 1 is priced by the tick, 2 by its positions' own price in another letter case, 3 is
    // unknown with a server row, 4 unknown without one.
    QList<ManagePosition> positions{BookPos("a", "1"), BookPos("b", "2", "eurusd"), BookPos("c", "2", "EURUSD", "SELL"),
                                    BookPos("z", "2", "GBPUSD", "BUY", 5), BookPos("d", "3"), BookPos("e", "4")};
    positions[1].CurrentPrice = 1.0;
    positions[2].CurrentPrice = 1.0;
    positions[3].ContractSize = 0;  // skipped by the figures, counted in the row
    book.SeedPositions(positions);
    book.SeedAccounts({BookAccount("1", 1000), BookAccount("2", 50000, 0)});
    MarginRow two;
    two.AccountId = "2";
    two.MarginCallLevel = 0;
    two.StopOutLevel = 30;
    MarginRow three;
    three.AccountId = "3";
    three.AccountNumber = "N3";
    book.SeedLevels({two, three});

    const auto tick = [](const QString& s) -> std::optional<std::pair<double, double>> {
        if (s == "EURUSD")
            return std::pair{1.101, 1.1012};
        return std::nullopt;
    };
    const QList<MarginRow> rows = book.MarginRows(tick, trading::FxRateBook(), 0);
    ASSERT_EQ(rows.size(), 3);
    // At leverage 1 the unnetted pair needs 200,000 of margin: level 25 %, below account 1's 100 %.
    EXPECT_EQ(rows[0].AccountId, "2");
    EXPECT_EQ(rows[0].FloatingPnl, 0);
    EXPECT_EQ(rows[0].PositionCount, 3);
    EXPECT_EQ(rows[0].Exposure, 7);
    EXPECT_EQ(rows[0].MarginLevel, 25);
    EXPECT_EQ(rows[0].MarginCallLevel, 100);
    EXPECT_EQ(rows[0].StopOutLevel, 30);
    EXPECT_EQ(rows[1].AccountId, "1");
    EXPECT_EQ(rows[1].FloatingPnl, 100);
    EXPECT_EQ(rows[1].Equity, 1100);
    EXPECT_EQ(rows[1].AccountFullName, "Holder 1");
    EXPECT_EQ(rows[1].MarginLevel, core::Decimal::RoundHalfEven(1100 / rows[1].UsedMargin * 100, 2));
    EXPECT_EQ(rows[2], three);
}

TEST(LiveBookTest, HedgedPercentagesNetOppositeLegs) {
    // A fully hedged pair at 0 % needs no margin; without the seed it takes 200 % (no netting).
    LiveBook book;
    book.SeedPositions({BookPos("a", "1"), BookPos("b", "1", "eurusd", "SELL")});
    book.SeedAccounts({BookAccount("1", 1000)});
    const auto tick = [](const QString&) -> std::optional<std::pair<double, double>> { return std::pair{1.1, 1.1}; };
    const double plain = book.MarginRows(tick, trading::FxRateBook(), 0)[0].UsedMargin;
    BrokerSymbol eur;
    eur.SymbolName = "EURUSD";
    eur.HedgedMarginPct = "50";
    BrokerSymbol bad;
    bad.SymbolName = "GBPUSD";
    bad.HedgedMarginPct = "abc";
    book.SeedHedged({eur, bad});
    EXPECT_TRUE(book.HedgedSeeded);
    EXPECT_LT(book.MarginRows(tick, trading::FxRateBook(), 0)[0].UsedMargin, plain);
}

TEST(LiveBookTest, ShiftMovesAmountTexts) {
    struct Case {
        QString Text;
        QString Move;
        QString Expected;
    };
    const QList<Case> cases{
        {u"\u221212.50"_qs, "2.5", "-10.00"},
        {"1,234.50", "1", "1235.50"},  // grouped text still moves
        {"  7 ", "-0.005", "7.00"},  // 6.995, half away from zero
        {"7", "-0.0049", "7.00"},
        {"0.005", "0", "0.005"},
        {"0.005", "0.0001", "0.01"},
        {"n/a", "3", "n/a"},
        {"0,5", "3", "0,5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiveBookPnl::Shift(c.Text, *ExactDecimal::Parse(c.Move)), c.Expected) << c.Text.toStdString();
    EXPECT_FALSE(LiveBookPnl::Shift(std::optional<QString>(), ExactDecimal(5)));
}

CoverageBook PnlBook() {
    CoverageBook book;
    BookSymbol s;
    s.Symbol = "EURUSD";
    BookClientPosition c;
    c.PositionId = "p1";
    c.Currency = " usd";
    c.FloatingPnl = "10.00";
    BookClientPosition other = c;
    other.PositionId = "p2";
    other.Currency = "EUR";
    s.ClientPositions = {c, other};
    BookLeg leg;
    leg.PositionId = "h1";
    leg.Currency = "";
    leg.FloatingPnl = "-4.00";
    s.HedgeAccount.Legs = {leg};
    s.HedgeAccount.Floating = QList<BookMoney>{{"USD", "-4.00"}};
    s.BookFloating = {{"USD", "-10.00"}, {"EUR", "1.00"}};
    book.Symbols = {s};
    DealerPnl dealer;
    dealer.ByCurrency = {{"USD", "3.00", "5.00", "-2.00", 1}, {"EUR", "1.00", "1.00", "0.00", 0}};
    book.Dealer = dealer;
    return book;
}

TEST(LiveBookTest, PnlMovesClientLegAndDealerFigures) {
    const CoverageBook book = PnlBook();
    // Nothing known at load: every text stays.
    EXPECT_EQ(LiveBookPnl::Apply(book, {}, [](const QString&) { return 99.0; }), book);

    // The client gains 5: the broker's book and the dealer lose 5, the hedge is unchanged.
    QHash<QString, std::optional<double>> base{{"p1", 10.0}, {"p2", std::nullopt}, {"h1", -4.0}};
    const auto clientMoves = [](const QString& id) -> std::optional<double> { return id == "p1" ? 15.0 : 1000.0; };
    base["h1"] = std::nullopt;
    CoverageBook moved = LiveBookPnl::Apply(book, base, clientMoves);
    const BookSymbol& s = moved.Symbols[0];
    EXPECT_EQ(s.ClientPositions[0].FloatingPnl, "15.00");
    EXPECT_EQ(s.ClientPositions[1].FloatingPnl, "10.00");
    EXPECT_EQ(s.BookFloating, (QList<BookMoney>{{"USD", "-15.00"}, {"EUR", "1.00"}}));
    EXPECT_EQ(s.HedgeAccount.Legs[0].FloatingPnl, "-4.00");
    EXPECT_EQ(moved.Dealer->ByCurrency[0], (DealerPnlCcy{"USD", "-2.00", "0.00", "-2.00", 1}));
    EXPECT_EQ(moved.Dealer->ByCurrency[1], book.Dealer->ByCurrency[1]);

    // A hedge leg gaining 1.5 in a blank currency counts as USD on the book, the leg and the dealer's hedge.
    base = {{"h1", -4.0}};
    moved = LiveBookPnl::Apply(book, base, [](const QString&) { return -2.5; });
    EXPECT_EQ(moved.Symbols[0].HedgeAccount.Legs[0].FloatingPnl, "-2.50");
    EXPECT_EQ(moved.Symbols[0].HedgeAccount.Floating, (QList<BookMoney>{{"USD", "-2.50"}}));
    EXPECT_EQ(moved.Symbols[0].BookFloating[0].Amount, "-8.50");
    EXPECT_EQ(moved.Dealer->ByCurrency[0], (DealerPnlCcy{"USD", "4.50", "5.00", "-0.50", 1}));
}

TEST(LiveBookTest, PnlReadsEachFigureAsItsShortestDecimal) {
    // Binary doubles would land a cent off on these; the decimal each double stands for does not.
    struct Case {
        double Base;
        double Now;
        QString Text;
        QString Expected;
    };
    const QList<Case> cases{
        {0.1, 0.105, "1.00", "1.01"},                 // a move of exactly half a cent rounds away from zero
        {0, 2.675, "0.00", "2.68"},                   // 2.675 is 2.67499… as a double
        {-0.125, 1e-7, "0.00", "0.13"},               // seven decimals, a negative base
        {0, 0.1 + 0.2, "0.00", "0.30"},               // 0.30000000000000004: too many decimals for the short path
        {0, 0.00500000000001, "0.00", "0.01"},
        {1e14, 1e14 + 0.5, "-7.00", "-6.50"},         // large figures keep their cents
        {0, -1125899906842624.0, "0.00", "-1125899906842624.00"},
    };
    for (const Case& c : cases) {
        CoverageBook book;
        BookSymbol s;
        BookClientPosition p;
        p.PositionId = "p";
        p.Currency = "USD";
        p.FloatingPnl = c.Text;
        s.ClientPositions = {p};
        book.Symbols = {s};
        const double now = c.Now;
        const CoverageBook moved = LiveBookPnl::Apply(book, {{"p", c.Base}}, [now](const QString&) { return now; });
        EXPECT_EQ(moved.Symbols[0].ClientPositions[0].FloatingPnl, c.Expected) << c.Now;
    }
}

// Which staff events fetch an account's slice, which load the whole book, and which leave it alone.
TEST(LiveBookTest, StaffEventsAskForASliceOrALoad) {
    LiveBook book;
    book.SeedAccounts({BookAccount("7", 1000)});  // number "N7"
    struct Row {
        const char* Type;
        const char* Payload;
        LiveBookFeed::Wanted Wanted;
    };
    const Row rows[] = {
        {"OrderFilled", R"({"type":"OrderFilled","accountId":"9","account":"N7"})", {false, "9"}},
        {"PositionClosed", R"({"type":"PositionClosed","account":"N7"})", {false, "7"}},
        {"MarginCall", R"({"type":"MarginCall","accountNumber":"N7"})", {false, "7"}},
        {"BalanceChanged", R"({"type":"BalanceChanged","account":"N8"})", {true, ""}},
        {"PositionsClosed", R"({"type":"PositionsClosed"})", {true, ""}},
        {"dealing.bridge_status", R"({"type":"dealing.bridge_status","accountId":"7"})", {}},
        {"config.symbols", R"({"type":"config.symbols","accountId":"7"})", {}},
    };
    for (const Row& r : rows) {
        const api::AdminEvent e{QString::fromLatin1(r.Type), io::ParseJson(QByteArray(r.Payload)), 0};
        EXPECT_EQ(LiveBookFeed::WantedFor(e, book), r.Wanted) << r.Type;
    }
}

}  // namespace
}  // namespace ondel::backoffice
