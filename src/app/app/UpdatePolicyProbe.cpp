/*
 * Writes the update policy table to the given stream, then builds two services in dry run and
 * prints what each decided. The one without a sign-in is printed before and after a pause, so a
 * change that comes while events run shows up in the second line. The signed-in one is printed
 * once, right after its creation. The result is 0 whatever was printed, so the text itself has to
 * be read.
 */
#include "app/app/UpdatePolicyProbe.h"

#include "shared/client/UpdatePolicy.h"
#include "shared/client/UpdateService.h"

#include <QEventLoop>
#include <QTimer>

namespace ondel::app {

namespace {

const QString ProbeVersion = QStringLiteral("9.9.9");
constexpr int PauseMs = 600;

void Line(std::FILE* out, const QString& text) {
    std::fprintf(out, "%s\n", qPrintable(text));
    std::fflush(out);
}

QString Counts(const client::UpdateService& s) {
    return QStringLiteral(" | applyAndRestart=%1 applyAtExit=%2").arg(s.ApplyAndRestartCalls()).arg(s.ApplyAtExitCalls());
}

// A service without a feed of its own, in dry run, that has just "downloaded" the probe version.
std::shared_ptr<client::UpdateService> Simulated(bool signedIn) {
    auto service = client::UpdateService::Create(QString(), QString());
    service->SetDryRun(true);
    if (signedIn)
        service->SetSignedIn(true);
    // Set last, so dry run and the sign-in state are already in place when the version arrives.
    service->SetDryRunVersion(ProbeVersion);
    return service;
}

}  // namespace

int RunUpdatePolicyProbe(std::FILE* out) {
    using client::UpdatePolicy;
    for (const QString& line : UpdatePolicy::Table())
        Line(out, line);

    const auto signInPage = Simulated(false);
    Line(out, QStringLiteral("sign-in page : ") + UpdatePolicy::Name(signInPage->LastAction()) + QStringLiteral(" | ") +
                  signInPage->Status());
    QEventLoop pause;
    // Armed before exec(), which would otherwise never return; timers and queued calls run during
    // these 600 ms.
    QTimer::singleShot(PauseMs, &pause, &QEventLoop::quit);
    pause.exec();
    Line(out, QStringLiteral("sign-in page : later | ") + signInPage->Status() + Counts(*signInPage));

    const auto signedIn = Simulated(true);
    Line(out, QStringLiteral("signed in    : ") + UpdatePolicy::Name(signedIn->LastAction()) + QStringLiteral(" | ") +
                  signedIn->Status() + Counts(*signedIn));
    return 0;
}

}  // namespace ondel::app
