/*
 * Saves, damages and loads small settings files in temporary folders, then compares contents,
 * modes and reported problems. A save may keep the previous file as .bak, and a load falls back to
 * that copy, puts it back in place and sets a damaged main file aside as .corrupt. One test starts
 * this same program as a child and kills it in the middle of its saves. The last tests cover the
 * background writer, using semaphores in its callbacks to hold it at a known point.
 */
#include "shared/io/BackgroundFileWriter.h"
#include "shared/io/Json.h"
#include "shared/io/SafeJsonFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>
#include <stdexcept>

#include <sys/stat.h>

using namespace ondel::io;
using Source = SafeJsonFile::Source;

namespace {

QString ReadAll(const QString& path) {
    QFile f(path);
    // The marker stands for a file that can't be opened, so the tables below can expect content or
    // absence with one comparison.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(f.readAll());
}

int FileModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The ASSERT ends only this helper, not the calling test. The bytes reach the disk when the QFile
// closes on return.
void WriteRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Accepts a JSON object with a "n" member; the same rule as a settings reader.
std::optional<int> ParseCounter(const QString& text) {
    const auto root = ParseJson(text.toUtf8());
    if (!root.IsObject() || !root["n"].Int64())
        return std::nullopt;
    return int(*root["n"].Int64());
}

auto Load(const QString& path) { return SafeJsonFile::Load<int>(path, ParseCounter); }

// The padding makes the file over 4000 characters long, and a file cut short anywhere lacks its
// closing brace and so fails to parse.
QString Counter(int n) { return QStringLiteral("{\"n\":%1,\"pad\":\"%2\"}").arg(n).arg(QString(4000, QLatin1Char('x'))); }

}  // namespace

TEST(SafeJsonFile, SavesCreateFoldersAndKeepThePreviousCopyOnlyWhenAsked) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a/b/settings.json");
    // The first save has nothing to keep, so no backup appears even though one is asked for.
    EXPECT_EQ(SafeJsonFile::Save(path, "{\"n\":1}", true), (SafeJsonFile::SaveResult{true, ""}));
    EXPECT_FALSE(QFile::exists(path + ".bak"));
    EXPECT_TRUE(SafeJsonFile::Save(path, "{\"n\":2}", true).Ok);
    EXPECT_EQ(ReadAll(path + ".bak"), "{\"n\":1}");
    EXPECT_EQ(ReadAll(path), "{\"n\":2}");
    EXPECT_TRUE(SafeJsonFile::Save(path, "{\"n\":3}", false).Ok);
    // With false the backup is left alone, not removed: it still holds 1, although the main file
    // went from 2 to 3.
    EXPECT_EQ(ReadAll(path + ".bak"), "{\"n\":1}");
    EXPECT_EQ(ReadAll(path), "{\"n\":3}");
    EXPECT_FALSE(QFile::exists(path + ".tmp"));
}

TEST(SafeJsonFile, NewFilesAndFoldersAreTheOwnersOnlyAndASaveKeepsTheMode) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath("data/journal.json");
    ASSERT_TRUE(SafeJsonFile::Save(path, R"({"n":1})", true).Ok);
    EXPECT_EQ(FileModeOf(tmp.filePath("data")), 0700);
    EXPECT_EQ(FileModeOf(path), 0600);

    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(SafeJsonFile::Save(path, R"({"n":2})", true).Ok);
    EXPECT_EQ(FileModeOf(path), 0640);
    // The backup is the earlier file with the mode it had, 0640, and not a new file with the
    // default 0600.
    EXPECT_EQ(FileModeOf(path + ".bak"), 0640);

    // A file restored from its backup gets the backup's mode, not a readable default.
    ASSERT_TRUE(QFile::setPermissions(path + ".bak", QFile::ReadOwner | QFile::WriteOwner));
    // Writing over the existing file keeps its mode, 0640, so the 0600 seen after the load can
    // only have come from the backup.
    WriteRaw(path, "{broken");
    const auto loaded = Load(path);
    ASSERT_EQ(loaded.From, Source::Backup);
    EXPECT_EQ(FileModeOf(path), 0600);
}

TEST(SafeJsonFile, AFailedSaveLeavesNoTempFileAndTheTargetUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    ASSERT_TRUE(SafeJsonFile::Save(path, "{\"n\":1}", true).Ok);

    // Replacing a file by renaming needs rights on the folder, not on the file, so a read-only
    // target has to be refused by an explicit check.
    QFile::setPermissions(path, QFile::ReadOwner);
    auto result = SafeJsonFile::Save(path, "{\"n\":2}", true);
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Error.contains("read-only")) << result.Error.toStdString();
    EXPECT_EQ(ReadAll(path), "{\"n\":1}");
    EXPECT_FALSE(QFile::exists(path + ".tmp"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    // A folder that can't be written: the save reports it and nothing appears.
    const QString locked = dir.filePath("locked");
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // Root is not held back by permission bits, so the save would succeed there and the check is
    // skipped.
    if (::geteuid() != 0) {
        result = SafeJsonFile::Save(locked + "/x.json", "{}", false);
        EXPECT_FALSE(result.Ok);
        EXPECT_FALSE(result.Error.isEmpty());
    }
    // Here the parent is a file, so the folder can't be made. This fails for root as well.
    result = SafeJsonFile::Save(dir.filePath("settings.json/inside.json"), "{}", false);
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Error.isEmpty());
}

TEST(SafeJsonFile, LoadFallsBackToTheBackupAndRestoresIt) {
    // An empty optional for main or backup means that the file is not created at all, which
    // differs from one with bad content.
    struct Case {
        const char* name;
        std::optional<QByteArray> main;
        std::optional<QByteArray> backup;
        std::optional<int> value;
        Source from;
        QString problem;
        QString mainAfter;
        QString corruptAfter;
    };
    // A bad main file is moved aside only when a good backup replaces it: with both bad, "x" stays
    // in place and no .corrupt appears. With neither file there is no value but also no problem,
    // so a first start is not reported as damage.
    const Case cases[] = {
        {"valid main wins", "{\"n\":1}", "{\"n\":2}", 1, Source::Primary, "", "{\"n\":1}", "<missing>"},
        {"rejected main", "[]", "{\"n\":2}", 2, Source::Backup, "settings file is empty or not valid", "{\"n\":2}", "[]"},
        {"damaged main", "{\"n\":", "{\"n\":2}", 2, Source::Backup, "settings file is empty or not valid", "{\"n\":2}",
         "{\"n\":"},
        {"missing main", std::nullopt, "{\"n\":2}", 2, Source::Backup, "settings file missing", "{\"n\":2}", "<missing>"},
        {"both bad", "x", "y", std::nullopt, Source::None, "settings file is empty or not valid", "x", "<missing>"},
        {"neither", std::nullopt, std::nullopt, std::nullopt, Source::None, "", "<missing>", "<missing>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        if (c.main)
            WriteRaw(path, *c.main);
        if (c.backup)
            WriteRaw(path + ".bak", *c.backup);
        const auto loaded = Load(path);
        EXPECT_EQ(loaded.Value, c.value);
        EXPECT_EQ(loaded.From, c.from);
        EXPECT_EQ(loaded.Problem, c.problem);
        EXPECT_EQ(ReadAll(path), c.mainAfter);
        EXPECT_EQ(ReadAll(path + ".corrupt"), c.corruptAfter);
    }
}

TEST(SafeJsonFile, AParserThatThrowsIsReportedByItsTypeName) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.json");
    WriteRaw(path, "{}");
    // The exception must not leave Load. It becomes a problem text that names the type and leaves
    // out the message, "boom".
    const auto loaded = SafeJsonFile::Load<int>(path, [](const QString&) -> std::optional<int> {
        throw std::runtime_error("boom");
    });
    EXPECT_FALSE(loaded.Value);
    EXPECT_EQ(loaded.Problem, "settings file is damaged (std::runtime_error)");
}

// Runs only as the child of the crash test: saves without end until it is killed.
TEST(SafeJsonFileCrash, WriterChild) {
    // The variable carries the path to save to. In a normal run it is unset and the test skips,
    // since the loop below has no end.
    const QString path = qEnvironmentVariable("ONDEL_TEST_CRASH_WRITER");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as a child process";
    for (int n = 1;; ++n)
        SafeJsonFile::Save(path, Counter(n), true);
}

TEST(SafeJsonFileCrash, AKilledWriterAlwaysLeavesAWholeFileOrBackup) {
    QTemporaryDir dir;
    const QString path = dir.filePath("state.json");
    int lastSeen = 0;
    // The files stay from round to round, so a later child starts on whatever the previous kill
    // and load left behind.
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("ONDEL_TEST_CRASH_WRITER", path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SafeJsonFileCrash.WriterChild"});
        ASSERT_TRUE(child.waitForStarted());
        // A loaded machine may start the child late: wait for its first save, then let it get well
        // into its saves and kill it at an arbitrary point.
        for (int waited = 0; !QFileInfo::exists(path) && waited < 5000; waited += 5)
            QThread::msleep(5);
        // The pause is 40 to 99 ms, so the kill lands at a different point of a save from round to
        // round.
        QThread::msleep(40 + QRandomGenerator::global()->bounded(60));
        child.kill();
        // The child must be gone before the load, which may itself move and restore files at the
        // same path.
        child.waitForFinished();

        // Either source will do: a kill between two steps may leave only the backup, but some
        // whole counter must come back.
        const auto loaded = Load(path);
        SCOPED_TRACE(round);
        ASSERT_TRUE(loaded.Value.has_value()) << loaded.Problem.toStdString();
        EXPECT_NE(loaded.From, Source::None);
        EXPECT_GE(*loaded.Value, 1);
        lastSeen = *loaded.Value;
    }
    EXPECT_GT(lastSeen, 0);
}

TEST(BackgroundFileWriter, KeepsOnlyTheNewestPendingTextPerFile) {
    BackgroundFileWriter writer;
    QTemporaryDir dir;
    const QString path = dir.filePath("w.json");
    std::binary_semaphore firstWriting(0), release(0);
    std::atomic<int> secondCallbacks = 0, thirdCallbacks = 0;

    // The callback holds the writer until release is signalled, so the two texts queued next are
    // both pending at the same time.
    writer.Enqueue(path, "{\"n\":1}", false, [&](const SafeJsonFile::SaveResult&) {
        firstWriting.release();
        release.acquire();
    });
    // Without this wait the first text might still be pending and be replaced as well, and the
    // count of writes would vary.
    firstWriting.acquire();
    writer.Enqueue(path, "{\"n\":2}", false, [&](const SafeJsonFile::SaveResult&) { ++secondCallbacks; });
    writer.Enqueue(path, "{\"n\":3}", false, [&](const SafeJsonFile::SaveResult& r) {
        EXPECT_TRUE(r.Ok);
        ++thirdCallbacks;
    });
    release.release();
    ASSERT_TRUE(writer.Flush(std::chrono::seconds(5)));
    // Texts 1 and 3 are written. Text 2 was replaced while it waited, and its callback is never
    // called.
    EXPECT_EQ(writer.WritesStarted(), 2);
    EXPECT_EQ(secondCallbacks, 0);
    EXPECT_EQ(thirdCallbacks, 1);
    EXPECT_EQ(ReadAll(path), "{\"n\":3}");
}

TEST(BackgroundFileWriter, FlushIsBoundedByItsTimeout) {
    BackgroundFileWriter writer;
    // With nothing queued, even a timeout of zero succeeds.
    EXPECT_TRUE(writer.Flush(std::chrono::milliseconds(0)));
    QTemporaryDir dir;
    std::binary_semaphore release(0);
    writer.Enqueue(dir.filePath("slow.json"), "{}", false, [&](const SafeJsonFile::SaveResult&) { release.acquire(); });
    // The callback counts as part of the work: until it returns, the flush runs into its 50 ms
    // limit and reports false.
    EXPECT_FALSE(writer.Flush(std::chrono::milliseconds(50)));
    release.release();
    EXPECT_TRUE(writer.Flush(std::chrono::seconds(5)));
}

TEST(BackgroundFileWriter, DifferentFilesAreWrittenIndependently) {
    BackgroundFileWriter writer;
    QTemporaryDir dir;
    // Each of the five files gets four texts: f2.json is given 2, 7, 12 and 17.
    for (int i = 0; i < 20; ++i)
        writer.Enqueue(dir.filePath(QStringLiteral("f%1.json").arg(i % 5)), QStringLiteral("{\"n\":%1}").arg(i), true);
    ASSERT_TRUE(writer.Flush(std::chrono::seconds(5)));
    // Whichever texts were skipped on the way, the last one must win, and for file f that is 15 +
    // f.
    for (int f = 0; f < 5; ++f)
        EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("f%1.json").arg(f))), QStringLiteral("{\"n\":%1}").arg(15 + f));
}
