/*
 * Runs the dev server as a child process for a test and finds it through what it prints. Start
 * launches it with the certificate files, reads the port from its standard output, and BaseUrl
 * builds on that port, so it means something only after Start returned true. Standard error
 * gathers in one bounded buffer, which Log hands over and empties. Stop ends the child and the
 * destructor calls it if the child still runs.
 */
#include "support/DevServerProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <utility>

#include <sys/prctl.h>
#include <unistd.h>

namespace ondel::test {

QString DevCertDir() {
    const QString fromEnv = qEnvironmentVariable("ONDEL_DEV_CERT_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStringLiteral(ONDEL_SOURCE_DIR) + QStringLiteral("/.devcerts");
}

QString DevCaFile() { return DevCertDir() + QStringLiteral("/ca.crt"); }

// The modifier runs in the child between fork and exec, so the parent's pid is taken beforehand
// and captured by value; a different getppid there means the parent has already gone and no signal
// would come.
void EndWithParent(QProcess& process) {
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have gone between the fork and the line above.
        if (::getppid() != parent)
            ::_exit(1);
    });
}

DevServerProcess::DevServerProcess(QStringList extraArgs) : _extraArgs(std::move(extraArgs)) {}

DevServerProcess::~DevServerProcess() {
    if (_process && _process->state() != QProcess::NotRunning)
        Stop();
}

bool DevServerProcess::Start(QString* error) {
    _process = std::make_unique<QProcess>();
    _process->setProgram(QStringLiteral(ONDEL_DEVSERVER_PATH));
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--cert"),
                     DevCertDir() + QStringLiteral("/server.crt"), QStringLiteral("--key"),
                     DevCertDir() + QStringLiteral("/server.key")};
    args += _extraArgs;
    _process->setArguments(args);
    EndWithParent(*_process);
    QObject::connect(_process.get(), &QProcess::readyReadStandardError, [this] { TakeLog(); });
    _process->start();
    if (!_process->waitForStarted(5000)) {
        if (error)
            *error = QStringLiteral("the dev server did not start: ") + _process->errorString();
        return false;
    }
    // The first line on standard output names the port.
    QByteArray out;
    // Up to 100 waits of 100 ms, about 10 seconds, since the line may arrive in pieces; a child
    // that has exited ends the wait early.
    for (int i = 0; i < 100 && !out.contains('\n'); ++i) {
        if (!_process->waitForReadyRead(100) && _process->state() == QProcess::NotRunning)
            break;
        out += _process->readAllStandardOutput();
    }
    const QByteArray prefix = "listening on port ";
    const qsizetype at = out.indexOf(prefix);
    if (at < 0) {
        if (error)
            *error = QStringLiteral("the dev server did not report a port: ") +
                     QString::fromUtf8(out) + Log();
        return false;
    }
    // From "listening on port 43125\n" this takes 43125. Text that is no number parses to 0, and
    // Start then returns false.
    _port = quint16(out.mid(at + prefix.size()).trimmed().split('\n').first().toUInt());
    return _port != 0;
}

int DevServerProcess::Stop() {
    if (!_process || _process->state() == QProcess::NotRunning)
        return _process ? _process->exitCode() : -1;
    ::kill(pid_t(_process->processId()), SIGTERM);
    if (!_process->waitForFinished(5000)) {
        _process->kill();
        _process->waitForFinished(2000);
        return -1;
    }
    return _process->exitStatus() == QProcess::NormalExit ? _process->exitCode() : -1;
}

QString DevServerProcess::BaseUrl(const QString& host) const {
    return QStringLiteral("https://%1:%2").arg(host).arg(_port);
}

void DevServerProcess::TakeLog() const {
    if (!_process)
        return;
    _log += _process->readAllStandardError();
    if (_log.size() > MaxLogBytes) {
        // Whole lines only.
        qsizetype cut = _log.size() - MaxLogBytes;
        // With 10 bytes too many, the search starts at byte 10 and the cut falls just after the
        // next newline, so slightly more than the excess goes. With no newline left, the whole
        // buffer goes.
        const qsizetype newline = _log.indexOf('\n', cut);
        cut = newline < 0 ? _log.size() : newline + 1;
        _log.remove(0, cut);
    }
}

QString DevServerProcess::Log() const {
    TakeLog();
    return QString::fromUtf8(std::exchange(_log, QByteArray()));
}

}  // namespace ondel::test
