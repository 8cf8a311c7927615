// libcurl, libsecret and Qt Multimedia are opened on first use. Where one cannot be opened, its feature fails
// the way it fails today without it: the request with the transport's error, the secret store as absent, sound
// as silent. Each case runs this program again with a library path whose copy of the library is not one.
#include "shared/api/HttpTransport.h"
#include "shared/audio/SoundService.h"
#include "shared/client/SecretServiceCredentialBackend.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

using namespace ondel;

namespace {

const char* const ChildVariable = "ONDEL_TEST_BROKEN_LIBRARY";

bool InChild(const char* which) { return qgetenv(ChildVariable) == which; }

QStringList SoundLog(audio::SoundService& sound) {
    auto lines = std::make_shared<QStringList>();
    auto lock = std::make_shared<std::mutex>();
    sound.SetLog([lines, lock](const QString& line) {
        std::lock_guard guard(*lock);
        lines->append(line);
    });
    sound.OutputDeviceCount();
    std::lock_guard guard(*lock);
    return *lines;
}

}  // namespace

TEST(LazyLibrariesChild, RequestWithoutLibcurlFailsWithTheTransportsError) {
    if (!InChild("curl"))
        GTEST_SKIP() << "runs in the child of LazyLibraries.EachMissingLibraryFailsLikeItsFeature";
    api::HttpTransport transport({});
    api::HttpRequest request;
    request.Url = QUrl(QStringLiteral("https://127.0.0.1:9/v1/ping"));
    QFuture<api::HttpResponse> answer = transport.Send(request, {});
    answer.waitForFinished();
    const api::HttpResponse response = answer.result();
    EXPECT_EQ(response.Result, api::HttpResponse::Outcome::Failed);
    EXPECT_EQ(response.Error.toStdString(), "could not prepare the request");
    EXPECT_FALSE(response.RequestSent);
}

TEST(LazyLibrariesChild, SecretStoreWithoutLibsecretReadsAsAbsent) {
    if (!InChild("secret"))
        GTEST_SKIP() << "runs in the child of LazyLibraries.EachMissingLibraryFailsLikeItsFeature";
    client::SecretServiceCredentialBackend store;
    EXPECT_FALSE(store.Write(QStringLiteral("ondel:dev:terminal:a"), QStringLiteral("u"), QStringLiteral("s"), QString()));
    EXPECT_EQ(store.Read(QStringLiteral("ondel:dev:terminal:a")), client::CredentialRead{});
    EXPECT_FALSE(store.Delete(QStringLiteral("ondel:dev:terminal:a")));
    EXPECT_TRUE(store.List(QStringLiteral("ondel:")).isEmpty());
}

TEST(LazyLibrariesChild, SoundWithoutQtMultimediaIsSilent) {
    if (!InChild("sound"))
        GTEST_SKIP() << "runs in the child of LazyLibraries.EachMissingLibraryFailsLikeItsFeature";
    audio::SoundService sound;
    const QStringList log = SoundLog(sound);
    EXPECT_EQ(sound.OutputDeviceCount(), 0);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.first().startsWith(QStringLiteral("sound: the sound module could not be loaded"))) << qPrintable(log.first());
    sound.Play(audio::Sound::Notification);   // queued to the player, which finds no device
}

TEST(LazyLibraries, EachMissingLibraryFailsLikeItsFeature) {
    struct Case { const char* which; const char* file; const char* test; const char* told; };
    const Case cases[] = {
        {"curl", "libcurl.so.4", "RequestWithoutLibcurlFailsWithTheTransportsError", "libcurl could not be loaded: "},
        {"secret", "libsecret-1.so.0", "SecretStoreWithoutLibsecretReadsAsAbsent", "libsecret could not be loaded: "},
        {"sound", "libQt6Multimedia.so.6", "SoundWithoutQtMultimediaIsSilent", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        QTemporaryDir libs;
        QFile broken(libs.filePath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a library");
        broken.close();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildVariable), QString::fromLatin1(c.which));
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), libs.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=LazyLibrariesChild.") + QString::fromLatin1(c.test)});
        ASSERT_TRUE(child.waitForFinished(30000));
        const QByteArray out = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.constData();
        EXPECT_EQ(child.exitCode(), 0) << out.constData();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
        EXPECT_TRUE(out.contains(c.told)) << out.constData();   // the reason, once, in the program's log
    }
}

TEST(LazyLibraries, SoundModuleIsFoundInTheBuild) {
    audio::SoundService sound;
    for (const QString& line : SoundLog(sound))
        EXPECT_FALSE(line.contains(QStringLiteral("could not be loaded"))) << qPrintable(line);
}
