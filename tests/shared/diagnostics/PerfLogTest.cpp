/*
 * Tests the performance log in two groups: its pure text rules (routes, rounding, allowed content,
 * launch switches) and the files it writes to a temporary folder. Record calls queue their data
 * for a writer thread, so a test calls Flush before it reads a file. The log is static state
 * shared by the tests; the fixture gives it a settable clock and resets it afterwards. File names,
 * timestamps and the 48-hour limit all follow that clock.
 */
#include "shared/diagnostics/PerfLog.h"

#include "shared/io/Json.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using ondel::diagnostics::PerfLog;

namespace {

QDateTime At(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate); }

// Joins the lines of the log files in name order. Splitting at newlines leaves an empty piece
// after the last one, which is dropped.
QList<QByteArray> Lines(const QString& dir) {
    QList<QByteArray> out;
    for (const QString& name : QDir(dir).entryList({"perf-*.jsonl"}, QDir::Files, QDir::Name)) {
        QFile f(QDir(dir).filePath(name));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    out << line;
    }
    return out;
}

// Whether the writer thread sits in an open() that does not return, waiting at most 5 s for it to get there.
bool WriterStuckInOpen() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        // Linux lists the threads of the process here; comm holds a thread's name and syscall the
        // call it is blocked in.
        for (const QString& tid : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm("/proc/self/task/" + tid + "/comm"), call("/proc/self/task/" + tid + "/syscall");
            if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "perflog-writer")
                continue;
            // A blocked thread's text starts with the number of its system call. A thread that is
            // running shows a word instead, which matches no number.
            if (call.open(QIODevice::ReadOnly) && call.readAll().split(' ').value(0) == QByteArray::number(SYS_openat))
                return true;
        }
        std::this_thread::yield();
    }
    return false;
}

class PerfLogFiles : public ::testing::Test {
protected:
    void SetUp() override { now = At("2024-05-01T09:30:15.250Z"); }
    // The clock given to Start reads a member of this fixture, so the log is reset before the
    // fixture is destroyed.
    void TearDown() override {
        PerfLog::Reset();
        PerfLog::SetAutoOffHandler(nullptr);
    }
    // The clock is a lambda over now, so a test moves the log's time by assigning that member,
    // even after the start.
    bool Start(std::optional<QDateTime> startedAt = std::nullopt) {
        return PerfLog::Start(dir.path(), startedAt, [this] { return now; });
    }
    QTemporaryDir dir;
    QDateTime now;
};

}  // namespace

// Numbers, the capitals ABC and a 40-character segment become {id}, while short lower-case words
// stay. Scheme, host and query are dropped. What has no path left gives "/", but an empty text
// stays empty.
TEST(PerfLogText, TemplatesRoutesWithoutQueriesOrIds) {
    const std::pair<QString, QString> cases[] = {
        {"/api/trade/positions/12345/close?x=1", "/api/trade/positions/{id}/close"},
        {"/api/trade/me", "/api/trade/me"},
        {"https://trade.example.com/api/trade/orders?id=5", "/api/trade/orders"},
        {"/api/trade/orders/ABC", "/api/trade/orders/{id}"},
        {"", ""},
        {"?ticket=abc", "/"},
        {"https://host.example", "/"},
        {"/api/" + QString(40, 'a'), "/api/{id}"},
    };
    for (const auto& [path, route] : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(PerfLog::RouteTemplate(path), route);
    }
}

TEST(PerfLogText, RoundsToOneDecimalHalfToEvenAndKeepsOnlySafeCharacters) {
    // Ties go to the even digit: 12.25 gives 12.2 and 12.35 gives 12.4. NaN and infinity give -1,
    // the same value that Api takes for a phase not measured.
    const std::pair<double, double> rounds[] = {{12.25, 12.2}, {12.35, 12.4}, {std::nan(""), -1}, {INFINITY, -1}, {3.0, 3.0}};
    for (const auto& [x, expected] : rounds) {
        SCOPED_TRACE(x);
        EXPECT_EQ(PerfLog::Round(x), expected);
    }
    EXPECT_EQ(PerfLog::Safe(QString(300, 'r')), QString(120, 'r'));
    EXPECT_EQ(PerfLog::Safe("Mesa Intel(R) UHD 620 (KBL GT2)"), "Mesa Intel(R) UHD 620 (KBL GT2)");
    EXPECT_EQ(PerfLog::Safe(R"(a"b<c>d)"), "abcd");
}

// Each broken rule adds its own text, in a fixed order, so one value with two forbidden words
// gives two. Words are matched without regard to case: Bearer is reported as bearer.
TEST(PerfLogText, ListsEveryWayALineBreaksTheRules) {
    const std::pair<QString, QStringList> cases[] = {
        {R"({"kind":"api","route":"/api/trade/me"})", {}},
        {R"({"kind":"api","cookie":"x"})", {"field not allowed: cookie"}},
        {R"({"kind":"api","route":"/a?b=1"})", {"query in route"}},
        {R"({"kind":"secret"})", {"kind not allowed: secret"}},
        {R"({"os":"Bearer abc password"})", {"forbidden word in os: bearer", "forbidden word in os: password"}},
        {R"([1,2])", {"not an object"}},
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(PerfLog::Violations(line), expected);
    }
    const QStringList broken = PerfLog::Violations("{not json");
    ASSERT_EQ(broken.size(), 1);
    // Only the prefix is fixed; the detail after it is left open.
    EXPECT_TRUE(broken[0].startsWith("invalid json: "));
}

TEST(PerfLogText, IsRequestedOnlyByTheExactSwitches) {
    // The argument ignores case but takes no value, and the environment variable counts only when
    // it is exactly 1.
    EXPECT_TRUE(PerfLog::RequestedByLaunch({"--PERFLOG"}));
    EXPECT_FALSE(PerfLog::RequestedByLaunch({"--perflog=1"}));
    qputenv("ONDEL_PERFLOG", "true");
    EXPECT_FALSE(PerfLog::RequestedByLaunch({}));
    qputenv("ONDEL_PERFLOG", "1");
    EXPECT_TRUE(PerfLog::RequestedByLaunch({}));
    // The environment belongs to the whole process, so the variable must not stay set for later
    // tests.
    qunsetenv("ONDEL_PERFLOG");
}

TEST_F(PerfLogFiles, WritesRecordsInTheirFixedLayoutAndLeavesOutWhatIsNotMeasured) {
    ASSERT_TRUE(Start());
    PerfLog::Api("GET", "/api/trade/positions/77/close?x=1", 200, 12.25, 3.0, -1, -1, -1);
    PerfLog::Api("POST", "/api/trade/orders", 0, 30, 30, 1.5, 2, 12.35);
    // This call leaves no line: five calls are made and four records are expected.
    PerfLog::Action("login", 1, 2, true);
    PerfLog::Action("order", 1, 20.05, false);
    PerfLog::Ticks(10, 9, 2);
    PerfLog::Flush();
    const auto lines = Lines(dir.path());
    // Whole lines are compared, so the order of the fields counts too. Values of -1 leave their
    // field out, and times are rounded as by Round: 12.25 becomes 12.2, and 20.05 becomes 20.
    const QList<QByteArray> expected = {
        R"({"ts":"2024-05-01T09:30:15.250Z","kind":"api","method":"GET","route":"/api/trade/positions/{id}/close","status":200,"totalMs":12.2,"ttfbMs":3})",
        R"({"ts":"2024-05-01T09:30:15.250Z","kind":"api","method":"POST","route":"/api/trade/orders","status":0,"totalMs":30,"ttfbMs":30,"dnsMs":1.5,"connectMs":2,"tlsMs":12.4})",
        R"({"ts":"2024-05-01T09:30:15.250Z","kind":"action","action":"order","sendingMs":1,"resultMs":20,"ok":false})",
        R"({"ts":"2024-05-01T09:30:15.250Z","kind":"ticks","received":10,"applied":9,"panels":2})",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(QFile::exists(dir.filePath("perf-20240501.jsonl")));
}

TEST_F(PerfLogFiles, TheFolderAndItsFilesAreTheOwnersOnlyLikeTheRestOfTheDataFolder) {
    // With this umask a plainly created folder would get 0755 and a file 0644, so the 0700 and
    // 0600 below show that the log narrows the modes itself. The umask is process-wide and is put
    // back after the write.
    const mode_t before = ::umask(022);
    const QString perf = dir.filePath("data/perf");
    ASSERT_TRUE(PerfLog::Start(perf, std::nullopt, [this] { return now; }));
    PerfLog::Stall(150);
    PerfLog::Flush();
    ::umask(before);
    struct stat folder{}, parent{}, file{};
    ASSERT_EQ(::stat(QFile::encodeName(perf).constData(), &folder), 0);
    // The log also had to create this parent folder, and it must be as closed as the perf folder
    // in it.
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("data")).constData(), &parent), 0);
    ASSERT_EQ(::stat(QFile::encodeName(perf + "/perf-20240501.jsonl").constData(), &file), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(parent.st_mode & 0777, 0700u);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
}

TEST_F(PerfLogFiles, SwitchesItselfOffFortyEightHoursAfterItsStart) {
    // Exactly 48 hours is already too late: Start refuses and the log stays off.
    EXPECT_FALSE(Start(now.addSecs(-48 * 3600)));
    EXPECT_FALSE(PerfLog::Enabled());
    ASSERT_TRUE(Start(now.addSecs(-47 * 3600)));
    // 47 of the 48 hours are used up, which leaves 3600 seconds.
    EXPECT_EQ(PerfLog::ExpiresAt(), now.addSecs(3600));
    int fired = 0;
    PerfLog::SetAutoOffHandler([&] { ++fired; });
    PerfLog::Stall(60);
    now = now.addSecs(3600);
    // The clock now stands exactly at the limit. This record switches the log off and is not
    // written; the next one finds it off, so the handler fires once and only lateMs 60 is in the
    // file.
    PerfLog::Stall(61);
    PerfLog::Stall(62);
    PerfLog::Flush();
    EXPECT_FALSE(PerfLog::Enabled());
    EXPECT_EQ(fired, 1);
    const auto lines = Lines(dir.path());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(R"("lateMs":60)"));
}

TEST_F(PerfLogFiles, ContinuesAFullFileInTheNextNumberedFileAndKeepsTheThreeNewest) {
    {
        QFile full(dir.filePath("perf-20240501.jsonl"));
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        // Fills the file up to 880 bytes below its limit.
        full.write(QByteArray(PerfLog::MaxFileBytes - 880, ' '));
    }
    ASSERT_TRUE(Start());
    // Texts are cut to 120 characters, so one line fits the 880 bytes left.
    PerfLog::Startup(QString(1000, 'r'), "gpu", 8, 16000, "Debian", "dev");
    PerfLog::Flush();
    EXPECT_FALSE(QFile::exists(dir.filePath("perf-20240501.1.jsonl")));
    // Each line carries four texts of 120 characters, so more than 480 bytes; ten of them need
    // over 4800 and cannot fit in what is left.
    for (int i = 0; i < 10; ++i)
        PerfLog::Startup(QString(120, 'r'), QString(120, 'g'), 8, 16000, QString(120, 'o'), QString(120, 'b'));
    PerfLog::Flush();
    EXPECT_TRUE(QFile::exists(dir.filePath("perf-20240501.1.jsonl")));

    // A new day starts a new file, and only the three newest files stay.
    for (const char* day : {"2024-05-02T00:00:01Z", "2024-05-03T00:00:01Z"}) {
        now = At(day);
        PerfLog::Stall(70);
        PerfLog::Flush();
    }
    // Four files were made; perf-20240501.jsonl, the oldest, is gone.
    EXPECT_EQ(QDir(dir.path()).entryList({"perf-*.jsonl"}, QDir::Files, QDir::Name),
              (QStringList{"perf-20240501.1.jsonl", "perf-20240502.jsonl", "perf-20240503.jsonl"}));
}

// Files written within one clock tick keep their order by day and continuation number, not by the letters
// of their names.
TEST_F(PerfLogFiles, FilesOfTheSameInstantKeepTheNewestContinuations) {
    // One shared modification time leaves only the names to decide. Compared by letters,
    // ".1.jsonl" sorts before ".jsonl", so the first file of the day would pass for the newest and
    // be kept in place of a continuation.
    const QDateTime stamp = QDateTime::currentDateTimeUtc().addSecs(-60);
    for (const char* name : {"perf-20240501.jsonl", "perf-20240501.1.jsonl", "perf-20240501.2.jsonl", "perf-20240501.3.jsonl"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{}\n");
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    // Starting the log is enough to remove the surplus file; no record is written here.
    ASSERT_TRUE(Start());
    EXPECT_EQ(QDir(dir.path()).entryList({"perf-*.jsonl"}, QDir::Files, QDir::Name),
              (QStringList{"perf-20240501.1.jsonl", "perf-20240501.2.jsonl", "perf-20240501.3.jsonl"}));
}

TEST_F(PerfLogFiles, ARecordCallOnlyQueuesWhileTheWriterWaitsForTheDisk) {
    // Today's file is a pipe nobody reads yet: the writer's open waits as on a disk that does not answer.
    const QByteArray pipe = QFile::encodeName(dir.filePath("perf-20240501.jsonl"));
    // Opening a named pipe for writing blocks until some reader opens it.
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    ASSERT_TRUE(Start());
    PerfLog::Stall(1);
    ASSERT_TRUE(WriterStuckInOpen());

    // The calls run in a thread of their own, so that calls which block show up as a timeout after
    // 2 s and do not hang the test before the pipe gets its reader.
    auto record = std::async(std::launch::async, [] {
        PerfLog::Ticks(10, 9, 2);
        PerfLog::Action("order", 1, 2, true);
    });
    const bool returned = record.wait_for(std::chrono::seconds(2)) == std::future_status::ready;

    // Reading the pipe lets the writer go; every record arrives.
    const int reader = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Both calls must have queued their records before Flush; with the first Stall that makes
    // three lines.
    record.wait();
    PerfLog::Flush();
    QByteArray text(4096, '\0');
    const ssize_t n = ::read(reader, text.data(), size_t(text.size()));
    ::close(reader);
    EXPECT_TRUE(returned);
    // A failed read gives -1, and a negative size would make QByteArray measure the text itself,
    // so it is raised to 0.
    EXPECT_EQ(QByteArray(text.constData(), qsizetype(std::max<ssize_t>(n, 0))).count('\n'), 3);
}
