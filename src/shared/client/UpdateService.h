#pragma once

#include "shared/async/Await.h"
#include "shared/client/UpdateDriver.h"
#include "shared/client/UpdatePolicy.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace ondel::client {

// The narrow view of the update service that the update-required flow uses. Changed may be raised on any thread.
class IUpdateDriver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QString Status() const = 0;
    virtual bool ReadyToApply() const = 0;
    virtual bool LastCheckFailed() const = 0;
    virtual QString AvailableVersion() const = 0;   // empty: none
    virtual QCoro::Task<QString> CheckAndDownloadAsync() = 0;
    virtual void ApplyAndRestart() = 0;

signals:
    void Changed();
};

// Blocking work on a thread of its own that a coroutine can wait for; an abandoned one runs to its end.
class UpdateWork {
public:
    static std::shared_ptr<UpdateWork> Start(std::function<void()> work);
    bool Done() const;
    // Fires the wake-up once the work is done (at once when it is).
    void OnDone(const async::Wakeup& wake);
    void Finish();

private:
    mutable std::mutex _m;
    bool _done = false;
    std::vector<async::Wakeup> _waiting;
};

// Checks the update source for a newer release, downloads it in the background with stall time-outs, offers
// it once and applies it on request with a restart, or silently at exit.
class UpdateService : public IUpdateDriver, public std::enable_shared_from_this<UpdateService> {
    Q_OBJECT
public:
    enum class UpdatePhase { Idle = 0, Checking = 1, Downloading = 2, Ready = 3, UpToDate = 4, Failed = 5 };
    Q_ENUM(UpdatePhase)
    enum class CheckOutcome { Available = 0, UpToDate = 1, Failed = 2, Unavailable = 3 };
    Q_ENUM(CheckOutcome)

    static inline const char* SourceVariable = "ONDEL_UPDATE_SOURCE";

    struct Options {
        QString FeedUrl;
        QString FallbackVersion;
        // The source may be overridden from the environment only in a developer build.
        bool DeveloperBuild = true;
        QString ProgramFolder;                 // empty: the executable's folder
        async::Dispatcher* Ui = nullptr;       // the UI thread's dispatcher when none
        // Starts the program from the new program folder once this process has ended; false when it can't.
        std::function<bool(const QString& executable)> Restart;
        std::function<void()> Quit;            // ends this process's event loop
    };

    // The brand's feed and version, the override allowed unless this is a broker build.
    static Options BrandOptions();
    // Each service is kept in All until the process ends.
    static std::shared_ptr<UpdateService> Create(Options options);
    static std::shared_ptr<UpdateService> Create(const QString& feedUrl, const QString& fallbackVersion);
    static QList<std::shared_ptr<UpdateService>> All();
    static void ApplyAllAtExit();

    ~UpdateService() override;

    QString Status() const override;
    bool ReadyToApply() const override;
    bool LastCheckFailed() const override;
    QString AvailableVersion() const override;
    QCoro::Task<QString> CheckAndDownloadAsync() override;
    void ApplyAndRestart() override;

    QCoro::Task<CheckOutcome> CheckNowAsync();
    void ApplyAtExit();

    bool SignedIn() const;
    void SetSignedIn(bool value);
    bool SigningIn() const;
    void SetSigningIn(bool value);
    // The offer decision: offers a ready update once; always raises Changed.
    void Act();

    QString PhaseText(const QString& fallbackCurrent) const;
    QString CurrentVersion() const;
    bool IsInstalled() const;
    void SetPhase(UpdatePhase phase, int percent, const QString& error);

    QString SourceDescription() const;
    QString LastError() const;
    UpdatePhase Phase() const;
    int ProgressPercent() const;
    UpdatePolicy::Action LastAction() const;
    int ApplyAndRestartCalls() const { return _applyAndRestartCalls; }
    int ApplyAtExitCalls() const { return _applyAtExitCalls; }
    bool DryRun() const { return _dryRun; }
    void SetDryRun(bool value) { _dryRun = value; }
    // A simulated download in dry run: the version shown until a real one is found.
    void SetDryRunVersion(const QString& version);
    qint64 CheckTimeoutMs() const { return _checkTimeoutMs; }
    void SetCheckTimeoutMs(qint64 ms) { _checkTimeoutMs = ms; }
    qint64 DownloadStallTimeoutMs() const { return _downloadStallTimeoutMs; }
    void SetDownloadStallTimeoutMs(qint64 ms) { _downloadStallTimeoutMs = ms; }
    // How often the updater was asked for a newer release.
    int ChecksStarted() const { return _checksStarted; }

    static QString ShortError(bool timedOut);
    static QString TimeoutText(qint64 idleMs);
    // Waits for the work; false when nothing happened for idleMs since the last activity (ms since the epoch, UTC).
    static QCoro::Task<bool> WatchAsync(std::shared_ptr<UpdateWork> work, qint64 idleMs,
                                        std::function<qint64()> lastActivityMs, async::Dispatcher& dispatcher);

private:
    explicit UpdateService(Options options);
    QCoro::Task<QString> CheckCoreAsync();
    void Raise() { emit Changed(); }
    void SetStatus(const QString& text);
    QString AvailableVersionLocked() const;
    QString CurrentVersionLocked() const;
    QString Fail(const QString& error, bool timedOut);

    struct Run;

    Options _options;
    async::Dispatcher* _ui;
    std::shared_ptr<UpdateDriver> _driver;    // none without a source or when creating it failed
    QString _installedVersion;

    mutable std::mutex _m;                    // guards the texts and the pending release
    std::optional<UpdateDriver::Release> _pending;
    QString _status;
    QString _source = QStringLiteral("none");
    QString _lastError;
    QString _dryRunVersion;
    UpdatePhase _phase = UpdatePhase::Idle;
    int _percent = 0;
    UpdatePolicy::Action _lastAction = UpdatePolicy::Action::None;

    std::mutex _checkLock;
    std::shared_ptr<Run> _running;

    std::atomic<bool> _signedIn{false}, _signingIn{false};
    std::atomic<bool> _applying{false}, _appliedAtExit{false}, _offered{false};
    std::atomic<bool> _ready{false}, _dryRun{false}, _lastCheckFailed{false};
    std::atomic<int> _applyAndRestartCalls{0}, _applyAtExitCalls{0}, _checksStarted{0};
    std::atomic<qint64> _checkTimeoutMs{30000}, _downloadStallTimeoutMs{90000};
    std::atomic<qint64> _lastActivityMs{0};
};

}  // namespace ondel::client
