/*
 * Drives the trading journal through the running service and checks three places against each
 * other: the lines in memory, the rows of the dock's log, and the JSON array in the account's
 * file. LoadJournal ties the journal to that file; before it, and again after ResetAccountScope,
 * new lines stay in memory. Saves run in the background, so the file is read through FileLines,
 * which first waits for pending work; a direct read could show the state before the save.
 */
#include "SessionSupport.h"

#include "app/services/TradingJournal.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared/io/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThreadPool>

#include <chrono>

using ondel::app::TradingJournal;

namespace {

// The fixture's virtual clock stands on 2023-11-14 22:13:20 UTC.
class TradingJournalTest : public ondel::test::SessionFixture {
protected:
    static inline const QString Key = QStringLiteral("demo.example.com|12345");
    TradingJournal& Journal() { return service->Journal(); }
    // The '|' of Key becomes '_' in the file name, so the path must be changed together with Key.
    QString Path() const { return QDir(_own.path()).filePath(QStringLiteral("journal-demo.example.com_12345.json")); }
    // A failed open ends only this helper, not the calling test. The file is closed when f goes
    // out of scope, so a load right after the call sees the whole text.
    void WriteFile(const QByteArray& text) {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The file once every save asked for so far was written: "Time|Message" per element, in file order.
    QStringList FileLines() {
        // The pool is drained before the writer: a pool task that hands over a write late would
        // otherwise do so after the flush had returned.
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
        EXPECT_TRUE(ondel::io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5)));
        QFile f(Path());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const auto array = ondel::io::ParseJson(f.readAll());
        QStringList out;
        for (int i = 0; i < array.Size(); ++i)
            out << array.At(i).Get(u"Time").String() + QLatin1Char('|') + array.At(i).Get(u"Message").String();
        return out;
    }
    QStringList LogMessages() {
        QStringList out;
        for (const auto& row : vm->Dock()->Log().Items())
            out << row.Source + QStringLiteral(": ") + row.Message;
        return out;
    }
};

TEST_F(TradingJournalTest, LinesBeforeAnyAccountStayInMemoryAndOnlyTradeLinesReachTheLog) {
    // Both lines get the same clock time, so their order here comes from insertion, not from the
    // time.
    Journal().Journal(QStringLiteral("Live prices connected"), QStringLiteral("local"));
    Journal().Journal(QStringLiteral("Order filled: BUY 0.10 EURUSD"), QStringLiteral("order"));
    ASSERT_EQ(Journal().Lines().size(), 2);
    EXPECT_EQ(Journal().Lines()[0].Message, "Order filled: BUY 0.10 EURUSD");  // newest first
    EXPECT_EQ(Journal().Lines()[0].Time, "2023-11-14T22:13:20.0000000+00:00");
    EXPECT_EQ(Journal().Lines()[0].Id.size(), 32);
    EXPECT_EQ(LogMessages(), QStringList{"order: Order filled: BUY 0.10 EURUSD"});
    EXPECT_TRUE(Journal().JournalFile().isEmpty());
    EXPECT_TRUE(FileLines().isEmpty());
}

TEST_F(TradingJournalTest, LoadingMergesTheFileWithoutOldOrRepeatedLines) {
    WriteFile(R"([
      {"Time":"2023-11-14T20:00:00.0000000+00:00","Message":"Position closed #123456 EURUSD"},
      {"Time":"2023-11-14T20:00:00.0000000+00:00","Message":"Position closed #123456 EURUSD"},
      {"Time":"2023-11-10T08:00:00.0000000+00:00","Message":"Price stream reconnecting"},
      {"Time":"2023-10-01T08:00:00.0000000+00:00","Message":"Order filled long ago"},
      {"Time":"yesterday","Message":"Closed by hand"},
      {"Message":"no time"}
    ])");
    // Journaled before the load on purpose: the line in memory has to be merged with the file's
    // lines, not replaced by them.
    Journal().Journal(QStringLiteral("Signed in as 12345"), QStringLiteral("local"));
    Journal().LoadJournal(Key);
    EXPECT_EQ(QFileInfo(Journal().JournalFile()), QFileInfo(Path()));
    QStringList lines;
    for (const auto& l : Journal().Lines())
        lines << l.Message;
    // Newest first by time text; an unreadable time stays; the 30-day-old line goes; the doubled line loads once.
    EXPECT_EQ(lines, (QStringList{"Closed by hand", "Signed in as 12345", "Position closed #123456 EURUSD",
                                  "Price stream reconnecting", "no time"}));
    EXPECT_EQ(LogMessages(), (QStringList{"local: Closed by hand", "local: Position closed #123456 EURUSD"}));
    EXPECT_EQ(FileLines().size(), 6) << "loading alone writes nothing";

    // The next line saves the whole journal, trimmed the same way.
    Journal().Journal(QStringLiteral("Order filled: SELL 0.20 GBPUSD"), QStringLiteral("order"));
    const QStringList file = FileLines();
    // Five merged lines plus the new one. The old file held six elements too, so the size alone
    // does not prove a rewrite; the elements checked below do.
    ASSERT_EQ(file.size(), 6);
    EXPECT_EQ(file[0], "yesterday|Closed by hand");
    EXPECT_EQ(file[1], "2023-11-14T22:13:20.0000000+00:00|Order filled: SELL 0.20 GBPUSD");
    EXPECT_EQ(file[5], "|no time");
}

TEST_F(TradingJournalTest, ABrokenFileLoadsEmptyAndTheNextSaveReplacesIt) {
    // Three ways to be no journal: text that does not parse, an object in place of the array, and
    // a bare null.
    for (const QByteArray& text : {QByteArray("{not json"), QByteArray(R"({"Time":"x"})"), QByteArray("null")}) {
        WriteFile(text);
        Rebuild();
        Journal().LoadJournal(Key);
        EXPECT_TRUE(Journal().Lines().isEmpty()) << text.constData();
    }
    Journal().Journal(QStringLiteral("Order filled: BUY 0.10 EURUSD"), QStringLiteral("order"));
    EXPECT_EQ(FileLines().size(), 1);
}

TEST_F(TradingJournalTest, TheJournalKeepsFiveHundredLinesAndTheLogTwoHundred) {
    Journal().LoadJournal(Key);
    // One line more than the journal keeps: of orders 0 to 500 the oldest, 0, drops out and 1
    // becomes the last. The clock moves a second per line, so no two share a time.
    for (int i = 0; i < 501; ++i) {
        ui.Advance(1000);
        Journal().Journal(QStringLiteral("Order %1 filled").arg(i), QStringLiteral("order"));
    }
    EXPECT_EQ(Journal().Lines().size(), 500);
    EXPECT_EQ(Journal().Lines().last().Message, "Order 1 filled");
    EXPECT_EQ(vm->Dock()->Log().Count(), 200);
    const QStringList file = FileLines();
    ASSERT_EQ(file.size(), 500);
    EXPECT_TRUE(file.first().endsWith("|Order 500 filled"));
}

// The number after '#' is what the two texts of one close have in common. The own line wins in
// either order, as it carries the side, lots and price.
TEST_F(TradingJournalTest, ACloseIsToldOnceWhetherTheEventOrTheOwnAnswerComesFirst) {
    const QString event = QStringLiteral("Position closed #123456 EURUSD +12.50");
    const QString own = QStringLiteral("BUY 0.10 EURUSD closed @ 1.08500 #123456");
    Journal().Journal(own, QStringLiteral("order"));
    Journal().Journal(event, QStringLiteral("event"));  // after the own line: dropped
    EXPECT_EQ(LogMessages(), QStringList{"order: " + own});

    const QString event2 = QStringLiteral("Position closed #654321 GBPUSD -3.00");
    const QString own2 = QStringLiteral("SELL 0.20 GBPUSD closed @ 1.27000 #654321");
    Journal().Journal(event2, QStringLiteral("event"));
    Journal().Journal(own2, QStringLiteral("order"));  // replaces the event's line
    Journal().Journal(own2, QStringLiteral("order"));  // a second own line: dropped
    EXPECT_EQ(LogMessages(), (QStringList{"order: " + own2, "order: " + own}));
    // The event's line must be gone from the journal itself, not just from the log.
    for (const auto& line : Journal().Lines())
        EXPECT_NE(line.Message, event2);
}

TEST_F(TradingJournalTest, AnAccountSwitchNeverWritesTheNewLinesIntoTheOldFile) {
    Journal().LoadJournal(Key);
    Journal().Journal(QStringLiteral("Order filled: BUY 0.10 EURUSD"), QStringLiteral("order"));
    ASSERT_EQ(FileLines().size(), 1);
    service->ResetAccountScope();
    EXPECT_TRUE(Journal().Lines().isEmpty());
    EXPECT_EQ(vm->Dock()->Log().Count(), 0);
    Journal().Journal(QStringLiteral("Switching account"), QStringLiteral("local"));
    // FileLines waits for pending saves again, so a late write of the new line into the old
    // account's file would show here.
    EXPECT_EQ(FileLines().size(), 1);
}

}  // namespace
