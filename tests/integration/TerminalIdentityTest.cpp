/*
 * Starts the built terminal as a separate process and checks its output, exit code and log. Where
 * a test needs its own brand file, the program is first copied into a temporary folder, because it
 * reads the brand.json beside itself; the other tests run it where it was built. Runs without
 * --identity are steered by environment variables that move the data folder and keep the window
 * away. Each run must end by itself within ten seconds.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs a copy of the terminal from a folder of its own, so the brand file beside it is the test's.
QString RunIdentity(const QTemporaryDir& dir, const std::optional<QByteArray>& brand) {
    const QString exe = dir.filePath("ondel-terminal");
    // The cases share one folder and QFile::copy does not overwrite, so the previous copy has to
    // go first. On the first call there is nothing to remove, and that result is ignored.
    QFile::remove(exe);
    EXPECT_TRUE(QFile::copy(ONDEL_TERMINAL_PATH, exe));
    // Removed even when no brand is given; otherwise the "missing file" case would read the brand
    // of the case before it.
    QFile::remove(dir.filePath("brand.json"));
    if (brand) {
        QFile f(dir.filePath("brand.json"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is flushed and closed when `f` leaves this block, before the process starts and
        // reads it.
        f.write(*brand);
    }
    QProcess p;
    p.start(exe, {"--identity"});
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(TerminalIdentity, PrintsTheIdentityLineOfTheBrandBesideIt) {
    QTemporaryDir dir;
    struct Case { const char* name; std::optional<QByteArray> brand; QString expected; };
    // In the last row the build id is the number 7, not a text: the line keeps buildId=dev and
    // names no problem, while the slug beside it is still read.
    const Case cases[] = {
        {"shipped brand", QByteArray(R"({"slug":"dev","defaultHost":"trade.ondel.localhost","buildId":"dev"})"),
         "identity: broker-build=False buildId=dev slug=dev host=trade.ondel.localhost problem=''"},
        {"missing file", std::nullopt, "identity: broker-build=False buildId=dev slug= host= problem=''"},
        {"number build id", QByteArray(R"({"slug":"acme","buildId":7})"),
         "identity: broker-build=False buildId=dev slug=acme host= problem=''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunIdentity(dir, c.brand), c.expected);
    }
    // The JSON ends after the colon, so the slug stays empty and the parser's message is reported.
    // Only the start is compared, as the message's wording follows the prefix.
    const QString malformed = RunIdentity(dir, QByteArray("{\"slug\":"));
    EXPECT_TRUE(malformed.startsWith("identity: broker-build=False buildId=dev slug= host= problem='brand.json is not valid: "))
        << malformed.toStdString();
}

TEST(TerminalIdentity, TheShippedBrandFileIsReadAsIs) {
    QProcess p;
    // Run in place, so the brand comes from the file beside the built program. Its host carries a
    // port, which must be printed too.
    p.start(ONDEL_TERMINAL_PATH, {"--identity"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
              "identity: broker-build=False buildId=dev slug=dev host=trade.ondel.localhost:8443 problem=''");
}

TEST(TerminalIdentity, AnUnwritableDataFolderIsLoggedAndTheProgramGoesOn) {
    QTemporaryDir home;
    QFile blocker(home.filePath("data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));   // a file where the data folder's parent should be
    blocker.close();
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    // The path names a regular file, so no folder can be created below it, whatever rights the
    // user has.
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("ONDEL_NO_UI", "1");
    p.setProcessEnvironment(env);
    p.start(ONDEL_TERMINAL_PATH, {});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    // Read from standard error, since the log file the next test opens lies below XDG_DATA_HOME
    // and cannot be created here.
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains("brand store " + home.filePath("data"))) << err.toStdString();
}

TEST(TerminalIdentity, AMalformedBrandFileIsLoggedAndTheTerminalRunsUnbranded) {
    QTemporaryDir dir, home;
    const QString exe = dir.filePath("ondel-terminal");
    ASSERT_TRUE(QFile::copy(ONDEL_TERMINAL_PATH, exe));
    QFile brand(dir.filePath("brand.json"));
    ASSERT_TRUE(brand.open(QIODevice::WriteOnly));
    // The object is never closed, so the whole file is invalid although the name in it is
    // complete.
    brand.write("{\"name\": \"Acme\",");
    brand.close();

    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.path());
    env.insert("ONDEL_NO_UI", "1");
    p.setProcessEnvironment(env);
    p.start(exe, {});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    QFile log(home.filePath("OndelVurize/terminal/terminal-errors.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("brand.json is not valid: "));
}
