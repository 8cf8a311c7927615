/*
 * Adds extra certificate authorities to Qt's default TLS configuration, directly or on a
 * background thread. The background path shares a future and a deferred flag, both guarded by one
 * mutex: a request either begins the work or sets the flag, and a later start or wait turns the
 * flag into the running task.
 */
#include "shared/io/TlsTrust.h"

#include <QSslCertificate>
#include <QSslConfiguration>

#include <future>
#include <mutex>

namespace ondel::io {

namespace {

std::mutex& PendingMutex() {
    static std::mutex m;
    return m;
}

std::shared_future<int>& Pending() {
    static std::shared_future<int> pending;
    return pending;
}

// An apply asked for with ApplyToQtDefaultsLater that has not begun yet (guarded by PendingMutex).
bool& Deferred() {
    static bool deferred = false;
    return deferred;
}

// Begins the background apply unless it has begun; PendingMutex held.
void BeginApplyLocked() {
    Deferred() = false;
    // The future stays valid after the work ends, so repeated requests never start a second apply.
    if (!Pending().valid())
        Pending() = std::async(std::launch::async, [] { return TlsTrust::ApplyToQtDefaults(); }).share();
}

}  // namespace

QString TlsTrust::CaFile() { return qEnvironmentVariable("SSL_CERT_FILE"); }

int TlsTrust::ApplyToQtDefaults() {
    const QString file = CaFile();
    if (file.isEmpty())
        return 0;
    const auto extra = QSslCertificate::fromPath(file, QSsl::Pem);
    if (extra.isEmpty())
        return 0;
    auto config = QSslConfiguration::defaultConfiguration();
    auto cas = config.caCertificates();
    int added = 0;
    // The list grows while it is searched, so a certificate repeated in the file is added once:
    // three entries with one already known count as two.
    for (const auto& cert : extra)
        if (!cas.contains(cert)) {
            cas.append(cert);
            ++added;
        }
    config.setCaCertificates(cas);
    QSslConfiguration::setDefaultConfiguration(config);
    return added;
}

void TlsTrust::ApplyToQtDefaultsInBackground() {
    const std::lock_guard lock(PendingMutex());
    BeginApplyLocked();
}

void TlsTrust::ApplyToQtDefaultsLater() {
    const std::lock_guard lock(PendingMutex());
    if (!Pending().valid())
        Deferred() = true;
}

void TlsTrust::StartPendingApply() {
    const std::lock_guard lock(PendingMutex());
    if (Deferred())
        BeginApplyLocked();
}

void TlsTrust::AwaitQtDefaults() {
    std::shared_future<int> pending;
    {
        const std::lock_guard lock(PendingMutex());
        if (Deferred())
            BeginApplyLocked();
        // The wait runs on a copy outside the lock, so other callers are not held up by it.
        pending = Pending();
    }
    if (pending.valid())
        pending.wait();
}

void TlsTrust::SettleBeforeExit() {
    std::shared_future<int> pending;
    {
        const std::lock_guard lock(PendingMutex());
        // Clearing the flag keeps a later AwaitQtDefaults() from beginning the dropped apply.
        Deferred() = false;
        pending = Pending();
    }
    if (pending.valid())
        pending.wait();
}

}  // namespace ondel::io
