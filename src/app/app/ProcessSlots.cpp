#include "app/app/ProcessSlots.h"

#include <QSet>

#include <mutex>

namespace ondel::app {

namespace {
std::mutex lock;
QSet<QString>& Filled() {
    static QSet<QString> filled;
    return filled;
}
}  // namespace

const QStringList& ProcessSlots::All() {
    static const QStringList all = {
        QStringLiteral("crash-guard"),             // CrashGuard::Install, before the data-store start-up
        QStringLiteral("crash-guard-ui-thread"),   // CrashGuard::HookUiThread
        QStringLiteral("guarded-notify"),          // every event delivered through CrashGuard::GuardedNotify
        QStringLiteral("single-instance"),         // SingleInstance::TryAcquire, then StartListener
        QStringLiteral("run-tracking"),            // the run marker of this start
        QStringLiteral("tls-trust"),               // Qt's TLS defaults trust SSL_CERT_FILE
        QStringLiteral("fonts"),
        QStringLiteral("brand-accent"),
        QStringLiteral("tooltip-rules"),
        QStringLiteral("theme"),
        QStringLiteral("ui-queue-errors"),         // a posted action that throws goes to the crash guard
        QStringLiteral("tick-pump-errors"),        // a tick consumer that throws goes to the crash guard
        QStringLiteral("plain-error-raw-log"),
        QStringLiteral("trade-error-raw-log"),
        QStringLiteral("gateway-settings"),
        QStringLiteral("amount-row-sink"),
        QStringLiteral("chart-account-scope"),     // where the per-account chart files live
        QStringLiteral("ui-watchdog"),
        QStringLiteral("sound-session"),
        QStringLiteral("exit-work"),
    };
    return all;
}

void ProcessSlots::Fill(const QString& name) {
    std::lock_guard guard(lock);
    Filled().insert(name);
}

bool ProcessSlots::IsFilled(const QString& name) {
    std::lock_guard guard(lock);
    return Filled().contains(name);
}

QStringList ProcessSlots::Unset() {
    QStringList unset;
    for (const QString& name : All()) {
        if (!IsFilled(name))
            unset << name;
    }
    return unset;
}

}  // namespace ondel::app
