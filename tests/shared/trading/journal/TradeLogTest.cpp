/*
 * Checks the text side of the trade journal: how fill, close and refusal lines are worded, how
 * lines reporting the same trade twice are reduced to one, how lines are labelled, and how long
 * lines and notes are kept. Duplicates are recognised from the message text and the row times, so
 * a change of wording in one place can stop two lines from pairing in another. Where age matters,
 * the current time or day is passed in, which lets the tests sit exactly on a limit.
 */
#include "shared/trading/journal/JournalKeep.h"
#include "shared/trading/journal/LogSource.h"
#include "shared/trading/journal/LogText.h"
#include "shared/trading/journal/TradeLog.h"
#include "shared/trading/journal/TradeNotePrune.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ondel::trading;

namespace {

const QDateTime LogT0 = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());

// Offsets are seconds from LogT0, negative for earlier rows, so the gap between two rows can be
// read off directly.
TradeLog::Row R(qint64 offsetSec, const QString& message, const QString& source) {
    return {LogT0.addSecs(offsetSec), message, source};
}

}  // namespace

TEST(TradeLog, WordsFillAndCloseLines) {
    // Ticket 0 and a missing duration leave their parts out. The volume is padded to two decimals,
    // while the price is printed as the text it was given.
    EXPECT_EQ(TradeLog::FillLine(true, 0.1, "EURUSD", "1.08500", 0, std::nullopt), "BUY 0.10 EURUSD filled @ 1.08500");
    EXPECT_EQ(TradeLog::FillLine(false, 2, "XAUUSD", "2350.10", 123456, 42),
              u"SELL 2.00 XAUUSD filled @ 2350.10 · #123456 · 42 ms"_qs);
    // A negative duration is shown as 0 ms instead of being left out.
    EXPECT_EQ(TradeLog::FillLine(true, 1, "X", "1", 0, -3), u"BUY 1.00 X filled @ 1 · 0 ms"_qs);
    // The close line takes its volume as text, so 0.5 is not padded to 0.50.
    EXPECT_EQ(TradeLog::CloseLine(true, "0.5", "EURUSD", "1.1", 99999, std::nullopt), u"BUY 0.5 EURUSD closed @ 1.1 · #99999"_qs);
}

TEST(TradeLog, WordsTheReasonOfARefusal) {
    struct Case { int status; QString code; QString body; QString expected; };
    // 409 and 0 have a fixed text and 402 gives none. Otherwise the words come from the body:
    // underscores and repeated spaces become one space, letters become small, and parts that then
    // read the same appear once, as MARKET_CLOSED and "Market Closed" do. With a body that is not
    // JSON, the 500 is worded as a server error.
    const Case cases[] = {
        {409, "", "", u" · reason: the position changed meanwhile (409)"_qs},
        {0, "", "", u" · reason: no answer"_qs},
        {402, "", "", ""},
        {400, "", R"({"code":"MARKET_CLOSED","message":"Market Closed"})", u" · reason: market closed (400)"_qs},
        {400, "NO_MONEY", R"({"clientReason":"Too  far","error":"x_y"})", u" · reason: too far, x y (400)"_qs},
        {500, "", "{not json", u" · reason: server error (500)"_qs},
        {422, "", R"({"code":5,"reason":"bad__price"})", u" · reason: bad price (422)"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        EXPECT_EQ(TradeLog::RefusalReason(c.status, c.code, c.body), c.expected);
    }
}

TEST(TradeLog, DropsServerLinesThatRepeatOurOwnFills) {
    const QList<TradeLog::Row> rows = {
        R(0, "Order placed: EURUSD BUY 0.10 #ab12cd34", "server"),
        R(1, "Order filled: EURUSD BUY 0.10 #ab12cd34", "server"),
        R(2, "Order placed: GBPUSD SELL 1 #12345678", "server"),
        R(-29, "BUY 0.10 EURUSD filled @ 1.08500", "order"),
        R(-31, "SELL 1.00 GBPUSD filled @ 1.25000", "order"),
        R(0, "Order filled: GBPUSD SELL 1 #zz99yy88", "server"),
    };
    const auto kept = TradeLog::Keep(rows);
    QList<int> indices;
    // Each kept entry pairs the text with the index of its source row, so the row can be
    // identified even when its text has changed.
    for (const auto& k : kept)
        indices.append(k.second);
    EXPECT_EQ(indices, QList<int>({2, 3, 4, 5})) << "the placement shares the fill's tag; the fill was logged 30 s before";
    EXPECT_EQ(kept[0].first, "Order placed: GBPUSD SELL 1 #12345678") << "numeric tickets are not internal tags";
    EXPECT_EQ(kept[3].first, "Order filled: GBPUSD SELL 1") << "31 s apart: kept, tag removed";
}

TEST(TradeLog, ASecondGenuineFillOfTheSameSizeStaysInTheJournal) {
    const QList<TradeLog::Row> rows = {
        R(0, "BUY 0.10 EURUSD filled @ 1.08500", "order"),
        R(1, "Order filled: EURUSD BUY 0.10", "server"),
        R(2, "Order filled: EURUSD BUY 0.1", "server"),
    };
    // One order line cancels one server line. The line at 1 s uses it up, so the one at 2 s has no
    // partner left and stays, although 0.1 and 0.10 are the same size.
    const auto collapsed = TradeLog::Collapse(rows);
    ASSERT_EQ(collapsed.size(), 2);
    EXPECT_EQ(collapsed[1].Message, "Order filled: EURUSD BUY 0.1");
    EXPECT_EQ(collapsed[1].At, LogT0.addSecs(2));
}

TEST(TradeLog, TellsOwnCloseLinesFromEventCloseLines) {
    using K = TradeLog::CloseRowKind;
    struct Case { QString message; QString ticket; K kind; };
    // Four digits after the # are too few for a ticket, five are enough. A ticket together with
    // "closed @" does not make an own close line either, as the "Close all" case shows.
    const Case cases[] = {
        {"Position closed #12345 EURUSD", "12345", K::Event},
        {"Position closed #1234 EURUSD", "", K::None},
        {u"BUY 0.10 EURUSD closed @ 1.1 · #12345"_qs, "12345", K::Own},
        {"Close all #12345 closed @ 1", "", K::None},
        {"BUY 0.10 EURUSD filled @ 1 #12345", "", K::None},
        {"", "", K::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(TradeLog::CloseRow(c.message), std::make_pair(c.ticket, c.kind));
    }
}

TEST(TradeLog, DecidesWhetherACloseLineIsNewADuplicateOrAReplacement) {
    using D = TradeLog::CloseDecision;
    const QString own = u"BUY 0.10 EURUSD closed @ 1.1 · #12345"_qs;
    const QString event = "Position closed #12345";
    const QList<std::pair<QString, QDateTime>> eventTwoMinutesAgo = {{"other", LogT0}, {event, LogT0.addSecs(-120)}};
    // The own line takes the place of the event line for the same ticket. The list holds the
    // positions to replace: here 1, since "other" at 0 is no close line.
    EXPECT_EQ(TradeLog::DecideClose(own, eventTwoMinutesAgo, LogT0), std::make_pair(QList<int>{1}, D::Replace));
    // 120 s apart still counts as the same close, 360 s does not, so the line is added beside the
    // old one.
    EXPECT_EQ(TradeLog::DecideClose(own, {{event, LogT0.addSecs(-360)}}, LogT0), std::make_pair(QList<int>{}, D::Add));
    EXPECT_EQ(TradeLog::DecideClose(own, {{own, LogT0.addSecs(-10)}}, LogT0), std::make_pair(QList<int>{}, D::Skip));
    // An event line gives way to an own line that is already there, even one dated 10 s later.
    EXPECT_EQ(TradeLog::DecideClose(event, {{own, LogT0.addSecs(10)}}, LogT0), std::make_pair(QList<int>{}, D::Skip));
    EXPECT_EQ(TradeLog::DecideClose(event, {{"Position closed #54321", LogT0}}, LogT0), std::make_pair(QList<int>{}, D::Add));
    EXPECT_EQ(TradeLog::DecideClose("hello", {{event, LogT0}}, LogT0), std::make_pair(QList<int>{}, D::Add));
}

TEST(LogSource, LabelsNetworkTradeAndTerminalLines) {
    // The wording outranks the source here: a line from "order" is labelled Network because it
    // reports a lost stream.
    EXPECT_EQ(LogSource::Label("order", "Price stream Disconnected"), "Network");
    EXPECT_EQ(LogSource::Label("event", "anything"), "Trade");
    EXPECT_EQ(LogSource::Label("", "Theme changed"), "Terminal");
    EXPECT_EQ(LogSource::Label("", "SL 1.2 set"), "Trade");
    EXPECT_EQ(LogSource::Label("", "the Requote came"), "Trade");
    EXPECT_EQ(LogSource::Label("", "Settings saved"), "Terminal");
}

TEST(LogText, SplitsOffTheTimingPart) {
    EXPECT_EQ(LogText::TimingOf(u"BUY 1 X filled @ 1 · 12.5ms"_qs), "12.5 ms");
    EXPECT_EQ(LogText::TimingOf(u"a · 7 ms · #123"_qs), "7 ms");
    // The number and ms must fill the whole part between the dots; with "later" behind them it is
    // ordinary text.
    EXPECT_EQ(LogText::TimingOf(u"a · 7 ms later"_qs), "");
    EXPECT_EQ(LogText::WithoutTiming(u"a · 7 ms · #123"_qs), u"a · #123"_qs);
    EXPECT_EQ(LogText::WithoutTiming(""), "");
}

TEST(JournalKeep, KeepsTheNewestDistinctLinesOfTheLastThirtyDays) {
    const QDateTime now = LogT0;
    auto at = [&](qint64 secsAgo) { return now.addSecs(-secsAgo).toString(Qt::ISODate); };
    // Exactly thirty days old stays, 31 goes. A duplicate needs both the same time and the same
    // text. A line whose time cannot be read is kept and sorted to the front, ahead even of the
    // one dated tomorrow.
    const QList<JournalKeep::Line> lines = {
        {at(31 * 86400), "too old"},
        {at(30 * 86400), "exactly thirty days"},
        {at(60), "dup"},
        {at(60), "dup"},
        {at(60), "same time, other text"},
        {"not a time", "kept as text"},
        {now.addDays(1).toString(Qt::ISODate), "future"},
    };
    const auto kept = JournalKeep::Trim(lines, now);
    QStringList messages;
    for (const auto& l : kept)
        messages.append(l.Message);
    EXPECT_EQ(messages, QStringList({"kept as text", "future", "dup", "same time, other text", "exactly thirty days"}));

    QList<JournalKeep::Line> many;
    // The 600 lines span ten minutes, so age removes none of them and the count limit alone cuts
    // the list to the newest 500.
    for (int i = 0; i < 600; ++i)
        many.append({at(i), QString::number(i)});
    const auto cut = JournalKeep::Trim(many, now);
    ASSERT_EQ(cut.size(), 500);
    EXPECT_EQ(cut.front().Message, "0");
    EXPECT_EQ(cut.back().Message, "499");
}

TEST(JournalKeep, NamesTheFileWithoutPathCharacters) {
    EXPECT_EQ(JournalKeep::FileName(u"srv:1/2 a..b_Ä"_qs), u"journal-srv_1_2_a..b_Ä.json"_qs);
    // Dots stay but the slash becomes an underscore, so the result is a single file name and not a
    // path.
    EXPECT_EQ(JournalKeep::FileName("../x"), "journal-.._x.json");
    // The superscript two and the Roman numeral are numeric characters but not decimal digits, so
    // they are replaced just like the backslash.
    EXPECT_EQ(JournalKeep::FileName(u"a²Ⅻ\\b"_qs), "journal-a___b.json") << "only letters and decimal digits stay";
}

TEST(TradeNotePrune, ForgetsNotesOfPositionsGoneMoreThanTheKeepDays) {
    QHash<QString, QString> a{{"gone", "note"}, {"open", "n"}}, b{{"fresh", "n"}};
    QHash<QString, qint64> seen{{"gone", 100}, {"open", 90}, {"orphan", 5}};
    const QSet<QString> open{"open"};

    // Last seen on day 100, "gone" is 145 - 100 = 45 days away, which is not yet more than 45, so
    // it stays. The true comes from other changes: the open position is stamped with today,
    // "fresh" gets its first day, and "orphan" goes because it has no note in either table.
    EXPECT_TRUE(TradeNotePrune::Apply(a, b, seen, open, 145, 45));
    EXPECT_TRUE(a.contains("gone"));
    EXPECT_EQ(seen.value("open"), 145);
    EXPECT_EQ(seen.value("fresh"), 145) << "first seen gone: today";
    EXPECT_FALSE(seen.contains("orphan"));
    // The same day again changes nothing, which the return value reports.
    EXPECT_FALSE(TradeNotePrune::Apply(a, b, seen, open, 145, 45));

    // 146 - 100 = 46 is over the limit, so the note and its day are removed together.
    EXPECT_TRUE(TradeNotePrune::Apply(a, b, seen, open, 146, 45));
    EXPECT_FALSE(a.contains("gone"));
    EXPECT_FALSE(seen.contains("gone"));
    // Three full days and five seconds: the started day is cut off.
    EXPECT_EQ(TradeNotePrune::DayOf(QDateTime::fromSecsSinceEpoch(86400 * 3 + 5, QTimeZone::utc())), 3);
}
