/*
 * Checks how raw execution fields become the cards and lists that explain a fill: slippage in
 * points, book and dealer words, times in UTC, and which fill belongs to a position or a feed
 * event. ExecutionCard works on one set of fields, TradeDetailCard and ClosedTradeInspector
 * combine the open and close legs of a deal, and DealExecutions filters and sums a list. Exe and
 * DetailDeal build the shared sample data by value, so a test can change its copy freely. Prices
 * are compared as text, so padding and sign characters matter.
 */
#include "shared/backoffice/dealing/ExecutionCard.h"
#include "shared/backoffice/dealing/TradeInspector.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

using Row = ExecutionCard::Row;
// Negative figures use the Unicode minus sign, not the ASCII hyphen, so an expected text typed
// with "-" would not match.
const QString M = QStringLiteral("\u2212");

TEST(ExecutionCardTest, SlippageInPoints) {
    // Digits is the number of decimals that make one point. The value -1 means it isn't known and
    // must come from the prices.
    struct Case {
        QString Requested, Filled;
        bool Buy;
        int Digits;
        QString Text, Tone;
    };
    // Points are the price difference times ten to the power of Digits, signed from the client's
    // side. A buy filled at 1.24988 instead of 1.25000 paid 0.00012 less, so 0.00012 x 100000
    // gives +12.0. For a sell the higher fill is the better one. With "1.1" and "1.10005" the
    // longer text sets five decimals, hence 5.0. The last price contains the letter O, not a zero,
    // so there is no figure at all.
    const QList<Case> cases{
        {"1.25000", "1.24988", true, 5, "+12.0 pts", "up"},
        {"1.10000", "1.10012", false, 5, "+12.0 pts", "up"},
        {"1.10000", "1.10012", true, 5, M + "12.0 pts", "dn"},
        {"1.10000", "1.10012", true, -1, M + "12.0 pts", "dn"},  // digits from the texts
        {"1.1", "1.10005", true, -1, M + "5.0 pts", "dn"},
        {"150.25", "150.255", false, 2, "+0.5 pts", "up"},    // 0.5 exactly, no binary drift
        {"150.25", "150.2525", false, 2, "+0.2 pts", "up"},   // 0.25 halves to even
        {"1.10000", "1.10000", true, 5, "0.0 pts", "mu"},
        {"1.1000O", "1.10000", true, 5, "", ""},
    };
    // The inputs are printed on failure because the cases share one assertion.
    for (const Case& c : cases)
        EXPECT_EQ(ExecutionCard::Slippage(c.Requested, c.Filled, c.Buy, c.Digits), std::pair(c.Text, c.Tone))
            << c.Requested.toStdString() << " " << c.Filled.toStdString();
}

TEST(ExecutionCardTest, WordsBooksDealersAndPlatforms) {
    // Case, outer spaces and the choice of space or underscore make no difference.
    for (const char* a : {"a_book", "A BOOK", "lp", " Market_Book "})
        EXPECT_EQ(ExecutionCard::Book(QString::fromLatin1(a)), "A-book") << a;
    EXPECT_EQ(ExecutionCard::Book(QStringLiteral("dealing")), "B-book");
    // An unknown book and a missing one both give an empty text, not a guess.
    EXPECT_EQ(ExecutionCard::Book(QStringLiteral("C")), "");
    EXPECT_EQ(ExecutionCard::Book(std::nullopt), "");

    EXPECT_EQ(ExecutionCard::HandledBy({{"executionMode", "manual_dealing"}}), "Dealer");
    // The name is preferred to the e-mail, and a named dealer counts even when the mode says
    // MARKET. Two lines down, an empty dealer name doesn't count.
    EXPECT_EQ(ExecutionCard::HandledBy({{"executionMode", "MARKET"}, {"dealerEmail", "a@b"}, {"dealer", "Ann"}}), "Dealer (Ann)");
    EXPECT_EQ(ExecutionCard::HandledBy({{"routing", "Dealing"}}), "Dealer");
    EXPECT_EQ(ExecutionCard::HandledBy({{"routing", "LP"}, {"dealerName", ""}}), "");

    // A trailing version is cut when it has a dot in it, with or without "v". A bare "5" may
    // belong to the name and stays.
    EXPECT_EQ(ExecutionCard::PlatformBadge(QStringLiteral("WebDesk 2.4.1")), "WebDesk");
    EXPECT_EQ(ExecutionCard::PlatformBadge(QStringLiteral("WebDesk  v3.10")), "WebDesk");
    EXPECT_EQ(ExecutionCard::PlatformBadge(QStringLiteral("WebDesk 5")), "WebDesk 5");
    EXPECT_EQ(ExecutionCard::Words(QStringLiteral("STOP_LIMIT")), "Stop limit");
    // The text is handled piece by piece between the middle dots: the execution mode is dropped, a
    // known routing becomes its book word, an unknown routing disappears and the rest is kept.
    EXPECT_EQ(ExecutionCard::CleanValues(u"Execution mode MARKET \u00B7 routing lp \u00B7 price 1.1 \u00B7 routing zz"_qs),
              u"A-book \u00B7 price 1.1"_qs);
    // 10:00 at +02:00 is 08:00 UTC, and five minutes on either side give 07:55 to 08:05.
    EXPECT_EQ(ExecutionCard::Window(QStringLiteral("2024-03-01T10:00:00+02:00"), 5),
              (ExecutionCard::WindowRange{true, "2024-03-01T07:55:00.000Z", "2024-03-01T08:05:00.000Z"}));
    // An unreadable time is reported through Found.
    EXPECT_FALSE(ExecutionCard::Window(QStringLiteral("soon"), 5).Found);
}

TEST(ExecutionCardTest, CardOfOneFill) {
    // closePrice serves as the filled price here, and "yesterday" can't be read as a time, so it
    // yields no row.
    const ExecFields fields{{"requestedPrice", "1.10000"}, {"closePrice", "1.10012"},  {"requestedAt", "yesterday"},
                            {"executedAt", "2024-03-01T10:00:01.250+01:00"},           {"latencyMs", "37"},
                            {"orderType", "STOP_LIMIT"}, {"routing", "b_book"},         {"clientIp", "10.0.0.1"},
                            {"rejectReason", "NO_MONEY"}, {"platform", "Desk 1.2"}};
    // False marks a sell, which is why the fill 12 points higher counts as a gain. The platform
    // goes to the card itself and not into a section.
    const ExecutionCard::Card card = ExecutionCard::Of(fields, false, 5);
    EXPECT_EQ(card.Platform, "Desk 1.2");
    ASSERT_EQ(card.Sections.size(), 2);
    EXPECT_EQ(card.Sections[0], (ExecutionCard::Section{"PRICING",
                                                         {{"Requested", "1.10000", ""}, {"Filled", "1.10012", ""}, {"Slippage", "+12.0 pts", "up"}}}));
    // 10:00:01.250 at +01:00 prints as 09:00:01.250 UTC, with the milliseconds kept.
    EXPECT_EQ(card.Sections[1], (ExecutionCard::Section{"TIMING & ROUTING",
                                                         {{"Executed at", "09:00:01.250 UTC", ""},
                                                          {"Execution time", "37 ms", ""},
                                                          {"Order type", "Stop limit", ""},
                                                          {"Routing", "B-book", ""},
                                                          {"IP", "10.0.0.1", ""},
                                                          {"Rejected", "NO_MONEY", "dn"}}}));
    EXPECT_TRUE(ExecutionCard::Of(std::nullopt, true, 5).IsEmpty());
}

// The execution map is filled on purpose: a fill with an empty map is passed over when the opening
// deal is looked up.
ManageExecution Exe(const QString& position, const QString& entry, const QString& executed, const QString& symbol = "EURUSD") {
    ManageExecution e;
    e.PositionId = position;
    e.Entry = entry;
    e.Executed = executed;
    e.AccountNumber = "1001";
    e.Symbol = symbol;
    e.Execution = QMap<QString, QString>{{"routing", "A"}};
    return e;
}

TEST(ExecutionCardTest, MatchesFillsByInstant) {
    // 10:00+02:00 is 08:00 UTC, an hour before the 09:00Z fill that sorts first as text.
    QList<ManageExecution> fills{Exe("p1", "IN", "2024-03-01T09:00:00Z"), Exe("p1", "IN", "2024-03-01T10:00:00+02:00"),
                                 Exe("p1", "OUT", "2024-03-01T07:00:00Z"), Exe("p2", "IN", "2024-03-01T06:00:00Z")};
    // This is the earliest entry of p1, but its execution map is emptied on the next line, so it
    // has nothing to show and must not win over fills[1].
    fills.append(Exe("p1", "IN", "2024-03-01T05:00:00Z"));
    fills.back().Execution = QMap<QString, QString>();
    EXPECT_EQ(ExecutionCard::OpeningDealOf(fills, "p1"), fills[1]);
    EXPECT_FALSE(ExecutionCard::OpeningDealOf(fills, "p9"));

    DealerFeedRow feed;
    feed.At = "2024-03-01T12:00:00Z";
    feed.AccountNumber = "1001";
    feed.Symbol = "eurusd";
    feed.Action = "POSITION_CLOSED";
    // The closing fill nearest in time wins, before or after the event: c is 5 s away, b 10 s and
    // a 121 s. d matches the second exactly but is an opening fill, and e is on another symbol.
    // The feed's lower-case symbol still matches.
    const QList<ManageExecution> closes{Exe("a", "OUT", "2024-03-01T12:02:01Z"), Exe("b", "OUT_BY", "2024-03-01T11:59:50Z"),
                                        Exe("c", "OUT", "2024-03-01T12:00:05Z"), Exe("d", "IN", "2024-03-01T12:00:00Z"),
                                        Exe("e", "OUT", "2024-03-01T12:00:00Z", "GBPUSD")};
    EXPECT_EQ(ExecutionCard::DealOfFeed(closes, feed)->PositionId, "c");
    // An action that neither opens nor closes a position has no fill to find.
    feed.Action = "ORDER_REJECTED";
    EXPECT_FALSE(ExecutionCard::DealOfFeed(closes, feed));
    feed.Action = "POSITION_OPENED";
    EXPECT_EQ(ExecutionCard::DealOfFeed(closes, feed)->PositionId, "d");
    // Without a readable time there is nothing to measure distance from, so no fill is returned.
    feed.At = "noon";
    EXPECT_FALSE(ExecutionCard::DealOfFeed(closes, feed));
}

// A buy with prices on both legs but no ticket number. The platform and routing sit on the open
// leg and the client IP on the close leg, so tests can see from which leg a value is taken.
ManageDeal DetailDeal() {
    ManageDeal d;
    d.Symbol = "EURUSD";
    d.Side = "BUY";
    d.Volume = 1.5;
    d.Digits = 5;
    d.OpenedAt = "2024-03-01T08:00:00Z";
    d.ClosedAt = "2024-03-02T09:30:15Z";
    d.RealizedPnl = -1234.5;
    d.Currency = "USD";
    d.OpenExecution = api::ExecutionMap{{"requestedPrice", "1.10000"}, {"filledPrice", "1.09990"}, {"platform", "Desk v2.1"},
                                        {"orderType", "MARKET"}, {"routing", "A"}, {"executedAt", "2024-03-01T08:00:00Z"}};
    d.CloseExecution = api::ExecutionMap{{"filledPrice", "1.10100"}, {"requestedPrice", "1.10105"}, {"reason", "stop_out"},
                                         {"clientIp", "10.1.1.1"}};
    return d;
}

TEST(ExecutionCardTest, TradeDetailOfClosedDeal) {
    ManageDeal d = DetailDeal();
    const TradeDetailCard::Detail detail = TradeDetailCard::ForClosed(d);
    // With no ticket number the symbol stands in as the title.
    EXPECT_EQ(detail.Ticket, "EURUSD");
    // The heading drops the version, while the platform row further down keeps "Desk v2.1".
    EXPECT_EQ(detail.Platform, "Desk");
    EXPECT_EQ(detail.Rest, u"1.50 EURUSD \u00B7 Market"_qs);
    ASSERT_EQ(detail.Sections.size(), 3);
    // The close sells: asked 1.10105, filled 1.10100 is 5 points worse for the client.
    EXPECT_EQ(detail.Sections[0].Rows,
              (QList<Row>{{u"Open \u00B7 Requested"_qs, "1.10000", ""}, {u"Open \u00B7 Filled"_qs, "1.09990", ""},
                          {u"Open \u00B7 Slippage"_qs, "+10.0 pts", "up"}, {u"Close \u00B7 Requested"_qs, "1.10105", ""},
                          {u"Close \u00B7 Filled"_qs, "1.10100", ""}, {u"Close \u00B7 Slippage"_qs, M + "5.0 pts", "dn"}}));
    EXPECT_EQ(detail.Sections[1].Rows, (QList<Row>{{"Opened", "01 Mar 08:00:00", ""}, {"Closed", "02 Mar 09:30:15", ""},
                                                   {"Close reason", "STOP_OUT", ""}, {"Realized P/L", M + "1,234.50 USD", "dn"}}));
    // The IP comes from the close leg because the open leg has none. The execution time keeps its
    // "Open" prefix as both legs have prices.
    EXPECT_EQ(detail.Sections[2].Rows, (QList<Row>{{"Platform", "Desk v2.1", ""}, {"IP", "10.1.1.1", ""},
                                                   {u"Open \u00B7 Executed at"_qs, "08:00:00.000 UTC", ""}, {"Routing", "A-book", ""}}));

    // A close without prices is one leg: no prefixes, only the open pricing.
    d.CloseExecution = api::ExecutionMap{{"reason", "SL"}};
    // A result of exactly zero is toned "up", as the last check shows.
    d.RealizedPnl = 0;
    d.Ticket = 77;
    const TradeDetailCard::Detail one = TradeDetailCard::ForClosed(d);
    EXPECT_EQ(one.Ticket, d.TicketText());
    EXPECT_EQ(one.Sections[0].Rows.size(), 3);
    EXPECT_EQ(one.Sections[0].Rows[0].Label, "Requested");
    EXPECT_EQ(one.Sections[1].Rows.back(), (Row{"Realized P/L", "0.00 USD", "up"}));
}

TEST(ExecutionCardTest, DealExecutionsListWords) {
    // Row by row: an entry, a plain exit, a close-by, an exit about to be voided and an exit about
    // to be marked as a reversal. The profits set below differ enough that a wrongly counted row
    // shows in the net.
    QList<ManageExecution> rows{Exe("a", "IN", "2024-03-01T01:00:00Z"), Exe("b", "OUT", "2024-03-02T01:00:00Z"),
                                Exe("c", "OUT_BY", "2024-03-02T02:00:00Z"), Exe("d", "OUT", "2024-03-02T03:00:00Z"),
                                Exe("e", "OUT", "2024-03-02T04:00:00Z")};
    rows[0].Profit = 1000;
    rows[1].Profit = 10.5;
    rows[2].Profit = -2.25;
    rows[3].Profit = 500;
    rows[3].Voided = true;
    rows[4].Profit = 700;
    rows[4].Reason = "REVERSE";
    for (ManageExecution& r : rows)
        r.Currency = "USD";
    // Filter codes are case-sensitive, and one that isn't recognised leaves the list whole.
    EXPECT_EQ(DealExecutions::Filter(rows, QStringLiteral("in"), {}), rows);
    // OUT takes in the OUT_BY row too, which makes four.
    EXPECT_EQ(DealExecutions::Filter(rows, QStringLiteral("OUT"), {}).size(), 4);
    EXPECT_EQ(DealExecutions::Filter(rows, QStringLiteral("TODAY"), "2024-03-01").size(), 1);
    const trading::CurrencyTotals net = DealExecutions::Net(rows);
    // 10.50 - 2.25 = 8.25. The entry's 1000, the voided 500 and the reversal's 700 are left out,
    // and the sum is compared as an exact decimal.
    EXPECT_EQ(net.Parts(), (QList<trading::CurrencyTotals::Part>{{"USD", *core::ExactDecimal::Parse(u"8.25")}}));
    EXPECT_TRUE(DealExecutions::IsExecutionList({}));
    // One row without an entry kind is enough to disqualify the list, though an empty list passes.
    // This comes after the filter and net checks because it spoils the row for them.
    rows[2].Entry.clear();
    EXPECT_FALSE(DealExecutions::IsExecutionList(rows));
    EXPECT_EQ(DealExecutions::Direction(QStringLiteral("OUT_BY")), "OUT BY");
    EXPECT_EQ(DealExecutions::Reason("CLOSE_BY"), "Close by");
    EXPECT_EQ(DealExecutions::Reason("MARGIN_CALL"), "Margin call");
    EXPECT_EQ(DealExecutions::Empty(true, true, true), DealExecutions::NoMatch);
    EXPECT_EQ(DealExecutions::Empty(false, true, true), DealExecutions::NoneInRange);
}

TEST(TradeInspectorTest, DiffAndSpan) {
    // The second price less the first, printed with the decimals of the longer text: 1.23470 -
    // 1.23450 = 0.00020. The flag flips the sign. Equal prices give a bare "0", and a missing
    // price gives no text.
    EXPECT_EQ(ClosedTradeInspector::Diff("1.23450", "1.2347", false), "+0.00020");
    EXPECT_EQ(ClosedTradeInspector::Diff("1.23450", "1.2347", true), M + "0.00020");
    EXPECT_EQ(ClosedTradeInspector::Diff("150", "150", true), "0");
    EXPECT_EQ(ClosedTradeInspector::Diff("", "1.2347", true), "");

    ManageDeal d;
    d.OpenedAt = "2024-03-01T08:00:00Z";
    // 10:30 at +01:00 is 09:30 UTC, the same UTC day as the opening, so the dates are left out.
    // Once the close falls on the next day, both ends carry one.
    d.ClosedAt = "2024-03-01T10:30:00+01:00";
    EXPECT_EQ(ClosedTradeInspector::Span(d), u"08:00:00 \u2192 09:30:00 \u00B7 1h 30m"_qs);
    d.ClosedAt = "2024-03-02T00:10:00Z";
    EXPECT_EQ(ClosedTradeInspector::Span(d), u"01 Mar 08:00:00 \u2192 02 Mar 00:10:00 \u00B7 16h 10m"_qs);
    // A close before the opening doesn't produce a negative length but the shortest one.
    d.ClosedAt = "2024-03-01T07:00:00Z";
    EXPECT_TRUE(ClosedTradeInspector::Span(d).endsWith(u"<1m"));
    d.ClosedAt.clear();
    EXPECT_EQ(ClosedTradeInspector::Span(d), "");
}

TEST(TradeInspectorTest, CompactFiguresAndExecutionRows) {
    ManageDeal d = DetailDeal();
    d.Commission = -3.5;
    d.Swap = 1.25;
    d.BookType = "B";
    QList<Figure> figures = ClosedTradeInspector::Compact(d);
    QStringList labels;
    for (const Figure& f : figures)
        labels << f.Label;
    EXPECT_EQ(labels, (QStringList{"Volume (lots)", u"Commission \u00B7 swap"_qs, "Closed P/L", u"Opened \u2192 closed"_qs, "Trade handling"}));
    // Both amounts are shown as costs, so the signs turn: a commission of -3.5 prints as 3.50 and
    // a swap of 1.25 gets a minus.
    EXPECT_EQ(figures[1].Value, u"3.50 \u00B7 "_qs + M + "1.25");
    EXPECT_EQ(figures[2], (Figure{"Closed P/L", M + "1,234.50 USD", "dn", ""}));

    const ClosedTradeInspector::Exec exec = ClosedTradeInspector::Execution(d);
    EXPECT_EQ(exec.Platform, "Desk v2.1");
    QStringList rowLabels;
    for (const auto& r : exec.Rows)
        rowLabels << r.Label;
    EXPECT_EQ(rowLabels, (QStringList{u"Open \u00B7 Requested"_qs, u"Open \u00B7 Filled"_qs, u"Open \u00B7 Slippage"_qs,
                                      u"Open \u00B7 Executed at"_qs, u"Close \u00B7 Requested"_qs, u"Close \u00B7 Filled"_qs,
                                      u"Close \u00B7 Slippage"_qs, "Close reason", "Routing", "IP"}));
    // Index 7 is the close reason. The underscore becomes a space here, unlike in TradeDetailCard,
    // where STOP_OUT stays as it is.
    EXPECT_EQ(exec.Rows[7].Value, "STOP OUT");

    ManagePosition p;
    // Three digits pad 150.1 to 150.100 and 151 to 151.000.
    p.Digits = 3;
    p.Volume = 2;
    p.OpenPrice = 150.1;
    p.CurrentPrice = 150.25;
    p.TpPrice = 151;
    p.FloatingPnl = 12;
    p.OpenedAt = "2024-03-01T08:00:00Z";
    // The current time is passed in, so the running length is fixed: 08:00 to 09:05 is 1h 5m.
    figures = ClosedTradeInspector::OpenCompact(p, QDateTime::fromString("2024-03-01T09:05:00Z", Qt::ISODate));
    EXPECT_EQ(figures[1].Value, u"150.100 \u2192 150.250"_qs);
    // With no stop loss set, the take profit stands alone.
    EXPECT_EQ(figures[2].Value, "TP 151.000");
    EXPECT_EQ(figures[3], (Figure{"Floating P/L", "12.00 USD", "up", ""}));
    EXPECT_EQ(figures[4].Value, u"01 Mar 08:00:00 \u00B7 1h 5m"_qs);
}

}  // namespace
}  // namespace ondel::backoffice
