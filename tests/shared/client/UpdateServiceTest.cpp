#include "shared/client/UpdateService.h"

#include "shared/client/UpdateRequired.h"

#include "shared/io/JsonWriter.h"
#include "support/DevServerProcess.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondel::client;
using ondel::test::DevServerProcess;

namespace {

using Files = QList<std::pair<QString, QByteArray>>;

struct Published {
    QString Version;
    Files Content;
    bool WrongHash = false;
};

QByteArray UpdateReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void UpdateWrite(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A release folder served by the dev server, and an installed copy of version 1.0.0.
class UpdateFeed : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UpdateWrite(Program() + "/ondel", "old program");
        UpdateWrite(Program() + "/brand.json", "{}");
        ASSERT_TRUE(UpdateDriver::WriteInstallRecord(Program(), "1.0.0").isEmpty());
        QDir().mkpath(Releases());
        server = std::make_unique<DevServerProcess>(QStringList{"--release-folder", Releases()});
        QString error;
        ASSERT_TRUE(server->Start(&error)) << error.toStdString();
    }

    QString Program() const { return dir.path() + "/app"; }
    QString Releases() const { return dir.path() + "/feed"; }
    QString FeedUrl() const { return server->BaseUrl() + "/releases/"; }

    void Publish(const QList<Published>& releases) {
        ondel::io::JsonWriter w;
        w.BeginObject().Key("releases").BeginArray();
        for (const Published& r : releases) {
            w.BeginObject().Key("version").String(r.Version).Key("files").BeginArray();
            for (const auto& [path, bytes] : r.Content) {
                UpdateWrite(Releases() + "/" + r.Version + "/" + path, bytes);
                QByteArray sha = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
                if (r.WrongHash)
                    sha = QCryptographicHash::hash(bytes + "x", QCryptographicHash::Sha256).toHex();
                w.BeginObject().Key("path").String(path).Key("size").Int(bytes.size()).Key("sha256").String(
                    QString::fromLatin1(sha));
                if (path == "ondel")
                    w.Key("executable").Bool(true);
                w.EndObject();
            }
            w.EndArray().EndObject();
        }
        w.EndArray().EndObject();
        UpdateWrite(Releases() + "/releases.json", w.Take());
    }

    std::shared_ptr<UpdateService> Service(const QString& feed) {
        UpdateService::Options o;
        o.FeedUrl = feed;
        o.FallbackVersion = "0.9.0";
        o.DeveloperBuild = false;
        o.ProgramFolder = Program();
        o.Restart = [this](const QString& executable) {
            restartedWith = executable;
            return restartWorks;
        };
        o.Quit = [this] { ++quits; };
        return UpdateService::Create(o);
    }

    static QString Check(UpdateService& s) { return QCoro::waitFor(s.CheckAndDownloadAsync()); }

    QTemporaryDir dir;
    std::unique_ptr<DevServerProcess> server;
    QString restartedWith;
    bool restartWorks = true;
    int quits = 0;
};

const Files kNewFiles = {{"ondel", "new program 1.1.0"}, {"lib/libondel.so", QByteArray(300 * 1024, 'L')}};

}  // namespace

TEST_F(UpdateFeed, FeedDecidesWhatIsDownloadedAndStaged) {
    struct Case {
        const char* name;
        QList<Published> feed;
        UpdateService::UpdatePhase phase;
        bool ready;
        QString status;   // a prefix
    };
    const Case cases[] = {
        {"newer release", {{"1.0.0", {{"ondel", "same"}}}, {"1.1.0", kNewFiles}}, UpdateService::UpdatePhase::Ready, true,
         "Update available · v1.1.0"},
        {"bad hash", {{"1.1.0", kNewFiles, true}}, UpdateService::UpdatePhase::Failed, false, "update check failed: "},
        {"only older releases", {{"0.9.0", {{"ondel", "older"}}}, {"1.0.0", {{"ondel", "same"}}}},
         UpdateService::UpdatePhase::UpToDate, false, "v1.0.0 is up to date"},
        {"no feed document", {}, UpdateService::UpdatePhase::Failed, false, "update check failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Releases()).removeRecursively();
        QDir().mkpath(Releases());
        if (!c.feed.isEmpty())
            Publish(c.feed);
        auto s = Service(FeedUrl());
        ASSERT_EQ(s->Status(), "v1.0.0 installed");
        const QString result = Check(*s);
        EXPECT_TRUE(result.startsWith(c.status)) << result.toStdString();
        EXPECT_EQ(s->Phase(), c.phase);
        EXPECT_EQ(s->ReadyToApply(), c.ready);
        EXPECT_EQ(s->LastCheckFailed(), c.phase == UpdateService::UpdatePhase::Failed);
        const QString stage = QFileInfo(Program()).absolutePath() + "/.app.update";
        if (c.ready) {
            EXPECT_EQ(s->AvailableVersion(), "1.1.0");
            EXPECT_EQ(UpdateReadAll(stage + "/ondel"), "new program 1.1.0");
            EXPECT_EQ(UpdateReadAll(stage + "/lib/libondel.so").size(), 300 * 1024);
            EXPECT_TRUE(QFileInfo(stage + "/ondel").isExecutable());
        } else {
            EXPECT_FALSE(QFileInfo::exists(stage + "/ondel"));
        }
        if (c.phase == UpdateService::UpdatePhase::Failed) {
            EXPECT_EQ(s->LastError(), "Could not reach the update server. Try again.");
        }
        // The installed copy is never touched by a check.
        EXPECT_EQ(UpdateReadAll(Program() + "/ondel"), "old program");
    }
}

TEST_F(UpdateFeed, BadHashNamesTheFileAndStagesNothing) {
    Publish({{"1.1.0", kNewFiles, true}});
    auto s = Service(FeedUrl());
    EXPECT_EQ(Check(*s), "update check failed: ondel does not match its SHA-256 in the release feed");
    s->ApplyAtExit();
    EXPECT_EQ(UpdateReadAll(Program() + "/ondel"), "old program");
}

TEST_F(UpdateFeed, ApplyAndRestartSwapsTheProgramFolderOnceAndRestartsIntoIt) {
    Publish({{"1.1.0", kNewFiles}});
    auto s = Service(FeedUrl());
    QSignalSpy changed(s.get(), &IUpdateDriver::Changed);
    Check(*s);
    ASSERT_TRUE(s->ReadyToApply());
    EXPECT_GE(changed.count(), 4);   // checking, downloading, progress, ready

    // A check with an update ready does not ask the updater again.
    const int asked = s->ChecksStarted();
    Check(*s);
    EXPECT_EQ(s->ChecksStarted(), asked);

    s->ApplyAndRestart();
    s->ApplyAndRestart();
    s->ApplyAtExit();
    EXPECT_EQ(s->ApplyAndRestartCalls(), 1);
    EXPECT_EQ(s->ApplyAtExitCalls(), 0);
    EXPECT_EQ(UpdateReadAll(Program() + "/ondel"), "new program 1.1.0");
    EXPECT_EQ(UpdateReadAll(Program() + "/lib/libondel.so").size(), 300 * 1024);
    EXPECT_FALSE(QFileInfo::exists(Program() + "/brand.json"));   // the release is the whole folder
    EXPECT_EQ(UpdateDriver::Create(Program(), Program(), nullptr)->InstalledVersion(), "1.1.0");
    EXPECT_EQ(restartedWith.section('/', -2), "app/" + QCoreApplication::applicationFilePath().section('/', -1));
    EXPECT_EQ(quits, 1);
}

TEST_F(UpdateFeed, ARestartThatCannotStartKeepsThisCopyRunning) {
    Publish({{"1.1.0", kNewFiles}});
    restartWorks = false;
    auto s = Service(FeedUrl());
    Check(*s);
    s->ApplyAndRestart();
    EXPECT_EQ(s->Status(), "Update v1.1.0 installed: start the program again");
    EXPECT_EQ(UpdateReadAll(Program() + "/ondel"), "new program 1.1.0");
    EXPECT_EQ(quits, 0);
}

TEST_F(UpdateFeed, ApplyAtExitInstallsSilentlyAndOnlyOnce) {
    Publish({{"1.1.0", kNewFiles}});
    auto s = Service(FeedUrl());
    s->ApplyAtExit();   // nothing ready yet
    EXPECT_EQ(s->ApplyAtExitCalls(), 0);
    Check(*s);
    s->ApplyAtExit();
    s->ApplyAtExit();
    EXPECT_EQ(s->ApplyAtExitCalls(), 1);
    EXPECT_EQ(UpdateReadAll(Program() + "/ondel"), "new program 1.1.0");
    EXPECT_TRUE(restartedWith.isEmpty());
    EXPECT_EQ(quits, 0);
}

TEST_F(UpdateFeed, TheUpdateRequiredFlowDownloadsAppliesAndRestarts) {
    Publish({{"1.1.0", kNewFiles}});
    auto s = Service(FeedUrl());
    UpdateRequiredFlow flow(s.get(), {"1.1.0", ""}, true);
    std::atomic<int> downloads{0};
    QObject::connect(&flow, &UpdateRequiredFlow::Changed, &flow, [&] {
        if (flow.Current() == UpdateRequiredFlow::Phase::Downloading)
            ++downloads;
    }, Qt::DirectConnection);
    QCoro::waitFor(flow.StartAsync());
    EXPECT_GT(downloads.load(), 0);
    EXPECT_EQ(flow.Current(), UpdateRequiredFlow::Phase::Applying);
    EXPECT_EQ(flow.ApplyCalls(), 1);
    EXPECT_EQ(s->ApplyAndRestartCalls(), 1);
    EXPECT_EQ(UpdateReadAll(Program() + "/ondel"), "new program 1.1.0");
    EXPECT_EQ(quits, 1);
}

TEST_F(UpdateFeed, CallersDuringACheckShareIt) {
    Publish({{"1.0.0", {{"ondel", "same"}}}});
    auto s = Service(FeedUrl());
    auto first = s->CheckAndDownloadAsync();
    auto second = s->CheckAndDownloadAsync();
    EXPECT_EQ(QCoro::waitFor(std::move(first)), "v1.0.0 is up to date");
    EXPECT_EQ(QCoro::waitFor(std::move(second)), "v1.0.0 is up to date");
    EXPECT_EQ(s->ChecksStarted(), 1);
    Check(*s);
    EXPECT_EQ(s->ChecksStarted(), 2);
}

TEST_F(UpdateFeed, SourcesTheUpdaterRefuses) {
    struct Case {
        QString feed;
        QString status;
    };
    const Case cases[] = {
        {"", "no update source configured"},
        {"   ", "no update source configured"},
        // Releases are code: a plain-text feed could be swapped on the way.
        {"http://trade.ondel.localhost/releases/", "updater unavailable: the update feed must use https"},
        {"https://user:secret@trade.ondel.localhost/releases/",
         "updater unavailable: the update feed address may not carry a user, query or fragment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feed.toStdString());
        auto s = Service(c.feed);
        EXPECT_EQ(s->Status(), c.status);
        EXPECT_FALSE(s->IsInstalled());
        EXPECT_EQ(Check(*s), c.status);
        EXPECT_EQ(QCoro::waitFor(s->CheckNowAsync()), UpdateService::CheckOutcome::Unavailable);
        EXPECT_EQ(s->ChecksStarted(), 0);
        EXPECT_EQ(s->Phase(), UpdateService::UpdatePhase::Idle);
    }
}

TEST_F(UpdateFeed, AFolderSourceWorksLikeTheWebFeed) {
    Publish({{"1.1.0", kNewFiles}});
    auto s = Service(Releases());
    EXPECT_EQ(QCoro::waitFor(s->CheckNowAsync()), UpdateService::CheckOutcome::Available);
    s->ApplyAtExit();
    EXPECT_EQ(UpdateReadAll(Program() + "/ondel"), "new program 1.1.0") << s->Status().toStdString();
}

TEST_F(UpdateFeed, TheEnvironmentChoosesTheSourceOnlyInADeveloperBuild) {
    struct Case {
        const char* value;
        bool developer;
        QString source;
    };
    const Case cases[] = {
        {"HTTPS://FEED.ondel.localhost/x/", true, "HTTPS://FEED.ondel.localhost/x/"},
        {"HTTPS://FEED.ondel.localhost/x/", false, "https://brand.ondel.localhost/feed/"},
        {"htt", true, "htt"},   // too short for a web feed: a folder
        {"  ", true, "https://brand.ondel.localhost/feed/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        qputenv(UpdateService::SourceVariable, c.value);
        UpdateService::Options o;
        o.FeedUrl = "https://brand.ondel.localhost/feed/";
        o.DeveloperBuild = c.developer;
        o.ProgramFolder = Program();
        auto s = UpdateService::Create(o);
        EXPECT_EQ(s->SourceDescription(), c.source);
        EXPECT_EQ(s->Status(), "v1.0.0 installed");
    }
    qunsetenv(UpdateService::SourceVariable);
}

TEST(UpdateService, NotAnInstalledCopyNeverChecks) {
    QTemporaryDir program;
    UpdateService::Options o;
    o.FeedUrl = "https://trade.ondel.localhost/releases/";
    o.FallbackVersion = "2.0.0";
    o.DeveloperBuild = false;
    o.ProgramFolder = program.path();
    auto s = UpdateService::Create(o);
    EXPECT_EQ(s->Status(), "not an installed copy (dev build): updates disabled");
    EXPECT_EQ(s->CurrentVersion(), "2.0.0");
    EXPECT_EQ(QCoro::waitFor(s->CheckAndDownloadAsync()), s->Status());
    EXPECT_EQ(s->ChecksStarted(), 0);
}

TEST(UpdateService, OffersAReadyUpdateOnceWhateverTheSignInState) {
    auto s = UpdateService::Create(QString(), QStringLiteral("1.0.0"));
    QSignalSpy changed(s.get(), &IUpdateDriver::Changed);
    s->SetSignedIn(false);   // unchanged: nothing happens
    EXPECT_EQ(changed.count(), 0);
    s->SetSignedIn(true);    // changed, nothing to offer
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(s->LastAction(), UpdatePolicy::Action::None);

    s->SetDryRun(true);
    s->SetDryRunVersion("1.2.0");
    EXPECT_EQ(s->Status(), "Update available · v1.2.0");
    EXPECT_EQ(s->LastAction(), UpdatePolicy::Action::OfferUpdate);
    s->SetSigningIn(true);
    EXPECT_EQ(s->Status(), "Update available · v1.2.0");
    s->ApplyAndRestart();
    s->ApplyAndRestart();
    EXPECT_EQ(s->Status(), "(dry run) would restart into v1.2.0");
    EXPECT_EQ(s->ApplyAndRestartCalls(), 1);
}

TEST(UpdateService, PhaseTexts) {
    auto s = UpdateService::Create(QString(), QStringLiteral("1.0.0"));
    using P = UpdateService::UpdatePhase;
    struct Case {
        P phase;
        int percent;
        QString error;
        QString text;
    };
    const Case cases[] = {
        {P::Idle, 0, "", ""},
        {P::Checking, 0, "", "Checking…"},
        {P::Downloading, 0, "", "Downloading…"},
        {P::Downloading, 42, "", "Downloading 42%"},
        {P::UpToDate, 0, "", "You’re on the latest version (v1.0.0)"},
        {P::Failed, 0, "", "Could not reach the update server"},
        {P::Failed, 0, "The update server did not answer. Try again.", "The update server did not answer. Try again."},
    };
    for (const Case& c : cases) {
        s->SetPhase(c.phase, c.percent, c.error);
        EXPECT_EQ(s->PhaseText("0.1.0"), c.text);
    }
}

TEST(UpdatePolicy, OffersADownloadNotYetOffered) {
    const QStringList table = UpdatePolicy::Table();
    ASSERT_EQ(table.size(), 16);
    EXPECT_EQ(table.first(), "downloaded=False signedIn=False signingIn=False alreadyOffered=False -> None");
    for (const QString& line : table)
        EXPECT_EQ(line.endsWith("OfferUpdate"),
                  line.contains("downloaded=True") && line.contains("alreadyOffered=False")) << line.toStdString();
}

TEST(UpdateWatch, FailsAfterSilenceButNotWhileProgressComes) {
    ondel::async::VirtualDispatcher d;
    auto work = std::make_shared<UpdateWork>();
    qint64 last = d.UtcNow().toMSecsSinceEpoch();
    std::optional<bool> finished;
    auto watch = [&]() -> QCoro::Task<> {
        finished = co_await UpdateService::WatchAsync(work, 90'000, [&] { return last; }, d);
    };
    auto task = watch();
    // Progress every 60 s keeps a long download alive.
    for (int i = 0; i < 4; ++i) {
        d.Advance(60'000);
        last = d.UtcNow().toMSecsSinceEpoch();
        EXPECT_FALSE(finished);
    }
    d.Advance(89'000);
    EXPECT_FALSE(finished);
    d.Advance(1'000);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(*finished);
    EXPECT_EQ(UpdateService::TimeoutText(90'000), "no answer within 90 s");
    EXPECT_EQ(UpdateService::TimeoutText(1'250), "no answer within 1.25 s");

    auto done = std::make_shared<UpdateWork>();
    finished.reset();
    last = d.UtcNow().toMSecsSinceEpoch();
    work = done;
    auto second = watch();
    done->Finish();
    d.RunPosted();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(*finished);
}

TEST(UpdateDriver, FeedsThatCouldWriteOutsideTheFolderAreRefused) {
    const char* sha = "0000000000000000000000000000000000000000000000000000000000000000";
    const QString paths[] = {"../evil", "/etc/passwd", "a/../../b", "a//b", "a\\b", "installed-release.json", ""};
    for (const QString& p : paths) {
        SCOPED_TRACE(p.toStdString());
        ondel::io::JsonWriter w;
        w.BeginObject().Key("releases").BeginArray().BeginObject().Key("version").String("2.0.0").Key("files").BeginArray()
            .BeginObject().Key("path").String(p).Key("size").Int(1).Key("sha256").String(sha).EndObject()
            .EndArray().EndObject().EndArray().EndObject();
        QString error;
        EXPECT_FALSE(UpdateDriver::ParseFeed(w.Take(), &error));
        EXPECT_TRUE(error.startsWith("bad release feed: ")) << error.toStdString();
    }
}

TEST(UpdateDriver, VersionsCompareAsSemanticVersions) {
    struct Case {
        QString a, b;
        int order;
    };
    const Case cases[] = {
        {"1.10.0", "1.9.9", 1}, {"v2.0.0", "2.0", 0}, {"2.0.0-beta.2", "2.0.0-beta.10", -1},
        {"2.0.0-rc.1", "2.0.0", -1}, {"2.0.0+build.5", "2.0.0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.a + " vs " + c.b).toStdString());
        EXPECT_EQ(UpdateVersion::Compare(*UpdateVersion::Parse(c.a), *UpdateVersion::Parse(c.b)), c.order);
    }
    for (const QString bad : {"", "1", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-"})
        EXPECT_FALSE(UpdateVersion::Parse(bad)) << bad.toStdString();
}
