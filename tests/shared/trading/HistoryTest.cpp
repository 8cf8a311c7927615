/*
 * Checks the path of closed trades from server pages to the history table. Pages are merged by id
 * into one book, positions are then cut into deals or into the part that falls in a date range,
 * and the result is grouped, given a close reason and sorted. Merging shares a map from row id to
 * read number between calls, which decides between copies when answers arrive out of order. Date
 * ranges include their start and exclude their end, and times are compared in UTC.
 */
#include "shared/trading/history/HistoryDeals.h"
#include "shared/trading/history/HistoryMerge.h"
#include "shared/trading/history/HistoryGroups.h"
#include "shared/trading/history/HistoryReasons.h"
#include "shared/trading/history/HistorySort.h"
#include "shared/trading/history/HistoryTotals.h"

#include <QTimeZone>

#include <algorithm>
#include <array>

#include <gtest/gtest.h>

using namespace ondel::trading;
using ondel::api::HistoryClose;
using ondel::api::HistoryRow;

namespace {

// Gives a complete closed row of volume 1, opened on 1 January 2026, so that a test sets only what
// it examines. The close time is kept as plain text and may be empty or unreadable on purpose; a
// test that needs an open position has to change the status itself.
HistoryRow Closed(const QString& id, const QString& closedAt, double pnl = 0) {
    HistoryRow r;
    r.Id = id;
    r.Symbol = "EURUSD";
    r.Volume = 1;
    r.Status = "CLOSED";
    r.ClosedAt = closedAt;
    r.OpenedAt = "2026-01-01T00:00:00Z";
    r.RealizedPnl = pnl;
    return r;
}

// A closing ticket of 0 means that no other position closed this one, and a close counts as final
// only when that is said.
HistoryClose Close(const QString& at, double volume, std::optional<double> price, double pnl, qint64 by = 0, bool final = false) {
    return {at, volume, price, pnl, by, final};
}

QStringList RowIds(const HistoryRows& rows) {
    QStringList ids;
    for (const auto& r : rows)
        ids.append(r.Id);
    return ids;
}

// Days are in January 2026 and in UTC, the same month as most of the row times, so a range can be
// read as two day numbers.
QDateTime HistoryUtc(int day, int hour = 0) {
    return QDateTime(QDate(2026, 1, day), QTime(hour, 0), QTimeZone::utc());
}

}  // namespace

TEST(HistoryMerge, MergesPagesByIdNewestFirstKeepingTheEventReason) {
    HistoryRow heldSl = Closed("a", "2026-01-02T10:00:00Z");
    heldSl.EventReason = "stop_loss";
    HistoryRow pageA = Closed("a", "2026-01-02T10:00:00Z", 5);
    HistoryRow pageB = Closed("b", "2026-01-03T10:00:00Z");
    HistoryRow pageBLater = Closed("b", "2026-01-01T10:00:00Z");

    // The second copy of b moves that row from the 3rd back to the 1st, so a, closed on the 2nd,
    // comes first.
    const auto fromEmpty = HistoryMerge::Merge({}, {pageB, pageA, pageBLater});
    EXPECT_EQ(RowIds(fromEmpty), QStringList({"a", "b"})) << "last duplicate wins, then newest first";
    EXPECT_EQ(fromEmpty[1].ClosedAt, "2026-01-01T10:00:00Z");

    // The page's copy wins for the profit, but its empty reason must not wipe out the reason
    // already held. A reason that the page does carry, as in the next step, replaces it.
    const auto merged = HistoryMerge::Merge({heldSl}, {pageA});
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0].EventReason, "stop_loss");
    EXPECT_EQ(merged[0].RealizedPnl, 5);
    HistoryRow pageTp = pageA;
    pageTp.EventReason = "take_profit";
    EXPECT_EQ(HistoryMerge::Merge({heldSl}, {pageTp})[0].EventReason, "take_profit");
    EXPECT_EQ(HistoryMerge::Newest(fromEmpty), "2026-01-02T10:00:00Z");
    EXPECT_EQ(HistoryMerge::Newest({}), "");
}

// Copies of one position as reads numbered 1 to 3 saw it: a part close, a second one, then the rest closed. In
// whatever order their answers come, the book ends with the closed copy.
TEST(HistoryMerge, NoOrderOfAnswersBringsBackAnOlderCopy) {
    HistoryRow once = Closed("p", "");
    once.Status = "OPEN";
    once.Closes = {Close("2026-01-02T10:00:00Z", 0.03, 1.1, -0.3)};
    once.LastCloseAt = "2026-01-02T10:00:00Z";
    HistoryRow twice = once;
    twice.Closes.append(Close("2026-01-02T10:00:05Z", 0.03, 1.1, 4.7));
    twice.LastCloseAt = "2026-01-02T10:00:05Z";
    HistoryRow closed = twice;
    closed.Status = "CLOSED";
    closed.Closes.append(Close("2026-01-02T10:00:09Z", 0.04, 1.1, 5.3, 0, true));
    closed.ClosedAt = closed.LastCloseAt = "2026-01-02T10:00:09Z";
    const HistoryRow copies[] = {once, twice, closed};
    // Both partial and whole reads are tried with all six orders of answers. The order array has
    // to start sorted, because next_permutation ends its run at the last sorted order and would
    // skip any that came before the start.
    for (const bool whole : {false, true}) {
        std::array<int, 3> order{0, 1, 2};
        do {
            SCOPED_TRACE(testing::Message() << "whole " << whole << ", answers " << order[0] << order[1] << order[2]);
            HistoryRows book;
            HistoryMerge::ReadStarts starts;
            // The position in the copies array plus one is the read number, so a copy keeps its
            // number in whatever order it is delivered.
            for (const int read : order)
                book = HistoryMerge::Merge(book, starts, {copies[read]}, quint64(read + 1), whole);
            ASSERT_EQ(book.size(), 1);
            EXPECT_TRUE(book[0] == closed) << book[0].Status.toStdString() << " with " << book[0].Closes.size() << " closes";
            // The map must end at the highest read number and not at the number of the answer that
            // happened to come last.
            EXPECT_EQ(starts.value("p"), 3u);
        } while (std::next_permutation(order.begin(), order.end()));
    }
    // Without read numbers a page counts as read after the book, but an older copy still never wins.
    EXPECT_TRUE(HistoryMerge::Merge({closed}, {twice})[0] == closed);
    EXPECT_TRUE(HistoryMerge::Merge({twice}, {closed})[0] == closed);
}

// Copies that list the same deals: the later read's wins whichever answer comes last, and a whole read keeps a row
// that a read started after it brought, while dropping one the server no longer lists.
TEST(HistoryMerge, EqualCopiesGoByTheReadsStartAndAWholeReadKeepsLaterRows) {
    HistoryRow early = Closed("p", "2026-01-02T10:00:00Z");
    early.SlPrice = 1.1;
    HistoryRow late = early;
    late.SlPrice = 1.2;
    HistoryMerge::ReadStarts starts;
    HistoryRows book = HistoryMerge::Merge({}, starts, {late}, 2, false);
    // Read 1 answers after read 2, so its price of 1.1 must not replace 1.2.
    book = HistoryMerge::Merge(book, starts, {early}, 1, false);
    EXPECT_EQ(book[0].SlPrice, 1.2);
    // The row's content does not change here, yet its read number rises to 3. Without that, a late
    // answer from an older read could still count as newer.
    book = HistoryMerge::Merge(book, starts, {late}, 3, false);
    EXPECT_EQ(starts.value("p"), 3u);

    const HistoryRow gone = Closed("gone", "2026-01-01T10:00:00Z"), fresh = Closed("fresh", "2026-01-03T10:00:00Z");
    // The whole read has number 4 and lists only p. The row gone was brought by read 1 and is
    // dropped together with its map entry, while fresh came from read 5, which started later, and
    // so stays although this answer does not list it.
    starts = {{"gone", 1}, {"fresh", 5}};
    book = HistoryMerge::Merge({gone, fresh}, starts, {early}, 4, true);
    EXPECT_EQ(RowIds(book), QStringList({"fresh", "p"}));
    EXPECT_FALSE(starts.contains("gone"));
    EXPECT_EQ(starts.value("p"), 4u);
}

TEST(HistoryMerge, TellsWhichSpanAPageCovers) {
    QList<HistoryRow> page;
    // One row short of the limit of 1000 means that the server had nothing more to send, so the
    // page covers the span from its requested start.
    for (int i = 0; i < 999; ++i)
        page.append(Closed(QString::number(i), "2026-01-10T00:00:00Z"));
    EXPECT_EQ(HistoryMerge::CoveredFrom(page, 1000, HistoryUtc(1)), HistoryUtc(1));
    // The thousandth row fills the page, so older rows may have been cut off. Coverage then starts
    // at the oldest row, where 12:00 at +02:00 is 10:00 UTC on the 5th.
    page.append(Closed("x", "2026-01-05T12:00:00+02:00"));
    EXPECT_EQ(HistoryMerge::CoveredFrom(page, 1000, HistoryUtc(1)), HistoryUtc(5, 10));
    // A full page without one readable time cannot tell how far it reaches, so the requested start
    // is used again.
    for (auto& r : page)
        r.ClosedAt = "garbage";
    EXPECT_EQ(HistoryMerge::CoveredFrom(page, 1000, HistoryUtc(1)), HistoryUtc(1));
    EXPECT_EQ(HistoryMerge::OlderWindow(HistoryUtc(1), HistoryUtc(5)), std::make_pair(HistoryUtc(1), HistoryUtc(5)));
    // A window whose start equals its end holds nothing to load, and no value is returned.
    EXPECT_FALSE(HistoryMerge::OlderWindow(HistoryUtc(5), HistoryUtc(5)).has_value());
}

TEST(HistoryDeals, SelectsByHalfOpenRange) {
    // The widest range accepts even a time that cannot be read, so such rows stay visible when no
    // dates are chosen. A bounded range leaves out an empty time, as the last check shows.
    EXPECT_TRUE(HistoryDeals::InRange("garbage", HistoryDeals::Lowest(), HistoryDeals::Highest()));
    EXPECT_TRUE(HistoryDeals::InRange("2026-01-01T00:00:00Z", HistoryUtc(1), HistoryUtc(2)));
    EXPECT_FALSE(HistoryDeals::InRange("2026-01-02T00:00:00Z", HistoryUtc(1), HistoryUtc(2)));
    EXPECT_TRUE(HistoryDeals::InRange("2026-01-01 23:59:59", HistoryUtc(1), HistoryUtc(2))) << "no zone reads as UTC";
    EXPECT_FALSE(HistoryDeals::InRange("", HistoryUtc(1), HistoryUtc(2)));
}

TEST(HistoryDeals, CountsCostsAndTheReasonOnceOnTheFinalOrLastClose) {
    HistoryRow open = Closed("o", "");
    open.Status = "open";
    open.Commission = 3;
    open.Swap = -1;
    // An open position without closes has produced no deals yet.
    EXPECT_TRUE(HistoryDeals::Of(open).isEmpty());
    open.Closes = {Close("2026-01-02T00:00:00Z", 0.3, 1.1, 10), Close("2026-01-03T00:00:00Z", 0.2, 1.2, 20)};
    // The row's commission 3 and swap -1 are held back while it is open, since the final close
    // will carry them. The deals themselves read CLOSED because that part of the volume is done.
    for (const auto& d : HistoryDeals::Of(open)) {
        EXPECT_EQ(d.Commission, 0);
        EXPECT_EQ(d.Swap, 0);
        EXPECT_EQ(d.EventReason, "");
        EXPECT_EQ(d.Status, "CLOSED");
    }

    HistoryRow closed = Closed("c", "2026-01-05T00:00:00Z");
    closed.Commission = 3;
    closed.Swap = -1;
    closed.EventReason = "stop_loss";
    closed.ClosedVolume = 1.5;
    // None of these closes is marked final, so the last one takes the costs and the reason.
    // Putting them on all three would count the commission as 9 instead of 3.
    closed.Closes = {Close("d1", 0.5, 1.1, 1), Close("d2", 0.5, std::nullopt, 2), Close("d3", 0.5, 1.3, 3)};
    const auto deals = HistoryDeals::Of(closed);
    ASSERT_EQ(deals.size(), 3);
    EXPECT_EQ(deals[0].Commission, 0);
    EXPECT_EQ(deals[2].Commission, 3);
    EXPECT_EQ(deals[2].Swap, -1);
    EXPECT_EQ(deals[2].EventReason, "stop_loss");
    EXPECT_EQ(deals[1].ClosePrice, std::nullopt);
    EXPECT_EQ(deals[1].ClosedAt, "d2");
    EXPECT_EQ(deals[1].RealizedPnl, 2);
    // The closed volume describes the whole position and is not passed on to a single deal.
    EXPECT_FALSE(deals[1].ClosedVolume.has_value());
    EXPECT_EQ(HistoryDeals::Of(deals[1]), QList<HistoryRow>({deals[1]})) << "a deal is its own deal";

    HistoryRow plain = Closed("p", "2026-01-04T00:00:00Z", 7);
    plain.ClosePrice = 1.5;
    const auto single = HistoryDeals::Of(plain);
    ASSERT_EQ(single.size(), 1);
    // A closed row without a list of closes becomes one deal made from its own fields: volume 1,
    // price 1.5, profit 7, marked final.
    EXPECT_EQ(single[0].Deal, Close("2026-01-04T00:00:00Z", 1, 1.5, 7, 0, true));
}

TEST(HistoryDeals, ListsTheHistoryTabWithOpenRowsAsTheirPartialCloses) {
    HistoryRow open = Closed("o", "");
    open.Status = "OPEN";
    open.Closes = {Close("2026-01-02T00:00:00Z", 0.3, 1.1, 10), Close("2026-01-09T00:00:00Z", 0.2, 1.2, 20)};
    const QList<HistoryRow> rows = {open, Closed("c1", "2026-01-03T00:00:00Z"), Closed("c2", "2026-01-20T00:00:00Z")};
    // The open position appears twice, for its closes on the 9th and the 2nd, with c1 sorted
    // between them. Row c2, closed on the 20th, is outside the range.
    const auto view = HistoryDeals::SingleView(rows, HistoryUtc(1), HistoryUtc(10));
    ASSERT_EQ(view.size(), 3);
    EXPECT_EQ(view[0].ClosedAt, "2026-01-09T00:00:00Z");
    EXPECT_EQ(view[1].Id, "c1");
    EXPECT_EQ(view[2].ClosedAt, "2026-01-02T00:00:00Z");
    EXPECT_EQ(HistoryDeals::InRange(rows, HistoryUtc(1), HistoryUtc(10)).size(), 3);
    EXPECT_TRUE(HistoryDeals::PositionInRange(open, HistoryUtc(9), HistoryUtc(10)));
    // The range starts after the last close on the 9th, so the position is out although it is
    // still open.
    EXPECT_FALSE(HistoryDeals::PositionInRange(open, HistoryUtc(10), HistoryUtc(11)));
}

// A 1.00 position closed 0.2 on the 2nd, 0.3 on the 4th and 0.5 (final, with its costs and a stop-loss) on the 6th:
// every range lists it with the closes made in it, and the rows add up to the range's totals.
TEST(HistoryDeals, ListsAPositionClosedAcrossRangesInEachWithTheClosesMadeThere) {
    HistoryRow row = Closed("p", "2026-01-06T00:00:00Z", 6);
    row.ClosedVolume = 1.0;
    row.ClosePrice = 1.3;
    row.AvgClosePrice = 1.25;
    row.Commission = 4;
    row.Swap = -2;
    row.EventReason = "stop_loss";
    row.Closes = {Close("2026-01-02T00:00:00Z", 0.2, 1.1, 1), Close("2026-01-04T00:00:00Z", 0.3, 1.2, 2),
                  Close("2026-01-06T00:00:00Z", 0.5, 1.3, 3, 0, true)};
    // From and To are days, with To excluded. From 3 to 5 only the close of the 4th counts, so the
    // profit is 2, the status reads OPEN and the commission is 0, because the final close lies
    // outside. From 5 to 7 the final close is inside and brings the commission of 4 and the reason
    // SL.
    const struct {
        int From, To;
        QList<double> Pnls;
        QString Status;
        double Opened, Commission;
        bool Group;
        QString LastReason;
    } cases[] = {
        {1, 3, {1}, "OPEN", 1.0, 0, true, "Partial"},
        {3, 5, {2}, "OPEN", 1.0, 0, true, "Partial"},
        {5, 7, {3}, "CLOSED", 1.0, 4, true, "SL"},
        {1, 5, {1, 2}, "OPEN", 1.0, 0, true, "Partial"},
        {3, 7, {2, 3}, "CLOSED", 1.0, 4, true, "SL"},
        {1, 7, {1, 2, 3}, "CLOSED", 1.0, 4, true, "SL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.From);
        SCOPED_TRACE(c.To);
        const HistoryRows view = HistoryDeals::SingleView({row}, HistoryUtc(c.From), HistoryUtc(c.To));
        ASSERT_EQ(view.size(), 1);
        const HistoryRow& part = view[0];
        QList<double> pnls;
        for (const auto& close : part.Closes)
            pnls.append(close.Pnl);
        EXPECT_EQ(pnls, c.Pnls);
        EXPECT_EQ(part.Status, c.Status);
        // The opening volume stays 1.00 even where only 0.2 was closed within the range.
        EXPECT_EQ(HistoryGroups::OriginalVolume(part), c.Opened);
        // A single close is still a group here, because it covers only part of the position.
        EXPECT_EQ(HistoryGroups::IsGroup(part), c.Group);
        EXPECT_EQ(HistoryReasons::Text(part, &part.Closes.last()), c.LastReason);
        EXPECT_TRUE(HistoryDeals::InRange(part.LastAt(), HistoryUtc(c.From), HistoryUtc(c.To))) << part.LastAt().toStdString();
        // These totals are worked out from the same row by a separate call. If the two disagreed,
        // the listed rows would not add up to the footer.
        const auto totals = HistoryTotals::Sum(HistoryDeals::TotalsInRange({row}, HistoryUtc(c.From), HistoryUtc(c.To)));
        EXPECT_EQ(HistoryGroups::NetPnl(part), totals.Pnl);
        EXPECT_EQ(part.RealizedPnl, totals.Pnl);
        EXPECT_EQ(part.Commission, c.Commission);
        EXPECT_EQ(part.Commission, totals.Commission);
        EXPECT_EQ(part.Swap, totals.Swap);
        const auto average = HistoryGroups::AverageClosePrice(part);
        ASSERT_TRUE(average);
        // The prices rise from close to close, so a volume-weighted average must lie between the
        // first and the last. For the 3rd to the 7th it is (0.3 × 1.2 + 0.5 × 1.3) / 0.8 = 1.2625
        // before any rounding. A range with one close gives exactly its price, so the bounds are
        // inclusive.
        EXPECT_GE(*average, part.Closes.first().Price.value());
        EXPECT_LE(*average, part.Closes.last().Price.value());
    }
    // A range without any of its closes leaves it out; a range holding them all keeps the row itself.
    EXPECT_TRUE(HistoryDeals::SingleView({row}, HistoryUtc(7), HistoryUtc(9)).isEmpty());
    EXPECT_EQ(HistoryDeals::SingleView({row}, HistoryUtc(1), HistoryUtc(7))[0], row);
    // A plain closed row with its one whole close is no group.
    HistoryRow whole = Closed("w", "2026-01-02T00:00:00Z", 1);
    whole.ClosedVolume = 1.0;
    whole.Closes = {Close("2026-01-02T00:00:00Z", 1.0, 1.1, 1, 0, true)};
    EXPECT_FALSE(HistoryGroups::IsGroup(whole));
}

TEST(HistoryReasons, ClassifiesAndWordsCloseReasons) {
    EXPECT_EQ(HistoryReasons::FromEvent("STOP_OUT"), HistoryReasonKind::StopOut);
    EXPECT_EQ(HistoryReasons::FromEvent("admin"), HistoryReasonKind::Dealer);
    // An empty event counts as a manual close, and so does a reason number outside the known ones
    // further down.
    EXPECT_EQ(HistoryReasons::FromEvent(""), HistoryReasonKind::Manual);
    EXPECT_EQ(HistoryReasons::Text(HistoryReasonKind::CloseBy, 0), "Close by");
    EXPECT_EQ(HistoryReasons::Text(HistoryReasonKind::CloseBy, 12345), "Close by #12345");
    EXPECT_EQ(HistoryReasons::Text(static_cast<HistoryReasonKind>(42), 0), "Manual");

    HistoryRow row = Closed("r", "2026-01-05T00:00:00Z");
    // The row has no event reason yet, so the reason is taken from the close price meeting the
    // take-profit price. The next steps add stronger evidence one at a time: a close by an
    // administrator outranks the price, and a recorded event outranks both.
    row.IsBuy = true;
    row.ClosePrice = 1.1;
    row.TpPrice = 1.1;
    EXPECT_EQ(HistoryReasons::Final(row), HistoryReasonKind::TakeProfit) << "mapped by name, not number";
    row.ClosedByAdmin = true;
    EXPECT_EQ(HistoryReasons::Final(row), HistoryReasonKind::Dealer);
    row.EventReason = "stop_loss";
    EXPECT_EQ(HistoryReasons::Final(row), HistoryReasonKind::StopLoss);

    row.Closes = {Close("a", 0.5, 1, 0), Close("b", 0.5, 1, 0, 777)};
    EXPECT_EQ(HistoryReasons::Of(row, &row.Closes[0]), HistoryReasonKind::Partial);
    EXPECT_EQ(HistoryReasons::Text(row, &row.Closes[1]), "Close by #777");
    EXPECT_EQ(HistoryReasons::Text(row, nullptr), "Close by") << "no ticket without a close";
    // With the ticket gone the close falls back to the reason of the whole row, which is the
    // stop-loss set earlier.
    row.Closes[1].ClosedByTicket = 0;
    EXPECT_EQ(HistoryReasons::Of(row, &row.Closes[1]), HistoryReasonKind::StopLoss) << "the last close is final";
    // In an open position even the last close is only partial. A closing ticket still takes
    // precedence over that.
    row.Status = "open";
    row.Closes[0].ClosedByTicket = 9;
    EXPECT_EQ(HistoryReasons::Of(row, &row.Closes[0]), HistoryReasonKind::CloseBy);
    EXPECT_EQ(HistoryReasons::Of(row, &row.Closes[1]), HistoryReasonKind::Partial);
}

TEST(HistoryGroups, DecidesGroupsAndTheirOpeningVolume) {
    HistoryRow one = Closed("r", "t");
    one.Closes = {Close("a", 1, 1.1, 0)};
    EXPECT_FALSE(HistoryGroups::IsGroup(one));
    // One close of the full volume is shown as a plain row, but a closing ticket makes it a group
    // so that the ticket can be seen.
    one.Closes[0].ClosedByTicket = 5;
    EXPECT_TRUE(HistoryGroups::IsGroup(one));

    HistoryRow open = Closed("o", "");
    open.Status = "open";
    // For an open row Volume is what is left, so the opening volume is 0.7 + 0.3 = 1.0.
    open.Volume = 0.7;
    open.Closes = {Close("a", 0.3, 1.1, 0)};
    EXPECT_TRUE(HistoryGroups::IsGroup(open));
    EXPECT_EQ(HistoryGroups::OriginalVolume(open), 1.0);
    // A stated remaining volume is used in place of Volume, so the 5 has no effect on the result.
    open.RemainingVolume = 0.7;
    open.Volume = 5;
    EXPECT_EQ(HistoryGroups::OriginalVolume(open), 1.0);

    HistoryRow three = Closed("t", "t");
    // The sum of 0.304 is rounded to two decimals. That also removes the binary rounding error of
    // 0.1 + 0.2, which would fail the exact comparison.
    three.Closes = {Close("a", 0.1, 1, 0), Close("b", 0.2, 1, 0), Close("c", 0.004, 1, 0)};
    EXPECT_EQ(HistoryGroups::OriginalVolume(three), 0.3);
    HistoryRow deal = three;
    // A row that already stands for one deal is not opened up again, although it still carries all
    // three closes.
    deal.Deal = three.Closes[0];
    EXPECT_FALSE(HistoryGroups::IsGroup(deal));
}

TEST(HistoryGroups, AveragesTheClosePriceByVolume) {
    HistoryRow row = Closed("r", "t");
    // The average is (1 × 1.1 + 3 × 1.2) / 4 = 1.175, and it is then rounded to the row's digits.
    row.Closes = {Close("a", 1, 1.1, 0), Close("b", 3, 1.2, 0)};
    row.Digits = 5;
    EXPECT_EQ(HistoryGroups::AverageClosePrice(row), 1.175);
    row.Digits = 2;
    EXPECT_EQ(HistoryGroups::AverageClosePrice(row), 1.18) << "halves away from zero at the row's digits";
    row.Digits = 0;
    EXPECT_EQ(HistoryGroups::AverageClosePrice(row), 1);
    // One close without a price makes the weighted average impossible, so the row's close price is
    // used, and its stated average when that is missing too.
    row.Closes[1].Price.reset();
    row.ClosePrice = 1.15;
    EXPECT_EQ(HistoryGroups::AverageClosePrice(row), 1.15);
    row.ClosePrice.reset();
    row.AvgClosePrice = 1.16;
    EXPECT_EQ(HistoryGroups::AverageClosePrice(row), 1.16);
    // With a total volume of 0 there is nothing to divide by, so the stated average is used again.
    row.Closes = {Close("a", 0, 1.3, 0)};
    EXPECT_EQ(HistoryGroups::AverageClosePrice(row), 1.16) << "a close of volume 0 falls back";
}

TEST(HistoryGroups, BuildsChildRowsAndTexts) {
    HistoryRow row = Closed("r", "t");
    row.Digits = 3;
    row.Closes = {Close("a", 0.5, std::nullopt, -2.5), Close("b", 1.5, 151.0049, 4, 0, true)};
    row.ClosedVolume = 2;
    // The profit is the sum of the closes, -2.5 + 4; the row's own realised profit was left at 0.
    EXPECT_EQ(HistoryGroups::NetPnl(row), 1.5);
    const auto time = [](const QString& t) { return "at " + t; };
    const auto money = [](double v) { return QString::number(v); };
    // The first of the two closes is not the final one, hence "Partial". Its missing price gives
    // an empty cell, and the 2.00 comes from the closed volume.
    EXPECT_EQ(HistoryGroups::ChildOf(row, row.Closes[0], time, money),
              (HistoryGroups::ChildCells{u"↳"_qs, "Partial", "0.50 of 2.00", "", "at a", "-2.5"}));
    EXPECT_EQ(HistoryGroups::ChildOf(row, row.Closes[1], time, money).Close, "151.005");
    EXPECT_EQ(HistoryGroups::ClosesText(1), "1 close");
    EXPECT_EQ(HistoryGroups::ClosesText(0), "0 closes");
    EXPECT_EQ(HistoryGroups::ClosedByText(0), "");
    // The second argument asks for a flat list, in which the same row is no longer a group.
    EXPECT_EQ(HistoryGroups::Build({row}, false)[0].Children.size(), 2);
    EXPECT_FALSE(HistoryGroups::Build({row}, true)[0].IsGroup());
}

TEST(HistorySort, ParsesCyclesAndMarksSortKeys) {
    // The rejected keys have a direction in capitals, an empty column, no direction, a third part,
    // a column that cannot be sorted, and blanks only.
    for (const char* bad : {"lots:ASC", ":asc", "lots", "lots:asc:x", "volume:asc", "  "}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(HistorySort::Parse(bad).has_value());
    }
    // The second half of the pair is true for descending order.
    EXPECT_EQ(HistorySort::Parse("pl:desc"), std::make_pair(QString("pl"), true));
    // Repeated clicks on one column go from ascending to descending to no sorting. Another column
    // starts at ascending, and a column that cannot be sorted leaves the key as it was.
    EXPECT_EQ(HistorySort::Next("", "pl"), "pl:asc");
    EXPECT_EQ(HistorySort::Next("pl:asc", "pl"), "pl:desc");
    EXPECT_EQ(HistorySort::Next("pl:desc", "pl"), "");
    EXPECT_EQ(HistorySort::Next("pl:desc", "lots"), "lots:asc");
    EXPECT_EQ(HistorySort::Next("pl:desc", "volume"), "pl:desc");
    EXPECT_EQ(HistorySort::Mark("sl:asc", "sl"), u"▲"_qs);
    EXPECT_EQ(HistorySort::Mark("sl:desc", "sl"), u"▼"_qs);
    EXPECT_EQ(HistorySort::Mark("sl:asc", "tp"), "");
}

TEST(HistorySort, PutsRowsWithoutAValueLastAndKeepsTiesInInputOrder) {
    // The close time of b cannot be read, so it has neither a duration nor a close time to sort
    // by. Rows b and d have no stop-loss price.
    HistoryRow a = Closed("a", "2026-01-02T00:00:00Z"), b = Closed("b", "x"), c = Closed("c", "2026-01-03T00:00:00Z"),
               d = Closed("d", "2026-01-02T12:00:00Z");
    a.SlPrice = 1.1;
    c.SlPrice = 1.3;
    a.Symbol = "eurusd";
    d.Symbol = "EURUSD";
    b.Symbol = "AUDUSD";
    c.Symbol = "GBPUSD";
    const HistoryRows rows = {a, b, c, d};
    struct Case { QString key; QStringList expected; };
    // Rows without a value stay last in both directions, so reversing the list would not be a
    // correct descending sort. All rows opened on the 1st, which gives durations of 1 day for a,
    // 1.5 for d and 2 for c. The symbols of a and d are equal apart from letter case and therefore
    // keep their input order.
    const Case cases[] = {
        {"sl:desc", {"c", "a", "b", "d"}},
        {"sl:asc", {"a", "c", "b", "d"}},
        {"duration:asc", {"a", "d", "c", "b"}},
        {"duration:desc", {"c", "d", "a", "b"}},
        {"symbol:asc", {"b", "a", "d", "c"}},
        {"closed:desc", {"c", "d", "a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(RowIds(HistorySort::Apply(rows, c.key)), c.expected);
    }
    const auto same = HistorySort::Apply(rows, "bogus");
    EXPECT_TRUE(same.isSharedWith(rows)) << "an unparsable key gives the very list back";
}

TEST(HistorySort, SortsTheReasonColumnByTheReasonItShows) {
    // The order follows the shown text, and the input is arranged so that leaving it unsorted
    // would fail. VOIDED comes from the row's status, not from an event reason.
    HistoryRow sl = Closed("sl", "t"), tp = Closed("tp", "t"), voided = Closed("v", "t"), manual = Closed("m", "t");
    sl.EventReason = "stop_loss";
    tp.EventReason = "take_profit";
    voided.Status = "VOIDED";
    // All share the status CLOSED but the column shows SL, TP, VOIDED and Manual.
    EXPECT_EQ(RowIds(HistorySort::Apply({voided, tp, sl, manual}, "reason:asc")), QStringList({"m", "sl", "tp", "v"}));
}
