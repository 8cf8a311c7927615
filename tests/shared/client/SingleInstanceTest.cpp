#include "shared/client/SingleInstance.h"

#include "shared/io/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>

using namespace ondel::client;

namespace {

const char* const AppIdVariable = "ONDEL_SI_CHILD_APP_ID";

// Starts a second copy of this executable that asks for the same lock; gives its exit code.
int SecondCopy(const QString& appId) {
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(AppIdVariable, appId);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceChild.TryAcquire"});
    EXPECT_TRUE(child.waitForFinished(20000));
    return child.exitCode();
}

}  // namespace

TEST(SingleInstanceChild, TryAcquire) {
    const QString appId = qEnvironmentVariable(AppIdVariable);
    if (appId.isEmpty())
        GTEST_SKIP() << "runs only as a child process";
    std::exit(SingleInstance::TryAcquire(appId) ? 10 : 20);
}

TEST(SingleInstance, NamesItsKeyFromTheSlugAndTheFolderWithoutRegardToCase) {
    const std::pair<const char*, const char*> ids[] = {{"  Acme ", "OndelVurize.acme"}, {"", "OndelVurize"}, {"  ", "OndelVurize"}};
    for (const auto& [slug, expected] : ids) {
        SCOPED_TRACE(slug);
        EXPECT_EQ(SingleInstance::AppIdFor("OndelVurize", slug), expected);
    }
    EXPECT_EQ(SingleInstance::Hash(""), "cbf29ce484222325");
    EXPECT_EQ(SingleInstance::Hash("a"), "af63dc4c8601ec8c");
    EXPECT_EQ(SingleInstance::KeyFor("OndelVurize.acme", "/opt/Ondel/"), SingleInstance::KeyFor("ondelvurize.ACME", "/OPT/ondel/"));
    EXPECT_NE(SingleInstance::KeyFor("OndelVurize.acme", "/opt/a/"), SingleInstance::KeyFor("OndelVurize.acme", "/opt/b/"));
    EXPECT_NE(SingleInstance::KeyFor("OndelVurize.acme", "/opt/a/"), SingleInstance::KeyFor("OndelVurize.kel", "/opt/a/"));
    EXPECT_EQ(SingleInstance::KeyFor("x", "/").size(), 16);
}

TEST(SingleInstance, ASecondCopySignalsTheFirstAndGivesWay) {
    const QString appId = "OndelVurize.test-" + QUuid::createUuid().toString(QUuid::Id128);
    ASSERT_TRUE(SingleInstance::TryAcquire(appId));
    // A signal sent before the listener runs waits for it.
    EXPECT_EQ(SecondCopy(appId), 20);
    std::atomic<int> activations = 0;
    std::atomic<bool> onListenerThread = false;
    SingleInstance::StartListener([&] {
        onListenerThread = QThread::currentThread()->objectName() == "ondel-single-instance";
        ++activations;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return activations == 1; }, 5000));
    EXPECT_TRUE(onListenerThread);
    EXPECT_EQ(SecondCopy(appId), 20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return activations == 2; }, 5000));
    // Another brand in the same folder runs side by side.
    EXPECT_EQ(SecondCopy(appId + "-other"), 10);
    // That copy ended without letting go of its lock and left its file: the next copy takes the lock at once.
    EXPECT_TRUE(QFile::exists(SingleInstance::LockPath(SingleInstance::KeyFor(appId + "-other",
                                                                             ondel::io::ExecutableDir() + '/'))));
    EXPECT_EQ(SecondCopy(appId + "-other"), 10);
    // At the end of the process the lock file goes with the lock: the next start has no stale lock to clear.
    const QString lock = SingleInstance::LockPath(SingleInstance::KeyFor(appId, ondel::io::ExecutableDir() + '/'));
    EXPECT_TRUE(QFile::exists(lock));
    SingleInstance::StopListener();
    SingleInstance::Release();
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_EQ(SecondCopy(appId), 10);
}
