/*
 * Takes an update from check to download, offer and install, with the blocking driver calls on
 * worker threads. CheckAndDownloadAsync lets callers share one Run, whose CheckCoreAsync starts
 * each driver call as an UpdateWork and watches it for silence with WatchAsync. A finished
 * download sets _ready, and Act offers it once. ApplyAndRestart or ApplyAtExit then swaps it in,
 * and the _applying flag keeps the second from repeating the first. Texts, phase and pending
 * release are guarded by _m, which must be released before Raise, because listeners call getters
 * that take it.
 */
#include "shared/client/UpdateService.h"

#include "shared/client/ClientIdentity.h"
#include "shared/client/CrashGuard.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <thread>

namespace ondel::client {

namespace {

std::mutex allLock;

// Services live until the process ends (the exit work applies their updates), so the list is never freed.
QList<std::shared_ptr<UpdateService>>& AllServices() {
    static auto* all = new QList<std::shared_ptr<UpdateService>>();
    return *all;
}

// Activity stamps and deadlines both use the dispatcher's clock, so they can be compared.
qint64 NowMs(const async::Dispatcher& d) { return d.Time().UtcNow().toMSecsSinceEpoch(); }

// Starts the new copy once this process has gone, so that it finds the single-instance lock free.
bool RestartAfterExit(const QString& executable) {
    // With sh -c the arguments after the script become $0 and $1, here this process id and the
    // program's path. kill -0 sends no signal and only tests whether the process exists; exec then
    // replaces the shell with the program. Passing the path as an argument keeps spaces and quotes
    // in it intact.
    const QString script = QStringLiteral("while kill -0 \"$0\" 2>/dev/null; do sleep 0.2; done; exec \"$1\"");
    return QProcess::startDetached(QStringLiteral("/bin/sh"),
                                   {QStringLiteral("-c"), script, QString::number(QCoreApplication::applicationPid()),
                                    executable});
}

}  // namespace

// The thread is detached and shares ownership of the work, so it may outlast a caller that stopped
// waiting. The closure must therefore own all it uses.
std::shared_ptr<UpdateWork> UpdateWork::Start(std::function<void()> work) {
    auto w = std::make_shared<UpdateWork>();
    std::thread([w, work = std::move(work)] {
        work();
        w->Finish();
    }).detach();
    return w;
}

bool UpdateWork::Done() const {
    std::lock_guard hold(_m);
    return _done;
}

void UpdateWork::OnDone(const async::Wakeup& wake) {
    {
        std::lock_guard hold(_m);
        // Checked under the lock that Finish takes, so a wakeup is either queued before the end or
        // fired below, and none is lost.
        if (!_done) {
            _waiting.push_back(wake);
            return;
        }
    }
    wake.Fire(async::Ending::Done);
}

void UpdateWork::Finish() {
    std::vector<async::Wakeup> waiting;
    {
        std::lock_guard hold(_m);
        _done = true;
        // The waiters are moved out and fired after the lock is released, since a woken caller may
        // call Done, which takes it.
        waiting.swap(_waiting);
    }
    for (const auto& w : waiting)
        w.Fire(async::Ending::Done);
}

// One check shared by every caller that asks while it runs.
struct UpdateService::Run {
    std::mutex M;
    bool Done = false;
    QString Result;
    std::vector<async::Wakeup> Waiting;

    // Both pointers are taken by value, so the coroutine keeps the service and the run alive
    // although nobody awaits it.
    static QCoro::Task<> Drive(std::shared_ptr<UpdateService> service, std::shared_ptr<Run> run) {
        const QString result = co_await service->CheckCoreAsync();
        std::vector<async::Wakeup> waiting;
        {
            std::lock_guard hold(run->M);
            // Done and Result change together under the lock, before any waiter is woken, so a
            // woken caller finds the result.
            run->Done = true;
            run->Result = result;
            waiting.swap(run->Waiting);
        }
        for (const auto& w : waiting)
            w.Fire(async::Ending::Done);
    }
};

UpdateService::Options UpdateService::BrandOptions() {
    Options o;
    if (const auto& brand = ClientIdentity::Current()) {
        o.FeedUrl = brand->UpdateUrl;
        o.FallbackVersion = brand->Version;
    }
    o.DeveloperBuild = !ClientIdentity::IsBrokerBuild();
    return o;
}

std::shared_ptr<UpdateService> UpdateService::Create(Options options) {
    std::shared_ptr<UpdateService> service(new UpdateService(std::move(options)));
    std::lock_guard hold(allLock);
    AllServices().append(service);
    return service;
}

std::shared_ptr<UpdateService> UpdateService::Create(const QString& feedUrl, const QString& fallbackVersion) {
    // Only the feed and the fallback version are replaced. DeveloperBuild still comes from the
    // build, so there the environment variable wins over feedUrl.
    Options o = BrandOptions();
    o.FeedUrl = feedUrl;
    o.FallbackVersion = fallbackVersion;
    return Create(std::move(o));
}

QList<std::shared_ptr<UpdateService>> UpdateService::All() {
    // Returns a copy, so ApplyAllAtExit can install updates, which may take long, without holding
    // the list's lock.
    std::lock_guard hold(allLock);
    return AllServices();
}

void UpdateService::ApplyAllAtExit() {
    for (const auto& service : All())
        service->ApplyAtExit();
}

// A missing or rejected source is no hard failure: _driver stays null, the reason stays in the
// status, and later checks return that text.
UpdateService::UpdateService(Options options) : _options(std::move(options)) {
    _ui = _options.Ui ? _options.Ui : &async::QtDispatcher::Instance();
    QString source;
    // Only a developer build reads the variable; other builds keep to the configured feed.
    if (_options.DeveloperBuild) {
        const QString fromEnvironment = qEnvironmentVariable(SourceVariable);
        if (!fromEnvironment.trimmed().isEmpty())
            source = fromEnvironment.trimmed();
    }
    if (source.isEmpty())
        source = _options.FeedUrl.trimmed();
    if (source.isEmpty()) {
        _status = QStringLiteral("no update source configured");
        return;
    }
    _source = source;
    const QString program =
        _options.ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : _options.ProgramFolder;
    QString error;
    std::unique_ptr<UpdateDriver> driver = UpdateDriver::Create(source, program, &error);
    if (!driver) {
        _status = QStringLiteral("updater unavailable: ") + error;
        return;
    }
    _driver = std::move(driver);
    // Read once, so it goes on naming the running copy after a newer release has been swapped in.
    _installedVersion = _driver->InstalledVersion();
    _status = _installedVersion.isEmpty() ? QStringLiteral("not an installed copy (dev build): updates disabled")
                                          : QStringLiteral("v") + CurrentVersionLocked() + QStringLiteral(" installed");
}

UpdateService::~UpdateService() = default;

QString UpdateService::Status() const {
    std::lock_guard hold(_m);
    return _status;
}

bool UpdateService::ReadyToApply() const { return _ready; }
bool UpdateService::LastCheckFailed() const { return _lastCheckFailed; }

QString UpdateService::AvailableVersion() const {
    std::lock_guard hold(_m);
    return AvailableVersionLocked();
}

// The caller holds _m. A release found by a check wins over the dry-run version.
QString UpdateService::AvailableVersionLocked() const {
    if (_pending)
        return _pending->Version;
    return _dryRunVersion;
}

QString UpdateService::CurrentVersion() const { return CurrentVersionLocked(); }

QString UpdateService::CurrentVersionLocked() const {
    return _installedVersion.isEmpty() ? _options.FallbackVersion : _installedVersion;
}

bool UpdateService::IsInstalled() const { return _driver && !_installedVersion.isEmpty(); }

QString UpdateService::SourceDescription() const {
    std::lock_guard hold(_m);
    return _source;
}

QString UpdateService::LastError() const {
    std::lock_guard hold(_m);
    return _lastError;
}

UpdateService::UpdatePhase UpdateService::Phase() const {
    std::lock_guard hold(_m);
    return _phase;
}

int UpdateService::ProgressPercent() const {
    std::lock_guard hold(_m);
    return _percent;
}

UpdatePolicy::Action UpdateService::LastAction() const {
    std::lock_guard hold(_m);
    return _lastAction;
}

// Puts the service in the state a finished download leaves, but without a pending release, so
// there is nothing to swap in.
void UpdateService::SetDryRunVersion(const QString& version) {
    {
        std::lock_guard hold(_m);
        _dryRunVersion = version;
        _status = QStringLiteral("Update v") + version + QStringLiteral(" downloaded");
        _phase = UpdatePhase::Ready;
        _percent = 0;
        _lastError.clear();
    }
    // Set after the texts, so whoever sees the update as ready also finds its version; Act takes
    // _m itself and so runs outside the block.
    _ready = true;
    Act();
}

void UpdateService::SetStatus(const QString& text) {
    std::lock_guard hold(_m);
    _status = text;
}

void UpdateService::SetPhase(UpdatePhase phase, int percent, const QString& error) {
    {
        std::lock_guard hold(_m);
        _phase = phase;
        _percent = percent;
        _lastError = error;
    }
    // Raised after the block has released _m, as listeners read the phase and status through
    // getters that lock it.
    Raise();
}

bool UpdateService::SignedIn() const { return _signedIn; }
bool UpdateService::SigningIn() const { return _signingIn; }

void UpdateService::SetSignedIn(bool value) {
    // Only a real change goes on to Act; setting the same value again raises nothing.
    if (_signedIn.exchange(value) != value)
        Act();
}

void UpdateService::SetSigningIn(bool value) {
    if (_signingIn.exchange(value) != value)
        Act();
}

void UpdateService::Act() {
    // Two threads may both get OfferUpdate from Decide; the exchange lets one of them through.
    // Raise runs in either case, so listeners also hear of changes that offer nothing.
    if (UpdatePolicy::Decide(_ready, _signedIn, _signingIn, _offered) == UpdatePolicy::Action::OfferUpdate
        && !_offered.exchange(true)) {
        std::lock_guard hold(_m);
        _lastAction = UpdatePolicy::Action::OfferUpdate;
        _status = QStringLiteral("Update available · v") + AvailableVersionLocked();
    }
    Raise();
}

QString UpdateService::ShortError(bool timedOut) {
    return timedOut ? QStringLiteral("The update server did not answer. Try again.")
                    : QStringLiteral("Could not reach the update server. Try again.");
}

QString UpdateService::TimeoutText(qint64 idleMs) {
    QString seconds = QString::number(idleMs / 1000.0, 'f', 2);
    // The two decimals stop the loop at the point, so whole tens keep their zero: 10000 ms goes
    // from "10.00" to "10." and then "10", and 2500 ms gives "2.5".
    while (seconds.endsWith(u'0'))
        seconds.chop(1);
    if (seconds.endsWith(u'.'))
        seconds.chop(1);
    return QStringLiteral("no answer within ") + seconds + QStringLiteral(" s");
}

QString UpdateService::PhaseText(const QString& fallbackCurrent) const {
    std::lock_guard hold(_m);
    switch (_phase) {
    case UpdatePhase::Idle:
        return {};
    case UpdatePhase::Checking:
        return QStringLiteral("Checking…");
    case UpdatePhase::Downloading:
        return _percent <= 0 ? QStringLiteral("Downloading…")
                             : QStringLiteral("Downloading %1%").arg(_percent);
    case UpdatePhase::Ready:
        return QStringLiteral("Ready to restart · v") + AvailableVersionLocked();
    case UpdatePhase::UpToDate: {
        const QString current = CurrentVersionLocked();
        // The caller's fallback is used only when there is neither an install record nor a
        // configured version.
        return QStringLiteral("You’re on the latest version (v") + (current.isEmpty() ? fallbackCurrent : current)
             + QStringLiteral(")");
    }
    case UpdatePhase::Failed:
        return _lastError.isEmpty() ? QStringLiteral("Could not reach the update server") : _lastError;
    }
    return {};
}

// Gives true once the work is done, and false after idleMs without activity. False doesn't end the
// work: the caller must set its stop flag.
QCoro::Task<bool> UpdateService::WatchAsync(std::shared_ptr<UpdateWork> work, qint64 idleMs,
                                            std::function<qint64()> lastActivityMs, async::Dispatcher& dispatcher) {
    while (!work->Done()) {
        const qint64 now = NowMs(dispatcher);
        const qint64 deadline = lastActivityMs() + idleMs;
        if (now >= deadline)
            co_return false;
        async::Wakeup wake(dispatcher);
        // Work that ends between the loop's test and this call fires the wakeup at once, so its
        // end isn't missed.
        work->OnDone(wake);
        async::TimerHandle timer =
            dispatcher.Schedule(qMin<qint64>(500, deadline - now), [wake] { wake.Fire(async::Ending::Done); });
        co_await wake;
    }
    co_return true;
}

QCoro::Task<QString> UpdateService::CheckAndDownloadAsync() {
    std::shared_ptr<Run> run;
    bool start = false;
    {
        std::lock_guard hold(_checkLock);
        // A new run starts when there is none or the last one has ended; otherwise the caller
        // joins the current one. The locks are taken in the order _checkLock, then the run's M.
        if (!_running || [&] {
                std::lock_guard done(_running->M);
                return _running->Done;
            }()) {
            _running = std::make_shared<Run>();
            start = true;
        }
        run = _running;
    }
    // Started after _checkLock is released: the coroutine runs on this thread up to its first wait
    // and raises Changed on the way, and a listener may call this method again.
    if (start)
        Run::Drive(shared_from_this(), run);
    {
        // Testing Done and joining Waiting happen under one lock, so the run cannot end unnoticed
        // between them.
        std::unique_lock hold(run->M);
        if (run->Done)
            co_return QString(run->Result);
        async::Wakeup wake(*_ui);
        run->Waiting.push_back(wake);
        // Released before waiting, because Drive needs this lock to store the result.
        hold.unlock();
        co_await wake;
    }
    std::lock_guard hold(run->M);
    co_return QString(run->Result);
}

QString UpdateService::Fail(const QString& error, bool timedOut) {
    // Set before SetPhase raises Changed, so listeners already see the failure. The status keeps
    // the detailed error, while the phase gets the short text for the user.
    _lastCheckFailed = true;
    SetStatus(QStringLiteral("update check failed: ") + error);
    SetPhase(UpdatePhase::Failed, 0, ShortError(timedOut));
    return Status();
}

QCoro::Task<QString> UpdateService::CheckCoreAsync() {
    // Keeps the service alive while the coroutine is suspended.
    const auto self = shared_from_this();
    // A downloaded release isn't checked for again; callers get the ready state back.
    if (_ready) {
        SetPhase(UpdatePhase::Ready, 0, QString());
        Act();
        co_return Status();
    }
    // Without a driver or an install record the constructor's status is the answer, and this
    // doesn't count as a failed check.
    if (!_driver || _installedVersion.isEmpty())
        co_return Status();
    _lastCheckFailed = false;
    SetStatus(QStringLiteral("checking for updates…"));
    SetPhase(UpdatePhase::Checking, 0, QString());

    ++_checksStarted;
    const auto driver = _driver;
    // The flag and the result are shared with the worker, which may still write to them after a
    // timeout has ended this coroutine.
    const auto stop = std::make_shared<std::atomic<bool>>(false);
    const auto found = std::make_shared<UpdateDriver::CheckResult>();
    // Every argument of an awaited call is a named local: GCC 12 mishandles temporaries around co_await.
    const std::function<qint64()> lastActivity = [self] { return self->_lastActivityMs.load(); };
    const qint64 checkTimeout = _checkTimeoutMs;
    // Stamped before the work starts, or the quiet time since the last run would count as silence.
    // The check reports no progress, so its limit covers the whole call.
    _lastActivityMs = NowMs(*_ui);
    std::shared_ptr<UpdateWork> work = UpdateWork::Start([driver, stop, found] { *found = driver->CheckForUpdate(*stop); });
    const bool checked = co_await WatchAsync(work, checkTimeout, lastActivity, *_ui);
    if (!checked) {
        *stop = true;
        co_return Fail(TimeoutText(checkTimeout), true);
    }
    // The result may be read only now that the work is done; until then the worker owns it.
    if (!found->Error.isEmpty())
        co_return Fail(found->Error, false);
    if (!found->Newer) {
        {
            std::lock_guard hold(_m);
            _pending.reset();
            _status = QStringLiteral("v") + CurrentVersionLocked() + QStringLiteral(" is up to date");
        }
        _ready = false;
        SetPhase(UpdatePhase::UpToDate, 0, QString());
        co_return Status();
    }

    const UpdateDriver::Release release = *found->Newer;
    const QString version = release.Version;
    {
        std::lock_guard hold(_m);
        // Stored before the download, so the version can be shown meanwhile; only _ready tells
        // that the files have arrived.
        _pending = release;
        _status = QStringLiteral("downloading v") + version + QStringLiteral("…");
    }
    SetPhase(UpdatePhase::Downloading, 0, QString());
    _lastActivityMs = NowMs(*_ui);
    const auto error = std::make_shared<QString>();
    // A progress call that comes after the service has gone finds a null pointer and does nothing.
    const std::weak_ptr<UpdateService> weak = self;
    auto progress = [weak, version](int percent) {
        const auto s = weak.lock();
        if (!s)
            return;
        // Runs on the download's thread. Each report moves the stall deadline, so a slow download
        // may take longer than the limit as long as reports keep coming.
        s->_lastActivityMs = NowMs(*s->_ui);
        // The text is set first because SetPhase raises Changed, and UpdateRequiredFlow reads the
        // percentage out of this status.
        s->SetStatus(QStringLiteral("downloading v") + version + QStringLiteral("… ") + QString::number(percent)
                     + u'%');
        s->SetPhase(UpdatePhase::Downloading, percent, QString());
    };
    const qint64 stallTimeout = _downloadStallTimeoutMs;
    work = UpdateWork::Start([driver, release, progress, stop, error] { *error = driver->Download(release, progress, *stop); });
    const bool downloaded = co_await WatchAsync(work, stallTimeout, lastActivity, *_ui);
    if (!downloaded) {
        *stop = true;
        co_return Fail(TimeoutText(stallTimeout), true);
    }
    if (!error->isEmpty())
        co_return Fail(*error, false);

    // Must come before SetPhase: its Changed can make UpdateRequiredFlow call ApplyAndRestart,
    // which returns at once while _ready is false.
    _ready = true;
    SetStatus(QStringLiteral("Update v") + version + QStringLiteral(" downloaded"));
    SetPhase(UpdatePhase::Ready, 0, QString());
    Act();
    co_return Status();
}

QCoro::Task<UpdateService::CheckOutcome> UpdateService::CheckNowAsync() {
    if (!IsInstalled())
        co_return CheckOutcome::Unavailable;
    co_await CheckAndDownloadAsync();
    // A ready update is asked for first, so it counts as available whatever the last check gave.
    if (_ready)
        co_return CheckOutcome::Available;
    co_return _lastCheckFailed ? CheckOutcome::Failed : CheckOutcome::UpToDate;
}

void UpdateService::ApplyAndRestart() {
    // The exchange admits one caller. The flag stays set after a successful swap, so ApplyAtExit,
    // which runs as the program quits, doesn't install the release again.
    if (!_ready || _applying.exchange(true))
        return;
    ++_applyAndRestartCalls;
    if (_dryRun) {
        SetStatus(QStringLiteral("(dry run) would restart into v") + AvailableVersion());
        Raise();
        return;
    }
    std::optional<UpdateDriver::Release> pending;
    {
        std::lock_guard hold(_m);
        pending = _pending;
    }
    if (!_driver || !pending) {
        // Nothing was there to install, so the flag is given back for a later attempt.
        _applying = false;
        return;
    }
    CrashGuard::Note(QStringLiteral("restart to update"));
    const QString error = _driver->ApplyStaged(*pending);
    if (!error.isEmpty()) {
        // Nothing was swapped: this copy keeps running and the user may try again.
        _applying = false;
        SetStatus(QStringLiteral("could not install the update: ") + error);
        Raise();
        return;
    }
    // Reached only when the swap has worked; after an error this run goes on and must not be
    // ended.
    CrashGuard::MarkUserClose();
    CrashGuard::EndRun();
    // Only the file name comes from the running program; the folder is the driver's, where the new
    // release now stands.
    const QString executable =
        _driver->ProgramFolder() + u'/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const bool restarting = _options.Restart ? _options.Restart(executable) : RestartAfterExit(executable);
    if (!restarting) {
        // The new files are in place; this copy keeps running until the user ends it, so nothing is lost.
        SetStatus(QStringLiteral("Update v") + pending->Version + QStringLiteral(" installed: start the program again"));
        Raise();
        return;
    }
    Raise();
    // Queued, so the quit happens in the application's event loop after this call has returned,
    // whichever thread made it.
    if (_options.Quit)
        _options.Quit();
    else if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

void UpdateService::ApplyAtExit() {
    // Skipped when a restart has already taken the update, and done once even if the exit work
    // runs twice. Unlike ApplyAndRestart it starts no new copy.
    if (!_ready || _applying || _appliedAtExit.exchange(true))
        return;
    ++_applyAtExitCalls;
    std::optional<UpdateDriver::Release> pending;
    {
        std::lock_guard hold(_m);
        pending = _pending;
    }
    if (_dryRun || !_driver || !pending)
        return;
    // The process is on its way out: swapping the folder now is safe on Linux, the running image stays mapped.
    const QString error = _driver->ApplyStaged(*pending);
    if (!error.isEmpty()) {
        SetStatus(QStringLiteral("could not install the update: ") + error);
        Raise();
    }
}

}  // namespace ondel::client
