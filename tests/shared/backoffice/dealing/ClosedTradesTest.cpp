/*
 * Checks the pure text, menu, figure and CSV helpers behind the closed-trades list, with no broker
 * or network involved. ClosedDeal builds one baseline trade; a test changes the fields it needs
 * and compares the helper's output with a literal. The three tests share no state, so they can run
 * in any order. Many of the literals are exact wording and exact row positions, so rewording a
 * label or inserting a row in a helper means updating them here.
 */
#include "shared/backoffice/dealing/ClosedTrades.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// Sets only identity, side, volume and status. P/L, commission, swap, currency, prices and times
// keep the defaults of ManageDeal, so a test that depends on one of them sets it first. The volume
// of 1.5 is what the lot totals further down are built from.
ManageDeal ClosedDeal(qint64 ticket, const char* symbol = "EURUSD") {
    ManageDeal d;
    d.Ticket = ticket;
    d.AccountNumber = QStringLiteral("100");
    d.AccountFullName = QStringLiteral("Ann Lee");
    d.Symbol = QString::fromLatin1(symbol);
    d.Side = QStringLiteral("BUY");
    d.Volume = 1.5;
    d.Status = QStringLiteral("CLOSED");
    return d;
}

TEST(ClosedTradesTest, SearchAndStatus) {
    // The query is trimmed, loses its # and its leading zeros: " #00123 " gives 123. Zero is not a
    // ticket, and one stray letter rejects the whole query instead of reading the digits before
    // it.
    EXPECT_EQ(DealsText::TicketQuery(QStringLiteral(" #00123 ")), 123);
    EXPECT_EQ(DealsText::TicketQuery(QStringLiteral("#0")), std::nullopt);
    EXPECT_EQ(DealsText::TicketQuery(QStringLiteral("12a")), std::nullopt);
    EXPECT_TRUE(DealsText::Matches(ClosedDeal(9, "xEURy"), QStringLiteral("eur")));
    EXPECT_TRUE(DealsText::Matches(ClosedDeal(12345), QStringLiteral("#234")));
    EXPECT_FALSE(DealsText::Matches(ClosedDeal(12345), QStringLiteral("999")));
    // A lower rank is a better match: the exact ticket gives 0. Both a symbol match and no match
    // at all give 3, so the rank orders rows but cannot replace Matches as the filter.
    EXPECT_EQ(DealsText::SearchRank(ClosedDeal(12345), QStringLiteral("12345")), 0);
    EXPECT_EQ(DealsText::SearchRank(ClosedDeal(12345), QStringLiteral("9")), 3);
    EXPECT_EQ(DealsText::SearchRank(ClosedDeal(12345), QStringLiteral("eur")), 3);

    ManageDeal deleted = ClosedDeal(1);
    deleted.Deleted = true;
    EXPECT_EQ(DealsText::Status(deleted, QStringLiteral("VOID")), QStringLiteral("DELETED"));
    EXPECT_EQ(DealsText::Status(ClosedDeal(1), QStringLiteral("REVERSE")), QStringLiteral("REVERSE WAITING FOR APPROVAL"));
    EXPECT_EQ(DealsText::StatusKind(ClosedDeal(1), QStringLiteral("VOID")), QStringLiteral("wait"));
    ManageDeal voided = ClosedDeal(1);
    voided.Status = QStringLiteral("VOIDED");
    EXPECT_EQ(DealsText::Status(voided, QString()), QStringLiteral("VOIDED"));
    EXPECT_EQ(DealsText::StatusKind(voided, false), QStringLiteral("bad"));
    // A waiting request outranks the stored status: the same voided deal reads VOIDED without one
    // and DELETE WAITING FOR APPROVAL with one.
    EXPECT_EQ(DealsText::Status(voided, true), QStringLiteral("DELETE WAITING FOR APPROVAL"));
    EXPECT_EQ(DealsText::Badge(ClosedDeal(1), QStringLiteral("DELETE")), QStringLiteral("DELETE PENDING"));
    EXPECT_EQ(DealsText::Badge(ClosedDeal(1), QString()), QString());
    EXPECT_EQ(DealsText::DeleteManyTitle(3), QStringLiteral("DELETE 3 CLOSED TRADES"));
    EXPECT_EQ(DealsText::Empty(false, true, true), QStringLiteral("No closed trades in this range"));
    EXPECT_EQ(CloseReasonLabel::Display(QStringLiteral("Stop loss hit (automatic) at 1.2345")), QStringLiteral("Stop loss hit at 1.2345"));
    EXPECT_EQ(CloseReasonLabel::Display(QStringLiteral("Stop loss hit")), QStringLiteral("Stop loss hit"));
}

TEST(ClosedTradesTest, HeaderAndFooter) {
    EXPECT_EQ(DealsHeader::Text(50, 5000, true, 12000, 5000, QString(), QString()),
              QStringLiteral("50 SHOWN OF 5,000 \u00B7 LATEST 5,000 OF 12,000; USE THE DATE RANGE FOR OLDER"));
    // With no total known, the truncated list falls back to the count it holds (5) and advises
    // narrowing the range; with a total of 12,000, as above, it names both numbers.
    EXPECT_EQ(DealsHeader::Text(5, 5, true, std::nullopt, std::nullopt, QStringLiteral("2026-03-01"), QString()),
              QStringLiteral("5 SHOWN OF 5 \u00B7 FROM 2026-03-01 \u00B7 LATEST 5 ONLY; NARROW THE DATE RANGE"));
    EXPECT_EQ(DealsHeader::Text(1, 2, false, std::nullopt, std::nullopt, QString(), QStringLiteral("2026-03-05")),
              QStringLiteral("1 SHOWN OF 2 \u00B7 UNTIL 2026-03-05"));
    EXPECT_EQ(DealsHeader::ParseDay(QStringLiteral(" 2026-03-05 ")), QStringLiteral("2026-03-05"));
    EXPECT_EQ(DealsHeader::ParseDay(QStringLiteral("2026-3-5")), std::nullopt);
    EXPECT_EQ(DealsText::Stat(1, 2, false, std::nullopt, std::nullopt, QString(), QString(), QStringLiteral("5.00 USD"), 2),
              QStringLiteral("1 SHOWN OF 2 \u00B7 2 DELETED \u00B7 CLOSED P/L 5.00 USD"));

    // An empty currency is shown as USD, and a commission of -2 is printed without its sign as
    // 2.00. In the next case "usd" and "USD" fall into one sum, so commission is -1 + 0 and shows
    // as 1.00.
    EXPECT_EQ(DealsText::Footer(1, 1.5, {{"", -2, 0.1, 10}}, QStringLiteral("TRADE"), QStringLiteral("P/L")),
              QStringLiteral("1 TRADE \u00B7 1.50 LOTS \u00B7 COMMISSION 2.00 \u00B7 SWAP 0.10 \u00B7 P/L 10.00 USD"));
    // Per currency, EUR before USD, the sums exact: 0.1 + 0.2 is 0.30.
    EXPECT_EQ(DealsText::Footer(3, 3, {{"usd", -1, 0.1, -5}, {"EUR", 2, 0, 1}, {"USD", 0, 0.2, 0}}, QStringLiteral("TRADE"), QStringLiteral("P/L")),
              QStringLiteral("3 TRADES \u00B7 3.00 LOTS \u00B7 COMMISSION 2.00 EUR \u00B7 1.00 USD \u00B7 SWAP 0.00 EUR \u00B7 0.30 USD \u00B7 P/L 1.00 EUR \u00B7 \u22125.00 USD"));
    EXPECT_EQ(DealsText::Footer(0, 0, {}, QStringLiteral("TRADE"), QStringLiteral("P/L")), QStringLiteral("0 TRADES \u00B7 0.00 LOTS"));
}

TEST(ClosedTradesTest, MenuImpactsFiguresAndExport) {
    const auto cli = [](const QString& c) { return c == u"CLI"; };
    ManageDeal deleted = ClosedDeal(7);
    deleted.Deleted = true;
    const EntityMenuDef gone = ClosedTradeMenu::Build(deleted, false, false, cli);
    EXPECT_EQ(gone.Items[1].Reason, QStringLiteral("deleted"));
    EXPECT_EQ(gone.Items[2].Reason, QStringLiteral("deleted"));
    ManageDeal voided = ClosedDeal(7);
    voided.Status = QStringLiteral("VOIDED");
    const EntityMenuDef v = ClosedTradeMenu::Build(voided, false, false, cli);
    EXPECT_EQ(v.Items[1].Reason, QStringLiteral("already voided"));
    EXPECT_TRUE(v.Items[2].Enabled);
    // Several reasons can apply to one item and a single one is shown: the read-only role wins
    // over a waiting request, which shows once the role allows the action.
    EXPECT_EQ(ClosedTradeMenu::Build(voided, true, true, cli).Items[2].Reason, QStringLiteral("read-only role"));
    EXPECT_EQ(ClosedTradeMenu::Build(ClosedDeal(7), true, false, cli).Items[2].Reason, QStringLiteral("waiting for approval"));
    EXPECT_EQ(ClosedTradeMenu::CopyItems(ClosedDeal(0)).Items[0].Reason, QStringLiteral("no ticket"));
    EXPECT_EQ(ClosedTradeMenu::CopyValue(ClosedDeal(7), QStringLiteral("ticket")), QStringLiteral("7"));

    ManageDeal d = ClosedDeal(7);
    d.RealizedPnl = -1234.5;
    d.Currency = QStringLiteral("EUR");
    d.Commission = -3;
    d.Swap = 1.25;
    d.ClosedAt = QStringLiteral("2026-03-05T10:00:00Z");
    EXPECT_EQ(DealImpact::Void(d)[2], (ImpactRow{"Closed P/L", "\u22121,234.50 EUR", "dn"}));
    const QList<Figure> figures = DealFigures::For(d, [](const QString& t) { return QStringLiteral("<") + t + u'>'; });
    EXPECT_EQ(figures[3].Value, QStringLiteral("3.00 EUR"));
    EXPECT_EQ(figures[4].Value, QStringLiteral("\u22121.25 EUR"));
    EXPECT_EQ(figures[7].Value, QString());
    EXPECT_EQ(figures[8].Value, QStringLiteral("<2026-03-05T10:00:00Z>"));
    EXPECT_EQ(DealFigures::For(ClosedDeal(1), {})[5], (Figure{"Closed P/L", "", "mu", ""}));
    ManageDeal other = ClosedDeal(8);
    other.AccountNumber = QStringLiteral("200");
    other.RealizedPnl = 5;
    // The deal d is passed twice on purpose. Accounts are counted once each (100 and 200 give 2),
    // while the volume adds up per entry: 3 x 1.5 = 4.5.
    const QList<ImpactRow> many = DealImpact::DeleteMany({d, other, d});
    EXPECT_EQ(many[1].Value, QStringLiteral("2"));
    EXPECT_EQ(many[2].Value, QStringLiteral("4.5"));

    d.AccountFullName = QStringLiteral("@evil");
    d.OpenPrice = QStringLiteral("-1.1");
    d.BookType = QStringLiteral("B");
    // Text cells starting with @ or - get a leading apostrophe, so a spreadsheet takes them as
    // text and not as a formula. The computed amounts, such as -1.25, stay bare so they still
    // import as numbers. Index 1 skips the header line.
    EXPECT_EQ(ClosedTradeCsv::Build({d}).split(u'\n')[1],
              QStringLiteral("#7,100,'@evil,EURUSD,BUY,1.5,'-1.1,,EUR,3.00,-1.25,-1234.50,B-book,,2026-03-05T10:00:00Z,CLOSED"));
}

}  // namespace
}  // namespace ondel::backoffice
