// libcurl, libsecret, libzip, libpsl, libqrencode and Qt Multimedia are opened on first use. Where one cannot be
// opened, its feature fails the way it fails today without it: the request with the transport's error, the secret
// store as absent, sound as silent, a workbook as not written, a gateway off the API's own host as foreign, a
// referral link without its code. Each case runs this program again with a library path whose copy of the library
// is not one.
#include "shared/api/GatewayExec.h"
#include "shared/api/HttpTransport.h"
#include "shared/audio/SoundService.h"
#include "shared/client/SecretServiceCredentialBackend.h"
#include "shared/trading/share/ReferralQr.h"
#include "shared/trading/statement/StatementExport.h"
#include "shared/trading/statement/StatementFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

using namespace ondel;

namespace {

// The parent test sets this to the `which` of one case, and the child test of that name then runs
// its body. In an ordinary run the variable is unset, so the LazyLibrariesChild tests skip
// themselves.
const char* const ChildVariable = "ONDEL_TEST_BROKEN_LIBRARY";

// An unset variable reads as an empty array, which equals none of the case names, so only a
// process started for that very case gets past the check.
bool InChild(const char* which) { return qgetenv(ChildVariable) == which; }

// Sets a collecting log, asks for the device count and returns the lines logged by then. The list
// and its mutex are held by shared pointers because the callback stays set in the service after
// this function returns; references to locals would dangle if a line came later, perhaps from
// another thread.
QStringList SoundLog(audio::SoundService& sound) {
    auto lines = std::make_shared<QStringList>();
    auto lock = std::make_shared<std::mutex>();
    sound.SetLog([lines, lock](const QString& line) {
        std::lock_guard guard(*lock);
        lines->append(line);
    });
    // The count itself is not wanted here. The call makes the service use its sound module, so a
    // failed load is logged before the lines are copied.
    sound.OutputDeviceCount();
    // The returned copy is made before the guard is released, so a line arriving at the same
    // moment cannot change the list while it is copied.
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
    // The text tells this failure from a refused connection, which would also be Failed with
    // nothing sent. It shows that the request stopped while it was being prepared.
    EXPECT_EQ(response.Error.toStdString(), "could not prepare the request");
    EXPECT_FALSE(response.RequestSent);
}

TEST(LazyLibrariesChild, SecretStoreWithoutLibsecretReadsAsAbsent) {
    if (!InChild("secret"))
        GTEST_SKIP() << "runs in the child of LazyLibraries.EachMissingLibraryFailsLikeItsFeature";
    // One store serves all four calls, so the last three also show that the answer stays "absent"
    // after the first attempt has failed.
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
    // An assert, not an expect: first() on the next line needs a list that is not empty.
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.first().startsWith(QStringLiteral("sound: the sound module could not be loaded"))) << qPrintable(log.first());
    sound.Play(audio::Sound::Notification);   // queued to the player, which finds no device
}

TEST(LazyLibrariesChild, WorkbookWithoutLibzipIsNotWritten) {
    if (!InChild("zip"))
        GTEST_SKIP() << "runs in the child of LazyLibraries.EachMissingLibraryFailsLikeItsFeature";
    // The statement has no history rows. The same one is written as a workbook and as HTML, so a
    // difference between the two comes from the form and not from the data.
    const trading::StatementExport statement({QStringLiteral("Broker"), QStringLiteral("5001"), QStringLiteral("Ann"),
                                              QStringLiteral("USD"), 100, QStringLiteral("90D"), 1000,
                                              QStringLiteral("2026-12-17 03:00")},
                                             QList<api::HistoryRow>{});
    try {
        const QByteArray bytes = trading::StatementFile::Content(trading::StatementFile::Kind::Xlsx, statement, {});
        // Reached only when nothing was thrown. Without this line a workbook that was written
        // after all would leave the test passing.
        ADD_FAILURE() << "a workbook of " << bytes.size() << " bytes";
    } catch (const std::runtime_error& e) {
        // Only the fixed start is compared, because the reason after it may differ. An exception
        // that is not a runtime_error leaves the catch and fails the test.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("The workbook could not be written: "))) << e.what();
    }
    // The other forms do not need it.
    EXPECT_TRUE(trading::StatementFile::Content(trading::StatementFile::Kind::Html, statement, {}).startsWith("<"));
}

TEST(LazyLibrariesChild, GatewayWithoutLibpslCountsOnlyOnTheApisOwnHost) {
    if (!InChild("psl"))
        GTEST_SKIP() << "runs in the child of LazyLibraries.EachMissingLibraryFailsLikeItsFeature";
    // Without the public suffix list no registrable domain is known: the credential stays on the API's host.
    EXPECT_FALSE(api::GatewayExec::SameDomain(QStringLiteral("gateway.ondel.localhost"), QStringLiteral("trade.ondel.localhost")));
    // With the list both names would reduce to the registrable domain ondel.com and match, so the
    // false here shows that the list was not read.
    EXPECT_FALSE(api::GatewayExec::SameDomain(QStringLiteral("exec.ondel.com"), QStringLiteral("ondel.com")));
    // Ports 9443 and 8443 differ and the answer is still true: only the host names are compared.
    EXPECT_TRUE(api::GatewayExec::SameDomain(QStringLiteral("trade.ondel.localhost:9443"), QStringLiteral("trade.ondel.localhost:8443")));
}

TEST(LazyLibrariesChild, ReferralCodeWithoutLibqrencodeIsEmpty) {
    if (!InChild("qrencode"))
        GTEST_SKIP() << "runs in the child of LazyLibraries.EachMissingLibraryFailsLikeItsFeature";
    EXPECT_TRUE(trading::ReferralQr::Image(QStringLiteral("https://ondel.localhost/r/abc")).isNull());
    EXPECT_TRUE(trading::ReferralQr::Png(QStringLiteral("https://ondel.localhost/r/abc")).isEmpty());
}

// For each case a text file with the library's file name is put in a new folder, and this program
// is started again with LD_LIBRARY_PATH set to that folder and a filter for one child test. It has
// to be another process: the loader takes the path at program start, and a library already loaded
// here would stay loaded.
TEST(LazyLibraries, EachMissingLibraryFailsLikeItsFeature) {
    struct Case { const char* which; const char* file; const char* test; const char* told; };
    const Case cases[] = {
        {"curl", "libcurl.so.4", "RequestWithoutLibcurlFailsWithTheTransportsError", "libcurl could not be loaded: "},
        {"secret", "libsecret-1.so.0", "SecretStoreWithoutLibsecretReadsAsAbsent", "libsecret could not be loaded: "},
        {"sound", "libQt6Multimedia.so.6", "SoundWithoutQtMultimediaIsSilent", ""},
        {"zip", "libzip.so.4", "WorkbookWithoutLibzipIsNotWritten", "libzip could not be loaded: "},
        {"psl", "libpsl.so.5", "GatewayWithoutLibpslCountsOnlyOnTheApisOwnHost", "libpsl could not be loaded: "},
        {"qrencode", "libqrencode.so.4", "ReferralCodeWithoutLibqrencodeIsEmpty", "libqrencode could not be loaded: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        // A new folder for each case keeps one library broken at a time. It is declared before the
        // child, so it is removed only after the QProcess is gone.
        QTemporaryDir libs;
        QFile broken(libs.filePath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a library");
        // Closing writes the buffered bytes out before the child looks for the file.
        broken.close();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildVariable), QString::fromLatin1(c.which));
        // This replaces an inherited library path; the rest of the environment is passed on as it
        // is.
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), libs.path());
        child.setProcessEnvironment(env);
        // The test results come on standard output while log lines may come on standard error;
        // merged, both can be searched in `out`.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=LazyLibrariesChild.") + QString::fromLatin1(c.test)});
        // A child still running after 30 seconds ends the whole test here, so the cases after it
        // are not tried.
        ASSERT_TRUE(child.waitForFinished(30000));
        const QByteArray out = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.constData();
        EXPECT_EQ(child.exitCode(), 0) << out.constData();
        // Exit code 0 is not enough, since a skipped test exits with 0 too, and so can a filter
        // that matches nothing. Both report 0 tests passed, so this line proves that the child's
        // body ran.
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
        EXPECT_TRUE(out.contains(c.told)) << out.constData();   // the reason, once, in the program's log
    }
}

// The counterpart with the library path left alone. Only a load failure is forbidden in the log,
// so other lines, such as one about a machine without sound devices, do not fail it.
TEST(LazyLibraries, SoundModuleIsFoundInTheBuild) {
    audio::SoundService sound;
    for (const QString& line : SoundLog(sound))
        EXPECT_FALSE(line.contains(QStringLiteral("could not be loaded"))) << qPrintable(line);
}
