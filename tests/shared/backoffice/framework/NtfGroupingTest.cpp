/*
 * Pins how single notifications fold into events: price outages, runs of margin calls and bursts
 * of stop-outs each become one event with a combined body and a line per notification, and the
 * rest stay single. Events come back ordered by their latest time, newest first, so the indexes
 * used below depend on the times given to the rows. Text taken from titles and bodies supplies the
 * account, ticket and margin level.
 */
#include "shared/backoffice/framework/NtfGrouping.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// Titles and bodies are read as UTF-8, the other texts as Latin-1. A row is unread unless the last
// argument says otherwise.
ManageNotification Ntf(const char* id, const char* type, const char* at, const char* title = "", const char* body = "", bool read = false) {
    ManageNotification n;
    n.Id = QString::fromLatin1(id);
    n.Type = QString::fromLatin1(type);
    n.CreatedAt = QString::fromLatin1(at);
    n.Title = QString::fromUtf8(title);
    n.Body = QString::fromUtf8(body);
    n.Read = read;
    return n;
}

TEST(NtfGroupingTest, AnOutageFoldsIntoOneEventBesideItsReturn) {
    const auto events = NtfGrouping::Build({Ntf("d1", "PRICE_SOURCE_DOWN", "2026-12-18T08:00:00Z", "Price engine down"),
                                            Ntf("d2", "PRICE_SOURCE_DOWN", "2026-12-18T08:04:00Z", "Price engine down"),
                                            Ntf("b1", "PRICE_SOURCE_BACK", "2026-12-18T08:10:00Z", "Price engine back", "The price engine is back")});
    // Two alerts make one event, and the return of prices stays an event of its own instead of
    // closing the outage.
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].Kind, NtfGrouping::KindSingle);
    EXPECT_EQ(events[0].Display.Title, QStringLiteral("Live prices back"));
    EXPECT_EQ(events[0].Display.Body, QStringLiteral("The live prices is back"));
    EXPECT_EQ(events[1].Kind, NtfGrouping::KindPriceDown);
    EXPECT_EQ(events[1].Display.Title, QStringLiteral("Live prices unavailable"));
    EXPECT_EQ(events[1].Display.Body, QStringLiteral("First alert 08:00 UTC, last 08:04 UTC \u00B7 2 alerts"));
    EXPECT_EQ(events[1].Lines, (QStringList{"08:00 UTC  alert sent", "08:04 UTC  alert sent"}));
    // The time is rewritten with seven decimals and a numeric offset, so it no longer equals the
    // text that came in.
    EXPECT_EQ(events[1].FirstAt, QStringLiteral("2026-12-18T08:00:00.0000000+00:00"));
    EXPECT_TRUE(NtfGrouping::Build({}).isEmpty());
}

TEST(NtfGroupingTest, MarginCallRunsAndStopOutBursts) {
    // Seven rows make five events: m1 with m2, s1 with s2, then s3, h1 and x1 alone. The limit is
    // inclusive: s2 comes exactly 30 minutes after s1 and still joins it.
    const auto events = NtfGrouping::Build({
        Ntf("m1", "MARGIN_CALL", "2026-12-18T07:00:00Z", "Margin call", "Account 5001's margin level is 95.5%", true),
        Ntf("m2", "MARGIN_CALL", "2026-12-18T07:05:00Z", "Margin call", "Account 5001's margin level is 80%"),
        Ntf("s1", "STOP_OUT", "2026-12-18T07:10:00Z", "Stop-out: 5001 #101", "Account 5001 hit stop-out: BUY 1.00 EURUSD #101 was force-closed"),
        Ntf("s2", "STOP_OUT", "2026-12-18T07:40:00Z", "Stop-out: 5001 #102", ""),
        Ntf("s3", "STOP_OUT", "2026-12-18T08:10:01Z", "Stop-out: 5001 #103", ""),
        Ntf("h1", "COVERAGE_STOP_OUT", "2026-12-18T07:11:00Z", "Stop-out: HEDGE1 #900", "coverage leg closed"),
        Ntf("x1", "MARGIN_CALL", "2026-12-18T06:00:00Z", "Margin call", "no account here"),
    });
    ASSERT_EQ(events.size(), 5);
    EXPECT_EQ(events[0].Kind, NtfGrouping::KindStopOut);   // the new burst after 30 minutes and a second
    EXPECT_EQ(events[0].Count, 1);
    // This burst ends at 07:40 and so precedes the 07:11 hedge event, although it began a minute
    // earlier at 07:10.
    EXPECT_EQ(events[1].Display.Title, QStringLiteral("Stop-out: 5001"));
    EXPECT_EQ(events[1].Display.Body, QStringLiteral("Account 5001 was stopped out: 2 positions force-closed (#101, #102)"));
    // The second row has an empty body, so its line is built from the ticket in the title alone.
    EXPECT_EQ(events[1].Lines, (QStringList{"BUY 1.00 EURUSD #101 force-closed", "#102 force-closed"}));
    // A coverage stop-out stays out of the account's burst despite falling within its time span,
    // and "coverage leg" is reworded as "hedge".
    EXPECT_EQ(events[2].Display.Body, QStringLiteral("hedge closed"));
    const NtfEvent& call = events[3];
    EXPECT_EQ(call.Kind, NtfGrouping::KindMarginCall);
    EXPECT_EQ(call.Display.Body, QStringLiteral("Account 5001: margin level 95.5% \u2192 80% \u00B7 2 updates"));
    EXPECT_EQ(call.Count, 2);
    // One unread row is enough to make the whole event unread, though m1 was already read.
    EXPECT_TRUE(call.Unread());
    EXPECT_FALSE(call.Display.Read);
    // Without an account in the body the row cannot join a run, so it stays single.
    EXPECT_EQ(events[4].Kind, NtfGrouping::KindSingle);
    EXPECT_EQ(NtfGrouping::UnreadEvents({Ntf("a", "X", "2026-12-18T07:00:00Z", "", "", true)}), 0);
    // Here 10 - (6 - 3) = 7. With no second number the first is returned as it is, and so it is
    // when the third exceeds it, as with 5 and 6.
    EXPECT_EQ(NtfGrouping::UnreadShown(10, 3, 6), 7);
    EXPECT_EQ(NtfGrouping::UnreadShown(10, std::nullopt, 6), 10);
    EXPECT_EQ(NtfGrouping::UnreadShown(5, 3, 6), 5);
}

TEST(NtfGroupingTest, ClearedCallsSevenTicketsAndUnreadableTimes) {
    // The clearing joins the run and adds a line and the word "over", but is not counted as an
    // update.
    QList<ManageNotification> rows{Ntf("m1", "MARGIN_CALL", "2026-12-18T07:00:00Z", "", "Account 7's margin level is 90%"),
                                   Ntf("c1", "MARGIN_CALL_CLEARED", "2026-12-18T07:02:00Z", "", "Account 7's margin call is over")};
    // Seven rows with the same id and time still count as seven. Tickets run from 200 to 206, the
    // last row is listed first, and after six tickets an ellipsis stands for #200.
    for (int i = 0; i < 7; ++i)
        rows.append(Ntf("s", "STOP_OUT", "2026-12-18T09:00:00Z", QStringLiteral("Stop-out: 8 #%1").arg(200 + i).toUtf8().constData()));
    rows.append(Ntf("u", "NEWS", "soon", "Hello"));
    const auto events = NtfGrouping::Build(rows);
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].Display.Body,
              QStringLiteral("Account 8 was stopped out: 7 positions force-closed (#206, #205, #204, #203, #202, #201, \u2026)"));
    EXPECT_EQ(events[1].Display.Body, QStringLiteral("Account 7: margin level 90% \u00B7 1 update \u00B7 over"));
    EXPECT_EQ(events[1].Lines, (QStringList{"07:00 UTC  margin level 90%", "07:02 UTC  margin call over"}));
    // A time that cannot be read is kept as text, and its event sorts after the dated ones.
    EXPECT_EQ(events[2].FirstAt, QStringLiteral("soon"));
    EXPECT_EQ(NtfGrouping::Hm(QStringLiteral("soon")), QStringLiteral("soon"));
}

}  // namespace
}  // namespace ondel::backoffice
