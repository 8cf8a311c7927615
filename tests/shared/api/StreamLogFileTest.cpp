#include "shared/api/StreamLogFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace ondel::api;
using namespace std::chrono_literals;

namespace {

QStringList FileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

TEST(StreamLogFile, StampsLinesInUtcAndKeepsTheLastTwoHundred) {
    QTemporaryDir dir;
    StreamLogFile log(dir.filePath("sub/terminal-errors.log"), 524288, false);
    log.Append("given", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
    EXPECT_EQ(log.Recent().first(), "2026-03-04 05:06:07 UTC  given");
    const QString before = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm");
    log.Append("now");
    EXPECT_TRUE(log.Recent().last().startsWith(before)) << log.Recent().last().toStdString();
    EXPECT_TRUE(log.Recent().last().endsWith(" UTC  now"));

    for (int i = 0; i < 250; ++i)
        log.Append(QString::number(i));
    EXPECT_EQ(log.Recent().size(), 200);
    EXPECT_TRUE(log.Recent().first().endsWith("  50"));
    // Written at once, into a folder made on the first write.
    EXPECT_EQ(FileLines(log.Path()).size(), 252);
}

TEST(StreamLogFile, CutsAnOversizedFileBackToTheKeptLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath("terminal-stream.log");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2000, 'x') + "\r\n");
    }
    StreamLogFile log(path, 1000, false);
    log.Append("first");
    log.Append("second");
    const QStringList lines = FileLines(path);
    ASSERT_EQ(lines.size(), 2);   // the cut rewrote the kept line, then the next one was appended
    EXPECT_TRUE(lines[0].endsWith("first"));
    EXPECT_TRUE(lines[1].endsWith("second"));
}

// A log an earlier run left over its cap keeps that run's newest lines at the next run's first write, whole and
// in order, with the new line after them: the errors log written at once and the stream log written in the
// background alike.
TEST(StreamLogFile, ALogOverItsCapKeepsItsNewestLinesFromEarlierRuns) {
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "stream log, background" : "errors log, at once");
        QTemporaryDir dir;
        const QString path = dir.filePath(background ? "terminal-stream.log" : "terminal-errors.log");
        {
            // 8,754 lines of about 60 bytes: 530 KB, past the 512 KiB cap.
            StreamLogFile earlier(path, StreamLogFile::StreamCap * 2, false);
            for (int i = 0; i < 8754; ++i)
                earlier.Append(QStringLiteral("earlier run %1 ").arg(i, 5, 10, QLatin1Char('0')) + QString(20, 'e'),
                               QDateTime(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC));
        }
        ASSERT_GT(QFileInfo(path).size(), 530000);
        const QStringList before = FileLines(path);

        const auto log = background ? StreamLogFile::Shared(path)
                                    : std::make_shared<StreamLogFile>(path, StreamLogFile::StreamCap, false);
        log->Append("this run");
        ASSERT_TRUE(log->Flush(2000ms));
        for (int i = 0; i < 100 && background && log->Written() < 1; ++i)
            QThread::msleep(10);

        const QStringList after = FileLines(path);
        EXPECT_LE(QFileInfo(path).size(), StreamLogFile::StreamCap);
        ASSERT_GT(after.size(), 1000) << "kept " << after.size() << " of " << before.size();
        EXPECT_TRUE(after.last().endsWith("  this run"));
        // Every line but the new one is one of the earlier run's last, none cut through.
        EXPECT_EQ(after.mid(0, after.size() - 1), before.mid(before.size() - (after.size() - 1)));
        const QStringList tail = log->FileTail(200);
        ASSERT_EQ(tail.size(), 200);
        EXPECT_TRUE(tail[198].contains("earlier run 08753")) << tail[198].toStdString();
    }
}

TEST(StreamLogFile, AWriteThatCannotBeOpenedIsSwallowedAndKeptInMemory) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    StreamLogFile log(dir.filePath("file/inside.log"), 1000, false);
    log.Append("kept");
    EXPECT_EQ(log.Recent().size(), 1);
    EXPECT_TRUE(log.Flush(0ms));
}

TEST(StreamLogFile, ABackgroundLogWritesABurstInOneGoAndFlushes) {
    QTemporaryDir dir;
    StreamLogFile log(dir.filePath("terminal-stream.log"), 524288, true);
    for (int i = 0; i < 10; ++i)
        log.Append(QStringLiteral("line %1").arg(i));
    ASSERT_TRUE(log.Flush(2000ms));
    // Flushed means taken by the writer; the append itself follows at once.
    for (int i = 0; i < 100 && log.Written() < 10; ++i)
        QThread::msleep(10);
    EXPECT_EQ(log.Written(), 10);
    const QStringList lines = FileLines(log.Path());
    ASSERT_EQ(lines.size(), 10);
    EXPECT_TRUE(lines.last().endsWith("line 9"));
}

TEST(StreamLogFile, EveryUserOfOnePathSharesOneWriterWithOneCap) {
    QTemporaryDir dir;
    const QString path = dir.filePath("terminal-stream.log");
    {
        // Over the one cap (512 KiB) but under the application's old one: the first write cuts it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(600 * 1024, 'x') + "\r\n");
    }
    const auto app = StreamLogFile::Shared(path);
    const auto window = StreamLogFile::Shared(dir.filePath("./terminal-stream.log"));
    app->Append("from the application");
    window->Append("from a window");
    EXPECT_EQ(app->Recent(), window->Recent());
    ASSERT_TRUE(window->Flush(2000ms));
    for (int i = 0; i < 100 && app->Written() < 2; ++i)
        QThread::msleep(10);
    const QStringList lines = FileLines(path);
    ASSERT_EQ(lines.size(), 2) << lines.join('|').left(200).toStdString();
    EXPECT_TRUE(lines[0].endsWith("from the application"));
    EXPECT_TRUE(lines[1].endsWith("from a window"));
}

TEST(StreamJournalPolicy, JournalsAVisibleOutageOnceAndItsEnd) {
    StreamJournalPolicy policy([](const QDateTime& at) { return at.toUTC().toString("HH:mm") + "*"; });
    const QDateTime at(QDate(2026, 1, 2), QTime(9, 41), Qt::UTC);
    EXPECT_EQ(policy.OnVisibleState(StreamState::Reconnecting, at), "Live prices interrupted at 09:41*");
    EXPECT_EQ(policy.OnVisibleState(StreamState::Reconnecting, at), std::nullopt);
    EXPECT_EQ(policy.OnVisibleState(StreamState::Connecting, at), std::nullopt);
    EXPECT_EQ(policy.OnVisibleState(StreamState::Stopped, at), std::nullopt);
    EXPECT_EQ(policy.OnVisibleState(StreamState::Reconnecting, at), std::nullopt);
    EXPECT_EQ(policy.OnVisibleState(StreamState::Connected, at), std::nullopt);
    EXPECT_TRUE(policy.OnVisibleState(StreamState::Reconnecting, at).has_value());
    EXPECT_EQ(StreamJournalPolicy::OnRestored(3000, false), std::nullopt);
    EXPECT_EQ(StreamJournalPolicy::OnRestored(3000, true), "Live prices back after 3 s");
}

TEST(StreamJournalPolicy, WordsTheLengthOfAnOutage) {
    const struct { qint64 ms; const char* text; } cases[] = {
        {400, "Live prices back after 1 s"},     {1500, "Live prices back after 2 s"},
        {120400, "Live prices back after 120 s"}, {121000, "Live prices back after 2 min"},
        {150000, "Live prices back after 3 min"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(StreamJournalPolicy::Back(c.ms), c.text);
    }
}

// The tail a new process reads is the file's, written by the run before it, cut to the last lines asked for,
// whether they sit in the last block read from the end or reach over several.
TEST(StreamLogFile, TheFileTailIsTheFilesLastLinesWhoeverWroteThem) {
    struct Case { int lines; int width; int asked; };
    const Case cases[] = {{300, 10, 200}, {300, 1000, 200}, {50, 10, 200}, {0, 10, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 lines of %2").arg(c.lines).arg(c.width).toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath("terminal-errors.log");
        {
            StreamLogFile crashed(path, 524288, false);
            for (int i = 0; i < c.lines; ++i)
                crashed.Append(QString::number(i) + ' ' + QString(c.width, 'x'));
        }
        const StreamLogFile next(path, 524288, false);
        const QStringList tail = next.FileTail(c.asked);
        const int expected = std::min(c.lines, c.asked);
        ASSERT_EQ(tail.size(), expected);
        EXPECT_EQ(tail, FileLines(path).mid(c.lines - expected));
        if (expected > 0)
            EXPECT_TRUE(tail.first().contains(QString(" UTC  %1 x").arg(c.lines - expected)));
    }
}
